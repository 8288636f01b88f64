/*
 * Checks how skin pictures are cut up and where pieces, child objects and popup windows are
 * placed. The picture functions hand each piece to a visitor; the tests collect these into a list,
 * because the order of the pieces is part of the result: later ones cover earlier ones. A Blit
 * reads as source position, size and target position. Sizes come from scripts and may be anything,
 * so several tests use zero, negative and huge values and expect empty or limited results.
 */
#include "skin/geometry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "skin/tests/skin_printers.h"

#include <climits>

namespace melodeck::skin {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Starting at half of INT_MIN keeps left plus width within int: the right edge is about 2 to the
// power of 30, far beyond the areas drawn with it.
const Rect kAll{INT_MIN / 2, INT_MIN / 2, INT_MAX, INT_MAX};

std::vector<Blit> NinePart(Size picture, Size area, Rect clip = kAll) {
  return CollectBlits([&](const BlitVisitor& v) { NinePartBlits(picture, area, clip, v); });
}
std::vector<Blit> HBar(Size picture, Size area, int start, int length, Rect clip = kAll) {
  return CollectBlits([&](const BlitVisitor& v) { HBarBlits(picture, area, start, length, clip, v); });
}

TEST(SkinNinePart, ThirtyPixelPictureOnAHundredByFifty) {
  const std::vector<Blit> blits = NinePart({30, 30}, {100, 50});
  std::vector<Blit> expected;
  // Each cell is 30 / 3 = 10 pixels. The centre comes first, then the edges in pairs, then the
  // corners, so a corner lies on top where pieces overlap.
  for (int y = 10; y < 40; y += 10)
    for (int x = 10; x < 90; x += 10) expected.push_back({10, 10, 10, 10, x, y});
  for (int x = 10; x < 90; x += 10) {
    expected.push_back({10, 0, 10, 10, x, 0});
    expected.push_back({10, 20, 10, 10, x, 40});
  }
  for (int y = 10; y < 40; y += 10) {
    expected.push_back({0, 10, 10, 10, 0, y});
    expected.push_back({20, 10, 10, 10, 90, y});
  }
  expected.push_back({0, 0, 10, 10, 0, 0});
  expected.push_back({20, 0, 10, 10, 90, 0});
  expected.push_back({0, 20, 10, 10, 0, 40});
  expected.push_back({20, 20, 10, 10, 90, 40});
  EXPECT_EQ(blits, expected);
}

TEST(SkinNinePart, NothingWithoutWholeCells) {
  EXPECT_THAT(NinePart({0, 0}, {100, 50}), IsEmpty());
  // 2 / 3 is 0 in whole pixels, so one side without a cell is enough to draw nothing.
  EXPECT_THAT(NinePart({2, 30}, {100, 50}), IsEmpty());
  EXPECT_THAT(NinePart({30, 30}, {0, 50}), IsEmpty());
}

TEST(SkinNinePart, HugeSizesCostOnlyTheVisiblePart) {
  // A script may give any size; only pieces meeting the clip are produced.
  const std::vector<Blit> blits = NinePart({3, 3}, {2000000000, 2000000000}, Rect{0, 0, 10, 10});
  // The 10 by 10 clip has room for 100 cells of one pixel, and the limit leaves some slack.
  // Visiting the entire area would never finish in practice.
  EXPECT_LT(blits.size(), 200u);
  for (const Blit& b : blits) {
    EXPECT_LT(b.dst_x, 10);
    EXPECT_GT(b.dst_x + b.width, 0);
  }
  // A clip far inside a huge stretch sees only centre cells.
  const std::vector<Blit> inner = NinePart({3, 3}, {2000000000, 2000000000}, Rect{1000000, 1000000, 4, 4});
  ASSERT_FALSE(inner.empty());
  EXPECT_LE(inner.size(), 16u);
  // Source position 1, 1 is the middle cell of a 3 by 3 picture; an edge or corner would show
  // another position.
  for (const Blit& b : inner) EXPECT_EQ((Point{b.src_x, b.src_y}), (Point{1, 1}));
}

TEST(SkinHBar, DefaultThirdsOnAHundredTwentyPixelBar) {
  // Start 0 and length 0 ask for the default split into three equal parts, here 10 pixels each.
  const std::vector<Blit> blits = HBar({30, 12}, {120, 12}, 0, 0);
  std::vector<Blit> expected;
  for (int x = 10; x < 110; x += 10) expected.push_back({10, 0, 10, 12, x, 0});
  expected.push_back({0, 0, 10, 12, 0, 0});
  expected.push_back({20, 0, 10, 12, 110, 0});
  EXPECT_EQ(blits, expected);
  // Ten middle pieces run from x = 10 to 100, so index 9 is the last one before the end caps.
  EXPECT_EQ(blits[9].dst_x, 100);
}

TEST(SkinHBar, RepeatValuesAndBadParts) {
  const std::vector<Blit> blits = HBar({40, 10}, {60, 10}, 5, 20);
  ASSERT_FALSE(blits.empty());
  // The picture is split into 5 + 20 + 15 pixels. The right end is what start and length leave
  // over, 40 - 25 = 15, and it is placed at 60 - 15 = 45.
  EXPECT_EQ(blits.front(), (Blit{5, 0, 20, 10, 5, 0}));
  EXPECT_EQ(blits.back(), (Blit{25, 0, 15, 10, 45, 0}));
  // 20 + 20 goes past the 30 pixels of the picture, so the bar is dropped rather than cut down.
  EXPECT_THAT(HBar({30, 10}, {60, 10}, 20, 20), IsEmpty()) << "parts longer than the picture";
  EXPECT_THAT(HBar({30, 10}, {60, 10}, -5, 10), IsEmpty());
  EXPECT_THAT(HBar({2, 10}, {60, 10}, 0, 0), IsEmpty()) << "a middle of 0 pixels";
  // Pieces never reach below the picture, however tall the object.
  for (const Blit& b : HBar({30, 10}, {60, 500}, 0, 0)) EXPECT_EQ(b.height, 10);
}

TEST(SkinVBar, VerticalCounterpart) {
  const std::vector<Blit> blits =
      CollectBlits([](const BlitVisitor& v) { VBarBlits({8, 30}, {8, 50}, 0, 0, kAll, v); });
  std::vector<Blit> expected;
  for (int y = 10; y < 40; y += 10) expected.push_back({0, 10, 8, 10, 0, y});
  expected.push_back({0, 0, 8, 10, 0, 0});
  expected.push_back({0, 20, 8, 10, 0, 40});
  EXPECT_EQ(blits, expected);
}

TEST(SkinPattern, RepeatsUntilCovered) {
  const std::vector<Blit> blits =
      CollectBlits([](const BlitVisitor& v) { PatternBlits({16, 10}, {40, 15}, kAll, v); });
  // Pieces go row by row and are not trimmed to the area: three of 16 pixels reach 48 for a width
  // of 40.
  EXPECT_THAT(blits, ElementsAre(Blit{0, 0, 16, 10, 0, 0}, Blit{0, 0, 16, 10, 16, 0}, Blit{0, 0, 16, 10, 32, 0},
                                 Blit{0, 0, 16, 10, 0, 10}, Blit{0, 0, 16, 10, 16, 10}, Blit{0, 0, 16, 10, 32, 10}));
  // A picture of width 0 would never advance across the area, so it must be refused before the
  // repeat starts.
  EXPECT_THAT(CollectBlits([](const BlitVisitor& v) { PatternBlits({0, 10}, {40, 15}, kAll, v); }), IsEmpty());
}

TEST(SkinBitmapAndSliderBackground, Pieces) {
  EXPECT_THAT(CollectBlits([](const BlitVisitor& v) { BitmapBlits({20, 8}, kAll, v); }),
              ElementsAre(Blit{0, 0, 20, 8, 0, 0}));
  // The last middle piece at 30 reaches to 40, and the end cell at 45 - 10 = 35 is drawn after it
  // and covers the overlap.
  EXPECT_THAT(CollectBlits([](const BlitVisitor& v) { ThreeCellBlits({30, 6}, {45, 6}, false, kAll, v); }),
              ElementsAre(Blit{10, 0, 10, 6, 10, 0}, Blit{10, 0, 10, 6, 20, 0}, Blit{10, 0, 10, 6, 30, 0},
                          Blit{0, 0, 10, 6, 0, 0}, Blit{20, 0, 10, 6, 35, 0}));
  EXPECT_THAT(CollectBlits([](const BlitVisitor& v) { ThreeCellBlits({6, 30}, {6, 25}, true, kAll, v); }),
              ElementsAre(Blit{0, 10, 6, 10, 0, 10}, Blit{0, 0, 6, 10, 0, 0}, Blit{0, 20, 6, 10, 0, 15}));
}

TEST(SkinAnchoring, ChildFollowsTheNamedCorners) {
  const Rect child{10, 20, 30, 40};
  const struct {
    Anchoring anchoring;
    Rect result;
  } cases[] = {
      {Anchoring::None, {10, 20, 30, 40}}, {Anchoring::B, {30, 20, 30, 40}},  {Anchoring::C, {30, 30, 30, 40}},
      {Anchoring::D, {10, 30, 30, 40}},    {Anchoring::AB, {10, 20, 50, 40}}, {Anchoring::BC, {30, 20, 30, 50}},
      {Anchoring::CD, {10, 30, 50, 40}},   {Anchoring::DA, {10, 20, 30, 50}}, {Anchoring::ABCD, {10, 20, 50, 50}},
  };
  // The parent grew by 20 across and 10 down. A child tied to one corner moves with it, B by the
  // width, D by the height and C by both. Tied to two neighbouring corners it stretches along the
  // side between them, so BC moves right and grows taller, and ABCD grows both ways.
  for (const auto& c : cases) {
    EXPECT_EQ(AnchorChild(child, c.anchoring, 20, 10), c.result) << static_cast<int>(c.anchoring);
  }
}

TEST(SkinPopupPlacement, QuadrantsCentreLinesAndScreenEdges) {
  const Size screen{1024, 768};
  const Rect window{300, 200, 100, 80};
  const Rect wide{0, 0, 700, 80};
  const struct {
    const char* label;
    Point cursor;
    Rect window;
    Point result;
  } cases[] = {
      {"right and below", {900, 700}, window, {800, 620}},
      {"right and above", {900, 100}, window, {800, 100}},
      {"left and below", {100, 700}, window, {100, 620}},
      {"left and above", {100, 100}, window, {100, 100}},
      {"exact centre keeps the last position", {512, 384}, window, {300, 200}},
      {"on the vertical centre line", {512, 100}, window, {300, 200}},
      {"lowered to end inside the screen", {400, 100}, wide, {324, 100}},
      {"raised to 0", {600, 100}, wide, {0, 100}},
  };
  // The window opens from the cursor towards the middle of the screen: at 900, 700 it ends there,
  // so it starts at 900 - 100 and 700 - 80. A cursor on either centre line belongs to no side, and
  // the window keeps its place. Then the screen limits apply: 1024 - 700 = 324, and 600 - 700 is
  // raised to 0.
  for (const auto& c : cases) EXPECT_EQ(PlacePopupWindow(c.cursor, screen, c.window), c.result) << c.label;
  EXPECT_EQ(PlacePopupWindow({900, 700}, screen, Rect{0, 0, 2000, 100}), (Point{0, 600}))
      << "a window wider than the screen keeps its left edge on it";
  EXPECT_EQ(PopupMenuPoint({5, 5}), (Point{5, 11}));
}

}  // namespace
}  // namespace melodeck::skin

namespace melodeck::skin {
namespace {

TEST(SkinParentBackground, PieceUnderTheChildCutToThePicture) {
  EXPECT_EQ(ParentBackgroundPiece(Rect{10, 20, 30, 8}, Size{275, 116}), (Blit{10, 20, 30, 8, 0, 0}));
  // Cutting on the left or top must shift the target as well: 4 rows lie above the picture, so the
  // piece starts at row 4 of the child. On the right 275 - 260 = 15 pixels remain.
  EXPECT_EQ(ParentBackgroundPiece(Rect{260, -4, 30, 8}, Size{275, 116}), (Blit{260, 0, 15, 4, 0, 4}));
  EXPECT_FALSE(ParentBackgroundPiece(Rect{300, 20, 30, 8}, Size{275, 116}).has_value());
  EXPECT_FALSE(ParentBackgroundPiece(Rect{10, 20, 30, 8}, Size{}).has_value());
}

TEST(SkinLabel, FillColour) {
  // A first colour of 0 counts as not given, and the second one takes its place.
  EXPECT_EQ(LabelFillColour(0, MakeColour(1, 2, 3)), MakeColour(1, 2, 3));
  EXPECT_EQ(LabelFillColour(MakeColour(9, 9, 9), MakeColour(1, 2, 3)), MakeColour(9, 9, 9));
}

}  // namespace
}  // namespace melodeck::skin

namespace melodeck::skin {
namespace {

TEST(SkinAnchoring, HugeScriptSizesSaturateInsteadOfOverflowing) {
  // Adding the growth to these sizes would overflow int, which is undefined in C++. The sums stop
  // at the limit instead, so INT_MAX - 5 grown by 10 gives INT_MAX.
  const Rect child{10, 20, INT_MAX, INT_MAX - 5};
  EXPECT_EQ(AnchorChild(child, Anchoring::ABCD, INT_MAX, 10), (Rect{10, 20, INT_MAX, INT_MAX}));
  // The lower limit holds as well: moving left from INT_MIN must not wrap round to a large
  // positive position.
  EXPECT_EQ(AnchorChild(Rect{INT_MIN, 0, 5, 5}, Anchoring::B, -10, 0).left, INT_MIN);
  EXPECT_EQ(PlacePopupWindow({900, 700}, Size{1024, 768}, Rect{0, 0, INT_MAX, INT_MAX}), (Point{0, 0}));
}

}  // namespace
}  // namespace melodeck::skin
