// The delivered DEFAULT and CONSOLE skins in a listener's hands, played at a
// sound card's pace: the position knob dragged while a song plays, the wheel,
// the lit Pause button, the console's own Close, a sized playlist window, and
// what a restart or a start during closing leaves playing. Every song is a
// rising tone, so what is heard tells the song and the place in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/decode/wav_writer.h"
#include "shell/tests/player_fixture.h"
#include "shell/tests/skin_object_windows.h"
#include "testing/wintest.h"

namespace melodeck {
namespace {

using namespace std::chrono_literals;

constexpr int kRate = 44100;
constexpr double kSongSeconds = 60;
// Hertz a second every song's tone rises by.
constexpr double kRise = 20;
// Each song starts at its own pitch; their ranges never meet.
struct Sweep {
  const char* file;
  double base;
};
constexpr Sweep kSweeps[] = {{"a.wav", 300}, {"b.wav", 1600}, {"c.wav", 2900}};
// Heard in windows of this many seconds.
constexpr double kWindowSeconds = 0.2;

void WriteSweep(const std::string& path, double base, double seconds) {
  const auto frames = static_cast<uint32_t>(kRate * seconds);
  std::vector<int16_t> samples(frames * 2);
  double phase = 0;
  for (uint32_t i = 0; i < frames; ++i) {
    phase += 2 * 3.14159265358979 * (base + kRise * i / kRate) / kRate;
    samples[2 * i] = samples[2 * i + 1] = static_cast<int16_t>(12000 * std::sin(phase));
  }
  decode::WriteWavFile(path, kRate, 2, samples);
}

struct Place {
  int song = -1;  // index into kSweeps
  double seconds = 0;
};

// The song and place of one window of the left channel: the tone's frequency
// from the first and last rising zero crossings, found between samples.
std::optional<Place> PlaceOfWindow(const std::vector<int16_t>& samples, size_t first_frame, size_t frames) {
  double first = -1, last = -1;
  int crossings = 0, loud = 0;
  for (size_t f = first_frame + 1; f < first_frame + frames; ++f) {
    const double a = samples[2 * (f - 1)], b = samples[2 * f];
    loud += std::abs(b) > 6000;
    if (a < 0 && b >= 0) {
      const double at = static_cast<double>(f - 1) + a / (a - b);
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  }
  if (crossings < 20 || loud < static_cast<int>(frames / 4)) return std::nullopt;
  const double frequency = (crossings - 1) / ((last - first) / kRate);
  for (int s = 0; s < static_cast<int>(std::size(kSweeps)); ++s) {
    const double seconds = (frequency - kSweeps[s].base) / kRise;
    if (seconds > -0.5 && seconds < kSongSeconds + 0.5) return Place{s, seconds};
  }
  return std::nullopt;
}

// What was heard, window by window; a window of silence or a mixed tone is nullopt.
std::vector<std::optional<Place>> PlacesHeard(const std::vector<int16_t>& samples) {
  const auto window = static_cast<size_t>(kRate * kWindowSeconds);
  std::vector<std::optional<Place>> places;
  for (size_t at = 0; 2 * (at + window) <= samples.size(); at += window) places.push_back(PlaceOfWindow(samples, at, window));
  return places;
}

// A stretch of windows that follow on from each other as the song plays.
struct Stretch {
  int song = -1;
  double start = 0;  // seconds of the song at the run's first window
  double end = 0;    // at its last window
  size_t first_window = 0;
  size_t last_window = 0;
};

std::vector<Stretch> Stretches(const std::vector<std::optional<Place>>& places) {
  std::vector<Stretch> runs;
  for (size_t i = 0; i < places.size(); ++i) {
    if (!places[i]) continue;
    const Place& p = *places[i];
    if (!runs.empty()) {
      Stretch& r = runs.back();
      const double expected = r.end + kWindowSeconds * static_cast<double>(i - r.last_window);
      if (r.song == p.song && std::abs(p.seconds - expected) < 0.15) {
        r.end = p.seconds;
        r.last_window = i;
        continue;
      }
    }
    runs.push_back({p.song, p.seconds, p.seconds, i, i});
  }
  // A window across a jump gives a tone of neither side: a run of one window is no run.
  runs.erase(std::remove_if(runs.begin(), runs.end(), [](const Stretch& r) { return r.last_window == r.first_window; }),
             runs.end());
  return runs;
}

std::string Describe(const std::vector<Stretch>& runs) {
  std::ostringstream text;
  for (const Stretch& r : runs) {
    text << '[' << (r.song >= 0 ? kSweeps[r.song].file : "?") << ' ' << r.start << '-' << r.end << "] ";
  }
  return text.str();
}

// Where the song was taken to last: the start of the last run, its first window's
// middle less half a window (the jump fell somewhere in the window before).
std::optional<double> LastLanding(const std::vector<Stretch>& runs) {
  if (runs.size() < 2) return std::nullopt;
  return runs.back().start - kWindowSeconds / 2;
}

POINT Middle(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return {r.right / 2, r.bottom / 2};
}

RECT ScreenRect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Another process's window is read from the screen: a DC of that window taken
// here does not show what the player drew.
bool SamePixels(const wintest::Pixels& a, const wintest::Pixels& b) {
  return a.width == b.width && a.height == b.height && a.data == b.data;
}

// Wheel notches (positive away from the user) with the pointer over a point of
// a window; the window's top-level window comes to the front first, as a
// listener's would under the pointer.
void TurnWheel(HWND window, POINT client_point, int notches) {
  wintest::MoveMouse(window, client_point);
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = MOUSEEVENTF_WHEEL;
  input.mi.mouseData = static_cast<DWORD>(notches * WHEEL_DELTA);
  SendInput(1, &input, sizeof input);
  wintest::PumpMessages(200ms);
}

class SkinWindowsE2eTest : public e2e::PlayerFixture {
 protected:
  void SetUp() override {
    InstallToScratch(std::string("skin_windows_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    for (const Sweep& s : kSweeps) WriteSweep(dir_ + "/" + s.file, s.base, kSongSeconds);
  }

  HWND Object(const std::string& name) const { return FindSkinObject(pid_, name); }
  // Waits until the capture holds `seconds` more of sound than now; answers all of it.
  std::vector<int16_t> HearMore(double seconds) {
    const size_t wanted = wintest::ReadCapturedSamples().size() + static_cast<size_t>(seconds * kRate) * 2;
    return e2e::CaptureFrames(wanted / 2, 20s);
  }
  // The runs heard so far.
  std::vector<Stretch> RunsHeard() { return Stretches(PlacesHeard(wintest::ReadCapturedSamples())); }

  wintest::ScopedAudioDevice paced_{wintest::AudioDevice::kPaced};
};

TEST_F(SkinWindowsE2eTest, WhileASongPlaysTheMouseSeeksSetsScrollsPausesAndClosesAWindow) {
  // Enough rows that the playlist view scrolls.
  std::vector<std::string> fillers;
  std::vector<const char*> rows = {"a.wav"};
  for (int i = 10; i < 40; ++i) fillers.push_back("filler" + std::to_string(i) + ".wav");
  for (const std::string& f : fillers) {
    WriteSweep(dir_ + "/" + f, 5000, 0.5);  // a tone of no song
    rows.push_back(f.c_str());
  }
  WriteHistory(rows);
  wintest::RunningProgram player(Command());
  const HWND main = WaitUntilStarted(player);
  ASSERT_NE(nullptr, main);

  wintest::ClearCapture();
  Press("PLAYBUTTON");
  HearMore(1.5);
  ASSERT_FALSE(RunsHeard().empty()) << "a.wav does not play";

  // The position knob, pressed and dragged half-way along its track (main
  // window x 24 ... 416 for 0 ... 100): 30 s of the 60 s song. The window
  // stays where it is.
  const HWND knob = Object("POSITIONSLIDER");
  ASSERT_NE(nullptr, knob);
  const RECT main_before = ScreenRect(main);
  const POINT knob_at = wintest::ScreenPoint(knob, Middle(knob));
  const POINT target = wintest::ScreenPoint(main, {24 + 392 / 2, knob_at.y - main_before.top});
  ASSERT_TRUE(wintest::Drag(knob_at, target, 12));
  EXPECT_TRUE(SameRect(main_before, ScreenRect(main))) << "the drag moved the window";
  HearMore(1.5);
  std::vector<Stretch> runs = RunsHeard();
  std::optional<double> landed = LastLanding(runs);
  ASSERT_TRUE(landed.has_value()) << Describe(runs);
  EXPECT_EQ(0, runs.back().song) << Describe(runs);
  EXPECT_NEAR(30.0, *landed, 0.5) << Describe(runs);

  // The wheel over the position track: a notch back is 5 s back. (The capture
  // is not cleared while the device is open: it would go on into the removed file.)
  TurnWheel(knob, Middle(knob), -1);
  HearMore(1.2);
  runs = RunsHeard();
  ASSERT_GE(runs.size(), 2u) << Describe(runs);
  {
    const Stretch& before = runs[runs.size() - 2];
    const Stretch& after = runs.back();
    const double played = kWindowSeconds * static_cast<double>(after.first_window - before.last_window);
    EXPECT_NEAR(-5.0, after.start - (before.end + played), 0.5) << Describe(runs);
  }

  // The wheel over the volume knob: two notches down, 5 a notch, 1 pixel each.
  const HWND volume = Object("VOLUMESLIDER");
  const RECT volume_before = ScreenRect(volume);
  TurnWheel(volume, Middle(volume), -2);
  EXPECT_TRUE(wintest::WaitUntil([&] { return ScreenRect(volume).left == volume_before.left - 10; }, 3s))
      << ScreenRect(volume).left << " from " << volume_before.left;

  // The wheel over the playlist scrolls it, and back.
  const HWND list = Object("PLAYLISTVIEW");
  const wintest::Pixels list_top = wintest::CaptureScreen(list);
  TurnWheel(list, Middle(list), -2);
  EXPECT_TRUE(wintest::WaitUntil([&] { return !SamePixels(list_top, wintest::CaptureScreen(list)); }, 3s))
      << "the playlist did not scroll";
  TurnWheel(list, Middle(list), 2);
  EXPECT_TRUE(wintest::WaitUntil([&] { return SamePixels(list_top, wintest::CaptureScreen(list)); }, 3s))
      << "the playlist did not scroll back";

  // Pause lights Pause and unlights Play; the time blinks; Play again undoes it.
  const HWND pause = Object("PAUSEBUTTON");
  const HWND play = Object("PLAYBUTTON");
  const HWND time = Object("TIMEDISPLAY");
  const wintest::Pixels pause_unlit = wintest::CaptureScreen(pause);
  const wintest::Pixels play_lit = wintest::CaptureScreen(play);
  wintest::MoveCursorTo(wintest::ScreenPoint(main, {200, 4}));
  Press("PAUSEBUTTON");
  wintest::MoveCursorTo(wintest::ScreenPoint(main, {200, 4}));
  EXPECT_TRUE(wintest::WaitUntil([&] { return !SamePixels(pause_unlit, wintest::CaptureScreen(pause)); }, 3s))
      << "Pause is not lit";
  EXPECT_TRUE(wintest::WaitUntil([&] { return !SamePixels(play_lit, wintest::CaptureScreen(play)); }, 3s))
      << "Play still lit";
  const wintest::Pixels time_paused = wintest::CaptureScreen(time);
  EXPECT_TRUE(wintest::WaitUntil([&] { return !SamePixels(time_paused, wintest::CaptureScreen(time)); }, 3s))
      << "the time does not blink";
  Press("PAUSEBUTTON");
  wintest::MoveCursorTo(wintest::ScreenPoint(main, {200, 4}));
  EXPECT_TRUE(wintest::WaitUntil([&] { return SamePixels(pause_unlit, wintest::CaptureScreen(pause)); }, 3s))
      << "Pause stays lit while playing";
  EXPECT_TRUE(wintest::WaitUntil([&] { return SamePixels(play_lit, wintest::CaptureScreen(play)); }, 3s))
      << "Play is not lit again";

  // The playlist window enlarged by its corner and shrunk back: its title
  // buttons go along with the right edge and stay drawn.
  const HWND playlist = GetAncestor(list, GA_ROOT);
  const HWND save = Object("SAVEBUTTON");
  const HWND close = FindDescendant(playlist, "PLAYLISTCLOSE");
  const RECT list_window = ScreenRect(playlist);
  const wintest::Pixels save_look = wintest::CaptureScreen(save);
  const wintest::Pixels close_look = wintest::CaptureScreen(close);
  const POINT corner{list_window.right - 2, list_window.bottom - 2};
  // Each step waits until the window has followed the pointer: a loaded
  // machine must not let the release overtake the moves.
  const auto right_edge_follows = [&](int from, int to) {
    return [&, from, to](int step) {
      const int right = ScreenRect(playlist).right, expected = from + MulDiv(to - from, step, 6);
      return to > from ? right >= expected : right <= expected;
    };
  };
  wintest::Drag(corner, {corner.x + 60, corner.y + 40}, 6, wintest::MouseButton::kLeft,
                right_edge_follows(list_window.right, list_window.right + 60));
  wintest::PumpMessages(300ms);
  ASSERT_EQ(list_window.right + 60, ScreenRect(playlist).right) << "the corner did not size the window";
  EXPECT_EQ(ScreenRect(save).left, ScreenRect(close).left - 22);
  EXPECT_EQ(list_window.right + 60 - 26, ScreenRect(close).left);
  EXPECT_TRUE(SamePixels(save_look, wintest::CaptureScreen(save))) << "Save lost, enlarged";
  EXPECT_TRUE(SamePixels(close_look, wintest::CaptureScreen(close))) << "Close lost, enlarged";
  wintest::SaveBitmap(wintest::CaptureScreen(), wintest::ScratchDirectory("skin_windows_artifacts") + "/enlarged.bmp");
  wintest::Drag({corner.x + 60, corner.y + 40}, corner, 6, wintest::MouseButton::kLeft,
                right_edge_follows(list_window.right + 60, list_window.right));
  wintest::PumpMessages(300ms);
  EXPECT_TRUE(SameRect(list_window, ScreenRect(playlist)));
  EXPECT_TRUE(SamePixels(save_look, wintest::CaptureScreen(save))) << "Save lost, shrunk";
  EXPECT_TRUE(SamePixels(close_look, wintest::CaptureScreen(close))) << "Close lost, shrunk";

  // The playlist dragged away by its frame and back lands where it was; then
  // the main window dragged, the docked playlist follows by the same offset.
  {
    const POINT grip = wintest::ScreenPoint(playlist, {150, 10});
    ASSERT_EQ(playlist, WindowFromPoint(grip)) << "no bare frame to take the playlist by";
    ASSERT_TRUE(wintest::Drag(grip, {grip.x + 90, grip.y + 50}, 6));
    const RECT away = ScreenRect(playlist);
    EXPECT_EQ(list_window.left + 90, away.left);
    EXPECT_EQ(list_window.top + 50, away.top);
    ASSERT_TRUE(wintest::Drag({grip.x + 90, grip.y + 50}, grip, 6));
    EXPECT_TRUE(SameRect(list_window, ScreenRect(playlist)));
    const POINT main_grip = wintest::ScreenPoint(main, {200, 4});
    ASSERT_EQ(main, WindowFromPoint(main_grip)) << "no bare frame to take the main window by";
    ASSERT_TRUE(wintest::Drag(main_grip, {main_grip.x + 30, main_grip.y + 20}, 6));
    EXPECT_TRUE(wintest::WaitUntil([&] { return ScreenRect(playlist).left == list_window.left + 30; }, 3s));
    EXPECT_EQ(ScreenRect(main).left + (list_window.left - main_before.left), ScreenRect(playlist).left);
    EXPECT_EQ(ScreenRect(main).top + (list_window.top - main_before.top), ScreenRect(playlist).top);
    ASSERT_TRUE(wintest::Drag({main_grip.x + 30, main_grip.y + 20}, main_grip, 6));
    EXPECT_TRUE(wintest::WaitUntil([&] { return SameRect(list_window, ScreenRect(playlist)); }, 3s));
    EXPECT_TRUE(SameRect(main_before, ScreenRect(main)));
    // A right click on Play raises the docked playlist where it is.
    wintest::ClickInWindow(play, Middle(play), wintest::MouseButton::kRight);
    wintest::PumpMessages(300ms);
    EXPECT_TRUE(IsWindowVisible(playlist));
    EXPECT_TRUE(SameRect(list_window, ScreenRect(playlist))) << "the docked playlist left its place";
  }

  // The console's own window menu (a right click on its close button): its
  // Close hides the console, the player plays on.
  const HWND console = GetAncestor(Object("EQUALIZER"), GA_ROOT);
  ASSERT_NE(nullptr, console);
  ASSERT_NE(main, console);
  const HWND console_close = FindDescendant(console, "CLOSEBUTTON");
  ASSERT_NE(nullptr, console_close);
  // A click that only brought the console forward is given again.
  HWND menu = nullptr;
  for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
    wintest::ClickInWindow(console_close, Middle(console_close), wintest::MouseButton::kRight);
    wintest::WaitUntil([&] { return (menu = wintest::OpenPopupMenu(pid_)) != nullptr; }, 3s);
  }
  ASSERT_NE(nullptr, menu) << "no window menu on the console";
  wintest::PumpMessages(200ms);
  const RECT items = ScreenRect(menu);
  wintest::ClickAt(POINT{(items.left + items.right) / 2, items.bottom - 8});
  EXPECT_TRUE(wintest::WaitUntil([&] { return !IsWindowVisible(console); }, 5s)) << "the console is still shown";
  // Played on: the capture grows by half a second, across the start of the
  // next song too (the capture then starts afresh).
  size_t last = wintest::ReadCapturedSamples().size(), grown = 0;
  EXPECT_TRUE(wintest::WaitUntil(
      [&] {
        const size_t now = wintest::ReadCapturedSamples().size();
        grown += now >= last ? now - last : now;
        last = now;
        return grown > kRate;
      },
      5s))
      << "the player stopped playing";
  EXPECT_TRUE(IsWindowVisible(main));
  EXPECT_EQ(0u, Close(player).exit_code);
}

// Chooses the `item`th entry (from 0, separators not counted) of the window
// menu a right click on a window's Minimize or Close button opens.
void ChooseFromWindowMenu(DWORD pid, HWND button, int item, const std::string& picture) {
  wintest::ClickInWindow(button, Middle(button), wintest::MouseButton::kRight);
  HWND menu = nullptr;
  ASSERT_TRUE(wintest::WaitUntil([&] { return (menu = wintest::OpenPopupMenu(pid)) != nullptr; }, 5s));
  wintest::PumpMessages(800ms);
  wintest::SaveBitmap(wintest::CaptureScreen(menu), picture);
  // Entries 17 pixels high, separators 9, inside a 3-pixel border: the window
  // menu, with its two separators, is 177 pixels high.
  const RECT items = ScreenRect(menu);
  ASSERT_EQ(177, items.bottom - items.top) << "not the window menu";
  const int separators_above = item >= 2 ? 1 : 0;
  wintest::ClickAt(POINT{(items.left + items.right) / 2, items.top + 3 + item * 17 + separators_above * 9 + 8});
  ASSERT_TRUE(wintest::WaitUntil([&] { return wintest::OpenPopupMenu(pid) == nullptr; }, 5s));
}

// The window menu's entries: Always On Top, Fast Move, Docking, Popup, LiraBar,
// Auto Hide, Full Screen, Minimize, Close.
constexpr int kMenuLiraBar = 4;
constexpr int kMenuFullScreen = 6;

TEST_F(SkinWindowsE2eTest, TheWindowMenuMakesTheMainWindowADesktopBarAndAListFullScreen) {
  WriteHistory({"a.wav", "b.wav", "c.wav"});
  wintest::RunningProgram player(Command());
  const HWND main = WaitUntilStarted(player);
  ASSERT_NE(nullptr, main);
  const std::string artifacts = wintest::ScratchDirectory("skin_windows_artifacts");
  const int screen_width = GetSystemMetrics(SM_CXSCREEN);

  // The main window as a bar across the screen's edge, and back.
  const HWND minimize = FindDescendant(main, "MINIMIZEBUTTON");
  ASSERT_NE(nullptr, minimize);
  const RECT main_before = ScreenRect(main);
  ChooseFromWindowMenu(pid_, minimize, kMenuLiraBar, artifacts + "/main_menu.bmp");
  EXPECT_TRUE(wintest::WaitUntil([&] {
    const RECT r = ScreenRect(main);
    return IsWindowVisible(main) && r.left == 0 && r.right == screen_width;
  }, 5s)) << "not a bar";
  wintest::PumpMessages(300ms);
  wintest::SaveBitmap(wintest::CaptureScreen(), artifacts + "/bar.bmp");
  ChooseFromWindowMenu(pid_, minimize, kMenuLiraBar, artifacts + "/bar_menu.bmp");
  EXPECT_TRUE(wintest::WaitUntil([&] { return SameRect(main_before, ScreenRect(main)); }, 5s)) << "still a bar";

  // The playlist window full screen, its frame and parts laid out anew, and back.
  const HWND playlist = GetAncestor(Object("PLAYLISTVIEW"), GA_ROOT);
  ASSERT_NE(nullptr, playlist);
  const RECT list_before = ScreenRect(playlist);
  const HWND close = FindDescendant(playlist, "PLAYLISTCLOSE");
  ASSERT_NE(nullptr, close);
  ChooseFromWindowMenu(pid_, close, kMenuFullScreen, artifacts + "/list_menu.bmp");
  EXPECT_TRUE(wintest::WaitUntil([&] {
    const RECT r = ScreenRect(playlist);
    return r.left == 0 && r.top == 0 && r.right == 1024 && r.bottom == 768;
  }, 5s)) << "not full screen";
  wintest::PumpMessages(300ms);
  wintest::SaveBitmap(wintest::CaptureScreen(), artifacts + "/full_screen.bmp");
  // The close button keeps to the frame's top-right corner.
  EXPECT_GT(ScreenRect(close).left, 900);
  ChooseFromWindowMenu(pid_, close, kMenuFullScreen, artifacts + "/full_screen_menu.bmp");
  EXPECT_TRUE(wintest::WaitUntil([&] { return SameRect(list_before, ScreenRect(playlist)); }, 5s))
      << "still full screen";
  EXPECT_EQ(0u, Close(player).exit_code);
}

TEST_F(SkinWindowsE2eTest, ARestartResumesTheRowAndPlaceAndAStartWhileClosingPlaysItsSong) {
  WriteHistory({"a.wav", "b.wav", "c.wav"});
  {
    wintest::RunningProgram player(Command());
    const HWND main = WaitUntilStarted(player);
    ASSERT_NE(nullptr, main);
    Press("NEXTBUTTON");
    wintest::ClearCapture();
    Press("PLAYBUTTON");
    HearMore(1.0);
    // Three quarters through b: the knob dragged there.
    const HWND knob = Object("POSITIONSLIDER");
    const POINT knob_at = wintest::ScreenPoint(knob, Middle(knob));
    ASSERT_TRUE(wintest::Drag(knob_at, wintest::ScreenPoint(main, {24 + 392 * 3 / 4, knob_at.y - ScreenRect(main).top}), 8));
    HearMore(1.0);
    Press("PAUSEBUTTON");
    wintest::PumpMessages(500ms);
    const std::vector<Stretch> runs = RunsHeard();
    ASSERT_FALSE(runs.empty());
    ASSERT_EQ(1, runs.back().song) << Describe(runs);
    const double paused_at = runs.back().end;
    EXPECT_GT(paused_at, 40.0) << Describe(runs);
    EXPECT_EQ(0u, Close(player).exit_code);

    // The next start stands on b where it was paused, stopped; Play goes on from there.
    wintest::RunningProgram again(Command());
    const HWND main_again = WaitUntilStarted(again);
    ASSERT_NE(nullptr, main_again);
    EXPECT_TRUE(wintest::WaitUntil([&] { return wintest::WindowText(main_again) == "b.wav"; }, 5s))
        << wintest::WindowText(main_again);
    wintest::ClearCapture();
    Press("PLAYBUTTON");
    HearMore(1.0);
    const std::vector<Stretch> resumed = RunsHeard();
    ASSERT_FALSE(resumed.empty());
    EXPECT_EQ(1, resumed.front().song) << Describe(resumed);
    EXPECT_NEAR(paused_at, resumed.front().start, 0.5) << Describe(resumed);

    // Closed by its Close button and started again at once with another song:
    // that song plays.
    const HWND close = FindDescendant(main_again, "CLOSEBUTTON");
    ASSERT_NE(nullptr, close);
    wintest::ClickInWindow(close, Middle(close));
    const auto asked = std::chrono::steady_clock::now();
    wintest::RunningProgram next(Command(SongPath("c.wav")));
    ASSERT_TRUE(next.Started());
    const wintest::ProgramResult closed = again.Wait(20s);
    EXPECT_FALSE(closed.timed_out);
    const auto closing = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    EXPECT_LT(closing, 3s) << "closing takes long";
    std::printf("closing took %lld ms\n", static_cast<long long>(closing.count()));
    const HWND main_next = WaitUntilStarted(next);
    ASSERT_NE(nullptr, main_next) << "the second start did not come up";
    EXPECT_TRUE(wintest::WaitUntil(
        [&] {
          const std::vector<Stretch> heard = RunsHeard();
          return !heard.empty() && heard.back().song == 2;
        },
        20s))
        << Describe(RunsHeard());
    EXPECT_EQ(0u, Close(next).exit_code);
  }
}

}  // namespace
}  // namespace melodeck
