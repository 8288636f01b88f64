/*
 * Checks the drawing of DEFAULT's five modes on images in plain memory, without a window. A
 * TestImage supplies the buffer, Draw passes a block of values and the caller's bouncers to
 * DrawFrame, and the tests compare the resulting bytes with pictures worked out by hand. Row 0 is
 * the bottom row, so bars grow from low rows to high ones. The bouncers change from frame to
 * frame, so an expected colour can depend on how many frames have used the same set.
 */
#include "plugins/default/default_core.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plugins/columns.h"

namespace melodeck::sa_default {
namespace {

// Components are ints, so an expected value can be computed, or set to -1 for a row that is not
// compared, without wrapping to a byte.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

void PrintTo(const Rgb& c, std::ostream* os) { *os << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

constexpr uint32_t kPen = 0x00FFFFFF;    // white
constexpr uint32_t kBrush = 0x00302010;  // red 0x10, green 0x20, blue 0x30

// An image in plain memory, laid out as the DLL's DIB section.
struct TestImage {
  std::vector<uint8_t> bytes;
  Image image;
  // The image points into bytes, so the two belong to one object: a copy's image would still refer
  // to the buffer of the original.
  TestImage(int w, int h, uint8_t fill = 0) : bytes(static_cast<size_t>(RowStride(w)) * h, fill) {
    image = {bytes.data(), w, h};
  }
  Rgb At(int x, int row) const {
    const uint8_t* p = image.row(row) + 3 * x;
    return {p[2], p[1], p[0]};
  }
  // Rows top to bottom; '#' where the pixel has the pen colour.
  std::vector<std::string> PenMask() const {
    std::vector<std::string> rows;
    for (int r = image.height - 1; r >= 0; --r) {
      std::string line;
      for (int x = 0; x < image.width; ++x) line += At(x, r) == Rgb{255, 255, 255} ? '#' : '.';
      rows.push_back(line);
    }
    return rows;
  }
};

std::vector<int16_t> Block(int count, int16_t value) { return std::vector<int16_t>(count, value); }

// The bouncers come in by reference, so a second call with the same set shows the next step of the
// colours.
bool Draw(TestImage& im, int mode, const std::vector<int16_t>& block, Bouncers& b) {
  return DrawFrame(im.image, mode, kPen, kBrush, b, block.data(), static_cast<int>(block.size()));
}

// With two values a column, column 0 sums to -7 and -3.5 becomes -3, not -4. The ninth value lies
// past the four columns asked for and must not matter.
TEST(PluginsColumns, AveragesRunsOfValuesAndTruncatesTowardZero) {
  const int16_t values[] = {-3, -4, 32767, 32767, -32768, -32768, 1, 2, 99};
  EXPECT_EQ(sa::ColumnAverage(values, 2, 0), -3);  // -3.5
  EXPECT_EQ(sa::ColumnAverage(values, 2, 1), 32767);
  EXPECT_EQ(sa::ColumnAverage(values, 2, 2), -32768);
  EXPECT_EQ(sa::ColumnAverage(values, 2, 3), 1);  // 1.5
  EXPECT_EQ(sa::ValuesPerColumn(2305, 100), 23);
  EXPECT_EQ(sa::ValuesPerColumn(99, 100), 0);
  EXPECT_EQ(sa::ValuesPerColumn(10, 0), 0);
  EXPECT_EQ(sa::ValuesPerColumn(0, 10), 0);
}

TEST(PluginsColumns, OutOfRangeIndexesMeanInstanceZero) {
  for (int i : {-1, 4, 7, -2147483647 - 1}) EXPECT_EQ(sa::ClampIndex(i), 0) << i;
  for (int i : {0, 1, 2, 3}) EXPECT_EQ(sa::ClampIndex(i), i);
}

TEST(PluginsDefaultModes, ClicksCycleThroughFiveModesAndOff) {
  int mode = 0;
  for (int click = 1; click <= 6; ++click) {
    mode = NextMode(mode);
    EXPECT_EQ(mode, click % 6);
  }
}

TEST(PluginsDefaultBouncers, FollowTheirTablesIncludingWrapAndUnequalFirstSteps) {
  struct Case {
    const char* name;
    // Returns a copy of one bouncer, so the test advances it alone and leaves the rest of the set
    // as it was.
    Bouncer (*pick)(Bouncers&);
    std::vector<int> values;  // after 1, 2, ... advances
  };
  const Case cases[] = {
      {"mode 2 green turns above 180", [](Bouncers& b) -> Bouncer { return b.mode2Green; },
       {104, 108, 112, 116, 120, 124, 128, 132, 136, 140, 144, 148, 152, 156, 160, 164, 168, 172,
        176, 180, 184, 180, 176}},
      {"mode 3 blue wraps past 255 without turning", [](Bouncers& b) -> Bouncer { return b.mode3[2]; },
       {171, 182, 193, 204, 215, 226, 237, 248, 3, 14}},
      {"mode 4 red turns below 20", [](Bouncers& b) -> Bouncer { return b.mode4[0]; },
       {43, 46, 49, 52, 55, 58, 61, 64, 67, 70, 73, 76, 79, 82, 85, 88, 91, 94, 97, 100, 103, 100}},
      {"mode 5 green starts by 5, turns by 7", [](Bouncers& b) -> Bouncer { return b.mode5[1]; },
       {55, 60, 65, 70, 75, 80, 85, 90, 95, 100, 105, 98, 91}},
      {"mode 5 blue starts by 7, turns by 11", [](Bouncers& b) -> Bouncer { return b.mode5[2]; },
       {67, 74, 81, 88, 95, 102, 91, 80}},
  };
  for (const Case& c : cases) {
    Bouncers all = Bouncers::Initial();
    Bouncer b = c.pick(all);
    std::vector<int> seen;
    for (size_t i = 0; i < c.values.size(); ++i) {
      // The value moves first and is then held against its bounds: mode 2 green passes 180 to
      // reach 184 and only then turns, so 180 follows.
      b.Advance();
      seen.push_back(b.value);
    }
    EXPECT_EQ(seen, c.values) << c.name;
  }
  // Turning below the lower bound: mode 4 red walks down 3 at a time and turns at 19.
  Bouncer red = {25, -3, 100, 20, 3};
  // 25 goes to 22, still in range, then to 19, which is below 20 and makes the step +3.
  red.Advance();
  red.Advance();
  EXPECT_EQ(red.value, 19);
  EXPECT_EQ(red.step, 3);
}

TEST(PluginsDefaultMode1, SilenceDrawsMiddleLineWithHatchesInPenOverBrush) {
  TestImage im(12, 12);
  Bouncers b = Bouncers::Initial();
  ASSERT_TRUE(Draw(im, 1, Block(9, 0), b));
  // 9 columns (12 - 12/4); y = 6; hatch m = (6 - 2) / 2 = 2 from row 4 down by 2.
  const std::vector<std::string> want = {
      "............",  // row 11
      "............", "............", "............", "............",
      "#########...",  // row 6
      "............",
      ".#########..",  // row 4
      "............",
      "..#########.",  // row 2
      "............",
      "...#########",  // row 0
  };
  // Each hatch row sits one column further right than the one above it: row 4 starts at column 1,
  // row 2 at column 2 and row 0 at column 3.
  EXPECT_EQ(im.PenMask(), want);
  EXPECT_EQ(im.At(11, 11), (Rgb{0x10, 0x20, 0x30}));
}

TEST(PluginsDefaultMode1, RunsSplitBetweenNeighbouringColumns) {
  TestImage im(8, 8);
  Bouncers b = Bouncers::Initial();
  // 6 columns, scale 8191, offset 4, rows clamped to 2..5: y = 2 5 5 2 3 3.
  const std::vector<int16_t> block = {-16382, 8191, 8191, -16382, -8191, -8191};
  // The scale is 65535 / 8 = 8191, so -16382 gives -2 and row 2, and 8191 gives 1 and row 5.
  ASSERT_TRUE(Draw(im, 1, block, b));
  const std::vector<std::string> want = {
      "........",  // row 7
      "........",
      ".##.....",  // row 5
      ".##.....",
      "#.####..",  // row 3
      "#..#....",
      "...####.",  // row 1
      ".#..#...",
  };
  // The step from row 2 to row 5 is shared: column 0 takes rows 2 and 3, column 1 takes rows 4 and
  // 5.
  EXPECT_EQ(im.PenMask(), want);
}

TEST(PluginsDefaultMode1, HundredByFortyUsesNinetyColumnsBetweenRowsTwoAndThirtySeven) {
  for (int16_t level : {int16_t{0}, int16_t{32767}, int16_t{-32768}}) {
    TestImage im(100, 40);
    Bouncers b = Bouncers::Initial();
    ASSERT_TRUE(Draw(im, 1, Block(90, level), b));
    // Full scale gives 32767 / 1638 + 20 = 40 and the lowest value gives 0; both are held to the
    // rows 2 to 37.
    const int y = level == 0 ? 20 : level > 0 ? 37 : 2;
    for (int x = 0; x < 90; ++x) EXPECT_EQ(im.At(x, y), (Rgb{255, 255, 255})) << level << " x " << x;
    EXPECT_EQ(im.At(90, y), (Rgb{0x10, 0x20, 0x30})) << level;
    // Hatches start at least one column to the right, so column 0 may hold the pen colour in the
    // line's row only.
    for (int r = 0; r < 40; ++r) {
      if (r != y) {
        EXPECT_NE(im.At(0, r), (Rgb{255, 255, 255})) << level << " row " << r;
      }
    }
  }
}

TEST(PluginsDefaultMode1, NoColumnsLeavesJustTheBrushColour) {
  TestImage im(4, 16);  // 4 - 16/4 = 0 columns
  Bouncers b = Bouncers::Initial();
  ASSERT_TRUE(Draw(im, 1, Block(1, 0), b));
  for (int r = 0; r < 16; ++r)
    for (int x = 0; x < 4; ++x) ASSERT_EQ(im.At(x, r), (Rgb{0x10, 0x20, 0x30}));
}

TEST(PluginsDefaultMode2, SilenceSplitsAtMiddleIntoBlueBelowAndRedAbove) {
  TestImage im(2, 8, 0x77);
  Bouncers b = Bouncers::Initial();
  ASSERT_TRUE(Draw(im, 2, Block(2, 0), b));
  // y = 4, d = 160 / 4 = 40, green 104 after one advance.
  const Rgb want[8] = {{0, 104, 95}, {0, 104, 135}, {0, 104, 175}, {0, 104, 215},
                       {0, 104, 255}, {255, 104, 0}, {215, 104, 0}, {175, 104, 0}};
  for (int r = 0; r < 8; ++r) {
    EXPECT_EQ(im.At(0, r), want[r]) << "row " << r;
    EXPECT_EQ(im.At(1, r), want[r]) << "row " << r;
  }
  EXPECT_EQ(im.bytes[6], 0) << "row filler is cleared too";
  ASSERT_TRUE(Draw(im, 2, Block(2, 0), b));
  EXPECT_EQ(im.At(0, 0).g, 108);
}

TEST(PluginsDefaultMode2, ValuesTruncateTowardZeroAndFullScaleReachesTheTopRow) {
  TestImage im(4, 40);
  Bouncers b = Bouncers::Initial();
  // Scale 65535 / 40 = 1638, offset 20.
  const std::vector<int16_t> block = {-1637, -1638, 32767, -32768};
  ASSERT_TRUE(Draw(im, 2, block, b));
  // -1637 / 1638 is 0 and stays at 20, -1638 drops to 19, and 32767 would give 40 but is held to
  // the top row, 39.
  const int wantY[4] = {20, 19, 39, 0};
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(im.At(x, wantY[x]).b, 255) << x;
    if (wantY[x] < 39) {
      EXPECT_EQ(im.At(x, wantY[x] + 1).r, 255) << x;
    }
  }
}

TEST(PluginsDefaultMode2, StereoValuesAreAveragedAsTheyComeInStorageOrder) {
  TestImage im(3, 40);
  Bouncers b = Bouncers::Initial();
  // 3 columns of k = 4 values (two stereo frames each); the last 2 values are unused.
  const std::vector<int16_t> block = {16000, -16000, 16000, -16000,   // left up, right down: 0
                                      32767, 32767,  -1,    1,        // 65534 / 4 = 16383
                                      -9000, -9000,  -9000, -9000,    // -9000
                                      32767, 32767};
  ASSERT_TRUE(Draw(im, 2, block, b));
  const int wantY[3] = {20, 16383 / 1638 + 20, -9000 / 1638 + 20};
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(im.At(x, wantY[x]).b, 255) << x;
    EXPECT_EQ(im.At(x, wantY[x] + 1).r, 255) << x;
  }
}

TEST(PluginsDefaultMode2, TallDisplaysWrapTheGradient) {
  TestImage im(1, 400);
  Bouncers b = Bouncers::Initial();
  ASSERT_TRUE(Draw(im, 2, Block(1, 0), b));
  // d = max(160 / 200, 2) = 2; 255 - 2 * 200 wraps to 111.
  EXPECT_EQ(im.At(0, 0).b, 111);
  // Row 72 is 128 rows below the middle, so 255 - 256 = -1 wraps back to 255. Row 399 is 198 above
  // the first red row, 201, and gives 115.
  EXPECT_EQ(im.At(0, 72).b, static_cast<uint8_t>(255 - 2 * 128));
  EXPECT_EQ(im.At(0, 399).r, static_cast<uint8_t>(255 - 2 * 198));
}

TEST(PluginsDefaultMode2, UsesTheFirstCountOverColumnsValuesOfEachColumn) {
  // 100 columns and 2305 values: 23 per column, the last 5 unused.
  std::vector<int16_t> block(2305, 0);
  // Were the five spare values read, column 99 would rise from the middle row; only column 5,
  // holding values 115 to 137, should reach the top.
  for (int i = 2300; i < 2305; ++i) block[i] = 32767;
  for (int i = 23 * 5; i < 23 * 6; ++i) block[i] = 32767;
  TestImage im(100, 40);
  Bouncers b = Bouncers::Initial();
  ASSERT_TRUE(Draw(im, 2, block, b));
  EXPECT_EQ(im.At(5, 39).b, 255);
  EXPECT_EQ(im.At(99, 20).b, 255);
  EXPECT_EQ(im.At(99, 21).r, 255);
}

TEST(PluginsDefaultMode2, ColumnsBeyond1024StayBlack) {
  TestImage im(1100, 4, 0x55);
  Bouncers b = Bouncers::Initial();
  ASSERT_TRUE(Draw(im, 2, Block(1100, 0), b));
  EXPECT_EQ(im.At(1023, 2).b, 255);
  EXPECT_EQ(im.At(1024, 2), (Rgb{0, 0, 0}));
  EXPECT_EQ(im.At(1099, 3), (Rgb{0, 0, 0}));
}

TEST(PluginsDefaultMode3, FadesUpperHalfRaisesBandAndDrawsDarkeningBars) {
  TestImage im(1, 16);
  // A different value in each row shows where a row was moved from. The fourth byte is the filler
  // after the single pixel.
  for (int r = 0; r < 16; ++r)
    for (int i = 0; i < 4; ++i) im.image.row(r)[i] = static_cast<uint8_t>(100 + r);
  Bouncers b = Bouncers::Initial();
  ASSERT_TRUE(Draw(im, 3, Block(1, -32768), b));  // y = 0
  // Rows 8..15 lose 40, then rows 4..13 move up by 2 (h = 2), highest first.
  const int want[16] = {-1, 101, 102, 103, 104, 105, 104, 105, 106, 107, 68, 69, 70, 71, 72, 73};
  // Row 10 holds what was row 8, 108 - 40 = 68. Row 0 is left out, as the bar is painted over it.
  for (int r = 1; r < 16; ++r) {
    EXPECT_EQ(im.At(0, r), (Rgb{want[r], want[r], want[r]})) << "row " << r;
    EXPECT_EQ(im.image.row(r)[3], want[r]) << "filler of row " << r;
  }
  EXPECT_EQ(im.At(0, 0), (Rgb{143, 157, 171}));

  // A full-scale bar darkens by d = 20 a row from the top down, not below 0.
  TestImage bar(1, 16);
  // The same bouncers advance a second time, so the bar starts from (146, 164, 182) instead of
  // (143, 157, 171).
  ASSERT_TRUE(Draw(bar, 3, Block(1, 32767), b));
  for (int r = 15; r >= 0; --r) {
    const int steps = 15 - r;
    const Rgb c{std::max(146 - 20 * steps, 0), std::max(164 - 20 * steps, 0), std::max(182 - 20 * steps, 0)};
    EXPECT_EQ(bar.At(0, r), c) << "row " << r;
  }
}

TEST(PluginsDefaultMode4, FadesEverythingAndBrightensBarsUpTo200) {
  TestImage im(2, 8, 100);
  im.bytes[2 * 3 + 0] = 5;  // a byte of 8 or less stays
  Bouncers b = Bouncers::Initial();
  ASSERT_TRUE(Draw(im, 4, {-32768, 32767}, b));
  // Column 0: y = 0, column 1: y = 7; d = 40.
  EXPECT_EQ(im.At(0, 0), (Rgb{43, 57, 71}));
  EXPECT_EQ(im.At(0, 1), (Rgb{92, 92, 92}));
  EXPECT_EQ(im.bytes[6], 5);
  // From the top down each row gains 40: red goes 43, 83, 123, 163, and the next, 203, is held to
  // 200.
  const Rgb column1[8] = {{200, 200, 200}, {200, 200, 200}, {200, 200, 200}, {200, 200, 200},
                          {163, 177, 191}, {123, 137, 151}, {83, 97, 111},  {43, 57, 71}};
  for (int r = 0; r < 8; ++r) EXPECT_EQ(im.At(1, r), column1[r]) << "row " << r;
}

TEST(PluginsDefaultMode4, TwoDisplaysAdvanceTheSharedBouncersTwice) {
  TestImage first(1, 8);
  TestImage second(1, 8);
  Bouncers b = Bouncers::Initial();
  ASSERT_TRUE(Draw(first, 4, Block(1, -32768), b));
  ASSERT_TRUE(Draw(second, 4, Block(1, -32768), b));
  EXPECT_EQ(first.At(0, 0), (Rgb{43, 57, 71}));
  // The three steps are 3, 7 and 11, so the second display's bar begins at 43 + 3, 57 + 7 and 71 +
  // 11.
  EXPECT_EQ(second.At(0, 0), (Rgb{46, 64, 82}));
}

TEST(PluginsDefaultMode5, BandsRestartWhenAComponentPasses200) {
  TestImage im(1, 8);
  Bouncers b = Bouncers::Initial();
  ASSERT_TRUE(Draw(im, 5, Block(1, 32767), b));
  // d = 2 * (160 / 4) = 80; start (43, 55, 67); +80 gives (123, 135, 147), +160 passes 200.
  for (int r = 7; r >= 0; --r) {
    const Rgb want = (7 - r) % 2 == 0 ? Rgb{43, 55, 67} : Rgb{123, 135, 147};
    EXPECT_EQ(im.At(0, r), want) << "row " << r;
  }
}

TEST(PluginsDefaultFrames, NothingIsDrawnWhenAFrameCannotBeComputed) {
  struct Case {
    const char* name;
    int mode, width, height, count;
  };
  const Case cases[] = {
      {"off", 0, 8, 8, 64},         {"fewer values than columns", 2, 8, 8, 7},
      {"mode 1 short block", 1, 8, 8, 5},  {"one row", 2, 8, 1, 64},
      {"one row, mode 1", 1, 8, 1, 64},    {"unknown mode", 6, 8, 8, 64},
      {"negative mode", -1, 8, 8, 64},     {"empty count", 3, 8, 8, 0},
  };
  for (const Case& c : cases) {
    TestImage im(c.width, c.height, 0x5A);
    Bouncers b = Bouncers::Initial();
    // Holds at least one value even for a count of 0, so data() points at something and the count
    // alone makes the call fail.
    const std::vector<int16_t> block(std::max(c.count, 1), 1000);
    EXPECT_FALSE(DrawFrame(im.image, c.mode, kPen, kBrush, b, block.data(), c.count)) << c.name;
    EXPECT_EQ(im.bytes, std::vector<uint8_t>(im.bytes.size(), 0x5A)) << c.name;
    // A refused frame must not advance the bouncers either; 100 is the starting value.
    EXPECT_EQ(b.mode2Green.value, 100) << c.name;
  }
  Bouncers b = Bouncers::Initial();
  const int16_t one = 0;
  EXPECT_FALSE(DrawFrame(Image{}, 2, kPen, kBrush, b, &one, 1));
}

TEST(PluginsDefaultFrames, TinyDisplaysStayInsideTheImage) {
  // Under ASan: every mode on displays down to 1 x 2, with both extremes.
  for (int w = 1; w <= 6; ++w) {
    // Starts at 2 because a height of 1 is refused, as the test above shows.
    for (int h = 2; h <= 6; ++h) {
      for (int mode = 1; mode <= 5; ++mode) {
        for (int16_t level : {int16_t{-32768}, int16_t{0}, int16_t{32767}}) {
          TestImage im(w, h);
          Bouncers b = Bouncers::Initial();
          // The result is not looked at: the test is about memory, and bytes is exactly as large
          // as the image, so a write beyond it leaves the allocation.
          Draw(im, mode, Block(w, level), b);
        }
      }
    }
  }
}

}  // namespace
}  // namespace melodeck::sa_default
