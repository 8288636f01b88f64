// Frames of both plug-ins from arbitrary blocks, counts, display sizes and
// modes. The layout of an input: a header of 12 bytes, then the samples.
//   [0] plug-in and mode   [1..2] width   [3..4] height   [5..8] count
//   [9..10] rate (unused by the plug-ins)   [11] channels, frames to draw
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "plugins/default/default_core.h"
#include "plugins/scopelet/scopelet_core.h"

namespace {

uint32_t Read(const uint8_t* p, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 12) return 0;
  const bool scopelet = data[0] & 0x80;
  const int mode = data[0] & 0x0F;
  // Up to 2047 x 511 keeps a frame's memory and time small; the header may ask
  // for more values than the block holds, which the plug-in never sees, so the
  // count is cut to what is there.
  const int width = static_cast<int>(Read(data + 1, 2) & 0x7FF);
  const int height = static_cast<int>(Read(data + 3, 2) & 0x1FF);
  const size_t available = (size - 12) / 2;
  int count = static_cast<int>(Read(data + 5, 4) & 0x7FFFFFFF);
  if (static_cast<size_t>(count) > available) count = static_cast<int>(available);
  const int frames = 1 + (data[11] >> 4 & 3);
  std::vector<int16_t> samples(available > 0 ? available : 1);
  if (available > 0) std::memcpy(samples.data(), data + 12, available * 2);

  if (scopelet) {
    melodeck::scopelet::RasterCanvas canvas(width, height);
    const melodeck::scopelet::Frame f{mode, width, height, 0x00FFFFFF, 0x00102030};
    float fade = 1.0f;
    int last = static_cast<int16_t>(Read(data + 9, 2));
    for (int i = 0; i < frames; ++i) {
      melodeck::scopelet::DrawFrame(f, samples.data(), count, fade, last, canvas);
      if (fade > 1.0f || fade <= 0.15f) __builtin_trap();
    }
  } else {
    std::vector<uint8_t> pixels(static_cast<size_t>(melodeck::sa_default::RowStride(width)) * height);
    const melodeck::sa_default::Image image{pixels.empty() ? nullptr : pixels.data(), width, height};
    auto bouncers = melodeck::sa_default::Bouncers::Initial();
    for (int i = 0; i < frames; ++i) {
      melodeck::sa_default::DrawFrame(image, mode, 0x00FFFFFF, 0x00102030, bouncers, samples.data(),
                                      count);
    }
  }
  return 0;
}
