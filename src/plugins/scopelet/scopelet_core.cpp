/*
 * Turns a block of 16-bit sound values into a list of figures for one frame. CanDraw rejects input
 * that would make a needed scale or per-column count zero, and DrawFrame relies on that check
 * before it divides. DrawFrame then fills the background, averages the values belonging to each
 * column or row, scales the average to an offset from a centre line and sends lines or pixels to
 * the canvas. The fade and the last position belong to the caller and carry over from frame to
 * frame.
 */
#include "plugins/scopelet/scopelet_core.h"

#include <algorithm>
#include <cstdlib>

#include "plugins/columns.h"

namespace melodeck::scopelet {

namespace {

// Scales are 0 once the picture is larger than the full sample range.
int HalfScale(int size) { return (32768 / size) * 2; }
// Twice HalfScale, so a trace swings a quarter of the size each way: at size 32 the scale is 4096
// and -32768 gives -8.
int QuarterScale(int size) { return (32768 / size) * 4; }

bool EnoughValues(int count, int columns) { return sa::ValuesPerColumn(count, columns) > 0; }

}  // namespace

bool CanDraw(const Frame& f, const int16_t* samples, int count) {
  if (f.mode < 1 || f.mode >= kModeCount || samples == nullptr) return false;
  // Has to come before the scales, which divide by the size.
  if (f.width <= 0 || f.height <= 0) return false;
  const bool horizontal = HalfScale(f.height) != 0 && EnoughValues(count, f.width);
  switch (f.mode) {
    case 5:
      return horizontal && HalfScale(f.width) != 0 && EnoughValues(count, f.height);
    case 6:
      return QuarterScale(f.width) != 0 && EnoughValues(count, f.height);
    case 7:
    case 8:
      return QuarterScale(f.height) != 0 && EnoughValues(count, f.width);
    default:
      return horizontal;
  }
}

float NextGrade(float j) {
  j -= 0.05f;
  return j <= 0.15f ? 1.0f : j;
}

uint32_t GradedColour(uint32_t pen, uint32_t brush, float j) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int p = static_cast<int>((pen >> shift) & 0xFF);
    const int b = static_cast<int>((brush >> shift) & 0xFF);
    const float mixed = j * static_cast<float>(p - b) + static_cast<float>(b);
    out |= static_cast<uint32_t>(static_cast<int>(mixed) & 0xFF) << shift;
  }
  return out;
}

void DrawFrame(const Frame& f, const int16_t* samples, int count, float& fade, int& lastPosition,
               Canvas& canvas) {
  if (!CanDraw(f, samples, count)) return;
  const int w = f.width;
  const int h = f.height;
  const uint32_t pen = f.penColor;
  canvas.FillRect(0, 0, w, h, f.brushColor);

  const int kw = sa::ValuesPerColumn(count, w);
  // Evaluated only when called: in mode 6 kw and HalfScale(h) may be 0, as CanDraw does not test
  // them there, and that mode never uses traceY.
  auto traceY = [&](int x) { return sa::ColumnAverage(samples, kw, x) / HalfScale(h) + h / 2; };
  int last = lastPosition;

  switch (f.mode) {
    case 1:
    case 5:
      for (int x = 0; x < w; ++x) {
        last = traceY(x);
        // The end point is left out, so this sets last - 1, last and last + 1.
        canvas.Line(x, last - 1, x, last + 2, pen);
      }
      if (f.mode == 5) {
        const int kh = sa::ValuesPerColumn(count, h);
        for (int r = 0; r < h; ++r) {
          last = sa::ColumnAverage(samples, kh, r) / HalfScale(w) + w / 2;
          canvas.Line(last - 2, r, last + 2, r, pen);
        }
      }
      break;
    case 2: {
      int px = 0;
      // The first segment stays within column 0 and joins the stored last position to this frame's
      // first value.
      int py = lastPosition;
      for (int x = 0; x < w; ++x) {
        last = traceY(x);
        canvas.Line(px, py, x, last, pen);
        px = x;
        py = last;
      }
      break;
    }
    case 3:
      for (int x = 0; x < w; ++x) {
        last = traceY(x);
        canvas.Pixel(x, last - 2, pen);
        canvas.Pixel(x, last, pen);
        canvas.Pixel(x, last + 2, pen);
      }
      break;
    case 4: {
      float j = fade;
      // The frame's first column takes the stored grade and the next frame starts one step further
      // on, while j walks by itself across the columns.
      fade = NextGrade(fade);
      for (int x = 0; x < w; ++x) {
        last = traceY(x);
        const uint32_t c = GradedColour(pen, f.brushColor, j);
        canvas.Pixel(x, last - 3, c);
        canvas.Pixel(x, last - 2, c);
        canvas.Pixel(x, last + 2, c);
        canvas.Pixel(x, last + 3, c);
        j = NextGrade(j);
      }
      break;
    }
    case 6: {
      const int s = QuarterScale(w);
      const int kh = sa::ValuesPerColumn(count, h);
      const int q = w / 4;
      for (int r = 0; r < h; ++r) {
        const int v = sa::ColumnAverage(samples, kh, r) / s;
        canvas.Line(q + v - 2, r, q + v + 2, r, pen);
        canvas.Line(3 * q + v - 2, h - r - 1, 3 * q + v + 2, h - r - 1, pen);
        last = 3 * q + v;
      }
      break;
    }
    case 7: {
      const int s = QuarterScale(h);
      const int q = h / 4;
      for (int x = 0; x < w; ++x) {
        const int v = sa::ColumnAverage(samples, kw, x) / s;
        canvas.Line(x, q + v - 1, x, q + v + 1, pen);
        canvas.Line(w - x - 1, 3 * q + v - 1, w - x - 1, 3 * q + v + 2, pen);
        last = 3 * q + v;
      }
      break;
    }
    default: {  // 8
      const int s = QuarterScale(h);
      const int q = h / 4;
      int a = q;
      int b = 3 * q;
      // Each segment ends in the next column, so the loop stops one column early; a picture one
      // column wide gets no line and last becomes 3 * q.
      for (int x = 0; x + 1 < w; ++x) {
        const int v = sa::ColumnAverage(samples, kw, x) / s;
        canvas.Line(x, a, x + 1, q + v, pen);
        a = q + v;
        canvas.Line(w - x - 1, b, w - x - 2, 3 * q + v, pen);
        b = 3 * q + v;
      }
      last = b;
      break;
    }
  }
  lastPosition = last;
}

}  // namespace melodeck::scopelet
