// The language files applied to the real popup menus, read back as the
// system shows them (UTF-16, through GetMenuItemInfoW).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "config/language_file.h"
#include "config/language_keys.h"
#include "config/languages_win.h"
#include "settings/settings_store.h"
#include "shell/control_menus.h"
#include "testing/wintest.h"

namespace melodeck::shell {
namespace {

const std::string kDeliveredLanguages = std::string(MELODECK_SOURCE_DIR) + "/assets/LANGUAGE/";

std::wstring ItemText(HMENU menu, UINT item, bool by_position) {
  wchar_t text[256] = {};
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_STRING;
  info.dwTypeData = text;
  info.cch = 255;
  if (!GetMenuItemInfoW(menu, item, by_position, &info)) return L"<no item>";
  return text;
}

std::wstring ItemText(const ControlMenus& menus, MenuItemId id) {
  const MenuItemDefinition* item = FindMenuItem(id);
  return ItemText(menus.Handle(item->menu), static_cast<UINT>(id), false);
}

// The first submenu of the sound control menu is "Volume".
std::wstring VolumeSubmenuText(const ControlMenus& menus) {
  return ItemText(menus.Handle(MenuKind::SoundControl), 0, true);
}

// The caption of a submenu item: its place among the submenus of its menu is
// its place among the visible submenu items of the design.
std::wstring SubmenuText(const ControlMenus& menus, const MenuItemDefinition& submenu) {
  int rank = 0;
  for (const MenuItemDefinition& item : MenuItems()) {
    if (&item == &submenu) break;
    if (item.menu == submenu.menu && item.type == ItemType::Submenu && item.visible) ++rank;
  }
  HMENU menu = menus.Handle(submenu.menu);
  for (int position = 0; position < GetMenuItemCount(menu); ++position) {
    if (GetSubMenu(menu, position) && rank-- == 0) return ItemText(menu, static_cast<UINT>(position), true);
  }
  return L"<no submenu>";
}

std::wstring ShownText(const ControlMenus& menus, const MenuItemDefinition& item) {
  return item.type == ItemType::Submenu ? SubmenuText(menus, item)
                                        : ItemText(menus.Handle(item.menu), static_cast<UINT>(item.id), false);
}

// Text of the system code page as the system turns it into UTF-16.
std::wstring FromCodePage(UINT code_page, const std::string& text) {
  int length = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                   nullptr, 0);
  if (length <= 0) return L"<not code page " + std::to_wstring(code_page) + L">";
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), wide.data(),
                      length);
  return wide;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class TitleRecorder final : public config::LanguageTarget {
 public:
  void SetCaption(std::string_view, const std::string&) override {}
  void SetTitle(const std::string& text) override { title = text; }
  std::string title;
};

class MenuLanguage : public ::testing::Test {
 protected:
  MenuLanguage()
      : owner_(CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr)),
        menus_(owner_, {}) {}
  ~MenuLanguage() override { DestroyWindow(owner_); }
  config::LanguageTargets Targets() { return {&menus_, &manager_, &configuration_}; }

  wintest::ScopedRegistryCleanup clean_;
  HWND owner_;
  ControlMenus menus_;
  TitleRecorder manager_, configuration_;
};

TEST_F(MenuLanguage, ListsTheDeliveredLanguages) {
  EXPECT_EQ(config::ListLanguages(kDeliveredLanguages), (std::vector<std::string>{"ENGLISH", "GERMAN", "KOREAN"}));
}

TEST_F(MenuLanguage, EnglishAndGermanReachEveryMenu) {
  ASSERT_EQ(1252u, GetACP());
  ASSERT_TRUE(config::ApplyLanguageFile(kDeliveredLanguages + "ENGLISH.LANGUAGE", Targets()));
  EXPECT_EQ(L"E&xit", ItemText(menus_, MenuItemId::MSExit));
  EXPECT_EQ(L"&Volume", VolumeSubmenuText(menus_));
  EXPECT_EQ(L"Limit - 2 &Min.", ItemText(menus_, MenuItemId::SCLimit2));
  EXPECT_EQ(L"Mi&nimize", ItemText(menus_, MenuItemId::MWMinimize));
  EXPECT_EQ("Music Manager", manager_.title);
  EXPECT_EQ("Configuration", configuration_.title);

  config::ChooseLanguage(kDeliveredLanguages, "GERMAN", Targets());
  EXPECT_EQ("GERMAN", ReadSetting(settings::kLanguage));
  EXPECT_EQ(L"&Beenden", ItemText(menus_, MenuItemId::MSExit));
  EXPECT_EQ(L"&Lautst\u00e4rke", VolumeSubmenuText(menus_));
  EXPECT_EQ(L"&Zuf\u00e4llige Reihenfolge", ItemText(menus_, MenuItemId::SCShuffle));
  EXPECT_EQ(L"Schl&ie\u00dfen", ItemText(menus_, MenuItemId::MWClose));
  EXPECT_EQ(L"Voreinstellung &C", ItemText(menus_, MenuItemId::ControlEQSetC));
  EXPECT_EQ("Musikverwaltung", manager_.title);
  EXPECT_EQ("Einstellungen", configuration_.title);

  // Back to English: every caption German set is English again.
  config::ChooseLanguage(kDeliveredLanguages, "ENGLISH", Targets());
  EXPECT_EQ(L"E&xit", ItemText(menus_, MenuItemId::MSExit));
  EXPECT_EQ(L"S&huffle", ItemText(menus_, MenuItemId::SCShuffle));
  EXPECT_EQ("Configuration", configuration_.title);
}

TEST_F(MenuLanguage, AKeyTheChosenFileLacksReadsEnglish) {
  std::string folder = wintest::ScratchDirectory("menu_language_partial") + "\\";
  std::filesystem::copy_file(kDeliveredLanguages + "ENGLISH.LANGUAGE", folder + "ENGLISH.LANGUAGE",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(kDeliveredLanguages + "GERMAN.LANGUAGE", folder + "GERMAN.LANGUAGE",
                             std::filesystem::copy_options::overwrite_existing);
  // The German file without its Help line.
  std::ifstream german(folder + "GERMAN.LANGUAGE", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(german)), std::istreambuf_iterator<char>());
  german.close();
  size_t help = text.find("SB_MSHelp");
  ASSERT_NE(std::string::npos, help);
  text.erase(help, text.find('\n', help) + 1 - help);
  std::ofstream(folder + "PARTIAL.LANGUAGE", std::ios::binary) << text;

  config::ChooseLanguage(folder, "GERMAN", Targets());
  EXPECT_EQ(L"&Hilfe", ItemText(menus_, MenuItemId::MSHelp));
  config::ChooseLanguage(folder, "PARTIAL", Targets());
  EXPECT_EQ(L"&Help", ItemText(menus_, MenuItemId::MSHelp));
  EXPECT_EQ(L"&Beenden", ItemText(menus_, MenuItemId::MSExit));
  EXPECT_EQ("PARTIAL", ReadSetting(settings::kLanguage));

  // At the next start the stored file alone applies; a missing one means English.
  WriteSetting(settings::kLanguage, "GONE");
  EXPECT_EQ("ENGLISH", config::ApplyStoredLanguage(folder, Targets()));
  EXPECT_EQ(L"E&xit", ItemText(menus_, MenuItemId::MSExit));
  EXPECT_EQ("GONE", ReadSetting(settings::kLanguage));
}

// Run by its own test entry, in a process started with a Korean locale
// (LC_ALL=ko_KR.UTF-8): the system code page is 949 and the file's bytes are
// taken in it.
using KoreanLocaleMenuLanguage = MenuLanguage;

TEST_F(KoreanLocaleMenuLanguage, KoreanCaptionsEveryMenuItemAndEnglishRestoresThem) {
  ASSERT_EQ(949u, GetACP());
  config::ChooseLanguage(kDeliveredLanguages, "KOREAN", Targets());

  // Every main-form item the file names shows the file's text, in UTF-16.
  std::map<std::string, std::string> values;
  for (const config::LanguageLine& line : config::ParseLanguageText(ReadBytes(kDeliveredLanguages + "KOREAN.LANGUAGE")))
    values[line.key] = line.value;
  int items = 0;
  for (const config::LanguageKey& key : config::LanguageKeys()) {
    for (const config::LanguageTargetRef& target : key.targets) {
      if (target.form != config::LanguageForm::kMainForm) continue;
      const MenuItemDefinition* item = FindMenuItem(target.control);
      ASSERT_NE(nullptr, item) << target.control;
      ASSERT_TRUE(values.count(std::string(key.key))) << key.key;
      EXPECT_EQ(FromCodePage(949, values[std::string(key.key)]), ShownText(menus_, *item)) << key.key;
      ++items;
    }
  }
  EXPECT_EQ(45, items);
  // The same texts, written down independently of the system's code page tables.
  EXPECT_EQ(L"끝내기(&X)", ItemText(menus_, MenuItemId::MSExit));
  EXPECT_EQ(L"볼륨(&V)", VolumeSubmenuText(menus_));
  EXPECT_EQ(L"곡 간격 - 2초(&2)", ItemText(menus_, MenuItemId::SCGap2));
  EXPECT_EQ(L"무작위 재생(&H)", ItemText(menus_, MenuItemId::SCShuffle));
  // Titles lose the access key in parentheses with the blank before it.
  EXPECT_EQ(L"음악 관리자", FromCodePage(949, manager_.title));
  EXPECT_EQ(L"환경 설정", FromCodePage(949, configuration_.title));

  config::ChooseLanguage(kDeliveredLanguages, "ENGLISH", Targets());
  EXPECT_EQ(L"E&xit", ItemText(menus_, MenuItemId::MSExit));
  EXPECT_EQ(L"&Volume", VolumeSubmenuText(menus_));
  EXPECT_EQ(L"S&huffle", ItemText(menus_, MenuItemId::SCShuffle));
  EXPECT_EQ("Music Manager", manager_.title);
}

}  // namespace
}  // namespace melodeck::shell
