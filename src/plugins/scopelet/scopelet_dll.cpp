// SCOPELET.SA: the GDI side of Scopelet. Each frame is drawn with GDI figures
// into the canvas (the host's skin bitmap, or one of our own) through a memory
// device context and then copied onto the display window.
#define SA_BUILDING_PLUGIN
#include "plugins/sa_plugin.h"

#include <cstdint>
#include <cstring>

#include "plugins/columns.h"
#include "plugins/scopelet/scopelet_core.h"

namespace {

using melodeck::sa::ClampIndex;
namespace core = melodeck::scopelet;

struct SA_INSTANCE {
  int mode;
  int width;
  int height;
  COLORREF penColor;
  COLORREF brushColor;
  HBITMAP canvas;
  HWND window;
  bool ownsCanvas;  // made by us, so ours to delete; the host's bitmap never is
};

SA_INSTANCE g_instances[melodeck::sa::kInstanceCount];
core::Shared g_shared;

void Release(SA_INSTANCE& in) {
  if (in.ownsCanvas && in.canvas != nullptr) DeleteObject(in.canvas);
  std::memset(&in, 0, sizeof in);
}

class GdiCanvas : public core::Canvas {
 public:
  explicit GdiCanvas(HDC dc) : dc_(dc) {}
  void FillRect(int left, int top, int right, int bottom, uint32_t colour) override {
    HBRUSH brush = CreateSolidBrush(colour);
    if (brush == nullptr) return;
    RECT rc{left, top, right, bottom};
    ::FillRect(dc_, &rc, brush);
    DeleteObject(brush);
  }
  // The pen of the frame is selected already; it has the pen colour.
  void Line(int x0, int y0, int x1, int y1, uint32_t /*colour*/) override {
    MoveToEx(dc_, x0, y0, nullptr);
    LineTo(dc_, x1, y1);
  }
  void Pixel(int x, int y, uint32_t colour) override { SetPixelV(dc_, x, y, colour); }

 private:
  HDC dc_;
};

}  // namespace

extern "C" {

SA_API int SA_CALL SA_Initialize(int index, HWND window, COLORREF penColor, COLORREF brushColor,
                                 HBITMAP bitmap) {
  SA_INSTANCE& in = g_instances[ClampIndex(index)];
  Release(in);
  in.window = window;
  in.penColor = penColor;
  in.brushColor = brushColor;
  in.canvas = bitmap;
  RECT rc{};
  if (window != nullptr && GetClientRect(window, &rc)) {
    in.width = rc.right;
    in.height = rc.bottom;
  }
  if (bitmap == nullptr && window != nullptr && in.width > 0 && in.height > 0) {
    HDC dc = GetDC(window);
    if (dc != nullptr) {
      in.canvas = CreateCompatibleBitmap(dc, in.width, in.height);
      in.ownsCanvas = in.canvas != nullptr;
      ReleaseDC(window, dc);
    }
  }
  return 0;
}

// Unlike the host's bitmap, a canvas we made is ours to delete.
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
  const int slot = ClampIndex(index);
  SA_INSTANCE& in = g_instances[slot];
  if (in.mode == 0 || in.window == nullptr || in.canvas == nullptr) return 0;
  const core::Frame frame{in.mode, in.width, in.height, in.penColor, in.brushColor};
  const auto* values = reinterpret_cast<const int16_t*>(samples);
  if (!core::CanDraw(frame, values, count)) return 0;

  HDC windowDc = GetDC(in.window);
  if (windowDc == nullptr) return 0;
  HDC memoryDc = CreateCompatibleDC(windowDc);
  HGDIOBJ oldBitmap = memoryDc != nullptr ? SelectObject(memoryDc, in.canvas) : nullptr;
  HPEN pen = CreatePen(PS_SOLID, 1, in.penColor);
  if (oldBitmap != nullptr && oldBitmap != HGDI_ERROR && pen != nullptr) {
    HGDIOBJ oldPen = SelectObject(memoryDc, pen);
    GdiCanvas canvas(memoryDc);
    core::DrawFrame(frame, values, count, g_shared.fade, g_shared.lastPosition[slot], canvas);
    BitBlt(windowDc, 0, 0, in.width, in.height, memoryDc, 0, 0, SRCCOPY);
    SelectObject(memoryDc, oldPen);
  }
  if (oldBitmap != nullptr && oldBitmap != HGDI_ERROR) SelectObject(memoryDc, oldBitmap);
  ReleaseDC(in.window, windowDc);
  if (memoryDc != nullptr) DeleteDC(memoryDc);
  if (pen != nullptr) DeleteObject(pen);
  return 0;
}

}  // extern "C"
