// DEFAULT plug-in drawing, independent of Windows: every mode paints into a
// 24-bit bottom-up pixel image laid out exactly like the DIB section the DLL
// copies to the display window.
#pragma once

#include <cstddef>
#include <cstdint>

namespace melodeck::sa_default {

constexpr int kModeCount = 6;     // 0 = off, 1..5 draw
constexpr int kMaxColumns = 1024;  // size of the column table

// The next drawing mode after a click: 0, 1, ..., 5, 0, ...
inline int NextMode(int mode) { return mode >= kModeCount - 1 || mode < 0 ? 0 : mode + 1; }

// A byte that walks by `step` (mod 256) and turns around outside [lower, upper].
struct Bouncer {
  uint8_t value;
  int step;
  uint8_t upper;
  uint8_t lower;
  int size;  // the step taken after a turn

  void Advance() {
    value = static_cast<uint8_t>(value + step);
    if (value > upper) {
      step = -size;
    } else if (value < lower) {
      step = size;
    }
  }
};

// The colour bouncers of modes 2 to 5; one set per loaded library, shared by
// all instances.
struct Bouncers {
  Bouncer mode2Green;
  Bouncer mode3[3];  // red, green, blue
  Bouncer mode4[3];
  Bouncer mode5[3];

  static Bouncers Initial();
};

// Row stride of a 24-bit image: 3 bytes a pixel, rounded up to 4.
inline int RowStride(int width) { return (3 * width + 3) & ~3; }

// A W x H image, 3 bytes per pixel in the order blue, green, red, row 0 at
// the bottom. The memory belongs to the caller (the DIB section in the DLL).
struct Image {
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;

  int stride() const { return RowStride(width); }
  size_t size() const { return static_cast<size_t>(stride()) * static_cast<size_t>(height); }
  uint8_t* row(int r) const { return pixels + static_cast<size_t>(r) * static_cast<size_t>(stride()); }
};

// Draws one frame of `mode` (1..5) from a block of `count` values. Returns
// false, leaving the image and the bouncers untouched, when there is nothing
// to draw: mode 0, no image, a display under 2 rows or over 65535 rows, or a
// block with fewer values than the mode has columns. Displays wider than
// kMaxColumns draw only their first kMaxColumns columns of trace.
// Colours are 0x00BBGGRR.
bool DrawFrame(const Image& image, int mode, uint32_t penColor, uint32_t brushColor,
               Bouncers& bouncers, const int16_t* samples, int count);

}  // namespace melodeck::sa_default
