/*
 * Checks the plain functions behind the music manager window: menu states, stored column layouts,
 * the volume and speed panel's input, folder texts and window placement. The tests only pass
 * values in and compare what comes back, so they open no window and share no state. Larger sets of
 * cases stand in tables whose labels name the row that failed.
 */
#include "library/music_manager_logic.h"

#include <gtest/gtest.h>

#include "library/window_placement.h"

namespace melodeck {
namespace {

// Where the menu was opened outranks the page: the explorer page alone enables Delete and To
// Playlist, but opened from a skin it gives Remove Selected instead. Volume and Speed share one
// expected column.
TEST(ItemMenu, EnabledEntriesFollowThePageAndWhereItOpened) {
  struct Case {
    const char* label;
    ManagerPage page;
    bool from_skin;
    int selected;
    bool remove, to_playlist, del, volume;
  };
  const Case cases[] = {
      {"playlist page", ManagerPage::kPlaylist, false, 2, true, false, false, true},
      {"from a skin on the explorer", ManagerPage::kExplorer, true, 2, true, false, false, false},
      {"explorer page", ManagerPage::kExplorer, false, 2, false, true, true, false},
      {"editor page", ManagerPage::kEditor, false, 2, false, false, false, false},
      {"playlist page, nothing chosen", ManagerPage::kPlaylist, false, 0, false, false, false, false},
      {"explorer page, nothing chosen", ManagerPage::kExplorer, false, 0, false, false, false, false},
  };
  for (const Case& c : cases) {
    const ItemMenuState state = ItemMenuFor(c.page, c.from_skin, c.selected, 5);
    EXPECT_EQ(c.remove, state.RemoveSelected) << c.label;
    EXPECT_EQ(c.to_playlist, state.ToPlaylist) << c.label;
    EXPECT_EQ(c.del, state.Delete) << c.label;
    EXPECT_EQ(c.volume, state.Volume) << c.label;
    EXPECT_EQ(c.volume, state.Speed) << c.label;
    EXPECT_EQ(c.selected > 0, state.Play) << c.label;
    EXPECT_TRUE(state.SortBy) << c.label;
  }
}

// Puts all numbers into Order and leaves Widths empty. The block is one run of 32-bit numbers, so
// the decoder takes the first half as the order and the second half as the widths.
std::vector<uint8_t> Block(const std::vector<int32_t>& numbers) {
  return EncodeColumnLayout(ColumnLayout{numbers, {}});
}

TEST(ColumnLayouts, DecodeKeepsAPermutationAndHoldsWidths) {
  const ColumnLayout good = DecodeColumnLayout(Block({2, 0, 1, 50, -5, 900}), 3, true);
  EXPECT_EQ((std::vector<int>{2, 0, 1}), good.Order);
  EXPECT_EQ((std::vector<int>{50, 0, 400}), good.Widths);
  // Without the limit 900 stays 900, where the call above holds it at 400. The negative width
  // becomes 0 either way.
  const ColumnLayout unlimited = DecodeColumnLayout(Block({0, 1, 2, 50, -5, 900}), 3, false);
  EXPECT_EQ((std::vector<int>{50, 0, 900}), unlimited.Widths);
  const ColumnLayout repeated = DecodeColumnLayout(Block({0, 0, 1, 10, 10, 10}), 3, true);
  EXPECT_EQ((std::vector<int>{0, 1, 2}), repeated.Order) << "not a permutation: the design order";
  const ColumnLayout out_of_range = DecodeColumnLayout(Block({0, 1, 7, 0, 0, 0}), 3, true);
  EXPECT_EQ((std::vector<int>{0, 1, 2}), out_of_range.Order);
  // Three bytes do not make up even one 32-bit number, so order and widths both fall back to their
  // defaults.
  const ColumnLayout short_block = DecodeColumnLayout({1, 2, 3}, 3, true);
  EXPECT_EQ((std::vector<int>{0, 1, 2}), short_block.Order);
  EXPECT_EQ((std::vector<int>{0, 0, 0}), short_block.Widths);
  const ColumnLayout round = DecodeColumnLayout(EncodeColumnLayout({{4, 3, 2, 1, 0}, {10, 20, 30, 40, 50}}), 5, false);
  EXPECT_EQ((std::vector<int>{4, 3, 2, 1, 0}), round.Order);
  EXPECT_EQ((std::vector<int>{10, 20, 30, 40, 50}), round.Widths);
}

// Volume is read before speed, and text that does not convert ends the reading: "abc" keeps the
// valid 90 from being applied, while "x1" comes too late to stop 120. A number out of range, such
// as 5 or 301, is dropped without being reported.
TEST(VolumeSpeedPanel, AppliesWholeNumbersInRangeAndStopsAtText) {
  struct Case {
    const char* volume;
    const char* speed;
    std::optional<int> want_volume, want_speed;
    const char* bad;
  };
  const Case cases[] = {
      {"5", "102", std::nullopt, 102, ""},
      {"300", "", 300, std::nullopt, ""},
      {"abc", "90", std::nullopt, std::nullopt, "abc"},
      {"120", "x1", 120, std::nullopt, "x1"},
      {"10", "301", 10, std::nullopt, ""},
      {" 95 ", "+100", 95, 100, ""},
      {"", "", std::nullopt, std::nullopt, ""},
      {"99999999999", "", std::nullopt, std::nullopt, "99999999999"},
  };
  for (const Case& c : cases) {
    const PanelInput input = ReadPanelInput(c.volume, c.speed);
    const std::string label = std::string(c.volume) + "/" + c.speed;
    EXPECT_EQ(c.want_volume, input.Volume) << label;
    EXPECT_EQ(c.want_speed, input.Speed) << label;
    EXPECT_EQ(c.bad, input.BadText) << label;
  }
}

TEST(ManagerTexts, FoldersAndTheExplorerStatus) {
  EXPECT_EQ("C:\\MUSIC\\", WithTrailingBackslash("C:\\MUSIC"));
  EXPECT_EQ("C:\\MUSIC\\", WithTrailingBackslash("C:\\MUSIC\\"));
  EXPECT_EQ("C:\\", FolderOfPath("C:\\A.PLA"));
  EXPECT_EQ("C:\\LISTS", FolderOfPath("C:\\LISTS\\A.PLA"));
  EXPECT_EQ("C:\\MUSIC\\", ExplorerFolderText("C:\\MUSIC\\", 0));
  EXPECT_EQ("C:\\MUSIC\\ (12 songs not listed)", ExplorerFolderText("C:\\MUSIC\\", 12));
  // 300 less 46 is 254, and 4 more come off. The second case would be negative and is held at 0.
  EXPECT_EQ(250, EditorFieldWidth(300, 46));
  EXPECT_EQ(0, EditorFieldWidth(40, 46));
}

// A stored place comes back whole inside the work area of the monitor it is on.
TEST(WindowPlacement, ClampedIntoTheWorkAreaItIsOn) {
  // Two monitors side by side, the first with a task bar along its bottom.
  const std::vector<WorkArea> monitors = {{0, 0, 1280, 984}, {1280, 0, 2560, 1024}};
  // Bounds are left, top, width and height; work areas are left, top, right and bottom. A window
  // at 1100 and 460 wide has 180 pixels on the first monitor and 280 on the second, so it moves to
  // 1280.
  struct Case {
    const char* label;
    WindowBounds stored, shown;
  } cases[] = {
      {"inside stays", {100, 100, 460, 460}, {100, 100, 460, 460}},
      {"bottom below the task bar", {100, 689, 460, 603}, {100, 381, 460, 603}},
      {"left edge off the screen", {-200, 100, 460, 460}, {0, 100, 460, 460}},
      {"mostly on the second monitor", {1100, 50, 460, 460}, {1280, 50, 460, 460}},
      {"right edge off the second", {2400, 900, 460, 460}, {2100, 564, 460, 460}},
      {"nowhere: the nearest monitor", {-32000, -32000, 460, 460}, {0, 0, 460, 460}},
      {"taller than the work area", {10, 10, 460, 2000}, {10, 0, 460, 984}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.shown, ClampedIntoWorkArea(c.stored, monitors)) << c.label;
  }
  EXPECT_EQ((WindowBounds{-500, 0, 460, 460}), ClampedIntoWorkArea({-500, 0, 460, 460}, {})) << "no monitor known";
}

}  // namespace
}  // namespace melodeck
