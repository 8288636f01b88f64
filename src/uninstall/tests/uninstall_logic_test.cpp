/*
 * Checks the string rules of the uninstaller with tables of input and expected result; neither
 * disk nor registry is touched. Texts pass from ArgumentsOf to ReadArguments to RemovableFolder,
 * and MarkerNamesFolder compares the outcome with what MarkerText wrote. Two tests start that
 * chain from a line built by SecondPassCommandLine, so quoting and upper-casing have to agree on
 * both sides. An empty string stands for a refused folder.
 */
#include "uninstall/uninstall_logic.h"

#include <gtest/gtest.h>

namespace melodeck::uninstall {
namespace {

// The folder comes back in capitals because the whole text is upper-cased before the switches are
// matched. "/D:" alone still selects the second pass with an empty folder; refusing it is left to
// RemovableFolder. A lone quote stays in the folder, since only a pair is stripped.
TEST(UninstallArguments, ThreeFormsAfterUpperCasing) {
  struct Case {
    const char* arguments;
    Pass pass;
    const char* folder;
  } cases[] = {
      {"/uninstall", Pass::kConfirm, ""},
      {"/UNINSTALL", Pass::kConfirm, ""},
      {"/UnInstall ", Pass::kConfirm, ""},
      {"/uninstall now", Pass::kNothing, ""},
      {"/uninstallx", Pass::kNothing, ""},
      {"", Pass::kNothing, ""},
      {"uninstall", Pass::kNothing, ""},
      {"/D:", Pass::kRemove, ""},
      {"/d:c:\\x", Pass::kRemove, "C:\\X"},
      {"/D:C:\\Program Files\\Melodeck", Pass::kRemove, "C:\\PROGRAM FILES\\MELODECK"},
      {"/D:\"C:\\Test Apps Folder\\Melodeck\"", Pass::kRemove, "C:\\TEST APPS FOLDER\\MELODECK"},
      {"/D:\"", Pass::kRemove, "\""},
      {"/X:C:\\x", Pass::kNothing, ""},
  };
  for (const Case& c : cases) {
    Arguments read = ReadArguments(c.arguments);
    EXPECT_EQ(read.pass, c.pass) << c.arguments;
    EXPECT_EQ(read.folder, c.folder) << c.arguments;
  }
}

// A quoted name ends at its closing quote, so "/D:" may follow without a blank. An unclosed quote
// takes the whole line, which leaves no arguments and so no pass.
TEST(UninstallArguments, ProgramNameIsSkipped) {
  struct Case {
    const char* line;
    const char* arguments;
  } cases[] = {
      {"uninstall.exe /uninstall", "/uninstall"},
      {"\"C:\\Program Files\\Melodeck\\uninstall.exe\" /uninstall", "/uninstall"},
      {"\"C:\\Temp dir\\uninstall.exe\"/D:C:\\x", "/D:C:\\x"},
      {"  UNINSTALL.EXE   /UNINSTALL", "/UNINSTALL"},
      {"uninstall.exe", ""},
      {"\"unclosed quote /uninstall", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ArgumentsOf(c.line), c.arguments) << c.line;
  EXPECT_EQ(UpperCase("abz-AZ ä 1"), "ABZ-AZ ä 1");
}

// The inputs are in capitals because that is how ReadArguments hands them over; RemovableFolder
// itself changes no letters, only trailing separators. A share needs a folder below it, as
// "\\SERVER\SHARE" is a root just like "C:\".
TEST(UninstallFolder, OnlyAFullPathBelowARootMayBeRemoved) {
  struct Case {
    const char* folder;
    const char* removable;
  } cases[] = {
      {"C:\\PROGRAM FILES\\MELODECK", "C:\\PROGRAM FILES\\MELODECK"},
      {"C:\\PROGRAM FILES\\MELODECK\\", "C:\\PROGRAM FILES\\MELODECK"},
      {"C:\\X", "C:\\X"},
      {"\\\\SERVER\\SHARE\\APPS\\MELODECK", "\\\\SERVER\\SHARE\\APPS\\MELODECK"},
      {"", ""},
      {"MELODECK", ""},                       // relative
      {"\\MELODECK", ""},                     // relative to the current drive
      {"C:MELODECK", ""},                     // relative to a drive's current folder
      {"C:\\", ""},                           // roots
      {"C:", ""},
      {"\\\\SERVER\\SHARE", ""},
      {"\\\\SERVER\\SHARE\\", ""},
      {"\\\\?\\C:\\MELODECK", ""},
      {"\\\\.\\C:\\MELODECK", ""},
      {"\\\\..\\SHARE\\MELODECK", ""},
      {"\\\\SERVER\\..\\MELODECK", ""},
      {"C:\\MUSIC\\*", ""},                   // wildcards
      {"C:\\MUS?C", ""},
      {"C:\\PROGRAM FILES\\..", ""},          // parts that walk elsewhere
      {"C:\\PROGRAM FILES\\..\\MUSIC", ""},
      {"C:\\.\\MELODECK", ""},
      {"C:\\A\\\\B", ""},
      {"C:\\MELODECK:STREAM", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(RemovableFolder(c.folder), c.removable) << c.folder;
}

TEST(UninstallMarker, OnlyTheFolderTheFirstPassNamedOnce) {
  // Sixteen bytes give 32 hex digits, the fewest IsMarkerFileName accepts. 0xA5 has its top bit
  // set, so the test also covers bytes that are negative in a signed char.
  const std::string random(16, '\xA5');
  const std::string name = MarkerFileName(random);
  EXPECT_EQ(name, "Melodeck-uninstall-a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5.marker");
  EXPECT_TRUE(IsMarkerFileName(name));
  EXPECT_TRUE(IsMarkerFileName(UpperCase(name)));
  // The first two have the right start and ending but only 2 and 0 digits, short of the 32
  // required.
  for (const char* other : {"Melodeck-uninstall-a5.marker", "Melodeck-uninstall-.marker", "uninstall.exe",
                            "Melodeck-uninstall-a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5.txt",
                            "Melodeck-uninstall-a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5zz.marker", ""})
    EXPECT_FALSE(IsMarkerFileName(other)) << other;

  // The first pass writes the folder as it hands it over; the second compares
  // what it was given, read as RemovableFolder reads it.
  const std::string folder = "C:\\Test Apps Folder\\Melodeck";
  const std::string marker = MarkerText(folder);
  // The spaces survive the trip because the folder is quoted; it returns in capitals, as the
  // marker already is.
  Arguments read = ReadArguments(ArgumentsOf(SecondPassCommandLine("C:\\T\\uninstall.exe", folder, false)));
  EXPECT_TRUE(MarkerNamesFolder(marker, RemovableFolder(read.folder)));
  // The line end is dropped from the marker and the backslash from the folder before they are
  // compared.
  EXPECT_TRUE(MarkerNamesFolder(marker + "\r\n", RemovableFolder("C:\\TEST APPS FOLDER\\MELODECK\\")));
  // Parent, subfolder and the same path on another drive all fail: the match is on the whole path,
  // not on its beginning.
  EXPECT_FALSE(MarkerNamesFolder(marker, RemovableFolder("C:\\TEST APPS FOLDER")));
  EXPECT_FALSE(MarkerNamesFolder(marker, RemovableFolder("C:\\TEST APPS FOLDER\\MELODECK\\SKIN")));
  EXPECT_FALSE(MarkerNamesFolder(marker, RemovableFolder("D:\\TEST APPS FOLDER\\MELODECK")));
  EXPECT_FALSE(MarkerNamesFolder("", RemovableFolder("C:\\X")));
  // A refused folder is empty and must match no marker.
  EXPECT_FALSE(MarkerNamesFolder(marker, ""));
}

// With /uninstall the switch may stand on either side, but a blank must part the two. "/uninstall
// /S /S" leaves a second /S between them, so it is no known form, and "/S" alone names no pass.
TEST(UninstallArguments, SilentRuns) {
  struct Case {
    const char* arguments;
    Pass pass;
    bool silent;
    const char* folder;
  } cases[] = {
      {"/uninstall /S", Pass::kConfirm, true, ""},
      {"/S /uninstall", Pass::kConfirm, true, ""},
      {"/uninstall  /s ", Pass::kConfirm, true, ""},
      {"/uninstall", Pass::kConfirm, false, ""},
      {"/uninstall/S", Pass::kNothing, false, ""},
      {"/uninstall /S /S", Pass::kNothing, false, ""},
      {"/S /D:\"C:\\A B\\Melodeck\"", Pass::kRemove, true, "C:\\A B\\MELODECK"},
      {"/S", Pass::kNothing, false, ""},
      {"/Sx /uninstall", Pass::kNothing, false, ""},
  };
  for (const Case& c : cases) {
    Arguments read = ReadArguments(c.arguments);
    EXPECT_EQ(read.pass, c.pass) << c.arguments;
    // ReadArguments may set silent before it finds that the rest is unknown, so the flag means
    // something only with a pass.
    if (read.pass != Pass::kNothing) {
      EXPECT_EQ(read.silent, c.silent) << c.arguments;
    }
    EXPECT_EQ(read.folder, c.folder) << c.arguments;
  }
  EXPECT_EQ(SecondPassCommandLine("C:\\T\\uninstall.exe", "C:\\A B", true), "\"C:\\T\\uninstall.exe\" /S /D:\"C:\\A B\"");
}

// The whole target is compared without regard to case, so the same file name in another folder and
// another program in the same folder both fail.
TEST(UninstallShortcuts, OnlyLinksToThisInstallation) {
  EXPECT_TRUE(ShortcutTargetsInstallation("C:\\Apps\\Melodeck\\MELODECK.EXE", "C:\\APPS\\MELODECK"));
  EXPECT_TRUE(ShortcutTargetsInstallation("c:\\apps\\melodeck\\melodeck.exe", "C:\\APPS\\MELODECK\\"));
  EXPECT_FALSE(ShortcutTargetsInstallation("D:\\Other\\Melodeck\\MELODECK.EXE", "C:\\APPS\\MELODECK"));
  EXPECT_FALSE(ShortcutTargetsInstallation("C:\\Apps\\Melodeck\\uninstall.exe", "C:\\APPS\\MELODECK"));
  EXPECT_FALSE(ShortcutTargetsInstallation("", ""));
}

TEST(UninstallSecondPass, CommandLineReadsBackToTheFolder) {
  std::string line = SecondPassCommandLine("C:\\Users\\Ann Lee\\Temp\\Melodeck-uninstall-7\\uninstall.exe",
                                           "C:\\Test Apps Folder\\Melodeck", false);
  EXPECT_EQ(line, "\"C:\\Users\\Ann Lee\\Temp\\Melodeck-uninstall-7\\uninstall.exe\" /D:\"C:\\Test Apps Folder\\Melodeck\"");
  Arguments read = ReadArguments(ArgumentsOf(line));
  EXPECT_EQ(read.pass, Pass::kRemove);
  EXPECT_EQ(read.folder, "C:\\TEST APPS FOLDER\\MELODECK");
  // One backslash joins the parts whether or not the temporary folder ends with one.
  EXPECT_EQ(TemporaryFolder("C:\\Temp", 12), "C:\\Temp\\Melodeck-uninstall-12");
  EXPECT_EQ(TemporaryFolder("C:\\Temp\\", 12), "C:\\Temp\\Melodeck-uninstall-12");
  EXPECT_TRUE(IsTemporaryFolder("C:\\TEMP\\MELODECK-UNINSTALL-12"));
  EXPECT_TRUE(IsTemporaryFolder("C:\\Temp\\Melodeck-uninstall-12\\"));
  EXPECT_FALSE(IsTemporaryFolder("C:\\Temp\\Melodeck-uninstall-"));
  EXPECT_FALSE(IsTemporaryFolder("C:\\Temp\\Melodeck-uninstall-1x"));
  EXPECT_FALSE(IsTemporaryFolder("C:\\Program Files\\Melodeck"));
}

TEST(UninstallTexts, ConfirmationNamesTheFolder) {
  EXPECT_EQ(ConfirmationText("C:\\X"),
            "You are about to delete all the files in directory \"C:\\X\" including all the plugins and skins "
            "that you may have installed. Please backup all the files in this directory that you don't want to "
            "delete. Do you want to uninstall now?");
  EXPECT_EQ(RemainsText({"C:\\X"}), "Uninstallation could not remove everything. These remain:\nC:\\X");
}

}  // namespace
}  // namespace melodeck::uninstall
