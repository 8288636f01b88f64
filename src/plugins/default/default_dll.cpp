// DEFAULT.SA: the GDI side of the DEFAULT plug-in. Each instance owns a 24-bit
// DIB section; the portable core draws into its pixels and every frame is
// copied whole onto the display window.
#define SA_BUILDING_PLUGIN
#include "plugins/sa_plugin.h"

#include <cstdint>
#include <cstring>

#include "plugins/columns.h"
#include "plugins/default/default_core.h"

namespace {

using melodeck::sa::ClampIndex;
namespace core = melodeck::sa_default;

struct SA_INSTANCE {
  HWND window;
  COLORREF penColor;
  COLORREF brushColor;
  HBITMAP skinBitmap;  // kept for reference only; the host owns and paints it
  int mode;
  int width;
  int height;
  HBITMAP image;
  BITMAPINFO imageInfo;
  void* pixels;
};

SA_INSTANCE g_instances[melodeck::sa::kInstanceCount];
core::Bouncers g_bouncers = core::Bouncers::Initial();

void Release(SA_INSTANCE& in) {
  if (in.image != nullptr) DeleteObject(in.image);
  std::memset(&in, 0, sizeof in);
}

}  // namespace

extern "C" {

SA_API int SA_CALL SA_Initialize(int index, HWND window, COLORREF penColor, COLORREF brushColor,
                                 HBITMAP bitmap) {
  SA_INSTANCE& in = g_instances[ClampIndex(index)];
  // A display that takes over an index must not leak the image of the one before.
  Release(in);
  in.window = window;
  in.penColor = penColor;
  in.brushColor = brushColor;
  in.skinBitmap = bitmap;
  RECT rc{};
  if (window != nullptr && GetClientRect(window, &rc)) {
    in.width = rc.right;
    in.height = rc.bottom;
  }
  BITMAPINFOHEADER& h = in.imageInfo.bmiHeader;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = in.width;
  h.biHeight = in.height;
  h.biPlanes = 1;
  h.biBitCount = 24;
  h.biCompression = BI_RGB;
  if (in.width > 0 && in.height > 0) {
    in.image = CreateDIBSection(nullptr, &in.imageInfo, DIB_RGB_COLORS, &in.pixels, nullptr, 0);
    if (in.image == nullptr || in.pixels == nullptr) {
      if (in.image != nullptr) DeleteObject(in.image);
      in.image = nullptr;
      in.pixels = nullptr;
    } else {
      std::memset(in.pixels, 0, static_cast<size_t>(core::RowStride(in.width)) * in.height);
    }
  }
  // The host ignores the value; GDI handles fit in 32 bits.
  return static_cast<int>(reinterpret_cast<INT_PTR>(in.image));
}

SA_API int SA_CALL SA_Terminate(int index) {
  Release(g_instances[ClampIndex(index)]);
  return 0;
}

SA_API int SA_CALL SA_Configure(int index) {
  SA_INSTANCE& in = g_instances[ClampIndex(index)];
  in.mode = core::NextMode(in.mode);
  return 0;
}

SA_API int SA_CALL SA_Process(int index, const short* samples, int count, int /*rate*/,
                              int /*channels*/) {
  SA_INSTANCE& in = g_instances[ClampIndex(index)];
  if (in.mode == 0 || in.pixels == nullptr || in.window == nullptr) return 0;
  const core::Image image{static_cast<uint8_t*>(in.pixels), in.width, in.height};
  if (!core::DrawFrame(image, in.mode, in.penColor, in.brushColor, g_bouncers,
                       reinterpret_cast<const int16_t*>(samples), count)) {
    return 0;
  }
  HDC dc = GetDC(in.window);
  if (dc != nullptr) {
    SetDIBitsToDevice(dc, 0, 0, in.width, in.height, 0, 0, 0, in.height, in.pixels, &in.imageInfo,
                      DIB_RGB_COLORS);
    ReleaseDC(in.window, dc);
  }
  return 0;
}

}  // extern "C"
