// The session's paced sound device, heard through the real player: a song takes
// as long to play as it lasts, while the fast device takes it at once. Both
// leave what was played in the capture file.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/decode/wav_writer.h"
#include "testing/wintest.h"

namespace melodeck::wintest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100;
constexpr double kSongSeconds = 3.0;
constexpr uint64_t kBytesPerSecond = kRate * 2 * 2;

void WriteTone(const std::string& path) {
  const auto frames = static_cast<uint32_t>(kRate * kSongSeconds);
  std::vector<int16_t> samples(frames * 2);
  for (uint32_t i = 0; i < frames; ++i) {
    auto v = static_cast<int16_t>(10000 * std::sin(2 * 3.14159265358979 * 660.0 * i / kRate));
    samples[2 * i] = samples[2 * i + 1] = v;
  }
  decode::WriteWavFile(path, kRate, 2, samples);
}

// Samples of the tone (not silence) in the capture: about 87 % of a sine's
// samples are above a fifth of its height.
size_t LoudSamples(const std::vector<int16_t>& samples) {
  size_t loud = 0;
  for (int16_t s : samples) loud += std::abs(s) > 2000;
  return loud;
}

class PacedAudioE2eTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = ScratchDirectory("paced_audio");
    for (const char* file : {"MELODECK.EXE", "PLAYER.DLL", "DEFAULT.SA", "splash.bmp"}) {
      fs::copy_file(fs::path(MELODECK_PROGRAM_DIR) / file, fs::path(dir_) / file);
    }
    fs::copy(MELODECK_PROGRAM_DIR "/SKIN", dir_ + "/SKIN", fs::copy_options::recursive);
    WriteTone(dir_ + "/tone.wav");
    std::ofstream(dir_ + "/TONE.PLA", std::ios::binary)
        << "VERSION 10\r\nADD " << fs::path(dir_ + "/tone.wav").make_preferred().string() << "\r\n";
  }

  // Starts the player on the one-song list and answers how long the capture
  // took from its first bytes to the whole song; the player is closed after.
  Clock::duration PlayTheTone() {
    ScopedRegistryCleanup clean;
    WriteRegistryValue(HKEY_CURRENT_USER, "Software\\QVT\\MELODECK", "VERSION", REG_SZ, "1.0BETA", 8);
    ClearCapture();
    std::string exe = fs::path(dir_ + "/MELODECK.EXE").make_preferred().string();
    RunningProgram player("\"" + exe + "\" " + fs::path(dir_ + "/TONE.PLA").make_preferred().string());
    EXPECT_TRUE(player.Started());
    Clock::time_point first{};
    EXPECT_TRUE(WaitUntil([&] { return CapturedByteCount() > 0; }, 30s)) << "nothing played";
    first = Clock::now();
    const auto whole = static_cast<uint64_t>(kBytesPerSecond * kSongSeconds * 0.98);
    EXPECT_TRUE(WaitUntil([&] { return CapturedByteCount() >= whole; }, 20s)) << CapturedByteCount();
    Clock::duration took = Clock::now() - first;
    // All of the tone is in the capture.
    EXPECT_GE(LoudSamples(ReadCapturedSamples()), static_cast<size_t>(kRate * 2 * kSongSeconds * 0.8));
    HWND form = FindTopWindow("TFormMain", "", player.ProcessId());
    if (form) PostMessageA(form, WM_CLOSE, 0, 0);
    player.Wait(20s);
    return took;
  }

  static std::string dir_;
};

std::string PacedAudioE2eTest::dir_;

TEST_F(PacedAudioE2eTest, ThePacedDevicePlaysInRealTimeAndTheFastOneAtOnce) {
  Clock::duration paced{};
  {
    ScopedAudioDevice device(AudioDevice::kPaced);
    paced = PlayTheTone();
  }
  const double paced_seconds = std::chrono::duration<double>(paced).count();
  EXPECT_GE(paced_seconds, 2.0);
  EXPECT_LE(paced_seconds, 6.0);

  const double fast_seconds = std::chrono::duration<double>(PlayTheTone()).count();
  EXPECT_LT(fast_seconds, paced_seconds / 2) << "the fast device has become paced";
  std::printf("3 s of sound: paced %.2f s, fast %.2f s\n", paced_seconds, fast_seconds);
}

}  // namespace
}  // namespace melodeck::wintest
