#include "skin/win32/skin_objects.h"

#include <windowsx.h>

#include "skin/geometry.h"
#include "skin/pixels.h"
#include "skin/win32/skin_objects.h"

namespace melodeck::skin {
namespace {

// One text shown last for the whole program, as the help displays expect.
HelpTextTracker& HelpTracker() {
  static HelpTextTracker tracker;
  return tracker;
}

Point CursorPosition() {
  POINT p{};
  GetCursorPos(&p);
  return {p.x, p.y};
}

}  // namespace

Picture LoadPicture(const std::string& path, const TintPercent& tint) {
  Picture picture;
  HANDLE loaded = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
  if (!loaded) return picture;
  picture.bitmap.Reset(loaded);
  DIBSECTION dib{};
  if (GetObjectA(loaded, sizeof dib, &dib) != sizeof dib) {
    BITMAP plain{};
    GetObjectA(loaded, sizeof plain, &plain);
    picture.size = {plain.bmWidth, plain.bmHeight};
    return picture;
  }
  picture.size = {dib.dsBm.bmWidth, dib.dsBm.bmHeight};
  if (tint.IsNeutral()) return picture;
  const int bpp = dib.dsBm.bmBitsPixel;
  if (bpp == 24 || bpp == 32) {
    MutablePixels pixels;
    pixels.bits = static_cast<std::uint8_t*>(dib.dsBm.bmBits);
    pixels.width = dib.dsBm.bmWidth;
    pixels.height = dib.dsBm.bmHeight;
    pixels.stride = dib.dsBm.bmWidthBytes;
    pixels.bits_per_pixel = bpp;
    pixels.size = static_cast<std::size_t>(pixels.stride) * static_cast<std::size_t>(pixels.height);
    TintPixels(pixels, tint);
  } else if (bpp == 8) {
    UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    SelectedObject selected(dc.Get(), loaded);
    RGBQUAD table[256];
    const UINT count = GetDIBColorTable(dc.Get(), 0, 256, table);
    if (count > 0) {
      TintPalette(reinterpret_cast<std::uint8_t*>(table), static_cast<int>(count), tint);
      SetDIBColorTable(dc.Get(), 0, count, table);
    }
  }
  return picture;
}

SkinObject::SkinObject(SkinSet& set, ObjectKind kind, std::string name, SkinObject* parent)
    : set_(set), kind_(kind), name_(std::move(name)), skin_name_(set.current_skin()), parent_(parent) {
  if (parent_) parent_window_ = parent_->window();
}

SkinObject::~SkinObject() {
  if (window_) {
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  // The class keeps the arrow and no icon once their owner is gone.
  HWND any = FindWindowA(kObjectClassName, nullptr);
  if (cursor_) {
    if (any && reinterpret_cast<HCURSOR>(GetClassLongPtrA(any, GCLP_HCURSOR)) == cursor_)
      SetClassLongPtrA(any, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(LoadCursor(nullptr, IDC_ARROW)));
    DestroyCursor(cursor_);
  }
  if (icon_) {
    if (any && reinterpret_cast<HICON>(GetClassLongPtrA(any, GCLP_HICON)) == icon_)
      SetClassLongPtrA(any, GCLP_HICON, 0);
    DestroyIcon(icon_);
  }
}

SkinHost& SkinObject::host() const { return set_.host(); }

void SkinObject::SetRect(const Rect& r) {
  common_.left = r.left;
  common_.top = r.top;
  common_.width = r.width;
  common_.height = r.height;
}

void SkinObject::SetStateSlot(int slot) {
  common_.state_slot = slot >= 0 && slot < kPictureSlots ? slot : 0;
}

void SkinObject::RegisterObjectClass(bool double_clicks) {
  WNDCLASSA wc{};
  wc.style = double_clicks ? CS_DBLCLKS : 0;
  wc.lpfnWndProc = Procedure;
  wc.hInstance = GetModuleHandle(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kObjectClassName;
  RegisterClassA(&wc);  // a second registration fails and changes nothing
}

void SkinObject::BindWindow(HWND window) {
  window_ = window;
  if (window_) SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void SkinObject::CreateObjectWindow() {
  RegisterObjectClass(false);
  HWND window;
  if (parent_window_) {
    window = CreateWindowExA(0, kObjectClassName, name_.c_str(), WS_CHILD | WS_CLIPSIBLINGS, common_.left,
                             common_.top, common_.width, common_.height, parent_window_, nullptr,
                             set_.instance(), nullptr);
  } else {
    window = CreateWindowExA(0, kObjectClassName, name_.c_str(), WS_POPUP | WS_SYSMENU, common_.left,
                             common_.top, common_.width, common_.height, nullptr, nullptr, set_.instance(),
                             nullptr);
  }
  BindWindow(window);
}

void SkinObject::Build(const ObjectBlock& block) {
  CreateObjectWindow();
  RunCommonScan(block, this, common_, *this);
  if (visible_) ShowObject();
}

LRESULT CALLBACK SkinObject::Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* object = reinterpret_cast<SkinObject*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!object) return DefWindowProcA(window, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    // The window went with its parent: the object no longer has one.
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    object->window_ = nullptr;
    return DefWindowProcA(window, message, wparam, lparam);
  }
  if (object->HandleMessage(message, wparam, lparam) <= 0) return DefWindowProcA(window, message, wparam, lparam);
  return message == WM_ERASEBKGND ? 1 : 0;
}

int SkinObject::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  const int handled = BaseHandler(message, wparam, lparam);
  if (kind_ != ObjectKind::Panel) return handled;
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: {
      // Dragging or right-clicking a panel acts on its window.
      SkinObject* root = RootObject();
      if (root != this && root->kind() == ObjectKind::Window) return root->HandleMessage(message, wparam, lparam);
      return handled;
    }
    default:
      return handled;
  }
}

int SkinObject::BaseHandler(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      if (wparam == SIZE_RESTORED) {
        const int width = LOWORD(lparam);
        const int height = HIWORD(lparam);
        common_.width = width;
        common_.height = height;
        const int dx = width - common_.last_width;
        const int dy = height - common_.last_height;
        common_.last_width = width;
        common_.last_height = height;
        if (dx != 0 || dy != 0) set_.RelayoutChildren(this, dx, dy);
      }
      return 1;
    case WM_PAINT:
      PaintObject(false);
      return 1;
    case WM_SHOWWINDOW:
      visible_ = wparam != 0;
      return 1;
    case WM_MOUSEMOVE:
      if (host().HelpMode()) {
        if (auto text = HelpTracker().Update(common_.help)) host().ShowHelpText(*text);
      }
      return 0;
    case WM_RBUTTONDOWN:
      if (!popup_open_ && !common_.popup.empty()) {
        const Point at = PopupMenuPoint(CursorPosition());
        SkinObject* owner = set_.main_window();
        host().OpenPopup(at, common_.popup, owner ? owner : this);
      }
      return 1;
    default:
      return 0;
  }
}

void SkinObject::PaintPicture(HDC dc, const Picture& picture, const std::vector<Blit>& blits) const {
  if (!picture || blits.empty()) return;
  UniqueMemoryDc source(CreateCompatibleDC(dc));
  SelectedObject selected(source.Get(), picture.bitmap.Get());
  for (const Blit& b : blits) BitBlt(dc, b.dst_x, b.dst_y, b.width, b.height, source.Get(), b.src_x, b.src_y, SRCCOPY);
}

void SkinObject::PaintContent(HDC dc) const {
  const int w = common_.width;
  const int h = common_.height;
  const Rect clip{0, 0, w, h};
  const int slot = common_.state_slot;
  const bool has_slot = slot >= 0 && slot < kPictureSlots;
  const Picture* picture = has_slot ? &pictures_[slot] : nullptr;
  const Size picture_size = picture && *picture ? picture->size : Size{};
  const Size area{w, h};
  auto blits = [&](const std::function<void(const BlitVisitor&)>& producer) { return CollectBlits(producer); };

  if (common_.draw_type == DrawType::None || !has_slot) {
    UniqueGdiObject pen(CreatePen(PS_SOLID, 1, common_.pen_colour));
    UniqueGdiObject brush(CreateSolidBrush(common_.brush_colour));
    SelectedObject p(dc, pen.Get());
    SelectedObject b(dc, brush.Get());
    Rectangle(dc, 0, 0, w, h);
    return;
  }
  switch (common_.draw_type) {
    case DrawType::Bitmap:
      PaintPicture(dc, *picture, blits([&](const BlitVisitor& v) { BitmapBlits(picture_size, clip, v); }));
      break;
    case DrawType::Pattern:
      PaintPicture(dc, *picture, blits([&](const BlitVisitor& v) { PatternBlits(picture_size, area, clip, v); }));
      break;
    case DrawType::Tile:
    case DrawType::FreeTile:
      PaintPicture(dc, *picture, blits([&](const BlitVisitor& v) { NinePartBlits(picture_size, area, clip, v); }));
      break;
    case DrawType::HBar:
      PaintPicture(dc, *picture, blits([&](const BlitVisitor& v) {
                     HBarBlits(picture_size, area, common_.repeat_start, common_.repeat_length, clip, v);
                   }));
      break;
    case DrawType::Label: {
      const Colour fill = LabelFillColour(common_.brush_colour, slot < kStateSlots ? common_.colours[slot] : 0);
      UniqueGdiObject pen(CreatePen(PS_SOLID, 1, fill));
      UniqueGdiObject brush(CreateSolidBrush(fill));
      SelectedObject p(dc, pen.Get());
      SelectedObject b(dc, brush.Get());
      Rectangle(dc, 0, 0, w, h);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, common_.font_colour);
      HGDIOBJ font = font_ ? font_.Get() : GetStockObject(DEFAULT_GUI_FONT);
      SelectedObject f(dc, font);
      if (slot < kStateSlots) {
        RECT box{0, 0, w, h};
        std::string text = common_.texts[slot];
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &box,
                  DT_WORDBREAK | DT_TOP | (common_.justify == 1 ? DT_LEFT : DT_CENTER));
      }
      break;
    }
    case DrawType::VBar:
    case DrawType::None:
      break;
  }
}

void SkinObject::PaintObject(bool now) {
  if (!window_) return;
  auto paint = [&](HDC target) {
    // Painted off screen first so a repaint never flickers.
    const int w = common_.width > 0 ? common_.width : 1;
    const int h = common_.height > 0 ? common_.height : 1;
    UniqueMemoryDc memory(CreateCompatibleDC(target));
    UniqueGdiObject canvas(CreateCompatibleBitmap(target, w, h));
    {
      SelectedObject selected(memory.Get(), canvas.Get());
      PaintContent(memory.Get());
      BitBlt(target, 0, 0, w, h, memory.Get(), 0, 0, SRCCOPY);
    }
  };
  if (now) {
    WindowDc dc(window_);
    if (dc.Get()) paint(dc.Get());
  } else {
    PaintDc dc(window_);
    if (dc.Get()) paint(dc.Get());
  }
}

void SkinObject::ShowObject() {
  if (window_) {
    SetWindowPos(window_, nullptr, common_.left, common_.top, common_.width, common_.height,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  visible_ = true;
}

void SkinObject::HideObject() {
  if (window_) ShowWindow(window_, SW_HIDE);
  visible_ = false;
}

void SkinObject::MinimizeObject() {
  if (window_) ShowWindow(window_, SW_MINIMIZE);
  visible_ = false;
}

SkinObject* SkinObject::RootObject() {
  SkinObject* object = this;
  while (object->parent_) object = object->parent_;
  return object;
}

bool SkinObject::IsShown() const {
  for (const SkinObject* o = this; o; o = o->parent_) {
    if (!o->visible_) return false;
  }
  return true;
}

void SkinObject::PurgeMouseMessages() const {
  if (!window_) return;
  MSG msg;
  while (PeekMessageA(&msg, window_, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
  }
}

SkinObject* SkinObject::ResolveTarget(TargetPath& path, SkinObject*& resolved) {
  if (resolved || path.count == 0) return resolved;
  const std::size_t root = set_.IndexOf(RootObject()).value_or(0);
  auto index = skin::ResolveTarget(path, root, set_.count(),
                                   [&](std::size_t i) -> std::string_view { return set_.at(i)->name(); });
  if (index) resolved = set_.at(*index);
  return resolved;
}

SkinObject* SkinObject::Target() { return ResolveTarget(common_.target, target_); }

void SkinObject::CutParentBackground() {
  if (!parent_ || parent_->common_.draw_type != DrawType::Bitmap) return;
  const int slot = common_.state_slot;
  if (slot < 0 || slot >= kPictureSlots || !parent_->pictures_[slot]) return;
  const Picture& source = parent_->pictures_[slot];
  auto piece = ParentBackgroundPiece(rect(), source.size);
  if (!piece || common_.width <= 0 || common_.height <= 0) return;
  WindowDc screen(nullptr);
  Picture cut;
  cut.bitmap.Reset(CreateCompatibleBitmap(screen.Get(), common_.width, common_.height));
  cut.size = {common_.width, common_.height};
  UniqueMemoryDc from(CreateCompatibleDC(screen.Get()));
  UniqueMemoryDc to(CreateCompatibleDC(screen.Get()));
  {
    SelectedObject a(from.Get(), source.bitmap.Get());
    SelectedObject b(to.Get(), cut.bitmap.Get());
    BitBlt(to.Get(), piece->dst_x, piece->dst_y, piece->width, piece->height, from.Get(), piece->src_x,
           piece->src_y, SRCCOPY);
  }
  pictures_[0] = std::move(cut);
  common_.state_slot = 0;
}

void SkinObject::LoadBitmapFile(int slot, const std::string& path) {
  if (slot < 0 || slot >= kPictureSlots) return;
  pictures_[slot] = LoadPicture(path, set_.tint());
}

void SkinObject::LoadCursorFile(const std::string& path) {
  HCURSOR cursor = LoadCursorFromFileA(path.c_str());
  if (!cursor) return;
  if (cursor_) DestroyCursor(cursor_);
  cursor_ = cursor;
  if (window_) SetClassLongPtrA(window_, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor_));
}

void SkinObject::LoadIconFile(const std::string& path) {
  HICON icon = static_cast<HICON>(LoadImageA(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
  if (!icon) return;
  if (icon_) DestroyIcon(icon_);
  icon_ = icon;
  if (window_) SetClassLongPtrA(window_, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon_));
}

Size SkinObject::BitmapSize(int slot) const {
  if (slot < 0 || slot >= kPictureSlots || !pictures_[slot]) return {};
  return pictures_[slot].size;
}

void SkinObject::CreateFont(const CommonProperties& properties) {
  auto choice = ChooseFont(properties, host().InterfaceFontName(), host().InterfaceFontSize(), false);
  if (!choice) return;
  font_.Reset(::CreateFontA(choice->size, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, choice->face.c_str()));
}

}  // namespace melodeck::skin
