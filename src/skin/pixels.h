// Work on the bits of loaded pictures: tinting by the interface's TintR/G/B
// percentages and the shape of transparent windows. Pictures are DIB
// sections: rows padded to 4 bytes, 24-bit pixels stored blue, green, red.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "skin/skin_types.h"

namespace melodeck::skin {

// The bits of one picture. bottom_up: the first stored row is the bottom row
// (the usual layout of bitmap files).
struct PixelView {
  const std::uint8_t* bits = nullptr;
  std::size_t size = 0;  // bytes available at bits
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes per row
  int bits_per_pixel = 0;
  bool bottom_up = true;
};

struct MutablePixels {
  std::uint8_t* bits = nullptr;
  std::size_t size = 0;
  int width = 0;
  int height = 0;
  int stride = 0;
  int bits_per_pixel = 0;
};

// Bytes per row of a DIB: padded to a multiple of 4.
int DibStride(int width, int bits_per_pixel);

// One picture component: raised to at least 10, scaled by percent / 100,
// truncated, kept in 0..255.
std::uint8_t TintComponent(int value, int percent);

// Tints colour-table entries (4 bytes each: blue, green, red, reserved).
void TintPalette(std::uint8_t* entries, int count, const TintPercent& tint);

// Tints 24-bit and 32-bit pixels in place (32-bit: the fourth byte is left
// alone). Other depths and pictures whose rows do not fit `size` are left
// untouched; returns whether the pixels were tinted. Nothing changes under a
// neutral tint.
bool TintPixels(const MutablePixels& pixels, const TintPercent& tint);

// The shape of a transparent window: for every row from the top, each run of
// pixels that differ from the key colour (the first pixel stored) as a
// rectangle one pixel high. 8-bit pictures compare palette indexes, 16-bit
// two bytes, 24- and 32-bit the three colour bytes. nullopt when there is no
// usable picture (no bits, other depths, rows that do not fit `size`).
std::optional<std::vector<Rect>> TransparentShape(const PixelView& pixels);

}  // namespace melodeck::skin
