// The main form's four popup menus: system, sound control, song control and
// the window menu. The skin opens them through the interface's menu handler;
// the marks are rebuilt from the engine and the skin each time one opens.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "config/language_applier.h"
#include "core/user_interface.h"
#include "forms/popup_menu.h"
#include "shell/control_menu_logic.h"

namespace melodeck::shell {

// The maker's web site, opened by the system menu's Cantavox item.
inline constexpr const char* kMakerSite = "https://cantavox.example/";
// Below the program directory.
inline constexpr const char* kHelpEntryPage = "HELP\\INDEX.HTML";

// What the menus reach beyond the interface; every hook may be left empty.
struct ControlMenuHooks {
  std::function<void()> show_music_manager;  // on its playlist page
  std::function<void()> show_configuration;
  // The Music Manager's add, remove and item menus (popup targets ADD, REMOVE, ITEM).
  std::function<void(skin::PopupTarget menu, skin::Point at)> open_music_manager_menu;
  // Opens a document or web address in the browser; ShellExecute "open" when empty.
  std::function<void(const std::string& document)> open_document;
};

// The language files reach the items by name (the main form's part of them).
class ControlMenus final : public config::LanguageTarget {
 public:
  ControlMenus(HWND owner, ControlMenuHooks hooks);
  ControlMenus(const ControlMenus&) = delete;
  ControlMenus& operator=(const ControlMenus&) = delete;

  // The interface the items act on; null while there is none (items then do
  // nothing). Detaching forgets the popup target, whose object goes with it.
  void Attach(UserInterface* ui);

  // The interface's menu handler: records the popup target, rebuilds the
  // marks, shows the menu at `at` and carries out the choice.
  void Open(skin::PopupTarget target, skin::Point at, skin::SkinObject* owner);
  // One of the four menus at a screen point, for no skin object (the
  // Configuration window's song-control and sound-control buttons); the popup
  // target stays as it was.
  void Popup(MenuKind menu, POINT at);
  // The marks of one menu rebuilt as when it opens.
  void Prepare(MenuKind menu);
  // Carries out an item, as chosen from an open menu or sent as WM_COMMAND.
  // False for an id that is no item.
  bool Choose(UINT id);

  HMENU Handle(MenuKind menu) const { return menus_[Slot(menu)]->Handle(); }
  skin::SkinObject* PopupTarget() const { return popup_target_; }
  const ControlMenuState& State() const { return state_; }

  // Keep Down from elsewhere: the hot key, the shutdown, a skin re-apply.
  bool KeepDownOn() const { return state_.KeepDownOn(); }
  void ToggleKeepDown();
  void TakeBackKeepDown();

  // Item captions by item name (language files) and the items the design
  // hides (MSBreak, MSSkin1 ... MSSkin3: the Configuration window). False
  // for an unknown name.
  bool SetItemCaption(const std::string& name, const std::string& caption);
  bool SetItemVisible(const std::string& name, bool visible);
  // The caption an item has now (empty for an unknown name).
  std::string ItemCaption(const std::string& name) const;

  // config::LanguageTarget: every item exists from the start.
  void SetCaption(std::string_view control, const std::string& text) override {
    SetItemCaption(std::string(control), text);
  }
  std::string Caption(std::string_view control) const override { return ItemCaption(std::string(control)); }

 private:
  static std::size_t Slot(MenuKind menu) { return static_cast<std::size_t>(menu); }
  void Build(MenuKind menu);
  void ShowMarks(MenuKind menu);
  void ChooseSystemItem(MenuItemId id);
  void OpenDocument(const std::string& document) const;
  static void ShowSkinObject(skin::SkinObject* object);

  HWND owner_;
  ControlMenuHooks hooks_;
  UserInterface* ui_ = nullptr;
  skin::SkinObject* popup_target_ = nullptr;
  ControlMenuState state_;
  std::array<std::unique_ptr<forms::PopupMenu>, 4> menus_;
  std::array<std::string, kMenuItemSlots> captions_;
  std::array<bool, kMenuItemSlots> visible_{};
};

}  // namespace melodeck::shell
