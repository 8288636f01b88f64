// MELODECK.EXE with the real engine, DEFAULT.SA and a skin of sliders and
// displays written here, driven by real mouse drags and heard through the
// session's audio capture: a volume drag scales what is played, and drags of
// the time display and the position slider move what is heard next.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/decode/wav_writer.h"
#include "settings/settings_store.h"
#include "settings/settings_table.h"
#include "skin/win32/tests/skin_test_support.h"
#include "shell/tests/player_fixture.h"
#include "shell/tests/skin_object_windows.h"
#include "testing/wintest.h"

namespace melodeck {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using skin::skintest::WriteBitmap;
using skin::skintest::WriteText;

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979;

// The steps song: one tone per five seconds, tone i at 300 + 100 i Hz. It is
// long, so that the seeks below land well beyond where the pause did even when
// the capture takes the sound much faster than it plays.
constexpr int kSteps = 24;
constexpr double kStepSeconds = 5.0;
double StepFrequency(int step) { return 300.0 + 100.0 * step; }

void WriteTones(const std::string& path, double seconds, const std::function<double(double)>& frequency_at) {
  const auto frames = static_cast<uint32_t>(kRate * seconds);
  std::vector<int16_t> samples(frames * 2);
  double phase = 0;
  for (uint32_t i = 0; i < frames; ++i) {
    phase += 2 * kPi * frequency_at(static_cast<double>(i) / kRate) / kRate;
    const auto v = static_cast<int16_t>(12000 * std::sin(phase));
    samples[2 * i] = samples[2 * i + 1] = v;
  }
  decode::WriteWavFile(path, kRate, 2, samples);
}

// Root mean square of the middle half of the left channel's loud part.
double Level(const std::vector<int16_t>& samples) {
  size_t first = samples.size(), last = 0;
  for (size_t i = 0; i + 1 < samples.size(); i += 2) {
    if (std::abs(samples[i]) > 300) {
      first = std::min(first, i);
      last = i;
    }
  }
  if (first >= last) return 0;
  const size_t from = first + (last - first) / 4, to = last - (last - first) / 4;
  double sum = 0;
  size_t n = 0;
  for (size_t i = from & ~size_t{1}; i < to; i += 2, ++n) sum += static_cast<double>(samples[i]) * samples[i];
  return n ? std::sqrt(sum / static_cast<double>(n)) : 0;
}

// The steps heard, from the tone of every 50 ms of sound.
std::set<int> StepsHeard(const std::vector<int16_t>& samples) {
  std::set<int> steps;
  int previous = -1;
  const size_t window = kRate / 20 * 2;
  for (size_t at = 0; at + window <= samples.size(); at += window) {
    int crossings = 0, loud = 0;
    for (size_t i = at + 2; i < at + window; i += 2) {
      crossings += (samples[i - 2] < 0) != (samples[i] < 0);
      loud += std::abs(samples[i]) > 3000;
    }
    int step = -1;
    if (loud >= static_cast<int>(window / 4)) {
      const double frequency = crossings / 2.0 / 0.05;
      for (int s = 0; s < kSteps; ++s) {
        if (std::abs(frequency - StepFrequency(s)) < 30) step = s;
      }
    }
    // A window across a jump mixes two tones into the frequency of a step in
    // between; a step counts as heard only in two windows running.
    if (step >= 0 && step == previous) steps.insert(step);
    previous = step;
  }
  return steps;
}

// Digits of a seven-segment strip: which of the segments a..g each lights.
constexpr unsigned char kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// A small skin of its own: a dark panel with a time display, a scrolling
// song line, the levels, a spectrum, a position bar and a volume knob.
void WriteControlsSkin(const std::string& dir) {
  fs::create_directories(dir);
  const uint32_t panel = 0x1C2430, edge = 0x3A4A60, screen = 0x0B1418, lit = 0x4FD8E8, unlit = 0x15303A;
  WriteBitmap(dir + "/main.bmp", 320, 120, [&](int x, int y) -> uint32_t {
    const bool border = x < 2 || y < 2 || x >= 318 || y >= 118;
    const bool inset = x >= 6 && x < 314 && y >= 6 && y < 56;
    if (border) return edge;
    if (inset) return (x == 6 || y == 6) ? 0x05080A : screen;
    const int shade = (y * 24) / 120;
    return panel + static_cast<uint32_t>(shade << 16 | shade << 8 | shade);
  });
  // 10 digits of 10 x 16 in a seven-segment face.
  WriteBitmap(dir + "/digits.bmp", 100, 16, [&](int x, int y) -> uint32_t {
    const unsigned char on = kSegments[x / 10];
    const int cx = x % 10;
    auto seg = [&](int s) { return (on >> s) & 1; };
    const bool horizontal = cx >= 2 && cx <= 7;
    const bool left = cx >= 1 && cx <= 2, right = cx >= 7 && cx <= 8;
    int lit_segment = -1;
    if (horizontal && y >= 1 && y <= 2) lit_segment = 0;
    if (horizontal && y >= 7 && y <= 8) lit_segment = 6;
    if (horizontal && y >= 13 && y <= 14) lit_segment = 3;
    if (right && y >= 2 && y <= 7) lit_segment = 1;
    if (right && y >= 8 && y <= 13) lit_segment = 2;
    if (left && y >= 8 && y <= 13) lit_segment = 4;
    if (left && y >= 2 && y <= 7) lit_segment = 5;
    if (lit_segment < 0) return screen;
    return seg(lit_segment) ? lit : unlit;
  });
  // The position bar: rounded ends and a groove, in three cells of 8.
  WriteBitmap(dir + "/track.bmp", 24, 10, [&](int x, int y) -> uint32_t {
    const bool groove = y >= 3 && y <= 6;
    const bool cap = (x < 2 && (y < 2 || y > 7)) || (x > 21 && (y < 2 || y > 7));
    if (cap) return panel;
    return groove ? 0x0A1014 : edge;
  });
  WriteBitmap(dir + "/bar_knob.bmp", 8, 10, [&](int x, int y) -> uint32_t {
    return (x == 0 || y == 0 || x == 7 || y == 9) ? 0x8CEFFA : lit;
  });
  // The volume knob's groove, darker to the left.
  WriteBitmap(dir + "/groove.bmp", 92, 4, [&](int x, int y) -> uint32_t {
    if (y == 0) return 0x0A1014;
    if (y == 3) return 0x4A5A70;
    const uint32_t level = static_cast<uint32_t>(0x30 + x * 0x60 / 92);
    return level << 8 | level;
  });
  // The volume knob: a bevelled cap with a grip line.
  WriteBitmap(dir + "/knob.bmp", 10, 16, [&](int x, int y) -> uint32_t {
    if (x == 4 || x == 5) return y > 3 && y < 12 ? 0x20303C : 0xC8D4DC;
    return (x == 0 || y == 0) ? 0xE8EEF2 : (x == 9 || y == 15) ? 0x607080 : 0xA8B4C0;
  });
  WriteBitmap(dir + "/knob_down.bmp", 10, 16, [&](int x, int y) -> uint32_t {
    if (x == 4 || x == 5) return y > 3 && y < 12 ? 0x103040 : lit;
    return (x == 0 || y == 0) ? 0x607080 : (x == 9 || y == 15) ? 0xE8EEF2 : 0x98A4B0;
  });
  // Play and stop buttons: a glyph on a bevelled face.
  auto button = [&](const std::string& file, bool down, bool play) {
    WriteBitmap(dir + "/" + file, 24, 20, [=](int x, int y) -> uint32_t {
      const bool glyph = play ? x >= 9 && x <= 16 && std::abs(y - 10) <= (16 - x) * 5 / 7
                              : x >= 8 && x <= 15 && y >= 6 && y <= 13;
      if (glyph) return down ? 0x8CEFFA : lit;
      if (x == 0 || y == 0) return down ? 0x101820 : 0x5A6A80;
      if (x == 23 || y == 19) return down ? 0x5A6A80 : 0x101820;
      return down ? 0x202A38 : 0x2C3848;
    });
  };
  button("play.bmp", false, true);
  button("play_down.bmp", true, true);
  button("stop.bmp", false, false);
  button("stop_down.bmp", true, false);
  WriteText(dir + "/UI.TXT", R"(// A test face: sliders and displays
OBJECT MAIN = WINDOW {
  LEFT = 120 ; TOP = 120 ; WIDTH = FIT ; HEIGHT = FIT ; BITMAP_DEFAULT = main.bmp ; TYPE = BITMAP | CANMOVE ;
  OBJECT TIME = DISPLAY { TYPE = TIME ; GAP_A = 2 ; GAP_B = 6 ; BRUSH_COLOR = 11 , 20 , 24 ; LEFT = 12 ; TOP = 12 ; WIDTH = 54 ; HEIGHT = 16 ;
                          BITMAP_DEFAULT = digits.bmp ; }
  OBJECT SONG = DISPLAY { TYPE = TEXT | HORIZONTAL ; LEFT = 76 ; TOP = 12 ; WIDTH = 130 ; HEIGHT = 16 ;
                          FONT_NAME = Tahoma ; FONT_SIZE = 13 ; FONT_COLOR = 79 , 216 , 232 ; TYPE = LEFTJUSTIFY ; }
  OBJECT LEVELS = DISPLAY { TYPE = INFO | HORIZONTAL ; LEFT = 12 ; TOP = 34 ; WIDTH = 194 ; HEIGHT = 16 ;
                            FONT_NAME = Tahoma ; FONT_SIZE = 11 ; FONT_COLOR = 120 , 150 , 160 ; }
  OBJECT SCOPE = DISPLAY { TYPE = WAVE ; LEFT = 214 ; TOP = 10 ; WIDTH = 96 ; HEIGHT = 42 ;
                           PEN_COLOR = 79 , 216 , 232 ; BRUSH_COLOR = 11 , 20 , 24 ; }
  OBJECT POS = SLIDER { DIRECTION = HORIZONTALRECT ; FUNCTION = POSITION ; LEFT = 12 ; TOP = 64 ; WIDTH = 200 ; HEIGHT = 10 ;
                        WAYPOINT = ( 0 , 5 , 0 ) ( 200 , 5 , 100 ) ;
                        BITMAP_DEFAULT = bar_knob.bmp ; BITMAP_ACTION = bar_knob.bmp ; BITMAP_BACKGROUND = track.bmp ; }
  OBJECT VOLTRACK = PANEL { LEFT = 220 ; TOP = 92 ; WIDTH = FIT ; HEIGHT = FIT ; TYPE = BITMAP ; BITMAP_DEFAULT = groove.bmp ; }
  OBJECT VOL = SLIDER { DIRECTION = HORIZONTAL ; FUNCTION = VOLUME ; RESOLUTION = 5 ; WAYPOINT = ( 226 , 94 , 0 ) ( 306 , 94 , 100 ) ;
                        WIDTH = 10 ; HEIGHT = 16 ; BITMAP_DEFAULT = knob.bmp ; BITMAP_ACTION = knob_down.bmp ; }
  OBJECT PLAYBUTTON = BUTTON { FUNCTION = PLAY ; LEFT = 12 ; TOP = 86 ; WIDTH = 24 ; HEIGHT = 20 ;
                               BITMAP_DEFAULT = play.bmp ; BITMAP_ACTION = play_down.bmp ; }
  OBJECT STOPBUTTON = BUTTON { FUNCTION = STOP ; LEFT = 40 ; TOP = 86 ; WIDTH = 24 ; HEIGHT = 20 ;
                               BITMAP_DEFAULT = stop.bmp ; BITMAP_ACTION = stop_down.bmp ; }
}
)");
}

POINT Middle(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return {r.right / 2, r.bottom / 2};
}

class ControlsE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = wintest::ScratchDirectory(std::string("controls_") +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    for (const char* file : {"MELODECK.EXE", "PLAYER.DLL", "splash.bmp", "DEFAULT.SA"}) {
      fs::copy_file(fs::path(MELODECK_PROGRAM_DIR) / file, fs::path(dir_) / file);
    }
    WriteControlsSkin(dir_ + "/SKIN/CONTROLS");
    wintest::WriteRegistryValue(HKEY_CURRENT_USER, "Software\\QVT\\MELODECK", "VERSION", REG_SZ, "1.0BETA", 8);
    WriteTextSetting(settings::kSectionPlayer, "Skin0", "CONTROLS");
    WriteTextSetting(settings::kSectionPlayer, "Skin1", ".");
  }

  std::string SongPath(const char* file) const { return fs::path(dir_ + "/" + file).make_preferred().string(); }

  void Start(const std::vector<const char*>& files) {
    std::string text = "VERSION 10\r\n";
    for (const char* f : files) text += "ADD " + SongPath(f) + "\r\nVOLUME 100\r\nSPEED 100\r\n";
    WriteText(dir_ + "/HISTORY.PLA", text);
    std::string command = SongPath("MELODECK.EXE");
    command.insert(command.begin(), '"');
    command.push_back('"');
    player_ = std::make_unique<wintest::RunningProgram>(command);
    ASSERT_TRUE(player_->Started());
    ASSERT_TRUE(wintest::WaitUntil(
        [&] {
          HWND play = FindSkinObject(player_->ProcessId(), "PLAYBUTTON");
          return play && IsWindowVisible(play);
        },
        30s));
  }
  HWND Object(const std::string& name) const { return FindSkinObject(player_->ProcessId(), name); }
  void Press(const std::string& button) {
    wintest::ClickInWindow(Object(button), Middle(Object(button)));
    wintest::PumpMessages(100ms);
  }
  // Waits until the capture has stopped growing for a while: the song ended.
  std::vector<int16_t> WaitForSilence(std::chrono::milliseconds limit) {
    size_t size = 0;
    auto still_since = std::chrono::steady_clock::now();
    wintest::WaitUntil(
        [&] {
          const size_t now = wintest::ReadCapturedSamples().size();
          if (now != size) {
            size = now;
            still_since = std::chrono::steady_clock::now();
          }
          return size > 0 && std::chrono::steady_clock::now() - still_since > 1500ms;
        },
        limit);
    return wintest::ReadCapturedSamples();
  }
  void Close() {
    HWND form = wintest::FindTopWindow("TFormMain", "", player_->ProcessId());
    PostMessageA(form, WM_CLOSE, 0, 0);
    const wintest::ProgramResult result = player_->Wait(20s);
    EXPECT_FALSE(result.timed_out);
  }

  wintest::ScopedRegistryCleanup clean_;
  std::string dir_;
  std::unique_ptr<wintest::RunningProgram> player_;
};

TEST_F(ControlsE2eTest, AVolumeDragScalesWhatIsPlayedAndIsKept) {
  WriteTones(dir_ + "/tone.wav", 1.0, [](double) { return 440.0; });
  Start({"tone.wav"});
  wintest::ClearCapture();
  Press("PLAYBUTTON");
  const double full = Level(WaitForSilence(20s));
  ASSERT_GT(full, 3000);

  // The knob from 100 to 50: it follows the pointer 40 pixels left along
  // its 80-pixel track.
  const HWND knob = Object("VOL");
  // Taken above the groove that runs through its middle.
  wintest::DragInWindow(knob, {Middle(knob).x, 2}, {Middle(knob).x - 40, 2}, 40);
  wintest::ClearCapture();
  Press("PLAYBUTTON");
  const double half = Level(WaitForSilence(20s));
  EXPECT_NEAR(half / full, 0.5, 0.05) << full << " -> " << half;
  Close();
  EXPECT_EQ(ReadIntSetting(settings::kSectionPlayer, "SliderVolume", -1, false), 50);
}

TEST_F(ControlsE2eTest, TimeDisplayAndPositionSliderDragsMoveWhatIsHeard) {
  WriteTones(dir_ + "/steps.wav", kSteps * kStepSeconds,
             [](double t) { return StepFrequency(std::min(kSteps - 1, static_cast<int>(t / kStepSeconds))); });
  Start({"steps.wav"});
  const HWND main = GetAncestor(Object("PLAYBUTTON"), GA_ROOT);

  // Played and paused at once, the time display dragged 90 pixels: 90 s on.
  wintest::ClearCapture();
  Press("PLAYBUTTON");
  Press("PLAYBUTTON");
  const HWND time = Object("TIME");
  wintest::DragInWindow(time, Middle(time), {Middle(time).x + 90, Middle(time).y}, 9);
  Press("PLAYBUTTON");
  // The spectrum's first drawing mode, then a look while it plays.
  wintest::ClickInWindow(Object("SCOPE"), Middle(Object("SCOPE")));
  wintest::PumpMessages(300ms);
  wintest::SaveBitmap(wintest::CaptureScreen(main), wintest::ScratchDirectory("controls_artifacts") + "/playing.bmp");
  auto far_on = [](const std::set<int>& heard) { return heard.count(20) && heard.count(23); };
  auto passed_over = [](const std::set<int>& heard) {
    return heard.count(9) || heard.count(10) || heard.count(11) || heard.count(12);
  };
  std::set<int> heard = StepsHeard(WaitForSilence(60s));
  EXPECT_TRUE(far_on(heard)) << ::testing::PrintToString(heard);
  EXPECT_FALSE(passed_over(heard)) << ::testing::PrintToString(heard);

  // The same with the position bar: pressed at 10 %, dragged to 150 of its
  // 200 pixels: the knob under the pointer, 75 %.
  wintest::ClearCapture();
  Press("PLAYBUTTON");
  Press("PLAYBUTTON");
  const HWND bar = Object("POS");
  wintest::DragInWindow(bar, {20, 5}, {150, 5}, 13);
  Press("PLAYBUTTON");
  heard = StepsHeard(WaitForSilence(60s));
  EXPECT_TRUE(far_on(heard)) << ::testing::PrintToString(heard);
  EXPECT_FALSE(passed_over(heard)) << ::testing::PrintToString(heard);
  Close();
}

TEST_F(ControlsE2eTest, WithoutAPluginTheProgramSaysSoAndEndsTheOrderlyWay) {
  fs::remove(dir_ + "/DEFAULT.SA");
  // No list at start: the one found afterwards was written at the end.
  fs::remove(dir_ + "/HISTORY.PLA");
  std::string command = SongPath("MELODECK.EXE");
  command.insert(command.begin(), '"');
  command.push_back('"');
  wintest::RunningProgram player(command);
  ASSERT_TRUE(player.Started());
  HWND box = e2e::WaitForMessageBox(player.ProcessId(), "Melodeck", 30s);
  ASSERT_NE(box, nullptr);
  const std::vector<std::string> texts = e2e::ChildTexts(box);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Can't load Spectrum Analizer."), texts.end())
      << ::testing::PrintToString(texts);
  e2e::Answer(box, IDOK);
  const wintest::ProgramResult result = player.Wait(20s);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0u);
  EXPECT_TRUE(fs::exists(dir_ + "/HISTORY.PLA")) << "the Music Manager still saved its list";
  EXPECT_EQ(ReadTextSetting(settings::kSectionPlayer, "SpectrumAnalyzer", "", false), "DEFAULT.SA");
}

}  // namespace
}  // namespace melodeck
