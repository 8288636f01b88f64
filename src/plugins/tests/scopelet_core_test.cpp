/*
 * Checks the scope drawing core on small in-memory canvases: mode cycling, line drawing, colour
 * grading, the pictures of the drawing modes and the inputs that must draw nothing. Most tests
 * turn the canvas into rows of characters or read single pixels and compare them with positions
 * worked out by hand. A Scope carries the fade and the last trace position from one Draw to the
 * next, so two draws on the same Scope also test what one frame hands to the following one.
 */
#include "plugins/scopelet/scopelet_core.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace melodeck::scopelet {
namespace {

constexpr uint32_t kPen = 0x00FFFFFF;
constexpr uint32_t kBrush = 0x00000000;

std::vector<int16_t> Block(int count, int16_t value) { return std::vector<int16_t>(count, value); }

// Rows top to bottom; '#' pen colour, '.' brush colour, '?' anything else.
std::vector<std::string> Mask(const RasterCanvas& c) {
  std::vector<std::string> rows;
  for (int y = 0; y < c.height(); ++y) {
    std::string line;
    for (int x = 0; x < c.width(); ++x) {
      const uint32_t v = c.At(x, y);
      line += v == kPen ? '#' : v == kBrush ? '.' : '?';
    }
    rows.push_back(line);
  }
  return rows;
}

// One simulated display. DrawFrame changes fade and last through these members, so a fresh Scope
// is needed wherever a case must not inherit them.
struct Scope {
  float fade = 1.0f;
  int last = 0;
  RasterCanvas canvas;
  // The fill is neither pen nor brush, so a pixel that DrawFrame leaves unpainted appears as '?'
  // in Mask and breaks the comparison.
  Scope(int w, int h) : canvas(w, h, 0x00123456) {}
  void Draw(int mode, const std::vector<int16_t>& block) {
    const Frame f{mode, canvas.width(), canvas.height(), kPen, kBrush};
    DrawFrame(f, block.data(), static_cast<int>(block.size()), fade, last, canvas);
  }
};

TEST(PluginsScopeletModes, NineClicksComeBackToOff) {
  int mode = 0;
  for (int click = 1; click <= 9; ++click) {
    mode = NextMode(mode);
    // Clicks 1 to 8 give modes 1 to 8; the ninth gives 9 % 9 = 0, which is off.
    EXPECT_EQ(mode, click % 9);
  }
}

TEST(PluginsScopeletCanvas, LinesIncludeTheirStartAndExcludeTheirEnd) {
  RasterCanvas c(6, 6);
  c.Line(1, 1, 1, 4, kPen);  // rows 1..3
  c.Line(2, 5, 5, 5, kPen);  // columns 2..4
  c.Line(3, 2, 3, 2, kPen);  // empty
  const std::vector<std::string> want = {"......", ".#....", ".#....", ".#....", "......", "..###."};
  EXPECT_EQ(Mask(c), want);
  c.Line(-10, 0, 100, 0, kPen);  // clipped, never out of the buffer
  EXPECT_EQ(Mask(c)[0], "######");
}

TEST(PluginsScopeletCanvas, SteepLinesPutTheHalfwayPixelInTheLeftColumn) {
  RasterCanvas right(2, 5);
  // One column over four rows: the exact x is 0.25 in row 1, 0.5 in row 2 and 0.75 in row 3, so
  // only row 3 moves right. Row 4 is the excluded end.
  right.Line(0, 0, 1, 4, kPen);  // halfway (row 2) stays left
  EXPECT_EQ(Mask(right), (std::vector<std::string>{"#.", "#.", "#.", ".#", ".."}));
  RasterCanvas left(2, 5);
  // The same slope walked upwards: x is 0.75 in row 3, 0.5 in row 2 and 0.25 in row 1. The tie
  // again goes left, so the direction of drawing does not decide it.
  left.Line(1, 4, 0, 0, kPen);  // halfway goes left, to the end's column
  EXPECT_EQ(Mask(left), (std::vector<std::string>{"..", "#.", "#.", ".#", ".#"}));
}

TEST(PluginsScopeletGrade, RunsFromOneDownToPointTwoAndStartsOver) {
  std::vector<int> greys;
  float j = 1.0f;
  for (int column = 0; column < 19; ++column) {
    // White over black makes the low byte the grade itself: 255 * 0.95 = 242.25, cut down to 242.
    greys.push_back(static_cast<int>(GradedColour(kPen, kBrush, j) & 0xFF));
    j = NextGrade(j);
  }
  // 1.0, 0.95, ..., 0.2 is 17 grades; the 18th column is white again.
  EXPECT_EQ(greys[0], 255);
  EXPECT_EQ(greys[1], 242);
  EXPECT_EQ(greys[17], 255);
  EXPECT_EQ(greys[18], 242);
  int grades = 1;
  // Ends only when a grade equals 1.0f exactly, so NextGrade has to restart from that very value
  // and not from a sum close to it. The count starts at 1 for the 1.0 that the loop skips.
  for (float g = NextGrade(1.0f); g != 1.0f; g = NextGrade(g)) ++grades;
  EXPECT_EQ(grades, 17);
  // Mixing works per component and from a brighter brush too.
  EXPECT_EQ(GradedColour(0x000000FF, 0x00FF0000, 0.95f), 0x000C00F2u);
}

TEST(PluginsScopeletMode4, FirstFrameGradesColumnsAndTheNextStartsOneStepOn) {
  Scope run(20, 12);
  run.Draw(4, Block(20, 0));
  // Silence: y = 6; dots at rows 3, 4, 8, 9.
  auto grey = [&](int x, int y) { return static_cast<int>(run.canvas.At(x, y) & 0xFF); };
  EXPECT_EQ(run.canvas.At(0, 3), 0x00FFFFFFu);
  EXPECT_EQ(run.canvas.At(1, 3), 0x00F2F2F2u);  // 242, 242, 242
  // Columns 0 to 16 use up the 17 grades, so column 17 is back at full white within the same
  // frame.
  EXPECT_EQ(grey(17, 9), 255);
  for (int y : {0, 1, 2, 5, 6, 7, 10, 11}) EXPECT_EQ(run.canvas.At(5, y), kBrush) << y;
  EXPECT_EQ(run.last, 6);
  // The starting grade moves one step a frame, however many columns were graded in between.
  EXPECT_FLOAT_EQ(run.fade, 0.95f);
  run.Draw(4, Block(20, 0));
  EXPECT_EQ(grey(0, 4), 242);
  // This frame starts at 0.95, so column 16 now gets what column 17 had before: 1.0.
  EXPECT_EQ(grey(16, 4), 255);
}

// With silence each trace sits on its centre line, which leaves just the shape a mode draws around
// it. In the mirrored lines the upper one runs left to right and lacks column 7, while the lower
// one runs right to left and lacks column 0, because a line excludes its end.
TEST(PluginsScopeletFigures, SilenceDrawsEachModesFigures) {
  struct Case {
    const char* name;
    int mode;
    std::vector<std::string> want;  // its width is the picture's
    int last;
  };
  // 8 rows, silence: horizontal trace y = 4; 8 x 8: vertical trace x = 4, q = 2.
  const Case cases[] = {
      {"dashes", 1, {"........", "........", "........", "########", "########", "########", "........", "........"}, 4},
      {"dots", 3, {"........", "........", "########", "........", "########", "........", "########", "........"}, 4},
      {"crossing traces", 5, {"..####..", "..####..", "..####..", "########", "########", "########", "..####..", "..####.."}, 4},
      {"mirrored vertical, q = 4", 6, std::vector<std::string>(8, "..####....####.."), 12},
      {"mirrored horizontal", 7, {"........", "########", "########", "........", "........", "########", "########", "########"}, 6},
      {"mirrored lines", 8, {"........", "........", "#######.", "........", "........", "........", ".#######", "........"}, 6},
  };
  for (const Case& c : cases) {
    Scope run(static_cast<int>(c.want[0].size()), 8);
    run.Draw(c.mode, Block(64, 0));
    EXPECT_EQ(Mask(run.canvas), c.want) << c.name;
    EXPECT_EQ(run.last, c.last) << c.name;
  }
}

// The dots lie at y - 2, y and y + 2. A sample of 8192 gives y = 10 and so row 12; -8192 gives y =
// 6 and so row 4. The last column is negative, which leaves last at 6.
TEST(PluginsScopeletFigures, PositiveSamplesDrawBelowTheMiddle) {
  Scope run(4, 16);
  // sH = (32768 / 16) * 2 = 4096: 8192 gives y = 2 + 8.
  run.Draw(3, {8192, 8192, -8192, -8192});
  EXPECT_EQ(run.canvas.At(0, 10), kPen);
  EXPECT_EQ(run.canvas.At(0, 12), kPen);
  EXPECT_EQ(run.canvas.At(3, 6), kPen);
  EXPECT_EQ(run.canvas.At(3, 4), kPen);
  EXPECT_EQ(run.last, 6);
}

TEST(PluginsScopeletMode2, StartsAtTheLastPositionAnotherModeLeft) {
  Scope run(6, 12);
  // Mode 6 on 6 x 12: q = 1, v = 0 for silence, so the last position is 3.
  run.Draw(6, Block(12, 0));
  ASSERT_EQ(run.last, 3);
  // Mode 2, silence: y = 6. A line from (0, 3) down to (0, 6), then along row 6.
  run.Draw(2, Block(12, 0));
  const std::vector<std::string> want = {
      "......", "......", "......", "#.....", "#.....", "#.....",
      "#####.",  // the end point (5, 6) is excluded
      "......", "......", "......", "......", "......",
  };
  // No trace of the mode 6 picture and no '?' may remain, so this also proves that a frame
  // repaints the whole background.
  EXPECT_EQ(Mask(run.canvas), want);
  EXPECT_EQ(run.last, 6);
}

// The pairs scale to 2, 1, 0 and 3. Upper points lie at 4 plus the value and lower ones at 12 plus
// the value, each placed one column further along its trace. Using the fourth pair would show up
// as an offset of 3.
TEST(PluginsScopeletMode8, UsesWMinusOneColumnsFromTheirOwnRuns) {
  Scope run(4, 16);
  // s = (32768 / 16) * 4 = 8192, q = 4; k = 8 / 4 = 2 values a column.
  const std::vector<int16_t> block = {16384, 16384, 8192, 8192, 0, 0, 32767, 32767};
  run.Draw(8, block);
  // Upper trace: (0,4)->(1,6), (1,6)->(2,5), (2,5)->(3,4). Lower, right to left:
  // (3,12)->(2,14), (2,14)->(1,13), (1,13)->(0,12). Column 3's run is never used.
  for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 4}, {2, 5}, {3, 12}, {1, 13}}) {
    // The four points are starts of line pieces, which are drawn, whereas ends are not.
    EXPECT_EQ(run.canvas.At(x, y), kPen) << x << "," << y;
  }
  EXPECT_EQ(run.last, 12);
}

// The refusals come from whole-number division: 32768 / 32769 and 32768 / 40000 give a scale of 0,
// and 7 values over 8 columns give 0 values a column. Mode 5 has enough values for its 2 columns
// but not for its 8 rows.
TEST(PluginsScopeletFrames, NothingIsDrawnWhenScalesOrColumnsWouldBeZero) {
  struct Case {
    const char* name;
    int mode, width, height, count;
  };
  const Case cases[] = {
      {"off", 0, 8, 8, 64},
      {"fewer values than columns", 1, 8, 8, 7},
      {"mode 5 fewer values than rows", 5, 2, 8, 4},
      {"mode 6 fewer values than rows", 6, 8, 9, 8},
      {"too tall for a scale", 3, 2, 32769, 64},
      {"too wide for mode 6", 6, 40000, 2, 64},
      {"too tall for mode 7", 7, 2, 32769, 64},
      {"empty picture", 1, 0, 8, 64},
      {"unknown mode", 9, 8, 8, 64},
  };
  for (const Case& c : cases) {
    const Frame f{c.mode, c.width, c.height, kPen, kBrush};
    const std::vector<int16_t> block(c.count, 100);
    EXPECT_FALSE(CanDraw(f, block.data(), c.count)) << c.name;
    // The canvas is smaller than the frames claim. That does no harm as long as nothing is drawn,
    // and the fill of 7 reveals a single painted pixel.
    RasterCanvas canvas(4, 4, 7);
    float fade = 1.0f;
    int last = 99;
    DrawFrame(f, block.data(), c.count, fade, last, canvas);
    EXPECT_EQ(last, 99) << c.name;
    EXPECT_EQ(canvas.pixels(), std::vector<uint32_t>(16, 7)) << c.name;
  }
  const Frame ok{1, 8, 8, kPen, kBrush};
  EXPECT_FALSE(CanDraw(ok, nullptr, 64));
  const std::vector<int16_t> block(8, 0);
  // Eight values for eight columns is the smallest block accepted here: one value a column.
  EXPECT_TRUE(CanDraw(ok, block.data(), 8));
}

// Runs both ends of the sample range through the drawing modes without checking pixels; it is
// enough that each draw completes. The w * h values cover at least one per column and one per row,
// so the block is never too short.
TEST(PluginsScopeletFrames, ExtremeBlocksOnTinyPicturesAreClipped) {
  for (int w = 1; w <= 5; ++w) {
    for (int h = 1; h <= 5; ++h) {
      for (int mode = 1; mode <= 8; ++mode) {
        for (int16_t level : {int16_t{-32768}, int16_t{32767}}) {
          Scope run(w, h);
          run.Draw(mode, Block(w * h, level));
        }
      }
    }
  }
}

}  // namespace
}  // namespace melodeck::scopelet
