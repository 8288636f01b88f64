/*
 * Tests the skin script reader from raw text to built objects. A script is first turned into a
 * word stream with fixed limits, then walked block by block; each block goes to a factory, whose
 * scans read the common keywords, the keywords of the object's kind and the nested blocks. Most
 * tests call Build, which runs all of this with a RecordingFactory, and then inspect the recorded
 * objects by name. Many of the expectations pin odd reading habits that skins can depend on, such
 * as which keywords are lost behind a nested block. The last tests read the script through a file
 * interface.
 */
#include "skin/script_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "skin/tests/skin_printers.h"

#include <cstring>
#include <string>
#include <vector>

#include "skin/testing/recording_factory.h"

namespace melodeck::skin {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using test_support::RecordedObject;
using test_support::RecordingFactory;

// Goes through the stream and splits it again, so the expected words include the effect of the
// tokenizer's limits.
std::vector<std::string> Tokens(std::string_view script) {
  ScriptBuffer stream;
  BuildWordStream(script, stream);
  return StreamWords(stream.text());
}

// File names are appended to this folder as they stand, so picture keys in the tests must start
// with SKIN\\DEFAULT\\.
const SkinContext kSkin{"SKIN\\DEFAULT\\", "DEFAULT", {}};

struct Built {
  RecordingFactory factory;
  ScriptSummary summary;
  const RecordedObject& operator[](const std::string& name) const {
    const RecordedObject* o = factory.Find(name);
    // Throwing with the name ends the test at once, where a null result would crash without
    // telling which object was not built.
    if (o == nullptr) throw std::runtime_error("no object " + name);
    return *o;
  }
};

std::unique_ptr<Built> Build(std::string_view script, const SkinContext& skin = kSkin,
                             std::map<std::string, Size> pictures = {}) {
  auto built = std::make_unique<Built>();
  // The picture sizes must be in place before the script is read, because FIT sizes are worked out
  // during the reading.
  built->factory.pictures = std::move(pictures);
  // The container lives only until Build returns. Tests that compare pointers with it call
  // ReadSkinScript themselves and keep their own.
  ScriptNode container;
  built->summary = ReadSkinScript(script, skin, &container, built->factory);
  return built;
}

std::vector<std::string> Names(const Built& b) {
  std::vector<std::string> names;
  // The names come in the order in which the objects were built, which several tests check along
  // with the names.
  for (const auto& o : b.factory.objects) names.push_back(o->name);
  return names;
}

// ---- tokenizer ----

struct TokenCase {
  const char* label;
  // A std::string can carry a zero byte inside the script; a plain C string would end there before
  // the reader saw it.
  std::string script;
  std::vector<std::string> words;
};

// Separators are words of their own even without blanks around them, and line ends only split
// words and leave none behind. A comment starts at two slashes wherever they stand, even glued to
// a word, while a single slash belongs to the word.
TEST(SkinTokenizer, SplitsLinesIntoWords) {
  const TokenCase cases[] = {
      {"separators without spaces", "LEFT=10;TOP=20;", {"LEFT", "=", "10", ";", "TOP", "=", "20", ";"}},
      {"comment glued to a word", "BITMAP_DEFAULT = skin.bmp//note", {"BITMAP_DEFAULT", "=", "skin.bmp"}},
      {"single slash is a word character", "path/file.bmp", {"path/file.bmp"}},
      {"lone slashes", "a / b", {"a", "/", "b"}},
      {"comment after a space", "A // B C", {"A"}},
      {"whole-line comment", "// OBJECT X = PANEL {\nB", {"B"}},
      {"tabs are blanks", "A\tB\t\tC", {"A", "B", "C"}},
      {"CR, LF, runs and empty lines", "A\r\n\r\nB\rC\n\n\nD", {"A", "B", "C", "D"}},
      {"every separator", "(a),b:c;d=e{f|g}",
       {"(", "a", ")", ",", "b", ":", "c", ";", "d", "=", "e", "{", "f", "|", "g", "}"}},
      {"object header glued", "OBJECT X=WINDOW{", {"OBJECT", "X", "=", "WINDOW", "{"}},
      {"zero byte ends the script", std::string("A B\0C D", 7), {"A", "B"}},
      {"high bytes are word characters", "TEXT_DEFAULT = \xB0\xA1\xB3\xAA;", {"TEXT_DEFAULT", "=", "\xB0\xA1\xB3\xAA", ";"}},
      {"form feed stays inside a word", "A\fB C", {"A\fB", "C"}},
      {"dots, dashes, hashes, backslashes", "#DEFINE a.b-c_d\\e", {"#DEFINE", "a.b-c_d\\e"}},
  };
  for (const TokenCase& c : cases) {
    EXPECT_THAT(Tokens(c.script), ElementsAreArray(c.words)) << c.label;
  }
}

TEST(SkinTokenizer, StreamIsWordsEachFollowedByOneSpace) {
  ScriptBuffer stream;
  BuildWordStream("  A  =\r\n\t1 ;", stream);
  // The last word has its space too. Size calculations rely on this: every word costs its length
  // plus one.
  EXPECT_EQ(stream.text(), "A = 1 ; ");
}

TEST(SkinTokenizer, PropertySplitOverLinesReadsTheSame) {
  // Line ends must not matter to the property readers, which count words. COLOR_DEFAULT and its
  // value are spread over six lines here and still give the same colour.
  const auto one = Build("OBJECT P = PANEL { COLOR_DEFAULT = 1 , 2 , 3 ; LEFT = 7 ; }");
  const auto split = Build("OBJECT P = PANEL {\nCOLOR_DEFAULT\n=\n1 ,\n2\n, 3\n;\nLEFT =\r\n 7 ; }");
  EXPECT_EQ((*one)["P"].common.colours[0], (*split)["P"].common.colours[0]);
  EXPECT_EQ((*split)["P"].common.colours[0], MakeColour(1, 2, 3));
  EXPECT_EQ((*split)["P"].common.left, 7);
}

TEST(SkinTokenizerLimits, LineKeepsIts255FirstCharacters) {
  // "KEPT" ends exactly at character 255; "LOST" lies beyond and the line's rest is dropped.
  const std::string line = std::string(251, ' ') + "KEPT LOST" + "\nNEXT";
  EXPECT_THAT(Tokens(line), ElementsAre("KEPT", "NEXT"));
  // The limit counts characters, leading blanks included: 250 blanks leave room for five letters,
  // and the cut word is kept as ABCDE.
  const std::string straddling = std::string(250, ' ') + "ABCDEFGH\nNEXT";
  EXPECT_THAT(Tokens(straddling), ElementsAre("ABCDE", "NEXT"));
}

// The first 64 words with their blanks take 10 * 3 + 54 * 4 = 246 characters. w64 and w65 would
// still fit into the 255 characters of a line, so it is the word limit that drops them.
TEST(SkinTokenizerLimits, LineKeepsIts64FirstWords) {
  std::string line;
  for (int i = 0; i < 70; ++i) line += "w" + std::to_string(i) + " ";
  const auto words = Tokens(line + "\nNEXT");
  ASSERT_EQ(words.size(), 65u);
  EXPECT_EQ(words[63], "w63");
  EXPECT_EQ(words[64], "NEXT");
}

TEST(SkinTokenizerLimits, WordKeepsIts127FirstCharacters) {
  const std::string word(200, 'x');
  // The other 73 characters are skipped and must not come back as a second word.
  EXPECT_THAT(Tokens(word + " y"), ElementsAre(std::string(127, 'x'), "y"));
}

TEST(SkinTokenizerLimits, FullStreamEndsTheScript) {
  // 300 lines of 64 one-character words: each word takes two bytes in the
  // stream, twice the script's size, so the stream fills up.
  std::string script;
  for (int i = 0; i < 300; ++i) script += std::string(64, '{') + "\n";
  ScriptBuffer stream;
  BuildWordStream(script, stream);
  // A further two-byte word would fill the buffer to its end and leave no room for the closing
  // zero, so the text stops two bytes short.
  EXPECT_EQ(stream.text().size(), kScriptBufferSize - 2);
  EXPECT_EQ(StreamWords(stream.text()).size(), (kScriptBufferSize - 2) / 2);
  // Looks past the text at the buffer's last byte, which must stay zero for code that reads the
  // stream as a C string.
  EXPECT_EQ(stream.data()[kScriptBufferSize - 1], '\0');
}

// ---- value readers ----

TEST(SkinValueReaders, Integers) {
  // Reading stops at the first character that is no digit, and a word without leading digits gives
  // 0. Values out of range are held at the ends of int instead of wrapping. The smallest int is
  // written as a subtraction because 2147483648 does not fit into an int literal.
  const struct {
    const char* word;
    int value;
  } cases[] = {
      {"42", 42},          {"-12", -12},         {"+7", 7},          {"12abc", 12},
      {"abc", 0},          {"", 0},              {"-", 0},           {"2147483647", 2147483647},
      {"99999999999", 2147483647},               {"-99999999999", -2147483647 - 1},
      {"1.5", 1},          {"--3", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseInteger(c.word), c.value) << c.word;
}

// A neutral tint only keeps the low 8 bits: 257 gives 1, -1 gives 255 and 512 gives 0. Any other
// tint first raises each component to at least 50, where picture pixels are raised to 10, then
// scales and limits it, so blue 0 at 100 percent becomes 50. Red is in the lowest byte of the
// packed value.
TEST(SkinValueReaders, ColourRuleWithTint) {
  const struct {
    const char* label;
    int r, g, b;
    TintPercent tint;
    Colour colour;
  } cases[] = {
      {"neutral tint", 255, 128, 0, {100, 100, 100}, 0x000080FFu},
      {"neutral tint takes components modulo 256", 257, -1, 512, {100, 100, 100}, MakeColour(1, 255, 0)},
      {"red halved, blue raised to 50", 255, 128, 0, {50, 100, 100}, MakeColour(127, 128, 50)},
      {"tint limited to 255", 200, 10, 10, {200, 100, 100}, MakeColour(255, 50, 50)},
      {"negative tint gives 0", 200, 200, 200, {-50, 100, 100}, MakeColour(0, 200, 200)},
      {"huge components do not overflow", 2000000000, 0, 0, {150, 100, 100}, MakeColour(255, 50, 50)},
  };
  for (const auto& c : cases) EXPECT_EQ(ScriptColour(c.r, c.g, c.b, c.tint), c.colour) << c.label;
}

TEST(SkinValueReaders, ColourTakesSevenWordsAndTintFromTheSkin) {
  SkinContext tinted = kSkin;
  tinted.tint = {50, 100, 100};
  const auto b = Build("OBJECT P = PANEL { FONT_COLOR = 255 , 128 , 0 ; LEFT = 3 ; }", tinted);
  EXPECT_EQ((*b)["P"].common.font_colour, MakeColour(127, 128, 50));
  // The seven words are the equals sign, three numbers, two commas and the semicolon. Taking one
  // more or one fewer would make the scan lose its place before LEFT.
  EXPECT_EQ((*b)["P"].common.left, 3);
}

TEST(SkinValueReaders, ColonReadsLikeEquals) {
  // A value is found by its place behind the keyword, so a colon in front of it does as well as an
  // equals sign.
  const auto b = Build("OBJECT P = PANEL { LEFT : 5 ; TOP : -6 ; FUNCTION : PLAY ; }");
  EXPECT_EQ((*b)["P"].common.left, 5);
  EXPECT_EQ((*b)["P"].common.top, -6);
  EXPECT_EQ((*b)["P"].common.function, "PLAY");
}

// A path holds at most four components of at most 63 characters. What follows the fourth is
// dropped and not joined to it, so "A.B.C.D.E" ends in "D". Empty components count, which gives
// "A.." three, but an empty path has none.
TEST(SkinValueReaders, TargetPaths) {
  EXPECT_EQ(SplitTargetPath("MAIN").count, 1);
  const TargetPath three = SplitTargetPath("A.B.C");
  EXPECT_EQ(three.count, 3);
  EXPECT_THAT(three.components, ElementsAre("A", "B", "C", ""));
  const TargetPath five = SplitTargetPath("A.B.C.D.E");
  EXPECT_EQ(five.count, 4);
  EXPECT_EQ(five.components[3], "D");
  EXPECT_EQ(SplitTargetPath(std::string(100, 'n') + ".X").components[0], std::string(63, 'n'));
  EXPECT_EQ(SplitTargetPath("").count, 0);
  const TargetPath dots = SplitTargetPath("A..");
  EXPECT_EQ(dots.count, 3);
  EXPECT_EQ(dots.components[1], "");
}

TEST(SkinValueReaders, TextFieldsKeep63Characters) {
  const std::string longer(100, 'q');
  // Each property gets its own line: together they are far longer than the 255 characters that one
  // line keeps, and the rest would be lost.
  const auto b = Build("OBJECT " + longer + " = PANEL {\nFUNCTION = " + longer + " ;\nHELP = " + longer +
                       " ;\nPOPUP = " + longer + " ;\nFONT_NAME = " + longer + " ;\nTEXT_STATE_C = " + longer + " ; }");
  // Fetched by position because the recorded name is the shortened one.
  const RecordedObject& o = *b->factory.objects.at(0);
  const std::string cut(63, 'q');
  EXPECT_EQ(o.name, cut);
  EXPECT_EQ(o.common.function, cut);
  EXPECT_EQ(o.common.help, cut);
  EXPECT_EQ(o.common.popup, cut);
  EXPECT_EQ(o.common.font_name, cut);
  EXPECT_EQ(o.common.texts[2], cut);
}

// ---- walking and blocks ----

const char kExample[] =
    "// main window\n"
    "OBJECT MAIN = WINDOW {\n"
    "    LEFT = 100 ; TOP = 100 ; WIDTH = FIT ; HEIGHT = FIT ;\n"
    "    BITMAP_DEFAULT = main.bmp ;\n"
    "    TYPE = BITMAP | CANMOVE | TRANSPARENT ;\n"
    "    OBJECT PLAYBUTTON = BUTTON {\n"
    "        FUNCTION = PLAY ; HELP = Play_the_song ;\n"
    "        LEFT = 10 ; TOP = 20 ; WIDTH = 16 ; HEIGHT = 16 ;\n"
    "        BITMAP_DEFAULT = play_up.bmp ; BITMAP_ACTION = play_down.bmp ;\n"
    "    }\n"
    "}\n";

TEST(SkinWalk, ReadsTheExampleScript) {
  const auto b = Build(kExample, kSkin, {{"SKIN\\DEFAULT\\main.bmp", {275, 116}}});
  ASSERT_THAT(Names(*b), ElementsAre("MAIN", "PLAYBUTTON"));
  const RecordedObject& main = (*b)["MAIN"];
  EXPECT_EQ(main.kind, ObjectKind::Window);
  EXPECT_EQ(main.parent, nullptr);
  EXPECT_EQ(main.common.left, 100);
  // WIDTH = FIT stands in front of BITMAP_DEFAULT, so the size can be taken from the picture only
  // after the body has been scanned.
  EXPECT_EQ(main.common.width, 275);
  EXPECT_EQ(main.common.height, 116);
  EXPECT_EQ(main.common.last_width, 275);
  // One TYPE list feeds two scans: BITMAP becomes the common draw type, while CANMOVE and
  // TRANSPARENT become window flags.
  EXPECT_EQ(main.common.draw_type, DrawType::Bitmap);
  EXPECT_TRUE(main.window.can_move);
  EXPECT_TRUE(main.window.transparent);
  EXPECT_FALSE(main.window.can_size);
  const RecordedObject& play = (*b)["PLAYBUTTON"];
  EXPECT_EQ(play.kind, ObjectKind::Button);
  // Compares addresses, so the parent must be the recorded MAIN itself and not an equal copy.
  EXPECT_EQ(play.parent, &main);
  EXPECT_EQ(play.common.function, "PLAY");
  EXPECT_EQ(play.common.help, "Play_the_song");
  EXPECT_EQ(play.common.draw_type, DrawType::Bitmap);
  EXPECT_EQ((Rect{play.common.left, play.common.top, play.common.width, play.common.height}), (Rect{10, 20, 16, 16}));
  // Slot 0 holds the default picture and slot 1 the action picture, each path with the skin folder
  // in front.
  EXPECT_THAT(play.bitmap_paths[0], ElementsAre("SKIN\\DEFAULT\\play_up.bmp"));
  EXPECT_THAT(play.bitmap_paths[1], ElementsAre("SKIN\\DEFAULT\\play_down.bmp"));
  EXPECT_EQ(play.common.state_slot, 0);
  EXPECT_FALSE(b->summary.stopped);
}

TEST(SkinWalk, LanguageDeclaration) {
  EXPECT_EQ(Build("#DEFINE LANGUAGE KOREAN\nOBJECT A = PANEL { }")->summary.language, "KOREAN");
  // Without LANGUAGE only #DEFINE and the next word are consumed.
  const auto other = Build("#DEFINE COLOURS OBJECT A = PANEL { }");
  EXPECT_EQ(other->summary.language, "");
  EXPECT_THAT(Names(*other), ElementsAre("A"));
}

// At the top level stray words are passed over one by one, but an OBJECT header that cannot be
// completed ends the reading. This covers an unknown kind, absent or unbalanced braces and a
// closing brace that comes first. Objects built before that point stay, as A does in the first
// case.
TEST(SkinWalk, WhereTheWalkStops) {
  const struct {
    const char* label;
    const char* script;
    std::vector<std::string> names;
    bool stopped;
  } cases[] = {
      {"unknown kind stops the rest of the file",
       "OBJECT A = PANEL { } OBJECT X = KNOB { } OBJECT B = PANEL { }", {"A"}, true},
      {"kind words are case-sensitive", "OBJECT A = panel { } OBJECT B = PANEL { }", {}, true},
      {"lower-case object is a stray word", "object A = PANEL { } OBJECT B = PANEL { }", {"B"}, false},
      {"no braces", "OBJECT A = PANEL LEFT = 1 ;", {}, true},
      {"unbalanced braces", "OBJECT A = PANEL { { } OBJECT B = PANEL { }", {}, true},
      {"closing brace before the opening one", "OBJECT A = PANEL } { } OBJECT B = PANEL { }", {}, true},
      {"OBJECT as the last word", "OBJECT A = PANEL { } OBJECT", {"A"}, true},
      {"stray words between blocks", "hello 1 2 ; OBJECT A = PANEL { } } ; OBJECT B = PANEL { }", {"A", "B"}, false},
      {"words between kind and brace are passed over", "OBJECT A = PANEL junk here { LEFT = 1 ; }", {"A"}, false},
      {"every kind word", "OBJECT W = WINDOW { } OBJECT B = BUTTON { } OBJECT D = DISPLAY { } OBJECT S = SLIDER { } "
       "OBJECT E = EQUALIZER { } OBJECT P = PLAYLIST { } OBJECT N = PANEL { } OBJECT L = LYRIC { }",
       {"W", "B", "D", "S", "E", "P", "N", "L"}, false},
  };
  for (const auto& c : cases) {
    const auto b = Build(c.script);
    EXPECT_THAT(Names(*b), ElementsAreArray(c.names)) << c.label;
    EXPECT_EQ(b->summary.stopped, c.stopped) << c.label;
  }
}

TEST(SkinWalk, KindsMapToTheirNumbers) {
  const auto b = Build("OBJECT W = WINDOW { } OBJECT S = SLIDER { } OBJECT L = LYRIC { }");
  EXPECT_EQ((*b)["W"].kind, ObjectKind::Window);
  // The numbers are pinned as well as the names, so moving the enumerators around fails here.
  EXPECT_EQ(static_cast<int>((*b)["S"].kind), 2);
  EXPECT_EQ(static_cast<int>((*b)["L"].kind), 8);
  EXPECT_STREQ(KindWord(ObjectKind::Equalizer), "EQUALIZER");
  EXPECT_FALSE(KindFromWord("OBJECT").has_value());
}

// A parent is built before its children, and all of an object's descendants before its next
// sibling: A1 comes before B.
TEST(SkinBlocks, ChildrenAreBuiltInOrderWithTheirParent) {
  const auto b = Build(
      "OBJECT MAIN = WINDOW { OBJECT A = PANEL { OBJECT A1 = BUTTON { } } OBJECT B = DISPLAY { } }\n"
      "OBJECT SECOND = WINDOW { OBJECT C = SLIDER { } }");
  EXPECT_THAT(Names(*b), ElementsAre("MAIN", "A", "A1", "B", "SECOND", "C"));
  EXPECT_EQ((*b)["A1"].parent, &(*b)["A"]);
  EXPECT_EQ((*b)["B"].parent, &(*b)["MAIN"]);
  EXPECT_EQ((*b)["C"].parent, &(*b)["SECOND"]);
  // The body starts right behind the opening brace and is stream text with single spaces, nested
  // blocks included.
  EXPECT_EQ((*b)["MAIN"].body.substr(0, 20), "OBJECT A = PANEL { O");
}

// A button's own scan ends at the first nested OBJECT, even an empty one, so AFTER and EMPTY keep
// state 0 and AFTER stays a push button. The common scan goes on behind the block, which is how
// LEFT = 9 is found. Keywords of a button have to stand before its children.
TEST(SkinBlocks, KindScanSeesOnlyKeywordsBeforeTheFirstNestedBlock) {
  const auto b = Build(
      "OBJECT BEFORE = BUTTON { STATE = DOWN ; TYPE = DOUBLESTATEBUTTON ; OBJECT C = PANEL { } }\n"
      "OBJECT AFTER = BUTTON { OBJECT C2 = PANEL { } STATE = DOWN ; TYPE = DOUBLESTATEBUTTON ; LEFT = 9 ; }\n"
      "OBJECT EMPTY = BUTTON { OBJECT C3 = PANEL { } STATE = DOWN ; }");
  EXPECT_EQ((*b)["BEFORE"].button.state, 1);
  // STATE = DOWN sets both the button's state and the slot it draws from, and the two must stay in
  // step.
  EXPECT_EQ((*b)["BEFORE"].common.state_slot, 1);
  EXPECT_EQ((*b)["BEFORE"].button.behaviour, ButtonBehaviour::DoubleState);
  EXPECT_EQ((*b)["AFTER"].button.state, 0);
  EXPECT_EQ((*b)["AFTER"].common.state_slot, 0);
  EXPECT_EQ((*b)["AFTER"].button.behaviour, ButtonBehaviour::Push);
  EXPECT_EQ((*b)["AFTER"].common.left, 9) << "the common scan reads on behind nested blocks";
  EXPECT_EQ((*b)["EMPTY"].button.state, 0) << "an empty nested block ends kind scans too";
}

// The same TYPE list is seen by one scan and missed by the other: the common scan takes TILE,
// while the window scan has already ended at P and never meets CANSIZE.
TEST(SkinBlocks, WindowFlagsAfterANestedBlockAreLostButDrawTypeIsRead) {
  const auto b = Build("OBJECT W = WINDOW { OBJECT P = PANEL { } TYPE = TILE | CANSIZE ; }");
  EXPECT_EQ((*b)["W"].common.draw_type, DrawType::Tile);
  EXPECT_FALSE((*b)["W"].window.can_size);
}

// Unlike windows and buttons, displays and sliders pick up their own keywords behind a nested
// block as well.
TEST(SkinBlocks, DisplaysAndSlidersScanTheWholeBodyFirst) {
  const auto b = Build(
      "OBJECT D = DISPLAY { OBJECT P = PANEL { } TYPE = TEXT ; GAP_A = 3 ; }\n"
      "OBJECT S = SLIDER { OBJECT Q = PANEL { } RESOLUTION = 5 ; DIRECTION = VERTICAL ; }");
  EXPECT_EQ((*b)["D"].display.type, DisplayType::Text);
  EXPECT_EQ((*b)["D"].display.gap_a, 3);
  EXPECT_EQ((*b)["S"].slider.resolution, 5);
  EXPECT_EQ((*b)["S"].slider.geometry, SliderGeometry::Vertical);
}

// KNOB ends the scan of A, so LEFT stays 1 instead of becoming 5 and C is not built. The walk
// outside goes on behind A's closing brace and builds B; the same unknown kind at the top level
// would end the file.
TEST(SkinBlocks, UnknownNestedKindEndsOnlyTheEnclosingScan) {
  const auto b = Build(
      "OBJECT A = PANEL { LEFT = 1 ; OBJECT X = KNOB { } LEFT = 5 ; OBJECT C = PANEL { } }\n"
      "OBJECT B = PANEL { }");
  EXPECT_THAT(Names(*b), ElementsAre("A", "B"));
  EXPECT_EQ((*b)["A"].common.left, 1);
  EXPECT_FALSE(b->summary.stopped);
}

TEST(SkinBlocks, BlocksNestedTooDeepArePassedOver) {
  std::string script;
  const int depth = kMaxNestingDepth + 8;
  // One header per line, five words each: on a single line only the first 64 words would survive.
  for (int i = 0; i < depth; ++i) script += "OBJECT N" + std::to_string(i) + " = PANEL {\n";
  for (int i = 0; i < depth; ++i) script += "}\n";
  script += "OBJECT AFTER = PANEL { }";
  const auto b = Build(script);
  // Blocks N0 up to N(kMaxNestingDepth - 1) are built, and AFTER is the one more. The first block
  // that is too deep is passed over together with the seven inside it, so it counts once.
  EXPECT_EQ(b->summary.objects_built, kMaxNestingDepth + 1);
  EXPECT_EQ(b->summary.blocks_passed_over, 1);
  EXPECT_NE(b->factory.Find("N" + std::to_string(kMaxNestingDepth - 1)), nullptr);
  EXPECT_EQ(b->factory.Find("N" + std::to_string(kMaxNestingDepth)), nullptr);
  EXPECT_NE(b->factory.Find("AFTER"), nullptr);
}

// ---- common scan ----

TEST(SkinCommonScan, Visibility) {
  // Only the exact word FALSE hides an object, and a later TRUE does not show it again.
  const struct {
    const char* body;
    bool visible;
  } cases[] = {
      {"", true},
      {"VISIBLE = false ;", true},
      {"VISIBLE = FALSE ;", false},
      {"VISIBLE = FALSE ; VISIBLE = TRUE ;", false},
      {"VISIBLE = NO ;", true},
  };
  for (const auto& c : cases) {
    const auto b = Build(std::string("OBJECT P = PANEL { ") + c.body + " }");
    EXPECT_EQ((*b)["P"].common.visible, c.visible) << c.body;
  }
}

TEST(SkinCommonScan, TextsAndHelp) {
  const auto b = Build("OBJECT P = PANEL { TEXT_DEFAULT = Hello_world ; HELP = Hello_world ; TEXT_ACTION = B ; }");
  EXPECT_EQ((*b)["P"].common.texts[0], "Hello_world");
  EXPECT_EQ((*b)["P"].common.texts[1], "B");
  // The script's underscores are kept in the stored text and turned into blanks only for display,
  // since a blank would end the word in the script.
  EXPECT_EQ(HelpDisplayText((*b)["P"].common.help), "Hello world");
  EXPECT_EQ(HelpDisplayText("Next_song"), "Next song");
  // The displayed text is cut to 255 characters. Help read from a script is already limited to 63,
  // so this takes a direct call.
  EXPECT_EQ(HelpDisplayText(std::string(300, '_')).size(), 255u);
}

// Callers must tell the two empty-looking results apart: nullopt means nothing changed and the
// displays stay, while an empty string is a new text that clears them.
TEST(SkinHelpText, ShownOnlyWhenItChanges) {
  HelpTextTracker help;
  EXPECT_EQ(help.Update("Next_song"), "Next song");
  EXPECT_FALSE(help.Update("Next_song").has_value());
  EXPECT_EQ(help.Update(""), "") << "an object without help clears the displays";
  EXPECT_FALSE(help.Update("").has_value());
}

// The last keyword that sets a slot decides. BITMAP_DEFAULT, BITMAP_STATE_A and TEXT_DEFAULT
// choose slot 0, BITMAP_BACKGROUND and BITMAP_STATE_C choose slot 2, and the action keywords fill
// their slot without choosing it.
TEST(SkinCommonScan, StateSlotsFollowTheScript) {
  const struct {
    const char* label;
    const char* body;
    int slot;
  } cases[] = {
      {"nothing", "", 0},
      {"background after default", "BITMAP_DEFAULT = a.bmp ; BITMAP_BACKGROUND = c.bmp ;", 2},
      {"default after background", "BITMAP_STATE_C = c.bmp ; BITMAP_STATE_A = a.bmp ;", 0},
      {"action leaves the slot", "BITMAP_BACKGROUND = c.bmp ; BITMAP_ACTION = b.bmp ;", 2},
      {"text default makes slot 0", "BITMAP_BACKGROUND = c.bmp ; TEXT_DEFAULT = x ;", 0},
      {"text action leaves the slot", "BITMAP_BACKGROUND = c.bmp ; TEXT_STATE_B = x ;", 2},
  };
  for (const auto& c : cases) {
    const auto b = Build(std::string("OBJECT P = PANEL { ") + c.body + " }");
    EXPECT_EQ((*b)["P"].common.state_slot, c.slot) << c.label;
  }
}

TEST(SkinCommonScan, FitTakesTheCurrentSlotsPicture) {
  const std::map<std::string, Size> pictures = {{"SKIN\\DEFAULT\\a.bmp", {40, 20}},
                                                {"SKIN\\DEFAULT\\c.bmp", {70, 30}}};
  const auto b = Build(
      "OBJECT BG = PANEL { WIDTH = FIT ; HEIGHT = FIT ; BITMAP_DEFAULT = a.bmp ; BITMAP_BACKGROUND = c.bmp ; }\n"
      "OBJECT TWICE = PANEL { BITMAP_DEFAULT = c.bmp ; BITMAP_DEFAULT = a.bmp ; WIDTH = FIT ; }\n"
      "OBJECT NONE = PANEL { WIDTH = FIT ; HEIGHT = 12 ; }\n"
      "OBJECT MISSING = PANEL { BITMAP_DEFAULT = gone.bmp ; WIDTH = FIT ; }",
      kSkin, pictures);
  // The background picture came last and made slot 2 current, so FIT takes 70 x 30 from c.bmp and
  // not 40 x 20 from a.bmp.
  EXPECT_EQ((*b)["BG"].common.width, 70);
  EXPECT_EQ((*b)["BG"].common.height, 30);
  EXPECT_EQ((*b)["BG"].size_at_font, (Size{70, 30})) << "the font is made after FIT";
  EXPECT_EQ((*b)["TWICE"].common.width, 40) << "the second picture replaces the first";
  EXPECT_EQ((*b)["TWICE"].bitmap_paths[0].size(), 2u);
  // FIT without a picture gives 0, the same as a picture that cannot be found; a number given for
  // the other side is kept.
  EXPECT_EQ((*b)["NONE"].common.width, 0);
  EXPECT_EQ((*b)["NONE"].common.height, 12);
  EXPECT_EQ((*b)["MISSING"].common.width, 0);
}

// The results match cells of a third of the 30 x 36 picture, 10 x 12, with sizes rounded down: 95
// becomes 90, 50 becomes 48, and the minimums 25 and 37 become 20 and 36. FREETILE sizes are not
// rounded.
TEST(SkinCommonScan, TileRoundsSizesToWholeCells) {
  const auto b = Build(
      "OBJECT T = PANEL { BITMAP_DEFAULT = t.bmp ; TYPE = TILE ; WIDTH = 95 ; HEIGHT = 50 ;\n"
      " MINIMUMWIDTH = 25 ; MINIMUMHEIGHT = 37 ; }\n"
      "OBJECT F = PANEL { BITMAP_DEFAULT = t.bmp ; TYPE = FREETILE ; WIDTH = 95 ; }\n"
      "OBJECT NOPIC = PANEL { TYPE = TILE ; WIDTH = 95 ; }",
      kSkin, {{"SKIN\\DEFAULT\\t.bmp", {30, 36}}});
  const CommonProperties& t = (*b)["T"].common;
  EXPECT_EQ(t.width, 90);
  EXPECT_EQ(t.height, 48);
  EXPECT_EQ(t.minimum_width, 20);
  EXPECT_EQ(t.minimum_height, 36);
  // The last size must follow the rounded one; with 95 left here the object would seem to have
  // been resized.
  EXPECT_EQ(t.last_width, 90);
  EXPECT_EQ(t.last_height, 48);
  EXPECT_EQ((*b)["F"].common.width, 95);
  EXPECT_EQ((*b)["NOPIC"].common.width, 95) << "no picture: no cells to round to";
}

// The list runs to its semicolon or, without one, to the end of the body. Later draw words and
// justify words replace earlier ones, so TILE followed by LABEL gives Label and CENTERJUSTIFY puts
// 1 back to 0. Words the common scan does not know are passed over.
TEST(SkinCommonScan, TypeList) {
  const struct {
    const char* list;
    DrawType draw;
    int justify;
    Anchoring anchoring;
  } cases[] = {
      {"TYPE = TILE | LEFTJUSTIFY | ALIGNBC | UNKNOWN | LABEL ;", DrawType::Label, 1, Anchoring::BC},
      {"TYPE = LEFTJUSTIFY | CENTERJUSTIFY ;", DrawType::None, 0, Anchoring::None},
      {"TYPE = ALIGNABCD ;", DrawType::None, 0, Anchoring::ABCD},
      {"TYPE = HBAR | VBAR | PATTERN ;", DrawType::Pattern, 0, Anchoring::None},
      {"TYPE = BITMAP | CANMOVE", DrawType::Bitmap, 0, Anchoring::None},
      {"TYPE : ALIGNDA ;", DrawType::None, 0, Anchoring::DA},
  };
  for (const auto& c : cases) {
    const auto b = Build(std::string("OBJECT P = PANEL { ") + c.list + " }");
    EXPECT_EQ((*b)["P"].common.draw_type, c.draw) << c.list;
    EXPECT_EQ((*b)["P"].common.justify, c.justify) << c.list;
    EXPECT_EQ((*b)["P"].common.anchoring, c.anchoring) << c.list;
  }
}

TEST(SkinCommonScan, EveryOtherKeyword) {
  // The script is spread over lines because its words would go past the 64 that a single line
  // keeps.
  const auto b = Build(
      "OBJECT P = PANEL { TARGET = MAIN.LIST ; MINIMUMWIDTH = 1 ; MINIMUMHEIGHT = 2 ; MAXIMUMWIDTH = 3 ;\n"
      " MAXIMUMHEIGHT = 4 ; REPEATSTART = 5 ; REPEATLENGTH = 6 ; COLOR_STATE_A = 1 , 0 , 0 ;\n"
      " COLOR_ACTION = 2 , 0 , 0 ; COLOR_STATE_C = 3 , 0 , 0 ; FONT_NAME = Arial ; FONT_SIZE = 12 ;\n"
      " PEN_COLOR = 0 , 0 , 9 ; BRUSH_COLOR = 0 , 8 , 0 ; POPUP = SYSTEM ; CURSOR = c.ani ; ICON = sub\\i.ico ; }");
  const CommonProperties& p = (*b)["P"].common;
  EXPECT_EQ(p.target, SplitTargetPath("MAIN.LIST"));
  EXPECT_EQ(p.minimum_width + p.minimum_height + p.maximum_width + p.maximum_height, 10);
  EXPECT_EQ(p.repeat_start, 5);
  EXPECT_EQ(p.repeat_length, 6);
  // With green and blue 0 the packed colour equals its red part, so 1, 2 and 3 show which slot
  // each keyword filled.
  EXPECT_THAT(p.colours, ElementsAre(1u, 2u, 3u));
  EXPECT_EQ(p.font_name, "Arial");
  EXPECT_EQ(p.font_size, 12);
  EXPECT_EQ(p.pen_colour, MakeColour(0, 0, 9));
  EXPECT_EQ(p.brush_colour, MakeColour(0, 8, 0));
  EXPECT_EQ(p.popup, "SYSTEM");
  EXPECT_THAT((*b)["P"].cursors, ElementsAre("SKIN\\DEFAULT\\c.ani"));
  EXPECT_THAT((*b)["P"].icons, ElementsAre("SKIN\\DEFAULT\\sub\\i.ico"));
}

TEST(SkinCommonScan, KeywordInsideAnotherKindsValueIsReadAsAKeyword) {
  // The common scan passes over display words one at a time, so a TEXT value
  // that happens to be a common keyword is read as one; written as a habit of
  // the format, not a fault to mend.
  const auto b = Build("OBJECT D = DISPLAY { TEXT = LEFT ; 7 ; }");
  EXPECT_EQ((*b)["D"].display.text, "LEFT");
  // LEFT passes over the next word, here the semicolon, as if it were the equals sign, and takes 7
  // as its value.
  EXPECT_EQ((*b)["D"].common.left, 7);
}

// ---- kind scans ----

TEST(SkinKindScans, Window) {
  // Mode words replace each other, so the last one in the list counts, but the abilities they
  // switch on remain. LIRABAR sets both the mode and can_bar, while CANLIRABAR and CANFULLSCREEN
  // set only the ability. FULLSCREEN is a flag inside TYPE and also a keyword that takes width and
  // height.
  const auto b = Build(
      "OBJECT A = WINDOW { TYPE = CANMOVE | CANSIZE | TRANSPARENT | ACCEPTFILES | FASTMOVE | ALWAYSONTOP | DOCKING ;\n"
      " FULLSCREEN = 800 , 600 ; }\n"
      "OBJECT B = WINDOW { TYPE = LIRABAR ; }\n"
      "OBJECT C = WINDOW { TYPE = FULLSCREEN | AUTOHIDE ; }\n"
      "OBJECT D = WINDOW { TYPE = POPUP | CANLIRABAR | CANFULLSCREEN ; }");
  const WindowProperties& a = (*b)["A"].window;
  EXPECT_TRUE(a.can_move && a.can_size && a.transparent && a.accept_files && a.fast_move && a.always_on_top);
  EXPECT_EQ(a.mode, WindowMode::Docking);
  EXPECT_EQ(a.full_screen_width, 800);
  EXPECT_EQ(a.full_screen_height, 600);
  EXPECT_EQ((*b)["B"].window.mode, WindowMode::Bar);
  EXPECT_TRUE((*b)["B"].window.can_bar);
  EXPECT_EQ((*b)["C"].window.mode, WindowMode::AutoHide);
  EXPECT_TRUE((*b)["C"].window.can_full_screen) << "FULLSCREEN set the flag before AUTOHIDE took the mode";
  EXPECT_EQ((*b)["D"].window.mode, WindowMode::Popup);
  EXPECT_TRUE((*b)["D"].window.can_bar && (*b)["D"].window.can_full_screen);
}

TEST(SkinKindScans, ButtonGroupsAndStates) {
  std::string group;
  // With 18 entries the finished line is 253 characters long, just under the 255 that are kept.
  // One more entry would cut off the closing brace, and nothing in the script would be built.
  for (int i = 0; i < 18; ++i) group += (i ? " , " : "") + std::string("MAIN.G") + std::to_string(i);
  const auto b = Build("OBJECT B = BUTTON { TYPE = GROUPBUTTON ; GROUP = " + group + " ; STATE = DOWN ; }\n"
                       "OBJECT U = BUTTON { STATE = DOWN ; STATE = UP ; TYPE = TRIPLESTATEBUTTON ; }\n"
                       "OBJECT X = BUTTON { BITMAP_BACKGROUND = x.bmp ; STATE = SIDEWAYS ; }\n"
                       "OBJECT TWICE = BUTTON { GROUP = A.B , A.C ; GROUP = A.D ; }");
  const ButtonProperties& g = (*b)["B"].button;
  EXPECT_EQ(g.behaviour, ButtonBehaviour::Group);
  // Entries beyond the limit are read and dropped, not stored, so the scan still reaches the
  // semicolon and the STATE behind it.
  EXPECT_EQ(g.group_count, kMaxGroupEntries);
  EXPECT_EQ(g.group[15], SplitTargetPath("MAIN.G15"));
  EXPECT_EQ(g.state, 1) << "STATE behind the GROUP list is still read";
  EXPECT_EQ((*b)["U"].button.state, 0);
  EXPECT_EQ((*b)["U"].button.behaviour, ButtonBehaviour::TripleState);
  EXPECT_EQ((*b)["X"].common.state_slot, 2) << "an unknown STATE word changes nothing";
  EXPECT_EQ((*b)["TWICE"].button.group_count, 1) << "the later GROUP wins";
  EXPECT_EQ((*b)["TWICE"].button.group[0], SplitTargetPath("A.D"));
}

// The LITWHEN words are held apart from the behaviour, so they combine with any button type and
// may stand before or after it.
TEST(SkinKindScans, ButtonsLitByThePlayersState) {
  const auto b = Build("OBJECT P = BUTTON { TYPE = BITMAP | PUSHBUTTON | LITWHENPAUSED ; }\n"
                       "OBJECT Q = BUTTON { TYPE = LITWHENPLAYING | DOUBLESTATEBUTTON ; }\n"
                       "OBJECT R = BUTTON { TYPE = PUSHBUTTON ; }");
  EXPECT_EQ((*b)["P"].button.lit_when, PlayerStateLight::Paused);
  EXPECT_EQ((*b)["P"].button.behaviour, ButtonBehaviour::Push);
  EXPECT_EQ((*b)["Q"].button.lit_when, PlayerStateLight::Playing);
  EXPECT_EQ((*b)["Q"].button.behaviour, ButtonBehaviour::DoubleState);
  EXPECT_EQ((*b)["R"].button.lit_when, PlayerStateLight::None);
}

TEST(SkinKindScans, Display) {
  // TYPE carries the display's type and its layout in one list; HORIZONTAL is recorded as layout
  // 1. TEXT keeps its underscore.
  const auto b = Build(
      "OBJECT T = DISPLAY { TYPE = TIME ; GAP_A = 2 ; GAP_B = -4 ; }\n"
      "OBJECT I = DISPLAY { TYPE = INFO | HORIZONTAL ; TEXT = Now_playing ; }");
  EXPECT_EQ((*b)["T"].display.type, DisplayType::Time);
  EXPECT_EQ((*b)["T"].display.gap_b, -4);
  EXPECT_EQ((*b)["I"].display.type, DisplayType::Info);
  EXPECT_EQ((*b)["I"].display.layout, 1);
  EXPECT_EQ((*b)["I"].display.text, "Now_playing");
}

TEST(SkinKindScans, SliderWayPoints) {
  std::string many = "WAYPOINT = ";
  // Each point has seven words, so all 70 on one line would be cut after the ninth. The line
  // breaks bring every point to the reader and leave kMaxWayPoints as the limit under test.
  for (int i = 0; i < 70; ++i) many += "( " + std::to_string(i) + " , 1 , " + std::to_string(i * 2) + " )\n";
  const auto b = Build(
      "OBJECT S = SLIDER { VALUE = 40 ; RESOLUTION = 0 ; DIRECTION = HORIZONTALRECT ;\n"
      " WAYPOINT = ( 0 , 5 , 0 ) junk , ( 100 , 6 , -100 ) ; LEFT = 3 ; }\n"
      "OBJECT M = SLIDER { " + many + " ; }\n"
      "OBJECT OPEN = SLIDER { WAYPOINT = ( 1 , 2 , 3 ) ( 4 , 5 }\n"
      "OBJECT TWICE = SLIDER { WAYPOINT = ( 1 , 2 , 3 ) ( 4 , 5 , 6 ) ; WAYPOINT = ( 7 , 8 , 9 ) ; }");
  const SliderProperties& s = (*b)["S"].slider;
  EXPECT_EQ(s.value, 40.0f);
  EXPECT_EQ(s.resolution, 0);
  EXPECT_EQ(s.geometry, SliderGeometry::HorizontalRect);
  // The word junk and the comma between the points are passed over, since a point begins at its
  // opening bracket. The semicolon ends the list, and LEFT behind it is read as usual.
  ASSERT_EQ(s.way_point_count, 2);
  EXPECT_EQ(s.way_points[0], (WayPoint{0, 5, 0.0f}));
  EXPECT_EQ(s.way_points[1], (WayPoint{100, 6, -100.0f}));
  EXPECT_EQ((*b)["S"].common.left, 3);
  EXPECT_EQ((*b)["M"].slider.way_point_count, kMaxWayPoints);
  // Points keep the script's order and the first ones win: index 63 holds 63 and the value 63 * 2
  // = 126.
  EXPECT_EQ((*b)["M"].slider.way_points[63], (WayPoint{63, 1, 126.0f}));
  // The second point breaks off before its third number and is counted all the same.
  EXPECT_EQ((*b)["OPEN"].slider.way_point_count, 2) << "a list without ; ends with the body";
  // 1 is the value when the script is silent; an explicit 0, as in S, is stored as given.
  EXPECT_EQ((*b)["OPEN"].slider.resolution, 1);
  ASSERT_EQ((*b)["TWICE"].slider.way_point_count, 1) << "the later WAYPOINT wins";
  EXPECT_EQ((*b)["TWICE"].slider.way_points[0], (WayPoint{7, 8, 9.0f}));
}

TEST(SkinKindScans, EqualizerPlaylistLyric) {
  const auto b = Build(
      "OBJECT E = EQUALIZER { COLOR_MAXIMUM = 255 , 0 , 0 ; COLOR_PREAMP = 0 , 0 , 255 ; }\n"
      "OBJECT P = PLAYLIST { ROW_HEIGHT = 14 ; SHADOW_DEPTH = 2 ; SHADOW_COLOR = 1 , 1 , 1 ;\n"
      " COLOR_ACTIVE = 255 , 255 , 0 ; COLOR_SELECTED = 0 , 0 , 128 ; }\n"
      "OBJECT L = LYRIC { ROW_HEIGHT = 18 ; HIGHLIGHT_COLOR = 0 , 255 , 0 ; SHADOW_DEPTH = 1 ; }");
  const EqualizerProperties& e = (*b)["E"].equalizer;
  EXPECT_EQ(e.maximum_colour, MakeColour(255, 0, 0));
  // Colours that the script does not name stay empty, so drawing code can tell "not given" from
  // black.
  EXPECT_FALSE(e.minimum_colour.has_value());
  EXPECT_EQ(e.preamp_colour, MakeColour(0, 0, 255));
  const PlaylistProperties& p = (*b)["P"].playlist;
  EXPECT_EQ(p.row_height, 14);
  EXPECT_EQ(p.shadow_depth, 2);
  EXPECT_EQ(p.shadow_colour, MakeColour(1, 1, 1));
  EXPECT_EQ(p.active_colour, MakeColour(255, 255, 0));
  EXPECT_EQ(p.selected_colour, MakeColour(0, 0, 128));
  // ROW_HEIGHT and SHADOW_DEPTH exist for both playlists and lyrics, and each kind's scan writes
  // to its own properties.
  EXPECT_EQ((*b)["L"].lyric.row_height, 18);
  EXPECT_EQ((*b)["L"].lyric.highlight_colour, MakeColour(0, 255, 0));
  EXPECT_EQ((*b)["L"].lyric.shadow_depth, 1);
}

// ---- fonts and targets ----

TEST(SkinFonts, InterfaceFontOverridesTheSkinExceptForInfoDisplays) {
  // ChooseObjectFont takes the skin's properties, then the interface face and size, then whether
  // the object is an info display. An empty face with size -1 means that no interface font is set.
  CommonProperties p;
  p.font_name = "Tahoma";
  p.font_size = 11;
  const auto plain = ChooseObjectFont(p, "", -1, false);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->face, "Tahoma");
  EXPECT_EQ(plain->size, 11);
  const auto overridden = ChooseObjectFont(p, "Gulim", 14, false);
  EXPECT_EQ(overridden->face, "Gulim");
  EXPECT_EQ(overridden->size, 14);
  const auto info = ChooseObjectFont(p, "Gulim", 14, true);
  EXPECT_EQ(info->face, "Tahoma");
  EXPECT_EQ(info->size, 11);
  p.font_size = 0;
  // A face name alone makes no font: with size 0 and no interface size the result is empty.
  EXPECT_FALSE(ChooseObjectFont(p, "", -1, false).has_value());
  EXPECT_TRUE(ChooseObjectFont(p, "", 9, false).has_value()) << "the interface size makes a font of its own";
}

// A single name is searched from the start of the whole list, so LIST gives 1 although that
// belongs to the other skin. A path that begins with the root is searched from the root on: LIST
// gives 5, and X gives 6 rather than 2.
TEST(SkinTargets, ResolveOverTheObjectList) {
  // Two skins: the first has its own LIST; the second's root MAIN is at index 3.
  const std::vector<std::string> list = {"OTHER", "LIST", "X", "MAIN", "PANEL", "LIST", "X"};
  auto name_at = [&list](std::size_t i) -> std::string_view { return list[i]; };
  const auto resolve = [&](const char* path, std::size_t root) {
    return ResolveTarget(SplitTargetPath(path), root, list.size(), name_at);
  };
  EXPECT_EQ(resolve("LIST", 3), 1u);
  EXPECT_EQ(resolve("MAIN.LIST", 3), 5u);
  EXPECT_EQ(resolve("MAIN.PANEL.X", 3), 6u);
  EXPECT_EQ(resolve("MAIN.PANEL.NONE", 3), 4u) << "a missing component keeps the previous one";
  EXPECT_FALSE(resolve("MAIN.NONE", 3).has_value()) << "nothing found: unresolved, never the root";
  EXPECT_FALSE(resolve("NONE", 3).has_value());
  EXPECT_FALSE(resolve("", 3).has_value());
  // A root index past the end of the list must give no result instead of reading outside it.
  EXPECT_FALSE(resolve("MAIN.LIST", 99).has_value());
}

// ---- reading the file ----

class MemoryFiles : public ScriptFiles {
 public:
  std::map<std::string, std::string> files;
  // Every path is noted, found or not, so a test can also check which file was asked for.
  std::vector<std::string> asked;
  bool ReadPrefix(const std::string& path, char* buffer, std::size_t capacity, std::size_t& length) override {
    asked.push_back(path);
    const auto it = files.find(path);
    if (it == files.end()) return false;
    // Copies no more than the caller's buffer holds. A longer file is cut without an error, which
    // is how bytes beyond the buffer come to be ignored.
    length = std::min(capacity, it->second.size());
    std::memcpy(buffer, it->second.data(), length);
    return true;
  }
};

TEST(SkinReadSkin, MissingScriptReturnsFalseAndBuildsNothing) {
  MemoryFiles files;
  RecordingFactory factory;
  ScriptNode container;
  EXPECT_FALSE(ReadSkin(kSkin, &container, factory, files));
  // The script's name is fixed and appended to the skin folder, and a failed read is not followed
  // by a second path.
  EXPECT_THAT(files.asked, ElementsAre("SKIN\\DEFAULT\\UI.TXT"));
  EXPECT_TRUE(factory.objects.empty());
}

TEST(SkinReadSkin, ReadsTheScriptAndIgnoresBytesBeyondTheBuffer) {
  MemoryFiles files;
  std::string script = "OBJECT FIRST = WINDOW { }\n";
  // This many blanks push LATE wholly past the end of the buffer, whatever its size is.
  script += std::string(kScriptBufferSize, ' ');
  script += "OBJECT LATE = WINDOW { }\n";
  files.files["SKIN\\DEFAULT\\UI.TXT"] = script;
  RecordingFactory factory;
  ScriptNode container;
  ScriptSummary summary;
  ASSERT_TRUE(ReadSkin(kSkin, &container, factory, files, &summary));
  ASSERT_EQ(factory.objects.size(), 1u);
  EXPECT_EQ(factory.objects[0]->name, "FIRST");
  EXPECT_EQ(factory.objects[0]->parent, nullptr) << "the container is not a recorded object";
  EXPECT_EQ(summary.objects_built, 1);
}

TEST(SkinReadSkin, ObjectsSeeTheContainerAsParent) {
  // Keeps the raw parent pointers, which RecordingFactory reports as null for the container. The
  // container must outlive the comparison below.
  struct Capture : ObjectFactory {
    std::vector<const ScriptNode*> parents;
    void BuildObject(const ObjectBlock& block) override { parents.push_back(block.parent()); }
  } factory;
  ScriptNode container;
  ReadSkinScript("OBJECT A = WINDOW { OBJECT B = BUTTON { } } OBJECT C = WINDOW { }", kSkin, &container, factory);
  // Capture runs no scans, so the nested block is never built.
  EXPECT_THAT(factory.parents, ElementsAre(&container, &container));
}

}  // namespace
}  // namespace melodeck::skin
