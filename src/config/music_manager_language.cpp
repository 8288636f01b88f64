/*
 * Passes each language text on to the borrowed Music Manager as the std::string its methods take.
 * The title alone goes straight to the window handle.
 */
#include "config/music_manager_language.h"

#include <windows.h>

namespace melodeck::config {

void MusicManagerLanguage::SetCaption(std::string_view control, const std::string& text) {
  manager_.SetControlCaption(std::string(control), text);
}

// List and column number become one control name: column 2 of a list named X is addressed as X:2.
void MusicManagerLanguage::SetColumnCaption(std::string_view list, int column, const std::string& text) {
  std::string name(list);
  name += ':';
  name += std::to_string(column);
  manager_.SetControlCaption(name, text);
}

void MusicManagerLanguage::SetFontName(std::string_view control, const std::string& font_name) {
  // The form's font is every control's, the file field's included.
  if (control.empty()) manager_.SetFormFontName(font_name);
}

void MusicManagerLanguage::SetTitle(const std::string& title) { SetWindowTextA(manager_.Handle(), title.c_str()); }

std::string MusicManagerLanguage::Caption(std::string_view control) const {
  return manager_.Caption(std::string(control));
}

}  // namespace melodeck::config
