// The language files delivered with the player: every key once, with a value,
// and nothing the player does not know.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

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

}  // namespace
}  // namespace melodeck::config
