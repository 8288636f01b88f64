/*
 * Pins down the time codes inside lyric text: a brace, two base-62 digits and a closing brace,
 * which give a position as a fraction of the song. The first tests cover the numbers, from
 * fraction to code, to value, to seconds. The later ones cover the text operations, where offsets
 * are byte offsets that count the codes too. Cut codes and offsets past the end have defined
 * results here, so a change to the scanning loops shows up as a different number.
 */
#include "songinfo/time_code.h"

#include <gtest/gtest.h>

#include <limits>

namespace melodeck {
namespace {

TEST(TimeCode, EncodesPositions) {
  struct Case { double position; const char* code; };
  // Fractions are cut, not rounded: 0.49 of 3844 steps is 1883.56, so 1883 = 30 * 62 + 23, which
  // is "UN". Positions outside 0 to 1 are held at the ends.
  for (const Case& c : {Case{0, "{00}"}, Case{0.5, "{V0}"}, Case{1, "{~0}"}, Case{0.9999, "{zz}"},
                        Case{0.49, "{UN}"}, Case{-0.5, "{00}"}, Case{7, "{~0}"}, Case{0.9999f, "{zz}"}}) {
    EXPECT_EQ(EncodeTimeCode(c.position), c.code) << c.position;
  }
  EXPECT_EQ(EncodeTimeCode(std::numeric_limits<double>::quiet_NaN()), "{00}");
}

TEST(TimeCode, ValuesAndSeconds) {
  EXPECT_EQ(CodeValue('V', '0'), 1922);
  EXPECT_EQ(CodeValue('~', '0'), 3844);
  EXPECT_EQ(CodeValue('z', 'z'), 3843);
  EXPECT_EQ(CodeValue('0', 'A'), 10);
  EXPECT_EQ(CodeValue('0', 'a'), 36);
  EXPECT_EQ(CodeValue('?', '5'), 5);  // an unknown digit counts as 0
  // Digit 62, '~', is needed just for the full length: 3844 = 62 * 62 + 0.
  for (int i = 0; i <= 62; ++i) EXPECT_EQ(DigitValue(kTimeCodeDigits[i]), i);
  EXPECT_DOUBLE_EQ(CodeToSeconds(1922, 200), 100);
  EXPECT_DOUBLE_EQ(CodeToSeconds(3844, 200), 200);
}

TEST(TimeCode, ReachedWhenNotLaterThanThePosition) {
  EXPECT_TRUE(IsCodeReached({'V', '0'}, 0.5));
  EXPECT_FALSE(IsCodeReached({'V', '0'}, 0.49));
  EXPECT_TRUE(IsCodeReached({'0', '0'}, 0));
  EXPECT_FALSE(IsCodeReached({'~', '0'}, 0.9999));
}

TEST(TimeCode, Strips) {
  EXPECT_EQ(StripTimeCodes("a{0A}b{zz}c"), "abc");
  EXPECT_EQ(StripTimeCodes("x{y"), "x");
  EXPECT_EQ(StripTimeCodes("{{{{ab"), "ab");
  EXPECT_EQ(StripTimeCodes("{0"), "");
  EXPECT_EQ(StripTimeCodes("plain"), "plain");
}

TEST(TimeCode, HighlightBoundary) {
  struct Case { const char* label; const char* text; double position; size_t boundary; };
  // A boundary is a byte offset: the start of the first unreached code, or the text's full length
  // once its codes are all reached. "ab{V" lacks a second digit and counts as reached, while
  // "ab{V0" has both and is compared.
  const Case cases[] = {
      {"no codes", "just words", 0.9, 0},
      {"first code unreached", "ab{V0}cd", 0.49, 2},
      {"all reached", "ab{V0}cd{W0}", 0.6, 12},
      {"second unreached", "{00}one {V0}two", 0.3, 8},
      {"code equal to position", "{V0}x", 0.5, 5},
      {"cut code at end", "ab{V", 0.1, 4},
      {"unreached code at end", "ab{V0", 0.1, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(HighlightBoundary(c.text, c.position), c.boundary) << c.label;
}

TEST(TimeCode, CodeBeforeCharacter) {
  const char* line = "{05}Hello {0A}world";
  // "Hello " has six visible characters, so the seventh is the 'w' behind the second code.
  EXPECT_EQ(CodeBeforeCharacter(line, 7), (TimeCode{'0', 'A'}));
  EXPECT_EQ(CodeBeforeCharacter(line, 1), (TimeCode{'0', '5'}));
  EXPECT_EQ(CodeBeforeCharacter(line, 99), (TimeCode{'0', 'A'}));
  EXPECT_FALSE(CodeBeforeCharacter("Hi {05}there", 2).has_value());
  EXPECT_FALSE(CodeBeforeCharacter("ab{", 5).has_value());
}

TEST(TimeCode, LineTable) {
  EXPECT_EQ(LineTable("a\r\nbc\nd"), (std::vector<size_t>{0, 3, 6, 7}));
  EXPECT_EQ(LineTable(""), (std::vector<size_t>{0, 0}));
  EXPECT_EQ(LineTable("x\n"), (std::vector<size_t>{0, 2, 2}));
  std::string many;
  for (int i = 0; i < 300; ++i) many += "l\n";
  std::vector<size_t> table = LineTable(many);
  ASSERT_EQ(table.size(), kMaxLyricLines + 1);
  // Each line is two bytes, so the table ends at twice the number of lines kept.
  EXPECT_EQ(table.back(), 2 * kMaxLyricLines);
  EXPECT_TRUE(IsBlankLine(" \t\r\n"));
  EXPECT_FALSE(IsBlankLine(" x\r\n"));
}

TEST(TimeCode, InsertReplacesAndRemoveMovesTheEnd) {
  std::string text = "{05}Hello world";
  EXPECT_EQ(InsertTimeCode(text, 0, 0.5), 4u);
  EXPECT_EQ(text, "{V0}Hello world");
  EXPECT_EQ(InsertTimeCode(text, 10, 1), 14u);
  EXPECT_EQ(text, "{V0}Hello {~0}world");
  // Offset 100 is held at the text's end, byte 19, and the code is appended.
  InsertTimeCode(text, 100, 0);
  EXPECT_EQ(text, "{V0}Hello {~0}world{00}");

  text = "{00}a{11}b{22}c";
  // Two codes of 4 bytes lie before byte 10, so the end moves from 10 to 6 to 2. The code starting
  // at 10 is outside the range and stays.
  size_t end = RemoveTimeCodes(text, 0, 10);
  EXPECT_EQ(text, "ab{22}c");
  EXPECT_EQ(end, 2u);
  text = "ab{1";
  EXPECT_EQ(RemoveTimeCodes(text, 0, 99), 2u);
  EXPECT_EQ(text, "ab");
}

}  // namespace
}  // namespace melodeck
