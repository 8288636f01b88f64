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
  // A band along the bottom edge, clear of the artwork above it.
  return RECT{16, size_.cy - 48, size_.cx - 16, size_.cy - 14};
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
  SetTextColor(dc, RGB(255, 0, 0));
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &area,
            DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
}

}  // namespace melodeck::forms
