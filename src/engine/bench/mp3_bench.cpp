// CPU per second of audio for a 44.1 kHz stereo MP3: the decoder alone, and the decoder
// with the whole sound chain (equalizer, all four effects, resampling at 107 %) and the
// conversion to 16-bit PCM. The "core" counter is the fraction of one core needed to
// keep up with real time. The MP3 (60 s of music-like stereo, 128 kbit/s) is made on
// first use with sox and lame under $BUILD_DIR/bench-data/engine.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/decode/audio_decoder.h"
#include "engine/dsp/chain.h"
#include "engine/bench/bench_settings.h"

namespace melodeck::engine {
namespace {

constexpr size_t kChunk = 1152;

std::string Mp3Path() {
  static const std::string path = [] {
    const char* build = std::getenv("BUILD_DIR");
    std::string dir = std::string(build ? build : ".") + "/bench-data/engine";
    std::string mp3 = dir + "/music128.mp3";
    if (std::FILE* f = std::fopen(mp3.c_str(), "rb")) {
      std::fclose(f);
      return mp3;
    }
    std::string cmd = "mkdir -p '" + dir + "' && sox -q -n -r 44100 -b 16 -c 2 '" + dir +
                      "/music.wav' synth 60 sine 100-5000 pinknoise tremolo 5 40 gain -9 && lame --quiet -b 128 '" +
                      dir + "/music.wav' '" + mp3 + "'";
    return std::system(cmd.c_str()) == 0 ? mp3 : std::string();
  }();
  return path;
}

std::unique_ptr<decode::AudioDecoder> Open() {
  std::string path = Mp3Path();
  if (path.empty()) return nullptr;
  auto source = decode::FileByteSource::Open(path);
  if (!source) return nullptr;
  std::string error;
  return decode::OpenDecoder(std::move(source), decode::Container::kMpeg, decode::DecodeOptions{}, &error);
}

void Run(benchmark::State& state, const SoundSettings* settings) {
  std::unique_ptr<decode::AudioDecoder> dec = Open();
  if (!dec) {
    state.SkipWithError("no MP3 (sox and lame needed)");
    return;
  }
  const int rate = dec->Info().sample_rate, channels = dec->Info().channels;
  SoundChain chain;
  chain.Configure(rate, channels);
  if (settings) chain.SetSettings(*settings);
  chain.Reset();
  std::vector<float> buf(kChunk * 2), out;
  std::vector<int16_t> pcm;
  double seconds = 0;
  for (auto _ : state) {
    dec->Seek(0);
    for (size_t n; (n = dec->Decode(buf.data(), kChunk)) != 0;) {
      const float* src = buf.data();
      size_t samples = n * channels;
      if (settings) {
        out.clear();
        chain.Process(buf.data(), n, out);
        src = out.data();
        samples = out.size();
      }
      pcm.resize(samples);
      FloatToPcm16(src, pcm.data(), samples);
      benchmark::DoNotOptimize(pcm.data());
      seconds += static_cast<double>(n) / rate;
    }
  }
  state.counters["core"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Mp3DecodeOnly(benchmark::State& state) { Run(state, nullptr); }

void BM_Mp3DecodeNeutralChain(benchmark::State& state) {
  SoundSettings s;
  Run(state, &s);
}

void BM_Mp3DecodeEverythingOn(benchmark::State& state) {
  SoundSettings s = EverythingOn();
  Run(state, &s);
}

BENCHMARK(BM_Mp3DecodeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mp3DecodeNeutralChain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mp3DecodeEverythingOn)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace melodeck::engine

BENCHMARK_MAIN();
