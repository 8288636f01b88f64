// The Music Manager as a language file reaches it: captions by control name,
// list columns, the form's font and its title.
#pragma once

#include <string>
#include <string_view>

#include "config/language_applier.h"
#include "library/win32/music_manager.h"

namespace melodeck::config {

class MusicManagerLanguage final : public LanguageTarget {
 public:
  // Borrowed; must outlive this object.
  explicit MusicManagerLanguage(MusicManager& manager) : manager_(manager) {}

  void SetCaption(std::string_view control, const std::string& text) override;
  void SetColumnCaption(std::string_view list, int column, const std::string& text) override;
  void SetFontName(std::string_view control, const std::string& font_name) override;
  void SetTitle(const std::string& title) override;
  std::string Caption(std::string_view control) const override;

 private:
  MusicManager& manager_;
};

}  // namespace melodeck::config
