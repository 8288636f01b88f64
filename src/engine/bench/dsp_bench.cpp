// CPU per second of audio for the sound chain. The "core" counter is the fraction of one
// core the stage needs to keep up with real time (44.1 kHz stereo).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/dsp/chain.h"
#include "engine/bench/bench_settings.h"
#include "engine/testing/signal.h"

namespace melodeck::engine {
namespace {

constexpr int kRate = 44100;
constexpr size_t kBlock = 1152;

void RunChain(benchmark::State& state, const SoundSettings& s) {
  std::vector<float> in = test::Tone(kRate, 440, kRate, 0.3f, 0.25f);
  for (size_t i = 0; i < in.size(); ++i) in[i] += 0.05f * std::sin(0.37 * static_cast<double>(i));
  SoundChain chain;
  chain.Configure(kRate, 2);
  chain.SetSettings(s);
  chain.Reset();
  std::vector<float> out;
  std::vector<int16_t> pcm(4 * kBlock);
  size_t frames = 0;
  for (auto _ : state) {
    for (size_t off = 0; off + kBlock <= kRate; off += kBlock) {
      out.clear();
      size_t n = chain.Process(in.data() + 2 * off, kBlock, out);
      FloatToPcm16(out.data(), pcm.data(), std::min(pcm.size(), 2 * n));
      frames += kBlock;
    }
    benchmark::DoNotOptimize(pcm.data());
  }
  state.counters["core"] = benchmark::Counter(static_cast<double>(frames) / kRate,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ChainNeutral(benchmark::State& state) { RunChain(state, SoundSettings{}); }

void BM_ChainEqualizer(benchmark::State& state) {
  SoundSettings s;
  s.eq_on = true;
  for (int k = 0; k < kEqBands; ++k) s.eq.gains[k] = k % 2 ? 1.3f : 0.8f;
  RunChain(state, s);
}

void BM_ChainSpeed107(benchmark::State& state) {
  SoundSettings s;
  s.speed = 107;
  RunChain(state, s);
}

// Everything at once: equalizer, all four effects, resampling at 107 %, volume and pan.
void BM_ChainEverything(benchmark::State& state) {
  SoundSettings s = EverythingOn();
  RunChain(state, s);
}

BENCHMARK(BM_ChainNeutral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainEqualizer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainSpeed107)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainEverything)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace melodeck::engine

BENCHMARK_MAIN();
