// The Win32 skin objects: one window of class OBJECT per object, painted from
// the object's pictures by the portable geometry, plus the window and button
// kinds. SkinSet owns the objects of a loaded skin set (the object list) and
// builds them from scripts; SkinHost is what the objects ask of the program
// (settings, tint and font, the commands buttons run).
#pragma once

#include <windows.h>

#include <shellapi.h>
// The skin reader's ChooseFont is ours, not the common dialog's.
#undef ChooseFont

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "settings/settings_table.h"
#include "forms/handles.h"
#include "skin/button_logic.h"
#include "skin/geometry.h"
#include "skin/commands.h"
#include "skin/script_reader.h"
#include "skin/window_geometry.h"

namespace melodeck::skin {

class SkinObject;
class SkinWindow;
class SkinButton;
class SkinSet;

inline constexpr const char* kObjectClassName = "OBJECT";
inline constexpr std::size_t kMaxObjects = 512;
inline constexpr int kPictureSlots = 8;

// What the skin objects need from the rest of the program.
class SkinHost {
 public:
  virtual TintPercent Tint() const = 0;
  virtual std::string InterfaceFontName() const = 0;
  virtual int InterfaceFontSize() const = 0;
  // Integer settings of the player's section; a missing value is created with
  // the default, `store` writes the default.
  virtual int ReadIntSetting(const std::string& name, int default_value, bool store) = 0;
  virtual std::string ReadTextSetting(const std::string& name, const std::string& default_value, bool store) = 0;
  // Progress while skins load ("Loading Skin0...").
  virtual void ShowStartupText(const std::string& /*text*/) {}
  // Commands a button runs that reach beyond the skin objects (playback,
  // engine switches, menus, other windows).
  virtual void RunCommand(SkinButton& button, Command command) = 0;
  // Help mode on: the text to show in the text displays.
  virtual bool HelpMode() const { return false; }
  virtual void ShowHelpText(const std::string& /*text*/) {}
  // A right click or POPUP command: menus and named windows.
  virtual void OpenPopup(Point /*screen*/, const std::string& /*name*/, SkinObject* /*owner*/) {}
  virtual void Quit() = 0;
  // Files dropped on an ACCEPTFILES window; the host finishes the drop.
  virtual void DropFiles(HDROP drop) { DragFinish(drop); }

 protected:
  ~SkinHost() = default;
};

// A loaded picture: a DIB section with its size.
struct Picture {
  UniqueGdiObject bitmap;
  Size size;
  explicit operator bool() const { return static_cast<bool>(bitmap); }
};

// The base object: panels are plain SkinObjects.
class SkinObject : public ScriptNode, protected CommonScanHost {
 public:
  SkinObject(SkinSet& set, ObjectKind kind, std::string name, SkinObject* parent);
  ~SkinObject() override;
  SkinObject(const SkinObject&) = delete;
  SkinObject& operator=(const SkinObject&) = delete;

  ObjectKind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  // The skin the object was built from (its saved values are named after it).
  const std::string& skin_name() const { return skin_name_; }
  SkinObject* parent() const { return parent_; }
  void DetachFromParent() { parent_ = nullptr; }
  HWND window() const { return window_; }
  const CommonProperties& common() const { return common_; }
  const std::string& function() const { return common_.function; }
  Rect rect() const { return {common_.left, common_.top, common_.width, common_.height}; }
  void SetRect(const Rect& r);
  bool visible() const { return visible_; }
  int state_slot() const { return common_.state_slot; }
  void SetStateSlot(int slot);
  uint32_t value() const { return value_; }
  int command_state() const { return command_state_; }
  void SetCommand(uint32_t value, int state) {
    value_ = value;
    command_state_ = state;
  }
  bool popup_open() const { return popup_open_; }
  void SetPopupOpen(bool open) { popup_open_ = open; }
  const Picture& picture(int slot) const { return pictures_[slot]; }

  // The build steps the script reader's factory runs for the kind.
  virtual void Build(const ObjectBlock& block);

  void CreateObjectWindow();
  // Paints the whole object into dc (object coordinates); no window needed.
  virtual void PaintContent(HDC dc) const;
  // With now: at once into the window's DC; otherwise a repaint is queued.
  void PaintObject(bool now);
  virtual void ShowObject();
  virtual void HideObject();
  virtual void MinimizeObject();
  SkinObject* RootObject();
  bool IsShown() const;
  void PurgeMouseMessages() const;
  SkinObject* ResolveTarget(TargetPath& path, SkinObject*& resolved);
  SkinObject* Target();
  void CutParentBackground();

  // Base message handling; kinds extend it. Returns above 0 when handled.
  virtual int HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);

 protected:
  SkinSet& set() const { return set_; }
  SkinHost& host() const;
  int BaseHandler(UINT message, WPARAM wparam, LPARAM lparam);
  static void RegisterObjectClass(bool double_clicks);
  void BindWindow(HWND window);

  // CommonScanHost
  void LoadBitmapFile(int slot, const std::string& path) override;
  void LoadCursorFile(const std::string& path) override;
  void LoadIconFile(const std::string& path) override;
  Size BitmapSize(int slot) const override;
  void CreateFont(const CommonProperties& properties) override;

  CommonProperties common_;
  HWND window_ = nullptr;
  bool visible_ = true;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void PaintPicture(HDC dc, const Picture& picture, const std::vector<Blit>& blits) const;

  SkinSet& set_;
  ObjectKind kind_;
  std::string name_;
  std::string skin_name_;
  SkinObject* parent_;
  HWND parent_window_ = nullptr;
  std::array<Picture, kPictureSlots> pictures_;
  UniqueGdiObject font_;
  UniqueGdiObject region_;
  HCURSOR cursor_ = nullptr;
  HICON icon_ = nullptr;
  SkinObject* target_ = nullptr;
  uint32_t value_ = 0;
  int command_state_ = 0;
  bool popup_open_ = false;
  friend class SkinWindow;
};

// The shell and display calls of the bar and full-screen modes. Wine answers
// neither the application-bar messages nor display-mode changes faithfully,
// so tests put a fake in their place.
class WindowModeServices {
 public:
  // Registers the window as a desktop bar that is told of changes through
  // callback_message; false when the shell refuses.
  virtual bool RegisterBar(HWND window, UINT callback_message) = 0;
  virtual void RemoveBar(HWND window) = 0;
  // The shell's answer to a proposed rectangle at an edge.
  virtual Rect QueryBarPosition(HWND window, BarEdge edge, const Rect& proposal) = 0;
  // Claims the rectangle.
  virtual void SetBarPosition(HWND window, BarEdge edge, const Rect& bar) = 0;
  virtual Rect TaskbarRect() = 0;
  // Switches the display to width x height; not checked for success.
  virtual void ChangeDisplayMode(int width, int height) = 0;

 protected:
  ~WindowModeServices() = default;
};

// The services every skin window uses: the real shell and display unless a
// test installed others (nullptr puts the real ones back).
WindowModeServices& CurrentWindowModeServices();
void SetWindowModeServices(WindowModeServices* services);

// The message the shell sends a desktop bar its notifications with.
inline constexpr UINT kBarNotifyMessage = 1345;
// The auto-hide timer: its id and period.
inline constexpr UINT_PTR kAutoHideTimer = 1;
inline constexpr UINT kAutoHidePeriodMs = 300;

// A top-level skin window.
class SkinWindow : public SkinObject {
 public:
  SkinWindow(SkinSet& set, std::string name, SkinObject* parent);
  ~SkinWindow() override;

  void Build(const ObjectBlock& block) override;
  void ShowObject() override;
  void HideObject() override;
  void MinimizeObject() override;
  int HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  // In bar mode the part beyond the window's earlier width is black.
  void PaintContent(HDC dc) const override;

  const WindowProperties& properties() const { return window_properties_; }
  bool is_main() const { return main_; }
  WindowMode mode() const { return window_properties_.mode; }
  // The mode the window had when last hidden or minimised; Normal when none.
  WindowMode remembered_mode() const { return remembered_mode_; }

  // Enter or leave auto-hide, desktop bar and full-screen mode.
  void SetAutoHide(bool on);
  void SetLiraBar(bool on);
  void SetFullScreen(bool on);
  // A plain mode change, for normal, DOCKING and POPUP; the window menu
  // leaves the other modes through their operations first.
  void SetMode(WindowMode mode);
  bool always_on_top() const { return window_properties_.always_on_top; }
  // The flag, and the window into or out of the topmost layer in its place.
  void SetAlwaysOnTop(bool on);
  bool fast_move() const { return window_properties_.fast_move; }
  void SetFastMove(bool on) { window_properties_.fast_move = on; }
  // Whether the window is registered as a desktop bar, and the bar's edge.
  bool bar_registered() const { return bar_.registered; }
  BarEdge bar_edge() const { return bar_.edge; }
  DragOperation drag() const { return drag_; }
  // The window shape set from the key colour; empty when none.
  HRGN shape() const { return static_cast<HRGN>(region_.Get()); }
  // Writes the saved values; done once, at destruction by the skin set.
  void SaveValues();
  // Moves by an offset without activation (docking).
  void MoveBy(Point offset);

 private:
  std::string SettingName(settings::WindowField field) const;
  void ApplyShape();
  void StartDrag(Point cursor);
  void ContinueDrag(Point cursor);
  void EndDrag();
  void DrawOutline(const Rect& r) const;
  Size TileCell() const;
  // Hiding and minimising remember the mode and leave bar and full screen.
  void LeaveModeForHiding();
  void PlaceBar();
  void BarNotification(WPARAM code, LPARAM parameter);
  void AutoHideTick();
  // At destruction: the shell and the display are given back what the modes took.
  void LeaveModesForGood();

  struct BarState {
    bool registered = false;
    LONG_PTR style = 0;
    LONG_PTR ex_style = 0;
    bool always_on_top = false;
    Rect rect;
    BarEdge edge = BarEdge::Top;
    int thickness_across = 0;
    int thickness_down = 0;
    int width_before = 0;  // painted black to the right of this
  };
  struct FullScreenState {
    bool display_changed = false;
    bool always_on_top = false;
    Rect rect;
  };

  WindowProperties window_properties_;
  BarState bar_;
  FullScreenState full_screen_;
  bool auto_hide_always_on_top_ = false;
  bool main_ = false;
  bool saved_ = false;
  WindowMode remembered_mode_ = WindowMode::Normal;
  Size screen_;
  DragOperation drag_ = DragOperation::None;
  Point drag_anchor_;
  Rect drag_start_;
  Rect drag_rect_;
  bool outline_shown_ = false;
  Point last_position_;
};

class SkinButton : public SkinObject {
 public:
  SkinButton(SkinSet& set, std::string name, SkinObject* parent);
  ~SkinButton() override;

  void Build(const ObjectBlock& block) override;
  int HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

  Command command() const { return CommandFromName(function()); }
  ButtonBehaviour behaviour() const { return button_.behaviour; }
  // Carries out the button's command; skin-side commands run here, the rest
  // go to the host.
  void RunButtonCommand();
  // A broadcast reached the button: take value and state, run when asked, repaint.
  void ReceiveBroadcast(bool run, uint32_t value, int state);
  // Writes the saved state of state commands; done by the skin set.
  void SaveState();

 private:
  void Press();
  void Carry(const ButtonActions& actions);
  ButtonState LogicState() const;
  void TakeLogicState(const ButtonState& s);

  ButtonProperties button_;
  std::array<SkinObject*, kMaxGroupEntries> members_{};
  bool pressed_ = false;
  bool saved_ = false;
};

// The object list of the loaded skins and the factory that fills it.
class SkinSet : public ObjectFactory {
 public:
  explicit SkinSet(SkinHost& host, HINSTANCE instance = GetModuleHandle(nullptr));
  ~SkinSet();
  SkinSet(const SkinSet&) = delete;
  SkinSet& operator=(const SkinSet&) = delete;

  SkinHost& host() const { return host_; }
  HINSTANCE instance() const { return instance_; }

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
  // at the cursor, topmost. False when there is none.
  bool OpenNamedWindow(const std::string& name);
  void MoveDockedWindows(SkinWindow* moving, Point offset);
  std::optional<std::size_t> IndexOf(const SkinObject* object) const;

  // Saves the windows' and buttons' values and destroys every object.
  void DestroyAll();

  void BuildObject(const ObjectBlock& block) override;

 private:
  SkinHost& host_;
  HINSTANCE instance_;
  SkinContext skin_;
  std::vector<SkinObject*> list_;                    // the object list, at most kMaxObjects
  std::vector<std::unique_ptr<SkinObject>> owned_;  // every object built, in creation order
  SkinWindow* main_window_ = nullptr;
};

inline constexpr int kSkinSlots = 4;

// Reads the four skin slots (settings Skin0..Skin3) from skin_directory into
// the set. A slot named "." or "" stays empty; a slot whose UI.TXT cannot be
// read is switched off ("."), except slot 0, which falls back to DEFAULT.
// slot_windows receives the first object of each slot. Returns whether a
// main window was made.
bool LoadSkinSlots(SkinSet& set, const std::string& skin_directory,
                   std::array<SkinObject*, kSkinSlots>& slot_windows);

// Loads a bitmap file as a DIB section and tints it; empty on failure.
Picture LoadPicture(const std::string& path, const TintPercent& tint);

}  // namespace melodeck::skin
