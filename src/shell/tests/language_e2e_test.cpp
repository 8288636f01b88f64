// The stored language on MELODECK.EXE's menus: the system menu opened from the
// delivered skin with a real click, photographed, and chosen from with the
// access key that only the stored language's caption has. Korean runs again
// under its own test entry, in a process with a Korean locale.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "settings/settings_store.h"
#include "shell/tests/skin_object_windows.h"
#include "testing/wintest.h"

namespace melodeck {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A path in quotes, for a command line.
std::string Quoted(const std::string& path) {
  std::string quoted = "\"";
  quoted += fs::path(path).make_preferred().string();
  quoted += '"';
  return quoted;
}

class LanguageE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = wintest::ScratchDirectory("language_e2e_" + test);
    shots_ = wintest::ScratchDirectory("language_e2e_" + test + "_pictures");
    for (const char* file : {"MELODECK.EXE", "PLAYER.DLL", "DEFAULT.SA", "splash.bmp"}) {
      fs::copy_file(fs::path(MELODECK_PROGRAM_DIR) / file, fs::path(dir_) / file);
    }
    for (const char* folder : {"SKIN", "LANGUAGE"}) {
      fs::copy(fs::path(MELODECK_PROGRAM_DIR) / folder, fs::path(dir_) / folder, fs::copy_options::recursive);
    }
    wintest::WriteRegistryValue(HKEY_CURRENT_USER, "Software\\QVT\\MELODECK", "VERSION", REG_SZ, "1.0BETA", 8);
    WriteSetting(settings::kSplashScreen, 0);
  }

  // Starts the player with `language` stored, opens the system menu from the
  // skin's menu button, saves a picture of it as <shot>.bmp, then presses
  // `key` in the open menu. True when that ended the program (the key chose
  // Exit).
  bool KeyInSystemMenuEndsThePlayer(const std::string& language, const std::string& shot, WORD key) {
    WriteSetting(settings::kLanguage, language);
    wintest::RunningProgram player(Quoted(dir_ + "/MELODECK.EXE"));
    HWND button = nullptr;
    wintest::WaitUntil(
        [&] {
          button = FindSkinObject(player.ProcessId(), "MENUBUTTON");
          return button && IsWindowVisible(button);
        },
        30s);
    EXPECT_NE(nullptr, button) << "the player did not start";
    if (!button) return false;
    // The start-up is over once the main form is hidden.
    wintest::WaitUntil(
        [&] {
          HWND form = wintest::FindTopWindow("TFormMain", "", player.ProcessId());
          return form && !IsWindowVisible(form);
        },
        10s);
    RECT r{};
    GetClientRect(button, &r);
    wintest::Click(button, POINT{r.right / 2, r.bottom / 2});
    HWND menu = nullptr;
    EXPECT_TRUE(wintest::WaitUntil([&] { return (menu = wintest::OpenPopupMenu(player.ProcessId())) != nullptr; }, 5s))
        << "no menu opened";
    if (menu) {
      wintest::PumpMessages(300ms);
      const std::string path = shots_ + "/" + shot + ".bmp";
      EXPECT_TRUE(wintest::SaveBitmap(wintest::CaptureScreen(menu), path)) << path;
    }
    wintest::PressKey(key);
    wintest::ProgramResult result = player.Wait(10s);
    if (result.timed_out) return false;
    EXPECT_EQ(0u, result.exit_code);
    return true;
  }

  wintest::ScopedRegistryCleanup clean_;
  std::string dir_;
  std::string shots_;
};

TEST_F(LanguageE2eTest, ExitChosenFromTheSystemMenuEndsThePlayer) {
  // The skin's menu button opens the menu; choosing its last item, Exit, with
  // the mouse ends the program as the window's Close does.
  wintest::RunningProgram player(Quoted(dir_ + "/MELODECK.EXE"));
  HWND button = nullptr;
  ASSERT_TRUE(wintest::WaitUntil(
      [&] {
        button = FindSkinObject(player.ProcessId(), "MENUBUTTON");
        HWND form = wintest::FindTopWindow("TFormMain", "", player.ProcessId());
        return button && IsWindowVisible(button) && form && !IsWindowVisible(form);
      },
      30s));
  RECT r{};
  GetClientRect(button, &r);
  wintest::Click(button, POINT{r.right / 2, r.bottom / 2});
  HWND menu = nullptr;
  ASSERT_TRUE(wintest::WaitUntil([&] { return (menu = wintest::OpenPopupMenu(player.ProcessId())) != nullptr; }, 5s));
  RECT items{};
  GetWindowRect(menu, &items);
  wintest::ClickAt(POINT{(items.left + items.right) / 2, items.bottom - 8});
  wintest::ProgramResult result = player.Wait(10s);
  EXPECT_FALSE(result.timed_out) << "Exit did not end the program";
  EXPECT_EQ(0u, result.exit_code);
}

TEST_F(LanguageE2eTest, GermanStoredGivesGermanMenusAndEnglishRestoresThem) {
  // "&Beenden" is German's Exit; English has no B in that menu.
  EXPECT_TRUE(KeyInSystemMenuEndsThePlayer("GERMAN", "system_menu_german", 'B'));
  EXPECT_FALSE(KeyInSystemMenuEndsThePlayer("ENGLISH", "system_menu_english_b", 'B'));
  EXPECT_TRUE(KeyInSystemMenuEndsThePlayer("ENGLISH", "system_menu_english", 'X'));
}

// Run by its own test entry, under LC_ALL=ko_KR.UTF-8 with a Hangul font
// installed: the Korean captions are drawn with their glyphs (the picture is
// looked at). "끝내기(&X)" keeps English's X for Exit.
TEST_F(LanguageE2eTest, KoreanLocaleKoreanMenus) {
  ASSERT_EQ(949u, GetACP());
  EXPECT_TRUE(KeyInSystemMenuEndsThePlayer("KOREAN", "system_menu_korean", 'X'));
}

}  // namespace
}  // namespace melodeck
