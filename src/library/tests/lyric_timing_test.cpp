/*
 * Checks how a caret in lyric text is matched to a time code, how codes turn into song times and
 * back, and how a code is moved or replaced. A code is a share of the song in 3844 steps, so the
 * same code stands for different times in songs of different length. The edit functions hand back
 * an edit instead of changed text, and the tests apply it with ApplyLyricEdit to see the outcome.
 */
#include "library/lyric_timing.h"

#include <gtest/gtest.h>

#include <string>

#include "library/tests/code_page_tables.h"
#include "songinfo/time_code.h"

namespace melodeck {
namespace {

const SingleByteRule kSingle;

TEST(LyricTiming, CodeOfWordAtTheCaret) {
  // "{10}" is value 62, "{20}" 124, "{30}" 186, "{31}" 187.
  const std::string text = "{10}one {20}tw{30}o\r\nthree {31}four";
  // The codes start at offsets 0, 8, 14 and 27, the first blank is at 7 and "three" begins at 21.
  // A word may hold several codes, and the caret takes the last one that starts at or before it:
  // 12 gives the code at 8, 18 the one at 14.
  const struct {
    const char* label;
    size_t caret;
    std::optional<CodeInText> code;
  } cases[] = {
      {"on the code", 0, CodeInText{0, 62}},
      {"inside the coded word", 5, CodeInText{0, 62}},
      {"word with a character code, caret before it", 12, CodeInText{8, 124}},
      {"caret after the character code", 18, CodeInText{14, 186}},
      {"caret inside a code counts as its start", 16, CodeInText{14, 186}},
      {"blank between words", 7, std::nullopt},
      {"uncoded word", 22, std::nullopt},
      {"last word", 33, CodeInText{27, 187}},
      {"a caret past the end belongs to the last word", 100, CodeInText{27, 187}},
  };
  for (const auto& c : cases) EXPECT_EQ(CodeOfWordAt(text, c.caret, kSingle), c.code) << c.label;
}

TEST(LyricTiming, DoubleByteWordsKeepTheirCode) {
  const code_pages::KoreanLeadBytes korean;
  // A lead byte whose second byte is "{" must not be read as a code.
  const std::string text = "{10}\xB0{\xB0\xA1";
  // The first double-byte character takes bytes 4 and 5, so caret 6 stands on the second one,
  // still in the word that starts with "{10}".
  EXPECT_EQ(CodeOfWordAt(text, 6, korean), (CodeInText{0, 62}));
}

TEST(LyricTiming, SongTimeOfCodesAtTheEndsAndBetween) {
  // Time is value / 3844 x length: 1922 is half, so 61 s gives 30.50.
  const struct {
    const char* label;
    int value;
    double song;
    const char* shown;
  } cases[] = {
      {"start", 0, 200.0, "00:00.00"},
      {"end of the song", kTimeCodeSteps, 200.0, "03:20.00"},
      {"end of a song of fractional length", kTimeCodeSteps, 187.437, "03:07.44"},
      {"past the end is held to it", 3906, 200.0, "03:20.00"},
      {"one step", 1, 3844.0, "00:01.00"},
      {"middle", 1922, 61.0, "00:30.50"},
      {"hundred minutes", kTimeCodeSteps, 6000.0, "100:00.00"},
      {"unknown length", 100, 0.0, "--:--.--"},
  };
  for (const auto& c : cases) EXPECT_EQ(CodeSongTime(c.value, c.song), c.shown) << c.label;
}

TEST(LyricTiming, TypedTimesGiveTheNearestCode) {
  // The way back is seconds / length x 3844: 60 of 240 s is 961, and 90 of 240 s is 1441.5, which
  // becomes 1442.
  const struct {
    const char* label;
    const char* typed;
    double song;
    std::optional<int> value;
  } cases[] = {
      {"minutes and seconds", "1:00.00", 240.0, 961},
      {"two-digit minutes, a half step rounds up", " 01:30 ", 240.0, 1442},
      {"seconds alone", "12.5", 38.44, 1250},
      {"one decimal", "0:10.5", 38.44, 1050},
      {"the end as shown", "03:20.00", 200.0, kTimeCodeSteps},
      {"the start", "0:00", 200.0, 0},
      {"past the song", "3:21", 200.0, std::nullopt},
      {"seconds past 59 after minutes", "1:75", 200.0, std::nullopt},
      {"letters", "1:2x", 200.0, std::nullopt},
      {"empty", "", 200.0, std::nullopt},
      {"negative", "-1", 200.0, std::nullopt},
      {"unknown length", "0:01", 0.0, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseSongTime(c.typed, c.song), c.value) << c.label;
}

TEST(LyricTiming, ShownTimesReadBackAsTheirCode) {
  for (const double song : {60.0, 187.437, 240.0, 600.0}) {
    // Shown times are rounded to 0.01 s, an error of at most 0.005 s. The shortest song here has
    // steps of about 0.0156 s, so the nearest code is still the one shown. 124 strides of 31 land
    // exactly on 3844.
    for (int value = 0; value <= kTimeCodeSteps; value += 31) {
      EXPECT_EQ(ParseSongTime(CodeSongTime(value, song), song), value) << song << " s, code " << value;
    }
  }
}

TEST(LyricTiming, NudgeMovesTheWordsCodeAndKeepsTheSelection) {
  const std::string text = "{10}one {20}two";
  const LyricSelection caret{9, 9};
  // Code "{20}" is 124: five steps later is 129, "{25}", and five earlier is 119, "{1v}". At 384.4
  // s a step is 0.1 s, so the nudge is only half a step and one whole step is taken.
  const struct {
    const char* label;
    double seconds;
    double song;
    std::string code;  // the code of "two" afterwards
  } cases[] = {
      // 38.44 s: a step is 10 ms, so 0.05 s is five steps.
      {"later", 0.05, 38.44, "{25}"},
      {"earlier", -0.05, 38.44, "{1v}"},
      {"a step longer than the nudge still moves", 0.05, 384.4, "{21}"},
      {"held to the start", -100.0, 38.44, "{00}"},
      {"held to the end", 100.0, 38.44, "{~0}"},
  };
  for (const auto& c : cases) {
    const LyricCommandResult result = NudgeCodeOfWordAt(text, caret, c.seconds, c.song, kSingle);
    ASSERT_TRUE(result.Edit.has_value()) << c.label;
    EXPECT_EQ(ApplyLyricEdit(text, *result.Edit), "{10}one " + c.code + "two") << c.label;
    EXPECT_EQ(result.Selection, caret) << c.label;
  }
  EXPECT_FALSE(NudgeCodeOfWordAt("one two", {4, 4}, 0.05, 38.44, kSingle).Edit) << "no code";
  EXPECT_FALSE(NudgeCodeOfWordAt("{~0}end", {0, 0}, 0.05, 38.44, kSingle).Edit) << "already at the end";
}

TEST(LyricTiming, TypedTimeReplacesTheCode) {
  const std::string text = "{10}one two";
  const auto value = ParseSongTime("0:20.00", 38.44);
  ASSERT_TRUE(value);
  const LyricCommandResult result = SetCodeOfWordAt(text, {2, 5}, *value, kSingle);
  ASSERT_TRUE(result.Edit);
  EXPECT_EQ(ApplyLyricEdit(text, *result.Edit), CodeTextOfValue(2000) + "one two");
  EXPECT_EQ(result.Selection, (LyricSelection{2, 5}));
}

TEST(LyricTiming, ReplayStartsAtTheLinesFirstCode) {
  const std::string text = "{10}one {20}two\r\nthree {30}four\r\nfive\r\n{40}six";
  // Caret 13 is in "two", yet the answer is the line's first code, 62, and not 124.
  const struct {
    const char* label;
    size_t caret;
    int value;
  } cases[] = {
      {"first line", 13, 62},
      {"a line whose first word has no code", 20, 186},
      {"a line without codes replays from the last code before it", 33, 186},
      {"last line", 45, 248},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(LineReplayPosition(text, c.caret), c.value / 3844.0) << c.label;
  }
  EXPECT_EQ(LineReplayPosition("no codes at all", 3), 0.0);
}

TEST(LyricTiming, SeeksStayInsideTheSong) {
  // Positions are shares of the song from 0 to 1: 5 s of 100 s adds 0.05.
  EXPECT_DOUBLE_EQ(SeekedPosition(0.5, 5.0, 100.0), 0.55);
  EXPECT_DOUBLE_EQ(SeekedPosition(0.02, -5.0, 100.0), 0.0);
  EXPECT_DOUBLE_EQ(SeekedPosition(0.98, 5.0, 100.0), 1.0);
}

}  // namespace
}  // namespace melodeck
