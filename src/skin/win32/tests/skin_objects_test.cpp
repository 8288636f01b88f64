// Skin objects with real windows: scripts and pictures are written to a
// scratch directory, built into a SkinSet and checked through their pixels,
// their window shapes, real mouse input and the registry.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "settings/settings_store.h"
#include "skin/win32/skin_panel.h"
#include "skin/win32/tests/skin_test_support.h"
#include "testing/wintest.h"

namespace melodeck::skin {
namespace {

using namespace std::chrono_literals;
using namespace melodeck::skin::skintest;

// Colours here are 0xRRGGBB, for WriteBitmap and for pixels read back. Scripts give red, green and
// blue as separate decimals, so 0 , 255 , 0 is kGreen.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kMagenta = 0xFF00FF;

// A test writes its pictures first, then calls Load, which writes the script and builds the
// windows, and then checks pixels, window positions, recorded commands or settings. A SkinSet is a
// local of the test body, so it is destroyed before the members here.
class SkinObjectsTest : public ::testing::Test {
 protected:
  // The directory is named after the running test, so tests do not pick up each other's scripts
  // and pictures.
  void SetUp() override { dir_ = wintest::ScratchDirectory(::testing::UnitTest::GetInstance()->current_test_info()->name()); }

  std::string Path(const std::string& file) const { return dir_ + "\\" + file; }
  // Writes UI.TXT to <scratch>\<skin>\ and reads it.
  bool Load(SkinSet& set, const std::string& skin, const std::string& script) {
    // CreateDirectoryA fails without harm when a test has already made the directory to put
    // pictures in, so the result is ignored. It makes one level, which means dir_ has to exist
    // already.
    CreateDirectoryA(Path(skin).c_str(), nullptr);
    WriteText(Path(skin + "\\UI.TXT"), script);
    // The root goes in with its trailing backslash and the skin name apart from it. The name also
    // becomes part of the keys under which window values are saved.
    return set.ReadSkin(dir_ + "\\", skin);
  }

  // Declared first and so destroyed last, after host_ and after whatever a test's SkinSet writes
  // to the settings on its way out.
  wintest::ScopedRegistryCleanup registry_;
  std::string dir_;
  // Shared by the sets a test creates. It supplies the tint and records commands, quit requests
  // and startup texts instead of acting on them, so a test can go on after a quit.
  TestHost host_;
};

// One window holds a panel for each draw type. The sampled points sit close to the seams between
// cells, where a wrong offset would give another cell's colour.
TEST_F(SkinObjectsTest, DrawTypesPaintThePiecesOfTheirPicture) {
  CreateDirectoryA(Path("S").c_str(), nullptr);
  // A 30 x 30 picture of nine 10 x 10 cells, each its own colour.
  const uint32_t cells[3][3] = {{0x100000, 0x200000, 0x300000},
                                {0x400000, 0x500000, 0x600000},
                                {0x700000, 0x800000, 0x900000}};
  // The row comes first in the table: pixel (25, 5) takes cells[0][2], the top right cell.
  WriteBitmap(Path("S\\nine.bmp"), 30, 30, [&](int x, int y) { return cells[y / 10][x / 10]; });
  WriteBitmap(Path("S\\bar.bmp"), 30, 4, [](int x, int) { return x < 10 ? kRed : x < 20 ? kGreen : kBlue; });
  SkinSet set(host_);
  // ASSERT rather than EXPECT, because the results of Find are dereferenced below and would be
  // null after a failed load.
  ASSERT_TRUE(Load(set, "S", R"(
OBJECT MAIN = WINDOW {
  LEFT = 10 ; TOP = 10 ; WIDTH = 300 ; HEIGHT = 200 ; TYPE = NONE ;
  BRUSH_COLOR = 0 , 0 , 255 ; PEN_COLOR = 255 , 0 , 0 ;
  OBJECT TILED = PANEL { TYPE = TILE ; LEFT = 0 ; TOP = 0 ; WIDTH = 100 ; HEIGHT = 50 ; BITMAP_DEFAULT = nine.bmp ; }
  OBJECT FREE = PANEL { TYPE = FREETILE ; LEFT = 0 ; TOP = 60 ; WIDTH = 65 ; HEIGHT = 35 ; BITMAP_DEFAULT = nine.bmp ; }
  OBJECT BAR = PANEL { TYPE = HBAR ; LEFT = 0 ; TOP = 100 ; WIDTH = 120 ; HEIGHT = 4 ; BITMAP_DEFAULT = bar.bmp ; }
  OBJECT PAT = PANEL { TYPE = PATTERN ; LEFT = 0 ; TOP = 110 ; WIDTH = 70 ; HEIGHT = 8 ; BITMAP_DEFAULT = bar.bmp ; }
  OBJECT LAB = PANEL { TYPE = LABEL ; LEFT = 0 ; TOP = 120 ; WIDTH = 60 ; HEIGHT = 20 ;
                       COLOR_DEFAULT = 0 , 255 , 0 ; TEXT_DEFAULT = Hi ; }
}
)"));
  // TILE rounds 100 x 50 to whole cells; corners at x = 90 and y = 40.
  Rendered tile(*set.Find("TILED"));
  EXPECT_EQ(tile.At(0, 0), cells[0][0]);
  EXPECT_EQ(tile.At(95, 0), cells[0][2]);
  EXPECT_EQ(tile.At(5, 45), cells[2][0]);
  EXPECT_EQ(tile.At(95, 45), cells[2][2]);
  EXPECT_EQ(tile.At(50, 5), cells[0][1]);
  EXPECT_EQ(tile.At(5, 25), cells[1][0]);
  EXPECT_EQ(tile.At(50, 25), cells[1][1]);
  // FREETILE keeps 65 x 35: the right column starts at 55, overlapping the edge cells.
  Rendered free(*set.Find("FREE"));
  // The size is not rounded to whole cells as with TILE. The right column starts at 65 - 10 = 55
  // and the bottom row at 35 - 10 = 25, so (56, 30) is in the corner cell and (54, 15) is the last
  // column of the middle.
  EXPECT_EQ(set.Find("FREE")->rect().width, 65);
  EXPECT_EQ(free.At(56, 30), cells[2][2]);
  EXPECT_EQ(free.At(54, 15), cells[1][1]);
  // HBAR of 120 from a 30-pixel picture: left 10, middle repeated, right 10.
  Rendered bar(*set.Find("BAR"));
  // The middle runs from 10 to 109, as 120 - 10 - 10 leaves 100 pixels. So 105 is still green and
  // 115 falls in the right end.
  EXPECT_EQ(bar.At(5, 1), kRed);
  EXPECT_EQ(bar.At(15, 1), kGreen);
  EXPECT_EQ(bar.At(105, 1), kGreen);
  EXPECT_EQ(bar.At(115, 1), kBlue);
  // PATTERN repeats the whole picture across and down.
  Rendered pattern(*set.Find("PAT"));
  // Positions wrap at the picture's 30 x 4 size: 35 and 65 both give x = 5, which is red, and 55
  // gives x = 25, which is blue. Row 6 wraps to row 2.
  EXPECT_EQ(pattern.At(35, 6), kRed);
  EXPECT_EQ(pattern.At(65, 6), kRed);
  EXPECT_EQ(pattern.At(55, 1), kBlue);
  // LABEL with no brush fills with its state colour.
  Rendered label(*set.Find("LAB"));
  EXPECT_EQ(label.At(58, 18), kGreen);
  // No draw type: the brush fills, the pen outlines.
  Rendered plain(*set.Find("MAIN"));
  // The corner belongs to the pen's outline. (150, 150) is inside the 300 x 200 window and clear
  // of the child panels, which end at x = 120 and y = 140.
  EXPECT_EQ(plain.At(0, 0), kRed);
  EXPECT_EQ(plain.At(150, 150), kBlue);
}

TEST_F(SkinObjectsTest, PicturesAreTintedWhenLoaded) {
  CreateDirectoryA(Path("T").c_str(), nullptr);
  WriteBitmap(Path("T\\pic.bmp"), 4, 2, [](int x, int) { return x < 2 ? 0x000000 : 0xC86428; });
  // Percentages for red, green and blue. They have to be set before Load, since the tint is worked
  // into a picture while it is being loaded.
  host_.tint = {50, 100, 100};
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, "T", "OBJECT MAIN = WINDOW { TYPE = BITMAP ; WIDTH = FIT ; HEIGHT = FIT ; BITMAP_DEFAULT = pic.bmp ; }"));
  Rendered r(*set.Find("MAIN"));
  // Red is 10 * 50 / 100 = 5, while green and blue stay at 10 = 0x0A.
  EXPECT_EQ(r.At(0, 0), 0x050A0Au);  // black raised to 10, red halved
  EXPECT_EQ(r.At(3, 1), 0x646428u);  // 200 -> 100 red; green and blue kept
}

TEST_F(SkinObjectsTest, TransparentWindowTakesTheShapeOfItsPicture) {
  CreateDirectoryA(Path("W").c_str(), nullptr);
  // Magenta around a 20 x 10 block; the bottom-left pixel is the key colour.
  WriteBitmap(Path("W\\shape.bmp"), 40, 30,
              [](int x, int y) { return x >= 10 && x < 30 && y >= 5 && y < 15 ? kGreen : kMagenta; });
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, "W", R"(OBJECT MAIN = WINDOW { LEFT = 100 ; TOP = 100 ; WIDTH = FIT ; HEIGHT = FIT ;
    TYPE = BITMAP | TRANSPARENT ; BITMAP_DEFAULT = shape.bmp ; })"));
  HWND window = set.Find("MAIN")->window();
  // GetWindowRgn copies into a region that must already exist, so an empty one is made for it and
  // released by the wrapper.
  forms::UniqueGdiObject region(CreateRectRgn(0, 0, 0, 0));
  // ERROR is also the answer for a window that has no region, so this fails if the window was left
  // a plain rectangle.
  ASSERT_NE(GetWindowRgn(window, static_cast<HRGN>(region.Get())), ERROR);
  // The block covers x 10 to 29 and y 5 to 14. The first two points are its opposite corners, the
  // next four lie one pixel beyond the left, right, top and bottom edges, and the last is the key
  // pixel itself.
  const struct {
    int x, y;
    bool inside;
  } points[] = {{10, 5, true}, {29, 14, true}, {9, 5, false}, {30, 14, false}, {20, 4, false}, {20, 15, false}, {0, 29, false}};
  for (const auto& p : points) {
    EXPECT_EQ(PtInRegion(static_cast<HRGN>(region.Get()), p.x, p.y) != 0, p.inside) << p.x << "," << p.y;
  }
  // On screen the shape shows the block and what lies beneath elsewhere.
  wintest::PumpMessages(200ms);
  wintest::Pixels screen = wintest::CaptureScreen();
  // The window stands at (100, 100), so this is picture pixel (20, 10), inside the block.
  EXPECT_EQ(screen.At(120, 110), kGreen);
}

// Contrasts a push button, which is back in slot 0 after a click, with a double-state button,
// which changes state on each click and keeps it.
TEST_F(SkinObjectsTest, ButtonsActOnRealClicksAndShowTheirState) {
  CreateDirectoryA(Path("B").c_str(), nullptr);
  WriteBitmap(Path("B\\back.bmp"), 120, 40, [](int, int) { return 0x202020; });
  WriteBitmap(Path("B\\up.bmp"), 30, 20, [](int, int) { return kRed; });
  WriteBitmap(Path("B\\down.bmp"), 30, 20, [](int, int) { return kGreen; });
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, "B", R"(
OBJECT MAIN = WINDOW { LEFT = 200 ; TOP = 200 ; WIDTH = FIT ; HEIGHT = FIT ; BITMAP_DEFAULT = back.bmp ;
  OBJECT PLAYBUTTON = BUTTON { FUNCTION = PLAY ; LEFT = 5 ; TOP = 5 ; WIDTH = 30 ; HEIGHT = 20 ;
    BITMAP_DEFAULT = up.bmp ; BITMAP_ACTION = down.bmp ; }
  OBJECT OTHERPLAY = BUTTON { FUNCTION = PLAY ; LEFT = 85 ; TOP = 5 ; WIDTH = 30 ; HEIGHT = 20 ;
    BITMAP_DEFAULT = up.bmp ; BITMAP_ACTION = down.bmp ; }
  OBJECT SHUFFLE = BUTTON { FUNCTION = SHUFFLESTATE ; TYPE = BITMAP | DOUBLESTATEBUTTON ;
    LEFT = 45 ; TOP = 5 ; WIDTH = 30 ; HEIGHT = 20 ; BITMAP_DEFAULT = up.bmp ; BITMAP_ACTION = down.bmp ; }
}
)"));
  wintest::PumpMessages(100ms);
  // The saved-state button ran its command once at creation.
  ASSERT_EQ(host_.commands.size(), 1u);
  EXPECT_EQ(host_.commands[0].command, Command::ShuffleState);
  // Drops the command run at creation so that the counts below start from zero.
  host_.commands.clear();

  SkinObject* play = set.Find("PLAYBUTTON");
  wintest::Click(play->window(), {10, 10});
  ASSERT_EQ(host_.commands.size(), 1u);  // the other PLAY button takes the state without running
  EXPECT_EQ(host_.commands[0].object, "PLAYBUTTON");
  EXPECT_EQ(host_.commands[0].command, Command::Play);
  EXPECT_EQ(play->state_slot(), 0);
  // The button must have let go of the mouse on release, or later clicks would keep going to it.
  EXPECT_EQ(GetCapture(), nullptr);

  SkinObject* shuffle = set.Find("SHUFFLE");
  wintest::Click(shuffle->window(), {10, 10});
  ASSERT_EQ(host_.commands.size(), 2u);
  EXPECT_EQ(host_.commands[1].command, Command::ShuffleState);
  // The command carries the new state, 1 for down. The entry is at index 1 because the PLAY
  // command is still in the list.
  EXPECT_EQ(host_.commands[1].state, 1);
  wintest::PumpMessages(100ms);
  // Pumped first so that the button has repainted; the centre pixel then comes from down.bmp.
  EXPECT_EQ(wintest::CaptureClient(shuffle->window()).At(15, 10), kGreen);
  wintest::Click(shuffle->window(), {10, 10});
  wintest::PumpMessages(100ms);
  EXPECT_EQ(shuffle->command_state(), 0);
  EXPECT_EQ(wintest::CaptureClient(shuffle->window()).At(15, 10), kRed);
  // The state is kept for the next start.
  wintest::Click(shuffle->window(), {10, 10});
  set.DestroyAll();
  // The third click left the button down, and that state is still readable once the objects are
  // gone. The default of -1 differs from both states, so a value that was never stored cannot
  // pass.
  EXPECT_EQ(melodeck::ReadIntSetting("PL", "ShuffleState", -1, false), 1);
}

// Presses inside the button, moves off it and releases there. The command must wait for a release
// over the button.
TEST_F(SkinObjectsTest, PushButtonLeftBeforeReleaseDoesNothing) {
  CreateDirectoryA(Path("P").c_str(), nullptr);
  WriteBitmap(Path("P\\up.bmp"), 30, 20, [](int, int) { return kRed; });
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, "P", R"(OBJECT MAIN = WINDOW { LEFT = 300 ; TOP = 300 ; WIDTH = 100 ; HEIGHT = 40 ;
  OBJECT STOPBUTTON = BUTTON { FUNCTION = STOP ; LEFT = 5 ; TOP = 5 ; WIDTH = 30 ; HEIGHT = 20 ; BITMAP_DEFAULT = up.bmp ; } })"));
  HWND button = set.Find("STOPBUTTON")->window();
  // The cursor has to be on the button beforehand, because the press below carries no position of
  // its own.
  wintest::MoveMouse(button, {10, 10});
  INPUT input[3]{};
  // In the button's coordinates; x = 60 is past its width of 30 but still inside the main window.
  POINT out{60, 10};
  ClientToScreen(button, &out);
  input[0].type = INPUT_MOUSE;
  input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  input[1].type = INPUT_MOUSE;
  // Absolute mouse input is scaled to 0..65535 across the primary screen. On a screen 1920 wide, x
  // = 365 becomes 365 * 65535 / 1919 = 12464.
  input[1].mi.dx = out.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
  input[1].mi.dy = out.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
  input[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  input[2].type = INPUT_MOUSE;
  input[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  // Sent in one call, so no other input can slip between press, move and release.
  SendInput(3, input, sizeof(INPUT));
  wintest::PumpMessages(100ms);
  EXPECT_TRUE(host_.commands.empty());
  EXPECT_EQ(set.Find("STOPBUTTON")->state_slot(), 0);
}

// Builds the same skin three times: the first run saves a changed position and size, the second
// restores them, and the third starts from values that cannot be used. Each set lives in its own
// block so that it is gone before the settings are read or altered.
TEST_F(SkinObjectsTest, WindowValuesAreSavedPerSkinAndWindow) {
  const char* script = R"(OBJECT MAIN = WINDOW { LEFT = 50 ; TOP = 60 ; WIDTH = 80 ; HEIGHT = 40 ; TYPE = CANMOVE | CANSIZE ; })";
  {
    SkinSet set(host_);
    ASSERT_TRUE(Load(set, "SAVE", script));
    SkinObject* main = set.Find("MAIN");
    // Nothing has been saved for this skin yet, so the script's values apply.
    EXPECT_EQ(main->rect(), (Rect{50, 60, 80, 40}));
    SetWindowPos(main->window(), nullptr, 120, 130, 90, 45, SWP_NOZORDER | SWP_NOACTIVATE);
    wintest::PumpMessages(50ms);
  }
  // The key is made of the skin name, the window name and the value's name, so windows called MAIN
  // in different skins do not share an entry.
  EXPECT_EQ(melodeck::ReadIntSetting("PL", "Save_SAVE_MAIN_Left", 0, false), 120);
  EXPECT_EQ(melodeck::ReadIntSetting("PL", "Save_SAVE_MAIN_Width", 0, false), 90);
  {
    SkinSet set(host_);
    ASSERT_TRUE(Load(set, "SAVE", script));
    // Asks Windows for the rectangle, so the restored values are seen to reach the real window and
    // not just the object.
    HWND window = set.Find("MAIN")->window();
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.top, 130);
    EXPECT_EQ(r.right - r.left, 90);
    EXPECT_EQ(r.bottom - r.top, 45);
  }
  // Unusable saved values fall back: a width beyond the screen to the script's,
  // a place off screen to 0.
  melodeck::ReadIntSetting("PL", "Save_SAVE_MAIN_Width", 50000, true);
  // With true as the last argument the call stores the given value instead of reading one.
  melodeck::ReadIntSetting("PL", "Save_SAVE_MAIN_Left", 30000, true);
  {
    SkinSet set(host_);
    ASSERT_TRUE(Load(set, "SAVE", script));
    // Each value is judged by itself: left and width are replaced, while the saved top of 130 and
    // height of 45 still apply.
    EXPECT_EQ(set.Find("MAIN")->rect(), (Rect{0, 130, 80, 45}));
  }
}

// The press lands on a child panel without a function, and the drag must still move the main
// window that holds it.
TEST_F(SkinObjectsTest, DraggingMovesAWindowThatCanMove) {
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, "D", R"(OBJECT MAIN = WINDOW { LEFT = 100 ; TOP = 100 ; WIDTH = 100 ; HEIGHT = 60 ; TYPE = CANMOVE ;
    OBJECT SCREEN = PANEL { LEFT = 30 ; TOP = 20 ; WIDTH = 40 ; HEIGHT = 20 ; } })"));
  HWND panel = set.Find("SCREEN")->window();
  wintest::MoveMouse(panel, {10, 10});
  // Takes screen coordinates, so later steps keep their meaning while the window moves along under
  // the cursor. The move flag is always added, which makes a press or release happen at the given
  // place.
  auto absolute = [](int x, int y, DWORD flags) {
    INPUT i{};
    i.type = INPUT_MOUSE;
    i.mi.dx = x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
    i.mi.dy = y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
    i.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return i;
  };
  // Press on the panel (window at 100,100 + panel at 30,20 + 10,10), move by (40, 25), release.
  INPUT steps[] = {absolute(140, 130, MOUSEEVENTF_LEFTDOWN), absolute(160, 140, 0), absolute(180, 155, 0),
                   absolute(180, 155, MOUSEEVENTF_LEFTUP)};
  // Sent one by one with pumping between them, so the window follows each step before the next
  // arrives.
  for (INPUT& step : steps) {
    SendInput(1, &step, sizeof(INPUT));
    wintest::PumpMessages(30ms);
  }
  RECT r{};
  GetWindowRect(set.Find("MAIN")->window(), &r);
  // 100 + 40 and 100 + 25: the window moves by the same distance as the cursor between press and
  // release.
  EXPECT_EQ(r.left, 140);
  EXPECT_EQ(r.top, 125);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(SkinObjectsTest, ChildrenFollowTheirAnchorsAndDockedWindowsFollowTheMain) {
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, "A", R"(
OBJECT MAIN = WINDOW { LEFT = 100 ; TOP = 100 ; WIDTH = 200 ; HEIGHT = 100 ; TYPE = CANMOVE | CANSIZE ;
  OBJECT CORNER = PANEL { LEFT = 170 ; TOP = 70 ; WIDTH = 20 ; HEIGHT = 20 ; TYPE = ALIGNC ; }
  OBJECT STRIP = PANEL { LEFT = 10 ; TOP = 10 ; WIDTH = 180 ; HEIGHT = 10 ; TYPE = ALIGNAB ; }
  OBJECT STILL = PANEL { LEFT = 10 ; TOP = 30 ; WIDTH = 30 ; HEIGHT = 10 ; }
}
OBJECT DOCKED = WINDOW { LEFT = 100 ; TOP = 200 ; WIDTH = 200 ; HEIGHT = 50 ; TYPE = DOCKING ; }
OBJECT FREE = WINDOW { LEFT = 400 ; TOP = 400 ; WIDTH = 50 ; HEIGHT = 50 ; }
)"));
  HWND main = set.Find("MAIN")->window();
  // Grows the window by 20 x 10. SWP_NOMOVE makes the two zeros for the position count for
  // nothing.
  SetWindowPos(main, nullptr, 0, 0, 220, 110, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  wintest::PumpMessages(50ms);
  // CORNER moves by the full growth, 170 + 20 and 70 + 10. STRIP keeps its place and height and
  // widens to 180 + 20, and STILL, which has no anchor, does not change.
  EXPECT_EQ(set.Find("CORNER")->rect(), (Rect{190, 80, 20, 20}));
  EXPECT_EQ(set.Find("STRIP")->rect(), (Rect{10, 10, 200, 10}));
  EXPECT_EQ(set.Find("STILL")->rect(), (Rect{10, 30, 30, 10}));
  RECT child{};
  GetWindowRect(set.Find("CORNER")->window(), &child);
  // The child window itself has moved as well. The sum works because the main window's client area
  // begins at the window's own corner.
  EXPECT_EQ(child.left, 100 + 190);

  // Moves the main window by (30, -10) and leaves its size alone.
  SetWindowPos(main, nullptr, 130, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  wintest::PumpMessages(50ms);
  RECT docked{}, free{};
  GetWindowRect(set.Find("DOCKED")->window(), &docked);
  GetWindowRect(set.Find("FREE")->window(), &free);
  EXPECT_EQ(docked.left, 130);
  // 200 - 10 = 190, so the move alone counts and the earlier resize did not shift the docked
  // window.
  EXPECT_EQ(docked.top, 190);
  EXPECT_EQ(free.left, 400);
  EXPECT_EQ(free.top, 400);
}

// Two skins with equal object names are loaded side by side, and each docked window must follow
// the main window of its own set.
TEST_F(SkinObjectsTest, EachSetKeepsItsOwnDockingState) {
  constexpr const char* kDockingSkin = R"(
OBJECT MAIN = WINDOW { LEFT = %d ; TOP = 100 ; WIDTH = 100 ; HEIGHT = 50 ; TYPE = CANMOVE ; }
OBJECT DOCKED = WINDOW { LEFT = %d ; TOP = 160 ; WIDTH = 100 ; HEIGHT = 30 ; TYPE = DOCKING ; }
)";
  auto script = [&](int left) {
    char text[512];
    std::snprintf(text, sizeof text, kDockingSkin, left, left);
    return std::string(text);
  };
  SkinSet first(host_);
  SkinSet second(host_);
  // The skin names differ because saved positions are kept by skin name; with one name the two
  // sets would share them.
  ASSERT_TRUE(Load(first, "D1", script(50)));
  ASSERT_TRUE(Load(second, "D2", script(400)));

  // The first set's main window moves; the second set must not take that as
  // where its own main window was.
  SetWindowPos(first.Find("MAIN")->window(), nullptr, 60, 110, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // This is a step of (10, 5). Measured from the other set's main window, now at x = 60, it would
  // count as 410 - 60 = 350 and throw the docked window far to the right.
  SetWindowPos(second.Find("MAIN")->window(), nullptr, 410, 105, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  wintest::PumpMessages(50ms);
  RECT docked{};
  GetWindowRect(second.Find("DOCKED")->window(), &docked);
  EXPECT_EQ(docked.left, 410);
  EXPECT_EQ(docked.top, 165);
  GetWindowRect(first.Find("DOCKED")->window(), &docked);
  EXPECT_EQ(docked.left, 60);
  EXPECT_EQ(docked.top, 170);
}

// Records the messages its window brings, from the first one on.
class RecordingPanel : public SkinPanel {
 public:
  using SkinPanel::SkinPanel;
  std::vector<UINT> seen;
  // Can turn false on the first message alone, when window() is not yet set at that point.
  bool bound_from_the_start = true;
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override {
    // Has to come before the push_back, since an empty list is what marks the first message.
    if (seen.empty() && window() == nullptr) bound_from_the_start = false;
    seen.push_back(message);
    // The base class still does the work and its answer is passed back, as window creation depends
    // on the results of WM_NCCREATE and WM_CREATE.
    return SkinPanel::HandleMessage(message, wparam, lparam);
  }
};

TEST_F(SkinObjectsTest, AnObjectSeesItsWindowBeingCreated) {
  SkinSet set(host_);
  RecordingPanel panel(set, "P", nullptr);
  // Called after construction has finished, so the messages sent during window creation reach the
  // override above. From the SkinPanel constructor they would go to the base version.
  panel.CreateObjectWindow();
  ASSERT_NE(panel.window(), nullptr);
  EXPECT_TRUE(panel.bound_from_the_start);
  // Gives the index of the first such message, or the list's size if it never came. That is why a
  // result below size means the message was seen.
  auto at = [&](UINT message) { return std::find(panel.seen.begin(), panel.seen.end(), message) - panel.seen.begin(); };
  const auto size = static_cast<std::ptrdiff_t>(panel.seen.size());
  ASSERT_FALSE(panel.seen.empty());
  EXPECT_EQ(panel.seen.front(), static_cast<UINT>(WM_NCCREATE));
  EXPECT_LT(at(WM_CREATE), size);
  EXPECT_LT(at(WM_SIZE), size) << "the first size message reaches the object";
  EXPECT_LT(at(WM_NCCREATE), at(WM_CREATE));
  EXPECT_LT(at(WM_CREATE), at(WM_SIZE));
}

// The same CLOSE function hides a side window but asks the host to quit when it belongs to the
// main window.
TEST_F(SkinObjectsTest, WindowButtonsCloseHideAndToggleTheirWindows) {
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, "C", R"(
OBJECT MAIN = WINDOW { LEFT = 100 ; TOP = 100 ; WIDTH = 120 ; HEIGHT = 40 ;
  OBJECT MAINCLOSE = BUTTON { FUNCTION = CLOSE ; LEFT = 0 ; TOP = 0 ; WIDTH = 20 ; HEIGHT = 20 ; }
  OBJECT TOGGLE = BUTTON { FUNCTION = SHOWANDHIDE ; TYPE = DOUBLESTATEBUTTON ; STATE = DOWN ; TARGET = SIDE ;
                           LEFT = 30 ; TOP = 0 ; WIDTH = 20 ; HEIGHT = 20 ; }
}
OBJECT SIDE = WINDOW { LEFT = 100 ; TOP = 200 ; WIDTH = 120 ; HEIGHT = 40 ;
  OBJECT SIDECLOSE = BUTTON { FUNCTION = CLOSE ; LEFT = 0 ; TOP = 0 ; WIDTH = 20 ; HEIGHT = 20 ; }
}
)"));
  HWND side = set.Find("SIDE")->window();
  ASSERT_TRUE(IsWindowVisible(side));
  wintest::Click(set.Find("SIDECLOSE")->window(), {5, 5});
  EXPECT_FALSE(IsWindowVisible(side));
  EXPECT_EQ(host_.quits, 0);
  // The toggle was down; pressing it twice shows the window again.
  wintest::Click(set.Find("TOGGLE")->window(), {5, 5});
  // SIDECLOSE hid the window without changing the toggle, which is still down. The first press
  // puts it up, meaning hide, and nothing changes; the second puts it down and shows the window.
  EXPECT_FALSE(IsWindowVisible(side));
  wintest::Click(set.Find("TOGGLE")->window(), {5, 5});
  EXPECT_TRUE(IsWindowVisible(side));
  // The object's own record must agree with the real window.
  EXPECT_TRUE(set.Find("SIDE")->visible());
  // Closing the main window, by button or from the system menu, ends the program.
  wintest::Click(set.Find("MAINCLOSE")->window(), {5, 5});
  EXPECT_EQ(host_.quits, 1);
  SendMessageA(set.Find("MAIN")->window(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(host_.quits, 2);
  // SC_CLOSE on a side window just hides it, so the quit count stays at 2.
  SendMessageA(side, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindowVisible(side));
  EXPECT_EQ(host_.quits, 2);
}

TEST_F(SkinObjectsTest, ANamedPopupWindowOpensBesideTheCursor) {
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, "N", R"(OBJECT MAIN = WINDOW { LEFT = 10 ; TOP = 10 ; WIDTH = 50 ; HEIGHT = 50 ; }
OBJECT PLAYLIST = WINDOW { LEFT = 0 ; TOP = 0 ; WIDTH = 100 ; HEIGHT = 60 ; TYPE = POPUP ; })"));
  const int sw = GetSystemMetrics(SM_CXSCREEN);
  const int sh = GetSystemMetrics(SM_CYSCREEN);
  // Right of and below the centre: the bottom-right corner goes to the cursor.
  SetCursorPos(sw - 200, sh - 100);
  // The popup is 100 x 60, so its left edge is sw - 200 - 100 = sw - 300 and its top sh - 100 - 60
  // = sh - 160. The script's own LEFT and TOP of 0 do not decide the place.
  ASSERT_TRUE(set.OpenNamedWindow("PLAYLIST"));
  RECT r{};
  GetWindowRect(set.Find("PLAYLIST")->window(), &r);
  EXPECT_EQ(r.left, sw - 300);
  EXPECT_EQ(r.top, sh - 160);
  EXPECT_TRUE(IsWindowVisible(set.Find("PLAYLIST")->window()));
  // An unknown name is reported by the return value.
  EXPECT_FALSE(set.OpenNamedWindow("NOSUCH"));
}

TEST_F(SkinObjectsTest, TheObjectListStopsAt512) {
  std::string script = "OBJECT MAIN = WINDOW { WIDTH = 10 ; HEIGHT = 10 ;\n";
  // Each panel gets its own function name, so FindCommandObject can tell which of them made it
  // into the list.
  for (int i = 0; i < 520; ++i) script += "OBJECT P" + std::to_string(i) + " = PANEL { FUNCTION = F" + std::to_string(i) + " ; }\n";
  script += "}";
  SkinSet set(host_);
  // Going past the limit does not make the load fail.
  ASSERT_TRUE(Load(set, "MANY", script));
  EXPECT_EQ(set.count(), kMaxObjects);
  // MAIN takes the first of the 512 places, which leaves 511 for F0 to F510.
  EXPECT_NE(set.FindCommandObject("F510"), nullptr);
  EXPECT_EQ(set.FindCommandObject("F511"), nullptr);  // built but beyond the list
  set.BroadcastCommand(true, "F511", 1, 1);          // reaches nothing, harms nothing
}

TEST_F(SkinObjectsTest, DeliveredSkinsLoad) {
  SkinSet set(host_);
  const std::string skins = std::string(MELODECK_PROGRAM_DIR) + "/SKIN/";
  SkinObject* main = nullptr;
  SkinObject* console = nullptr;
  // Reads two skins into one set; the last argument receives each skin's window.
  ASSERT_TRUE(set.ReadSkin(skins, "DEFAULT", &main));
  ASSERT_TRUE(set.ReadSkin(skins, "CONSOLE", &console));
  ASSERT_NE(main, nullptr);
  ASSERT_NE(console, nullptr);
  // Reading the second skin must not replace the main window set by the first.
  EXPECT_EQ(set.main_window(), main);
  EXPECT_NE(set.Find("PLAYBUTTON"), nullptr);
  EXPECT_TRUE(IsWindowVisible(main->window()));
  wintest::PumpMessages(500ms);
  const std::string shot = std::string(MELODECK_TEST_TMP_DIR) + "/skin_objects_default.bmp";
  EXPECT_TRUE(wintest::SaveBitmap(wintest::CaptureScreen(), shot));
  // The main window shows its picture, not an empty box.
  const Rect r = main->rect();
  wintest::Pixels client = wintest::CaptureClient(main->window());
  // Looks at every fourth pixel across and down and asks that more than half of those samples are
  // not black. A 400 x 200 window has 100 * 50 = 5000 samples, so over 2500 must have colour.
  int coloured = 0;
  for (int y = 0; y < client.height; y += 4)
    for (int x = 0; x < client.width; x += 4) coloured += client.At(x, y) != 0 ? 1 : 0;
  EXPECT_GT(coloured, (r.width / 4) * (r.height / 4) / 2);
}

TEST_F(SkinObjectsTest, SkinSlotsFallBackAndSwitchOffWhatCannotBeRead) {
  const std::string window = "OBJECT MAIN = WINDOW { WIDTH = 20 ; HEIGHT = 20 ; }";
  CreateDirectoryA(Path("DEFAULT").c_str(), nullptr);
  WriteText(Path("DEFAULT\\UI.TXT"), window);
  CreateDirectoryA(Path("EXTRA").c_str(), nullptr);
  WriteText(Path("EXTRA\\UI.TXT"), "OBJECT SIDE = WINDOW { WIDTH = 20 ; HEIGHT = 20 ; }");
  // Slot 0 names a missing skin, slot 1 one without UI.TXT, slot 2 a good one.
  melodeck::ReadTextSetting("PL", "Skin0", "GONE", true);
  melodeck::ReadTextSetting("PL", "Skin1", "NOWHERE", true);
  melodeck::ReadTextSetting("PL", "Skin2", "EXTRA", true);
  SkinSet set(host_);
  std::array<SkinObject*, kSkinSlots> slots{};
  // The load counts as successful although slot 1 has no skin, because slot 0 could fall back to
  // DEFAULT.
  EXPECT_TRUE(LoadSkinSlots(set, dir_ + "\\", slots));
  // The outcome is written back to the settings: slot 0 now names the skin it fell back to, and
  // "." marks a slot that is switched off, including slot 3, which this test never set.
  EXPECT_EQ(melodeck::ReadTextSetting("PL", "Skin0", "", false), "DEFAULT");
  EXPECT_EQ(melodeck::ReadTextSetting("PL", "Skin1", "", false), ".");
  EXPECT_EQ(melodeck::ReadTextSetting("PL", "Skin3", "", false), ".");
  ASSERT_NE(slots[0], nullptr);
  EXPECT_EQ(slots[0]->name(), "MAIN");
  EXPECT_EQ(slots[1], nullptr);
  ASSERT_NE(slots[2], nullptr);
  EXPECT_EQ(slots[2]->name(), "SIDE");
  EXPECT_EQ(set.main_window(), slots[0]);
  // The fallback to DEFAULT adds no second text for slot 0, and slot 3, naming no skin, has none.
  EXPECT_EQ(host_.startup_texts, (std::vector<std::string>{"Loading Skin0...", "Loading Skin1...", "Loading Skin2..."}));
}

// The scratch directory holds no DEFAULT either, so the fallback for slot 0 fails too. The load
// then returns false and leaves the set empty.
TEST_F(SkinObjectsTest, NoSkinAtAllMakesNoMainWindow) {
  SkinSet set(host_);
  std::array<SkinObject*, kSkinSlots> slots{};
  EXPECT_FALSE(LoadSkinSlots(set, dir_ + "\\", slots));
  EXPECT_EQ(set.count(), 0u);
}

}  // namespace
}  // namespace melodeck::skin
