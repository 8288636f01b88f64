/*
 * Checks how a stored block of column numbers becomes a list's column order and widths, and which
 * sort modes are accepted. Block packs raw numbers through EncodeColumnBlock, so a case can hold a
 * block that is damaged or of the wrong length. DecodeColumnBlock then has to give back a usable
 * layout for the stated column count.
 */
#include "library/playlist_view_settings.h"

#include <gtest/gtest.h>

namespace melodeck {
namespace {

std::string Block(const std::vector<int>& numbers) {
  ColumnLayout layout;
  layout.Order = numbers;
  return EncodeColumnBlock(layout);
}

// A column given twice costs the order alone: {0, 0, 1, 2, 3} falls back to 0 to 4 while widths 10
// to 50 stay. With the limit on, -5 becomes 0 and 401 becomes 400.
TEST(PlaylistViewSettingsTest, ColumnBlocksDecodeOrFallBackToTheDefaults) {
  struct Case {
    const char* label;
    std::string block;
    int count;
    bool limit;
    ColumnLayout expected;
  } cases[] = {
      {"stored order and widths", Block({4, 0, 1, 2, 3, 50, 0, 120, 80, 60}), 5, false,
       {{4, 0, 1, 2, 3}, {50, 0, 120, 80, 60}}},
      {"widths limited", Block({0, 1, 2, 3, 4, 5, 6, -5, 399, 400, 401, 100000, 0, 7}), 7, true,
       {{0, 1, 2, 3, 4, 5, 6}, {0, 399, 400, 400, 400, 0, 7}}},
      {"explorer widths unlimited", Block({0, 1, 2, 3, 4, 500, -1, 0, 0, 0}), 5, false,
       {{0, 1, 2, 3, 4}, {500, -1, 0, 0, 0}}},
      {"a column twice", Block({0, 0, 1, 2, 3, 10, 20, 30, 40, 50}), 5, false,
       {{0, 1, 2, 3, 4}, {10, 20, 30, 40, 50}}},
      {"a column outside", Block({0, 1, 2, 3, 7, 10, 20, 30, 40, 50}), 5, false,
       {{0, 1, 2, 3, 4}, {10, 20, 30, 40, 50}}},
      {"a negative column", Block({-1, 1, 2, 3, 4, 0, 0, 0, 0, 0}), 5, false, DefaultColumnLayout(5)},
      {"too short", Block({1, 0, 2}), 5, false, DefaultColumnLayout(5)},
      {"the other list's block", Block({0, 1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0, 0}), 5, false,
       DefaultColumnLayout(5)},
      {"empty", "", 7, true, DefaultColumnLayout(7)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeColumnBlock(c.block, c.count, c.limit), c.expected) << c.label;
  }
  ColumnLayout layout{{6, 5, 4, 3, 2, 1, 0}, {1, 2, 3, 4, 5, 6, 7}};
  // Seven columns and seven widths at four bytes each make 56.
  EXPECT_EQ(EncodeColumnBlock(layout).size(), 56u);
  EXPECT_EQ(DecodeColumnBlock(EncodeColumnBlock(layout), 7, true), layout);
}

TEST(PlaylistViewSettingsTest, SortModeOutsideTheFiveColumnsGetsTheDefault) {
  for (int mode = 0; mode <= 4; ++mode) EXPECT_EQ(ValidSortMode(mode, 0), mode);
  for (int mode : {-1, 5, 6, 1000, -2147483647}) EXPECT_EQ(ValidSortMode(mode, 2), 2) << mode;
}

}  // namespace
}  // namespace melodeck
