#include "forms/splash_picture.h"

namespace melodeck::forms {

bool SplashPicture::Load(const std::string& path) {
  bitmap_.Reset(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  if (!bitmap_) return false;
  BITMAP info{};
  GetObjectA(bitmap_.Get(), sizeof(info), &info);
  size_ = {info.bmWidth, info.bmHeight};
  font_.Reset(CreateFontA(-14, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial"));
  return true;
}

RECT SplashPicture::TextArea() const {
  // The dark band along the bottom edge, below the picture's glowing rule.
  return RECT{16, size_.cy - 28, size_.cx - 16, size_.cy - 4};
}

void SplashPicture::Paint(HDC dc, const std::string& text) const {
  if (!bitmap_) return;
  UniqueMemoryDc memory(CreateCompatibleDC(dc));
  {
    SelectedObject picture(memory.Get(), bitmap_.Get());
    BitBlt(dc, 0, 0, size_.cx, size_.cy, memory.Get(), 0, 0, SRCCOPY);
  }
  RECT area = TextArea();
  SelectedObject font(dc, font_ ? font_.Get() : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  // The pale cyan of the picture's glow: read easily on the dark band.
  SetTextColor(dc, RGB(160, 226, 236));
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &area,
            DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
}

}  // namespace melodeck::forms
