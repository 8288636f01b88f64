// What any program pays to play sound in real time and wake for a 50 ms timer, with
// nothing else to do: a tone through the engine's own device output (the same blocks
// at the default buffer size) and an empty timer on a hidden window. Under Wine this
// is the floor beneath the player's figure in the play benchmark.
//   floor_probe SECONDS
#include <windows.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/core/output.h"
#include "engine/win32/audio_client_output.h"
#include "engine/win32/waveout_output.h"

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kDefaultBufferSize = 12;
constexpr UINT kPumpMs = 50;

void PlayTone(std::atomic<bool>& stop) {
  using namespace melodeck::engine;
  std::vector<std::unique_ptr<AudioOutput>> choices;
  choices.push_back(std::make_unique<AudioClientOutput>(-1));
  choices.push_back(std::make_unique<WaveOutOutput>(-1));
  FirstOpenedOutput out(std::move(choices));
  const OutputFormat format = BufferLayout(kDefaultBufferSize, kRate, kChannels);
  if (!out.Open(format)) {
    std::fprintf(stderr, "floor_probe: no sound output\n");
    return;
  }
  std::vector<int16_t> block(format.block_frames * kChannels);
  int64_t frame = 0;
  int queued = 0;
  while (!stop) {
    queued -= out.TakeFinished();
    while (queued < format.blocks) {
      for (size_t f = 0; f < format.block_frames; ++f, ++frame) {
        const auto v = static_cast<int16_t>(6000 * std::sin(2 * 3.14159265358979 * 440 * frame / kRate));
        block[2 * f] = block[2 * f + 1] = v;
      }
      if (!out.Write(block.data(), format.block_frames)) return;
      ++queued;
    }
    out.PlayedFrames();  // the engine publishes the position on every pass
    out.Wait(100);
  }
  out.Close();
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
  std::atomic<bool> stop{false};
  std::thread player(PlayTone, std::ref(stop));
  HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  SetTimer(window, 1, kPumpMs, nullptr);
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
  MSG message;
  while (GetTickCount64() < end && GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  stop = true;
  player.join();
  DestroyWindow(window);
  return 0;
}
