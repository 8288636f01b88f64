// The engine's entry points must never hold up the player: how long each call takes,
// and the CPU per second of audio of the whole engine loop (synthetic decoder, output
// taken as fast as it comes, every sound setting on, speed 107 %).
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "contract/player_contract.h"
#include "engine/core/engine.h"
#include "engine/testing/fakes.h"

namespace melodeck::engine {
namespace {

test::FakeStream Stream(int64_t frames) {
  test::FakeStream s;
  s.frames = frames;
  s.info.sample_rate = 44100;
  s.info.channels = 2;
  s.info.length_frames = frames;
  s.info.length_exact = true;
  return s;
}

EnginePlatform Platform(const test::FakeStream& stream) {
  EnginePlatform p;
  p.open_decoder = [stream](std::unique_ptr<decode::ByteSource>, decode::Container, const decode::DecodeOptions&,
                            std::string*) -> std::unique_ptr<decode::AudioDecoder> {
    return std::make_unique<test::FakeDecoder>(stream);
  };
  p.open_file = [](const std::string&) -> std::unique_ptr<decode::ByteSource> {
    struct Empty : decode::ByteSource {
      int64_t Size() const override { return 0; }
      size_t ReadAt(int64_t, void*, size_t) override { return 0; }
    };
    return std::make_unique<Empty>();
  };
  return p;
}

// paOpen, paPlay and paStop one after another, while playing.
void BM_OpenPlayStopCalls(benchmark::State& state) {
  Engine engine(Platform(Stream(44100 * 60)));
  int type = kFileTypeMpeg;
  engine.Set(psFileType, &type);
  for (auto _ : state) {
    engine.Action(paOpen, const_cast<char*>("song.mp3"));
    engine.Action(paPlay, nullptr);
    engine.Action(paStop, nullptr);
  }
}

void BM_SettingWhilePlaying(benchmark::State& state) {
  Engine engine(Platform(Stream(int64_t{44100} * 3600)));
  int type = kFileTypeMpeg;
  engine.Set(psFileType, &type);
  engine.Action(paOpen, const_cast<char*>("song.mp3"));
  engine.Action(paPlay, nullptr);
  float v = 50;
  for (auto _ : state) {
    v = v == 50 ? 60 : 50;
    engine.Set(psVolume, &v);
  }
  engine.Action(paStop, nullptr);
}

void BM_WholeEngineEverythingOn(benchmark::State& state) {
  const int64_t frames = 44100 * 20;
  Engine engine(Platform(Stream(frames)));
  int type = kFileTypeMpeg, on = 1, two = 2;
  float speed = 107;
  float eq[17] = {0.8f, 1.3f, 0.8f, 1.3f, 0.8f, 1.3f, 0.8f, 1.3f, 0.8f, 1.3f, 0.8f, 1.3f, 0.8f, 1.3f, 0.8f, 1.3f, 1.0f};
  engine.Set(psFileType, &type);
  engine.Set(psEQState, &on);
  engine.Set(psEqualizer, eq);
  engine.Set(psTEState, &two);
  engine.Set(psCRState, &on);
  engine.Set(psWSState, &on);
  engine.Set(psVRState, &on);
  engine.Set(psSpeed, &speed);
  double audio_seconds = 0;
  for (auto _ : state) {
    engine.Action(paOpen, const_cast<char*>("song.mp3"));
    engine.Action(paPlay, nullptr);
    while (engine.variables().state.load() != 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    audio_seconds += static_cast<double>(frames) / 44100;
  }
  // Measured on the engine's threads: real time is the honest clock here.
  state.counters["core"] = benchmark::Counter(audio_seconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_OpenPlayStopCalls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SettingWhilePlaying)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeEngineEverythingOn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace melodeck::engine

BENCHMARK_MAIN();
