// MELODECK.EXE on the skins it is delivered with, playing at the pace of a real
// sound card: a song whose lyric lies in an .lrc file beside it (none in the
// song itself). While it plays the time display counts, the song line scrolls,
// the spectrum moves once clicked on, and the lyric view lights the lines up
// in step with what has been played and pages on by itself; a click on a word
// seeks to that word's time, heard in the capture. The volume knob and the
// chosen equalizer preset come back after a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/decode/wav_writer.h"
#include "shell/tests/skin_object_windows.h"
#include "testing/wintest.h"

namespace melodeck {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979;
constexpr double kSongSeconds = 32.0;
constexpr uint64_t kBytesPerSecond = kRate * 2 * 2;

// The song's tone steps every second: 300 Hz, 350 Hz, ...
double ToneAt(double t) { return 300.0 + 50.0 * std::floor(t); }

void WriteSteps(const std::string& path) {
  const auto frames = static_cast<uint32_t>(kRate * kSongSeconds);
  std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
  double phase = 0;
  for (uint32_t i = 0; i < frames; ++i) {
    phase += 2 * kPi * ToneAt(static_cast<double>(i) / kRate) / kRate;
    samples[2 * i] = samples[2 * i + 1] = static_cast<int16_t>(9000 * std::sin(phase));
  }
  decode::WriteWavFile(path, kRate, 2, samples);
}

// Frequency by zero crossings over the left channel of the last `frames` frames.
double RecentFrequency(const std::vector<int16_t>& samples, size_t frames) {
  const size_t total = samples.size() / 2;
  if (total < frames + 1) return 0;
  int crossings = 0;
  for (size_t i = total - frames; i < total; ++i) crossings += (samples[2 * (i - 1)] < 0) != (samples[2 * i] < 0);
  return crossings / 2.0 / (static_cast<double>(frames) / kRate);
}

// Line i of the lyric is sung from 1 + 2i seconds; the last line holds a word
// stamped far ahead, the target of the click.
constexpr int kLines = 11;
double LineSeconds(int line) { return 1.0 + 2.0 * line; }
constexpr double kJumpSeconds = 27.0;

std::string LrcText() {
  std::string text = "[ti:Counting Steps Down The Long Hallway]\r\n[ar:The Lyric File Choir]\r\n";
  for (int i = 0; i + 1 < kLines; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "[00:%02d.00]Step number %d of the hallway\r\n", static_cast<int>(LineSeconds(i)),
                  i + 1);
    text += line;
  }
  text += "[00:21.00]Jump <00:27.00>farfarfarfarfarfarfarfarfarfarfarfar away\r\n";
  return text;
}

// The delivered DEFAULT skin's lyric view: Tahoma 12 (the header's line
// height), rows of 17 pixels below a header of three lines, 7 rows.
constexpr int kFontSize = 12;
constexpr int kRowHeight = 17;
int RowTop(int row) { return 3 * kFontSize + row * kRowHeight; }
constexpr uint32_t kHighlight = 0x3FD8E8;  // 63, 216, 232

bool NearColour(uint32_t pixel, uint32_t colour, int tolerance) {
  for (int shift : {0, 8, 16}) {
    const int a = static_cast<int>((pixel >> shift) & 0xFF);
    const int b = static_cast<int>((colour >> shift) & 0xFF);
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

// Pixels of the highlight colour in one lyric row.
int LitPixels(const wintest::Pixels& view, int row) {
  int lit = 0;
  for (int y = RowTop(row); y < RowTop(row + 1) && y < view.height; ++y) {
    for (int x = 0; x < view.width; ++x) lit += NearColour(view.At(x, y), kHighlight, 24);
  }
  return lit;
}

bool SamePixels(const wintest::Pixels& a, const wintest::Pixels& b) { return a.data == b.data; }

wintest::Pixels RowPixels(const wintest::Pixels& view, int row) {
  wintest::Pixels out;
  out.width = view.width;
  out.height = kRowHeight;
  for (int y = RowTop(row); y < RowTop(row + 1); ++y) {
    for (int x = 0; x < view.width; ++x) out.data.push_back(view.At(x, y));
  }
  return out;
}

double PlayedSeconds() { return static_cast<double>(wintest::CapturedByteCount()) / kBytesPerSecond; }

class LyricDefaultSkinE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = wintest::ScratchDirectory("lyric_default_skin_e2e");
    for (const char* file : {"MELODECK.EXE", "PLAYER.DLL", "DEFAULT.SA", "splash.bmp"}) {
      fs::copy_file(fs::path(MELODECK_PROGRAM_DIR) / file, fs::path(dir_) / file);
    }
    fs::copy(MELODECK_PROGRAM_DIR "/SKIN", dir_ + "/SKIN", fs::copy_options::recursive);
    wintest::WriteRegistryValue(HKEY_CURRENT_USER, "Software\\QVT\\MELODECK", "VERSION", REG_SZ, "1.0BETA", 8);
  }

  void Shot(HWND window, const std::string& name) {
    const std::string path = wintest::ScratchDirectory("lyric_default_skin_e2e_" + name) + "/" + name + ".bmp";
    EXPECT_TRUE(wintest::SaveBitmap(wintest::CaptureScreen(window), path)) << path;
  }

  wintest::ScopedRegistryCleanup clean_;
  std::string dir_;
};

TEST_F(LyricDefaultSkinE2eTest, PlaysInStepOnTheDeliveredSkinAndAWordClickSeeks) {
  WriteSteps(dir_ + "/steps.wav");
  std::ofstream(dir_ + "/steps.lrc", std::ios::binary) << LrcText();
  wintest::ScopedAudioDevice paced(wintest::AudioDevice::kPaced);
  wintest::ClearCapture();

  const std::string song = fs::path(dir_ + "/steps.wav").make_preferred().string();
  const std::string exe = fs::path(dir_ + "/MELODECK.EXE").make_preferred().string();
  wintest::RunningProgram player("\"" + exe + "\" " + song);
  ASSERT_TRUE(player.Started());
  const DWORD pid = player.ProcessId();
  HWND lyric = nullptr;
  ASSERT_TRUE(wintest::WaitUntil(
      [&] {
        lyric = FindSkinObject(pid, "LYRICVIEW");
        return lyric && IsWindowVisible(lyric);
      },
      30s));
  HWND time = FindSkinObject(pid, "TIMEDISPLAY");
  HWND wave = FindSkinObject(pid, "WAVEDISPLAY");
  HWND line = FindSkinObject(pid, "SONGDISPLAY");
  ASSERT_TRUE(time && wave && line);
  HWND main = GetAncestor(time, GA_ROOT);
  ASSERT_TRUE(wintest::WaitUntil([] { return PlayedSeconds() > 0.3; }, 20s)) << "nothing played";

  // The spectrum starts switched off; a click turns on its first style, and
  // while the song plays its picture follows the music. A steady tone may draw
  // the same picture block after block (its period can divide the block), so
  // the two pictures are a tone step apart.
  SetForegroundWindow(main);
  wintest::ClickInWindow(wave, {100, 14});
  wintest::PumpMessages(300ms);
  const wintest::Pixels wave_before = wintest::CaptureScreen(wave);
  wintest::PumpMessages(1100ms);
  EXPECT_FALSE(SamePixels(wave_before, wintest::CaptureScreen(wave))) << "the spectrum moves";
  // The song line is wider than the screen and scrolls on its own.
  const wintest::Pixels line_before = wintest::CaptureScreen(line);
  wintest::PumpMessages(400ms);
  EXPECT_FALSE(SamePixels(line_before, wintest::CaptureScreen(line))) << "the song line scrolls";

  // In step: when 2.3 s have been played the first line (sung from 1 s) is
  // lit and the third (from 5 s) is not; at 6.3 s the third is lit and the
  // fifth (from 9 s) not. The first row is kept to see the page turn.
  ASSERT_TRUE(wintest::WaitUntil([] { return PlayedSeconds() >= 2.3; }, 20s));
  const wintest::Pixels time_early = wintest::CaptureScreen(time);
  wintest::PumpMessages(100ms);
  wintest::Pixels view = wintest::CaptureScreen(lyric);
  EXPECT_GT(LitPixels(view, 0), 20) << "line 1 lights up";
  EXPECT_EQ(LitPixels(view, 2), 0) << "line 3 is not sung yet";
  const wintest::Pixels first_row = RowPixels(view, 0);
  Shot(nullptr, "lyric_first_lines");
  ASSERT_TRUE(wintest::WaitUntil([] { return PlayedSeconds() >= 6.3; }, 20s));
  wintest::PumpMessages(100ms);
  view = wintest::CaptureScreen(lyric);
  EXPECT_GT(LitPixels(view, 2), 20) << "line 3 lights up";
  EXPECT_EQ(LitPixels(view, 4), 0) << "line 5 is not sung yet";
  EXPECT_FALSE(SamePixels(time_early, wintest::CaptureScreen(time))) << "the time display counts";

  // Once the sixth line is sung (11 s) the highlight stands at the start of
  // the seventh, the last row, and the view pages on by itself: its first row
  // shows another line.
  ASSERT_TRUE(wintest::WaitUntil([] { return PlayedSeconds() >= 14.0; }, 30s));
  wintest::PumpMessages(200ms);
  view = wintest::CaptureScreen(lyric);
  EXPECT_FALSE(SamePixels(first_row, RowPixels(view, 0))) << "the lyric paged on";
  Shot(nullptr, "lyric_paged");

  // The page turn moved the top line on by the rows shown less two, but no
  // further than leaves the last page full; a click on the last line's stamped
  // word seeks to 27 s, heard as that second's tone.
  RECT area{};
  GetClientRect(lyric, &area);
  const int rows = (area.bottom - 3 * kFontSize) / kRowHeight;
  const int last_row = kLines - 1 - std::min(rows - 2, kLines - rows);
  ASSERT_GE(last_row, 0) << "rows " << rows;
  SetForegroundWindow(main);
  wintest::ClickInWindow(lyric, {120, RowTop(last_row) + kRowHeight / 2});
  const uint64_t at_click = wintest::CapturedByteCount();
  // Played on from 14 s the tone would stay under 1200 Hz for the wait.
  const double jumped = ToneAt(kJumpSeconds) - 30;
  double heard = 0;
  wintest::WaitUntil(
      [&] {
        if (wintest::CapturedByteCount() < at_click + kBytesPerSecond / 4) return false;
        heard = RecentFrequency(wintest::ReadCapturedSamples(), kRate / 10);
        return heard > jumped;
      },
      8s);
  std::string track;
  {
    const std::vector<int16_t> all = wintest::ReadCapturedSamples();
    for (size_t f = at_click / 4 > kRate ? at_click / 4 - kRate : 0; f + kRate / 4 < all.size() / 2; f += kRate / 4) {
      std::vector<int16_t> part(all.begin() + 2 * f, all.begin() + 2 * (f + kRate / 4));
      track += std::to_string(static_cast<int>(RecentFrequency(part, kRate / 4 - 1))) + " ";
    }
  }
  EXPECT_GT(heard, jumped) << "the click seeks to the word's time; heard " << track << " from 1 s before the click at "
                           << at_click / 4.0 / kRate << " s, view " << area.right << " x " << area.bottom;
  wintest::PumpMessages(300ms);
  Shot(nullptr, "lyric_seeked");

  PostMessageA(wintest::FindTopWindow("TFormMain", "", pid), WM_CLOSE, 0, 0);
  const wintest::ProgramResult result = player.Wait(20s);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(0u, result.exit_code);
}

// Where a skin object's window stands inside its top-level window.
POINT OffsetInRoot(HWND object) {
  RECT r{};
  RECT root{};
  GetWindowRect(object, &r);
  GetWindowRect(GetAncestor(object, GA_ROOT), &root);
  return {r.left - root.left, r.top - root.top};
}

TEST_F(LyricDefaultSkinE2eTest, TheVolumeKnobAndTheChosenPresetSurviveARestart) {
  std::string exe = "\"";
  exe += fs::path(dir_ + "/MELODECK.EXE").make_preferred().string();
  exe += '"';
  POINT knob_at{};
  wintest::Pixels preset_shown;
  {
    wintest::RunningProgram player(exe);
    ASSERT_TRUE(player.Started());
    const DWORD pid = player.ProcessId();
    HWND knob = nullptr;
    HWND preset = nullptr;
    ASSERT_TRUE(wintest::WaitUntil(
        [&] {
          knob = FindSkinObject(pid, "VOLUMESLIDER");
          preset = FindSkinObject(pid, "PRESETCBUTTON");
          return knob && preset && IsWindowVisible(knob) && IsWindowVisible(preset);
        },
        30s));
    SetForegroundWindow(GetAncestor(preset, GA_ROOT));
    wintest::ClickInWindow(preset, {8, 6});
    RECT r{};
    GetClientRect(knob, &r);
    const POINT centre{r.right / 2, r.bottom / 2};
    SetForegroundWindow(GetAncestor(knob, GA_ROOT));
    wintest::DragInWindow(knob, centre, {centre.x - 30, centre.y}, 30);
    wintest::PumpMessages(300ms);
    knob_at = OffsetInRoot(knob);
    preset_shown = wintest::CaptureScreen(preset);
    PostMessageA(wintest::FindTopWindow("TFormMain", "", pid), WM_CLOSE, 0, 0);
    EXPECT_FALSE(player.Wait(20s).timed_out);
  }
  DWORD type = 0;
  std::vector<uint8_t> stored;
  ASSERT_TRUE(wintest::ReadRegistryValue(HKEY_CURRENT_USER, "Software\\QVT\\MELODECK\\PL", "SliderVolume", &type,
                                         &stored));
  ASSERT_EQ(stored.size(), 4u);
  int32_t volume = 0;
  std::memcpy(&volume, stored.data(), 4);
  EXPECT_GE(volume, 68);
  EXPECT_LE(volume, 71);

  // The next start shows the knob where it was left and preset C chosen.
  wintest::RunningProgram player(exe);
  ASSERT_TRUE(player.Started());
  const DWORD pid = player.ProcessId();
  HWND knob = nullptr;
  HWND preset = nullptr;
  ASSERT_TRUE(wintest::WaitUntil(
      [&] {
        knob = FindSkinObject(pid, "VOLUMESLIDER");
        preset = FindSkinObject(pid, "PRESETCBUTTON");
        return knob && preset && IsWindowVisible(knob) && IsWindowVisible(preset);
      },
      30s));
  wintest::PumpMessages(500ms);
  const POINT again = OffsetInRoot(knob);
  EXPECT_EQ(again.x, knob_at.x);
  EXPECT_EQ(again.y, knob_at.y);
  EXPECT_TRUE(SamePixels(preset_shown, wintest::CaptureScreen(preset))) << "preset C shows chosen";
  ASSERT_TRUE(wintest::ReadRegistryValue(HKEY_CURRENT_USER, "Software\\QVT\\MELODECK\\PL", "EQCurrentSet", &type,
                                         &stored));
  ASSERT_EQ(stored.size(), 4u);
  int32_t current = 0;
  std::memcpy(&current, stored.data(), 4);
  EXPECT_EQ(current, 2);
  PostMessageA(wintest::FindTopWindow("TFormMain", "", pid), WM_CLOSE, 0, 0);
  EXPECT_FALSE(player.Wait(20s).timed_out);
}

}  // namespace
}  // namespace melodeck
