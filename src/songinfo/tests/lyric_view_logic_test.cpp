/*
 * Checks the arithmetic behind a scrolling lyric view: row counts, paging, slider, clicks and the
 * plan of which lines to draw at a playing position. Lyrics are built with time codes at known
 * steps, and PlanLyricDraw gets a position together with a LyricViewState. That state carries over
 * between calls, and an Update leaves out lines that have not changed, so the order of calls
 * within a test matters. The plan only asks for a page; the tests move top themselves.
 */
#include "songinfo/lyric_view_logic.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace melodeck {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The value is written as two digits in base 62, high digit first: 100 gives digits 1 and 38. Both
// index kTimeCodeDigits, so the value must not be negative and value / 62 must stay within the
// table.
std::string Code(int value) { return std::string{'{', kTimeCodeDigits[value / 62], kTimeCodeDigits[value % 62], '}'}; }
// The half step puts the position between two codes, so results do not hang on rounding at a code
// itself: At(15) lies after code 15 and before code 16.
double At(int value) { return (value + 0.5) / kTimeCodeSteps; }

// Lines "Line i" each opened by a code at i x 100.
std::string CodedLyric(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    if (i > 0) text += "\r\n";
    text += Code(i * 100) + "Line " + std::to_string(i);
  }
  return text;
}

std::vector<int> LinesOf(const LyricDrawPlan& plan) {
  std::vector<int> lines;
  for (const auto& l : plan.lines) lines.push_back(l.line);
  return lines;
}

TEST(LyricView, RowsAndCounts) {
  EXPECT_EQ(LyricRowHeight(0, 12), 12);
  EXPECT_EQ(LyricRowHeight(10, 12), 12) << "smaller than the font";
  EXPECT_EQ(LyricRowHeight(16, 12), 16);
  EXPECT_EQ(LyricRowHeight(0, 0), 1);
  // The header takes 36 of the height: (156 - 36) / 12 = 10. A view lower than its header gives a
  // negative count, (20 - 36) / 12 = -1, which is why paging is also tried with negative rows.
  EXPECT_EQ(LyricVisibleRows(156, 12, 12), 10);
  EXPECT_EQ(LyricVisibleRows(20, 12, 12), -1);
  EXPECT_EQ(LyricLineCount("a\nb\nc"), 3);
  EXPECT_EQ(LyricLineCount(""), 1);
  // 1000 line breaks make 1001 lines, but the count stops at 255.
  EXPECT_EQ(LyricLineCount(std::string(1000, '\n')), 255);
  EXPECT_EQ(LyricHeaderText("Song", "Band"), "Title\t- Song\r\nArtist\t- Band");
}

TEST(LyricView, Paging) {
  EXPECT_EQ(LyricPageDownTop(0, 3, 10), 0) << "3 lines in 10 rows";
  EXPECT_EQ(LyricLineDownTop(0, 3, 10), 0);
  EXPECT_EQ(LyricSliderValue(0, 3, 10), 0.0f);
  std::vector<int> tops;
  int top = 0;
  for (int i = 0; i < 5; ++i) tops.push_back(top = LyricPageDownTop(top, 40, 10));
  // A page moves by two rows less than the view shows, so 10 rows step by 8. 24 + 8 = 32 is held
  // at 40 - 10 = 30, where the last line fills the last row.
  EXPECT_THAT(tops, ElementsAre(8, 16, 24, 30, 30));
  EXPECT_EQ(LyricPageUpTop(5, 10), 0);
  EXPECT_EQ(LyricPageUpTop(20, 10), 12);
  EXPECT_EQ(LyricLineDownTop(29, 40, 10), 30);
  EXPECT_EQ(LyricLineDownTop(30, 40, 10), 30);
  EXPECT_EQ(LyricLineUpTop(0), 0);
  struct Case {
    const char* label;
    int rows, down, up;
  } small[] = {{"two rows", 2, 6, 4}, {"one row", 1, 6, 4}, {"no rows", 0, 6, 4}, {"negative rows", -3, 6, 4}};
  // With two rows or fewer, rows - 2 would be zero or negative, so the step is held at 1: from top
  // 5 to 6 or to 4.
  for (const auto& c : small) {
    EXPECT_EQ(LyricPageDownTop(5, 40, c.rows), c.down) << c.label << " pages by one line";
    EXPECT_EQ(LyricPageUpTop(5, c.rows), c.up) << c.label;
  }
  // The slider is a percentage of the highest top, not of the line count: 15 of 40 - 10 = 30 gives
  // 50.
  EXPECT_EQ(LyricSliderValue(15, 40, 10), 50.0f);
  EXPECT_EQ(LyricTopFromSlider(40, 10, 50.0f), 15);
  EXPECT_EQ(LyricTopFromSlider(3, 10, 100.0f), 0);
}

TEST(LyricDraw, LineBeingSungIsSplitAtTheNextCode) {
  const std::string lyric = Code(0) + "one " + Code(10) + "two " + Code(20) + "three\r\n" + Code(30) + "four";
  LyricViewState view;
  const LyricDrawPlan plan = PlanLyricDraw(view, lyric, 10, At(15), false, LyricDrawKind::Full);
  ASSERT_EQ(plan.lines.size(), 2u);
  // Codes 0 and 10 are past and 20 is next, so the line is cut where code 20 stands. The codes
  // themselves appear in neither part.
  EXPECT_EQ(plan.lines[0], (LyricLineDraw{0, 0, LineState::Split, "one two ", "three"}));
  EXPECT_EQ(plan.lines[1], (LyricLineDraw{1, 1, LineState::Unsung, "", "four"}));

  const LyricDrawPlan later = PlanLyricDraw(view, lyric, 10, At(35), false, LyricDrawKind::Update);
  EXPECT_EQ(later.lines[0], (LyricLineDraw{0, 0, LineState::Sung, "one two three", ""}));
  // No code is still to come, so the last line counts as wholly sung rather than split.
  EXPECT_EQ(later.lines[1], (LyricLineDraw{1, 1, LineState::Sung, "four", ""}));
}

TEST(LyricDraw, UpdatesDrawOnlyChangesAndTheSplitLine) {
  // The last line has a second code at 250, so it is split from 200 to 250 and keeps being drawn
  // during that time.
  const std::string lyric = CodedLyric(3) + " " + Code(250) + "end";
  LyricViewState view;
  EXPECT_THAT(LinesOf(PlanLyricDraw(view, lyric, 10, At(110), false, LyricDrawKind::Full)), ElementsAre(0, 1, 2));
  EXPECT_THAT(LinesOf(PlanLyricDraw(view, lyric, 10, At(120), false, LyricDrawKind::Update)), IsEmpty());
  EXPECT_THAT(LinesOf(PlanLyricDraw(view, lyric, 10, At(210), false, LyricDrawKind::Update)), ElementsAre(2))
      << "the last line begins to be sung";
  EXPECT_THAT(LinesOf(PlanLyricDraw(view, lyric, 10, At(220), false, LyricDrawKind::Update)), ElementsAre(2))
      << "a split line is drawn at every update";
  EXPECT_THAT(LinesOf(PlanLyricDraw(view, lyric, 10, At(220), false, LyricDrawKind::LyricArea)),
              ElementsAre(0, 1, 2))
      << "a lyric-area draw starts over";
}

TEST(LyricDraw, TextWithoutCodesIsNotSung) {
  LyricViewState view;
  const LyricDrawPlan plan = PlanLyricDraw(view, "plain\nwords\nonly", 2, 0.9, true, LyricDrawKind::Full);
  EXPECT_FALSE(plan.page_down);
  ASSERT_EQ(plan.lines.size(), 2u);
  EXPECT_EQ(plan.lines[0].state, LineState::Unsung);
  EXPECT_EQ(plan.lines[1], (LyricLineDraw{1, 1, LineState::Unsung, "", "words"}));
  // LyricLineCount gives one line for an empty lyric, yet the plan draws none.
  EXPECT_TRUE(PlanLyricDraw(view, "", 5, 0.5, true, LyricDrawKind::Full).lines.empty());
}

TEST(LyricDraw, PagesOnWhenTheLastShownLineBegins) {
  const std::string lyric = CodedLyric(20);
  LyricViewState view;
  // Line 4 is the last of five rows; its code is the next to come.
  EXPECT_TRUE(PlanLyricDraw(view, lyric, 5, At(390), true, LyricDrawKind::Update).page_down);
  EXPECT_FALSE(PlanLyricDraw(view, lyric, 5, At(390), false, LyricDrawKind::Update).page_down) << "not playing";
  EXPECT_FALSE(PlanLyricDraw(view, lyric, 5, At(290), true, LyricDrawKind::Update).page_down) << "not yet";
  view.top = LyricPageDownTop(view.top, 20, 5);
  EXPECT_EQ(view.top, 3) << "line 4 is then in the second row";
  EXPECT_FALSE(PlanLyricDraw(view, lyric, 5, At(390), true, LyricDrawKind::LyricArea).page_down);

  // Nothing follows the last page.
  view.top = 15;
  EXPECT_FALSE(PlanLyricDraw(view, lyric, 5, At(1890), true, LyricDrawKind::Update).page_down);

  // Blank lines at the end of the shown text do not count.
  const std::string gappy = Code(0) + "a\n" + Code(100) + "b\n\t\r\n" + Code(300) + "c\nd";
  LyricViewState gap_view;
  EXPECT_TRUE(PlanLyricDraw(gap_view, gappy, 3, At(90), true, LyricDrawKind::Full).page_down);
}

TEST(LyricDraw, SmallViewsStillPageOn) {
  const std::string lyric = CodedLyric(10);
  {
    // One row: the line being sung would be paged out of sight.
    const std::string two_codes = Code(0) + "a " + Code(10) + "b\n" + Code(20) + "c";
    LyricViewState view;
    EXPECT_FALSE(PlanLyricDraw(view, two_codes, 1, At(5), true, LyricDrawKind::Update).page_down);
  }
  for (int rows : {2, 3}) {
    LyricViewState view;
    int pages = 0;
    for (int value = 0; value < 1000; value += 10) {
      // Each position is planned again after a page until no further page is asked for. The limit
      // of 20 keeps a plan that goes on asking from hanging the test.
      for (int guard = 0; guard < 20; ++guard) {
        if (!PlanLyricDraw(view, lyric, rows, At(value), true, LyricDrawKind::Update).page_down) break;
        const int before = view.top;
        view.top = LyricPageDownTop(view.top, 10, rows);
        ASSERT_GT(view.top, before) << rows << " rows";
        ++pages;
      }
    }
    EXPECT_EQ(view.top, 10 - rows) << rows << " rows reach the end";
    EXPECT_GT(pages, 0);
  }
}

TEST(LyricDraw, TopPastTheEndStartsOver) {
  LyricViewState view;
  view.top = 7;
  PlanLyricDraw(view, "a\nb", 5, 0.0, false, LyricDrawKind::Full);
  EXPECT_EQ(view.top, 0);
  view.top = 7;
  PlanLyricDraw(view, "", 5, 0.0, false, LyricDrawKind::Update);
  EXPECT_EQ(view.top, 0) << "an empty lyric";
}

TEST(LyricClick, LinesAndCodes) {
  EXPECT_EQ(LyricLineAtY(35, 0, 12, 12, 5), std::nullopt) << "header";
  EXPECT_EQ(LyricLineAtY(36, 0, 12, 12, 5), 0);
  EXPECT_EQ(LyricLineAtY(60, 2, 12, 12, 5), 4);
  EXPECT_EQ(LyricLineAtY(72, 2, 12, 12, 5), std::nullopt) << "past the lyric";

  const std::string lyric = "intro\r\n" + std::string("{05}Hello {0A}world\r\n") + "no codes";
  // Each character is 10 wide and codes take no width, so in "Hello world" the w starts at 60. 65
  // falls on it; 55 falls on the space, which still belongs to code 05.
  auto width = [](std::string_view text) { return static_cast<int>(text.size()) * 10; };
  struct Case {
    const char* label;
    int line, x;
    std::optional<TimeCode> code;
  } cases[] = {
      {"on the w of world", 1, 65, TimeCode{'0', 'A'}},
      {"on the H of Hello", 1, 5, TimeCode{'0', '5'}},
      {"left of the line", 1, -20, TimeCode{'0', '5'}},
      {"on the space before world", 1, 55, TimeCode{'0', '5'}},
      {"right of the line", 1, 900, TimeCode{'0', 'A'}},
      {"a line without codes", 2, 15, std::nullopt},
      {"no such line", 7, 15, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(LyricCodeAtX(lyric, c.line, c.x, width), c.code) << c.label;
}

TEST(LyricClick, SeekSeconds) {
  EXPECT_DOUBLE_EQ(LyricSeekSeconds(TimeCode{'V', '0'}, 200.0), 100.0);
  EXPECT_DOUBLE_EQ(LyricSeekSeconds(TimeCode{'~', '~'}, 200.0), 200.0) << "kept within the song";
  EXPECT_DOUBLE_EQ(LyricSeekSeconds(TimeCode{'0', '0'}, 200.0), 0.0);
}

}  // namespace
}  // namespace melodeck
