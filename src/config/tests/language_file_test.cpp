/*
 * Checks the text side of language files, without any window: splitting text into key and value
 * lines, taking access key marks out of captions, and finding language names among file names. The
 * functions are independent of each other and work on plain strings, so each test is a list of
 * inputs with the exact output.
 */
#include "config/language_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace melodeck::config {

// The test library finds PrintTo through the namespace of LanguageLine, so it has to stay outside
// the unnamed namespace below. It makes failed comparisons readable.
void PrintTo(const LanguageLine& line, std::ostream* out) { *out << "{" << line.key << "|" << line.value << "}"; }

namespace {

struct ParseCase {
  const char* label;
  // A std::string, because two rows hold a zero byte that would cut a plain C string short.
  std::string text;
  std::vector<LanguageLine> lines;
};


TEST(LanguageFile, ParsesLinesByTheFileRules) {
  using namespace std::string_literals;
  // The s suffix keeps the bytes after an embedded zero. In the control character row the literal
  // is split before "A", since A is a hex digit and would be read as part of \x1f.
  const ParseCase cases[] = {
      {"tab between key and value", "SB_MSPlayer\tPlayer window", {{"SB_MSPlayer", "Player window"}}},
      {"blanks around, two inside", "  SB_MSHelp   Help  me \t \r\n", {{"SB_MSHelp", "Help  me"}}},
      {"key alone", "SB_MSPlayer\r\n", {}},
      {"key and blanks only", "SB_MSPlayer \t \r\n", {}},
      {"empty and blank lines", "\r\n   \r\n\t\r\nA b\r\n", {{"A", "b"}}},
      {"CR LF lines, last without one", "A 1\r\nB 2\r\nC 3", {{"A", "1"}, {"B", "2"}, {"C", "3"}}},
      {"LF alone ends a line too", "A 1\nB 2\n", {{"A", "1"}, {"B", "2"}}},
      {"stray CR inside becomes a space", "A x\ry\r\n", {{"A", "x y"}}},
      {"comment kept as its own key", "// a note\r\n//SB_MSPlayer x\r\n", {{"//", "a note"}, {"//SB_MSPlayer", "x"}}},
      {"zero byte ends the text", "A 1\r\nB 2\0\r\nC 3"s, {{"A", "1"}, {"B", "2"}}},
      {"leading zero byte: nothing", "\0A 1"s, {}},
      {"control characters are blanks", "\x01\x1f" "A\x02 v\x03\x7f\r\n", {{"A\x02", "v\x03\x7f"}}},
      // Korean (code page 949): lead byte 0xB0, trail 0xA1; 0xA0 (a non-breaking
      // space in 1252) and other high bytes are characters, never cut.
      {"high bytes are never blanks", "\xA0K \xB0\xA1\xA0\r\n", {{"\xA0K", "\xB0\xA1\xA0"}}},
      {"same key twice: both in order", "A 1\r\nA 2", {{"A", "1"}, {"A", "2"}}},
      {"ampersand kept", "A &Play\r\n", {{"A", "&Play"}}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ParseLanguageText(c.text), c.lines);
  }
}

TEST(LanguageFile, StripsAccessKeys) {
  EXPECT_EQ(StripAccessKeys("&Music Manager"), "Music Manager");
  EXPECT_EQ(StripAccessKeys("Rock && Roll"), "Rock & Roll");
  // Read from the left, "&&" gives "&", "&P" gives "P" and the lone mark at the end is dropped.
  EXPECT_EQ(StripAccessKeys("&&&Play&"), "&Play");
  // A marked letter in brackets goes as a whole, brackets included. In the middle of a text one of
  // the blanks around it goes too, as the next line shows.
  EXPECT_EQ(StripAccessKeys("\xC0\xE7\xBB\xFD(&P)"), "\xC0\xE7\xBB\xFD");
  EXPECT_EQ(StripAccessKeys("Music (&M) Manager"), "Music Manager");
  EXPECT_EQ(StripAccessKeys("(&&)"), "(&)");
  EXPECT_EQ(StripAccessKeys(""), "");
}

TEST(LanguageFile, ListsLanguageNamesSorted) {
  std::vector<std::string> files = {"korean.language", "ENGLISH.LANGUAGE", "German.Language", ".LANGUAGE",
                                    "NOTES.TXT", "LANGUAGE", "X.LANGUAGE.BAK"};
  // The ending matches in any letter case and is cut off, while the name keeps its own letters. A
  // bare ending and names that end otherwise are left out.
  EXPECT_EQ(LanguageNames(files), (std::vector<std::string>{"ENGLISH", "German", "korean"}));
}

TEST(LanguageFile, FindsNamesIgnoringCase) {
  std::vector<std::string> names = {"ENGLISH", "German"};
  EXPECT_EQ(IndexOfLanguage(names, "english"), 0);
  EXPECT_EQ(IndexOfLanguage(names, "GERMAN"), 1);
  EXPECT_EQ(IndexOfLanguage(names, "KOREAN"), -1);
  // The folder is joined as it is, so it must already end with a backslash.
  EXPECT_EQ(LanguageFilePath("C:\\P\\LANGUAGE\\", "GERMAN"), "C:\\P\\LANGUAGE\\GERMAN.LANGUAGE");
}

}  // namespace
}  // namespace melodeck::config
