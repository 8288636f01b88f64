/*
 * Checks the parts of the shell integration that just build texts, with no registry or shell
 * involved: extension lists, the open command, shortcut paths and the messages for the user. An
 * empty list of problems gives an empty message, and a path that cannot be built gives no value
 * and a reason.
 */
#include "config/shell_integration_logic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace melodeck::config {
namespace {

TEST(ShellIntegrationLogic, EachButtonWritesItsExtensionsInExactLetters) {
  // Plain string comparison makes the letter case count: ".M3u" has a small u.
  EXPECT_EQ(ExtensionKeys(FileTypeGroup::kMp3Mp2M3u), (std::vector<std::string>{".MP3", ".MP2", ".M3u"}));
  EXPECT_EQ(ExtensionKeys(FileTypeGroup::kWav), (std::vector<std::string>{".WAV"}));
  EXPECT_EQ(ExtensionKeys(FileTypeGroup::kShPla), (std::vector<std::string>{".SH", ".PLA"}));
  EXPECT_EQ(ExtensionKeys(FileTypeGroup::kVqf), (std::vector<std::string>{".VQF"}));
  EXPECT_EQ(ExtensionKeys(FileTypeGroup::kFlacOgg), (std::vector<std::string>{".FLAC", ".OGG", ".OGA"}));
}

TEST(ShellIntegrationLogic, OpenCommandQuotesProgramAndFile) {
  EXPECT_EQ(OpenCommand("C:\\Program Files\\Melodeck\\MELODECK.EXE"),
            "\"C:\\Program Files\\Melodeck\\MELODECK.EXE\" \"%1\"");
}

TEST(ShellIntegrationLogic, ShortcutPathNeedsAFolderAndRoomForIt) {
  std::string why;
  EXPECT_EQ(ShortcutPath("C:\\Users\\ann\\Desktop", "desktop", &why), "C:\\Users\\ann\\Desktop\\MELODECK.lnk");
  // A drive root already ends with a backslash, so no second one is added.
  EXPECT_EQ(ShortcutPath("C:\\", "desktop", &why), "C:\\MELODECK.lnk");

  EXPECT_EQ(ShortcutPath("", "start menu", &why), std::nullopt);
  EXPECT_NE(why.find("start menu"), std::string::npos) << why;

  // 259 characters fit with the terminator; 260 do not.
  std::string folder = "C:\\" + std::string(259 - 3 - 13, 'f');
  // Thirteen is the length of "\MELODECK.lnk". The folder has 3 + 243 = 246 characters, which
  // makes 259 in all.
  ASSERT_EQ(folder.size() + 13, 259u);
  EXPECT_TRUE(ShortcutPath(folder, "desktop", &why).has_value());
  // Emptied so that the word found below can come just from the refused call.
  why.clear();
  EXPECT_EQ(ShortcutPath(folder + "g", "desktop", &why), std::nullopt);
  EXPECT_NE(why.find("longer"), std::string::npos) << why;
}

TEST(ShellIntegrationLogic, OneMessageNamesEveryKeyNotWritten) {
  EXPECT_EQ(NotWrittenMessage({}), "");
  std::string text = NotWrittenMessage({"MELODECK.FILE", ".M3u"});
  // The line feed in the search shows that each key stands on a line of its own.
  EXPECT_NE(text.find("HKEY_CURRENT_USER\\Software\\Classes\\MELODECK.FILE\n"), std::string::npos) << text;
  EXPECT_NE(text.find("HKEY_CURRENT_USER\\Software\\Classes\\.M3u"), std::string::npos) << text;
}

TEST(ShellIntegrationLogic, AChoiceKeptByWindowsIsNamedWithItsExtensions) {
  EXPECT_EQ(ChosenElsewhereMessage({}), "");
  std::string text = ChosenElsewhereMessage({".MP3", ".M3u"});
  EXPECT_NE(text.find(".MP3, .M3u"), std::string::npos) << text;
  EXPECT_NE(text.find("Default apps"), std::string::npos) << text;
}

}  // namespace
}  // namespace melodeck::config
