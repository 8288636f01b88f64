/*
 * Draws rectangles, pixels and pen lines into a block of colour values held row by row. Each
 * drawing call clips to the picture, so callers may pass coordinates outside it. Lines follow
 * GDI's rounding, which lets a picture made here be compared pixel for pixel with one drawn
 * through a device context.
 */
#include "plugins/scopelet/scopelet_core.h"

#include <algorithm>
#include <cstdlib>

namespace melodeck::scopelet {

RasterCanvas::RasterCanvas(int width, int height, uint32_t fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill) {}

void RasterCanvas::FillRect(int left, int top, int right, int bottom, uint32_t colour) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width_);
  bottom = std::min(bottom, height_);
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) pixels_[static_cast<size_t>(y) * width_ + x] = colour;
  }
}

void RasterCanvas::Pixel(int x, int y, uint32_t colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = colour;
}

namespace {

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// t * delta / steps rounded to the nearest integer, halves downward.
int64_t MinorOffset(int64_t t, int64_t delta, int64_t steps) {
  // With steps 2 and t 1, delta 1 gives -FloorDiv(0, 4) = 0 and delta -1 gives -FloorDiv(4, 4) =
  // -1, so both halves go down.
  return -FloorDiv(steps - 2 * t * delta, 2 * steps);
}

}  // namespace

void RasterCanvas::Line(int x0, int y0, int x1, int y1, uint32_t colour) {
  // Steps along the longer axis; the other coordinate is rounded from the
  // exact line, halves toward the smaller coordinate, as GDI does.
  const int64_t dx = static_cast<int64_t>(x1) - x0;
  const int64_t dy = static_cast<int64_t>(y1) - y0;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const int64_t steps = xMajor ? std::llabs(dx) : std::llabs(dy);
  // Stopping before steps leaves out the end point; with both ends equal the loop never runs, so
  // nothing divides by zero.
  for (int64_t t = 0; t < steps; ++t) {
    const int64_t px = x0 + (xMajor ? (dx > 0 ? t : -t) : MinorOffset(t, dx, steps));
    const int64_t py = y0 + (xMajor ? MinorOffset(t, dy, steps) : (dy > 0 ? t : -t));
    if (px >= 0 && py >= 0 && px < width_ && py < height_) {
      pixels_[static_cast<size_t>(py) * width_ + static_cast<size_t>(px)] = colour;
    }
  }
}

}  // namespace melodeck::scopelet
