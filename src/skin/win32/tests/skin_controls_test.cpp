// Sliders and displays with real windows on a fake host: their pixels, their
// values through the registry, real mouse drags, and the wave displays with
// the real DEFAULT.SA and with plug-ins that are missing, lack an export or
// fault.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "settings/settings_store.h"
#include "skin/win32/skin_display.h"
#include "skin/win32/skin_slider.h"
#include "skin/win32/tests/skin_test_support.h"
#include "testing/wintest.h"

namespace melodeck::skin {
namespace {

using namespace std::chrono_literals;
using namespace melodeck::skin::skintest;

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kYellow = 0xFFFF00;

POINT CentreOf(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return {r.right / 2, r.bottom / 2};
}

class SkinControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = wintest::ScratchDirectory(::testing::UnitTest::GetInstance()->current_test_info()->name());
    program_ = dir_ + "\\program\\";
    CreateDirectoryA(program_.c_str(), nullptr);
    host_.program_directory = program_;
  }

  std::string Path(const std::string& file) const { return dir_ + "\\" + file; }
  // Puts a plug-in into the scratch program directory.
  void InstallPlugin(const std::string& from_directory, const std::string& name) {
    ASSERT_TRUE(CopyFileA((from_directory + "\\" + name).c_str(), (program_ + name).c_str(), FALSE)) << name;
  }
  void InstallDefaultPlugin() { InstallPlugin(MELODECK_PROGRAM_DIR, "DEFAULT.SA"); }
  bool Load(SkinSet& set, const std::string& script) {
    CreateDirectoryA(Path("S").c_str(), nullptr);
    WriteText(Path("S\\UI.TXT"), script);
    return set.ReadSkin(dir_ + "\\", "S");
  }
  SkinSlider& Slider(SkinSet& set, const std::string& name) {
    SkinObject* o = set.Find(name);
    EXPECT_TRUE(o && o->kind() == ObjectKind::Slider) << name;
    return *static_cast<SkinSlider*>(o);
  }
  SkinDisplay& Display(SkinSet& set, const std::string& name) {
    SkinObject* o = set.Find(name);
    EXPECT_TRUE(o && o->kind() == ObjectKind::Display) << name;
    return *static_cast<SkinDisplay*>(o);
  }

  wintest::ScopedRegistryCleanup registry_;
  std::string dir_;
  std::string program_;
  TestHost host_;
};

// ---- sliders ----

TEST_F(SkinControlsTest, KnobSlidersTravelTheirPathSaveTheirValueAndFollowEachOther) {
  WriteIntSetting(settings::kSectionPlayer, "SliderVolume", 40);
  WriteIntSetting(settings::kSectionPlayer, "SliderSpeed", 300);
  CreateDirectoryA(Path("S").c_str(), nullptr);
  WriteBitmap(Path("S\\knob.bmp"), 8, 8, [](int, int) { return kRed; });
  WriteBitmap(Path("S\\pressed.bmp"), 8, 8, [](int, int) { return kYellow; });
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, R"(
OBJECT MAIN = WINDOW {
  LEFT = 40 ; TOP = 40 ; WIDTH = 200 ; HEIGHT = 80 ; BRUSH_COLOR = 0 , 0 , 80 ;
  OBJECT VOL = SLIDER { DIRECTION = HORIZONTAL ; WAYPOINT = ( 10 , 20 , 0 ) ( 110 , 20 , 100 ) ; RESOLUTION = 5 ;
                        FUNCTION = VOLUME ; WIDTH = 8 ; HEIGHT = 8 ; BITMAP_DEFAULT = knob.bmp ; BITMAP_ACTION = pressed.bmp ; }
  OBJECT VOL2 = SLIDER { DIRECTION = HORIZONTAL ; WAYPOINT = ( 10 , 50 , 0 ) ( 110 , 50 , 100 ) ;
                         FUNCTION = VOLUME ; WIDTH = 8 ; HEIGHT = 8 ; BITMAP_DEFAULT = knob.bmp ; }
  OBJECT SPD = SLIDER { DIRECTION = VERTICAL ; WAYPOINT = ( 180 , 70 , 10 ) ( 180 , 10 , 200 ) ;
                        FUNCTION = SPEED ; WIDTH = 8 ; HEIGHT = 8 ; BITMAP_DEFAULT = knob.bmp ; }
  OBJECT LEFTWARD = SLIDER { DIRECTION = HORIZONTAL ; WAYPOINT = ( 110 , 35 , 0 ) ( 10 , 35 , 100 ) ; VALUE = 50 ;
                        WIDTH = 8 ; HEIGHT = 8 ; BITMAP_DEFAULT = knob.bmp ; }
}
)"));
  SkinSlider& vol = Slider(set, "VOL");
  // The saved 40 starts it; the knob's centre sits on x = 50, its left edge at 46.
  EXPECT_EQ(vol.slider_value(), 40.0f);
  EXPECT_EQ(vol.rect().left, 46);
  EXPECT_EQ(host_.LastSet(psVolume), 40.0f);
  EXPECT_EQ(Slider(set, "SPD").slider_value(), 200.0f) << "a saved 300 is kept to 200";
  EXPECT_EQ(vol.common().popup, "SOUNDCONTROL");

  // A broadcast with run applies and redraws every slider of the name.
  set.BroadcastCommand(true, "VOLUME", std::bit_cast<uint32_t>(70.0f), 0);
  EXPECT_EQ(host_.LastSet(psVolume), 70.0f);
  EXPECT_EQ(vol.rect().left, 76);
  EXPECT_EQ(Slider(set, "VOL2").rect().left, 76);
  RECT placed{};
  GetWindowRect(vol.window(), &placed);
  POINT client{placed.left, placed.top};
  ScreenToClient(set.main_window()->window(), &client);
  EXPECT_EQ(client.x, 76) << "the knob window itself moved";

  // A real drag 21 pixels to the right along a track of one unit a pixel:
  // the knob's centre stays under the pointer (91), snapped to 5s on
  // release; VOL2 follows.
  const HWND knob = vol.window();
  wintest::DragInWindow(knob, CentreOf(knob), {CentreOf(knob).x + 21, CentreOf(knob).y}, 21);
  EXPECT_FALSE(vol.dragging());
  EXPECT_EQ(vol.slider_value(), 90.0f);
  EXPECT_EQ(host_.LastSet(psVolume), 90.0f);
  EXPECT_EQ(Slider(set, "VOL2").slider_value(), 90.0f);
  EXPECT_GE(host_.song_info_shown, 1) << "the release shows the song again";
  EXPECT_EQ(vol.state_slot(), 0) << "the released knob";

  // A path whose values grow to the left: dragging right lowers the value.
  SkinSlider& leftward = Slider(set, "LEFTWARD");
  wintest::DragInWindow(leftward.window(), CentreOf(leftward.window()), {CentreOf(leftward.window()).x + 21, 4}, 21);
  EXPECT_GE(leftward.slider_value(), 29.0f);
  EXPECT_LE(leftward.slider_value(), 30.0f);

  // SPD runs 190 units over 60 pixels upward: 30 pixels down from the top
  // of its track is half way, 105, however many units that is a pixel.
  SkinSlider& spd = Slider(set, "SPD");
  wintest::DragInWindow(spd.window(), CentreOf(spd.window()), {CentreOf(spd.window()).x, CentreOf(spd.window()).y + 30},
                        10);
  EXPECT_EQ(spd.slider_value(), 105.0f);
  EXPECT_EQ(host_.LastSet(psSpeed), 105.0f);

  // A press on the window beside the knob, on its track (the knob had moved
  // on from under the pointer), is the knob's: the window stays put.
  RECT main_before{};
  GetWindowRect(set.main_window()->window(), &main_before);
  wintest::DragInWindow(set.main_window()->window(), {30, 20}, {40, 20}, 2);
  EXPECT_EQ(vol.slider_value(), 30.0f);
  EXPECT_EQ(host_.LastSet(psVolume), 30.0f);
  RECT main_after{};
  GetWindowRect(set.main_window()->window(), &main_after);
  EXPECT_EQ(main_after.left, main_before.left);

  // The wheel over a knob: 5 a notch for the volume, whichever window has the focus.
  const POINT over_vol2 = wintest::ScreenPoint(Slider(set, "VOL2").window(), {4, 4});
  wintest::MoveCursorTo(over_vol2);
  SendMessageA(set.main_window()->window(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA),
               MAKELPARAM(over_vol2.x, over_vol2.y));
  EXPECT_EQ(vol.slider_value(), 35.0f);
  EXPECT_EQ(host_.LastSet(psVolume), 35.0f);
  SendMessageA(set.main_window()->window(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-2 * WHEEL_DELTA)),
               MAKELPARAM(over_vol2.x, over_vol2.y));
  EXPECT_EQ(vol.slider_value(), 25.0f);

  set.DestroyAll();
  EXPECT_EQ(ReadIntSetting(settings::kSectionPlayer, "SliderVolume", -1, false), 25);
  EXPECT_EQ(ReadIntSetting(settings::kSectionPlayer, "SliderSpeed", -1, false), 105);
}

TEST_F(SkinControlsTest, RectangleSliderDrawsItsCellsAndKnobAndAPressSeeks) {
  CreateDirectoryA(Path("S").c_str(), nullptr);
  WriteBitmap(Path("S\\track.bmp"), 30, 10, [](int x, int) { return x < 10 ? kRed : x < 20 ? kGreen : kBlue; });
  WriteBitmap(Path("S\\knob.bmp"), 6, 10, [](int, int) { return kWhite; });
  WriteBitmap(Path("S\\pressed.bmp"), 6, 10, [](int, int) { return kYellow; });
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, R"(
OBJECT MAIN = WINDOW {
  LEFT = 40 ; TOP = 200 ; WIDTH = 200 ; HEIGHT = 40 ;
  OBJECT POS = SLIDER { DIRECTION = HORIZONTALRECT ; WAYPOINT = ( 0 , 5 , 0 ) ( 120 , 5 , 100 ) ;
                        FUNCTION = POSITION ; LEFT = 10 ; TOP = 10 ; WIDTH = 120 ; HEIGHT = 10 ;
                        BITMAP_DEFAULT = knob.bmp ; BITMAP_ACTION = pressed.bmp ; BITMAP_BACKGROUND = track.bmp ; }
  OBJECT POS2 = SLIDER { DIRECTION = HORIZONTALRECT ; FUNCTION = POSITION ; LEFT = 10 ; TOP = 25 ; WIDTH = 50 ; HEIGHT = 10 ; }
  OBJECT WIDE = SLIDER { DIRECTION = HORIZONTALRECT ; TYPE = ALIGNAB ; VALUE = 50 ; LEFT = 150 ; TOP = 25 ; WIDTH = 40 ; HEIGHT = 10 ;
                         WAYPOINT = ( 0 , 5 , 0 ) ( 20 , 5 , 50 ) ( 36 , 5 , 100 ) ; BITMAP_DEFAULT = knob.bmp ; }
}
)"));
  SkinSlider& pos = Slider(set, "POS");
  EXPECT_EQ(pos.common().popup, "SONGCONTROL");
  EXPECT_EQ(set.Places().position.At(0), &pos);
  EXPECT_EQ(pos.slider_value(), 0.0f);
  // Left cell, the middle cell repeated, right cell; the knob centred on x = 0.
  {
    Rendered r(pos);
    EXPECT_EQ(r.At(1, 5), kWhite) << "the knob centred on value 0";
    EXPECT_EQ(r.At(8, 5), kRed);
    EXPECT_EQ(r.At(60, 5), kGreen);
    EXPECT_EQ(r.At(115, 5), kBlue);
  }
  // The player's position moves it: 120 of 240 seconds is half way.
  ShowPositionInDisplays(set, 120.0, true);
  EXPECT_EQ(pos.slider_value(), 50.0f);
  {
    Rendered r(pos);
    EXPECT_EQ(r.At(60, 5), kWhite);
    EXPECT_EQ(r.At(5, 5), kRed);
  }
  // A press a quarter along seeks to 60 of 240 seconds.
  wintest::ClickInWindow(pos.window(), {30, 5});
  EXPECT_EQ(pos.slider_value(), 25.0f);
  EXPECT_EQ(host_.LastSet(psSeek), 60.0f);
  ASSERT_FALSE(host_.seeks_followed.empty());
  EXPECT_EQ(host_.seeks_followed.back(), 60.0f);
  // Anchored to both top corners, WIDE grows with its window by 100 pixels:
  // the middle point scales (20 -> 70), the last keeps its 4 pixels to the edge.
  SkinSlider& wide = Slider(set, "WIDE");
  SetWindowPos(set.main_window()->window(), nullptr, 0, 0, 300, 40, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  wintest::PumpPendingMessages();
  EXPECT_EQ(wide.rect().width, 140);
  EXPECT_EQ(wide.path()[1].x, 70);
  EXPECT_EQ(wide.path()[2].x, 136);
  {
    Rendered r(wide);
    EXPECT_EQ(r.At(70, 5), kWhite) << "the knob drawn at the scaled point";
  }
  // A POSITION slider without way points ignores the mouse and never seeks.
  const size_t seeks = host_.settings_set.size();
  wintest::ClickInWindow(Slider(set, "POS2").window(), {30, 5});
  EXPECT_EQ(host_.settings_set.size(), seeks);
}

TEST_F(SkinControlsTest, DraggedVolumeShowsItsReadOutAndSpeedAppliesOnlyOnRelease) {
  SkinSet set(host_);
  CreateDirectoryA(Path("S").c_str(), nullptr);
  WriteBitmap(Path("S\\knob.bmp"), 8, 8, [](int, int) { return kRed; });
  ASSERT_TRUE(Load(set, R"(
OBJECT MAIN = WINDOW {
  LEFT = 300 ; TOP = 40 ; WIDTH = 200 ; HEIGHT = 80 ;
  OBJECT SONG = DISPLAY { TYPE = TEXT ; LEFT = 0 ; TOP = 60 ; WIDTH = 200 ; HEIGHT = 20 ; }
  OBJECT SPD = SLIDER { DIRECTION = HORIZONTALRECT ; WAYPOINT = ( 0 , 5 , 10 ) ( 190 , 5 , 200 ) ;
                        FUNCTION = SPEED ; LEFT = 5 ; TOP = 5 ; WIDTH = 190 ; HEIGHT = 10 ; BITMAP_DEFAULT = knob.bmp ; }
}
)"));
  SkinSlider& spd = Slider(set, "SPD");
  SkinDisplay& song = Display(set, "SONG");
  host_.settings_set.clear();
  // Pressed at 100 (value 110), then moves to 101, 110, 120 and 132: 31 or
  // 32 units (whether the press itself starts the count is the system's).
  const HWND w = spd.window();
  wintest::PressButton(wintest::ScreenPoint(w, {100, 5}));
  for (int x : {101, 110, 120, 132}) wintest::MoveCursorTo(wintest::ScreenPoint(w, {x, 5}));
  EXPECT_TRUE(spd.dragging());
  EXPECT_THAT(song.text(), ::testing::AnyOf("Speed = 141%", "Speed = 142%"));
  EXPECT_TRUE(std::isnan(host_.LastSet(psSpeed))) << "no speed while dragging";
  wintest::ReleaseButton(wintest::ScreenPoint(w, {132, 5}));
  EXPECT_FALSE(spd.dragging());
  EXPECT_EQ(host_.LastSet(psSpeed), spd.slider_value());
  EXPECT_EQ(song.text(), "Speed = " + std::to_string(static_cast<int>(spd.slider_value())) + "%") << "read-out and engine agree";
  EXPECT_GT(host_.sound_levels_shown, 0) << "the info displays follow";
}

TEST_F(SkinControlsTest, LostCaptureEndsADragAsAReleaseDoes) {
  SkinSet set(host_);
  CreateDirectoryA(Path("S").c_str(), nullptr);
  WriteBitmap(Path("S\\knob.bmp"), 8, 8, [](int, int) { return kRed; });
  ASSERT_TRUE(Load(set, R"(
OBJECT MAIN = WINDOW {
  LEFT = 300 ; TOP = 200 ; WIDTH = 200 ; HEIGHT = 40 ;
  OBJECT POS = SLIDER { DIRECTION = HORIZONTAL ; WAYPOINT = ( 10 , 20 , 0 ) ( 110 , 20 , 100 ) ;
                        FUNCTION = POSITION ; WIDTH = 8 ; HEIGHT = 8 ; BITMAP_DEFAULT = knob.bmp ; }
}
)"));
  SkinSlider& pos = Slider(set, "POS");
  wintest::PressButton(wintest::ScreenPoint(pos.window(), {4, 4}));
  ASSERT_TRUE(pos.dragging());
  // While dragged the player cannot move it.
  ShowPositionInDisplays(set, 120.0, true);
  EXPECT_EQ(pos.slider_value(), 0.0f);
  ReleaseCapture();
  wintest::PumpMessages(30ms);
  EXPECT_FALSE(pos.dragging());
  CURSORINFO cursor{};
  cursor.cbSize = sizeof cursor;
  GetCursorInfo(&cursor);
  EXPECT_NE(cursor.flags & CURSOR_SHOWING, 0u) << "the cursor is back";
  ShowPositionInDisplays(set, 120.0, true);
  EXPECT_EQ(pos.slider_value(), 50.0f) << "the slider hears the player again";
  wintest::ReleaseButton(wintest::ScreenPoint(pos.window(), {4, 4}));
}

// ---- time, text and info displays ----

TEST_F(SkinControlsTest, TimeDisplayDrawsDigitsAndADragSeeksFromTheCentre) {
  CreateDirectoryA(Path("S").c_str(), nullptr);
  // Ten 8-pixel digits, digit d in red 20 + 20 d.
  WriteBitmap(Path("S\\digits.bmp"), 80, 10, [](int x, int) { return static_cast<uint32_t>(20 + 20 * (x / 8)) << 16; });
  auto digit = [](int d) { return static_cast<uint32_t>(20 + 20 * d) << 16; };
  host_.length = 1000.0f;
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, R"(
OBJECT MAIN = WINDOW {
  LEFT = 40 ; TOP = 300 ; WIDTH = 200 ; HEIGHT = 40 ;
  OBJECT TIME = DISPLAY { TYPE = TIME ; GAP_A = 1 ; GAP_B = 4 ; LEFT = 10 ; TOP = 10 ; WIDTH = 40 ; HEIGHT = 10 ;
                          BITMAP_DEFAULT = digits.bmp ; }
}
)"));
  SkinDisplay& time = Display(set, "TIME");
  EXPECT_EQ(time.common().popup, "SONGCONTROL");
  ShowPositionInDisplays(set, 754.9, false);
  EXPECT_EQ(time.shown_seconds(), 754);
  {
    Rendered r(time);
    EXPECT_EQ(r.At(1, 5), digit(1));
    EXPECT_EQ(r.At(10, 5), digit(2));
    EXPECT_EQ(r.At(23, 5), digit(3));
    EXPECT_EQ(r.At(32, 5), digit(4));
  }
  // Pressed off centre, dragged 30 pixels right of the centre: 30 s later.
  wintest::DragInWindow(time.window(), {5, 5}, {CentreOf(time.window()).x + 30, 5}, 4);
  EXPECT_FALSE(time.dragging());
  EXPECT_EQ(time.shown_seconds(), 784);
  EXPECT_EQ(host_.LastSet(psSeek), 784.0f);
  // From 00:10 dragged far to the left: 00:00.
  ShowPositionInDisplays(set, 10.0, false);
  wintest::DragInWindow(time.window(), CentreOf(time.window()), {-1000, 5}, 4);
  EXPECT_EQ(host_.LastSet(psSeek), 0.0f);
}

TEST_F(SkinControlsTest, LitButtonsAndTheBlinkingTimeFollowThePlayersStateWithoutTimersOfTheirOwn) {
  CreateDirectoryA(Path("S").c_str(), nullptr);
  WriteBitmap(Path("S\\digits.bmp"), 80, 10, [](int, int) { return kRed; });
  WriteBitmap(Path("S\\dark.bmp"), 10, 10, [](int, int) { return kBlue; });
  WriteBitmap(Path("S\\lit.bmp"), 10, 10, [](int, int) { return kYellow; });
  host_.state = kStateStopped;
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, R"(
OBJECT MAIN = WINDOW {
  LEFT = 40 ; TOP = 300 ; WIDTH = 200 ; HEIGHT = 40 ;
  OBJECT PLAYING = BUTTON { FUNCTION = PLAY ; TYPE = BITMAP | PUSHBUTTON | LITWHENPLAYING ;
                            LEFT = 100 ; TOP = 0 ; WIDTH = 10 ; HEIGHT = 10 ;
                            BITMAP_DEFAULT = dark.bmp ; BITMAP_ACTION = lit.bmp ; }
  OBJECT PAUSED = BUTTON { FUNCTION = PLAY ; TYPE = BITMAP | PUSHBUTTON | LITWHENPAUSED ;
                           LEFT = 120 ; TOP = 0 ; WIDTH = 10 ; HEIGHT = 10 ;
                           BITMAP_DEFAULT = dark.bmp ; BITMAP_ACTION = lit.bmp ; }
  OBJECT TIME = DISPLAY { TYPE = TIME ; GAP_A = 1 ; GAP_B = 4 ; LEFT = 10 ; TOP = 10 ; WIDTH = 40 ; HEIGHT = 10 ;
                          BITMAP_DEFAULT = digits.bmp ; }
}
)"));
  SkinObject* playing = set.Find("PLAYING");
  SkinObject* paused = set.Find("PAUSED");
  ASSERT_TRUE(playing && paused);
  SkinDisplay& time = Display(set, "TIME");
  // KillTimer answers whether a timer ran: it takes the probe's own timer away,
  // so each probe is followed by the state the display believes it has.
  auto blink_timer_runs = [&] {
    const bool ran = KillTimer(time.window(), SkinDisplay::kBlinkTimer) != 0;
    if (ran) SetTimer(time.window(), SkinDisplay::kBlinkTimer, SkinDisplay::kBlinkPeriodMs, nullptr);
    return ran;
  };
  auto lit = [](SkinObject* o) { return Rendered(*o).At(5, 5) == kYellow; };

  set.ShowPlayerState(kStateStopped);
  EXPECT_FALSE(lit(playing));
  EXPECT_FALSE(lit(paused));
  EXPECT_FALSE(blink_timer_runs()) << "idle: the time display wakes nobody";

  host_.state = kStatePlaying;
  set.ShowPlayerState(kStatePlaying);
  EXPECT_TRUE(lit(playing));
  EXPECT_FALSE(lit(paused));
  EXPECT_FALSE(blink_timer_runs()) << "playing: the time shows steadily";

  host_.state = kStatePaused;
  set.ShowPlayerState(kStatePaused);
  EXPECT_FALSE(lit(playing));
  EXPECT_TRUE(lit(paused));
  EXPECT_TRUE(time.blinking());
  EXPECT_TRUE(blink_timer_runs());
  // The digits go dark within a blink period and come back.
  ShowPositionInDisplays(set, 5.0, false);
  EXPECT_TRUE(wintest::WaitUntil([&] { return Rendered(time).At(1, 5) != kRed; }, 3s)) << "the time blinks off";
  EXPECT_TRUE(wintest::WaitUntil([&] { return Rendered(time).At(1, 5) == kRed; }, 3s)) << "and on again";

  // Playing again: shown at once, the timer gone, whatever phase it was in.
  EXPECT_TRUE(wintest::WaitUntil([&] { return Rendered(time).At(1, 5) != kRed; }, 3s));
  host_.state = kStatePlaying;
  set.ShowPlayerState(kStatePlaying);
  EXPECT_EQ(Rendered(time).At(1, 5), kRed);
  EXPECT_FALSE(time.blinking());
  EXPECT_FALSE(blink_timer_runs());
  EXPECT_TRUE(lit(playing));
  EXPECT_FALSE(lit(paused));
}

TEST_F(SkinControlsTest, TextDisplayPagesClicksHelpAndScrolling) {
  host_.song = SongText{"Title", "Artist", "song.mp3", PlayerStreamInfo{1, 1, 3, 128000, 0, 44100}};
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, R"(
OBJECT MAIN = WINDOW {
  LEFT = 300 ; TOP = 300 ; WIDTH = 200 ; HEIGHT = 80 ; BRUSH_COLOR = 0 , 0 , 0 ;
  OBJECT SONG = DISPLAY { TYPE = TEXT ; LEFT = 0 ; TOP = 0 ; WIDTH = 200 ; HEIGHT = 20 ; TEXT = Ready ;
                          FONT_COLOR = 255 , 255 , 0 ; BRUSH_COLOR = 0 , 0 , 0 ; }
  OBJECT TICKER = DISPLAY { TYPE = TEXT | HORIZONTAL ; LEFT = 0 ; TOP = 30 ; WIDTH = 40 ; HEIGHT = 20 ;
                            FONT_COLOR = 255 , 255 , 0 ; BRUSH_COLOR = 0 , 0 , 0 ; }
  OBJECT WRAP = DISPLAY { TYPE = TEXT ; LEFT = 100 ; TOP = 30 ; WIDTH = 40 ; HEIGHT = 40 ; }
}
)"));
  SkinDisplay& song = Display(set, "SONG");
  EXPECT_EQ(song.text(), "Ready");
  EXPECT_EQ(song.common().popup, "PLAYLIST");
  ShowSongInDisplays(set, host_.CurrentSongText());
  EXPECT_EQ(song.text(), "Title - Artist");
  // Clicks step the pages round; a double click keeps the page and opens the editor.
  wintest::ClickInWindow(song.window(), {50, 10});
  EXPECT_EQ(song.text(), "128Kbps 44KHz Stereo  MPEG-1 Layer 3");
  wintest::PumpMessages(600ms);  // no double click with the next one
  wintest::ClickInWindow(song.window(), {50, 10});
  EXPECT_EQ(song.text(), "Title - Artist (128Kbps 44KHz Stereo)");
  wintest::PumpMessages(600ms);
  wintest::ClickInWindow(song.window(), {50, 10});
  EXPECT_EQ(song.page(), 0);
  wintest::PumpMessages(600ms);
  wintest::DoubleClickInWindow(song.window(), {50, 10});
  EXPECT_EQ(song.page(), 0);
  EXPECT_EQ(host_.editor_opened, 1);

  // Help and read-outs go to every text display; the one that is too narrow
  // scrolls on its own timer when HORIZONTAL, otherwise it wraps.
  ShowTextInDisplays(set, "A help text much wider than forty pixels");
  SkinDisplay& ticker = Display(set, "TICKER");
  SkinDisplay& wrap = Display(set, "WRAP");
  EXPECT_EQ(ticker.text(), "A help text much wider than forty pixels");
  EXPECT_TRUE(ticker.scrolling());
  EXPECT_FALSE(wrap.scrolling());
  EXPECT_TRUE(wintest::WaitUntil([&] {
    wintest::PumpPendingMessages();
    return ticker.scroll_offset() > 3;
  }, 3s));
  ShowTextInDisplays(set, "Hi");
  EXPECT_FALSE(ticker.scrolling());
  {
    Rendered r(song);
    bool yellow = false;
    for (int x = 0; x < 200 && !yellow; ++x) {
      for (int y = 0; y < 20 && !yellow; ++y) yellow = r.At(x, y) == kYellow;
    }
    EXPECT_TRUE(yellow) << "the text in its font colour";
  }
}

TEST_F(SkinControlsTest, AOneLineTextDisplayCutsALongTextWithAnEllipsis) {
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, R"(
OBJECT MAIN = WINDOW {
  LEFT = 300 ; TOP = 300 ; WIDTH = 200 ; HEIGHT = 80 ; BRUSH_COLOR = 0 , 0 , 0 ;
  OBJECT SONG = DISPLAY { TYPE = TEXT | LEFTJUSTIFY ; LEFT = 0 ; TOP = 0 ; WIDTH = 97 ; HEIGHT = 20 ;
                          FONT_NAME = Tahoma ; FONT_SIZE = 13 ; FONT_COLOR = 255 , 255 , 0 ; BRUSH_COLOR = 0 , 0 , 0 ; }
}
)"));
  ShowTextInDisplays(set, std::string(40, 'W'));
  SkinDisplay& song = Display(set, "SONG");
  ASSERT_FALSE(song.scrolling());
  Rendered r(song);
  auto ink = [&](int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        if (r.At(x, y) != 0u) return true;
      }
    }
    return false;
  };
  // The text ends in the ellipsis' dots on the base line; a W cut at the
  // edge would reach up to the cap height there.
  int right = -1;
  for (int x = 0; x < 97; ++x) {
    if (ink(x, 0, x + 1, 20)) right = x;
  }
  EXPECT_TRUE(ink(0, 0, 40, 7)) << "the Ws";
  EXPECT_GE(right, 80) << "the text ends well before the edge";
  EXPECT_FALSE(ink(right - 4, 0, right + 1, 7)) << "a letter cut at " << right;
}

TEST_F(SkinControlsTest, InfoDisplayLaysOutItsLevels) {
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, R"(
OBJECT MAIN = WINDOW {
  LEFT = 40 ; TOP = 400 ; WIDTH = 200 ; HEIGHT = 80 ;
  OBJECT THREE = DISPLAY { TYPE = INFO ; LEFT = 0 ; TOP = 0 ; WIDTH = 90 ; HEIGHT = 60 ;
                           FONT_SIZE = 14 ; FONT_COLOR = 255 , 255 , 255 ; BRUSH_COLOR = 0 , 0 , 0 ; }
  OBJECT ONE = DISPLAY { TYPE = INFO | HORIZONTAL ; LEFT = 100 ; TOP = 0 ; WIDTH = 100 ; HEIGHT = 60 ;
                         FONT_SIZE = 14 ; FONT_COLOR = 255 , 255 , 255 ; BRUSH_COLOR = 0 , 0 , 0 ; }
}
)"));
  EXPECT_EQ(Display(set, "THREE").common().popup, "SOUNDCONTROL");
  ShowLevelsInDisplays(set, 55.0f, -20.0f, 100.0f);
  auto white_rows = [](const SkinObject& o, int from, int to) {
    Rendered r(o);
    int count = 0;
    for (int y = from; y < to; ++y) {
      for (int x = 0; x < o.rect().width; ++x) count += r.At(x, y) == kWhite;
    }
    return count;
  };
  // Three lines, one per third; the horizontal layout only fills the first.
  const SkinObject& three = Display(set, "THREE");
  EXPECT_GT(white_rows(three, 0, 20), 0);
  EXPECT_GT(white_rows(three, 20, 40), 0);
  EXPECT_GT(white_rows(three, 40, 60), 0);
  const SkinObject& one = Display(set, "ONE");
  EXPECT_GT(white_rows(one, 0, 20), 0);
  EXPECT_EQ(white_rows(one, 20, 60), 0);
}

// ---- wave displays and plug-ins ----

struct Block {
  std::vector<short> samples;
  WAVEHDR header{};
  explicit Block(double frequency) : samples(2048) {
    for (size_t i = 0; i < samples.size(); i += 2) {
      const short v = static_cast<short>(30000 * std::sin(frequency * static_cast<double>(i) / 2));
      samples[i] = v;
      samples[i + 1] = v;
    }
    header.lpData = reinterpret_cast<LPSTR>(samples.data());
    header.dwBufferLength = static_cast<DWORD>(samples.size() * sizeof(short));
    header.dwUser = 44100;
  }
};

constexpr const char* kWaveScript = R"(
OBJECT MAIN = WINDOW {
  LEFT = 300 ; TOP = 420 ; WIDTH = 420 ; HEIGHT = 60 ; BRUSH_COLOR = 0 , 0 , 0 ;
  OBJECT W0 = DISPLAY { TYPE = WAVE ; LEFT = 0 ; TOP = 0 ; WIDTH = 100 ; HEIGHT = 50 ; FUNCTION = SPECTRUMOFF ;
                        PEN_COLOR = 0 , 255 , 0 ; BRUSH_COLOR = 0 , 0 , 64 ; }
  OBJECT W1 = DISPLAY { TYPE = WAVE ; LEFT = 105 ; TOP = 0 ; WIDTH = 100 ; HEIGHT = 50 ;
                        PEN_COLOR = 0 , 255 , 0 ; BRUSH_COLOR = 0 , 0 , 64 ; }
  OBJECT W2 = DISPLAY { TYPE = WAVE ; LEFT = 210 ; TOP = 0 ; WIDTH = 20 ; HEIGHT = 20 ; }
  OBJECT W3 = DISPLAY { TYPE = WAVE ; LEFT = 240 ; TOP = 0 ; WIDTH = 20 ; HEIGHT = 20 ; }
  OBJECT W4 = DISPLAY { TYPE = WAVE ; LEFT = 270 ; TOP = 0 ; WIDTH = 20 ; HEIGHT = 20 ; }
}
)";

TEST_F(SkinControlsTest, DefaultPluginDrawsPostedBlocksAndAClickChangesItsMode) {
  InstallDefaultPlugin();
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, kWaveScript));
  ASSERT_TRUE(host_.plugin_failures.empty());
  EXPECT_EQ(ReadTextSetting(settings::kSectionPlayer, "SpectrumAnalyzer", "", false), "DEFAULT.SA")
      << "the missing setting is written";
  SkinDisplay& w0 = Display(set, "W0");
  // Places 0, 1, 2, 3, and the fifth display takes the fourth's.
  EXPECT_EQ(w0.plugin_index(), 0);
  EXPECT_EQ(Display(set, "W1").plugin_index(), 1);
  EXPECT_EQ(Display(set, "W4").plugin_index(), 3);
  EXPECT_FALSE(Display(set, "W3").HoldsWavePlace());
  EXPECT_TRUE(Display(set, "W4").HoldsWavePlace());
  EXPECT_EQ(w0.common().popup, "SOUNDCONTROL");

  // Idle: the brush colour with the pen's corner marks; a command state of
  // the display's FUNCTION gives the middle line instead.
  {
    Rendered idle(w0);
    EXPECT_EQ(idle.At(0, 0), 0x00FF00u);
    EXPECT_EQ(idle.At(99, 49), 0x00FF00u);
    EXPECT_EQ(idle.At(50, 25), 0x000040u);
  }
  set.BroadcastCommand(false, "SPECTRUMOFF", 0, 1);
  {
    Rendered off(w0);
    EXPECT_EQ(off.At(0, 0), 0x000040u);
    EXPECT_EQ(off.At(50, 25), 0x00FF00u);
  }
  set.BroadcastCommand(false, "SPECTRUMOFF", 0, 0);

  const HWND main = set.main_window()->window();
  ShowWindow(main, SW_SHOW);
  wintest::PumpMessages(100ms);
  ShowIdleWaves(set);
  // DEFAULT.SA starts with its drawing off; a click turns the first mode on.
  wintest::ClickInWindow(w0.window(), {50, 25});
  const wintest::Pixels before = wintest::CaptureClient(w0.window());
  Block block(0.05);
  // Stopped: blocks are not drawn.
  PostMessageA(main, kAudioBlockMessage, 0, reinterpret_cast<LPARAM>(&block.header));
  wintest::PumpMessages(50ms);
  EXPECT_EQ(wintest::CaptureClient(w0.window()).data, before.data);
  host_.state = 1;
  PostMessageA(main, kAudioBlockMessage, 0, reinterpret_cast<LPARAM>(&block.header));
  wintest::PumpMessages(50ms);
  const wintest::Pixels first_mode = wintest::CaptureClient(w0.window());
  EXPECT_NE(first_mode.data, before.data) << "the plug-in drew the block";
  // Another click: the next mode; the same block then looks different.
  wintest::ClickInWindow(w0.window(), {50, 25});
  PostMessageA(main, kAudioBlockMessage, 0, reinterpret_cast<LPARAM>(&block.header));
  wintest::PumpMessages(50ms);
  EXPECT_NE(wintest::CaptureClient(w0.window()).data, first_mode.data);
  // A block without bytes or rate is dropped without a call.
  Block empty(0.05);
  empty.header.dwUser = 0;
  FeedWaveDisplays(set, &empty.header);
}

TEST_F(SkinControlsTest, MissingOrOutsidePluginNamesFallBackToTheDefault) {
  InstallDefaultPlugin();
  for (const char* chosen : {"NOSUCH.SA", "..\\program\\DEFAULT.SA", "C:\\windows\\DEFAULT.SA", "DEFAULT.DLL"}) {
    WriteTextSetting(settings::kSectionPlayer, "SpectrumAnalyzer", chosen);
    SkinSet set(host_);
    ASSERT_TRUE(Load(set, kWaveScript));
    EXPECT_TRUE(host_.plugin_failures.empty()) << chosen;
    EXPECT_TRUE(Display(set, "W0").HasPlugin()) << chosen;
    EXPECT_EQ(ReadTextSetting(settings::kSectionPlayer, "SpectrumAnalyzer", "", false), "DEFAULT.SA") << chosen;
  }
}

TEST_F(SkinControlsTest, APluginInTheCurrentDirectoryNeverLoads) {
  // The program directory has none; the current directory has a DEFAULT.SA.
  const std::string elsewhere = dir_ + "\\current";
  CreateDirectoryA(elsewhere.c_str(), nullptr);
  ASSERT_TRUE(CopyFileA(MELODECK_PROGRAM_DIR "\\DEFAULT.SA", (elsewhere + "\\DEFAULT.SA").c_str(), FALSE));
  char previous[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, previous);
  SetCurrentDirectoryA(elsewhere.c_str());
  {
    SkinSet set(host_);
    ASSERT_TRUE(Load(set, kWaveScript));
    SetCurrentDirectoryA(previous);
    ASSERT_EQ(host_.plugin_failures.size(), 1u) << "one message, then no display tries again";
    EXPECT_EQ(host_.plugin_failures[0], "Can't load Spectrum Analizer.");
    EXPECT_FALSE(Display(set, "W0").HasPlugin());
    EXPECT_EQ(GetModuleHandleA("DEFAULT.SA"), nullptr);
    // Nothing to call: blocks and clicks are harmless.
    host_.state = 1;
    Block block(0.05);
    FeedWaveDisplays(set, &block.header);
  }
  SetCurrentDirectoryA(previous);
}

TEST_F(SkinControlsTest, APluginWithoutAllFourExportsIsFatal) {
  InstallDefaultPlugin();
  InstallPlugin(SKIN_TEST_PLUGIN_DIR, "NOPROCESS.SA");
  WriteTextSetting(settings::kSectionPlayer, "SpectrumAnalyzer", "NOPROCESS.SA");
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, kWaveScript));
  ASSERT_EQ(host_.plugin_failures.size(), 1u);
  EXPECT_EQ(host_.plugin_failures[0], "Failed to import functions from Spectrum Analizer.");
  EXPECT_EQ(ReadTextSetting(settings::kSectionPlayer, "SpectrumAnalyzer", "", false), "NOPROCESS.SA");
}

TEST_F(SkinControlsTest, AFaultingPluginDropsTheBlockAndTheProgramGoesOn) {
  InstallPlugin(SKIN_TEST_PLUGIN_DIR, "FAULTY.SA");
  WriteTextSetting(settings::kSectionPlayer, "SpectrumAnalyzer", "FAULTY.SA");
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, kWaveScript));
  ASSERT_TRUE(host_.plugin_failures.empty());
  HMODULE faulty = GetModuleHandleA((program_ + "FAULTY.SA").c_str());
  ASSERT_NE(faulty, nullptr);
  using Counter = int(__cdecl*)();
  auto process_calls = reinterpret_cast<Counter>(reinterpret_cast<void*>(GetProcAddress(faulty, "Test_ProcessCalls")));
  auto configure_calls =
      reinterpret_cast<Counter>(reinterpret_cast<void*>(GetProcAddress(faulty, "Test_ConfigureCalls")));
  ASSERT_TRUE(process_calls && configure_calls);
  host_.state = 1;
  Block block(0.05);
  // The first display faults: the block goes no further.
  FeedWaveDisplays(set, &block.header);
  EXPECT_EQ(process_calls(), 1);
  FeedWaveDisplays(set, &block.header);
  EXPECT_EQ(process_calls(), 2) << "feeding goes on with the next block";
  {
    Rendered idle(Display(set, "W0"));
    EXPECT_EQ(idle.At(0, 0), 0x00FF00u) << "idle picture";
  }
  wintest::ClickInWindow(Display(set, "W0").window(), {50, 25});
  EXPECT_EQ(configure_calls(), 1);
  // A displaced display no longer calls the plug-in.
  wintest::ClickInWindow(Display(set, "W3").window(), {5, 5});
  EXPECT_EQ(configure_calls(), 1);
}

}  // namespace
}  // namespace melodeck::skin
