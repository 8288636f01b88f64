/*
 * Tints picture components in place and turns a picture into the runs that make up a window's
 * shape. Both pixel walks first ask RowsFit whether every row lies inside the buffer, and their
 * pointer arithmetic relies on that answer. TintComponent holds the single tint formula, applied
 * directly to palettes and through tables to pixels.
 */
#include "skin/pixels.h"

#include <algorithm>
#include <cstring>

namespace melodeck::skin {

namespace {

bool RowsFit(std::size_t size, int width, int height, int stride, int bits_per_pixel) {
  if (width <= 0 || height <= 0 || stride <= 0) return false;
  // Rounds up to whole bytes. The last row must also be present at its full stride, padding
  // included.
  const std::size_t row_bytes = (static_cast<std::size_t>(width) * bits_per_pixel + 7) / 8;
  if (static_cast<std::size_t>(stride) < row_bytes) return false;
  return static_cast<std::size_t>(stride) * static_cast<std::size_t>(height) <= size;
}

}  // namespace

// Five 24-bit pixels take 120 bits: (120 + 31) / 32 * 4 = 16 bytes.
int DibStride(int width, int bits_per_pixel) { return (width * bits_per_pixel + 31) / 32 * 4; }

std::uint8_t TintComponent(int value, int percent) {
  // Without the floor of 10, black would stay black at any percentage; at 200 percent it becomes
  // 20.
  const long long raised = std::max(value, 10);
  return static_cast<std::uint8_t>(std::clamp<long long>(raised * percent / 100, 0, 255));
}

void TintPalette(std::uint8_t* entries, int count, const TintPercent& tint) {
  // The neutral exit is more than a shortcut: the floor in TintComponent would lift a 0 to 10 even
  // at 100 percent.
  if (entries == nullptr || tint.IsNeutral()) return;
  for (int i = 0; i < count; ++i) {
    std::uint8_t* e = entries + 4 * i;
    e[0] = TintComponent(e[0], tint.blue);
    e[1] = TintComponent(e[1], tint.green);
    e[2] = TintComponent(e[2], tint.red);
  }
}

bool TintPixels(const MutablePixels& p, const TintPercent& tint) {
  if (p.bits == nullptr || (p.bits_per_pixel != 24 && p.bits_per_pixel != 32)) return false;
  if (!RowsFit(p.size, p.width, p.height, p.stride, p.bits_per_pixel)) return false;
  if (tint.IsNeutral()) return true;
  // A table per channel: the same value always tints the same way.
  std::uint8_t blue[256], green[256], red[256];
  for (int v = 0; v < 256; ++v) {
    blue[v] = TintComponent(v, tint.blue);
    green[v] = TintComponent(v, tint.green);
    red[v] = TintComponent(v, tint.red);
  }
  const int step = p.bits_per_pixel / 8;
  for (int y = 0; y < p.height; ++y) {
    std::uint8_t* px = p.bits + static_cast<std::size_t>(y) * p.stride;
    for (int x = 0; x < p.width; ++x, px += step) {
      px[0] = blue[px[0]];
      px[1] = green[px[1]];
      px[2] = red[px[2]];
    }
  }
  return true;
}

std::optional<std::vector<Rect>> TransparentShape(const PixelView& p) {
  int compare = 0;
  switch (p.bits_per_pixel) {
    case 8: compare = 1; break;
    case 16: compare = 2; break;
    case 24:
    case 32: compare = 3; break;
    default: return std::nullopt;
  }
  if (p.bits == nullptr || !RowsFit(p.size, p.width, p.height, p.stride, p.bits_per_pixel)) return std::nullopt;
  const int step = p.bits_per_pixel / 8;
  // In a bottom-up picture the first stored pixel is the bottom-left one.
  const std::uint8_t* key = p.bits;
  std::vector<Rect> runs;
  for (int row = 0; row < p.height; ++row) {
    // Rectangles count rows from the top, so with height 10 a bottom-up picture reads stored row 9
    // for row 0.
    const int stored = p.bottom_up ? p.height - 1 - row : row;
    const std::uint8_t* line = p.bits + static_cast<std::size_t>(stored) * p.stride;
    int x = 0;
    while (x < p.width) {
      while (x < p.width && std::memcmp(line + x * step, key, compare) == 0) ++x;
      if (x >= p.width) break;
      const int begin = x;
      while (x < p.width && std::memcmp(line + x * step, key, compare) != 0) ++x;
      runs.push_back(Rect{begin, row, x - begin, 1});
    }
  }
  // An empty list means every pixel matched the key, which differs from nullopt.
  return runs;
}

}  // namespace melodeck::skin
