/*
 * Tests the lyric editor's commands as plain functions from a text and a selection to an edit and
 * a new selection. Each row of kCases names a code page, a starting state, a command and the
 * expected result; RunCommand carries the command out and CommandsTable compares the outcome. The
 * later tests look at what the table cannot show: the exact range an edit replaces, the length
 * limit, and the conversion between box positions and byte offsets.
 */
#include "library/lyric_editing.h"

#include <gtest/gtest.h>

#include <string>

#include "library/tests/code_page_tables.h"

namespace melodeck {
namespace {

// The first three commands can change the text; the other four only move the selection.
enum class Command { kWordCode, kCharacterCode, kClear, kNextCharacter, kPreviousCharacter, kNextWord, kPreviousWord };
enum class CodePage { kSingleByte, k949, k932 };

// One row of the table. The texts are raw bytes in the row's code page, and both selections count
// bytes, not characters.
struct LyricCase {
  const char* label;
  CodePage codePage;
  std::string text;
  // Start is the first byte selected and End the one after the last, so {4, 7} is "two" in "one
  // two" and equal values are a caret. Some rows start past the end of the text, such as {40, 41}
  // on "one", to show that this does no harm.
  LyricSelection before;
  Command command;
  std::string expectedText;
  // Given in terms of expectedText, so offsets behind an inserted code are already shifted by its
  // length.
  LyricSelection expected;
};

const LeadByteRule& RuleFor(CodePage page) {
  // Static, because the function returns a reference that must stay valid after it ends.
  static const SingleByteRule single;
  static const code_pages::KoreanLeadBytes korean;
  static const code_pages::JapaneseLeadBytes japanese;
  switch (page) {
    case CodePage::k949: return korean;
    case CodePage::k932: return japanese;
    default: return single;
  }
}

// Runs a command as the window does: the edit first, then the selection.
std::pair<std::string, LyricSelection> RunCommand(const LyricCase& c, double position) {
  const LeadByteRule& rule = RuleFor(c.codePage);
  // Applies the edit if there is one and pairs the text with the new selection. A command that has
  // nothing to do returns no edit, and the text then passes through unchanged.
  auto edited = [&](const LyricCommandResult& result) {
    std::string text = result.Edit ? ApplyLyricEdit(c.text, *result.Edit) : c.text;
    return std::make_pair(text, result.Selection);
  };
  switch (c.command) {
    // From {0, 0} in "one two" the code goes in front of "one" and the selection moves on to
    // "two". That word was at 4 to 7 and is now at 8 to 11, because "{V0}" added four bytes.
    case Command::kWordCode: return edited(PutTimeCode(c.text, c.before, position, LyricStep::kWord, rule));
    // The character step skips line ends when it moves on: in "a\r\nb" the code goes before "a",
    // and the next selection is "b", at 7 to 8 of the new text.
    case Command::kCharacterCode: return edited(PutTimeCode(c.text, c.before, position, LyricStep::kCharacter, rule));
    // A code that the selection only touches goes as a whole. In "a{V0}b" the selection {0, 3}
    // ends inside the code, yet the result is "ab" with {0, 1} selected.
    case Command::kClear: return edited(ClearTimeCodes(c.text, c.before, rule));
    // Codes in front of a character belong to it, so the selection takes them in: from {1, 2} in
    // "ab\r\n\r\n{V0}cd" it becomes {6, 11}, the code and the "c".
    case Command::kNextCharacter: return {c.text, NextCharacter(c.text, c.before, rule)};
    // Going back is the harder direction in a double-byte text, since a second byte can look like
    // a lead byte or like "{". From the end of the four bytes B0 A1 B3 AA the answer must be {2,
    // 4}, although A1 could be a lead byte too.
    case Command::kPreviousCharacter: return {c.text, PreviousCharacter(c.text, c.before, rule)};
    // From the first word of "{V0}one {W0}two three" the selection becomes {8, 15}, which is
    // "{W0}two" with its code. On the last word it ends as a caret behind the text.
    case Command::kNextWord: return {c.text, NextWord(c.text, c.before, rule)};
    // A code in the middle of a word does not split it: from "two" in "o{V0}ne two" the selection
    // goes back to {0, 7}. On the first word it stays where it is.
    case Command::kPreviousWord: return {c.text, PreviousWord(c.text, c.before, rule)};
  }
  // Reached only for a value outside the enum, as each named command returns above.
  return {};
}

using C = Command;
using P = CodePage;
// Codes are put at position 0.5, which is "{V0}".
const LyricCase kCases[] = {
    // Putting codes.
    {"wtc codes the word and selects the next", P::kSingleByte, "one two", {0, 0}, C::kWordCode, "{V0}one two", {8, 11}},
    {"wtc on a coded word replaces its code", P::kSingleByte, "{kV}one two", {0, 7}, C::kWordCode, "{V0}one two", {8, 11}},
    {"wtc inside a code replaces it", P::kSingleByte, "{kV}one two", {2, 2}, C::kWordCode, "{V0}one two", {8, 11}},
    {"wtc on the last word leaves a caret at the end", P::kSingleByte, "one two", {4, 7}, C::kWordCode, "one {V0}two", {11, 11}},
    // A code with no text after it would only pile up at the end.
    {"wtc at the end of the text does nothing", P::kSingleByte, "one", {3, 3}, C::kWordCode, "one", {3, 3}},
    {"wtc past the end of the text does nothing", P::kSingleByte, "one", {40, 41}, C::kWordCode, "one", {40, 41}},
    {"wtc on an empty text does nothing", P::kSingleByte, "", {0, 0}, C::kWordCode, "", {0, 0}},
    {"ctc on an empty text does nothing", P::kSingleByte, "", {0, 0}, C::kCharacterCode, "", {0, 0}},
    {"wtc after the last code does nothing", P::kSingleByte, "one {V0}", {8, 8}, C::kWordCode, "one {V0}", {8, 8}},
    {"ctc codes the character and selects the next", P::kSingleByte, "ab", {0, 1}, C::kCharacterCode, "{V0}ab", {5, 6}},
    {"ctc passes line ends", P::kSingleByte, "a\r\nb", {0, 1}, C::kCharacterCode, "{V0}a\r\nb", {7, 8}},
    {"ctc on a code cut short by the end does nothing", P::kSingleByte, "ab{V", {2, 2}, C::kCharacterCode, "ab{V",
     {2, 2}},
    // Next and previous character.
    {"-> selects the next line's character with its code", P::kSingleByte, "ab\r\n\r\n{V0}cd", {1, 2},
     C::kNextCharacter, "ab\r\n\r\n{V0}cd", {6, 11}},
    {"-> from a coded character", P::kSingleByte, "{V0}ab", {0, 5}, C::kNextCharacter, "{V0}ab", {5, 6}},
    {"-> on the last character", P::kSingleByte, "ab", {1, 2}, C::kNextCharacter, "ab", {2, 2}},
    {"-> past the end", P::kSingleByte, "ab", {9, 9}, C::kNextCharacter, "ab", {2, 2}},
    {"-> on an empty text", P::kSingleByte, "", {0, 0}, C::kNextCharacter, "", {0, 0}},
    {"<- selects the previous line's last character", P::kSingleByte, "ab\r\n \r\ncd", {7, 8},
     C::kPreviousCharacter, "ab\r\n \r\ncd", {1, 2}},
    {"<- takes the code in front", P::kSingleByte, "{V0}ab", {5, 6}, C::kPreviousCharacter, "{V0}ab", {0, 5}},
    {"<- from inside a code", P::kSingleByte, "x{V0}ab", {3, 3}, C::kPreviousCharacter, "x{V0}ab", {0, 1}},
    {"<- at the start does nothing", P::kSingleByte, "ab", {0, 1}, C::kPreviousCharacter, "ab", {0, 1}},
    {"<- past the end", P::kSingleByte, "ab", {7, 7}, C::kPreviousCharacter, "ab", {1, 2}},
    {"<- onto a code cut short by the end", P::kSingleByte, "ab{V", {4, 4}, C::kPreviousCharacter, "ab{V", {2, 4}},
    {"-> over a character carrying two codes", P::kSingleByte, "{A0}{B0}xy", {0, 9}, C::kNextCharacter,
     "{A0}{B0}xy", {9, 10}},
    {"<- takes both codes in front", P::kSingleByte, "{A0}{B0}xy", {9, 10}, C::kPreviousCharacter, "{A0}{B0}xy",
     {0, 9}},
    // Words.
    {">> takes the codes of the next word", P::kSingleByte, "{V0}one {W0}two three", {0, 7}, C::kNextWord,
     "{V0}one {W0}two three", {8, 15}},
    {">> on the last word", P::kSingleByte, "one two", {4, 7}, C::kNextWord, "one two", {7, 7}},
    {">> across lines", P::kSingleByte, "one\r\n\r\ntwo", {0, 3}, C::kNextWord, "one\r\n\r\ntwo", {7, 10}},
    {"<< selects the previous word", P::kSingleByte, "one two three", {8, 13}, C::kPreviousWord, "one two three",
     {4, 7}},
    {"<< with a code in the previous word", P::kSingleByte, "o{V0}ne two", {8, 11}, C::kPreviousWord,
     "o{V0}ne two", {0, 7}},
    {"<< from a blank", P::kSingleByte, "one two", {3, 3}, C::kPreviousWord, "one two", {0, 3}},
    {"<< from the end", P::kSingleByte, "one two", {7, 7}, C::kPreviousWord, "one two", {0, 3}},
    {"<< on the first word keeps it", P::kSingleByte, "one two", {0, 3}, C::kPreviousWord, "one two", {0, 3}},
    {"<< after leading blanks", P::kSingleByte, "  one two", {2, 5}, C::kPreviousWord, "  one two", {2, 5}},
    {"<< on blanks only", P::kSingleByte, " \r\n", {2, 2}, C::kPreviousWord, " \r\n", {3, 3}},
    // Clearing codes.
    {"clear removes both codes of the selection", P::kSingleByte, "{V0}one {W0}two x", {0, 15}, C::kClear,
     "one two x", {0, 7}},
    {"clear takes a code reaching past the selection whole", P::kSingleByte, "a{V0}b", {0, 3}, C::kClear, "ab",
     {0, 1}},
    {"clear from inside a code", P::kSingleByte, "{V0}ab", {2, 6}, C::kClear, "ab", {0, 2}},
    {"clear leaves codes outside the selection", P::kSingleByte, "{V0}a{W0}b", {4, 5}, C::kClear, "{V0}a{W0}b",
     {4, 5}},
    {"clear with no selection does nothing", P::kSingleByte, "{V0}a", {0, 0}, C::kClear, "{V0}a", {0, 0}},
    {"clear past the end", P::kSingleByte, "a{V0}", {1, 30}, C::kClear, "a", {1, 1}},
    // Korean: 0xB0A1 and 0xB3AA, whose second bytes are lead bytes as well.
    {"949: -> takes the character whole", P::k949, "\xB0\xA1\xB3\xAA", {0, 2}, C::kNextCharacter,
     "\xB0\xA1\xB3\xAA", {2, 4}},
    {"949: <- from the end finds the first byte", P::k949, "\xB0\xA1\xB3\xAA", {4, 4}, C::kPreviousCharacter,
     "\xB0\xA1\xB3\xAA", {2, 4}},
    {"949: ctc from the second byte codes the character", P::k949, "\xB0\xA1\xB3\xAA", {1, 1}, C::kCharacterCode,
     "{V0}\xB0\xA1\xB3\xAA", {6, 8}},
    {"949: <- onto a coded character", P::k949, "{V0}\xB0\xA1\xB3\xAA", {6, 8}, C::kPreviousCharacter,
     "{V0}\xB0\xA1\xB3\xAA", {0, 6}},
    {"949: << over double-byte words", P::k949, "\xB0\xA1\xB3\xAA \xB4\xD9", {5, 7}, C::kPreviousWord,
     "\xB0\xA1\xB3\xAA \xB4\xD9", {0, 4}},
    {"949: a lead byte at the end stands alone", P::k949, "a\xB0", {0, 1}, C::kNextCharacter, "a\xB0", {1, 2}},
    // Japanese: 0x837B has "{" as its second byte, 0x835C a backslash.
    {"932: a second byte { is no code for ->", P::k932, "\x83\x7B" "ab", {0, 2}, C::kNextCharacter, "\x83\x7B" "ab",
     {2, 3}},
    {"932: ctc before a character ending in {", P::k932, "\x83\x7B" "a", {0, 0}, C::kCharacterCode,
     "{V0}\x83\x7B" "a", {6, 7}},
    {"932: <- onto a character ending in {", P::k932, "x\x83\x7B" "ab", {3, 4}, C::kPreviousCharacter,
     "x\x83\x7B" "ab", {1, 3}},
    {"932: clear keeps a character ending in {", P::k932, "\x83\x7B\x83\x5C", {0, 4}, C::kClear,
     "\x83\x7B\x83\x5C", {0, 4}},
    {"932: clear removes a code beside it", P::k932, "\x83\x7B{V0}\x83\x5C", {0, 8}, C::kClear, "\x83\x7B\x83\x5C",
     {0, 4}},
    {"932: >> over a word of double-byte characters", P::k932, "\x82\xA0\x83\x7B \x82\xA2", {0, 0}, C::kNextWord,
     "\x82\xA0\x83\x7B \x82\xA2", {5, 7}},
};

TEST(LyricEditingTest, CommandsTable) {
  for (const LyricCase& c : kCases) {
    // Adds the row's label to any failure below, which would otherwise not tell which row it came
    // from.
    SCOPED_TRACE(c.label);
    // The same position serves every row, which is why each code put in the table reads "{V0}".
    auto [text, selection] = RunCommand(c, 0.5);
    EXPECT_EQ(text, c.expectedText);
    EXPECT_EQ(selection.Start, c.expected.Start);
    EXPECT_EQ(selection.End, c.expected.End);
  }
}

// Looks at the edit itself, because the finished text would be the same if the whole of it were
// replaced.
TEST(LyricEditingTest, PuttingACodeReplacesOnlyItsOwnRange) {
  SingleByteRule rule;
  LyricCommandResult put = PutTimeCode("one\r\n{kV}two", {7, 7}, 0.5, LyricStep::kWord, rule);
  ASSERT_TRUE(put.Edit.has_value());
  // The caret at 7 stands inside "{kV}", which covers bytes 5 to 9 behind "one" and the line end.
  // Only these four bytes are replaced.
  EXPECT_EQ(*put.Edit, (LyricReplacement{5, 9, "{V0}"}));

  LyricCommandResult cleared = ClearTimeCodes("ab{V0}cd{W0}ef", {1, 13}, rule);
  ASSERT_TRUE(cleared.Edit.has_value());
  // The selection runs from "b" to "e", and the edit covers exactly that range. Both codes drop
  // out of it, which turns twelve bytes into four.
  EXPECT_EQ(*cleared.Edit, (LyricReplacement{1, 13, "bcde"}));
}

// The last argument is the greatest length allowed. "abc" with a four-byte code would be 7 bytes
// long, one more than the 6 given here.
TEST(LyricEditingTest, ACodeThatWouldPassTheLimitIsNotPut) {
  SingleByteRule rule;
  LyricCommandResult put = PutTimeCode("abc", {0, 1}, 0.5, LyricStep::kCharacter, rule, 6);
  EXPECT_FALSE(put.Edit.has_value());
  // A refused code leaves the selection in place too, so the user does not move past a character
  // that received no code.
  EXPECT_EQ(put.Selection, (LyricSelection{0, 1}));
  // Replacing a code keeps the length, so it is allowed at the limit.
  EXPECT_TRUE(PutTimeCode("{kV}ab", {0, 1}, 0.5, LyricStep::kCharacter, rule, 6).Edit.has_value());
}

// The box counts a double-byte character as one position, while the text counts it as two bytes.
// Values past the end are cut to the end in both directions.
TEST(LyricEditingTest, BoxPositionsCountDoubleByteCharactersOnce) {
  code_pages::JapaneseLeadBytes rule;
  // The literal is split because "b" is a hex digit and would otherwise be read as part of the
  // escape before it.
  std::string text = "a\x82\xA0" "b";
  // The positions are "a" 0, the double-byte character 1 and "b" 2, while the bytes put "b" at
  // offset 3.
  EXPECT_EQ(ByteOffsetOfPosition(text, 2, rule), 3u);
  EXPECT_EQ(ByteOffsetOfPosition(text, 9, rule), 4u);
  EXPECT_EQ(PositionOfByteOffset(text, 3, rule), 2u);
  EXPECT_EQ(PositionOfByteOffset(text, 2, rule), 2u);  // inside a character: after it
  // Offset 9 is past the four bytes, so the answer is 3, the position behind the last of three
  // characters.
  EXPECT_EQ(PositionOfByteOffset(text, 9, rule), 3u);
}

}  // namespace
}  // namespace melodeck
