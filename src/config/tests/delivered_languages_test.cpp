// The language files delivered with the player: every key once, with a value,
// and nothing the player does not know.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "config/language_file.h"
#include "config/language_keys.h"

namespace melodeck::config {
namespace {

std::string ReadDelivered(const std::string& name) {
  std::ifstream file(std::string(MELODECK_SOURCE_DIR) + "/assets/LANGUAGE/" + name + kLanguageExtension,
                     std::ios::binary);
  EXPECT_TRUE(file) << name;
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

TEST(DeliveredLanguages, EachFileSetsEveryKeyOnce) {
  for (const char* name : {"ENGLISH", "GERMAN", "KOREAN"}) {
    SCOPED_TRACE(name);
    std::string text = ReadDelivered(name);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    // Lines end in CR LF, as the system's text files do.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
      ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "line feed without carriage return at byte " << at;
    std::map<std::string, int> counts;
    for (const LanguageLine& line : ParseLanguageText(text)) {
      if (line.key == "//" || line.key == "VERSION") continue;
      EXPECT_NE(FindLanguageKey(line.key), nullptr) << "unknown key " << line.key;
      EXPECT_FALSE(line.value.empty()) << line.key;
      ++counts[line.key];
    }
    for (const LanguageKey& key : LanguageKeys()) EXPECT_EQ(counts[std::string(key.key)], 1) << key.key;
  }
}

TEST(DeliveredLanguages, MenuItemsCarryAccessKeys) {
  for (const char* name : {"ENGLISH", "GERMAN", "KOREAN"}) {
    SCOPED_TRACE(name);
    for (const LanguageLine& line : ParseLanguageText(ReadDelivered(name))) {
      if (line.key.starts_with("SB_") || line.key.starts_with("MM_PM")) {
        EXPECT_NE(line.value.find('&'), std::string::npos) << line.key;
        EXPECT_NE(StripAccessKeys(line.value), line.value) << line.key;
      }
    }
  }
}

// The menus whose items the files caption, each as the keys its items show
// (a key may caption items of several menus). Items without a key (the skin
// names, the numbers of the volume and speed lists) carry no access key.
struct MenuOfKeys {
  const char* menu;
  std::vector<const char*> keys;
};
const std::vector<MenuOfKeys>& CaptionedMenus() {
  static const std::vector<MenuOfKeys> menus = {
      {"system", {"SB_MSPlayer", "SB_MSMusicManager", "SB_MSConfiguration", "SB_MSOpenFile", "SB_MSCantavox",
                  "SB_MSHelp", "SB_MSClose"}},
      {"sound control", {"SB_ControlVolume", "SB_ControlPan", "SB_ControlSpeed", "SB_ControlEqualizer",
                         "SB_ControlTE", "SB_ControlCR", "SB_ControlWS", "SB_ControlVR", "SB_ControlKeepDown",
                         "SB_ControlResetAll"}},
      {"equalizer", {"SB_ControlEQSetA", "SB_ControlEQSetB", "SB_ControlEQSetC", "SB_ControlEQSetD", "SB_ControlEQ"}},
      {"song control", {"SB_SCGapNone", "SB_SCGap1", "SB_SCGap2", "SB_SCGap3", "SB_SCGap4", "SB_SCGap5",
                        "SB_SCLimitNone", "SB_SCLimit1", "SB_SCLimit2", "SB_SCLimit3", "SB_SCRepeatNone",
                        "SB_SCRepeatSingle", "SB_SCRepeatAll", "SB_SCShuffle"}},
      {"window", {"SB_MWAlwaysOnTop", "SB_MWFastMove", "SB_MWDocking", "SB_MWPopup", "SB_MWAutoHide",
                  "SB_MWLiraBar", "SB_MWFullScreen", "SB_MWMinimize", "SB_MWClose"}},
      {"music manager add", {"MM_PMOpenFile", "MM_PMOpenDirectory", "MM_PMAddFile", "MM_PMAddDirectory"}},
      {"music manager remove", {"MM_PMRemoveSelected", "MM_PMRemoveAll", "MM_PMRemoveDeadLinks"}},
      // PMToPlaylist, PMItemRemove..., PMDeleteItem, PMVolume and PMSpeed take the keys of their buttons and
      // of the main form's items.
      {"music manager item", {"MM_PMPlay", "MM_PMEdit", "MM_PMSelectAll", "MM_BToPlaylist", "MM_PMSortBy",
                              "MM_PMRemoveSelected", "MM_PMRemoveDeadLinks", "MM_BDelete", "SB_ControlVolume",
                              "SB_ControlSpeed"}},
      {"music manager sort by", {"MM_LTitle", "MM_LArtist", "MM_LAlbum", "MM_LGenre", "MM_LTime"}},
      {"music manager volume and speed", {"MM_PMReset", "MM_PMSet"}},
  };
  return menus;
}

// The access keys of a caption: the character after each lone "&", in
// capitals (code page 1252's accented letters too; the Korean file names its
// keys in ASCII).
std::vector<int> AccessKeys(const std::string& caption) {
  std::vector<int> keys;
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    int c = static_cast<unsigned char>(caption[i + 1]);
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) c -= 0x20;
    keys.push_back(c);
  }
  return keys;
}

TEST(DeliveredLanguages, EveryMenuKeyIsInTheMenuTable) {
  std::set<std::string> listed;
  for (const MenuOfKeys& menu : CaptionedMenus())
    for (const char* key : menu.keys) {
      EXPECT_NE(FindLanguageKey(key), nullptr) << key;
      listed.insert(key);
    }
  for (const LanguageKey& key : LanguageKeys()) {
    if (key.key.starts_with("SB_") || key.key.starts_with("MM_PM")) {
      EXPECT_TRUE(listed.count(std::string(key.key))) << key.key;
    }
  }
}

TEST(DeliveredLanguages, EachMenuItemHasOneAccessKeyNoOtherItemOfItsMenuHas) {
  for (const char* name : {"ENGLISH", "GERMAN", "KOREAN"}) {
    SCOPED_TRACE(name);
    std::map<std::string, std::string> values;
    for (const LanguageLine& line : ParseLanguageText(ReadDelivered(name))) values[line.key] = line.value;
    for (const MenuOfKeys& menu : CaptionedMenus()) {
      std::map<int, const char*> taken;
      for (const char* key : menu.keys) {
        std::vector<int> keys = AccessKeys(values[key]);
        ASSERT_EQ(keys.size(), 1u) << menu.menu << ": " << key << " " << values[key];
        auto [at, added] = taken.emplace(keys[0], key);
        EXPECT_TRUE(added) << menu.menu << ": " << key << " \"" << values[key] << "\" and " << at->second
                           << " \"" << values[at->second] << "\" share the access key " << char(keys[0]);
      }
    }
  }
}

}  // namespace
}  // namespace melodeck::config
