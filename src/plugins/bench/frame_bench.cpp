// Time per frame of every drawing mode on a 200 x 60 display, fed 4096-byte
// stereo blocks (23 ms of sound at 44100 Hz). Goal: at most 0.2 ms a frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "plugins/default/default_core.h"
#include "plugins/scopelet/scopelet_core.h"

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 60;

// Makes 2048 values, that is 1024 stereo pairs with the same sine in both channels. phase counts
// pairs, so SineBlock(1024) carries on where SineBlock(0) stops.
std::vector<int16_t> SineBlock(int phase) {
  std::vector<int16_t> block(2048);
  for (size_t i = 0; i < block.size(); ++i) {
    const double t = static_cast<double>(i / 2 + phase) / 44100.0;
    block[i] = static_cast<int16_t>(20000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * t));
  }
  return block;
}

void BM_DefaultFrame(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  std::vector<uint8_t> pixels(static_cast<size_t>(melodeck::sa_default::RowStride(kWidth)) * kHeight);
  const melodeck::sa_default::Image image{pixels.data(), kWidth, kHeight};
  // Bouncers and pixels outlive the timed loop, because modes 3 to 5 draw over the faded previous
  // frame.
  auto bouncers = melodeck::sa_default::Bouncers::Initial();
  const std::vector<int16_t> blocks[2] = {SineBlock(0), SineBlock(1024)};
  int n = 0;
  for (auto _ : state) {
    // Alternates the two blocks so that successive frames draw different traces.
    const auto& b = blocks[n++ & 1];
    benchmark::DoNotOptimize(melodeck::sa_default::DrawFrame(image, mode, 0x00FFFFFF, 0x00203040,
                                                             bouncers, b.data(), 2048));
    // Makes the compiler treat the pixels as read, so the drawing cannot be optimised away.
    benchmark::ClobberMemory();
  }
}
// Mode 0 is left out because DrawFrame returns at once for it.
BENCHMARK(BM_DefaultFrame)->DenseRange(1, 5)->Unit(benchmark::kMicrosecond);

void BM_ScopeletFrame(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  melodeck::scopelet::RasterCanvas canvas(kWidth, kHeight);
  const melodeck::scopelet::Frame frame{mode, kWidth, kHeight, 0x00FFFFFF, 0x00203040};
  const std::vector<int16_t> blocks[2] = {SineBlock(0), SineBlock(1024)};
  // Declared outside the loop, like the canvas, so that the frames run as one sequence.
  float fade = 1.0f;
  int last = 0;
  int n = 0;
  for (auto _ : state) {
    const auto& b = blocks[n++ & 1];
    melodeck::scopelet::DrawFrame(frame, b.data(), 2048, fade, last, canvas);
    benchmark::DoNotOptimize(canvas.pixels().data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScopeletFrame)->DenseRange(1, 8)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
