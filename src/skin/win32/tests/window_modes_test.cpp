// The modes of skin windows with real windows: desktop bar, full screen,
// auto-hide, pop-up, system commands. The shell's bar messages and display
// mode changes go to a fake that plays the shell, since Wine has neither.
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings/settings_store.h"
#include "skin/win32/tests/skin_test_support.h"
#include "testing/wintest.h"

#include <shlobj.h>

namespace melodeck::skin {
namespace {

using namespace std::chrono_literals;
using namespace melodeck::skin::skintest;

Size Screen() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

// GetWindowRect reports right and bottom edges, so they are turned into a width and height here;
// an expected Rect in these tests reads left, top, width, height in screen pixels. A failed call
// leaves r zeroed and yields an empty rectangle.
Rect WindowRect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Asks the system for the style bit. The tests compare it with always_on_top(), the window
// object's own record, since one could change without the other.
bool Topmost(HWND window) { return (GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

// Plays the shell, the display, the cursor and the auto-hide clock: records
// what the windows ask, answers from a taskbar the test places, and ticks only
// when the test says.
class FakeShell : public WindowModeServices {
 public:
  // One question to the shell, kept as asked: the proposal is stored before answer has altered it.
  struct Query {
    BarEdge edge;
    Rect proposal;
  };
  // When set, RegisterBar turns windows away, as a shell does that will not take a bar.
  bool refuse = false;
  Rect taskbar;
  // The shell's answer to a proposal; the proposal itself by default.
  std::function<Rect(BarEdge, const Rect&)> answer;
  // Windows holding a bar right now. A window registered twice would stand here twice, so
  // comparing with a one-element vector also catches a double registration.
  std::vector<HWND> bars;
  UINT callback = 0;
  std::vector<Query> queries;
  // Rectangles the windows settled on after the shell's answer, in order; queries holds what they
  // had asked for before it.
  std::vector<Rect> claims;
  std::vector<Size> display_modes;

  // The default taskbar lies along the bottom edge, 28 pixels high, which sends a new bar to the
  // top of the screen.
  FakeShell() {
    const Size s = Screen();
    taskbar = {0, s.height - 28, s.width, 28};
  }

  bool RegisterBar(HWND window, UINT callback_message) override {
    // Stored ahead of the refusal check, so the message number is known even when registration
    // fails.
    callback = callback_message;
    if (refuse) return false;
    bars.push_back(window);
    return true;
  }
  void RemoveBar(HWND window) override { std::erase(bars, window); }
  Rect QueryBarPosition(HWND, BarEdge edge, const Rect& proposal) override {
    queries.push_back({edge, proposal});
    return answer ? answer(edge, proposal) : proposal;
  }
  void SetBarPosition(HWND, BarEdge, const Rect& bar) override { claims.push_back(bar); }
  Rect TaskbarRect() override { return taskbar; }
  // Only notes the request. The real screen keeps its size, so Screen() gives the same answer
  // before, during and after full screen.
  void ChangeDisplayMode(int width, int height) override { display_modes.push_back({width, height}); }

  // The real cursor unless the test placed one.
  std::optional<Point> cursor;
  std::vector<HWND> ticking;
  Point CursorPosition() override {
    if (cursor) return *cursor;
    const POINT p = forms::CursorPosition();
    return {p.x, p.y};
  }
  void StartAutoHideTicks(HWND window) override {
    // A window that starts its ticks twice is listed once, so it still gets a single WM_TIMER per
    // Tick.
    if (std::find(ticking.begin(), ticking.end(), window) == ticking.end()) ticking.push_back(window);
  }
  void StopAutoHideTicks(HWND window) override { std::erase(ticking, window); }
  // One auto-hide tick of every ticking window.
  void Tick() {
    // Walks a copy because a window may start or stop its ticks while handling the message, which
    // would invalidate iterators into ticking. SendMessageA returns after the handler has run, so
    // a test can check the outcome right after Tick.
    for (HWND window : std::vector<HWND>(ticking)) SendMessageA(window, WM_TIMER, kAutoHideTimer, 0);
  }
};

class DropHost : public TestHost {
 public:
  std::vector<std::string> dropped;
  void DropFiles(HDROP drop) override {
    char name[MAX_PATH];
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      // The call returns the length copied, so a name that could not be fetched is left out
      // instead of adding stale buffer contents.
      if (DragQueryFileA(drop, i, name, sizeof name)) dropped.emplace_back(name);
    }
    // Frees the memory behind the drop handle, so whoever sent WM_DROPFILES must not free it
    // again.
    DragFinish(drop);
  }
};

class WindowModesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = wintest::ScratchDirectory(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  std::string Path(const std::string& file) const { return dir_ + "\\" + file; }
  // Writes the script as the skin's UI.TXT and reads it back through the set. The result of
  // CreateDirectoryA is ignored because the directory may already exist, as when a test loads the
  // same skin again. The skin name is also part of the saved setting names, such as
  // Save_H_BAR_Left, so each test uses a name of its own.
  bool Load(SkinSet& set, const std::string& skin, const std::string& script) {
    CreateDirectoryA(Path(skin).c_str(), nullptr);
    WriteText(Path(skin + "\\UI.TXT"), script);
    return set.ReadSkin(dir_ + "\\", skin);
  }
  // The cast relies on the kind check before it. An unknown name or another kind of object gives
  // null, and the tests use the result unchecked, so the name must match a WINDOW in the script.
  SkinWindow* Window(SkinSet& set, const std::string& name) {
    SkinObject* o = set.Find(name);
    return o && o->kind() == ObjectKind::Window ? static_cast<SkinWindow*>(o) : nullptr;
  }

  // Declared first, so destroyed last of these members. Each SkinSet is local to a test body and
  // is gone before host_ and shell_, which it refers to, and before this cleanup ends.
  wintest::ScopedRegistryCleanup registry_;
  std::string dir_;
  DropHost host_;
  FakeShell shell_;
};

// BAR's place, 100, 200, 120 x 30, is what the tests expect back after bar mode. Only the first
// test writes face.bmp; the others still expect the skin to load without it.
constexpr const char* kBarSkin = R"(
OBJECT MAIN = WINDOW { LEFT = 10 ; TOP = 10 ; WIDTH = 60 ; HEIGHT = 40 ; }
OBJECT BAR = WINDOW { LEFT = 100 ; TOP = 200 ; WIDTH = 120 ; HEIGHT = 30 ; TYPE = BITMAP | CANLIRABAR | CANMOVE ;
                      BITMAP_DEFAULT = face.bmp ; }
)";

TEST_F(WindowModesTest, BarTakesAScreenEdgeAndGivesEverythingBack) {
  CreateDirectoryA(Path("B").c_str(), nullptr);
  // A 100 x 30 red face: narrower than the window, so a BITMAP window shows black beyond it.
  WriteBitmap(Path("B\\face.bmp"), 100, 30, [](int, int) { return 0xFF0000u; });
  SkinSet set(host_, &shell_);
  ASSERT_TRUE(Load(set, "B", kBarSkin));
  SkinWindow* bar = Window(set, "BAR");
  HWND w = bar->window();
  // Styles before bar mode, the reference for the comparison after leaving it.
  const LONG_PTR style = GetWindowLongPtrA(w, GWL_STYLE);
  const LONG_PTR ex_style = GetWindowLongPtrA(w, GWL_EXSTYLE);
  const Size screen = Screen();

  bar->SetLiraBar(true);
  EXPECT_EQ(shell_.bars, std::vector<HWND>{w});
  EXPECT_EQ(shell_.callback, 1345u);
  ASSERT_EQ(shell_.queries.size(), 1u);
  EXPECT_EQ(shell_.queries[0].edge, BarEdge::Top) << "the taskbar is at the bottom";
  // The window proposes the full screen width but keeps its own height of 30 as the thickness.
  EXPECT_EQ(shell_.queries[0].proposal, (Rect{0, 0, screen.width, 30}));
  EXPECT_EQ(WindowRect(w), (Rect{0, 0, screen.width, 30}));
  EXPECT_EQ(bar->rect(), (Rect{0, 0, screen.width, 30}));
  // The system adds clipping of siblings to every top-level window.
  EXPECT_EQ(GetWindowLongPtrA(w, GWL_STYLE) & ~(WS_VISIBLE | WS_CLIPSIBLINGS), WS_POPUP);
  EXPECT_EQ(GetWindowLongPtrA(w, GWL_EXSTYLE) & (WS_EX_TOOLWINDOW | WS_EX_ACCEPTFILES),
            WS_EX_TOOLWINDOW | WS_EX_ACCEPTFILES);
  EXPECT_TRUE(Topmost(w));
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_TRUE(bar->always_on_top());
  EXPECT_EQ(bar->mode(), WindowMode::Bar);
  {
    // Samples the middle row at three places: x = 50 is on the 100 pixel face, x = 110 is past the
    // face but inside the window's 120, and the last column exists only because the bar was
    // stretched to the screen.
    const Rendered pixels(*bar);
    EXPECT_EQ(pixels.At(50, 15), 0xFF0000u);
    EXPECT_EQ(pixels.At(110, 15), 0u) << "background of a BITMAP bar";
    EXPECT_EQ(pixels.At(screen.width - 1, 15), 0u) << "beyond the window's own width";
  }

  bar->SetLiraBar(false);
  EXPECT_TRUE(shell_.bars.empty());
  EXPECT_EQ(WindowRect(w), (Rect{100, 200, 120, 30}));
  // Visibility is masked out here and checked on its own below; the topmost bit of the extended
  // style is treated the same way.
  EXPECT_EQ(GetWindowLongPtrA(w, GWL_STYLE) & ~WS_VISIBLE, style & ~WS_VISIBLE);
  EXPECT_EQ(GetWindowLongPtrA(w, GWL_EXSTYLE) & ~WS_EX_TOPMOST, ex_style & ~WS_EX_TOPMOST);
  EXPECT_FALSE(Topmost(w));
  EXPECT_FALSE(bar->always_on_top());
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_EQ(bar->mode(), WindowMode::Normal);
}

TEST_F(WindowModesTest, BarEdgeAndLengthFollowTheTaskbar) {
  const Size s = Screen();
  // One taskbar position with the edge and rectangle it should lead to. The bar goes to the top
  // only when the taskbar is at the bottom. Beside a vertical taskbar it is shortened by the
  // taskbar's width less 2: with 60 pixels on the left it starts at 58 and is 58 narrower than the
  // screen, so the two overlap by 2 pixels.
  struct Case {
    const char* where;
    Rect taskbar;
    BarEdge edge;
    Rect bar;
  };
  const Case cases[] = {
      {"bottom", {0, s.height - 28, s.width, 28}, BarEdge::Top, {0, 0, s.width, 30}},
      {"top", {0, 0, s.width, 28}, BarEdge::Bottom, {0, s.height - 30, s.width, 30}},
      {"left", {0, 0, 60, s.height}, BarEdge::Bottom, {58, s.height - 30, s.width - 58, 30}},
      {"right", {s.width - 60, 0, 60, s.height}, BarEdge::Bottom, {0, s.height - 30, s.width - 58, 30}},
  };
  SkinSet set(host_, &shell_);
  ASSERT_TRUE(Load(set, "E", kBarSkin));
  SkinWindow* bar = Window(set, "BAR");
  // The same window goes through each case in turn, so the loop also shows that repeated entering
  // and leaving does not shift the normal place.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    shell_.taskbar = c.taskbar;
    // Drops the query of the previous case so that the count and queries[0] belong to this one.
    shell_.queries.clear();
    bar->SetLiraBar(true);
    ASSERT_EQ(shell_.queries.size(), 1u);
    EXPECT_EQ(shell_.queries[0].edge, c.edge);
    EXPECT_EQ(bar->bar_edge(), c.edge);
    EXPECT_EQ(WindowRect(bar->window()), c.bar);
    bar->SetLiraBar(false);
    EXPECT_EQ(WindowRect(bar->window()), (Rect{100, 200, 120, 30}));
  }
}

// Whatever the real shell makes of the bar messages, leaving bar mode gives the
// window back its place and styles.
TEST_F(WindowModesTest, RealShellBarLeavesTheWindowAsItWas) {
  SkinSet set(host_);  // the desktop's own services
  ASSERT_TRUE(Load(set, "Z", kBarSkin));
  SkinWindow* bar = Window(set, "BAR");
  HWND w = bar->window();
  const LONG_PTR style = GetWindowLongPtrA(w, GWL_STYLE);
  const LONG_PTR ex_style = GetWindowLongPtrA(w, GWL_EXSTYLE);
  bar->SetLiraBar(true);
  // Registration is not asserted here because it depends on the desktop the test runs on; the mode
  // changes either way.
  EXPECT_EQ(bar->mode(), WindowMode::Bar);
  bar->SetLiraBar(false);
  EXPECT_EQ(bar->mode(), WindowMode::Normal);
  EXPECT_FALSE(bar->bar_registered());
  EXPECT_EQ(WindowRect(w), (Rect{100, 200, 120, 30}));
  EXPECT_EQ(GetWindowLongPtrA(w, GWL_STYLE) & ~WS_VISIBLE, style & ~WS_VISIBLE);
  EXPECT_EQ(GetWindowLongPtrA(w, GWL_EXSTYLE), ex_style);
}

TEST_F(WindowModesTest, BarKeepsItsThicknessWhenTheShellSqueezesIt) {
  const Size s = Screen();
  // Another bar holds the top 20 pixels: the shell moves ours below it and cuts it to 12.
  shell_.answer = [](BarEdge, const Rect& p) { return Rect{p.left, 20, p.width, 12}; };
  SkinSet set(host_, &shell_);
  ASSERT_TRUE(Load(set, "Q", kBarSkin));
  SkinWindow* bar = Window(set, "BAR");
  bar->SetLiraBar(true);
  ASSERT_EQ(shell_.claims.size(), 1u);
  // The shell's answer is 0, 20 with height 12. The window accepts the position but puts its own
  // 30 back as the height before claiming the place.
  EXPECT_EQ(shell_.claims[0], (Rect{0, 20, s.width, 30}));
  EXPECT_EQ(WindowRect(bar->window()), (Rect{0, 20, s.width, 30}));
}

TEST_F(WindowModesTest, BarAnswersTheShellsNotifications) {
  const Size s = Screen();
  SkinSet set(host_, &shell_);
  ASSERT_TRUE(Load(set, "N", kBarSkin));
  SkinWindow* bar = Window(set, "BAR");
  HWND w = bar->window();
  bar->SetLiraBar(true);
  ASSERT_EQ(WindowRect(w).top, 0);

  // The taskbar went to the top: the bar moves to the bottom.
  shell_.taskbar = {0, 0, s.width, 28};
  // The message carries no position: the window has to ask for the taskbar again and work out its
  // edge anew. It is handled before SendMessageA returns.
  SendMessageA(w, shell_.callback, ABN_POSCHANGED, 0);
  EXPECT_EQ(WindowRect(w), (Rect{0, s.height - 30, s.width, 30}));
  EXPECT_TRUE(Topmost(w));

  // The last parameter tells whether a full-screen program opened (TRUE) or closed (FALSE); the
  // bar gives up the topmost layer in between.
  SendMessageA(w, shell_.callback, ABN_FULLSCREENAPP, TRUE);
  EXPECT_FALSE(Topmost(w)) << "a full-screen program opened";
  SendMessageA(w, shell_.callback, ABN_FULLSCREENAPP, FALSE);
  EXPECT_TRUE(Topmost(w));
  SendMessageA(w, shell_.callback, ABN_FULLSCREENAPP, TRUE);
  // Brings the topmost layer back although no closing notification followed the last opening one.
  SendMessageA(w, shell_.callback, ABN_WINDOWARRANGE, 0);
  EXPECT_TRUE(Topmost(w));

  // After the bar is gone, notifications change nothing.
  bar->SetLiraBar(false);
  // The fake taskbar is still at the top, so a window that handled this as a bar would jump to the
  // bottom edge instead of staying at 100, 200.
  SendMessageA(w, shell_.callback, ABN_POSCHANGED, 0);
  EXPECT_EQ(WindowRect(w), (Rect{100, 200, 120, 30}));
}

TEST_F(WindowModesTest, RefusedBarLeavesTheWindowHiddenWithItsOwnStyles) {
  shell_.refuse = true;
  SkinSet set(host_, &shell_);
  ASSERT_TRUE(Load(set, "R", kBarSkin));
  SkinWindow* bar = Window(set, "BAR");
  HWND w = bar->window();
  const LONG_PTR style = GetWindowLongPtrA(w, GWL_STYLE) & ~WS_VISIBLE;
  bar->SetLiraBar(true);
  EXPECT_FALSE(IsWindowVisible(w));
  EXPECT_FALSE(bar->bar_registered());
  // Mode and registration are separate states: after a refusal the window counts as a bar without
  // holding one, and SetLiraBar(false) must still bring it back to Normal.
  EXPECT_EQ(bar->mode(), WindowMode::Bar);
  EXPECT_EQ(GetWindowLongPtrA(w, GWL_STYLE) & ~WS_VISIBLE, style);
  // The tool window style belongs to a working bar, so a refused one must not be left with it.
  EXPECT_EQ(GetWindowLongPtrA(w, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
  bar->SetLiraBar(false);
  EXPECT_EQ(bar->mode(), WindowMode::Normal);
}

TEST_F(WindowModesTest, HiddenBarComesBackAsABarAndSurvivesARestart) {
  const Size s = Screen();
  {
    SkinSet set(host_, &shell_);
    ASSERT_TRUE(Load(set, "H", kBarSkin));
    SkinWindow* bar = Window(set, "BAR");
    HWND w = bar->window();
    bar->SetLiraBar(true);
    bar->HideObject();
    EXPECT_TRUE(shell_.bars.empty()) << "hiding leaves bar mode";
    EXPECT_FALSE(IsWindowVisible(w));
    // Hiding ends the bar, so the mode to return to is kept apart from the current one. ShowObject
    // uses it and sets it back to Normal.
    EXPECT_EQ(bar->remembered_mode(), WindowMode::Bar);
    // By now the window is no longer a bar; storing the current mode a second time would overwrite
    // the remembered one.
    bar->HideObject();
    EXPECT_EQ(bar->remembered_mode(), WindowMode::Bar) << "hiding again forgets nothing";
    bar->ShowObject();
    EXPECT_EQ(shell_.bars, std::vector<HWND>{w});
    EXPECT_EQ(WindowRect(w), (Rect{0, 0, s.width, 30}));
    EXPECT_EQ(bar->remembered_mode(), WindowMode::Normal);
    // Destroyed as a bar: the bar goes, the place before it is kept.
  }
  EXPECT_TRUE(shell_.bars.empty());
  // The default of -1 would show up if the destroyed set had saved nothing.
  EXPECT_EQ(ReadIntSetting("PL", "Save_H_BAR_EX", -1, false), 3);
  // The saved corner is the one from before bar mode, not the bar's 0, 0; otherwise the next start
  // would lose the normal place.
  EXPECT_EQ(ReadIntSetting("PL", "Save_H_BAR_Left", -1, false), 100);
  EXPECT_EQ(ReadIntSetting("PL", "Save_H_BAR_Top", -1, false), 200);

  // Saved as a bar and visible: a bar from the start.
  {
    SkinSet set(host_, &shell_);
    ASSERT_TRUE(Load(set, "H", kBarSkin));
    SkinWindow* bar = Window(set, "BAR");
    EXPECT_TRUE(bar->bar_registered());
    EXPECT_EQ(WindowRect(bar->window()), (Rect{0, 0, s.width, 30}));
    bar->SetLiraBar(false);
    EXPECT_EQ(WindowRect(bar->window()), (Rect{100, 200, 120, 30}));
  }
  // Saved as a bar but hidden: hidden at the start, a bar when first shown.
  ReadIntSetting("PL", "Save_H_BAR_EX", 3, true);
  ReadIntSetting("PL", "Save_H_BAR_Visible", 0, true);
  {
    SkinSet set(host_, &shell_);
    ASSERT_TRUE(Load(set, "H", kBarSkin));
    SkinWindow* bar = Window(set, "BAR");
    EXPECT_FALSE(IsWindowVisible(bar->window()));
    EXPECT_FALSE(bar->bar_registered());
    bar->ShowObject();
    EXPECT_TRUE(bar->bar_registered());
    EXPECT_EQ(bar->mode(), WindowMode::Bar);
    EXPECT_EQ(WindowRect(bar->window()), (Rect{0, 0, s.width, 30}));
  }
  // The window was shown before the set went away, so the 0 written above has been replaced.
  EXPECT_EQ(ReadIntSetting("PL", "Save_H_BAR_Visible", -1, false), 1);
}

// VIDEO is always on top so that losing and regaining that layer can be seen; PLAIN allows full
// screen but names no size for it.
constexpr const char* kFullScreenSkin = R"(
OBJECT MAIN = WINDOW { LEFT = 10 ; TOP = 10 ; WIDTH = 60 ; HEIGHT = 40 ; }
OBJECT VIDEO = WINDOW { LEFT = 150 ; TOP = 120 ; WIDTH = 200 ; HEIGHT = 100 ; FULLSCREEN = 640 , 480 ;
                        TYPE = CANFULLSCREEN | CANSIZE | ALWAYSONTOP ; }
OBJECT PLAIN = WINDOW { LEFT = 150 ; TOP = 300 ; WIDTH = 200 ; HEIGHT = 100 ; TYPE = CANFULLSCREEN ; }
)";

TEST_F(WindowModesTest, FullScreenChangesTheDisplayAndRestoresIt) {
  const Size s = Screen();
  SkinSet set(host_, &shell_);
  ASSERT_TRUE(Load(set, "F", kFullScreenSkin));
  SkinWindow* video = Window(set, "VIDEO");
  HWND w = video->window();
  ASSERT_TRUE(Topmost(w));

  video->SetFullScreen(true);
  EXPECT_EQ(shell_.display_modes, std::vector<Size>{(Size{640, 480})});
  // The size comes from the skin's FULLSCREEN entry, not from the screen, which the fake has not
  // really changed.
  EXPECT_EQ(WindowRect(w), (Rect{0, 0, 640, 480}));
  EXPECT_FALSE(Topmost(w));
  EXPECT_FALSE(video->always_on_top());
  EXPECT_EQ(video->mode(), WindowMode::FullScreen);

  video->SetFullScreen(false);
  // Leaving asks for the size the screen had before. That is the second request, and the count of
  // 2 checked below shows that nothing further was sent.
  EXPECT_EQ(shell_.display_modes.back(), s);
  EXPECT_EQ(WindowRect(w), (Rect{150, 120, 200, 100}));
  EXPECT_TRUE(Topmost(w));
  EXPECT_TRUE(video->always_on_top());
  EXPECT_EQ(video->mode(), WindowMode::Normal);
  EXPECT_TRUE(IsWindowVisible(w));

  // Leaving a mode the window is not in touches no display.
  video->SetFullScreen(false);
  EXPECT_EQ(shell_.display_modes.size(), 2u);

  // Without a FULLSCREEN size nothing changes.
  SkinWindow* plain = Window(set, "PLAIN");
  plain->SetFullScreen(true);
  EXPECT_EQ(plain->mode(), WindowMode::Normal);
  EXPECT_EQ(WindowRect(plain->window()), (Rect{150, 300, 200, 100}));
  EXPECT_EQ(shell_.display_modes.size(), 2u);
}

TEST_F(WindowModesTest, HiddenFullScreenWindowComesBackNormal) {
  const Size s = Screen();
  {
    SkinSet set(host_, &shell_);
    ASSERT_TRUE(Load(set, "G", kFullScreenSkin));
    SkinWindow* video = Window(set, "VIDEO");
    video->SetFullScreen(true);
    video->MinimizeObject();
    EXPECT_EQ(shell_.display_modes.back(), s) << "minimising gives the display back";
    EXPECT_TRUE(IsIconic(video->window()));
    video->ShowObject();
    // Unlike a bar, full screen is not resumed when the window is shown again.
    EXPECT_EQ(video->mode(), WindowMode::Normal);
    EXPECT_EQ(WindowRect(video->window()), (Rect{150, 120, 200, 100}));

    // Destroyed in full screen: the display is restored, the window's own place saved.
    video->SetFullScreen(true);
    // Cleared so that the one entry found after the block can come only from destroying the set.
    shell_.display_modes.clear();
  }
  EXPECT_EQ(shell_.display_modes, std::vector<Size>{s});
  EXPECT_EQ(ReadIntSetting("PL", "Save_G_VIDEO_EX", -1, false), 5);
  EXPECT_EQ(ReadIntSetting("PL", "Save_G_VIDEO_Left", -1, false), 150);
  EXPECT_EQ(ReadIntSetting("PL", "Save_G_VIDEO_Width", -1, false), 200);
}

// Both hiding and returning take two ticks in a row with the cursor in the right place, so a
// cursor just passing by has no effect. The steps build on each other: ticks spent away while the
// popup is open still count once it closes.
TEST_F(WindowModesTest, AutoHideHidesAfterTheCursorLeftAndReturnsInACorner) {
  const Size s = Screen();
  SkinSet set(host_, &shell_);
  ASSERT_TRUE(Load(set, "A", R"(
OBJECT MAIN = WINDOW { LEFT = 10 ; TOP = 10 ; WIDTH = 60 ; HEIGHT = 40 ; }
OBJECT SHY = WINDOW { LEFT = 200 ; TOP = 200 ; WIDTH = 150 ; HEIGHT = 80 ; TYPE = AUTOHIDE ; }
)"));
  SkinWindow* main = Window(set, "MAIN");
  SkinWindow* shy = Window(set, "SHY");
  HWND w = shy->window();
  EXPECT_EQ(shy->mode(), WindowMode::AutoHide);
  EXPECT_TRUE(Topmost(w));
  EXPECT_TRUE(shy->always_on_top());

  ASSERT_EQ(shell_.ticking, std::vector<HWND>{w});

  // Inside SHY, which covers 200 to 350 across and 200 to 280 down.
  shell_.cursor = Point{250, 250};
  shell_.Tick();
  shell_.Tick();
  EXPECT_TRUE(IsWindowVisible(w)) << "the cursor is inside";

  // A popup is open: the window stays however long the cursor is away.
  main->SetPopupOpen(true);
  shell_.cursor = Point{600, 500};
  for (int i = 0; i < 4; ++i) shell_.Tick();
  EXPECT_TRUE(IsWindowVisible(w));
  main->SetPopupOpen(false);

  shell_.Tick();
  EXPECT_FALSE(IsWindowVisible(w)) << "the cursor was away at the tick before too";
  EXPECT_FALSE(shy->visible());

  // The cursor must rest in a corner for a tick before the window comes back.
  shell_.cursor = Point{s.width - 1, 0};
  shell_.Tick();
  EXPECT_FALSE(IsWindowVisible(w));
  shell_.Tick();
  EXPECT_TRUE(IsWindowVisible(w));
  // The window returns in the corner where the cursor rests, here the top right one, with its
  // right edge on the screen's edge, and not at its old 200, 200.
  EXPECT_EQ(WindowRect(w), (Rect{s.width - 150, 0, 150, 80}));
  EXPECT_TRUE(Topmost(w));

  // Off: the window stays wherever the cursor goes, and loses the topmost layer it had only for auto-hide.
  shy->SetAutoHide(false);
  EXPECT_TRUE(shell_.ticking.empty());
  EXPECT_EQ(shy->mode(), WindowMode::Normal);
  EXPECT_FALSE(Topmost(w));
  EXPECT_FALSE(shy->always_on_top());
  shell_.cursor = Point{600, 500};
  shell_.Tick();
  shell_.Tick();
  EXPECT_TRUE(IsWindowVisible(w));
}

TEST_F(WindowModesTest, LeavingAutoHideWhenNotInItKeepsAlwaysOnTop) {
  SkinSet set(host_, &shell_);
  ASSERT_TRUE(Load(set, "K", R"(
OBJECT MAIN = WINDOW { LEFT = 10 ; TOP = 10 ; WIDTH = 60 ; HEIGHT = 40 ; TYPE = ALWAYSONTOP ; })"));
  SkinWindow* main = Window(set, "MAIN");
  // Auto-hide was never on, so this call must not strip the topmost layer that the skin itself
  // asked for.
  main->SetAutoHide(false);
  EXPECT_TRUE(main->always_on_top());
  EXPECT_TRUE(Topmost(main->window()));
  main->SetAutoHide(true);
  // Leaving auto-hide restores the earlier setting. MAIN was on top before and stays so, whereas a
  // window raised just for auto-hide drops back.
  main->SetAutoHide(false);
  EXPECT_TRUE(main->always_on_top());
  EXPECT_TRUE(Topmost(main->window()));

  main->SetAlwaysOnTop(false);
  EXPECT_FALSE(Topmost(main->window()));
  EXPECT_EQ(WindowRect(main->window()), (Rect{10, 10, 60, 40})) << "no move";
  main->SetAlwaysOnTop(true);
  EXPECT_TRUE(Topmost(main->window()));
}

TEST_F(WindowModesTest, PopupWindowsGoAwayWhenAnotherWindowIsActivated) {
  SkinSet set(host_, &shell_);
  ASSERT_TRUE(Load(set, "P", R"(
OBJECT MAIN = WINDOW { LEFT = 10 ; TOP = 10 ; WIDTH = 60 ; HEIGHT = 40 ; TYPE = POPUP ; }
OBJECT SIDE = WINDOW { LEFT = 100 ; TOP = 100 ; WIDTH = 60 ; HEIGHT = 40 ; TYPE = POPUP ; }
)"));
  SkinWindow* main = Window(set, "MAIN");
  SkinWindow* side = Window(set, "SIDE");
  EXPECT_TRUE(Topmost(side->window())) << "a pop-up is topmost while shown";
  // A plain window outside the skin, there to take the activation away from the pop-ups.
  HWND other = CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 400, 400, 50, 50, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(other, nullptr);

  SetForegroundWindow(side->window());
  // Lets the activation messages be handled first; the pop-up has to be active before it can lose
  // activation.
  wintest::PumpMessages(50ms);
  SetForegroundWindow(other);
  EXPECT_TRUE(wintest::WaitUntil([&] { return !IsWindowVisible(side->window()); }, 2s));
  // A side window is hidden outright, while the main window below is minimised.
  EXPECT_FALSE(IsIconic(side->window()));
  EXPECT_FALSE(Topmost(side->window()));

  SetForegroundWindow(main->window());
  wintest::PumpMessages(50ms);
  SetForegroundWindow(other);
  EXPECT_TRUE(wintest::WaitUntil([&] { return IsIconic(main->window()) != FALSE; }, 2s)) << "the main window minimises";
  EXPECT_FALSE(main->visible());
  DestroyWindow(other);
}

TEST_F(WindowModesTest, SystemCommandsMinimiseRestoreAndClose) {
  SkinSet set(host_, &shell_);
  ASSERT_TRUE(Load(set, "S", R"(
OBJECT MAIN = WINDOW { LEFT = 10 ; TOP = 10 ; WIDTH = 60 ; HEIGHT = 40 ; }
OBJECT SIDE = WINDOW { LEFT = 100 ; TOP = 100 ; WIDTH = 60 ; HEIGHT = 40 ; }
)"));
  SkinWindow* main = Window(set, "MAIN");
  SkinWindow* side = Window(set, "SIDE");

  // Closing a side window only hides it, so the host must not be asked to quit.
  SendMessageA(side->window(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(host_.quits, 0);
  EXPECT_FALSE(IsWindowVisible(side->window()));
  EXPECT_FALSE(side->visible());

  SendMessageA(main->window(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(main->window()));
  EXPECT_FALSE(main->visible());
  // Restoring has to undo both the minimised state and the window's own hidden flag, and return it
  // to its old place.
  SendMessageA(main->window(), WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(main->window()));
  EXPECT_TRUE(main->visible());
  EXPECT_EQ(WindowRect(main->window()), (Rect{10, 10, 60, 40}));

  SendMessageA(main->window(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(host_.quits, 1) << "closing the main window ends the program";
}

TEST_F(WindowModesTest, MinimisedBarComesBackAsABar) {
  const Size s = Screen();
  SkinSet set(host_, &shell_);
  ASSERT_TRUE(Load(set, "M", R"(
OBJECT MAIN = WINDOW { LEFT = 100 ; TOP = 200 ; WIDTH = 120 ; HEIGHT = 30 ; TYPE = CANLIRABAR ; })"));
  SkinWindow* main = Window(set, "MAIN");
  main->SetLiraBar(true);
  SendMessageA(main->window(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(shell_.bars.empty());
  EXPECT_TRUE(IsIconic(main->window()));
  // Minimising gave the bar up, so restoring must register it afresh.
  SendMessageA(main->window(), WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_TRUE(main->bar_registered());
  EXPECT_EQ(WindowRect(main->window()), (Rect{0, 0, s.width, 30}));
}

// DOCKED sits directly under MAIN: 200 + 30 = 230. Moves caused by entering, holding or leaving a
// special mode must not drag it along.
TEST_F(WindowModesTest, DockedWindowsStayWhileTheMainWindowIsABarOrFullScreen) {
  const Size s = Screen();
  SkinSet set(host_, &shell_);
  ASSERT_TRUE(Load(set, "W", R"(
OBJECT MAIN = WINDOW { LEFT = 100 ; TOP = 200 ; WIDTH = 120 ; HEIGHT = 30 ; FULLSCREEN = 640 , 480 ;
                       TYPE = CANLIRABAR | CANFULLSCREEN ; }
OBJECT DOCKED = WINDOW { LEFT = 100 ; TOP = 230 ; WIDTH = 120 ; HEIGHT = 50 ; TYPE = DOCKING ; }
)"));
  SkinWindow* main = Window(set, "MAIN");
  HWND docked = set.Find("DOCKED")->window();
  main->SetLiraBar(true);
  // Moving the taskbar forces MAIN from the top to the bottom edge while it is a bar. The
  // assertion after the message makes sure that it really moved, or the check on DOCKED would
  // prove nothing.
  shell_.taskbar = {0, 0, s.width, 28};
  SendMessageA(main->window(), shell_.callback, ABN_POSCHANGED, 0);
  ASSERT_EQ(WindowRect(main->window()).top, s.height - 30);
  EXPECT_EQ(WindowRect(docked), (Rect{100, 230, 120, 50}));
  main->SetLiraBar(false);
  main->SetFullScreen(true);
  main->SetFullScreen(false);
  EXPECT_EQ(WindowRect(docked), (Rect{100, 230, 120, 50}));
  // Back in its place, the main window leads the docked one again.
  SetWindowPos(main->window(), nullptr, 130, 190, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // MAIN went from 100, 200 to 130, 190, so DOCKED follows by the same 30 right and 10 up, from
  // 100, 230 to 130, 220.
  EXPECT_EQ(WindowRect(docked), (Rect{130, 220, 120, 50}));
}

TEST_F(WindowModesTest, DroppedFilesGoToTheHost) {
  SkinSet set(host_, &shell_);
  ASSERT_TRUE(Load(set, "D", R"(OBJECT MAIN = WINDOW { LEFT = 10 ; TOP = 10 ; WIDTH = 60 ; HEIGHT = 40 ; TYPE = ACCEPTFILES ; })"));
  // The names form one block, each ended by a zero, with one more zero closing the list; the
  // literal's own terminator supplies that last one.
  const char files[] = "C:\\songs\\one.mp3\0C:\\songs\\two.mp3\0";
  // Zeroed memory leaves the header's wide-character flag off, so the names are read as
  // single-byte text. It must be a movable global block, since its handle serves as the drop
  // handle.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + sizeof files + 1);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  // Offset from the start of the block to the first name, which follows the header directly.
  drop->pFiles = sizeof(DROPFILES);
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), files, sizeof files);
  GlobalUnlock(memory);
  // The block is not freed here: DropHost::DropFiles ends with DragFinish, which releases it.
  SendMessageA(set.Find("MAIN")->window(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
  EXPECT_EQ(host_.dropped, (std::vector<std::string>{"C:\\songs\\one.mp3", "C:\\songs\\two.mp3"}));
}

}  // namespace
}  // namespace melodeck::skin
