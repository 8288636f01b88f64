/*
 * Checks that mistakes in a skin script are reported with the right line and wording, and only
 * where the script reader would get to them. Most tests make one edit in a small well-formed
 * script, run CheckSkinScript over it with an in-memory file lookup, and look at two separate
 * results: the list of problems and the one problem that keeps the main window from being shown.
 * The rest cover how problems are printed, how a picture's size is read from BMP bytes, and
 * whether the grammar tables agree with the reader's own words.
 */
#include "skin/script_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include "skin/script_grammar.h"

namespace melodeck::skin {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

class MemorySkinFiles final : public SkinFiles {
 public:
  // Keys are the skin folder plus the file name from the script. The unreadable entry exists in
  // order to tell "no BMP picture" apart from "is missing".
  std::map<std::string, PictureLook> pictures{
      {"S\\main.bmp", {PictureState::Read, {200, 100}}},
      {"S\\up.bmp", {PictureState::Read, {16, 16}}},
      {"S\\down.bmp", {PictureState::Read, {16, 16}}},
      {"S\\broken.bmp", {PictureState::Unreadable, {}}},
  };
  // Icons and cursors are looked up here and not among the pictures, as only their existence is
  // checked.
  std::set<std::string> files{"S\\skin.ico"};

  PictureLook LookAtPicture(const std::string& path) override {
    const auto found = pictures.find(path);
    // A path that is not listed gets a default PictureLook, which the checker has to report as a
    // missing picture.
    return found == pictures.end() ? PictureLook{} : found->second;
  }
  bool FileExists(const std::string& path) override { return files.count(path) != 0; }
};

// The folder keeps its trailing backslash because file names are appended to it directly: "S\\"
// and main.bmp give the key S\\main.bmp.
const SkinContext kSkin{"S\\", "S", {}};

SkinCheck Check(std::string_view script) {
  MemorySkinFiles files;
  return CheckSkinScript(script, kSkin, files);
}

// A main window with a button; every mistake below is one edit of it.
const char* const kGoodSkin =
    "// a small skin\r\n"                                                          // 1
    "#DEFINE LANGUAGE ENGLISH\r\n"                                                 // 2
    "OBJECT MAIN = WINDOW {\r\n"                                                   // 3
    "  LEFT = 10 ; TOP = 10 ; WIDTH = FIT ; HEIGHT = FIT ;\r\n"                    // 4
    "  BITMAP_DEFAULT = main.bmp ; ICON = skin.ico ;\r\n"                          // 5
    "  TYPE = BITMAP | CANMOVE | TRANSPARENT ; POPUP = SYSTEM ;\r\n"               // 6
    "  OBJECT PLAY = BUTTON {\r\n"                                                 // 7
    "    FUNCTION = PLAY ; TYPE = BITMAP | PUSHBUTTON ; STATE = UP ;\r\n"          // 8
    "    LEFT = 5 ; TOP = 5 ; WIDTH = 16 ; HEIGHT = 16 ;\r\n"                      // 9
    "    BITMAP_DEFAULT = up.bmp ; BITMAP_ACTION = down.bmp ; POPUP = MAIN ;\r\n"  // 10
    "  }\r\n"                                                                      // 11
    "}\r\n";                                                                       // 12

std::string Edited(std::string_view from, std::string_view to) {
  std::string script = kGoodSkin;
  const std::size_t at = script.find(from);
  if (at == std::string::npos) throw std::runtime_error("no " + std::string(from));
  script.replace(at, from.size(), to);
  return script;
}

TEST(SkinCheck, AWellFormedSkinHasNoProblemAndAMainWindow) {
  const SkinCheck check = Check(kGoodSkin);
  EXPECT_THAT(check.problems, IsEmpty());
  EXPECT_EQ(check.main_window_problem, std::nullopt);
}

TEST(SkinCheck, EachMistakeIsNamedOnItsLine) {
  const struct {
    const char* label;
    std::string script;
    int line;
    const char* says;
  } cases[] = {
      {"misspelt kind", Edited("PLAY = BUTTON", "PLAY = BUTON"), 7, "Unknown kind 'BUTON'"},
      {"misspelt keyword", Edited("BITMAP_ACTION", "BITMAP_ACTON"), 10, "Unknown keyword 'BITMAP_ACTON'"},
      {"missing picture", Edited("down.bmp", "gone.bmp"), 10, "'gone.bmp' of BITMAP_ACTION is missing"},
      {"unreadable picture", Edited("down.bmp", "broken.bmp"), 10, "no BMP picture"},
      {"negative width", Edited("WIDTH = 16", "WIDTH = -30"), 9, "WIDTH = -30 is out of range"},
      {"colour component", Edited("POPUP = SYSTEM ;", "FONT_COLOR = 1 , 300 , 0 ;"), 6, "300 is out of range"},
      {"word for a number", Edited("LEFT = 5", "LEFT = five"), 9, "not a number"},
      {"unknown function", Edited("FUNCTION = PLAY", "FUNCTION = PLAYY"), 8, "Unknown FUNCTION 'PLAYY'"},
      {"unknown popup", Edited("POPUP = MAIN", "POPUP = MIAN"), 10, "POPUP 'MIAN' names no menu"},
      {"flag of another kind", Edited("PUSHBUTTON", "CANMOVE"), 8, "Unknown TYPE flag 'CANMOVE' for BUTTON PLAY"},
      {"lower-case FALSE", Edited("STATE = UP ;", "VISIBLE = false ;"), 8, "false is none of FALSE, TRUE"},
      {"missing cursor file", Edited("ICON = skin.ico", "CURSOR = hand.cur"), 5, "'hand.cur' of CURSOR is missing"},
      {"no size", Edited("WIDTH = 16 ; HEIGHT = 16 ;", ""), 7, "BUTTON PLAY has no size (0 x 0)"},
      {"button keyword after its child",
       Edited("    BITMAP_DEFAULT = up.bmp", "    OBJECT P = PANEL { WIDTH = 1 ; HEIGHT = 1 ; }\r\n STATE = DOWN ; BITMAP_DEFAULT = up.bmp"),
       11, "STATE stands after a nested OBJECT block"},
      {"extra closing brace", Edited("  }\r\n}", "  }\r\n}\r\n}"), 13, "A } that closes no block"},
      {"stray word at the top", Edited("#DEFINE", "LEFT = 3 ;\r\n#DEFINE"), 2, "'LEFT' stands outside any OBJECT block"},
      {"unclosed block", Edited("  }\r\n}", "}"), 3, "The { of OBJECT MAIN is never closed"},
  };
  for (const auto& c : cases) {
    const SkinCheck check = Check(c.script);
    // front() on an empty vector is undefined, so this must be an ASSERT; it ends the whole test,
    // and the cases behind a failing one do not run.
    ASSERT_FALSE(check.problems.empty()) << c.label;
    EXPECT_EQ(check.problems.front().line, c.line) << c.label;
    EXPECT_THAT(check.problems.front().text, HasSubstr(c.says)) << c.label;
  }
}

TEST(SkinCheck, LinesCountEveryLineEndAsTheEditorShowsThem) {
  const struct {
    const char* label;
    const char* script;
  } cases[] = {
      {"CR LF with an empty line", "OBJECT W = WINDOW {\r\n\r\nWIDTH = 9 ; HEIGHT = 9 ;\r\nBOGUS = 1 ; }"},
      {"LF", "OBJECT W = WINDOW {\n\nWIDTH = 9 ; HEIGHT = 9 ;\nBOGUS = 1 ; }"},
      {"lone CR", "OBJECT W = WINDOW {\r\rWIDTH = 9 ; HEIGHT = 9 ;\rBOGUS = 1 ; }"},
      {"comment lines", "OBJECT W = WINDOW {\n// c\n  // c\nBOGUS = 1 ; WIDTH = 9 ; HEIGHT = 9 ; }"},
  };
  for (const auto& c : cases) {
    const SkinCheck check = Check(c.script);
    // Exactly one problem also shows that the window's size was read, whether it stands before or
    // after BOGUS.
    ASSERT_EQ(check.problems.size(), 1u) << c.label;
    EXPECT_EQ(check.problems[0].line, 4) << c.label;
  }
}

TEST(SkinCheck, WhatTheReaderNeverReachesIsNotJudged) {
  // At the top level an unknown kind ends the file; nested, it ends its enclosing block only.
  const SkinCheck top = Check(std::string(kGoodSkin) + "OBJECT X = KNOB { BOGUS = 1 ; }\r\nOBJECT Y = PANEL { BOGUS = 1 ; }\r\n");
  // KNOB ends the reading at the top level, so BOGUS inside X and inside Y must both go
  // unreported.
  ASSERT_EQ(top.problems.size(), 1u);
  EXPECT_THAT(top.problems[0].text, HasSubstr("Unknown kind 'KNOB' of OBJECT X: nothing after it in the file is read"));

  const SkinCheck nested =
      Check(Edited("PLAY = BUTTON", "PLAY = BUTON") + "OBJECT Y = PANEL { WIDTH = 1 ; HEIGHT = 1 ; BOGUS = 1 ; }\r\n");
  ASSERT_EQ(nested.problems.size(), 2u);
  EXPECT_THAT(nested.problems[0].text, HasSubstr("the rest of its enclosing block is not read"));
  EXPECT_THAT(nested.problems[1].text, HasSubstr("Unknown keyword 'BOGUS' in PANEL Y"));
  EXPECT_EQ(nested.problems[1].line, 13);
}

TEST(SkinCheck, SingleValuesTakeOneWordAndLeaveTheRestToTheNextKeyword) {
  // The reader takes "= 5" and reads WIDTH next, so only the missing ";" is named.
  const SkinCheck check = Check(Edited("TOP = 5 ;", "TOP = 5"));
  // One problem proves that WIDTH behind the missing semicolon was still read as a keyword; had it
  // been swallowed, the button would lack a size.
  ASSERT_EQ(check.problems.size(), 1u);
  EXPECT_EQ(check.problems[0], (SkinProblem{9, "TOP has no ; at its end."}));
  // A list runs to its ";", so a missing one swallows what follows.
  const SkinCheck list = Check(Edited("| PUSHBUTTON ;", "| PUSHBUTTON"));
  ASSERT_FALSE(list.problems.empty());
  EXPECT_EQ(list.problems[0].line, 8);
  EXPECT_THAT(list.problems[0].text, HasSubstr("TYPE has no ; at its end: the list runs on into 'STATE'"));
}

TEST(SkinCheck, MainWindowNeedsTheFirstWindowReadWithASizeAndItsPictures) {
  const struct {
    const char* label;
    std::string script;
    std::optional<int> problem_line;  // nullopt: the main window can be shown
    const char* says;
  } cases[] = {
      {"good", kGoodSkin, std::nullopt, ""},
      {"broken button only", Edited("FUNCTION = PLAY", "FUNCTION = NOPE"), std::nullopt, ""},
      {"misspelt picture keyword", Edited("BITMAP_DEFAULT = main.bmp", "BITMAP_DEFAUT = main.bmp"), 3,
       "WINDOW MAIN has no size"},
      {"main picture missing", Edited("main.bmp", "mian.bmp"), 5, "'mian.bmp' of BITMAP_DEFAULT is missing"},
      {"main picture missing, size given", Edited("WIDTH = FIT ; HEIGHT = FIT ;\r\n  BITMAP_DEFAULT = main.bmp",
                                                  "WIDTH = 9 ; HEIGHT = 9 ;\r\n  BITMAP_DEFAULT = mian.bmp"),
       5, "is missing"},
      {"button brace removed", Edited("  }\r\n}", "}"), 3, "never closed"},
      {"negative height", Edited("HEIGHT = FIT", "HEIGHT = -1"), 4, "out of range"},
      {"kind misspelt", Edited("MAIN = WINDOW", "MAIN = WINDOOW"), 3, "Unknown kind"},
      {"no window at all", "OBJECT P = PANEL { WIDTH = 1 ; HEIGHT = 1 ; }", 0, "no WINDOW object"},
      {"empty script", "", 0, "no WINDOW object"},
      {"a second broken window does not matter",
       std::string(kGoodSkin) + "OBJECT SECOND = WINDOW { BITMAP_DEFAULT = gone.bmp ; }", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const SkinCheck check = Check(c.script);
    // Cases without an expected line must yield no main window problem; the checks below would
    // dereference an empty optional for them.
    if (!c.problem_line) {
      EXPECT_EQ(check.main_window_problem, std::nullopt) << c.label;
      continue;
    }
    ASSERT_TRUE(check.main_window_problem.has_value()) << c.label;
    EXPECT_EQ(check.main_window_problem->line, *c.problem_line) << c.label;
    EXPECT_THAT(check.main_window_problem->text, HasSubstr(c.says)) << c.label;
  }
}

TEST(SkinCheck, ProblemsAreWrittenOneALineWithFileAndLine) {
  const std::vector<SkinProblem> problems{{7, "Unknown kind 'BUTON'."}, {0, "UI.TXT cannot be read."}};
  EXPECT_EQ(FormatSkinProblems("UI.TXT", problems),
            "UI.TXT line 7: Unknown kind 'BUTON'.\r\nUI.TXT: UI.TXT cannot be read.\r\n");
}

// Builds a BMP file: a 14-byte file header, an info header of header_size bytes and then zeroed
// pixels. Fields that stay zero are ones the tests do not set. pixel_bytes is independent of width
// and height, so that a case can cut the pixels short.
std::string Bmp(int header_size, int width, int height, int bits, int compression, std::size_t pixel_bytes) {
  std::string b(14 + static_cast<std::size_t>(header_size) + pixel_bytes, '\0');
  auto put32 = [&b](std::size_t at, std::uint32_t v) {
    // Writes the lowest byte first, as BMP stores numbers, whatever the byte order of the machine.
    // A negative height arrives as its two's complement, which marks a top-down picture.
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<std::uint32_t>(b.size()));
  put32(10, static_cast<std::uint32_t>(14 + header_size));
  put32(14, static_cast<std::uint32_t>(header_size));
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  b[26] = 1;
  // Only the low byte of the 16-bit bit count is written; the high byte stays zero, which is
  // enough for counts up to 255.
  b[28] = static_cast<char>(bits);
  put32(30, static_cast<std::uint32_t>(compression));
  return b;
}

// Three 24-bit pixels take 9 bytes, padded to 12, so two rows need 24 and 23 must be refused. A
// top-down height of -2 is returned as 2. The 20-byte case ends before the height field at offset
// 22.
TEST(SkinCheck, BmpPictureSizeReadsWhatThePlayerCanLoad) {
  const struct {
    const char* label;
    std::string bytes;
    std::optional<Size> size;
  } cases[] = {
      {"24-bit bottom-up, rows padded to 4 bytes", Bmp(40, 3, 2, 24, 0, 24), Size{3, 2}},
      {"32-bit top-down", Bmp(40, 2, -2, 32, 0, 16), Size{2, 2}},
      {"v5 header", Bmp(124, 1, 1, 24, 0, 4), Size{1, 1}},
      {"pixels cut short", Bmp(40, 3, 2, 24, 0, 23), std::nullopt},
      {"not BM", "XM" + Bmp(40, 1, 1, 24, 0, 4).substr(2), std::nullopt},
      {"zero width", Bmp(40, 0, 1, 24, 0, 4), std::nullopt},
      {"odd bit count", Bmp(40, 1, 1, 7, 0, 4), std::nullopt},
      {"unknown compression", Bmp(40, 1, 1, 24, 9, 4), std::nullopt},
      {"header only", Bmp(40, 1, 1, 24, 0, 0).substr(0, 20), std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(BmpPictureSize(c.bytes), c.size) << c.label;
}

TEST(SkinGrammar, TablesFollowTheReader) {
  // The common scan's own words are exactly the keywords listed for every kind (and OBJECT).
  std::set<std::string_view> listed;
  for (const KeywordEntry& k : SkinKeywords()) {
    if (k.kinds == kEveryKind) listed.insert(k.word);
  }
  // OBJECT opens a nested block and takes no value, so it is added by hand to match the scan's
  // words.
  listed.insert("OBJECT");
  const std::vector<std::string_view> scanned = CommonScanWords();
  // Comparing sets ignores order and repeats, but a word known to only one side fails the test.
  EXPECT_EQ(std::set<std::string_view>(scanned.begin(), scanned.end()), listed);

  for (const KindEntry& kind : SkinKinds()) {
    EXPECT_EQ(KindFromWord(kind.word), kind.kind) << kind.word;
  }
  int command = 1;
  for (const CommandEntry& c : SkinCommands()) {
    // Command values must run 1, 2, 3 in table order without gaps, so a new command has to be
    // entered at its number's place.
    EXPECT_EQ(static_cast<int>(c.command), command++);
    EXPECT_FALSE(c.description.empty()) << CommandName(c.command);
  }
  // A table word that came back as NamedWindow would show that the table and PopupTargetFromName
  // had drifted apart.
  for (const PopupEntry& p : SkinPopups()) EXPECT_NE(PopupTargetFromName(p.word), PopupTarget::NamedWindow) << p.word;
}

}  // namespace
}  // namespace melodeck::skin
