/*
 * Builds the native popup menus from the item table and carries choices from them to the engine,
 * the skin and the hooks. Marks and enabled states live in state_, captions and visibility in
 * arrays indexed by item id, so a menu can be thrown away and rebuilt without losing any of them.
 * Opening runs Prepare, which refreshes state_ and copies it into the menu, then shows the menu
 * and passes the chosen id to Choose. Short-lived adapters on the stack let the Win32-free state
 * class reach the interface and the popup target.
 */
#include "shell/control_menus.h"

#include <shellapi.h>

#include <algorithm>

#include "forms/desktop.h"
#include "forms/program_files.h"
#include "skin/win32/skin_window.h"

namespace melodeck::shell {
namespace {

using Id = MenuItemId;

// Clamps to the last slot, 511, so a stray id cannot index past the arrays. The highest item,
// MWClose, is 410, so no enumerated item shares that slot.
std::size_t IndexOf(MenuItemId id) { return std::min<std::size_t>(static_cast<std::size_t>(id), kMenuItemSlots - 1); }

// The engine and the command bus as the menus use them.
class InterfaceEngine final : public MenuEngine {
 public:
  explicit InterfaceEngine(UserInterface& ui) : ui_(ui) {}
  // The engine hands back a pointer that is dereferenced unchecked, so only variables it really
  // keeps as floats may be asked for.
  float FloatVariable(PlayerVariable variable) const override { return *ui_.Engine().FloatVariable(variable); }
  int32_t IntVariable(PlayerVariable variable) const override { return ui_.Engine().EffectState(variable); }
  void SetFloat(PlayerSetting setting, float value) override { ui_.Engine().SetFloat(setting, value); }
  void SetInt(PlayerSetting setting, int32_t value) override { ui_.Engine().SetInt(setting, value); }
  void Broadcast(const std::string& name, uint32_t value, int state) override {
    ui_.BroadcastCommand(true, name, value, state);
  }
  // An empty result means no object carries the command, which differs from an object whose state
  // is 0.
  std::optional<int> CommandState(const std::string& name) const override {
    if (const skin::SkinObject* object = ui_.FindCommandObject(name)) return object->command_state();
    return std::nullopt;
  }

 private:
  UserInterface& ui_;
};

// The popup target as the window menu sees it: a skin window with its flags
// and modes, or another object that can only be minimised or hidden.
class PopupTargetWindow final : public WindowMenuTarget {
 public:
  PopupTargetWindow(UserInterface& ui, skin::SkinObject& object)
      : ui_(ui),
        object_(object),
        window_(object.kind() == skin::ObjectKind::Window ? static_cast<skin::SkinWindow*>(&object) : nullptr) {}

  bool IsWindow() const override { return window_ != nullptr; }
  bool IsMain() const override { return window_ && window_->is_main(); }
  skin::WindowMode Mode() const override { return window_ ? window_->mode() : skin::WindowMode::Normal; }
  bool AlwaysOnTop() const override { return window_ && window_->always_on_top(); }
  bool FastMove() const override { return window_ && window_->fast_move(); }
  bool CanBar() const override { return window_ && window_->properties().can_bar; }
  bool CanFullScreen() const override { return window_ && window_->properties().can_full_screen; }
  void SetAlwaysOnTop(bool on) override {
    if (window_) window_->SetAlwaysOnTop(on);
  }
  void SetFastMove(bool on) override {
    if (window_) window_->SetFastMove(on);
  }
  void SetMode(skin::WindowMode mode) override {
    if (window_) window_->SetMode(mode);
  }
  void SetAutoHide(bool on) override {
    if (window_) window_->SetAutoHide(on);
  }
  void SetLiraBar(bool on) override {
    if (window_) window_->SetLiraBar(on);
  }
  void SetFullScreen(bool on) override {
    if (window_) window_->SetFullScreen(on);
  }
  // Minimize and Hide go through object_ rather than window_, so they work for every kind of
  // object. Quit goes to the interface instead.
  void Minimize() override { object_.MinimizeObject(); }
  void Hide() override { object_.HideObject(); }
  void Quit() override { ui_.Quit(); }

 private:
  UserInterface& ui_;
  skin::SkinObject& object_;
  skin::SkinWindow* window_;
};

}  // namespace

ControlMenus::ControlMenus(HWND owner, ControlMenuHooks hooks) : owner_(owner), hooks_(std::move(hooks)) {
  // Captions and visibility must be filled in before the first Build, which reads both; visible_
  // starts all false, so menus built earlier would come out empty.
  for (const MenuItemDefinition& item : MenuItems()) {
    captions_[IndexOf(item.id)] = item.caption;
    visible_[IndexOf(item.id)] = item.visible;
  }
  for (MenuKind menu : {MenuKind::System, MenuKind::SoundControl, MenuKind::SongControl, MenuKind::Window})
    Build(menu);
}

void ControlMenus::Attach(UserInterface* ui) {
  ui_ = ui;
  popup_target_ = nullptr;
}

void ControlMenus::Build(MenuKind menu) {
  auto built = std::make_unique<forms::PopupMenu>();
  // Submenu handles for this build alone, indexed by the id of the submenu item; null means not
  // added.
  std::array<HMENU, kMenuItemSlots> submenus{};
  for (const MenuItemDefinition& item : MenuItems()) {
    if (item.menu != menu || !visible_[IndexOf(item.id)]) continue;
    // Relies on table order: a submenu item must come before the items inside it, or its handle is
    // still null here and they are dropped. Hiding ControlPan (206) likewise leaves slot 206 null,
    // so items naming it as their submenu are skipped too.
    HMENU into = item.submenu == Id::None ? nullptr : submenus[IndexOf(item.submenu)];
    if (item.submenu != Id::None && !into) continue;  // its submenu is hidden
    const std::string& caption = captions_[IndexOf(item.id)];
    const UINT id = static_cast<UINT>(item.id);
    switch (item.type) {
      case ItemType::Command: built->AddItem(id, caption, into); break;
      case ItemType::Radio: built->AddRadioItem(id, caption, into); break;
      case ItemType::Submenu: submenus[IndexOf(item.id)] = built->AddSubmenu(caption, into); break;
      case ItemType::Separator: built->AddSeparator(into); break;
    }
  }
  // Replaces and destroys the previous PopupMenu, so a handle fetched from Handle before a rebuild
  // has to be fetched again.
  menus_[Slot(menu)] = std::move(built);
  // The new menu knows nothing of the earlier marks, so they are copied in from state_.
  ShowMarks(menu);
}

void ControlMenus::ShowMarks(MenuKind menu) {
  forms::PopupMenu& shown = *menus_[Slot(menu)];
  for (const MenuItemDefinition& item : MenuItems()) {
    // Visibility is not tested, so ids of hidden items are passed on as well, and SetChecked and
    // SetEnabled must cope with ids the menu lacks.
    if (item.menu != menu || item.type == ItemType::Separator || item.type == ItemType::Submenu) continue;
    shown.SetChecked(static_cast<UINT>(item.id), state_.Checked(item.id));
    shown.SetEnabled(static_cast<UINT>(item.id), state_.Enabled(item.id));
  }
}

// Without an interface, or for the window menu without a popup target, nothing is refreshed and
// the marks last held in state_ are shown again.
void ControlMenus::Prepare(MenuKind menu) {
  if (ui_) {
    InterfaceEngine engine(*ui_);
    switch (menu) {
      case MenuKind::SoundControl: state_.RefreshSoundControl(engine); break;
      case MenuKind::SongControl: state_.RefreshSongControl(engine); break;
      case MenuKind::Window:
        if (popup_target_) state_.RefreshWindow(PopupTargetWindow(*ui_, *popup_target_));
        break;
      case MenuKind::System: break;
    }
  }
  ShowMarks(menu);
}

void ControlMenus::Open(skin::PopupTarget target, skin::Point at, skin::SkinObject* owner) {
  // Recorded before the target is examined, so it changes even when a Music Manager menu is opened
  // or the target is unknown.
  popup_target_ = owner;
  MenuKind menu;
  switch (target) {
    case skin::PopupTarget::SystemMenu: menu = MenuKind::System; break;
    case skin::PopupTarget::SoundControlMenu: menu = MenuKind::SoundControl; break;
    case skin::PopupTarget::SongControlMenu: menu = MenuKind::SongControl; break;
    case skin::PopupTarget::WindowMenu: menu = MenuKind::Window; break;
    case skin::PopupTarget::AddMenu:
    case skin::PopupTarget::RemoveMenu:
    case skin::PopupTarget::ItemMenu:
      if (hooks_.open_music_manager_menu) hooks_.open_music_manager_menu(target, at);
      return;
    default:
      return;
  }
  Popup(menu, POINT{at.x, at.y});
}

void ControlMenus::Popup(MenuKind menu, POINT at) {
  Prepare(menu);
  // OpenAt gives 0 when nothing was picked. Choose reads ui_ and popup_target_ afresh afterwards,
  // so if Attach ran while the menu was open, a window item does nothing.
  const UINT chosen = menus_[Slot(menu)]->OpenAt(owner_, at);
  if (chosen) Choose(chosen);
}

// True means the id names a choosable item, not that something happened: without an interface a
// sound item still returns true. Separators and submenu headings give false.
bool ControlMenus::Choose(UINT id) {
  const MenuItemDefinition* item = FindMenuItem(static_cast<MenuItemId>(id));
  if (!item || item->type == ItemType::Separator || item->type == ItemType::Submenu) return false;
  switch (item->menu) {
    case MenuKind::System:
      ChooseSystemItem(item->id);
      break;
    case MenuKind::SoundControl:
    case MenuKind::SongControl:
      if (ui_) {
        InterfaceEngine engine(*ui_);
        state_.Choose(item->id, engine);
      }
      break;
    case MenuKind::Window:
      if (ui_ && popup_target_) {
        PopupTargetWindow target(*ui_, *popup_target_);
        state_.ChooseWindowItem(item->id, target);
      }
      break;
  }
  // Choosing may have changed marks in state_, so the native menu is brought into line at once
  // instead of at its next opening.
  ShowMarks(item->menu);
  return true;
}

void ControlMenus::ShowSkinObject(skin::SkinObject* object) {
  if (object) object->ShowObject();
}

void ControlMenus::ChooseSystemItem(MenuItemId id) {
  switch (id) {
    case Id::MSPlayer:
      if (ui_) ShowSkinObject(ui_->MainWindow());
      break;
    case Id::MSMusicManager:
      if (hooks_.show_music_manager) hooks_.show_music_manager();
      break;
    case Id::MSConfiguration:
      if (hooks_.show_configuration) hooks_.show_configuration();
      break;
    case Id::MSSkin1:
    case Id::MSSkin2:
    case Id::MSSkin3:
      // Turns the item into a slot number counted from 1: MSSkin2 is 105 and MSSkin1 is 104, so 1
      // + 105 - 104 gives slot 2. The three ids must stay consecutive.
      if (ui_) ShowSkinObject(ui_->SlotWindow(1 + static_cast<int>(id) - static_cast<int>(Id::MSSkin1)));
      break;
    case Id::MSOpenFile:
      if (ui_) {
        const POINT cursor = forms::CursorPosition();
        ui_->OpenPopup({cursor.x, cursor.y}, "ADD", ui_->MainWindow());
      }
      break;
    case Id::MSCantavox:
      OpenDocument(kMakerSite);
      break;
    case Id::MSHelp:
      // The two parts are joined with nothing between them, so the directory has to end in a
      // backslash.
      OpenDocument(forms::ProgramDirectory() + kHelpEntryPage);
      break;
    case Id::MSExit:
      if (ui_) {
        ui_->Quit();
      } else {
        // With no interface to shut down, WM_QUIT is posted to end this thread's message loop
        // directly.
        PostQuitMessage(0);
      }
      break;
    default:
      break;
  }
}

void ControlMenus::OpenDocument(const std::string& document) const {
  // A set hook replaces ShellExecute entirely; there is no falling back if it fails.
  if (hooks_.open_document) {
    hooks_.open_document(document);
    return;
  }
  // The document is one of ours (the help page, the site): no parameters pass.
  ShellExecuteA(owner_, "open", document.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void ControlMenus::ToggleKeepDown() {
  if (!ui_) return;
  InterfaceEngine engine(*ui_);
  state_.ToggleKeepDown(engine);
  // The change came from outside the menu, so its Keep Down mark is updated here. The same holds
  // for TakeBackKeepDown.
  ShowMarks(MenuKind::SoundControl);
}

void ControlMenus::TakeBackKeepDown() {
  if (!ui_) return;
  InterfaceEngine engine(*ui_);
  state_.TakeBackKeepDown(engine);
  ShowMarks(MenuKind::SoundControl);
}

bool ControlMenus::SetItemCaption(const std::string& name, const std::string& caption) {
  const MenuItemDefinition* item = FindMenuItem(name);
  if (!item) return false;
  // Kept apart from the design table, so the new text survives later rebuilds, including those
  // made by SetItemVisible.
  captions_[IndexOf(item->id)] = caption;
  Build(item->menu);
  return true;
}

std::string ControlMenus::ItemCaption(const std::string& name) const {
  const MenuItemDefinition* item = FindMenuItem(name);
  return item ? captions_[IndexOf(item->id)] : std::string();
}

bool ControlMenus::SetItemVisible(const std::string& name, bool visible) {
  const MenuItemDefinition* item = FindMenuItem(name);
  if (!item) return false;
  visible_[IndexOf(item->id)] = visible;
  // A full rebuild puts a newly shown item back at its place in the table order.
  Build(item->menu);
  return true;
}

}  // namespace melodeck::shell
