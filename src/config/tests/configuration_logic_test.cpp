/*
 * Checks the decisions behind a configuration window without opening one: stored numbers are
 * corrected and mapped to radios and list entries, skin scripts are loaded into and saved from a
 * memo, a skin is accepted or refused, and the window is placed on a screen. Most tests run a
 * table of literal cases through one free function and stream the input, so a failure names its
 * row. Where files are needed, in-memory classes stand in for the disk. The memo tests depend on
 * call order: Select or SkinChanged ties the memo to a file, and a later Save writes to that file.
 */
#include "config/configuration_logic.h"

#include "skin/script_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>

#include "skin/script_reader.h"

namespace melodeck::config {
namespace {

// The two corrections differ. A switch value other than 0 or 1 becomes 0, so 2 does not count as
// on, while a priority moves to the nearer end of 0 to 15: 20 gives 15 and -1 gives 0.
TEST(ConfigurationValues, OutOfRangeValuesAreCorrectedAsStored) {
  struct Case {
    int stored, zero_or_one, priority;
  };
  // The smallest int is spelt as a subtraction because 2147483648 by itself does not fit an int.
  const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 0, 2}, {-1, 0, 0}, {7, 0, 7}, {15, 0, 15}, {20, 0, 15},
                        {-2147483647 - 1, 0, 0}, {2147483647, 0, 15}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.zero_or_one, CorrectedZeroOrOne(c.stored)) << c.stored;
    EXPECT_EQ(c.priority, ClampedPriority(c.stored)) << c.stored;
  }
}

TEST(ConfigurationValues, RadiosCheckedByStoredPriorityAndBufferSize) {
  // Priority 15 sits on the fourth radio, index 3. A value such as 7 is a valid priority that
  // ClampedPriority keeps, yet no radio stands for it, so the result is empty rather than the
  // nearest radio.
  const std::map<int, std::optional<int>> priorities = {
      {0, 0}, {1, 1}, {2, 2}, {15, 3}, {3, std::nullopt}, {7, std::nullopt}, {14, std::nullopt}};
  for (const auto& [value, radio] : priorities) EXPECT_EQ(radio, PriorityRadio(value)) << value;
  // Sizes beyond the ends take the end radio, so -4 gives 0 and 400 gives 3. The odd sizes between
  // 10 and 16 select nothing.
  const std::map<int, std::optional<int>> sizes = {{-4, 0}, {9, 0},  {10, 0}, {11, std::nullopt}, {12, 1},
                                                   {13, std::nullopt}, {14, 2}, {15, std::nullopt}, {16, 3}, {400, 3}};
  for (const auto& [value, radio] : sizes) EXPECT_EQ(radio, BufferSizeRadio(value)) << value;
}

TEST(ConfigurationValues, OutputDeviceSelectsItsEntryOrFallsBackToTheWaveMapper) {
  // Disk output, the wave mapper and three devices.
  const int entries = static_cast<int>(OutputEntries({"A", "B", "C"}).size());
  ASSERT_EQ(5, entries);
  struct Case {
    int stored, entry;
    bool store_back;
  };
  // An entry is the device number plus 2, since disk output (-2) and the wave mapper (-1) come
  // first. With 5 entries device 2 is the last, at entry 4; device 3 would need entry 5, so it
  // falls back to entry 1 and asks for the setting to be stored again.
  const Case cases[] = {{-2, 0, false}, {-1, 1, false}, {0, 2, false}, {2, 4, false}, {3, 1, true},
                        {-3, 1, true},  {-5, 1, true},  {-2147483647 - 1, 1, true}, {2147483647, 1, true}};
  for (const Case& c : cases) {
    // Starts as the opposite of the expected value, so the function has to write the flag in both
    // outcomes; leaving it untouched fails the row.
    bool store_back = !c.store_back;
    EXPECT_EQ(c.entry, OutputEntryOfDevice(c.stored, entries, &store_back)) << c.stored;
    EXPECT_EQ(c.store_back, store_back) << c.stored;
  }
  EXPECT_EQ(-2, OutputDeviceOfEntry(0));
  EXPECT_EQ(-1, OutputDeviceOfEntry(1));
  EXPECT_EQ(16, OutputDeviceOfEntry(18)) << "every device is listed, past 16 too";
  EXPECT_EQ((std::vector<std::string>{"= Disk Output =", "Wave Mapper (Default)", "A"}), OutputEntries({"A"}));
}

TEST(ConfigurationLists, SkinListsHoldFoldersOnlySortedWithNoneFirstForAddOns) {
  const std::vector<FolderEntry> folder = {{".", true},          {"..", true},        {"zeta", true},
                                           {"UI.TXT", false},    {"CONSOLE", true},   {"DEFAULT", true},
                                           {"readme.txt", false}, {"Alpha", true}};
  // Slot 0 is the main skin, which must exist, so its list has no "= none =" row. Plain files and
  // the "." and ".." folders are dropped.
  EXPECT_EQ((std::vector<std::string>{"Alpha", "CONSOLE", "DEFAULT", "zeta"}), SkinListEntries(0, folder));
  EXPECT_EQ((std::vector<std::string>{"= none =", "Alpha", "CONSOLE", "DEFAULT", "zeta"}), SkinListEntries(2, folder));
  EXPECT_EQ((std::vector<std::string>{"= none ="}), SkinListEntries(1, {}));
  // The extension matches in either letter case and is cut off. "SA" has no dot and ".SA" has
  // nothing before it, so neither yields an entry.
  EXPECT_EQ((std::vector<std::string>{"DEFAULT", "scopelet"}),
            SpectrumListEntries({"scopelet.sa", "DEFAULT.SA", "SA", ".SA", "notes.txt"}));
}

TEST(ConfigurationLists, StoredSkinsSelectByNameWithoutRegardToCase) {
  const std::vector<std::string> main = {"CONSOLE", "DEFAULT"};
  const std::vector<std::string> add_on = {"= none =", "CONSOLE", "DEFAULT"};
  EXPECT_EQ(1, SkinEntryOfStored(0, main, "default"));
  // For the main skin a stored "." selects the first entry, while for an add-on it selects "= none
  // =". With an empty main list there is nothing to select.
  EXPECT_EQ(0, SkinEntryOfStored(0, main, "."));
  EXPECT_EQ(std::nullopt, SkinEntryOfStored(0, main, "GONE"));
  EXPECT_EQ(0, SkinEntryOfStored(1, add_on, "."));
  EXPECT_EQ(0, SkinEntryOfStored(1, add_on, ""));
  EXPECT_EQ(2, SkinEntryOfStored(1, add_on, "Default"));
  EXPECT_EQ(std::nullopt, SkinEntryOfStored(1, add_on, "= none =")) << "no skin is called that";
  EXPECT_EQ(std::nullopt, SkinEntryOfStored(0, {}, "."));

  // The same "= none =" row reads back in two forms: "." as the value to store, and an empty
  // string as the skin's name.
  EXPECT_EQ(".", StoredSkinOfEntry(2, 0, add_on));
  EXPECT_EQ("CONSOLE", StoredSkinOfEntry(2, 1, add_on));
  EXPECT_EQ("CONSOLE", StoredSkinOfEntry(0, 0, main));
  EXPECT_EQ("", SkinOfEntry(3, 0, add_on));
  // An entry of -1, no selection, gives an empty name instead of indexing the list.
  EXPECT_EQ("", SkinOfEntry(0, -1, main));
  EXPECT_EQ("DEFAULT", SkinOfEntry(0, 1, main));
}

TEST(ConfigurationLists, ARefilledListSelectsTheSameNameWhereverItMoved) {
  // A new skin folder sorts in before the chosen one: the index moves, the choice does not.
  EXPECT_EQ(3, ReselectByName({"= none =", "AAA", "CONSOLE", "DEFAULT"}, "DEFAULT"));
  EXPECT_EQ(std::nullopt, ReselectByName({"= none =", "CONSOLE"}, "DEFAULT")) << "a folder that went away";
  EXPECT_EQ(std::nullopt, ReselectByName({"A"}, ""));
  // "B" at index 1 would match if case were ignored, but the exact "b" at index 2 wins.
  EXPECT_EQ(2, ReselectByName({"a", "B", "b"}, "b")) << "an exact match before one in other letters";
  EXPECT_EQ(0, ReselectByName({"x", "B"}, "X"));
}

// Scripts in memory; a write can be made to fail.
class MemoryFiles final : public MemoFiles {
 public:
  // A missing path gives nullopt, which callers can tell apart from a file that exists but is
  // empty.
  std::optional<std::string> Read(const std::string& path) override {
    const auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    return found->second;
  }
  // The path is recorded before the failure check, so writes lists attempts, failed ones included.
  // A failed write leaves the stored text as it was.
  bool Write(const std::string& path, const std::string& text) override {
    writes.push_back(path);
    if (fail_writes) return false;
    files[path] = text;
    return true;
  }
  std::map<std::string, std::string> files;
  std::vector<std::string> writes;
  bool fail_writes = false;
};

class SkinScriptMemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files_.files[kDir + "DEFAULT\\UI.TXT"] = "main";
    files_.files[kDir + "CONSOLE\\UI.TXT"] = "console";
    // Mixes a bare LF with a CR LF so that the tests can see how line ends are converted on
    // reading.
    files_.files[kDir + "ZETA\\UI.TXT"] = "zeta\nlf only\r\nmixed";
  }
  // Ends in a backslash because the skin's folder name is appended to it directly.
  const std::string kDir = "C:\\P\\SKIN\\";
  MemoryFiles files_;
  SkinScriptMemo memo_;
};

TEST_F(SkinScriptMemoTest, TheMemoRemembersWhereItsTextCameFrom) {
  EXPECT_EQ("main", memo_.Select(0, kDir, "DEFAULT", files_));
  EXPECT_EQ(kDir + "DEFAULT\\UI.TXT", memo_.File());
  // The bare LF becomes CR LF, and the CR LF already there is not doubled.
  EXPECT_EQ("zeta\r\nlf only\r\nmixed", memo_.Select(2, kDir, "ZETA", files_));
  EXPECT_EQ(2, memo_.SelectedSlot());
  // An empty result from Save means there is nothing to report; a failure returns a message
  // instead.
  EXPECT_EQ(std::nullopt, memo_.Save("edited", files_));
  EXPECT_EQ("edited", files_.files[kDir + "ZETA\\UI.TXT"]);
  EXPECT_EQ("main", files_.files[kDir + "DEFAULT\\UI.TXT"]);
}

TEST_F(SkinScriptMemoTest, ASkinChangedUnderTheSelectedSlotIsReadAnew) {
  memo_.Select(1, kDir, "CONSOLE", files_);
  // Another slot's change leaves the memo alone.
  EXPECT_EQ(std::nullopt, memo_.SkinChanged(2, kDir, "ZETA", files_));
  EXPECT_EQ(kDir + "CONSOLE\\UI.TXT", memo_.File());
  // Its own slot's change brings the new skin's text; Save goes there.
  EXPECT_EQ("zeta\r\nlf only\r\nmixed", memo_.SkinChanged(1, kDir, "ZETA", files_));
  memo_.Save("new", files_);
  EXPECT_EQ("console", files_.files[kDir + "CONSOLE\\UI.TXT"]);
  EXPECT_EQ("new", files_.files[kDir + "ZETA\\UI.TXT"]);
}

TEST_F(SkinScriptMemoTest, AFailedReadKeepsTheTextWithItsOwnFile) {
  memo_.Select(0, kDir, "DEFAULT", files_);
  // The slot moves on to 1 although the read failed, but the text and its file stay DEFAULT's. If
  // the file name moved too, the next Save would write DEFAULT's script into the BROKEN folder.
  EXPECT_EQ(std::nullopt, memo_.Select(1, kDir, "BROKEN", files_));
  EXPECT_EQ(1, memo_.SelectedSlot());
  EXPECT_EQ(kDir + "DEFAULT\\UI.TXT", memo_.File());
  memo_.Save("kept text", files_);
  EXPECT_EQ(std::vector<std::string>{kDir + "DEFAULT\\UI.TXT"}, files_.writes);
  EXPECT_EQ(0u, files_.files.count(kDir + "BROKEN\\UI.TXT"));
}

TEST_F(SkinScriptMemoTest, ASlotWithoutASkinHasNoFileAndSaveWritesNothing) {
  memo_.Select(0, kDir, "DEFAULT", files_);
  for (const std::string& none : {std::string(), std::string(".")}) {
    // Returns an empty string, not nullopt: the memo is to be emptied, whereas after a failed read
    // the old text stays.
    EXPECT_EQ(std::string(), memo_.Select(3, kDir, none, files_));
    EXPECT_EQ("", memo_.File());
    EXPECT_EQ(std::nullopt, memo_.Save("text", files_));
  }
  EXPECT_EQ(std::vector<std::string>{}, files_.writes) << "never SKIN\\UI.TXT";
}

TEST_F(SkinScriptMemoTest, AFailedSaveIsReported) {
  memo_.Select(0, kDir, "DEFAULT", files_);
  files_.fail_writes = true;
  const std::optional<std::string> told = memo_.Save("text", files_);
  ASSERT_TRUE(told);
  EXPECT_NE(std::string::npos, told->find(kDir + "DEFAULT\\UI.TXT"));
  EXPECT_EQ("main", files_.files[kDir + "DEFAULT\\UI.TXT"]);
}

// Skin scripts by path, in memory.
class MemoryScripts final : public skin::ScriptFiles {
 public:
  // Copies at most capacity bytes, adds no terminator and reports the count in length. A longer
  // script is cut and still counts as read; a missing one leaves length at 0.
  bool ReadPrefix(const std::string& path, char* buffer, std::size_t capacity, std::size_t& length) override {
    const auto found = scripts.find(path);
    length = 0;
    if (found == scripts.end()) return false;
    length = std::min(capacity, found->second.size());
    std::copy_n(found->second.data(), length, buffer);
    return true;
  }
  std::map<std::string, std::string> scripts;
};

// Every picture a test script names is there, 10 x 10.
class AllPictures final : public skin::SkinFiles {
 public:
  // Since every picture reads as 10 x 10, no refusal below can come from a missing picture file.
  skin::PictureLook LookAtPicture(const std::string&) override { return {skin::PictureState::Read, {10, 10}}; }
  bool FileExists(const std::string&) override { return true; }
};

TEST(ApplyCheck, OnlyAShowableMainWindowOfTheMainSkinIsApplied) {
  const std::string dir = "C:\\P\\SKIN\\";
  const std::string window = "OBJECT MAIN = WINDOW { LEFT = 0 ; TOP = 0 ; WIDTH = 10 ; HEIGHT = 10 ; }";
  struct Case {
    const char* what;
    std::string script;  // MAIN\UI.TXT
    bool present;
    // A fragment to look for in the message, not the whole text.
    const char* refusal;  // nullptr: applied
  };
  const Case cases[] = {
      {"main skin with a window", window, true, nullptr},
      {"a window nested in a panel", "OBJECT P = PANEL { WIDTH = 5 ; HEIGHT = 5 ;\n OBJECT W = WINDOW { WIDTH = 9 ; HEIGHT = 9 ; } }",
       true, nullptr},
      {"main skin of panels only", "OBJECT P = PANEL { WIDTH = 5 ; HEIGHT = 5 ; }", true, "no WINDOW object"},
      {"a button's brace removed", "OBJECT MAIN = WINDOW { WIDTH = 9 ; HEIGHT = 9 ;\n OBJECT B = BUTTON {\n WIDTH = 1 ; }",
       true, "line 1: The { of OBJECT MAIN is never closed"},
      {"misspelt picture keyword", "OBJECT MAIN = WINDOW {\n WIDTH = FIT ; HEIGHT = FIT ;\n BITMAP_DEFAUT = m.bmp ; }",
       true, "line 1: WINDOW MAIN has no size"},
      {"unreadable main skin", "", false, "UI.TXT: UI.TXT cannot be read."},
  };
  for (const Case& c : cases) {
    MemoryScripts files;
    files.scripts[dir + "ADD\\UI.TXT"] = window;  // an add-on's window never stands in
    if (c.present) files.scripts[dir + "MAIN\\UI.TXT"] = c.script;
    AllPictures pictures;
    const std::optional<std::string> refusal = ApplyRefusal(dir, "MAIN", files, pictures);
    if (c.refusal == nullptr) {
      EXPECT_EQ(refusal, std::nullopt) << c.what;
      continue;
    }
    // Asserts rather than expects, because the lines below dereference the optional.
    ASSERT_TRUE(refusal.has_value()) << c.what;
    EXPECT_NE(refusal->find(c.refusal), std::string::npos) << c.what << ": " << *refusal;
    EXPECT_NE(refusal->find("The main skin MAIN"), std::string::npos) << c.what;
    EXPECT_NE(refusal->find("The skins stay as they were."), std::string::npos) << c.what;
  }
}

TEST(ApplyCheck, CheckSkinReportListsProblemsWithTheirLinesUpToALimit) {
  skin::SkinCheck check;
  EXPECT_EQ(SkinCheckReport("MINE", check), "UI.TXT of MINE: no problems found.");
  // Thirty problems exceed the 25 that are listed: the heading still counts 30, and the last line
  // accounts for the other 5.
  for (int line = 1; line <= 30; ++line) check.problems.push_back({line, "Bad."});
  const std::string report = SkinCheckReport("MINE", check);
  EXPECT_EQ(report.find("UI.TXT of MINE: 30 problems\r\n\r\nUI.TXT line 1: Bad.\r\n"), 0u);
  EXPECT_NE(report.find("UI.TXT line 25: Bad.\r\n... and 5 more."), std::string::npos);
  EXPECT_EQ(report.find("line 26"), std::string::npos);
}

TEST(ApplyCheck, TintFieldsTakeWholeNumbersOnly) {
  // Surrounding spaces and a sign are accepted, but trailing characters reject the whole text:
  // "12abc" is not 12. A number too large for an int is rejected, not clamped.
  const std::map<std::string, std::optional<int>> cases = {
      {"100", 100}, {"-5", -5}, {"+7", 7}, {" 50 ", 50}, {"abc", std::nullopt}, {"", std::nullopt},
      {"1.5", std::nullopt}, {"12abc", std::nullopt}, {"99999999999", std::nullopt}, {"-", std::nullopt}};
  for (const auto& [text, value] : cases) EXPECT_EQ(value, ParseWholeNumber(text)) << text;
  EXPECT_EQ("Arial (16 pixels)", FontDescription("Arial", 16));
  EXPECT_EQ("", FontDescription("", 16));
}

TEST(ConfigurationGeometry, SmallestSizeAndAPlaceOnAScreen) {
  // Width and height are raised separately to the minimum, and the position stays.
  EXPECT_EQ((Bounds{5, 6, 410, 400}), AtLeastMinimum({5, 6, 300, 300}, 410, 400));
  EXPECT_EQ((Bounds{5, 6, 800, 600}), AtLeastMinimum({5, 6, 800, 600}, 410, 400));

  // An Area holds left, top, right and bottom edges, while Bounds holds left, top, width and
  // height. The second screen therefore spans 1024 to 2048 and is 1024 wide.
  const std::vector<Area> screens = {{0, 0, 1024, 740}, {1024, 0, 2048, 768}};
  struct Case {
    Bounds stored, shown;
  };
  // The window moves just far enough to fit the chosen screen. A bottom edge at 689 + 603 passes
  // 740, so the top becomes 740 - 603 = 137; far right, the left becomes 2048 - 410 = 1638. At
  // left 900 a width of 410 covers 124 pixels of the first screen and 286 of the second, so the
  // second is chosen.
  const Case cases[] = {
      {{100, 100, 410, 400}, {100, 100, 410, 400}},       // on the first screen
      {{1500, 200, 410, 400}, {1500, 200, 410, 400}},     // on the second
      {{-405, 100, 410, 400}, {0, 100, 410, 400}},        // partly on a screen: moved in whole
      {{300, 689, 460, 603}, {300, 137, 460, 603}},       // its bottom below the task bar
      {{900, 100, 410, 400}, {1024, 100, 410, 400}},      // mostly on the second screen
      {{-5000, 100, 410, 400}, {0, 100, 410, 400}},       // far left: onto the first
      {{5000, 300, 410, 400}, {1638, 300, 410, 400}},     // far right: onto the second
      {{300, 32000, 410, 400}, {300, 340, 410, 400}},     // far below
      {{-32000, -32000, 410, 400}, {0, 0, 410, 400}},     // where a minimised window sits
      {{-9000, 0, 3000, 2000}, {0, 0, 1024, 740}},        // larger than any screen: shrunk to fit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.shown, KeptOnScreen(c.stored, screens)) << c.stored.left << "," << c.stored.top;
  }
  // With no screens to fit into, the stored bounds come back unchanged.
  EXPECT_EQ((Bounds{-5000, 0, 10, 10}), KeptOnScreen({-5000, 0, 10, 10}, {})) << "no screen known";
}

TEST(ConfigurationTexts, ActionCaptionsAndAbout) {
  const auto& captions = HotkeyActionCaptions();
  // The position in the array identifies the action, so inserting a caption shifts the ones after
  // it.
  EXPECT_STREQ("Play", captions[0]);
  EXPECT_STREQ("Speed 1-", captions[8]);
  EXPECT_STREQ("MusicManager", captions[10]);
  EXPECT_STREQ("VR on/off", captions[16]);
  const std::string about = AboutText();
  EXPECT_EQ(0u, about.find("\r\n\r\n\r\n\r\n\r\nMelodeck - Version 1.0 Beta\r\n\r\n"));
  EXPECT_NE(std::string::npos, about.find("\r\n\r\nHome : "));
  EXPECT_NE(std::string::npos, about.find("\r\n\r\nEmail : "));
  EXPECT_NE(std::string::npos, about.find("\r\n\r\n" + std::string(23, '-') + "\r\n"));
  // Together with the check above, this rules out a longer row of dashes anywhere in the text.
  EXPECT_EQ(std::string::npos, about.find(std::string(24, '-')));
}

}  // namespace
}  // namespace melodeck::config
