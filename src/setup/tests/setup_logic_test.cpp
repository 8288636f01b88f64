/*
 * Checks the rules behind the setup window and the installation with fixed inputs, needing no
 * window, registry or disk. Most tests walk a table of cases and add the failing input to the
 * message. They cover the zones under the pointer, the target folder and how its text is broken
 * into lines, the strings given to the shell and the registry, and the argument line. Only the
 * hover test carries state from one step to the next, so the order of its steps matters.
 */
#include "setup/setup_logic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace melodeck::setup {
namespace {

// In this 320 by 240 window the zones change at x = 106 and x = 212, and the first row that lights
// anything is y = 181, one below the band's upper edge.
TEST(SetupZones, PointsAroundTheCellEdges) {
  struct Case {
    uint16_t x, y;
    Zone zone;
  } cases[] = {
      {0, 0, Zone::kNone},          {50, 180, Zone::kNone},       {50, 181, Zone::kChooseFolder},
      {105, 200, Zone::kChooseFolder}, {106, 200, Zone::kInstall}, {211, 239, Zone::kInstall},
      {212, 239, Zone::kExit},      {319, 181, Zone::kExit},
      // A point left of the window arrives as a large unsigned number.
      {65535, 200, Zone::kExit},    {10, 65535, Zone::kChooseFolder},
  };
  for (const Case& c : cases) EXPECT_EQ(ZoneAt(c.x, c.y), c.zone) << c.x << "," << c.y;
}

TEST(SetupZones, OnlyAZoneChangeAsksForARepaint) {
  // Starts with no zone hovered, which is why the first two points, above the band, ask for
  // nothing.
  HoverTracker hover;
  struct Step {
    uint16_t x, y;
    bool repaint;
  } walk[] = {
      {160, 100, false}, {160, 180, false},  // above the band: nothing lit, nothing to do
      {10, 181, true},   {50, 200, false}, {105, 239, false},  // inside the first zone
      {106, 200, true},  {150, 190, false}, {211, 200, false},
      {212, 200, true},  {319, 239, false},
      {300, 180, true},  // leaving the band unlights the cell
  };
  for (const Step& step : walk) {
    EXPECT_EQ(hover.MoveTo(step.x, step.y), step.repaint) << step.x << "," << step.y;
    // Plays the part of the window's Paint. Without it the tracker would keep asking, and the
    // steps inside one zone would fail.
    if (step.repaint) hover.Painted();
  }
  // A move that is not painted yet keeps asking.
  EXPECT_TRUE(hover.MoveTo(10, 200));
  // Still the same zone as the move before, but that change was never reported as painted, so the
  // repaint is still owed.
  EXPECT_TRUE(hover.MoveTo(20, 200));
}

TEST(SetupZones, BandAndCellsCoverTheBottomQuarter) {
  // The band starts at 180, three quarters of 240. The cells fill it without a gap: 106 + 106 +
  // 108 = 320, the last one taking the two pixels that 320 / 3 leaves over.
  EXPECT_EQ(HoverBand(320, 240), (Rect{0, 180, 320, 240}));
  EXPECT_EQ(ZoneCell(Zone::kNone, 320, 240), Rect{});
  EXPECT_EQ(ZoneCell(Zone::kChooseFolder, 320, 240), (Rect{0, 180, 106, 240}));
  EXPECT_EQ(ZoneCell(Zone::kInstall, 320, 240), (Rect{106, 180, 212, 240}));
  EXPECT_EQ(ZoneCell(Zone::kExit, 320, 240), (Rect{212, 180, 320, 240}));
  // Every point of a lit cell belongs to its zone.
  for (Zone zone : {Zone::kChooseFolder, Zone::kInstall, Zone::kExit}) {
    Rect cell = ZoneCell(zone, 320, 240);
    // The right edge is exclusive, as in a Windows RECT, so x = 106 is tested with the second cell
    // and not with the first.
    for (int x = cell.left; x < cell.right; ++x)
      EXPECT_EQ(ZoneAt(static_cast<uint16_t>(x), 200), zone) << x;
  }
}

TEST(SetupTarget, ChosenFoldersGetTheProductFolder) {
  struct Case {
    const char* chosen;
    const char* target;
  } cases[] = {
      {"C:\\", "C:\\Melodeck\\"},
      {"D:\\Music", "D:\\Music\\Melodeck\\"},
      {"C:\\Users\\Ann Lee\\Test Apps Folder", "C:\\Users\\Ann Lee\\Test Apps Folder\\Melodeck\\"},
      {"\\\\server\\share", "\\\\server\\share\\Melodeck\\"},
  };
  // A drive root already ends with a backslash and must not get a second one; the other folders
  // need one added before the product folder.
  for (const Case& c : cases) EXPECT_EQ(TargetForChosenFolder(c.chosen).value_or("<none>"), c.target);
  EXPECT_FALSE(TargetForChosenFolder("").has_value());
  EXPECT_EQ(DefaultTarget("C:\\Program Files"), "C:\\Program Files\\Melodeck\\");
  // An empty Program Files path, as when the shell names no folder, falls back to the usual one.
  EXPECT_EQ(DefaultTarget(""), "C:\\Program Files\\Melodeck\\");
}

TEST(SetupTarget, TooLongTargetsAreRefused) {
  std::string target = "C:\\" + std::string(200, 'a') + "\\Melodeck\\";  // 213 characters
  EXPECT_TRUE(TargetFitsFiles(target, 46));   // 259 characters and the zero
  EXPECT_FALSE(TargetFitsFiles(target, 47));  // 260 characters leave no room for it
  // A folder picked at the limit overflows no buffer once the product folder is added.
  std::string deep = std::string(256, 'x');
  // 256 characters, one backslash and the 9 of "Melodeck\" make 266. The string grows as needed,
  // and the length check then refuses it even for a file path of one character.
  EXPECT_EQ(TargetForChosenFolder(deep)->size(), 256u + 1 + 9);
  EXPECT_FALSE(TargetFitsFiles(*TargetForChosenFolder(deep), 1));
}

TEST(SetupCommands, PathsWithBlanksAreQuoted) {
  const std::string target = "C:\\Program Files\\Melodeck\\";
  // Without the quotes Windows could cut the command at the first blank and take "C:\Program" for
  // the program.
  EXPECT_EQ(UninstallCommandLine(target), "\"C:\\Program Files\\Melodeck\\uninstall.exe\" /uninstall");
  EXPECT_EQ(PlayerCommandLine(target), "\"C:\\Program Files\\Melodeck\\MELODECK.EXE\" /c");
  // A bare path, not a command line, so it carries no quotes despite the blank.
  EXPECT_EQ(PlayerPath(target), "C:\\Program Files\\Melodeck\\MELODECK.EXE");
  EXPECT_EQ(CopySource("Z:\\media\\Melodeck\\"), "Z:\\media\\Melodeck\\Data\\*.*");
  // The backslash is added when the setup folder comes without one, so both forms lead to the same
  // kind of source.
  EXPECT_EQ(CopySource("Z:\\media"), "Z:\\media\\Data\\*.*");
}

TEST(SetupCommands, ShellListsEndWithTwoZeros) {
  // Four characters and two zeros. The length is spelled out because a std::string made from the
  // literal alone would stop at the first zero.
  EXPECT_EQ(ShellFileList({"C:\\a"}), std::string("C:\\a\0\0", 6));
  EXPECT_EQ(ShellFileList({"a", "b"}), std::string("a\0b\0\0", 5));
  // An empty list is just the closing zero, with no name before it.
  EXPECT_EQ(ShellFileList({}), std::string("\0", 1));
}

TEST(SetupEntry, ValuesAndTheirStoredBytes) {
  const std::string target = "D:\\My Apps\\Melodeck\\";
  std::vector<EntryValue> values = UninstallEntryValues(target, 4321, "Melodeck");
  std::vector<std::string> names;
  for (const EntryValue& v : values) names.push_back(v.name);
  // Compares names and order at once, so a value added, dropped or moved has to be changed here
  // too.
  EXPECT_EQ(names, (std::vector<std::string>{"DisplayName", "UninstallString", "DisplayIcon", "DisplayVersion",
                                             "Publisher", "InstallLocation", "EstimatedSize", "NoModify",
                                             "NoRepair"}));
  auto find = [&](const std::string& name) {
    for (const EntryValue& v : values)
      if (v.name == name) return v;
    // A name that is not found gives an empty value, and the text comparisons below then fail
    // instead of reading past the list.
    return EntryValue{};
  };
  // Texts are stored with their terminating zero.
  EXPECT_EQ(find("DisplayName").Bytes(), std::string("Melodeck\0", 9));
  EXPECT_EQ(find("UninstallString").text, "\"D:\\My Apps\\Melodeck\\uninstall.exe\" /uninstall");
  // The ",0" picks the first icon in the player's file.
  EXPECT_EQ(find("DisplayIcon").text, "D:\\My Apps\\Melodeck\\MELODECK.EXE,0");
  EXPECT_EQ(find("Publisher").text, "QVT");
  EXPECT_EQ(find("InstallLocation").text, target);
  EXPECT_TRUE(find("EstimatedSize").is_number);
  // 4321 is 0x10E1, stored as four bytes with the lowest first: E1 10 00 00.
  EXPECT_EQ(find("EstimatedSize").Bytes(), std::string("\xE1\x10\0\0", 4));
  EXPECT_EQ(find("NoModify").number, 1u);
  EXPECT_EQ(find("NoRepair").number, 1u);
}

// Every character is 6 pixels wide.
int FixedWidth(std::string_view text) { return static_cast<int>(text.size()) * 6; }

TEST(SetupTargetText, ShortLongAndVeryLongFolders) {
  struct Case {
    std::string target;
    std::vector<std::string> lines;
  } cases[] = {
      {"C:\\Program Files\\Melodeck\\", {"C:\\Program Files\\Melodeck\\"}},
      // 30 characters fit a line of 180 pixels: broken after the last backslash that fits.
      {"C:\\Users\\Someone\\Test Apps Folder\\Melodeck\\",
       {"C:\\Users\\Someone\\", "Test Apps Folder\\Melodeck\\"}},
      // No backslash to break at: cut where the line is full.
      {std::string(40, 'a'), {std::string(30, 'a'), std::string(10, 'a')}},
      // Too long for two lines: the end stays, the middle goes.
      {"C:\\Users\\Someone\\" + std::string(50, 'b') + "\\Melodeck\\",
       {"C:\\Users\\Someone\\", "..." + std::string(17, 'b') + "\\Melodeck\\"}},
  };
  // In the last case the second line is exactly full: 3 dots, 17 letters and the 10 characters of
  // "\Melodeck\" make 30, or 180 pixels.
  for (const Case& c : cases) EXPECT_EQ(TargetLines(c.target, 180, FixedWidth), c.lines) << c.target;
}

TEST(SetupTargetText, EveryLineFitsWhateverTheWidth) {
  const std::string target = "C:\\Documents and Settings\\Someone\\Desktop\\Test Apps Folder\\Melodeck\\";
  // Runs from 5 characters a line up to 69, while the target has 68, so the last two widths hold
  // it whole. Steps of 7 also try widths that end in the middle of a 6-pixel character.
  for (int width = 30; width <= 420; width += 7) {
    std::vector<std::string> lines = TargetLines(target, width, FixedWidth);
    ASSERT_LE(lines.size(), 2u);
    for (const std::string& line : lines) {
      EXPECT_FALSE(line.empty()) << width;
      // A single character cannot be broken further, so it may be wider than the line.
      if (line.size() > 1) {
        EXPECT_LE(FixedWidth(line), width) << width;
      }
    }
  }
}

TEST(SetupEntry, OneEntryPerFolderAndTheRegisteredFolderProposed) {
  // The first entry has no number, and the numbered ones begin at 2.
  EXPECT_EQ(EntryKeyName(1), "Melodeck");
  EXPECT_EQ(EntryKeyName(3), "Melodeck-3");
  for (const char* name : {"Melodeck", "MELODECK", "Melodeck-2", "Melodeck-12"}) EXPECT_TRUE(IsEntryKeyName(name)) << name;
  // A number must follow the dash with nothing after it, and a name that merely begins alike
  // belongs to another program.
  for (const char* name : {"Melodeck-", "Melodeck-0", "Melodeck-2x", "Melodeck2", "MelodeckPro", "Other", ""})
    EXPECT_FALSE(IsEntryKeyName(name)) << name;

  const std::vector<RegisteredInstallation> none;
  EXPECT_EQ(EntryForTarget(none, "C:\\A\\Melodeck\\"), "Melodeck");
  EXPECT_EQ(ProposedTarget(none, "C:\\Program Files\\Melodeck\\"), "C:\\Program Files\\Melodeck\\");

  // One folder is stored with its closing backslash and one without, since the comparison has to
  // accept both.
  const std::vector<RegisteredInstallation> two = {{"Melodeck", "C:\\A\\Melodeck\\"},
                                                   {"Melodeck-2", "D:\\B\\Melodeck"}};
  // Reinstalling in place keeps the folder's entry, whatever the letters.
  EXPECT_EQ(EntryForTarget(two, "c:\\a\\melodeck"), "Melodeck");
  EXPECT_EQ(EntryForTarget(two, "D:\\B\\Melodeck\\"), "Melodeck-2");
  // A new folder gets a new entry, never another folder's.
  EXPECT_EQ(EntryForTarget(two, "E:\\C\\Melodeck\\"), "Melodeck-3");
  // The first free name is taken, even when a higher number is already in use.
  EXPECT_EQ(EntryForTarget({{"Melodeck-2", "D:\\B\\Melodeck"}}, "E:\\C\\Melodeck\\"), "Melodeck");
  EXPECT_EQ(ProposedTarget(two, "C:\\Program Files\\Melodeck\\"), "C:\\A\\Melodeck\\");
  // The proposed folder gets its closing backslash even if the registry holds it without one.
  EXPECT_EQ(ProposedTarget({{"Melodeck-2", "D:\\B\\Melodeck"}}, "X"), "D:\\B\\Melodeck\\");

  EXPECT_EQ(EntryDisplayName("Melodeck", "C:\\A\\Melodeck\\"), "Melodeck");
  // The folder in brackets lets the user tell several installations apart in Windows' list of
  // programs.
  EXPECT_EQ(EntryDisplayName("Melodeck-2", "D:\\B\\Melodeck\\"), "Melodeck (D:\\B\\Melodeck)");
  // Two empty paths do not match, so an entry without a folder is never taken for the target's
  // own.
  EXPECT_FALSE(SameFolder("", ""));
  EXPECT_TRUE(SameFolder("C:\\A", "c:\\a\\"));
  EXPECT_FALSE(SameFolder("C:\\A", "C:\\AB"));
}

TEST(SetupArgumentsTest, SilentWithAnOptionalFolderLast) {
  struct Case {
    const char* arguments;
    bool valid, silent;
    const char* folder;  // null: none
  } cases[] = {
      {"", true, false, nullptr},
      {"/S", true, true, nullptr},
      {"/s", true, true, nullptr},
      {" /S  ", true, true, nullptr},
      {"/S /D=C:\\My Apps", true, true, "C:\\My Apps"},
      {"/S /D=\"C:\\My Apps\"", true, true, "C:\\My Apps"},
      {"/S /d=C:\\My Apps /S", true, true, "C:\\My Apps /S"},  // the folder is the rest of the line
      {"/D=C:\\X", false, false, "C:\\X"},
      {"/S /D=", false, true, nullptr},
      {"/S /S", false, true, nullptr},
      {"/X", false, false, nullptr},
      {"/S/D=C:\\X", false, false, nullptr},
  };
  for (const Case& c : cases) {
    SetupArguments read = ReadSetupArguments(c.arguments);
    EXPECT_EQ(read.valid, c.valid) << c.arguments;
    // A refused line is checked no further, so the silent and folder columns of those rows are not
    // compared.
    if (!read.valid) continue;
    EXPECT_EQ(read.silent, c.silent) << c.arguments;
    EXPECT_EQ(read.folder.value_or("<none>"), c.folder ? c.folder : "<none>") << c.arguments;
  }
  EXPECT_EQ(OtherFilesQuestion("C:\\Music\\Melodeck\\"), "\"C:\\Music\\Melodeck\" holds other files. Install into it anyway?");
}

}  // namespace
}  // namespace melodeck::setup
