/*
 * Gives skin objects their common ground: the window, message dispatch, painting, pictures,
 * cursor, icon, font and the lookup of a target object. HandleMessage passes window messages to
 * handlers that a kind of object can override. Painting runs from PaintObject, which prepares a
 * canvas shared by the whole set, through the overridable PaintContent and back to the window in
 * one copy. Parent links form a tree that decides whether an object is shown, which root it
 * belongs to and where its background comes from.
 */
#include "skin/win32/skin_object.h"

#include <windowsx.h>

#include "skin/geometry.h"
#include "skin/pixels.h"
#include "skin/win32/skin_host.h"
#include "skin/win32/skin_set.h"
#include "skin/win32/skin_window.h"

namespace melodeck::skin {

// Loads a bitmap and tints it in place; a file that cannot be loaded gives an empty picture.
// LR_CREATEDIBSECTION is what makes the pixels and the colour table reachable for the tint.
Picture LoadPicture(const std::string& path, const TintPercent& tint) {
  Picture picture;
  HANDLE loaded = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
  if (!loaded) return picture;
  picture.bitmap.Reset(loaded);
  DIBSECTION dib{};
  // GetObjectA fills the whole DIBSECTION only for a DIB section. For another bitmap just the size
  // is taken and the tint is left out.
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
    // Counted with the stride because rows are padded to four bytes: 5 pixels of 24 bits take 15
    // bytes, but the row takes 16.
    pixels.size = static_cast<std::size_t>(pixels.stride) * static_cast<std::size_t>(pixels.height);
    TintPixels(pixels, tint);
  } else if (bpp == 8) {
    // With 8 bits the pixels are indexes, so only the colour table is tinted. Windows gives access
    // to the table through a device context that has the bitmap selected.
    forms::UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    forms::SelectedObject selected(dc.Get(), loaded);
    RGBQUAD table[256];
    const UINT count = GetDIBColorTable(dc.Get(), 0, 256, table);
    if (count > 0) {
      TintPalette(reinterpret_cast<std::uint8_t*>(table), static_cast<int>(count), tint);
      SetDIBColorTable(dc.Get(), 0, count, table);
    }
  }
  return picture;
}

Point MessageCursor() {
  const DWORD at = GetMessagePos();
  // These macros keep the sign, which screens left of or above the primary one need: a low word of
  // 0xFFF6 is x = -10.
  return {GET_X_LPARAM(at), GET_Y_LPARAM(at)};
}

SkinObject::SkinObject(SkinSet& set, ObjectKind kind, std::string name, SkinObject* parent)
    : set_(set), kind_(kind), name_(std::move(name)), skin_name_(set.current_skin()), parent_(parent) {
  // The parent's window is taken now, so it must already exist; with none, CreateObjectWindow
  // makes a popup window instead of a child.
  if (parent_) parent_window_ = parent_->window();
}

SkinObject::~SkinObject() {
  // The window goes first: it may still show the object's cursor and icon.
  if (window()) {
    // The icon was set on the root window, which can outlive this object. It is taken off only if
    // it is still this object's, so an icon set later by another object stays.
    if (HWND shown = IconWindow(); icon_ && shown != window() &&
                                   reinterpret_cast<HICON>(SendMessageA(shown, WM_GETICON, ICON_BIG, 0)) == icon_.Get()) {
      SendMessageA(shown, WM_SETICON, ICON_BIG, 0);
      SendMessageA(shown, WM_SETICON, ICON_SMALL, 0);
    }
    Destroy();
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
  // A slot out of range falls back to 0, which keeps the index valid for the pictures.
  common_.state_slot = slot >= 0 && slot < kPictureSlots ? slot : 0;
}

void SkinObject::CreateObjectWindow() {
  CreateObjectWindow(parent_window_ ? WS_CHILD | WS_CLIPSIBLINGS : WS_POPUP | WS_SYSMENU);
}

void SkinObject::CreateObjectWindow(DWORD style) {
  // Without CS_DBLCLKS Windows sends no WM_LBUTTONDBLCLK and the double-click handler would not be
  // reached.
  forms::RegisterWindowClass(kObjectClassName, CS_DBLCLKS | CS_OWNDC);
  Create(kObjectClassName, name_.c_str(), style, 0, common_.left, common_.top, common_.width, common_.height,
         parent_window_);
}

void SkinObject::Build(const ObjectBlock& block) {
  CreateObjectWindow();
  RunCommonScan(block, this, common_, *this);
  if (visible_) ShowObject();
}

LRESULT SkinObject::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  const forms::Message m{message, wparam, lparam};
  switch (message) {
    case WM_SIZE:
      return OnSize(m);
    case WM_PAINT:
      return OnPaint();
    case WM_ERASEBKGND:
      return 1;  // every kind paints its whole face
    case WM_SHOWWINDOW:
      return OnShowWindow(m);
    case WM_SETCURSOR:
      return OnSetCursor(m);
    case WM_MOUSEMOVE:
      ShowHelp();
      return OnMouseMove(m);
    case WM_LBUTTONDOWN:
      return OnLeftButtonDown(m);
    case WM_LBUTTONDBLCLK:
      return OnLeftButtonDoubleClick(m);
    case WM_LBUTTONUP:
      return OnLeftButtonUp(m);
    case WM_RBUTTONDOWN:
      return OnRightButtonDown(m);
    case WM_RBUTTONUP:
      return OnRightButtonUp(m);
    case WM_MOUSEWHEEL:
      return RouteWheel(m);
    default:
      // Messages without a case of their own end here, such as WM_CAPTURECHANGED, which the
      // equalizer needs during a drag.
      return OnKindMessage(m);
  }
}

LRESULT SkinObject::OnSize(const forms::Message& m) {
  // Minimising reports a size of 0 by 0; taking it over would squeeze the object and its children.
  if (m.wparam != SIZE_RESTORED) return 0;
  const int width = LOWORD(m.lparam);
  const int height = HIWORD(m.lparam);
  common_.width = width;
  common_.height = height;
  const int dx = width - common_.last_width;
  const int dy = height - common_.last_height;
  // Stored before the children are laid out, so a size message arriving meanwhile is measured from
  // the new size. Growing from 200 to 240 wide passes on dx = 40 once.
  common_.last_width = width;
  common_.last_height = height;
  if (dx != 0 || dy != 0) set_.RelayoutChildren(this, dx, dy);
  return 0;
}

LRESULT SkinObject::OnPaint() {
  PaintObject(false);
  return 0;
}

LRESULT SkinObject::OnShowWindow(const forms::Message& m) {
  visible_ = m.wparam != 0;
  return 0;
}

LRESULT SkinObject::OnSetCursor(const forms::Message& m) {
  // Outside the client area, and without a cursor of its own, the object leaves the choice to the
  // default handling.
  if (!cursor_ || LOWORD(m.lparam) != HTCLIENT) return DefaultHandler(m);
  SetCursor(cursor_.Get());
  return TRUE;
}

void SkinObject::ShowHelp() {
  if (!host().HelpMode()) return;
  // This runs at every mouse move, so the host is called only when Update hands back a text.
  if (auto text = set_.HelpText().Update(common_.help)) host().ShowHelpText(*text);
}

LRESULT SkinObject::OnMouseMove(const forms::Message& m) { return DefaultHandler(m); }
LRESULT SkinObject::OnLeftButtonDown(const forms::Message& m) { return DefaultHandler(m); }
LRESULT SkinObject::OnLeftButtonDoubleClick(const forms::Message& m) { return DefaultHandler(m); }
LRESULT SkinObject::OnLeftButtonUp(const forms::Message& m) { return DefaultHandler(m); }
LRESULT SkinObject::OnRightButtonUp(const forms::Message& m) { return DefaultHandler(m); }
LRESULT SkinObject::OnKindMessage(const forms::Message& m) { return DefaultHandler(m); }

LRESULT SkinObject::RouteWheel(const forms::Message& m) {
  // The collector belongs to the set, so wheel movement reaching different objects adds up in one
  // place; 0 means there is nothing to scroll by yet.
  const int notches = set_.Places().wheel.Add(GET_WHEEL_DELTA_WPARAM(m.wparam));
  if (notches == 0) return 0;
  const POINT at{GET_X_LPARAM(m.lparam), GET_Y_LPARAM(m.lparam)};
  // The message need not arrive at the object under the pointer, so that one is looked up by
  // position. The walk then goes up through the parents until a shown object takes the wheel.
  for (HWND w = WindowFromPoint(at); w; w = GetParent(w)) {
    SkinObject* object = set_.FindByWindow(w);
    if (!object) return 0;  // not over the skin
    if (object->IsShown() && object->OnWheelAt(notches, at)) return 0;
  }
  return 0;
}

LRESULT SkinObject::OnRightButtonDown(const forms::Message&) {
  // No second popup opens while the flag is set; the equalizer sets the same flag for a drag.
  if (!popup_open_ && !common_.popup.empty()) {
    const Point at = PopupMenuPoint(set_.services().CursorPosition());
    // The window clicked in is the one its window menu acts on.
    SkinObject* root = RootObject();
    SkinObject* owner = root->kind() == ObjectKind::Window ? root : set_.main_window();
    host().OpenPopup(at, common_.popup, owner ? owner : this);
  }
  return 0;
}

PaintSurfaces::~PaintSurfaces() {
  // The original bitmap goes back in first, since the canvas bitmap cannot be deleted while it is
  // selected.
  if (canvas_dc_ && canvas_original_) SelectObject(canvas_dc_.Get(), canvas_original_);
}

// Returns a canvas at least as large as asked for, or null when one cannot be made. It grows but
// does not shrink, and the picture on it is not kept clean between objects.
HDC PaintSurfaces::Canvas(int w, int h) {
  if (!canvas_dc_) canvas_dc_.Reset(CreateCompatibleDC(nullptr));
  if (!canvas_dc_) return nullptr;
  if (w > canvas_size_.width || h > canvas_size_.height) {
    // Each side grows on its own: a canvas of 300 by 40 asked for 100 by 200 becomes 300 by 200,
    // so both objects fit from then on.
    const Size grown{std::max(w, canvas_size_.width), std::max(h, canvas_size_.height)};
    forms::WindowDc screen(nullptr);
    forms::UniqueGdiObject bitmap(CreateCompatibleBitmap(screen.Get(), grown.width, grown.height));
    if (!bitmap) return nullptr;
    HGDIOBJ previous = SelectObject(canvas_dc_.Get(), bitmap.Get());
    // Only the first bitmap swapped out is the device context's own; later ones are earlier
    // canvases.
    if (!canvas_original_) canvas_original_ = previous;
    // The old canvas bitmap is released here, after the new one has taken its place in the device
    // context.
    canvas_bitmap_ = std::move(bitmap);
    canvas_size_ = grown;
  }
  return canvas_dc_.Get();
}

HDC PaintSurfaces::Source() {
  if (!source_dc_) source_dc_.Reset(CreateCompatibleDC(nullptr));
  return source_dc_.Get();
}

void SkinObject::PaintPicture(HDC dc, const Picture& picture, const std::vector<Blit>& blits) const {
  if (!picture || blits.empty()) return;
  HDC source = set_.Surfaces().Source();
  if (!source) return;
  // Ends with this call, leaving the shared source free for the next picture; a bitmap can be
  // selected into only one device context at a time.
  forms::SelectedObject selected(source, picture.bitmap.Get());
  for (const Blit& b : blits) BitBlt(dc, b.dst_x, b.dst_y, b.width, b.height, source, b.src_x, b.src_y, SRCCOPY);
}

void SkinObject::PaintContent(HDC dc) const {
  const int w = common_.width;
  const int h = common_.height;
  const Rect clip{0, 0, w, h};
  const int slot = common_.state_slot;
  const bool has_slot = slot >= 0 && slot < kPictureSlots;
  const Picture* picture = has_slot ? &pictures_[slot] : nullptr;
  // A slot without a loaded picture counts as size 0 by 0, and PaintPicture draws nothing for it.
  const Size picture_size = picture && *picture ? picture->size : Size{};
  const Size area{w, h};
  auto blits = [&](const std::function<void(const BlitVisitor&)>& producer) { return CollectBlits(producer); };

  // Covers every case without a valid slot, so picture is not null in the switch below.
  if (common_.draw_type == DrawType::None || !has_slot) {
    forms::UniqueGdiObject pen(CreatePen(PS_SOLID, 1, common_.pen_colour));
    forms::UniqueGdiObject brush(CreateSolidBrush(common_.brush_colour));
    forms::SelectedObject p(dc, pen.Get());
    forms::SelectedObject b(dc, brush.Get());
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
      // Colours and texts exist only for the first kStateSlots slots, while pictures have
      // kPictureSlots. A label in a higher slot passes 0 as its colour and shows no text.
      const Colour fill = LabelFillColour(common_.brush_colour, slot < kStateSlots ? common_.colours[slot] : 0);
      forms::UniqueGdiObject pen(CreatePen(PS_SOLID, 1, fill));
      forms::UniqueGdiObject brush(CreateSolidBrush(fill));
      forms::SelectedObject p(dc, pen.Get());
      forms::SelectedObject b(dc, brush.Get());
      Rectangle(dc, 0, 0, w, h);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, common_.font_colour);
      HGDIOBJ font = font_ ? font_.Get() : GetStockObject(DEFAULT_GUI_FONT);
      forms::SelectedObject f(dc, font);
      if (slot < kStateSlots) {
        RECT box{0, 0, w, h};
        std::string text = common_.texts[slot];
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        // A label too low for more than one line cuts the text with an ellipsis. A higher one
        // wraps it, and DT_EDITCONTROL leaves out a last line that would be only partly visible.
        const UINT lines = ShowsOneTextLine(h, metrics.tmHeight) ? DT_SINGLELINE | DT_END_ELLIPSIS
                                                                 : DT_WORDBREAK | DT_EDITCONTROL | DT_WORD_ELLIPSIS;
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &box,
                  lines | DT_TOP | (common_.justify == 1 ? DT_LEFT : DT_CENTER));
      }
      break;
    }
    case DrawType::VBar:
    case DrawType::None:
      break;
  }
}

void SkinObject::PaintObject(bool now) {
  if (!window()) return;
  auto paint = [&](HDC target) {
    // Painted off screen first so a repaint never flickers; the canvas is the
    // set's, so a repaint allocates nothing.
    const int w = common_.width > 0 ? common_.width : 1;
    // A side of 0 or less is painted as one pixel, so the canvas is not asked for an empty bitmap.
    const int h = common_.height > 0 ? common_.height : 1;
    HDC canvas = set_.Surfaces().Canvas(w, h);
    if (!canvas) return;
    // The canvas still shows the object painted last, and a picture may cover only part of the
    // area.
    PatBlt(canvas, 0, 0, w, h, BLACKNESS);
    PaintContent(canvas);
    BitBlt(target, 0, 0, w, h, canvas, 0, 0, SRCCOPY);
  };
  // With now set the object is drawn at once, outside WM_PAINT. The other way belongs to WM_PAINT,
  // where the paint device context also marks the window as up to date; otherwise Windows would
  // keep sending the message.
  if (now) {
    forms::WindowDc dc(window());
    if (dc.Get()) paint(dc.Get());
  } else {
    forms::PaintDc dc(window());
    if (dc.Get()) paint(dc.Get());
  }
}

void SkinObject::ShowObject() {
  if (window()) {
    // Also moves and sizes the window, so a rectangle set with SetRect takes effect here. The
    // window is neither activated nor raised.
    SetWindowPos(window(), nullptr, common_.left, common_.top, common_.width, common_.height,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  visible_ = true;
}

void SkinObject::HideObject() {
  if (window()) ShowWindow(window(), SW_HIDE);
  visible_ = false;
}

void SkinObject::MinimizeObject() {
  if (window()) ShowWindow(window(), SW_MINIMIZE);
  // A minimised object counts as hidden, so IsShown is false for its children as well.
  visible_ = false;
}

SkinObject* SkinObject::RootObject() {
  SkinObject* object = this;
  while (object->parent_) object = object->parent_;
  return object;
}

// The object's own flag is not enough: a visible child of a hidden parent is not shown.
bool SkinObject::IsShown() const {
  for (const SkinObject* o = this; o; o = o->parent_) {
    if (!o->visible_) return false;
  }
  return true;
}

void SkinObject::PurgeMouseMessages() const {
  if (!window()) return;
  MSG msg;
  while (PeekMessageA(&msg, window(), WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    // A pending quit comes out of any removing peek, whatever the filter: one
    // posted while a popup menu was open (its Exit) must reach the message loop.
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
  }
}

SkinObject* SkinObject::ResolveTarget(TargetPath& path, SkinObject*& resolved) {
  // A target once found is kept in the caller's pointer. A failed search is not remembered, so an
  // object created later can still be found.
  if (resolved || path.count == 0) return resolved;
  // The search is given the index of this object's root, or 0 if the set does not hold it.
  const std::size_t root = set_.IndexOf(RootObject()).value_or(0);
  auto index = skin::ResolveTarget(path, root, set_.count(),
                                   [&](std::size_t i) -> std::string_view { return set_.at(i)->name(); });
  if (index) resolved = set_.at(*index);
  return resolved;
}

SkinObject* SkinObject::Target() { return ResolveTarget(common_.target, target_); }

// Copies the part of the parent's picture that lies under this object, or returns an empty
// picture. Only a parent of type Bitmap will do, since the other types repeat or split their
// picture and positions in it would not match.
Picture SkinObject::ParentBackgroundPicture() const {
  Picture cut;
  if (!parent_ || parent_->common_.draw_type != DrawType::Bitmap) return cut;
  // The slot is this object's, used on the parent's pictures: an object in slot 1 takes its piece
  // from the parent's slot 1.
  const int slot = common_.state_slot;
  if (slot < 0 || slot >= kPictureSlots || !parent_->pictures_[slot]) return cut;
  const Picture& source = parent_->pictures_[slot];
  auto piece = ParentBackgroundPiece(rect(), source.size);
  if (!piece || common_.width <= 0 || common_.height <= 0) return cut;
  forms::WindowDc screen(nullptr);
  cut.bitmap.Reset(CreateCompatibleBitmap(screen.Get(), common_.width, common_.height));
  cut.size = {common_.width, common_.height};
  forms::UniqueMemoryDc from(CreateCompatibleDC(screen.Get()));
  forms::UniqueMemoryDc to(CreateCompatibleDC(screen.Get()));
  forms::SelectedObject a(from.Get(), source.bitmap.Get());
  forms::SelectedObject b(to.Get(), cut.bitmap.Get());
  BitBlt(to.Get(), piece->dst_x, piece->dst_y, piece->width, piece->height, from.Get(), piece->src_x, piece->src_y,
         SRCCOPY);
  return cut;
}

void SkinObject::CutParentBackground() {
  Picture cut = ParentBackgroundPicture();
  if (!cut) return;
  pictures_[0] = std::move(cut);
  // Set only after the cut, because the slot chose the parent's picture; slot 0 now holds the
  // piece. Without a cut both stay as they were.
  common_.state_slot = 0;
}

void SkinObject::LoadBitmapFile(int slot, const std::string& path) {
  if (slot < 0 || slot >= kPictureSlots) return;
  // A file that fails to load empties the slot, whereas a cursor or icon that fails leaves the
  // earlier one in place.
  pictures_[slot] = LoadPicture(path, set_.tint());
}

void SkinObject::LoadCursorFile(const std::string& path) {
  forms::UniqueCursor cursor(LoadCursorFromFileA(path.c_str()));
  if (cursor) cursor_ = std::move(cursor);
}

void SkinObject::LoadIconFile(const std::string& path) {
  forms::UniqueIcon icon(static_cast<HICON>(LoadImageA(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE)));
  if (!icon) return;
  icon_ = std::move(icon);
  // The icon goes to the top-level window, as a child window has no caption or taskbar button to
  // show it.
  if (HWND shown = IconWindow()) {
    SendMessageA(shown, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_.Get()));
    SendMessageA(shown, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_.Get()));
  }
}

HWND SkinObject::IconWindow() const { return window() ? GetAncestor(window(), GA_ROOT) : nullptr; }

Size SkinObject::BitmapSize(int slot) const {
  if (slot < 0 || slot >= kPictureSlots || !pictures_[slot]) return {};
  return pictures_[slot].size;
}

void SkinObject::CreateObjectFont(const CommonProperties& properties) {
  // Without a choice the present font and height stay. The height is stored with the font because
  // row and header sizes, such as the lyric view's, are worked out from it.
  auto choice = ChooseObjectFont(properties, host().InterfaceFontName(), host().InterfaceFontSize(), KeepsSkinFont());
  if (!choice) return;
  font_height_ = choice->size;
  // A positive height asks for the height of the whole character cell, so it can serve directly as
  // a line height.
  font_.Reset(::CreateFontA(choice->size, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, choice->face.c_str()));
}

}  // namespace melodeck::skin
