#include "skin/win32/skin_objects.h"

#include <windowsx.h>

#include "core/player_contract.h"
#include "skin/pixels.h"

namespace melodeck::skin {
namespace {

Point CursorPosition() {
  POINT p{};
  GetCursorPos(&p);
  return {p.x, p.y};
}

Size ScreenSize() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

// The main window's last position, for the windows docked to it.
DockingTracker& Docking() {
  static DockingTracker tracker;
  return tracker;
}

WindowModeServices* installed_services = nullptr;

}  // namespace

WindowModeServices& CurrentWindowModeServices() {
  static class : public WindowModeServices {
   public:
    bool RegisterBar(HWND, UINT) override { return false; }
    void RemoveBar(HWND) override {}
    Rect QueryBarPosition(HWND, BarEdge, const Rect& proposal) override { return proposal; }
    Rect SetBarPosition(HWND, BarEdge, const Rect& bar) override { return bar; }
    Rect TaskbarRect() override { return {}; }
    void ChangeDisplayMode(int, int) override {}
  } real;
  return installed_services ? *installed_services : real;
}

void SetWindowModeServices(WindowModeServices* services) { installed_services = services; }

SkinWindow::SkinWindow(SkinSet& set, std::string name, SkinObject* parent)
    : SkinObject(set, ObjectKind::Window, std::move(name), parent) {}

SkinWindow::~SkinWindow() {
  SaveValues();
  // Audio blocks still queued for this window go with it.
  MSG pending;
  while (window_ && PeekMessageA(&pending, window_, kAudioBlockMessage, kAudioBlockMessage, PM_REMOVE)) {
  }
}

std::string SkinWindow::SettingName(settings::WindowField field) const {
  return settings::WindowValueName(skin_name(), name(), field);
}

Size SkinWindow::TileCell() const {
  if (common_.draw_type != DrawType::Tile) return {};
  const Size picture = BitmapSize(common_.state_slot);
  return {picture.width / 3, picture.height / 3};
}

void SkinWindow::Build(const ObjectBlock& block) {
  RegisterObjectClass(true);
  BindWindow(CreateWindowExA(0, kObjectClassName, name().c_str(), WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0,
                             0, nullptr, nullptr, set().instance(), nullptr));
  if (!set().main_window()) {
    set().SetMainWindow(this);
    main_ = true;
  }
  RunCommonScan(block, this, common_, *this);
  ScanWindow(block, window_properties_);
  screen_ = ScreenSize();

  // Saved values: the script's are the defaults.
  SkinHost& h = host();
  WindowProperties& w = window_properties_;
  w.always_on_top = h.ReadIntSetting(SettingName(settings::WindowField::kAlwaysOnTop), w.always_on_top ? 1 : 0, false) != 0;
  w.fast_move = h.ReadIntSetting(SettingName(settings::WindowField::kFastMove), w.fast_move ? 1 : 0, false) != 0;
  w.mode = WindowModeFromSetting(h.ReadIntSetting(SettingName(settings::WindowField::kEx), static_cast<int>(w.mode), false));
  visible_ = h.ReadIntSetting(SettingName(settings::WindowField::kVisible), visible_ ? 1 : 0, false) != 0;
  common_.left = h.ReadIntSetting(SettingName(settings::WindowField::kLeft), common_.left, false);
  common_.top = h.ReadIntSetting(SettingName(settings::WindowField::kTop), common_.top, false);
  if (w.can_size) {
    const int width = h.ReadIntSetting(SettingName(settings::WindowField::kWidth), common_.width, false);
    if (AcceptSavedLength(width, screen_.width)) common_.width = width;
    const int height = h.ReadIntSetting(SettingName(settings::WindowField::kHeight), common_.height, false);
    if (AcceptSavedLength(height, screen_.height)) common_.height = height;
    Rect r = rect();
    SettleCreationSize(r, common_.minimum_width, common_.minimum_height, TileCell());
    SetRect(r);
  }
  SetRect(KeepReachable(rect(), screen_));

  if (w.transparent) ApplyShape();
  if (w.accept_files) DragAcceptFiles(window_, TRUE);
  if (w.always_on_top) SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  // Bar and full-screen modes are re-entered by showing; until the window
  // has them it comes up in its place as a normal window.
  if (w.mode == WindowMode::Bar || w.mode == WindowMode::FullScreen) {
    remembered_mode_ = w.mode;
    w.mode = WindowMode::Normal;
  }
  if (visible_) {
    ShowObject();
    PaintObject(true);
  } else if (main_) {
    SetWindowPos(window_, nullptr, common_.left, common_.top, common_.width, common_.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    MinimizeObject();
  } else {
    SetWindowPos(window_, nullptr, common_.left, common_.top, common_.width, common_.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (common_.popup.empty()) common_.popup = "SYSTEM";
  common_.last_width = common_.width;
  common_.last_height = common_.height;
  last_position_ = {common_.left, common_.top};
  if (main_) Docking().MainWindowMoved(last_position_);
}

void SkinWindow::ApplyShape() {
  const int slot = common_.state_slot;
  if (slot < 0 || slot >= kPictureSlots || !picture(slot)) return;
  DIBSECTION dib{};
  if (GetObjectA(picture(slot).bitmap.Get(), sizeof dib, &dib) != sizeof dib || !dib.dsBm.bmBits) return;
  PixelView view;
  view.bits = static_cast<const std::uint8_t*>(dib.dsBm.bmBits);
  view.width = dib.dsBm.bmWidth;
  view.height = dib.dsBm.bmHeight;
  view.stride = dib.dsBm.bmWidthBytes;
  view.bits_per_pixel = dib.dsBm.bmBitsPixel;
  view.bottom_up = dib.dsBmih.biHeight > 0;
  view.size = static_cast<std::size_t>(view.stride) * static_cast<std::size_t>(view.height);
  auto shape = TransparentShape(view);
  if (!shape) return;
  // One region from all the runs at once: far quicker than uniting them one by one.
  std::vector<std::uint8_t> data(sizeof(RGNDATAHEADER) + shape->size() * sizeof(RECT));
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
  CombineRgn(copy, region, nullptr, RGN_COPY);
  region_.Reset(copy);
  SetWindowRgn(window_, region, TRUE);
}

void SkinWindow::SaveValues() {
  if (saved_) return;
  saved_ = true;
  SkinHost& h = host();
  const WindowProperties& w = window_properties_;
  h.ReadIntSetting(SettingName(settings::WindowField::kAlwaysOnTop), w.always_on_top ? 1 : 0, true);
  h.ReadIntSetting(SettingName(settings::WindowField::kFastMove), w.fast_move ? 1 : 0, true);
  h.ReadIntSetting(SettingName(settings::WindowField::kEx), ModeToSave(w.mode, remembered_mode_), true);
  h.ReadIntSetting(SettingName(settings::WindowField::kVisible), visible_ ? 1 : 0, true);
  h.ReadIntSetting(SettingName(settings::WindowField::kLeft), common_.left, true);
  h.ReadIntSetting(SettingName(settings::WindowField::kTop), common_.top, true);
  if (w.can_size) {
    h.ReadIntSetting(SettingName(settings::WindowField::kWidth), common_.width, true);
    h.ReadIntSetting(SettingName(settings::WindowField::kHeight), common_.height, true);
  }
}

void SkinWindow::ShowObject() {
  if (!window_) return;
  if (IsIconic(window_)) {
    ShowWindow(window_, SW_RESTORE);
    RECT r{};
    GetWindowRect(window_, &r);
    common_.left = r.left;
    common_.top = r.top;
  } else {
    const bool topmost = window_properties_.mode == WindowMode::Popup || window_properties_.always_on_top;
    SetWindowPos(window_, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, common_.left, common_.top, common_.width,
                 common_.height, SWP_SHOWWINDOW);
  }
  remembered_mode_ = WindowMode::Normal;
  visible_ = true;
}

void SkinWindow::HideObject() {
  remembered_mode_ = window_properties_.mode;
  SkinObject::HideObject();
}

void SkinWindow::MinimizeObject() {
  remembered_mode_ = window_properties_.mode;
  SkinObject::MinimizeObject();
}

void SkinWindow::SetMode(WindowMode mode) { window_properties_.mode = mode; }

void SkinWindow::SetAlwaysOnTop(bool on) {
  window_properties_.always_on_top = on;
  if (window_) {
    SetWindowPos(window_, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void SkinWindow::SetAutoHide(bool on) { window_properties_.mode = on ? WindowMode::AutoHide : WindowMode::Normal; }

void SkinWindow::SetLiraBar(bool on) { window_properties_.mode = on ? WindowMode::Bar : WindowMode::Normal; }

void SkinWindow::SetFullScreen(bool on) {
  if (on && !CanEnterFullScreen(window_properties_.full_screen_width, window_properties_.full_screen_height)) return;
  window_properties_.mode = on ? WindowMode::FullScreen : WindowMode::Normal;
}

void SkinWindow::MoveBy(Point offset) {
  SetRect(MoveDocked(rect(), offset));
  if (window_) {
    SetWindowPos(window_, nullptr, common_.left, common_.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
  }
}

void SkinWindow::DrawOutline(const Rect& r) const {
  const Rect o = OutlineRect(r);
  RECT box{o.left, o.top, o.Right(), o.Bottom()};
  WindowDc screen(nullptr);
  DrawFocusRect(screen.Get(), &box);  // inverting: drawn twice it is gone
}

void SkinWindow::StartDrag(Point cursor) {
  const WindowProperties& w = window_properties_;
  if (!w.can_move && !w.can_size) return;
  if (w.mode == WindowMode::Bar || w.mode == WindowMode::FullScreen) return;
  SetCapture(window_);
  drag_anchor_ = cursor;
  drag_start_ = rect();
  drag_rect_ = drag_start_;
  drag_ = skin::StartDrag(cursor, drag_start_, w.can_move, w.can_size, w.mode);
  if (drag_ == DragOperation::None) return;
  if (drag_ != DragOperation::Move || w.fast_move) {
    DrawOutline(drag_rect_);
    outline_shown_ = true;
  }
}

void SkinWindow::ContinueDrag(Point cursor) {
  const Rect next = DragRectangle(drag_, drag_start_, drag_anchor_, cursor, TileCell());
  if (drag_ == DragOperation::Move && !window_properties_.fast_move) {
    drag_rect_ = next;
    SetWindowPos(window_, nullptr, next.left, next.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  if (outline_shown_) DrawOutline(drag_rect_);
  drag_rect_ = next;
  DrawOutline(drag_rect_);
  outline_shown_ = true;
}

void SkinWindow::EndDrag() {
  if (outline_shown_) DrawOutline(drag_rect_);
  outline_shown_ = false;
  if (drag_ != DragOperation::None && drag_ != DragOperation::Move) {
    const Rect r = FinishSizing(drag_rect_, common_.minimum_width, common_.minimum_height);
    SetWindowPos(window_, nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
    SetRect(r);
  } else if (drag_ == DragOperation::Move && window_properties_.fast_move) {
    SetWindowPos(window_, nullptr, drag_rect_.left, drag_rect_.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ReleaseCapture();
  drag_ = DragOperation::None;
  PurgeMouseMessages();
}

int SkinWindow::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_RBUTTONDOWN && drag_ != DragOperation::None) {
    EndDrag();
    return 1;
  }
  const int base = BaseHandler(message, wparam, lparam);
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEMOVE: {
      const Point cursor = CursorPosition();
      if (drag_ != DragOperation::None) {
        ContinueDrag(cursor);
      } else if (window_properties_.can_size && GetCapture() != window_) {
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
      return 1;
    }
    case WM_LBUTTONDOWN:
      StartDrag(CursorPosition());
      return 1;
    case WM_LBUTTONUP:
      if (GetCapture() == window_ || drag_ != DragOperation::None) EndDrag();
      return 1;
    case WM_MOVE: {
      if (!visible_ || IsIconic(window_)) return 1;
      RECT r{};
      GetWindowRect(window_, &r);
      auto position = AcceptMovePosition({GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}, {r.left, r.top}, screen_);
      if (!position) return 1;
      common_.left = position->x;
      common_.top = position->y;
      if (main_) {
        if (auto offset = Docking().MainWindowMoved(*position)) set().MoveDockedWindows(this, *offset);
      }
      return 1;
    }
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE && window_properties_.mode == WindowMode::Popup) {
        if (main_) {
          MinimizeObject();
        } else {
          HideObject();
        }
        SetWindowPos(window_, window_properties_.always_on_top ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      }
      return 0;
    case WM_SYSCOMMAND:
      switch (wparam & 0xFFF0) {
        case SC_MINIMIZE:
          MinimizeObject();
          return 1;
        case SC_CLOSE:
          if (main_) {
            host().Quit();
          } else {
            HideObject();
          }
          return 1;
        case SC_RESTORE:
          ShowObject();
          return 1;
        default:
          return 0;
      }
    case WM_DROPFILES:
      host().DropFiles(reinterpret_cast<HDROP>(wparam));
      return 1;
    default:
      return base;
  }
}

}  // namespace melodeck::skin
