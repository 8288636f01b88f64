// The skin set: the objects of the loaded skins (the object list) and the
// factory that builds them from scripts.
#pragma once

#include <windows.h>

#include <array>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_table.h"
#include "skin/display_logic.h"
#include "skin/playlist_view_logic.h"
#include "skin/script_reader.h"
#include "skin/work_meter.h"
#include "skin/slider_logic.h"
#include "skin/win32/skin_host.h"
#include "skin/win32/skin_object.h"
#include "skin/win32/window_mode_services.h"
#include "skin/window_geometry.h"

namespace melodeck::skin {

class SkinWindow;
class SkinDisplay;
class SkinSlider;

// The places the interface core keeps for displays by type and for POSITION
// sliders, and what the sliders and wave displays of a set share.
struct ControlPlaces {
  ObjectPlaces<SkinDisplay> text;
  ObjectPlaces<SkinDisplay> time;
  ObjectPlaces<SkinDisplay> info;
  ObjectPlaces<SkinDisplay> wave;
  ObjectPlaces<SkinSlider> position;
  // Wheel turns not yet making a whole notch.
  WheelNotches wheel;
  // Blocks passed over while the plug-ins' drawing falls behind.
  WaveFeedPacer wave_pacer;
  // Set once a wave display's plug-in could not be loaded: the program ends,
  // and no further display tries.
  bool plugin_failed = false;
};

// The object list of the loaded skins and the factory that fills it. What the
// objects share (the docking, auto-hide and help state, the desktop services)
// belongs to the set: a new set starts clean.
class SkinSet : public ObjectFactory {
 public:
  // Without services the set uses the real desktop's.
  explicit SkinSet(SkinHost& host, WindowModeServices* services = nullptr);
  ~SkinSet();
  SkinSet(const SkinSet&) = delete;
  SkinSet& operator=(const SkinSet&) = delete;

  SkinHost& host() const { return host_; }
  WindowModeServices& services() const { return *services_; }
  // The main window's last position, for the windows docked to it.
  DockingTracker& Docking() { return docking_; }
  // The cursor at the last auto-hide tick of any window of the set.
  AutoHideTracker& AutoHide() { return auto_hide_; }
  // The help text shown last.
  HelpTextTracker& HelpText() { return help_text_; }

  // Reads <skin directory><name>\UI.TXT into the list; objects without a
  // parent in the script get none. Returns false when the script cannot be
  // opened; `first` receives the first object the skin made (or null).
  bool ReadSkin(const std::string& skin_directory, const std::string& name, SkinObject** first = nullptr);
  // The same from script text (for tools and tests), in a given directory.
  ScriptSummary ReadScript(std::string_view script, const std::string& directory, const std::string& name);

  // Appends an object; false when the list is full (the object then lives
  // outside the list: it is owned but not reachable by name).
  bool AddObject(SkinObject* object);
  std::size_t count() const { return list_.size(); }
  SkinObject* at(std::size_t index) const { return list_[index]; }
  SkinObject* Find(const std::string& name) const;
  SkinWindow* main_window() const { return main_window_; }
  void SetMainWindow(SkinWindow* w) { main_window_ = w; }
  const std::string& current_skin() const { return skin_.name; }
  TintPercent tint() const { return skin_.tint; }

  SkinObject* FindCommandObject(const std::string& name) const;
  void BroadcastCommand(bool run, const std::string& name, uint32_t value, int state);
  void RelayoutChildren(SkinObject* object, int dx, int dy);
  // A popup naming a skin window: the top-level window of that name opens
  // at the cursor, topmost; a docked one is shown and raised where it is.
  // False when there is none.
  bool OpenNamedWindow(const std::string& name);
  void MoveDockedWindows(SkinWindow* moving, Point offset);
  std::optional<std::size_t> IndexOf(const SkinObject* object) const;
  // The object whose window this is; null for any other window.
  SkinObject* FindByWindow(HWND window) const;

  ControlPlaces& Places() { return places_; }
  // What drawing costs while a song plays, for the benchmarks.
  PlayWorkMeters& WorkMeters() { return work_meters_; }
  // The contexts every repaint reuses.
  PaintSurfaces& Surfaces() { return surfaces_; }

  // The playlist views' mouse selection (anchor, drag end, last click),
  // shared by every view of the set.
  PlaylistSelection& PlaylistMouseSelection() { return playlist_selection_; }
  // Every lyric view redraws: mode 0 only what changed, otherwise in full;
  // with reset its top line goes back to 0 first.
  void RefreshLyricViews(int mode, bool reset);

  // LITWHENPLAYING / LITWHENPAUSED buttons and the time displays (they blink
  // while paused) show the engine's state. Only a change reaches them, so the
  // pump may tell it on every tick.
  void ShowPlayerState(int engine_state);

  // Saves the windows', buttons', sliders' and equalizers' values and destroys every object.
  void DestroyAll();

  void BuildObject(const ObjectBlock& block) override;

 private:
  SkinHost& host_;
  std::unique_ptr<WindowModeServices> own_services_;
  WindowModeServices* services_;
  DockingTracker docking_;
  AutoHideTracker auto_hide_;
  HelpTextTracker help_text_;
  SkinContext skin_;
  std::vector<SkinObject*> list_;                    // the object list, at most kMaxObjects
  std::vector<std::unique_ptr<SkinObject>> owned_;  // every object built, in creation order
  SkinWindow* main_window_ = nullptr;
  ControlPlaces places_;
  PlayWorkMeters work_meters_;
  PaintSurfaces surfaces_;
  PlaylistSelection playlist_selection_;
  int shown_player_state_ = -1;  // none shown yet
};

inline constexpr int kSkinSlots = static_cast<int>(std::size(settings::kSkin));

// Reads the four skin slots (settings Skin0..Skin3) from skin_directory into
// the set. A slot named "." or "" stays empty; a slot whose UI.TXT cannot be
// read is switched off ("."), except slot 0, which falls back to DEFAULT.
// slot_windows receives the first object of each slot. Returns whether a
// main window was made.
bool LoadSkinSlots(SkinSet& set, const std::string& skin_directory,
                   std::array<SkinObject*, kSkinSlots>& slot_windows);

}  // namespace melodeck::skin
