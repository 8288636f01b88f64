/*
 * Builds a menu tree under one owned root handle and changes its items by command id. Windows
 * searches submenus for an id too, so state and caption calls go to the root wherever the item
 * sits. This needs ids that are unique across the whole tree. OpenAt shows the tree and hands back
 * the choice directly.
 */
#include "forms/popup_menu.h"

namespace melodeck::forms {

PopupMenu::PopupMenu() : menu_(CreatePopupMenu()) {}

void PopupMenu::AddItem(UINT id, const std::string& caption, HMENU into) {
  AppendMenuA(Target(into), MF_STRING, id, caption.c_str());
}

void PopupMenu::AddRadioItem(UINT id, const std::string& caption, HMENU into) {
  AddItem(id, caption, into);
  MENUITEMINFOA info{};
  info.cbSize = sizeof(info);
  // Only the type is written, so the caption and id set by AddItem stay.
  info.fMask = MIIM_FTYPE;
  info.fType = MFT_STRING | MFT_RADIOCHECK;
  SetMenuItemInfoA(menu_.Get(), id, FALSE, &info);
}

void PopupMenu::AddSeparator(HMENU into) { AppendMenuA(Target(into), MF_SEPARATOR, 0, nullptr); }

HMENU PopupMenu::AddSubmenu(const std::string& caption, HMENU into) {
  HMENU submenu = CreatePopupMenu();
  if (!AppendMenuA(Target(into), MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(submenu), caption.c_str())) {
    // A submenu that was not attached has no parent to destroy it, so it is destroyed here.
    DestroyMenu(submenu);
    return nullptr;
  }
  return submenu;
}

bool PopupMenu::IsChecked(UINT id) const {
  return (GetMenuState(menu_.Get(), id, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

void PopupMenu::SetChecked(UINT id, bool checked) {
  CheckMenuItem(menu_.Get(), id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void PopupMenu::CheckRadio(UINT first, UINT last, UINT id) {
  // An id outside the range leaves the whole group unchecked.
  for (UINT item = first; item <= last; ++item) SetChecked(item, item == id);
}

void PopupMenu::SetEnabled(UINT id, bool enabled) {
  EnableMenuItem(menu_.Get(), id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void PopupMenu::SetCaption(UINT id, const std::string& caption) {
  MENUITEMINFOA info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_STRING;
  info.dwTypeData = const_cast<char*>(caption.c_str());
  SetMenuItemInfoA(menu_.Get(), id, FALSE, &info);
}

UINT PopupMenu::OpenAt(HWND owner, POINT screen_point) const {
  // Without the foreground the menu would not close when clicked away from.
  SetForegroundWindow(owner);
  // TPM_RETURNCMD makes the call return the chosen id instead of posting WM_COMMAND to the owner.
  UINT chosen = static_cast<UINT>(TrackPopupMenu(menu_.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                                 screen_point.x, screen_point.y, 0, owner, nullptr));
  // The empty message forces a task switch to the owner, without which the next opening of the
  // menu may close at once.
  PostMessageA(owner, WM_NULL, 0, 0);
  return chosen;
}

}  // namespace melodeck::forms
