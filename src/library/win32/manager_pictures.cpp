#include "library/win32/manager_pictures.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "forms/dpi.h"
#include "forms/handles.h"

namespace melodeck {
namespace {

// The pictures are drawn at these sizes and embedded as one strip per size
// (MM_PICTURES_16 ...): the file kinds, then the glyphs.
constexpr int kArtSizes[] = {16, 24, 32};
constexpr int kKindCount = 8;  // the player's file types 0-7
constexpr int kGlyphCount = 7;

// The drawn size for a picture of 16 design pixels: the largest drawn one that
// fits, so a picture is never scaled and stays crisp.
int ArtSize(UINT dpi) {
  const int wanted = forms::ScaleForDpi(16, dpi);
  int best = kArtSizes[0];
  for (int size : kArtSizes) {
    if (size <= wanted) best = size;
  }
  return best;
}

// count pictures from first on, as an image list with their alpha; empty
// when the program carries no strip of that size.
HIMAGELIST MakeArtList(UINT dpi, int first, int count) {
  const int size = ArtSize(dpi);
  HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR32, count, 0);
  const std::string name = "MM_PICTURES_" + std::to_string(size);
  forms::UniqueGdiObject strip(
      LoadImageA(GetModuleHandleA(nullptr), name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  DIBSECTION section{};
  if (!strip.Get() || GetObjectA(strip.Get(), sizeof(section), &section) != sizeof(section)) return list;
  const BITMAP& bits = section.dsBm;
  if (bits.bmBitsPixel != 32 || !bits.bmBits || bits.bmHeight != size ||
      bits.bmWidth < size * (kKindCount + kGlyphCount)) {
    return list;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = -size;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const bool bottom_up = section.dsBmih.biHeight > 0;
  const auto* source = static_cast<const uint8_t*>(bits.bmBits);
  const size_t row_bytes = static_cast<size_t>(size) * sizeof(uint32_t);
  for (int i = first; i < first + count; ++i) {
    void* picture = nullptr;
    forms::UniqueGdiObject bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &picture, nullptr, 0));
    if (!bitmap.Get() || !picture) continue;
    for (int y = 0; y < size; ++y) {
      const int stored_row = bottom_up ? size - 1 - y : y;
      memcpy(static_cast<uint8_t*>(picture) + static_cast<size_t>(y) * row_bytes,
             source + static_cast<size_t>(stored_row) * static_cast<size_t>(bits.bmWidthBytes) +
                 static_cast<size_t>(i) * row_bytes,
             row_bytes);
    }
    ImageList_Add(list, static_cast<HBITMAP>(bitmap.Get()), nullptr);
  }
  return list;
}

}  // namespace

ManagerPictures::~ManagerPictures() { Release(); }

void ManagerPictures::Release() {
  if (kind_icons_) ImageList_Destroy(kind_icons_);
  if (glyphs_) ImageList_Destroy(glyphs_);
  kind_icons_ = nullptr;
  glyphs_ = nullptr;
}

void ManagerPictures::Make(UINT dpi) {
  Release();
  kind_icons_ = MakeArtList(dpi, 0, kKindCount);
  glyphs_ = MakeArtList(dpi, kKindCount, kGlyphCount);
}

void DrawGlyphButton(const DRAWITEMSTRUCT& item, HIMAGELIST glyphs, ManagerGlyph glyph) {
  RECT r = item.rcItem;
  UINT state = DFCS_BUTTONPUSH;
  if (item.itemState & ODS_SELECTED) state |= DFCS_PUSHED;
  DrawFrameControl(item.hDC, &r, DFC_BUTTON, state);
  int width = 0;
  int height = 0;
  ImageList_GetIconSize(glyphs, &width, &height);
  const int pushed = (item.itemState & ODS_SELECTED) ? 1 : 0;
  IMAGELISTDRAWPARAMS draw{};
  draw.cbSize = sizeof(draw);
  draw.himl = glyphs;
  draw.i = static_cast<int>(glyph);
  draw.hdcDst = item.hDC;
  draw.x = r.left + (r.right - r.left - width) / 2 + pushed;
  draw.y = r.top + (r.bottom - r.top - height) / 2 + pushed;
  draw.rgbBk = CLR_NONE;
  draw.fStyle = ILD_TRANSPARENT;
  if (item.itemState & ODS_DISABLED) {
    draw.fState = ILS_SATURATE | ILS_ALPHA;  // grey and faint
    draw.Frame = 110;
  }
  ImageList_DrawIndirect(&draw);
  if (item.itemState & ODS_FOCUS) {
    RECT focus = r;
    InflateRect(&focus, -3, -3);
    DrawFocusRect(item.hDC, &focus);
  }
}

}  // namespace melodeck
