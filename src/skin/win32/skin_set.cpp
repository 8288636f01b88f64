/*
 * Builds the objects of the loaded skins from their scripts and carries commands, player state,
 * resizes and window moves to them by kind. The script reader gets the set as its factory and
 * calls BuildObject, which makes an object, takes ownership of it, lists it and only then lets it
 * build itself. Two containers share the work: owned_ decides how long objects live, while list_
 * holds plain pointers for lookups and broadcasts and is limited in size. LoadSkinSlots fills a
 * set from the configured slots, and DestroyAll saves the values and takes everything down again,
 * also from the destructor.
 */
#include "skin/win32/skin_set.h"

#include "forms/handles.h"
#include "forms/message_box.h"
#include "settings/settings_table.h"
#include "skin/geometry.h"
#include "skin/script_check.h"
#include "skin/win32/skin_button.h"
#include "skin/win32/skin_display.h"
#include "skin/win32/skin_equalizer.h"
#include "skin/win32/skin_lyric_view.h"
#include "skin/win32/skin_playlist_view.h"
#include "skin/win32/skin_panel.h"
#include "skin/win32/skin_slider.h"
#include "skin/win32/skin_window.h"

namespace melodeck::skin {
namespace {

class DiskScriptFiles : public ScriptFiles {
 public:
  bool ReadPrefix(const std::string& path, char* buffer, std::size_t capacity, std::size_t& length) override {
    // Set before the file is opened, so a failed open leaves the caller with a length of 0.
    length = 0;
    forms::UniqueKernelHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    // ReadFile may deliver less than was asked for, so reading goes on until the buffer is full or
    // nothing more comes. A 300-byte file read into 1000 bytes takes one read of 300 and one of 0.
    // An error after the open also ends the loop, and what was read until then counts as the
    // prefix.
    while (length < capacity) {
      DWORD got = 0;
      const DWORD want = static_cast<DWORD>(capacity - length);
      if (!ReadFile(file.Get(), buffer + length, want, &got, nullptr) || got == 0) break;
      length += got;
    }
    return true;
  }
};

}  // namespace

SkinSet::SkinSet(SkinHost& host, WindowModeServices* services)
    : host_(host),
      own_services_(services ? nullptr : MakeDesktopServices()),
      services_(services ? services : own_services_.get()) {}

SkinSet::~SkinSet() { DestroyAll(); }

bool SkinSet::ReadSkin(const std::string& skin_directory, const std::string& name, SkinObject** first) {
  skin_.directory = skin_directory + name + "\\";
  skin_.name = name;
  skin_.tint = host_.Tint();
  // The number of objects before the read is the index of the first one this skin adds: with 12
  // objects owned, that is owned_[12]. Counting owned_ and not list_ keeps this right when the
  // list is full.
  const std::size_t before = owned_.size();
  DiskScriptFiles files;
  const bool read = skin::ReadSkin(skin_, nullptr, *this, files);
  if (first) *first = owned_.size() > before ? owned_[before].get() : nullptr;
  if (read) {
    // The skin's author finds what the reader passed over beside UI.TXT.
    DiskSkinFiles pictures;
    WriteSkinCheckFile(skin_.directory, CheckSkin(skin_, files, pictures).problems);
  }
  return read;
}

ScriptSummary SkinSet::ReadScript(std::string_view script, const std::string& directory, const std::string& name) {
  skin_.directory = directory;
  if (!skin_.directory.empty() && skin_.directory.back() != '\\') skin_.directory += '\\';
  skin_.name = name;
  skin_.tint = host_.Tint();
  return ReadSkinScript(script, skin_, nullptr, *this);
}

bool SkinSet::AddObject(SkinObject* object) {
  if (list_.size() >= kMaxObjects) return false;
  list_.push_back(object);
  return true;
}

SkinObject* SkinSet::Find(const std::string& name) const {
  // Names may repeat across skins; the object listed first wins.
  for (SkinObject* o : list_) {
    if (o->name() == name) return o;
  }
  return nullptr;
}

std::optional<std::size_t> SkinSet::IndexOf(const SkinObject* object) const {
  for (std::size_t i = 0; i < list_.size(); ++i) {
    if (list_[i] == object) return i;
  }
  return std::nullopt;
}

SkinObject* SkinSet::FindCommandObject(const std::string& name) const {
  // An empty name would match the first object that has no function of its own.
  if (name.empty()) return nullptr;
  for (SkinObject* o : list_) {
    if (o->function() == name) return o;
  }
  return nullptr;
}

void SkinSet::BroadcastCommand(bool run, const std::string& name, uint32_t value, int state) {
  if (name.empty()) return;
  // By index: a command may hide or show objects but never changes the list.
  for (std::size_t i = 0; i < list_.size(); ++i) {
    SkinObject* o = list_[i];
    if (o->function() != name) continue;
    // Buttons and sliders take the whole broadcast, run flag included, and deal with it
    // themselves. The other kinds only store the value and state, and the playlist and lyric views
    // are then drawn again.
    if (o->kind() == ObjectKind::Button) {
      static_cast<SkinButton*>(o)->ReceiveBroadcast(run, value, state);
      continue;
    }
    if (o->kind() == ObjectKind::Slider) {
      static_cast<SkinSlider*>(o)->ReceiveBroadcast(run, value, state);
      continue;
    }
    o->SetCommand(value, state);
    if (o->kind() == ObjectKind::Playlist) static_cast<SkinPlaylistView*>(o)->Refresh();
    if (o->kind() == ObjectKind::Lyric) static_cast<SkinLyricView*>(o)->Refresh(LyricDrawKind::Full, false);
  }
}

void SkinSet::RefreshLyricViews(int mode, bool reset) {
  const LyricDrawKind kind = mode == 0 ? LyricDrawKind::Update : LyricDrawKind::Full;
  for (std::size_t i = 0; i < list_.size(); ++i) {
    if (list_[i]->kind() == ObjectKind::Lyric) static_cast<SkinLyricView*>(list_[i])->Refresh(kind, reset);
  }
}

void SkinSet::ShowPlayerState(int engine_state) {
  if (engine_state == shown_player_state_) return;
  shown_player_state_ = engine_state;
  for (SkinObject* o : list_) {
    if (o->kind() == ObjectKind::Button) static_cast<SkinButton*>(o)->FollowPlayerState();
    if (o->kind() == ObjectKind::Display) static_cast<SkinDisplay*>(o)->FollowPlayerState(engine_state);
  }
}

void SkinSet::RelayoutChildren(SkinObject* object, int dx, int dy) {
  for (SkinObject* child : list_) {
    // Only direct children are handled here; deeper levels follow from the size messages their own
    // parents get.
    if (child->parent() != object) continue;
    const Rect before = child->rect();
    const Rect after = AnchorChild(before, child->common().anchoring, dx, dy);
    if (after == before) continue;
    // The stored rectangle changes before the window does, because SetWindowPos sends its size
    // message before it returns and handlers reading the rectangle must find the new one.
    child->SetRect(after);
    if (child->window()) {
      // A child whose size changed gets its own size message and passes it on.
      SetWindowPos(child->window(), nullptr, after.left, after.top, after.width, after.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (child->kind() == ObjectKind::Slider) static_cast<SkinSlider*>(child)->FollowParentResize();
  }
}

bool SkinSet::OpenNamedWindow(const std::string& name) {
  SkinObject* window = nullptr;
  for (SkinObject* o : list_) {
    // Child windows do not count, even when they bear the name.
    if (o->kind() == ObjectKind::Window && !o->parent() && o->name() == name) {
      window = o;
      break;
    }
  }
  if (!window) return false;
  if (static_cast<SkinWindow*>(window)->mode() == WindowMode::Docking) {
    // A docked window belongs beside the window it follows: raised there, not moved.
    window->ShowObject();
    SetWindowPos(window->window(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    return true;
  }
  // These metrics give the size of the primary monitor.
  const Size screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  const Rect r = window->rect();
  const Point place = PlacePopupWindow(services_->CursorPosition(), screen, r);
  window->SetRect({place.x, place.y, r.width, r.height});
  window->ShowObject();
  SetWindowPos(window->window(), HWND_TOPMOST, place.x, place.y, r.width, r.height, SWP_SHOWWINDOW);
  return true;
}

SkinObject* SkinSet::FindByWindow(HWND window) const {
  // Objects without a window hold null as well, so a null handle would find the first of those.
  if (!window) return nullptr;
  // Goes through owned_, so an object that no longer fitted into the list is still found by its
  // window.
  for (const auto& o : owned_) {
    if (o->window() == window) return o.get();
  }
  return nullptr;
}

void SkinSet::MoveDockedWindows(SkinWindow* moving, Point offset) {
  for (SkinObject* o : list_) {
    if (o == moving || o->kind() != ObjectKind::Window) continue;
    auto* w = static_cast<SkinWindow*>(o);
    if (w->mode() == WindowMode::Docking) w->MoveBy(offset);
  }
}

void SkinSet::DestroyAll() {
  // Values are saved while every window still stands, then objects go
  // children first so no window outlives the object it belongs to.
  for (auto& o : owned_) {
    if (o->kind() == ObjectKind::Window) static_cast<SkinWindow*>(o.get())->SaveValues();
    if (o->kind() == ObjectKind::Button) static_cast<SkinButton*>(o.get())->SaveState();
    if (o->kind() == ObjectKind::Slider) static_cast<SkinSlider*>(o.get())->SaveValue();
    if (o->kind() == ObjectKind::Equalizer) static_cast<SkinEqualizer*>(o.get())->SaveValues();
  }
  // The list and the main window are cleared first, so nothing that runs during the destruction
  // can reach a dead object through them. Objects then go one at a time from the back, since
  // clear() promises no order. A child is made after its parent: a window, its panel and a button
  // on it, made in that order, go as button, panel, window.
  list_.clear();
  main_window_ = nullptr;
  while (!owned_.empty()) owned_.pop_back();
  // Besides the places this resets the wheel remainder and plugin_failed, so wave displays built
  // later may try their plug-in again.
  places_ = ControlPlaces{};
}

void SkinSet::BuildObject(const ObjectBlock& block) {
  // Gives null both for a block without a parent and for a parent that is not a SkinObject; the
  // object is then made without one.
  auto* parent = dynamic_cast<SkinObject*>(block.parent());
  std::unique_ptr<SkinObject> object;
  switch (block.kind()) {
    case ObjectKind::Window:
      object = std::make_unique<SkinWindow>(*this, block.name(), parent);
      break;
    case ObjectKind::Button:
      object = std::make_unique<SkinButton>(*this, block.name(), parent);
      break;
    case ObjectKind::Panel:
      object = std::make_unique<SkinPanel>(*this, block.name(), parent);
      break;
    case ObjectKind::Slider:
      object = std::make_unique<SkinSlider>(*this, block.name(), parent);
      break;
    case ObjectKind::Display:
      object = std::make_unique<SkinDisplay>(*this, block.name(), parent);
      break;
    case ObjectKind::Equalizer:
      object = std::make_unique<SkinEqualizer>(*this, block.name(), parent);
      break;
    case ObjectKind::Playlist:
      object = std::make_unique<SkinPlaylistView>(*this, block.name(), parent);
      break;
    case ObjectKind::Lyric:
      object = std::make_unique<SkinLyricView>(*this, block.name(), parent);
      break;
    default:
      // Kinds without an object class yet are read and passed over.
      return;
  }
  // Kept because the move below empties the unique_ptr. Build comes last, so that the object is
  // already owned and can be found through the set while it creates its window. An object the full
  // list turns away is built all the same.
  SkinObject* raw = object.get();
  owned_.push_back(std::move(object));
  AddObject(raw);
  raw->Build(block);
}

bool LoadSkinSlots(SkinSet& set, const std::string& skin_directory,
                   std::array<SkinObject*, kSkinSlots>& slot_windows) {
  SkinHost& host = set.host();
  for (int i = 0; i < kSkinSlots; ++i) {
    slot_windows[i] = nullptr;
    const settings::TextSetting& slot = settings::kSkin[i];
    std::string name = host.ReadTextSetting(slot.name, slot.default_value);
    if (name.empty() || name == settings::kSkinSlotOff) continue;
    if (i == 0) {
      // A main skin that cannot give a main window would leave no player on screen.
      DiskScriptFiles scripts;
      DiskSkinFiles pictures;
      MainSkinChoice choice = ChooseMainSkin(skin_directory, name, slot.default_value, scripts, pictures);
      if (choice.message) forms::ShowMessage(nullptr, *choice.message, forms::kProductCaption, MB_OK | MB_ICONWARNING);
      // Only the local name changes here; the stored setting is left as it was.
      name = std::move(choice.skin);
    }
    host.ShowStartupText(std::string("Loading ") + slot.name + "...");
    SkinObject* first = nullptr;
    if (!set.ReadSkin(skin_directory, name, &first)) {
      // The first slot has to end up with a skin, so the default is stored and read in its place.
      // The second read overwrites first, and whether it gave a main window shows in the return
      // value.
      if (i == 0) {
        const std::string fallback = settings::kSkin[0].default_value;
        host.WriteTextSetting(slot.name, fallback);
        set.ReadSkin(skin_directory, fallback, &first);
      } else {
        // Stored as off, so the check at the top of the loop skips this slot at the next load. Its
        // entry in slot_windows stays null.
        host.WriteTextSetting(slot.name, settings::kSkinSlotOff);
        continue;
      }
    }
    // A script that could be read but made no object leaves this null, and the slot's entry with
    // it.
    if (first) {
      first->DetachFromParent();
      slot_windows[i] = first;
    }
  }
  // Asks the set and not the first slot, so a main window made by another slot counts as well.
  return set.main_window() != nullptr;
}

}  // namespace melodeck::skin
