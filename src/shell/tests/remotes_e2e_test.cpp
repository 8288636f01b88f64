// The remote controls of MELODECK.EXE under real keyboard input from another
// program: Ctrl+numpad hot keys held down, the keyboard's media keys, and a
// media key that another program holds. What the player does is heard through
// the session's paced sound device, which plays at a sound card's pace and
// starts its capture file afresh each time the player opens it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/tests/test_media.h"
#include "settings/settings_store.h"
#include "shell/tests/skin_object_windows.h"
#include "testing/wintest.h"

namespace melodeck {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testmedia::WriteTone;
using Clock = std::chrono::steady_clock;

// A path in quotes, for a command line.
std::string Quoted(const std::string& path) {
  std::string quoted = "\"";
  quoted += fs::path(path).make_preferred().string();
  quoted += '"';
  return quoted;
}

constexpr int kRate = 44100;
constexpr double kBytesPerSecond = kRate * 2 * 2;
constexpr double kFirstTone = 440, kSecondTone = 1000;

// The frequency of the tone at the end of the capture (its last 0.2 s), 0 for silence.
double LatestTone() {
  std::vector<int16_t> samples = wintest::ReadCapturedSamples();
  const size_t span = kRate / 5 * 2;
  if (samples.size() < span) return 0;
  int crossings = 0, loud = 0;
  for (size_t i = samples.size() - span + 2; i < samples.size(); i += 2) {
    crossings += (samples[i - 2] < 0) != (samples[i] < 0);
    loud += std::abs(samples[i]) > 2000;
  }
  if (loud < kRate / 5 / 2) return 0;
  return crossings / 2.0 / 0.2;
}

bool NearTone(double heard, double tone) { return std::abs(heard - tone) < tone * 0.05; }

void Key(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (key >= VK_MEDIA_NEXT_TRACK ? KEYEVENTF_EXTENDEDKEY : 0);
  SendInput(1, &input, sizeof(INPUT));
  // Once the system reports the key's new state here, every program's poll sees it.
  if (key < VK_MEDIA_NEXT_TRACK) {
    wintest::WaitUntil([&] { return ((GetAsyncKeyState(key) & 0x8000) != 0) != up; }, 2s);
  }
}

// Follows the capture file while the player plays: how often the device was
// opened again (the file shrank) and how much was played.
class CaptureFollower {
 public:
  void Poll() {
    const uint64_t now = wintest::CapturedByteCount();
    if (now < last_) ++reopenings_;
    last_ = now;
  }
  // Polls for `duration`.
  void Follow(std::chrono::milliseconds duration) {
    const auto end = Clock::now() + duration;
    while (Clock::now() < end) {
      Poll();
      wintest::PumpMessages(20ms);
    }
  }
  int Reopenings() const { return reopenings_; }
  uint64_t Bytes() const { return last_; }

 private:
  uint64_t last_ = 0;
  int reopenings_ = 0;
};

class RemotesE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = wintest::ScratchDirectory("remotes_e2e");
    for (const char* file : {"MELODECK.EXE", "PLAYER.DLL", "DEFAULT.SA", "splash.bmp"}) {
      fs::copy_file(fs::path(MELODECK_PROGRAM_DIR) / file, fs::path(dir_) / file);
    }
    fs::copy(MELODECK_PROGRAM_DIR "/SKIN", dir_ + "/SKIN", fs::copy_options::recursive);
    WriteTone(dir_ + "/first.wav", kFirstTone, 12);
    WriteTone(dir_ + "/second.wav", kSecondTone, 12);
    std::string history = "VERSION 10\r\n";
    for (const char* song : {"first.wav", "second.wav"})
      history += "ADD " + fs::path(dir_ + "/" + song).make_preferred().string() + "\r\nVOLUME 100\r\nSPEED 100\r\n";
    std::ofstream(dir_ + "/HISTORY.PLA", std::ios::binary) << history;
    wintest::WriteRegistryValue(HKEY_CURRENT_USER, "Software\\QVT\\MELODECK", "VERSION", REG_SZ, "1.0BETA", 8);
    WriteSetting(settings::kSplashScreen, 0);
    WriteSetting(settings::kUseHotkey, 1);
  }

  void TearDown() override {
    for (WORD key : {VK_NUMPAD2, VK_LCONTROL}) Key(key, true);
  }

  // Waits until start-up is over and returns the main skin window.
  HWND WaitUntilStarted(const wintest::RunningProgram& player) {
    HWND play = nullptr;
    wintest::WaitUntil(
        [&] {
          HWND form = wintest::FindTopWindow("TFormMain", "", player.ProcessId());
          if (!form || IsWindowVisible(form)) return false;
          form_ = form;
          play = FindSkinObject(player.ProcessId(), "PLAYBUTTON");
          return play != nullptr && IsWindowVisible(play);
        },
        30s);
    return play ? GetAncestor(play, GA_ROOT) : nullptr;
  }

  std::string Command() const { return Quoted(dir_ + "/MELODECK.EXE"); }

  wintest::ScopedRegistryCleanup clean_;
  std::string dir_;
  HWND form_ = nullptr;
};

TEST_F(RemotesE2eTest, HeldHotKeyStartsOnceMediaNextPlaysTheNextSongAndAHeldMediaKeyStaysTheOtherProgramsOwn) {
  // Another program took the Stop key before the player started.
  const std::string ready = dir_ + "/holder.ready";
  std::string holder_command = Quoted(MELODECK_HOTKEY_HOLDER);
  holder_command += ' ';
  holder_command += std::to_string(VK_MEDIA_STOP);
  holder_command += ' ';
  holder_command += Quoted(ready);
  wintest::RunningProgram holder(holder_command);
  ASSERT_TRUE(wintest::WaitUntil([&] { return fs::exists(ready); }, 20s)) << "the holder took no key";

  wintest::ScopedAudioDevice paced(wintest::AudioDevice::kPaced);
  wintest::ClearCapture();
  wintest::RunningProgram player(Command());
  HWND main = WaitUntilStarted(player);
  ASSERT_NE(nullptr, main);
  // The keys go to the active window, which the player's start made its own.
  // (Activating it from here would lose the Ctrl key's state under Wine.)
  ASSERT_TRUE(wintest::WaitUntil(
      [&] {
        DWORD active = 0;
        GetWindowThreadProcessId(GetForegroundWindow(), &active);
        return active == player.ProcessId();
      },
      5s));
  ASSERT_EQ(0u, wintest::CapturedByteCount()) << "the history's song is loaded, not played";

  // Ctrl+Numpad2 (Play) held: one start. A second Play would pause the song,
  // a third resume it after a gap.
  CaptureFollower capture;
  // Held as a keyboard holds them: Ctrl, and Numpad2 repeating at the typematic
  // rate, for three seconds (some sixty pump ticks). Ctrl goes down again with
  // each repeat: Wine takes the modifiers' state from the X server whenever one
  // of its windows is activated, which forgets a Ctrl that came as input.
  // The sound stack may pass on a first short chunk and only then start in
  // earnest, so the pace is measured from a quarter of a second in.
  constexpr uint64_t kStartedBytes = kBytesPerSecond / 4;
  const auto pressed = Clock::now();
  Clock::time_point started{};
  auto note_start = [&] {
    capture.Poll();
    if (started == Clock::time_point{} && capture.Bytes() > kStartedBytes) started = Clock::now();
    return started != Clock::time_point{};
  };
  while (Clock::now() - pressed < 3s) {
    Key(VK_LCONTROL, false);
    Key(VK_NUMPAD2, false);
    wintest::PumpMessages(40ms);
    note_start();
  }
  Key(VK_NUMPAD2, true);
  Key(VK_LCONTROL, true);
  ASSERT_TRUE(wintest::WaitUntil(note_start, 5s)) << "Play did not start";
  capture.Follow(1000ms);
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  EXPECT_EQ(0, capture.Reopenings());
  EXPECT_GT(capture.Bytes() - kStartedBytes, 0.6 * seconds * kBytesPerSecond)
      << "played " << capture.Bytes() / kBytesPerSecond << " s in " << seconds << " s: paused on the way";
  EXPECT_TRUE(NearTone(LatestTone(), kFirstTone)) << LatestTone();
  const uint64_t before = wintest::CapturedByteCount();
  capture.Follow(500ms);
  EXPECT_GT(capture.Bytes(), before) << "still playing after the keys were let go";

  // The Stop key belongs to the other program: it hears it, the song plays on.
  Key(VK_MEDIA_STOP, false);
  Key(VK_MEDIA_STOP, true);
  wintest::ProgramResult held = holder.Wait(10s);
  EXPECT_FALSE(held.timed_out);
  EXPECT_EQ(0u, held.exit_code) << "the other program did not get its key";
  const uint64_t after_stop_key = wintest::CapturedByteCount();
  capture.Follow(500ms);
  EXPECT_GT(capture.Bytes(), after_stop_key) << "the player stopped on another program's key";
  EXPECT_EQ(0, capture.Reopenings());

  // Media Next: the next song plays, opened once.
  Key(VK_MEDIA_NEXT_TRACK, false);
  Key(VK_MEDIA_NEXT_TRACK, true);
  EXPECT_TRUE(wintest::WaitUntil(
      [&] {
        capture.Poll();
        return capture.Reopenings() >= 1 && NearTone(LatestTone(), kSecondTone);
      },
      10s))
      << "heard " << LatestTone() << " Hz";
  capture.Follow(500ms);
  EXPECT_EQ(1, capture.Reopenings());
  EXPECT_EQ("second.wav", wintest::WindowText(main));

  PostMessageA(form_, WM_CLOSE, 0, 0);
  EXPECT_EQ(0u, player.Wait(20s).exit_code);
}

}  // namespace
}  // namespace melodeck
