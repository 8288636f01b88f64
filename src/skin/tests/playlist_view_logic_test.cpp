/*
 * Checks the playlist view's arithmetic and its selection rules without a window. The arithmetic
 * tests pass plain numbers such as the first shown row, the entry count and the rows per page, and
 * compare the row, text or column edges that come back. The selection tests run presses and drags
 * through a PlaylistSelection into FakeRows, which holds the selected set and fails the test on an
 * index outside the list. PlaylistSelection remembers the last press between calls, so the order
 * of calls within a test matters.
 */
#include "skin/playlist_view_logic.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace melodeck::skin {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// A playlist model that checks every index it is handed.
class FakeRows : public PlaylistRows {
 public:
  explicit FakeRows(int count) : count_(count) {}
  int EntryCount() const override { return count_; }
  bool IsSelected(int index) const override {
    Check(index);
    return selected_.count(index) > 0;
  }
  void Select(int index) override {
    Check(index);
    selected_.insert(index);
  }
  void Deselect(int index) override {
    Check(index);
    selected_.erase(index);
  }
  void DeselectAll() override { selected_.clear(); }
  std::vector<int> Selected() const { return {selected_.begin(), selected_.end()}; }
  // Drops the selected rows at or past the new count. A PlaylistSelection is not told, so the row
  // it remembers can go stale, which the Shift case relies on.
  void Shrink(int count) {
    count_ = count;
    std::erase_if(selected_, [count](int i) { return i >= count; });
  }

 private:
  // A bad index is recorded as a failure but does not stop the call, so the set may still change
  // afterwards.
  void Check(int index) const { EXPECT_TRUE(index >= 0 && index < count_) << "index " << index << " of " << count_; }
  int count_;
  // The ordered set makes Selected() ascending whatever the click order, so expectations can list
  // rows from low to high.
  std::set<int> selected_;
};

// A scripted height of 0 means font size plus 2, and a result below 1 becomes 1: font -20 gives
// -18 and therefore 1.
TEST(PlaylistView, RowsAndHeights) {
  EXPECT_EQ(RowsPerPage(100, 10), 10);
  EXPECT_EQ(RowsPerPage(95, 10), 9);
  struct Case {
    const char* label;
    int row_height, font_size, expected;
  } cases[] = {
      {"scripted", 14, 12, 14},
      {"from the font", 0, 12, 14},
      {"no font", 0, 0, 2},
      {"negative font", 0, -20, 1},
      {"negative row height", -5, 12, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(PlaylistRowHeight(c.row_height, c.font_size), c.expected) << c.label;
  EXPECT_EQ(RowsPerPage(5, 10), 1) << "a view lower than a row still has one";
  // A row height of 0 counts as 1, which keeps the division defined: 100 / 1 = 100.
  EXPECT_EQ(RowsPerPage(100, 0), 100);
  // y 25 lies in the view's row 25 / 10 = 2, and the first shown row 4 is added to it.
  EXPECT_EQ(RowAtY(25, 10, 4), 6);
}

TEST(PlaylistView, Texts) {
  EXPECT_EQ(PlaylistRowText(0, PlaylistEntryText("Song", "Band", "a.mp3")), "1. Song - Band");
  EXPECT_EQ(PlaylistRowText(9, PlaylistEntryText("Song", "", "a.mp3")), "10. Song");
  EXPECT_EQ(PlaylistRowText(2, PlaylistEntryText("", "Band", "C:\\a.mp3")), "3. C:\\a.mp3");
}

// Fractions of a second are dropped and minutes do not turn into hours: 4503 s is 75 * 60 + 3.
// Zero, negative and NaN lengths count as unknown, and 1e30 is capped because no integer type
// could hold it.
TEST(PlaylistView, LengthTexts) {
  const struct {
    float seconds;
    const char* expected;
  } cases[] = {
      {0.0f, "--:--"},      {-3.0f, "--:--"},    {std::nanf(""), "--:--"}, {0.4f, "0:00"},
      {9.9f, "0:09"},       {59.0f, "0:59"},     {60.0f, "1:00"},         {205.0f, "3:25"},
      {3599.0f, "59:59"},   {4503.0f, "75:03"},  {1e30f, "600000:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(PlaylistLengthText(c.seconds), c.expected) << c.seconds;
}

TEST(PlaylistView, TheLengthKeepsTheRightEdgeAndTheTitleStopsBeforeIt) {
  // A margin of 2 puts the length's right edge at 198, its width of 30 puts the left edge at 168,
  // and a gap of 6 ends the title at 162. Edges that would fall left of 2 are set to 2.
  EXPECT_EQ(PlaylistRowLayout(200, 30), (PlaylistRowColumns{2, 162, 168, 198}));
  // Too narrow for both: the length stays whole and the title gets nothing.
  EXPECT_EQ(PlaylistRowLayout(36, 30), (PlaylistRowColumns{2, 2, 4, 34}));
  EXPECT_EQ(PlaylistRowLayout(20, 30), (PlaylistRowColumns{2, 2, 2, 18}));
  EXPECT_EQ(PlaylistRowLayout(0, 30), (PlaylistRowColumns{2, 2, 2, 2}));
}

TEST(PlaylistView, SelectedBackground) {
  EXPECT_EQ(SelectedBackground(0, MakeColour(200, 200, 200)), MakeColour(165, 165, 165));
  EXPECT_EQ(SelectedBackground(0, MakeColour(40, 40, 40)), MakeColour(42, 42, 42));
  EXPECT_EQ(SelectedBackground(0, MakeColour(252, 10, 10)), MakeColour(38, 7, 7));
  EXPECT_EQ(SelectedBackground(MakeColour(1, 2, 3), MakeColour(200, 200, 200)), MakeColour(1, 2, 3));
}

TEST(PlaylistView, Scrolling) {
  // 30 entries, 10 rows.
  EXPECT_EQ(PageDownFirstRow(25, 30, 10), 25) << "35 would pass the end";
  // Paging may pass the last full page, which starts at 20, as long as the new first row is still
  // an entry. Moving by one row stops at 30 - 10 = 20.
  EXPECT_EQ(PageDownFirstRow(15, 30, 10), 25);
  EXPECT_EQ(RowDownFirstRow(20, 30, 10), 20) << "row down stops at 20";
  EXPECT_EQ(RowDownFirstRow(19, 30, 10), 20);
  EXPECT_EQ(PageUpFirstRow(5, 10), 0);
  EXPECT_EQ(PageUpFirstRow(0, 10), 0);
  EXPECT_EQ(RowUpFirstRow(0), 0);
  EXPECT_EQ(PageDownFirstRow(0, 0, 10), 0) << "an empty list does not move";
  EXPECT_EQ(RowDownFirstRow(0, 0, 10), 0);
  EXPECT_EQ(LimitFirstShownRow(40, 30), 29);
  EXPECT_EQ(LimitFirstShownRow(5, 0), 0);
}

// Positive notches scroll up. Scrolling down is limited to count - rows, so 18 + 3 = 21 becomes
// 20, but a view already past that limit is not pulled back: 25 stays 25.
TEST(PlaylistView, WheelScrollsThreeRowsANotch) {
  struct Case {
    const char* label;
    int first, notches, count, rows, expected;
  } cases[] = {
      {"a notch toward the user: three rows down", 0, -1, 30, 10, 3},
      {"two notches away: six rows up", 10, 2, 30, 10, 4},
      {"up stops at the top", 2, 1, 30, 10, 0},
      {"down stops where the last page is full", 18, -1, 30, 10, 20},
      {"a list shorter than the view does not move", 0, -3, 5, 10, 0},
      {"scrolled past the end already: down keeps it", 25, -1, 30, 10, 25},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FirstRowAfterWheel(c.first, c.notches, c.count, c.rows), c.expected) << c.label;
  }
}

TEST(PlaylistView, FollowingMovedRows) {
  EXPECT_EQ(FirstRowAfterPageMove(5, 10), 15);
  EXPECT_EQ(FirstRowAfterPageMove(5, -10), 0);
  EXPECT_EQ(FirstRowAfterMoveDown(0, 30, 10, 10), 1) << "moved just below the view";
  // Showing row 3 at the bottom of ten rows would need first row 3 - 9 = -6, which is raised to 0.
  EXPECT_EQ(FirstRowAfterMoveDown(10, 30, 10, 3), 0) << "above the view: shown at the bottom";
  EXPECT_EQ(FirstRowAfterMoveDown(0, 30, 10, 4), 0) << "inside the view";
  EXPECT_EQ(FirstRowAfterMoveUp(10, 10, 9), 9) << "moved just above the view";
  EXPECT_EQ(FirstRowAfterMoveUp(0, 10, 25), 25) << "below the view: shown at the top";
  EXPECT_EQ(FirstRowAfterMoveUp(0, 10, 4), 0);
}

TEST(PlaylistView, ScrollSlider) {
  // The value is a percentage of the rows that can still be scrolled, 10 / (30 - 10) = 50. When
  // everything fits it is taken over the count instead, 2 / 5 = 40.
  EXPECT_EQ(PlaylistSliderValue(10, 30, 10), 50.0f);
  EXPECT_EQ(PlaylistSliderValue(2, 5, 10), 40.0f) << "everything fits";
  EXPECT_EQ(PlaylistSliderValue(0, 0, 10), 0.0f);
}

TEST(PlaylistView, DragScrollsOneRowPerStepAndStopsAtTheEnds) {
  EXPECT_EQ(DragScrollAt(-3, 10, 10), DragScroll::Up);
  // Ten rows of height 10 cover y 0 to 99, so 100 is the first position below the view.
  EXPECT_EQ(DragScrollAt(100, 10, 10), DragScroll::Down);
  EXPECT_EQ(DragScrollAt(99, 10, 10), DragScroll::None);
  int first = 15;
  int steps = 0;
  for (;;) {
    const int next = DragScrollStep(DragScroll::Down, first, 30, 10);
    // A step that returns the row it was given marks the end, and it is this loop's only way out.
    if (next == first) break;
    EXPECT_EQ(next, first + 1);
    first = next;
    ++steps;
  }
  EXPECT_EQ(first, 20) << "the last page is shown";
  EXPECT_EQ(steps, 5);
  EXPECT_EQ(DragScrollStep(DragScroll::Up, 0, 30, 10), 0);
}

TEST(PlaylistSelection, ClicksWithShiftAndCtrl) {
  FakeRows rows(30);
  PlaylistSelection selection;
  selection.Press(rows, 3, false, false);
  selection.Press(rows, 7, true, false);
  EXPECT_THAT(rows.Selected(), ElementsAre(3, 4, 5, 6, 7));
  selection.Press(rows, 5, false, true);
  EXPECT_THAT(rows.Selected(), ElementsAre(3, 4, 6, 7)) << "Ctrl-click deselects row 5 alone";
  selection.Press(rows, 12, false, false);
  EXPECT_THAT(rows.Selected(), ElementsAre(12));
  EXPECT_EQ(selection.last_clicked(), 12);
}

TEST(PlaylistSelection, RowsOutsideTheListSelectNothing) {
  FakeRows rows(10);
  PlaylistSelection selection;
  selection.Press(rows, 4, false, false);
  selection.Press(rows, 15, false, false);
  EXPECT_THAT(rows.Selected(), IsEmpty()) << "a click below the last entry";
  // The press on row 15 is remembered although it selected nothing. Dragging to 12 spans 12..15,
  // all outside the list; dragging to 7 spans 7..15, cut to 7..9.
  selection.DragTo(rows, 12, false);
  EXPECT_THAT(rows.Selected(), IsEmpty());
  selection.DragTo(rows, 7, false);
  EXPECT_THAT(rows.Selected(), ElementsAre(7, 8, 9)) << "the range is cut to the list";
  selection.DragTo(rows, -4, false);
  EXPECT_THAT(rows.Selected(), ElementsAreArray({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

  // A last clicked row the list no longer has.
  selection.Press(rows, 8, false, false);
  rows.Shrink(5);
  selection.Press(rows, 2, true, false);
  EXPECT_THAT(rows.Selected(), ElementsAre(2)) << "Shift with a stale last row clicks plainly";
}

TEST(PlaylistSelection, DragsStartAtTheirOwnPress) {
  FakeRows rows(30);
  PlaylistSelection selection;
  selection.Press(rows, 2, false, false);
  selection.DragTo(rows, 6, false);
  EXPECT_THAT(rows.Selected(), ElementsAre(2, 3, 4, 5, 6));
  // Each drag step replaces the range of the step before, so going back from 6 to 4 releases rows
  // 5 and 6.
  selection.DragTo(rows, 4, false);
  EXPECT_THAT(rows.Selected(), ElementsAre(2, 3, 4));
  // A Ctrl press far away, Ctrl let go during the drag: only this drag's
  // rows are cleared, the earlier drag's rows stay.
  selection.Press(rows, 20, false, true);
  selection.DragTo(rows, 21, false);
  EXPECT_THAT(rows.Selected(), ElementsAre(2, 3, 4, 20, 21));
}

TEST(PlaylistSelection, RightClick) {
  FakeRows rows(10);
  PlaylistSelection selection;
  selection.Press(rows, 1, false, false);
  selection.Press(rows, 2, false, true);
  EXPECT_FALSE(selection.PressRight(rows, 2)) << "a selected row keeps the selection";
  EXPECT_THAT(rows.Selected(), ElementsAre(1, 2));
  EXPECT_TRUE(selection.PressRight(rows, 5));
  EXPECT_THAT(rows.Selected(), ElementsAre(5));
  // Outside the list a right press leaves the selection alone, where a left press would clear it.
  // The result tells whether the selection changed.
  EXPECT_FALSE(selection.PressRight(rows, 50));
  EXPECT_THAT(rows.Selected(), ElementsAre(5));
}

}  // namespace
}  // namespace melodeck::skin
