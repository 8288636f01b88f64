/*
 * Runs a top-level skin window: it restores the saved place and mode, shapes the window, drags and
 * sizes it, and takes it through bar, full-screen, popup and auto-hide modes. Build lays saved
 * settings over the script's values and enters a mode only once the window has its place. Messages
 * lead to the same mode methods, which share bar_, full_screen_ and remembered_mode_, the records
 * of what to put back. Showing and hiding pass through those records too, so the order of saving,
 * leaving a mode and hiding matters throughout.
 */
#include "skin/win32/skin_window.h"

#include <windowsx.h>

#include "contract/player_contract.h"
#include "forms/desktop.h"
#include "skin/pixels.h"
#include "skin/win32/skin_display.h"
#include "skin/win32/skin_host.h"
#include "skin/win32/skin_set.h"
#include "skin/win32/skin_slider.h"

namespace melodeck::skin {
namespace {

Size ScreenSize() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

// Changes only the place in the window order, without taking the focus. The layer is one of the
// special HWND_ values, HWND_BOTTOM included.
void SetTopmost(HWND window, HWND layer) {
  SetWindowPos(window, layer, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// The shell's application-bar messages, the display settings, the cursor and
// a window timer.
class DesktopServices final : public WindowModeServices {
 public:
  bool RegisterBar(HWND window, UINT callback_message) override {
    APPBARDATA data = Data(window);
    data.uCallbackMessage = callback_message;
    // The shell answers zero when it refuses, for instance if the window is registered already.
    // Its later notifications arrive as callback_message.
    return SHAppBarMessage(ABM_NEW, &data) != 0;
  }
  void RemoveBar(HWND window) override {
    APPBARDATA data = Data(window);
    SHAppBarMessage(ABM_REMOVE, &data);
  }
  Rect QueryBarPosition(HWND window, BarEdge edge, const Rect& proposal) override {
    APPBARDATA data = Data(window);
    data.uEdge = static_cast<UINT>(edge);
    data.rc = {proposal.left, proposal.top, proposal.Right(), proposal.Bottom()};
    // The shell changes data.rc in place to keep clear of the taskbar and other bars, so the
    // answer is read back from the same structure.
    SHAppBarMessage(ABM_QUERYPOS, &data);
    return FromRect(data.rc);
  }
  void SetBarPosition(HWND window, BarEdge edge, const Rect& bar) override {
    APPBARDATA data = Data(window);
    data.uEdge = static_cast<UINT>(edge);
    data.rc = {bar.left, bar.top, bar.Right(), bar.Bottom()};
    SHAppBarMessage(ABM_SETPOS, &data);
  }
  Rect TaskbarRect() override {
    APPBARDATA data = Data(nullptr);
    // Without an answer the callers get an empty rectangle, and they pass it on as it is.
    if (!SHAppBarMessage(ABM_GETTASKBARPOS, &data)) return {};
    return FromRect(data.rc);
  }
  void ChangeDisplayMode(int width, int height) override {
    // The first graphics mode's settings with the size replaced.
    DEVMODEA mode{};
    // Windows reads dmSize to know which version of the structure it was given, so it is set
    // before the call.
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsA(nullptr, 0, &mode)) return;
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    mode.dmFields |= DM_PELSWIDTH | DM_PELSHEIGHT;
    // With flags of 0 the change is for now only and is not stored as the user's display setting.
    ChangeDisplaySettingsA(&mode, 0);
  }
  Point CursorPosition() override {
    const POINT p = forms::CursorPosition();
    return {p.x, p.y};
  }
  void StartAutoHideTicks(HWND window) override { SetTimer(window, kAutoHideTimer, kAutoHidePeriodMs, nullptr); }
  void StopAutoHideTicks(HWND window) override { KillTimer(window, kAutoHideTimer); }

 private:
  static APPBARDATA Data(HWND window) {
    APPBARDATA data{};
    // The shell needs cbSize in every request; the remaining fields start at zero and each caller
    // fills in what its message uses.
    data.cbSize = sizeof data;
    data.hWnd = window;
    return data;
  }
  // A RECT's right and bottom lie just outside it, so lengths are plain differences: left 100 and
  // right 1500 give a width of 1400.
  static Rect FromRect(const RECT& r) {
    return {static_cast<int>(r.left), static_cast<int>(r.top), SubtractSaturated(r.right, r.left),
            SubtractSaturated(r.bottom, r.top)};
  }
};

}  // namespace

// DesktopServices is local to this source, so it is handed out through its interface, and the
// modes depend only on that.
std::unique_ptr<WindowModeServices> MakeDesktopServices() { return std::make_unique<DesktopServices>(); }

SkinWindow::SkinWindow(SkinSet& set, std::string name, SkinObject* parent)
    : SkinObject(set, ObjectKind::Window, std::move(name), parent) {}

SkinWindow::~SkinWindow() {
  // Saved before the modes are left: SaveValues reads bar_.registered and
  // full_screen_.display_changed, which LeaveModesForGood clears.
  SaveValues();
  LeaveModesForGood();
  // Audio blocks still queued for this window go with it.
  MSG pending;
  while (window() && PeekMessageA(&pending, window(), kAudioBlockMessage, kAudioBlockMessage, PM_REMOVE)) {
  }
}

// The key holds the skin's and the window's names, so windows of the same name in two skins keep
// separate values.
std::string SkinWindow::SettingName(settings::WindowField field) const {
  return settings::WindowValueName(skin_name(), name(), field);
}

// A tiled picture is three by three cells: 90 by 60 gives cells of 30 by 20. The division drops a
// remainder, so 100 gives 33. Other draw types give a zero size.
Size SkinWindow::TileCell() const {
  if (common_.draw_type != DrawType::Tile) return {};
  const Size picture = BitmapSize(common_.state_slot);
  return {picture.width / 3, picture.height / 3};
}

void SkinWindow::Build(const ObjectBlock& block) {
  // The frame never paints over its objects: after a resize they would be
  // covered where the newly shown part of the frame is painted.
  CreateObjectWindow(WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN);
  // The first window built while the set has no main window becomes the main one, so the order of
  // building decides.
  if (!set().main_window()) {
    set().SetMainWindow(this);
    main_ = true;
  }
  RunCommonScan(block, this, common_, *this);
  ScanWindow(block, window_properties_);
  // Measured before this window can change the display mode, so it is the size to return to when
  // full screen ends.
  screen_ = ScreenSize();

  // Saved values: the script's are the defaults.
  SkinHost& h = host();
  WindowProperties& w = window_properties_;
  w.always_on_top = h.ReadIntSetting(SettingName(settings::WindowField::kAlwaysOnTop), w.always_on_top ? 1 : 0) != 0;
  w.fast_move = h.ReadIntSetting(SettingName(settings::WindowField::kFastMove), w.fast_move ? 1 : 0) != 0;
  w.mode = WindowModeFromSetting(h.ReadIntSetting(SettingName(settings::WindowField::kEx), static_cast<int>(w.mode)));
  visible_ = h.ReadIntSetting(SettingName(settings::WindowField::kVisible), visible_ ? 1 : 0) != 0;
  common_.left = h.ReadIntSetting(SettingName(settings::WindowField::kLeft), common_.left);
  common_.top = h.ReadIntSetting(SettingName(settings::WindowField::kTop), common_.top);
  // A window that cannot be sized keeps the script's size. Width and height are accepted
  // separately: if one saved length is refused, the other still counts.
  if (w.can_size) {
    const int width = h.ReadIntSetting(SettingName(settings::WindowField::kWidth), common_.width);
    if (AcceptSavedLength(width, screen_.width)) common_.width = width;
    const int height = h.ReadIntSetting(SettingName(settings::WindowField::kHeight), common_.height);
    if (AcceptSavedLength(height, screen_.height)) common_.height = height;
    Rect r = rect();
    SettleCreationSize(r, common_.minimum_width, common_.minimum_height, TileCell());
    SetRect(r);
  }
  // A place saved on a larger screen may lie outside this one. The check needs the final size, so
  // it follows the sizing.
  SetRect(KeepReachable(rect(), screen_));

  if (w.transparent) ApplyShape();
  if (w.accept_files) DragAcceptFiles(window(), TRUE);
  if (w.always_on_top) SetWindowPos(window(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  // A hidden bar or full-screen window takes its mode when first shown.
  const WindowMode saved_mode = w.mode;
  if (saved_mode == WindowMode::Bar || saved_mode == WindowMode::FullScreen) {
    // The mode is Normal until it is really entered, so the test after SetFullScreen can tell
    // whether it was refused.
    w.mode = WindowMode::Normal;
    if (!visible_) {
      // ShowObject reads this later and enters the mode then.
      remembered_mode_ = saved_mode;
    } else if (saved_mode == WindowMode::Bar) {
      SetLiraBar(true);
    } else {
      SetFullScreen(true);
      // A refused full screen returns without showing anything, so the window is shown as an
      // ordinary one.
      if (w.mode != WindowMode::FullScreen) ShowObject();
    }
  } else if (visible_) {
    ShowObject();
    PaintObject(true);
  } else if (main_) {
    // A main window saved as hidden starts minimised instead. It is placed first, so there is a
    // proper rectangle to restore to.
    SetWindowPos(window(), nullptr, common_.left, common_.top, common_.width, common_.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    MinimizeObject();
  } else {
    SetWindowPos(window(), nullptr, common_.left, common_.top, common_.width, common_.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The mode is already set at this point; the call is for its effects, the topmost layer and the
  // timer ticks.
  if (w.mode == WindowMode::AutoHide) SetAutoHide(true);
  if (common_.popup.empty()) common_.popup = "SYSTEM";
  common_.last_width = common_.width;
  common_.last_height = common_.height;
  // Docking is told the starting place, so that later moves have something to be measured from.
  // The returned offset is not used here.
  last_position_ = {common_.left, common_.top};
  if (main_) set().Docking().MainWindowMoved(last_position_);
}

// Cuts the window to the shape of its current picture. Each early return leaves the window as it
// was.
void SkinWindow::ApplyShape() {
  const int slot = common_.state_slot;
  if (slot < 0 || slot >= kPictureSlots || !picture(slot)) return;
  DIBSECTION dib{};
  // Only a DIB section fills the whole structure. For other bitmaps GetObject returns a smaller
  // size, and there are no pixels to read directly.
  if (GetObjectA(picture(slot).bitmap.Get(), sizeof dib, &dib) != sizeof dib || !dib.dsBm.bmBits) return;
  PixelView view;
  view.bits = static_cast<const std::uint8_t*>(dib.dsBm.bmBits);
  view.width = dib.dsBm.bmWidth;
  view.height = dib.dsBm.bmHeight;
  view.stride = dib.dsBm.bmWidthBytes;
  view.bits_per_pixel = dib.dsBm.bmBitsPixel;
  // A DIB with a positive height stores its lowest row first.
  view.bottom_up = dib.dsBmih.biHeight > 0;
  // The stride counts the padding of each row to four bytes: ten 24-bit pixels take 30 bytes and
  // are stored as 32, so five rows make 160 bytes.
  view.size = static_cast<std::size_t>(view.stride) * static_cast<std::size_t>(view.height);
  auto shape = TransparentShape(view);
  if (!shape) return;
  // One region from all the runs at once: far quicker than uniting them one by one.
  std::vector<std::uint8_t> data(sizeof(RGNDATAHEADER) + shape->size() * sizeof(RECT));
  // The buffer is a header followed by the rectangles, as ExtCreateRegion expects. Three runs need
  // 32 + 3 * 16 = 80 bytes.
  auto* header = reinterpret_cast<RGNDATAHEADER*>(data.data());
  header->dwSize = sizeof(RGNDATAHEADER);
  header->iType = RDH_RECTANGLES;
  header->nCount = static_cast<DWORD>(shape->size());
  header->nRgnSize = static_cast<DWORD>(shape->size() * sizeof(RECT));
  header->rcBound = {0, 0, view.width, view.height};
  auto* rects = reinterpret_cast<RECT*>(data.data() + sizeof(RGNDATAHEADER));
  for (std::size_t i = 0; i < shape->size(); ++i) {
    const Rect& r = (*shape)[i];
    rects[i] = {r.left, r.top, r.Right(), r.Bottom()};
  }
  HRGN region = ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<RGNDATA*>(data.data()));
  if (!region) return;
  // The window takes the region it is given; the object keeps a copy of its own.
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  // CombineRgn writes into a region that exists already, which is why an empty one is created
  // first.
  CombineRgn(copy, region, nullptr, RGN_COPY);
  region_.Reset(copy);
  SetWindowRgn(window(), region, TRUE);
}

void SkinWindow::SaveValues() {
  if (saved_) return;
  // Set before writing, so the destructor's call does nothing if the values were saved earlier.
  saved_ = true;
  SkinHost& h = host();
  const WindowProperties& w = window_properties_;
  h.WriteIntSetting(SettingName(settings::WindowField::kAlwaysOnTop), w.always_on_top ? 1 : 0);
  h.WriteIntSetting(SettingName(settings::WindowField::kFastMove), w.fast_move ? 1 : 0);
  // A bar that has been hidden has left its mode, so w.mode is Normal and only remembered_mode_
  // still tells.
  h.WriteIntSetting(SettingName(settings::WindowField::kEx), ModeToSave(w.mode, remembered_mode_));
  h.WriteIntSetting(SettingName(settings::WindowField::kVisible), visible_ ? 1 : 0);
  // A bar or full-screen window keeps the place it had before, for when it
  // leaves the mode after the next start.
  Rect before = rect();
  if (bar_.registered) before = bar_.rect;
  if (full_screen_.display_changed) before = full_screen_.rect;
  const WindowMode mode = bar_.registered ? WindowMode::Bar
                          : full_screen_.display_changed ? WindowMode::FullScreen
                                                         : WindowMode::Normal;
  const Rect r = RectToSave(rect(), mode, before);
  h.WriteIntSetting(SettingName(settings::WindowField::kLeft), r.left);
  h.WriteIntSetting(SettingName(settings::WindowField::kTop), r.top);
  // The same condition as in Build: the size of a fixed window is neither stored nor read.
  if (w.can_size) {
    h.WriteIntSetting(SettingName(settings::WindowField::kWidth), r.width);
    h.WriteIntSetting(SettingName(settings::WindowField::kHeight), r.height);
  }
}

void SkinWindow::ShowObject() {
  if (!window()) return;
  // Worked out before visible_ and remembered_mode_ change below, because it depends on both.
  const std::optional<WindowMode> reenter = ModeToReenter(!visible_, remembered_mode_);
  // Cleared before a mode is entered: SetFullScreen calls ShowObject again, and the nested call
  // must find nothing left to re-enter.
  remembered_mode_ = WindowMode::Normal;
  if (IsIconic(window())) {
    ShowWindow(window(), SW_RESTORE);
    // The system chooses where a restored window goes, so the place is read back from it.
    RECT r{};
    GetWindowRect(window(), &r);
    common_.left = r.left;
    common_.top = r.top;
  } else {
    // A popup is topmost while shown, whatever its own flag says; OnActivate puts the flag's layer
    // back.
    const bool topmost = window_properties_.mode == WindowMode::Popup || window_properties_.always_on_top;
    SetWindowPos(window(), topmost ? HWND_TOPMOST : HWND_NOTOPMOST, common_.left, common_.top, common_.width,
                 common_.height, SWP_SHOWWINDOW);
  }
  visible_ = true;
  if (reenter == WindowMode::Bar) SetLiraBar(true);
  if (reenter == WindowMode::FullScreen) SetFullScreen(true);
}

void SkinWindow::LeaveModeForHiding() {
  // A window hidden already keeps the mode it remembers.
  if (!visible_) return;
  // Noted before leaving, because SetLiraBar(false) sets the mode to Normal.
  remembered_mode_ = window_properties_.mode;
  if (window_properties_.mode == WindowMode::Bar) SetLiraBar(false);
  if (window_properties_.mode == WindowMode::FullScreen) SetFullScreen(false);
}

void SkinWindow::HideObject() {
  // The mode has to be left before hiding: both SetLiraBar(false) and SetFullScreen(false) show
  // the window, which would undo the hiding.
  LeaveModeForHiding();
  SkinObject::HideObject();
}

void SkinWindow::MinimizeObject() {
  LeaveModeForHiding();
  SkinObject::MinimizeObject();
}

// Sets the field alone. Timer, shell registration, display mode and window order stay as they are;
// SetAutoHide, SetLiraBar and SetFullScreen handle those.
void SkinWindow::SetMode(WindowMode mode) { window_properties_.mode = mode; }

void SkinWindow::SetAlwaysOnTop(bool on) {
  window_properties_.always_on_top = on;
  if (window()) {
    SetWindowPos(window(), on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void SkinWindow::SetAutoHide(bool on) {
  WindowProperties& w = window_properties_;
  if (on) {
    // Kept on entry only: a repeated call would store the true set on the next line in place of
    // the window's own flag.
    if (w.mode != WindowMode::AutoHide) auto_hide_always_on_top_ = w.always_on_top;
    w.always_on_top = true;
    if (window()) {
      SetTopmost(window(), HWND_TOPMOST);
      set().services().StartAutoHideTicks(window());
    }
    w.mode = WindowMode::AutoHide;
    return;
  }
  // Leaving a mode the window is not in keeps its always-on-top flag.
  if (w.mode == WindowMode::AutoHide) {
    w.always_on_top = auto_hide_always_on_top_;
    if (window()) SetTopmost(window(), w.always_on_top ? HWND_TOPMOST : HWND_NOTOPMOST);
  }
  if (window()) set().services().StopAutoHideTicks(window());
  w.mode = WindowMode::Normal;
}

void SkinWindow::SetLiraBar(bool on) {
  WindowProperties& w = window_properties_;
  WindowModeServices& services = set().services();
  if (on) {
    // Hiding also leaves a bar or full-screen mode that is active, so the styles and rectangle
    // recorded below belong to an ordinary window.
    HideObject();
    if (!bar_.registered && window()) {
      bar_.style = GetWindowLongPtrA(window(), GWL_STYLE);
      bar_.ex_style = GetWindowLongPtrA(window(), GWL_EXSTYLE);
      bar_.rect = rect();
      bar_.always_on_top = w.always_on_top;
      bar_.width_before = common_.width;
      // Both thicknesses are the window's height, so a window 60 pixels high makes a bar 60 thick
      // on a side edge as well as at the top or bottom.
      bar_.thickness_across = common_.height;
      bar_.thickness_down = common_.height;
      SetWindowLongPtrA(window(), GWL_STYLE, WS_POPUP);
      // A tool window has no button on the taskbar. The new styles take full effect with the
      // SWP_FRAMECHANGED in PlaceBar.
      SetWindowLongPtrA(window(), GWL_EXSTYLE, WS_EX_TOOLWINDOW | WS_EX_ACCEPTFILES);
      bar_.registered = services.RegisterBar(window(), kBarNotifyMessage);
      if (!bar_.registered) {
        // No bar: the window stays hidden, with its own styles back.
        SetWindowLongPtrA(window(), GWL_STYLE, bar_.style);
        SetWindowLongPtrA(window(), GWL_EXSTYLE, bar_.ex_style);
      }
    }
    if (bar_.registered) {
      bar_.edge = ChooseBarEdge(services.TaskbarRect(), ScreenSize());
      PlaceBar();
      // A shown window remembers no mode.
      remembered_mode_ = WindowMode::Normal;
    }
    w.mode = WindowMode::Bar;
    return;
  }
  // An unregistered bar has nothing to put back, and then only the mode changes.
  if (bar_.registered) {
    SetWindowLongPtrA(window(), GWL_STYLE, bar_.style);
    SetWindowLongPtrA(window(), GWL_EXSTYLE, bar_.ex_style);
    SetRect(bar_.rect);
    // SWP_FRAMECHANGED makes Windows take up the styles restored just above.
    SetWindowPos(window(), bar_.always_on_top ? HWND_TOPMOST : HWND_NOTOPMOST, common_.left, common_.top,
                 common_.width, common_.height, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    visible_ = true;
    w.always_on_top = bar_.always_on_top;
    services.RemoveBar(window());
    // Cleared after the window has moved back: the WM_MOVE from SetWindowPos still finds a bar in
    // OnMove, so docked windows do not follow that move.
    bar_.registered = false;
  }
  w.mode = WindowMode::Normal;
}

// Negotiates the place with the shell in a fixed order: propose, let the shell adjust, put the
// thickness back, claim the result, then fit the window itself beside the taskbar.
void SkinWindow::PlaceBar() {
  WindowModeServices& services = set().services();
  // Read afresh instead of using screen_, as the display may have changed since Build.
  const Size screen = ScreenSize();
  const bool side = bar_.edge == BarEdge::Left || bar_.edge == BarEdge::Right;
  const int thickness = side ? bar_.thickness_across : bar_.thickness_down;
  const Rect answer = services.QueryBarPosition(window(), bar_.edge, BarProposal(bar_.edge, screen, thickness));
  // The shell may move only one side. With a 40-pixel taskbar below on a 1080-pixel screen, a
  // proposal from 1020 to 1080 can return as 1020 to 1040, 20 thick instead of 60.
  const Rect claimed = RestoreBarThickness(answer, bar_.edge, thickness);
  services.SetBarPosition(window(), bar_.edge, claimed);
  const Rect bar = FitBarBesideTaskbar(claimed, services.TaskbarRect(), screen);
  SetRect(bar);
  SetWindowPos(window(), HWND_TOPMOST, bar.left, bar.top, bar.width, bar.height,
               SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  // A bar counts as always on top; the window's own flag waits in bar_.always_on_top.
  window_properties_.always_on_top = true;
  visible_ = true;
  RedrawWindow(window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void SkinWindow::BarNotification(WPARAM code, LPARAM parameter) {
  // A notification can still be queued when the bar has been removed.
  if (!bar_.registered) return;
  // For a full-screen notification the shell's parameter is nonzero when such a program opens and
  // zero when the last one closes.
  switch (RespondToBarNotification(static_cast<unsigned>(code), parameter != 0)) {
    case BarResponse::Replace:
      // The taskbar itself may have moved to another edge, so the edge is chosen again before
      // placing.
      bar_.edge = ChooseBarEdge(set().services().TaskbarRect(), ScreenSize());
      PlaceBar();
      SetTopmost(window(), HWND_TOPMOST);
      break;
    case BarResponse::Bottom:
      SetTopmost(window(), HWND_BOTTOM);
      break;
    case BarResponse::Topmost:
      SetTopmost(window(), HWND_TOPMOST);
      break;
    case BarResponse::None:
      break;
  }
}

void SkinWindow::PaintContent(HDC dc) const {
  if (!bar_.registered) {
    SkinObject::PaintContent(dc);
    return;
  }
  const HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  // The black goes under the picture, so whatever part of the bar the picture leaves free is not
  // left unpainted.
  if (common_.draw_type == DrawType::Bitmap) {
    RECT all{0, 0, common_.width, common_.height};
    FillRect(dc, &all, black);
  }
  SkinObject::PaintContent(dc);
  // Painted last, over the content: a window 400 wide that became a bar of 1920 shows black from
  // 400 to 1920.
  if (common_.width > bar_.width_before) {
    RECT right{bar_.width_before, 0, common_.width, common_.height};
    FillRect(dc, &right, black);
  }
}

void SkinWindow::SetFullScreen(bool on) {
  WindowProperties& w = window_properties_;
  if (on) {
    // Returns without ShowObject and without changing the mode; Build relies on this to notice the
    // refusal.
    if (!CanEnterFullScreen(w.full_screen_width, w.full_screen_height)) return;
    // A second call while in full screen must not replace the remembered rectangle with the
    // full-screen one.
    if (!full_screen_.display_changed) {
      full_screen_.always_on_top = w.always_on_top;
      full_screen_.rect = rect();
    }
    // Set before the window moves, because OnMove reads it to leave docked windows where they are.
    full_screen_.display_changed = true;
    set().services().ChangeDisplayMode(w.full_screen_width, w.full_screen_height);
    SetRect(Rect{0, 0, w.full_screen_width, w.full_screen_height});
    if (window()) {
      SetWindowPos(window(), HWND_TOPMOST, 0, 0, w.full_screen_width, w.full_screen_height, SWP_NOACTIVATE);
      // Topmost and back again: this leaves the window above the ordinary windows without staying
      // over the topmost ones.
      SetTopmost(window(), HWND_NOTOPMOST);
    }
    w.always_on_top = false;
    w.mode = WindowMode::FullScreen;
  } else {
    if (full_screen_.display_changed) {
      full_screen_.display_changed = false;
      set().services().ChangeDisplayMode(screen_.width, screen_.height);
      SetRect(full_screen_.rect);
      w.always_on_top = full_screen_.always_on_top;
      if (window()) {
        SetWindowPos(window(), w.always_on_top ? HWND_TOPMOST : HWND_NOTOPMOST, common_.left, common_.top,
                     common_.width, common_.height, SWP_NOACTIVATE);
      }
    }
    w.mode = WindowMode::Normal;
  }
  // Reached on leaving as well as on entering, so either way the window ends up shown.
  ShowObject();
}

void SkinWindow::AutoHideTick() {
  // A menu opened from a button's popup may name the main window as its owner.
  const SkinWindow* owner = set().main_window();
  const bool popup_open = popup_open_ || (owner && owner->popup_open());
  const Point cursor = set().services().CursorPosition();
  // An unfinished drag and an open popup are reported too, so the decision can take them into
  // account.
  const AutoHideDecision decision =
      set().AutoHide().Tick(cursor, rect(), visible_, drag_ != DragOperation::None, popup_open, ScreenSize());
  switch (decision.action) {
    case AutoHideAction::Hide:
      // The mode stays AutoHide and the timer goes on running for the hidden window, so a later
      // tick can bring it back.
      HideObject();
      break;
    case AutoHideAction::Show:
      // Written first, because ShowObject places the window at common_.left and common_.top.
      common_.left = decision.position.x;
      common_.top = decision.position.y;
      ShowObject();
      break;
    case AutoHideAction::None:
      break;
  }
}

// Gives back only what outlives the window: the shell's registration and the display mode. Styles
// and rectangle are not restored, unlike in SetLiraBar(false) and SetFullScreen(false).
void SkinWindow::LeaveModesForGood() {
  if (!window()) return;
  set().services().StopAutoHideTicks(window());
  if (bar_.registered) {
    set().services().RemoveBar(window());
    bar_.registered = false;
  }
  if (full_screen_.display_changed) {
    set().services().ChangeDisplayMode(screen_.width, screen_.height);
    full_screen_.display_changed = false;
  }
}

void SkinWindow::MoveBy(Point offset) {
  SetRect(MoveDocked(rect(), offset));
  if (window()) {
    // The object's rectangle is already updated. SWP_NOSENDCHANGING skips WM_WINDOWPOSCHANGING, so
    // no handler of that message can alter the docked move.
    SetWindowPos(window(), nullptr, common_.left, common_.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
  }
}

void SkinWindow::DrawOutline(const Rect& r) const {
  const Rect o = OutlineRect(r);
  RECT box{o.left, o.top, o.Right(), o.Bottom()};
  // Drawn on the screen's DC, since the outline may reach outside the window.
  forms::WindowDc screen(nullptr);
  DrawFocusRect(screen.Get(), &box);  // inverting: drawn twice it is gone
}

void SkinWindow::StartDrag(Point cursor) {
  const WindowProperties& w = window_properties_;
  if (!w.can_move && !w.can_size) return;
  if (w.mode == WindowMode::Bar || w.mode == WindowMode::FullScreen) return;
  // Taken before it is known whether a drag starts. If none does, the capture stays until the
  // button is released, and OnLeftButtonUp ends it.
  SetCapture(window());
  drag_anchor_ = cursor;
  // Stays fixed for the whole drag, as does the anchor; drag_rect_ is the part that changes.
  drag_start_ = rect();
  drag_rect_ = drag_start_;
  drag_ = skin::StartDrag(cursor, drag_start_, w.can_move, w.can_size, w.mode);
  if (drag_ == DragOperation::None) return;
  // Sizing and fast moves show only an outline until the end; an ordinary move takes the window
  // itself along.
  if (drag_ != DragOperation::Move || w.fast_move) {
    DrawOutline(drag_rect_);
    outline_shown_ = true;
  }
}

void SkinWindow::ContinueDrag(Point cursor) {
  // Computed from the start, not from the last step, so nothing adds up: a move anchored at
  // 500,300 with the cursor at 530,310 is 30,10 from the starting place, however many moves came
  // between.
  const Rect next = DragRectangle(drag_, drag_start_, drag_anchor_, cursor, TileCell());
  if (drag_ == DragOperation::Move && !window_properties_.fast_move) {
    drag_rect_ = next;
    SetWindowPos(window(), nullptr, next.left, next.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  // The old outline is inverted away while drag_rect_ still holds it; after the next assignment
  // its place would be lost.
  if (outline_shown_) DrawOutline(drag_rect_);
  drag_rect_ = next;
  DrawOutline(drag_rect_);
  outline_shown_ = true;
}

void SkinWindow::EndDrag() {
  // Erased first, before the window moves and changes the pixels beneath the outline.
  if (outline_shown_) DrawOutline(drag_rect_);
  outline_shown_ = false;
  if (drag_ != DragOperation::None && drag_ != DragOperation::Move) {
    // The minimum lengths come in only here, so the outline may have been smaller during the drag
    // than the window becomes.
    const Rect r = FinishSizing(drag_rect_, common_.minimum_width, common_.minimum_height);
    SetWindowPos(window(), nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
    SetRect(r);
  } else if (drag_ == DragOperation::Move && window_properties_.fast_move) {
    // A fast move has shown only the outline so far; this is the one real move of the window.
    SetWindowPos(window(), nullptr, drag_rect_.left, drag_rect_.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ReleaseCapture();
  drag_ = DragOperation::None;
  PurgeMouseMessages();
}

LRESULT SkinWindow::OnSize(const forms::Message& m) {
  // Read before the base handler runs, as that one updates the last size and the comparison below
  // needs the earlier one.
  const Size before{common_.last_width, common_.last_height};
  const LRESULT result = SkinObject::OnSize(m);
  // A tiled frame draws its edges and corners where the size puts them: the
  // old edges inside the window are painted over, not only the new part.
  if (m.wparam == SIZE_RESTORED && (before.width != common_.last_width || before.height != common_.last_height)) {
    InvalidateRect(window(), nullptr, FALSE);
  }
  return result;
}

LRESULT SkinWindow::OnRightButtonDown(const forms::Message& m) {
  if (drag_ == DragOperation::None) return SkinObject::OnRightButtonDown(m);
  // Ends the drag where it stands, like a release of the left button; the window does not go back
  // to its starting place.
  EndDrag();
  return 0;
}

LRESULT SkinWindow::OnMouseMove(const forms::Message&) {
  // Screen coordinates, since those of the message shift whenever the window itself moves under
  // the pointer.
  const Point cursor = set().services().CursorPosition();
  if (drag_ != DragOperation::None) {
    ContinueDrag(cursor);
  } else if (window_properties_.can_size && GetCapture() != window()) {
    // The cursor shows which edge or corner would size. This is skipped while the window holds the
    // capture, as after a press that started no drag.
    switch (CursorForZone(cursor, rect(), true)) {
      case SizingCursor::NorthWestSouthEast:
        SetCursor(LoadCursor(nullptr, IDC_SIZENWSE));
        break;
      case SizingCursor::NorthEastSouthWest:
        SetCursor(LoadCursor(nullptr, IDC_SIZENESW));
        break;
      case SizingCursor::Arrow:
        break;
    }
  }
  return 0;
}

LRESULT SkinWindow::OnLeftButtonDown(const forms::Message&) {
  // The position knob moves on while a song plays: a press aimed at it may
  // land beside it, on the window. It is the knob's, not a window drag.
  // (A panel hands its presses on in its own coordinates: the cursor tells.)
  const Point cursor = MessageCursor();
  POINT client{cursor.x, cursor.y};
  ScreenToClient(window(), &client);
  const Point at{static_cast<int>(client.x), static_cast<int>(client.y)};
  for (std::size_t i = 0; i < set().count(); ++i) {
    SkinObject* o = set().at(i);
    // Only direct children, as the point is in this window's coordinates. The kind is checked
    // because the static_cast that follows checks nothing itself.
    if (o->parent() != this || o->kind() != ObjectKind::Slider) continue;
    if (static_cast<SkinSlider*>(o)->TakeTrackPress(at)) return 0;
  }
  // Reached only when no slider took the press, so a knob drag and a window drag cannot both start
  // from it.
  StartDrag(set().services().CursorPosition());
  return 0;
}

// A knob moves on from under a pointer that stays still: the wheel over its
// track is still the knob's.
bool SkinWindow::OnWheelAt(int notches, POINT screen) {
  POINT client = screen;
  ScreenToClient(window(), &client);
  const Point at{static_cast<int>(client.x), static_cast<int>(client.y)};
  for (std::size_t i = 0; i < set().count(); ++i) {
    SkinObject* o = set().at(i);
    if (o->parent() != this || o->kind() != ObjectKind::Slider) continue;
    auto* slider = static_cast<SkinSlider*>(o);
    // The first slider whose track holds the point decides. If it returns false, that is the
    // answer and the window's own OnWheel is not tried.
    if (slider->TrackContains(at)) return slider->OnWheel(notches);
  }
  return OnWheel(notches);
}

LRESULT SkinWindow::OnLeftButtonUp(const forms::Message&) {
  // The capture is tested too, since a press that started no drag still took it.
  if (GetCapture() == window() || drag_ != DragOperation::None) EndDrag();
  return 0;
}

LRESULT SkinWindow::OnKindMessage(const forms::Message& m) {
  switch (m.id) {
    case WM_MOVE:
      return OnMove(m);
    case WM_ACTIVATE:
      return OnActivate(m);
    case WM_SYSCOMMAND:
      return OnSystemCommand(m);
    case WM_DROPFILES:
      host().DropFiles(reinterpret_cast<HDROP>(m.wparam));
      return 0;
    case WM_TIMER:
      // Other timers of this window go to the default handler.
      if (m.wparam != kAutoHideTimer) return DefaultHandler(m);
      AutoHideTick();
      return 0;
    case kBarNotifyMessage:
      BarNotification(m.wparam, m.lparam);
      return 0;
    case kAudioBlockMessage:
      // The engine's played blocks go to the wave displays' plug-ins.
      if (main_) FeedWaveDisplays(set(), reinterpret_cast<const WAVEHDR*>(m.lparam));
      return 0;
    default:
      return DefaultHandler(m);
  }
}

LRESULT SkinWindow::OnMove(const forms::Message& m) {
  // Windows parks a minimised window far off the screen and reports that place as a move; storing
  // it would lose the real one.
  if (!visible_ || IsIconic(window())) return 0;
  RECT r{};
  GetWindowRect(window(), &r);
  // The message carries signed 16-bit coordinates, which are handed over together with the
  // window's actual corner. A refused position leaves left and top unchanged.
  auto position = AcceptMovePosition({GET_X_LPARAM(m.lparam), GET_Y_LPARAM(m.lparam)}, {r.left, r.top}, screen_);
  if (!position) return 0;
  common_.left = position->x;
  common_.top = position->y;
  // Docked windows stay put while the main window is a bar or full
  // screen; they are where they belong when it comes back.
  if (main_ && !bar_.registered && !full_screen_.display_changed) {
    // Docked windows shift by the same offset. Their own WM_MOVE stops at the main_ test, so one
    // move does not set off a chain of others.
    if (auto offset = set().Docking().MainWindowMoved(*position)) set().MoveDockedWindows(this, *offset);
  }
  return 0;
}

LRESULT SkinWindow::OnActivate(const forms::Message& m) {
  // A popup closes as soon as another window becomes active: the main one is minimised, others are
  // hidden.
  if (LOWORD(m.wparam) == WA_INACTIVE && window_properties_.mode == WindowMode::Popup) {
    if (main_) {
      MinimizeObject();
    } else {
      HideObject();
    }
    // ShowObject made the popup topmost, so the layer of its own flag is put back once it is
    // closed.
    SetWindowPos(window(), window_properties_.always_on_top ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  return DefaultHandler(m);
}

LRESULT SkinWindow::OnSystemCommand(const forms::Message& m) {
  // The system uses the low four bits itself, so they are masked off: 0xF063 still matches
  // SC_CLOSE, which is 0xF060.
  switch (m.wparam & 0xFFF0) {
    case SC_MINIMIZE:
      MinimizeObject();
      return 0;
    case SC_CLOSE:
      // Closing the main window quits the program, while any other window is hidden and can be
      // shown again.
      if (main_) {
        host().Quit();
      } else {
        HideObject();
      }
      return 0;
    case SC_RESTORE:
      // Handled here, not by default, so that visible_, the stored place and a remembered mode are
      // dealt with as well.
      ShowObject();
      return 0;
    default:
      return DefaultHandler(m);
  }
}

}  // namespace melodeck::skin
