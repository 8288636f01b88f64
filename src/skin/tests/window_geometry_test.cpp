/*
 * Checks the rules for placing, dragging and docking skin windows as plain arithmetic on
 * rectangles, with no real window, screen or taskbar. A Rect holds left, top, width and height,
 * and its right and bottom edges lie just outside it. Most functions depend on their arguments
 * alone; the docking and auto-hide trackers remember earlier calls, so the order of calls in their
 * tests is part of what is tested. The screen is 1024 by 768 throughout, which makes 1023 and 767
 * its last pixels.
 */
#include "skin/window_geometry.h"

#include <gtest/gtest.h>

#include "settings/settings_table.h"

#include "skin/tests/skin_printers.h"

namespace melodeck::skin {
namespace {

const Rect kWindow{100, 100, 200, 100};  // right edge 300, bottom 200

TEST(SkinWindowDrag, SixteenPixelZones) {
  // A corner needs both coordinates in its zone: 116, 115 moves the window although its y would
  // fit. On the left the zone runs from 100 to 115. On the right 300 - 16 = 284 still moves and
  // 285 is the first to size.
  const struct {
    Point cursor;
    DragOperation zone;
  } cases[] = {
      {{100, 100}, DragOperation::SizeTopLeft},     {{115, 115}, DragOperation::SizeTopLeft},
      {{116, 115}, DragOperation::Move},            {{285, 100}, DragOperation::SizeTopRight},
      {{284, 100}, DragOperation::Move},            {{299, 199}, DragOperation::SizeBottomRight},
      {{100, 185}, DragOperation::SizeBottomLeft},  {{200, 150}, DragOperation::Move},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DragZone(c.cursor, kWindow), c.zone) << c.cursor.x << "," << c.cursor.y;
  }
}

TEST(SkinWindowDrag, WhatAWindowMayStart) {
  const Point middle{200, 150};
  const Point corner{290, 190};
  // The two flags are "may move" and "may size", in that order. The cursor's zone picks the
  // operation first and the flags then permit or refuse it, so a corner of a window that can only
  // move does not fall back to moving.
  EXPECT_EQ(StartDrag(middle, kWindow, false, true, WindowMode::Normal), DragOperation::None)
      << "size only: the middle starts nothing";
  EXPECT_EQ(StartDrag(corner, kWindow, false, true, WindowMode::Normal), DragOperation::SizeBottomRight);
  EXPECT_EQ(StartDrag(corner, kWindow, true, false, WindowMode::Normal), DragOperation::None)
      << "move only: a corner starts nothing";
  EXPECT_EQ(StartDrag(middle, kWindow, true, false, WindowMode::Docking), DragOperation::Move);
  EXPECT_EQ(StartDrag(middle, kWindow, false, false, WindowMode::Normal), DragOperation::None);
  // Bar and full-screen windows refuse every drag, even with both flags set; a docking window can
  // still be moved.
  EXPECT_EQ(StartDrag(middle, kWindow, true, true, WindowMode::Bar), DragOperation::None);
  EXPECT_EQ(StartDrag(middle, kWindow, true, true, WindowMode::FullScreen), DragOperation::None);
  EXPECT_EQ(CursorForZone({101, 101}, kWindow, true), SizingCursor::NorthWestSouthEast);
  // Opposite corners share a cursor: the bottom left gets the same diagonal as the top right.
  EXPECT_EQ(CursorForZone({101, 199}, kWindow, true), SizingCursor::NorthEastSouthWest);
  EXPECT_EQ(CursorForZone({101, 101}, kWindow, false), SizingCursor::Arrow);
  EXPECT_EQ(CursorForZone(middle, kWindow, true), SizingCursor::Arrow);
}

TEST(SkinWindowDrag, RectangleWhileDragging) {
  const Point anchor{150, 150};
  const Point to{170, 140};  // 20 right, 10 up
  // A cell size of zero means that edges follow the pointer pixel by pixel.
  const Size none{};
  EXPECT_EQ(DragRectangle(DragOperation::Move, kWindow, anchor, to, none), (Rect{120, 90, 200, 100}));
  // Only the two edges at the dragged corner move. The left goes from 100 to 120 and the width
  // shrinks by 20; the top goes up by 10 and the height grows by 10. So the right edge stays at
  // 300 and the bottom at 200.
  EXPECT_EQ(DragRectangle(DragOperation::SizeTopLeft, kWindow, anchor, to, none), (Rect{120, 90, 180, 110}));
  EXPECT_EQ(DragRectangle(DragOperation::SizeTopRight, kWindow, anchor, to, none), (Rect{100, 90, 220, 110}));
  EXPECT_EQ(DragRectangle(DragOperation::SizeBottomRight, kWindow, anchor, to, none), (Rect{100, 100, 220, 90}));
  EXPECT_EQ(DragRectangle(DragOperation::SizeBottomLeft, kWindow, anchor, to, none), (Rect{120, 100, 180, 90}));
}

TEST(SkinWindowDrag, TileWindowsSizeInWholeCells) {
  // A 48 x 48 picture has cells of 16: edges move in steps of 16.
  const Rect start{0, 0, 96, 96};
  const Size cell{16, 16};
  const Point anchor{90, 90};
  // The new size is cut down to whole cells: 96 + 15 = 111 gives 96, and 96 + 30 = 126 gives 112.
  // One pixel more to the right makes 112, a full cell, as the next check shows.
  EXPECT_EQ(DragRectangle(DragOperation::SizeBottomRight, start, anchor, {105, 120}, cell), (Rect{0, 0, 96, 112}));
  EXPECT_EQ(DragRectangle(DragOperation::SizeBottomRight, start, anchor, {106, 121}, cell), (Rect{0, 0, 112, 112}));
  // Dragging the top-left corner: the right and bottom edges stay.
  const Rect left = DragRectangle(DragOperation::SizeTopLeft, Rect{100, 100, 96, 96}, {100, 100}, {110, 80}, cell);
  // The size is cut first and the corner then derived from the fixed edge. The width 96 - 10 = 86
  // becomes 80, so left is 196 - 80 = 116; the height 96 + 20 = 116 becomes 112, so top is 196 -
  // 112 = 84. Cutting the pointer's movement instead would leave left at 100.
  EXPECT_EQ(left, (Rect{116, 84, 80, 112}));
  EXPECT_EQ(left.Right(), 196);
  EXPECT_EQ(FinishSizing(Rect{0, 0, 20, 30}, 48, 16), (Rect{0, 0, 48, 30})) << "released below the minimum";
  // A drag past the opposite edge can leave a negative size. Even with minimums of 0 the result is
  // at least 1 by 1.
  EXPECT_EQ(FinishSizing(Rect{0, 0, -40, 0}, 0, 0), (Rect{0, 0, 1, 1}));
  // The outline lies one pixel outside the window on every side, hence 2 more in width and height.
  EXPECT_EQ(OutlineRect(kWindow), (Rect{99, 99, 202, 102}));
}

TEST(SkinWindowCreation, SavedValuesAndReachability) {
  const Size screen{1024, 768};
  // A saved length has to be from 1 up to the screen's length, which is itself allowed.
  EXPECT_FALSE(AcceptSavedLength(5000, 768));
  EXPECT_FALSE(AcceptSavedLength(0, 1024));
  EXPECT_TRUE(AcceptSavedLength(768, 768));
  // Each axis is judged by itself: x 3000 is off the screen and becomes 0, while y 100 is kept.
  EXPECT_EQ(KeepReachable(Rect{3000, 100, 200, 100}, screen), (Rect{0, 100, 200, 100}));
  // The right edge is at -250 + 200 = -50 and the bottom at -150 + 100 = -50, so nothing shows on
  // either axis. In the next case the right edge is at 50, and that is enough to stay.
  EXPECT_EQ(KeepReachable(Rect{-250, -150, 200, 100}, screen), (Rect{0, 0, 200, 100}));
  EXPECT_EQ(KeepReachable(Rect{-150, 700, 200, 100}, screen), (Rect{-150, 700, 200, 100}))
      << "partly on screen stays";
  Rect tile{0, 0, 100, 70};
  int min_w = 40;
  int min_h = 90;
  // The minimums are changed in place along with the rectangle, all cut to whole cells: 40 to 32,
  // 90 to 80, 100 to 96 and 70 to 64. The height is then raised to the minimum of 80. With an
  // uncut minimum of 90 it would not be a whole number of cells.
  SettleCreationSize(tile, min_w, min_h, Size{16, 16});
  EXPECT_EQ(min_w, 32);
  EXPECT_EQ(min_h, 80);
  EXPECT_EQ(tile, (Rect{0, 0, 96, 80}));
  EXPECT_EQ(settings::WindowValueName("DEFAULT", "MAIN", settings::WindowField::kLeft), "Save_DEFAULT_MAIN_Left");
  EXPECT_EQ(settings::WindowValueName("CONSOLE", "EQ", settings::WindowField::kEx), "Save_CONSOLE_EQ_EX");
  EXPECT_EQ(WindowModeFromSetting(3), WindowMode::Bar);
  // Numbers that name no mode, too large or negative, fall back to Normal, so a damaged setting
  // still opens a window.
  EXPECT_EQ(WindowModeFromSetting(6), WindowMode::Normal);
  EXPECT_EQ(WindowModeFromSetting(-1), WindowMode::Normal);
  // A window in Normal mode saves the second argument; any special mode it is in, as in the next
  // check, wins over it. The 3 reads back as Bar above.
  EXPECT_EQ(ModeToSave(WindowMode::Normal, WindowMode::Bar), 3);
  EXPECT_EQ(ModeToSave(WindowMode::AutoHide, WindowMode::Normal), 2);
}

TEST(SkinWindowMoves, MoveMessagesAndDocking) {
  const Size screen{1024, 768};
  EXPECT_EQ(AcceptMovePosition({10, 20}, {0, 0}, screen), (Point{10, 20}));
  // A position off the screen is replaced by the second argument. When that is off the screen too
  // there is no position at all. x 1024 counts as off, since the last column is 1023.
  EXPECT_EQ(AcceptMovePosition({5000, 20}, {30, 40}, screen), (Point{30, 40}));
  EXPECT_FALSE(AcceptMovePosition({1024, 20}, {1024, 20}, screen).has_value());
  EXPECT_FALSE(AcceptMovePosition({5000, 20}, {2000, 40}, screen).has_value());

  DockingTracker docking;
  EXPECT_FALSE(docking.MainWindowMoved({100, 100}).has_value()) << "the first position only sets the base";
  // The result is the movement since the previous call, 130 - 100 and 90 - 100, not a position.
  // Each call also moves the base, so repeating the same position reports nothing.
  EXPECT_EQ(docking.MainWindowMoved({130, 90}), (Point{30, -10}));
  EXPECT_FALSE(docking.MainWindowMoved({130, 90}).has_value());
  EXPECT_EQ(MoveDocked(Rect{400, 300, 50, 60}, {30, -10}), (Rect{430, 290, 50, 60}));
}

TEST(SkinAutoHide, HidesAfterTwoTicksOutsideAndShowsInACorner) {
  const Size screen{1024, 768};
  const Rect window{100, 100, 200, 100};
  AutoHideTracker tracker;
  // Wraps the tracker for the short checks, with both holding flags off by default. Every call
  // counts as one timer tick on the same tracker, so adding or removing a line changes the outcome
  // of those after it.
  const auto tick = [&](Point cursor, bool visible, bool dragging = false, bool popup = false) {
    return tracker.Tick(cursor, window, visible, dragging, popup, screen).action;
  };
  EXPECT_EQ(tick({150, 150}, true), AutoHideAction::None);
  EXPECT_EQ(tick({500, 500}, true), AutoHideAction::None) << "one tick outside keeps it";
  // The cursor may move between the two ticks; it only has to be outside both times.
  EXPECT_EQ(tick({510, 500}, true), AutoHideAction::Hide);
  EXPECT_EQ(tick({510, 500}, true, true), AutoHideAction::None) << "not while dragging";
  EXPECT_EQ(tick({510, 500}, true, false, true), AutoHideAction::None) << "not while its popup is open";

  EXPECT_EQ(tick({1023, 0}, false), AutoHideAction::None) << "the cursor just arrived";
  // Showing also takes two ticks, here with the cursor in the same corner both times. The position
  // puts the window's right edge on the screen's: 1024 - 200 = 824.
  const AutoHideDecision shown = tracker.Tick({1023, 0}, window, false, false, false, screen);
  EXPECT_EQ(shown, (AutoHideDecision{AutoHideAction::Show, {824, 0}}));
  tracker.Tick({0, 767}, window, false, false, false, screen);
  EXPECT_EQ(tracker.Tick({0, 767}, window, false, false, false, screen).position, (Point{0, 668}));
  // The first of the two ticks; without it the None below would also hold for a real corner.
  tracker.Tick({0, 300}, window, false, false, false, screen);
  EXPECT_EQ(tick({0, 300}, false), AutoHideAction::None) << "an edge is not a corner";
}

TEST(SkinBar, EdgeChoiceAndPlacement) {
  const Size screen{1024, 768};
  EXPECT_EQ(ChooseBarEdge(Rect{0, 740, 1024, 28}, screen), BarEdge::Top) << "taskbar at the bottom";
  EXPECT_EQ(ChooseBarEdge(Rect{0, 0, 1024, 28}, screen), BarEdge::Bottom) << "taskbar at the top";
  EXPECT_EQ(ChooseBarEdge(Rect{0, 0, 60, 768}, screen), BarEdge::Bottom) << "taskbar on a side";
  // The number itself is checked, so reordering the enumerators fails here.
  EXPECT_EQ(static_cast<int>(BarEdge::Bottom), 3);

  EXPECT_EQ(BarProposal(BarEdge::Top, screen, 40), (Rect{0, 0, 1024, 40}));
  // A bar at the bottom or right is placed by its far edge: 768 - 40 = 728 here and 1024 - 40 =
  // 984 for the right.
  EXPECT_EQ(BarProposal(BarEdge::Bottom, screen, 40), (Rect{0, 728, 1024, 40}));
  EXPECT_EQ(BarProposal(BarEdge::Left, screen, 40), (Rect{0, 0, 40, 768}));
  EXPECT_EQ(BarProposal(BarEdge::Right, screen, 40), (Rect{984, 0, 40, 768}));
  // The shell moved the bottom bar above a bottom taskbar and squeezed it.
  EXPECT_EQ(RestoreBarThickness(Rect{0, 700, 1024, 28}, BarEdge::Bottom, 40), (Rect{0, 688, 1024, 40}));
  // The edge facing the screen's border stays and the other one moves. A top bar keeps top 28 and
  // grows downward; the right bar below keeps its right edge at 1000, so its left becomes 1000 -
  // 40 = 960.
  EXPECT_EQ(RestoreBarThickness(Rect{0, 28, 1024, 12}, BarEdge::Top, 40), (Rect{0, 28, 1024, 40}));
  EXPECT_EQ(RestoreBarThickness(Rect{900, 0, 100, 768}, BarEdge::Right, 40), (Rect{960, 0, 40, 768}));

  const Rect bar{0, 728, 1024, 40};
  // The bar overlaps a side taskbar by 2 pixels: it starts at 60 - 2 = 58 and is 1024 - 58 = 966
  // wide. With the taskbar on the right it ends at 964 + 2 = 966.
  EXPECT_EQ(FitBarBesideTaskbar(bar, Rect{0, 0, 60, 768}, screen), (Rect{58, 728, 966, 40}));
  EXPECT_EQ(FitBarBesideTaskbar(bar, Rect{964, 0, 60, 768}, screen), (Rect{0, 728, 966, 40}));
  EXPECT_EQ(FitBarBesideTaskbar(bar, Rect{0, 0, 1024, 28}, screen), bar) << "a horizontal taskbar changes nothing";
}

}  // namespace
}  // namespace melodeck::skin

namespace melodeck::skin {
namespace {

TEST(SkinWindowModes, ShowAndHideRules) {
  EXPECT_EQ(ModeToReenter(true, WindowMode::Bar), WindowMode::Bar) << "a bar saved hidden becomes a bar when shown";
  EXPECT_EQ(ModeToReenter(true, WindowMode::FullScreen), WindowMode::FullScreen);
  // Without the first flag no mode is entered again, and with it only bar and full screen are, not
  // auto-hide.
  EXPECT_FALSE(ModeToReenter(false, WindowMode::Bar).has_value());
  EXPECT_FALSE(ModeToReenter(true, WindowMode::AutoHide).has_value());
  EXPECT_TRUE(LeavesModeOnHide(WindowMode::Bar));
  EXPECT_FALSE(LeavesModeOnHide(WindowMode::Docking));
  EXPECT_TRUE(CanEnterFullScreen(800, 600));
  // Both lengths have to be positive; one zero is enough to refuse full screen.
  EXPECT_FALSE(CanEnterFullScreen(800, 0));
}

TEST(SkinAutoHide, EveryCornerPlacesTheWindowFlushWithIt) {
  const Size screen{1024, 768};
  const Rect window{300, 300, 200, 100};
  struct Case {
    Point cursor;
    Point position;
  };
  for (const Case& c : {Case{{0, 0}, {0, 0}}, Case{{1023, 0}, {824, 0}}, Case{{0, 767}, {0, 668}},
                        Case{{1023, 767}, {824, 668}}}) {
    // A fresh tracker for each corner keeps the ticks of one case from counting toward the next.
    // The first tick only records the cursor's arrival.
    AutoHideTracker tracker;
    tracker.Tick(c.cursor, window, false, false, false, screen);
    EXPECT_EQ(tracker.Tick(c.cursor, window, false, false, false, screen),
              (AutoHideDecision{AutoHideAction::Show, c.position}))
        << c.cursor.x << "," << c.cursor.y;
  }
}

TEST(SkinAutoHide, TheRightAndBottomEdgesLieOutsideTheWindow) {
  const Size screen{1024, 768};
  const Rect window{100, 100, 200, 100};
  AutoHideTracker tracker;
  // This result is dropped on purpose: were the last inside pixel taken as outside, the second
  // tick would hide the window and fail the check.
  tracker.Tick({299, 199}, window, true, false, false, screen);
  EXPECT_EQ(tracker.Tick({299, 199}, window, true, false, false, screen).action, AutoHideAction::None);
  tracker.Tick({300, 150}, window, true, false, false, screen);
  // One tick is past the right edge and the other past the bottom edge, and together they make the
  // two needed to hide.
  EXPECT_EQ(tracker.Tick({150, 200}, window, true, false, false, screen).action, AutoHideAction::Hide);
}

TEST(SkinBar, ShellNotifications) {
  struct Case {
    unsigned code;
    bool opening;
    BarResponse response;
  };
  for (const Case& c : {Case{0, false, BarResponse::None}, Case{1, false, BarResponse::Replace},
                        Case{2, true, BarResponse::Bottom}, Case{2, false, BarResponse::Topmost},
                        Case{3, false, BarResponse::Topmost}, Case{99, true, BarResponse::None}}) {
    // Code 2 is the one tried with both values of the flag and gives a different answer for each.
    // An unknown code asks for nothing.
    EXPECT_EQ(RespondToBarNotification(c.code, c.opening), c.response) << c.code << " " << c.opening;
  }
}

TEST(SkinWindowModes, BarAndFullScreenWindowsSaveTheirEarlierRectangle) {
  const Rect bar{0, 0, 1024, 40};
  const Rect before{120, 300, 200, 40};
  EXPECT_EQ(RectToSave(bar, WindowMode::Bar, before), before);
  EXPECT_EQ(RectToSave(Rect{0, 0, 640, 480}, WindowMode::FullScreen, before), before);
  // Auto-hide does not replace the window's rectangle with one of its own, so the current one is
  // saved and the earlier one ignored.
  EXPECT_EQ(RectToSave(bar, WindowMode::AutoHide, before), bar);
}

}  // namespace
}  // namespace melodeck::skin
