// The keys a language file may set and the controls each one reaches.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace melodeck::config {

// The forms whose texts the language files set.
enum class LanguageForm { kMainForm, kMusicManager, kConfiguration };

enum class LanguageTargetKind {
  kCaption,  // a menu item, page, button, check box, label or group box
  kColumn,   // a column header of a list (access keys are left out)
  kFont,     // the font name of a window ("" = the form itself) or of one of its controls
};

struct LanguageTargetRef {
  LanguageForm form;
  LanguageTargetKind kind;
  std::string_view control;
  int column;               // kColumn only
  std::string_view suffix;  // appended to a caption (labels take " :")
};

struct LanguageKey {
  std::string_view key;
  std::vector<LanguageTargetRef> targets;
};

// All 82 keys: SB_ keys set the main form's menu items, MM_ keys the Music
// Manager's controls and CF_ keys the Configuration window's, by the control's
// name, with the exceptions some keys make.
std::span<const LanguageKey> LanguageKeys();
// Case-sensitive; null for a key that is not in the table.
const LanguageKey* FindLanguageKey(std::string_view key);

}  // namespace melodeck::config
