// A popup menu built in code. Items are addressed by command id, also inside
// submenus; radio groups are ranges of ids checked one at a time.
#pragma once

#include <windows.h>

#include <string>

#include "forms/handles.h"

namespace melodeck::forms {

class PopupMenu {
 public:
  PopupMenu();
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;

  HMENU Handle() const { return menu_.Get(); }

  // `into` is this menu or one of the submenus it returned; null means this menu.
  void AddItem(UINT id, const std::string& caption, HMENU into = nullptr);
  void AddRadioItem(UINT id, const std::string& caption, HMENU into = nullptr);
  void AddSeparator(HMENU into = nullptr);
  // The submenu belongs to this menu and is destroyed with it.
  HMENU AddSubmenu(const std::string& caption, HMENU into = nullptr);

  bool IsChecked(UINT id) const;
  void SetChecked(UINT id, bool checked);
  // Checks `id` and clears the other ids of first ... last.
  void CheckRadio(UINT first, UINT last, UINT id);
  void SetEnabled(UINT id, bool enabled);
  void SetCaption(UINT id, const std::string& caption);

  // Opens the menu at a screen point for `owner` and waits for the choice;
  // returns the chosen id, 0 when the menu was dismissed.
  UINT OpenAt(HWND owner, POINT screen_point) const;

 private:
  HMENU Target(HMENU into) const { return into ? into : menu_.Get(); }

  UniqueMenu menu_;
};

}  // namespace melodeck::forms
