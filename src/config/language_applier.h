// Applies a language file to the forms, through the small interface each form
// implements, and the start-up and change rules around it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace melodeck::config {

// A form whose texts a language file sets, by control name. A form that has
// not made a named control yet keeps the text and gives it to the control
// when it is made; names it never has are ignored.
class LanguageTarget {
 public:
  virtual void SetCaption(std::string_view control, const std::string& text) = 0;
  virtual void SetColumnCaption(std::string_view list, int column, const std::string& text) {
    (void)list, (void)column, (void)text;
  }
  // control "" is the form itself.
  virtual void SetFontName(std::string_view control, const std::string& font_name) {
    (void)control, (void)font_name;
  }
  virtual void SetTitle(const std::string& title) { (void)title; }
  // The caption a control shows now (the main form's menu items give the titles).
  virtual std::string Caption(std::string_view control) const {
    (void)control;
    return {};
  }

 protected:
  ~LanguageTarget() = default;
};

// The forms the files reach; any may be missing.
struct LanguageTargets {
  LanguageTarget* main_form = nullptr;  // the popup menus
  LanguageTarget* music_manager = nullptr;
  LanguageTarget* configuration = nullptr;
};

// Applies the text of one file line by line, in file order (a later line of a
// key wins); unknown keys, comments and "VERSION" change nothing. Then the
// Music Manager and the Configuration window take the captions of the menu
// items MSMusicManager and MSConfiguration, without access keys, as titles.
void ApplyLanguageText(std::string_view bytes, const LanguageTargets& targets);

// A language file is a few kilobytes of captions; anything far larger is not one.
inline constexpr size_t kMaxLanguageFileBytes = 256 * 1024;

// The same for a file; false (and nothing changes, titles included) when it cannot be
// read or is over kMaxLanguageFileBytes.
bool ApplyLanguageFile(const std::string& path, const LanguageTargets& targets);

bool LanguageFileExists(const std::string& language_directory, const std::string& name);

// Start-up: the stored language, or English when its file is missing (the
// stored name stays), is applied alone. Returns the name applied, to select
// in the list.
std::string ApplyStoredLanguage(const std::string& language_directory, const std::string& stored_name,
                                const LanguageTargets& targets);

// A choice from the list: `store` keeps the chosen name; English is applied
// first, so that whatever the chosen file leaves out reads English, then the
// chosen file (English when the chosen file is missing).
void ChooseLanguage(const std::string& language_directory, const std::string& chosen_name,
                    const std::function<void(const std::string&)>& store, const LanguageTargets& targets);

}  // namespace melodeck::config
