/*
 * Checks the settings store against the current user's registry. Tests act through the store's
 * functions and look at the registry directly, with Raw for type and bytes and StoredText for the
 * UTF-16 characters, so a mistake that writing and reading share still shows. Others plant data of
 * odd types or lengths and read it through the store. The disabled flag is shared by the whole
 * process and nothing clears it, so the test that sets it has to follow the others.
 */
#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testing/wintest.h"

namespace melodeck {
namespace {

using wintest::ReadRegistryValue;
using wintest::RegistryKeyExists;
using wintest::WriteRegistryValue;

constexpr char kProduct[] = "Software\\QVT\\MELODECK";

struct RawValue {
  bool present = false;
  DWORD type = 0;
  std::vector<uint8_t> data;
};

RawValue Raw(const std::string& path, const std::string& name) {
  RawValue v;
  v.present = ReadRegistryValue(HKEY_CURRENT_USER, path, name, &v.type, &v.data);
  return v;
}

// The registry keeps texts as UTF-16; the narrow API adds a terminator on the way
// out. This reads the stored characters as they are, terminator included if stored.
std::string StoredText(const std::string& path, const std::string& name) {
  std::wstring wide_path(path.begin(), path.end()), wide_name(name.begin(), name.end());
  HKEY key;
  // The markers tell a missing key or value from a stored empty text, which comes back as "".
  if (RegOpenKeyExW(HKEY_CURRENT_USER, wide_path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
  DWORD size = 0;
  std::string result = "<no value>";
  if (RegQueryValueExW(key, wide_name.c_str(), nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
    // size is in bytes, two to a UTF-16 unit: "CONSOLE" without a terminator takes 14 bytes and
    // gives 7 characters.
    std::wstring data(size / 2, L'\0');
    RegQueryValueExW(key, wide_name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size);
    result.assign(data.begin(), data.end());
  }
  RegCloseKey(key);
  return result;
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  wintest::ScopedRegistryCleanup clean_;
};

TEST_F(SettingsStoreTest, FirstReadCreatesSectionAndWritesDefaultBack) {
  ASSERT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, kProduct));
  // The missing value makes the read create the PL section and store 12, the table's default,
  // before returning it.
  EXPECT_EQ(12, ReadSetting(settings::kBufferSize));
  EXPECT_EQ("CONSOLE", ReadSetting(settings::kSkin[1]));

  RawValue buffer = Raw(std::string(kProduct) + "\\PL", "BUFFERSIZE");
  ASSERT_TRUE(buffer.present);
  EXPECT_EQ(static_cast<DWORD>(REG_DWORD), buffer.type);
  ASSERT_EQ(4u, buffer.data.size());
  int32_t stored;
  std::memcpy(&stored, buffer.data.data(), 4);
  EXPECT_EQ(12, stored);

  // Texts are stored without a terminating zero.
  RawValue skin = Raw(std::string(kProduct) + "\\PL", "SKIN1");
  ASSERT_TRUE(skin.present);
  EXPECT_EQ(static_cast<DWORD>(REG_SZ), skin.type);
  // A stored terminator would make this text eight characters long and unequal to the seven of the
  // literal.
  EXPECT_EQ("CONSOLE", StoredText(std::string(kProduct) + "\\PL", "SKIN1"));
}

TEST_F(SettingsStoreTest, StoredValuesWinOverDefaultsAndNamesIgnoreCase) {
  WriteSetting(settings::kTintR, 42);
  // The store upper-cases section and value names, so "pl" and "tintr" reach what kTintR wrote;
  // 100 would mean the value was not found.
  EXPECT_EQ(42, ReadIntSetting("pl", "tintr", 100, false));
  WriteSetting(settings::kFontName, "Tahoma");
  EXPECT_EQ("Tahoma", ReadTextSetting("Pl", "FONTNAME", "", false));
  // A write replaces a stored value, whatever the case of its names.
  WriteIntSetting("pl", "tintr", 7);
  EXPECT_EQ(7, ReadSetting(settings::kTintR));
  WriteTextSetting("PL", "FontName", "Arial");
  EXPECT_EQ("Arial", ReadSetting(settings::kFontName));
  // A read with the store flag writes the given value and returns it.
  EXPECT_EQ(9, ReadIntSetting("PL", "TintR", 9, true));
  // The 7 from before would mean the store flag returned its argument without writing it.
  EXPECT_EQ(9, ReadSetting(settings::kTintR));
}

TEST_F(SettingsStoreTest, EmptySectionIsTheProductKey) {
  // An empty section adds no subkey to the path, so VERSION lies directly in the product key,
  // beside the section keys.
  EXPECT_EQ("", ReadSetting(settings::kVersion));
  WriteSetting(settings::kVersion, settings::kVersionStamp);
  EXPECT_EQ("1.0BETA", StoredText(kProduct, "VERSION"));
  EXPECT_EQ("1.0BETA", ReadSetting(settings::kVersion));
}

// Stores characters exactly as given (no terminator added), as another program might.
void WriteStoredText(const std::string& path, const std::string& name, const std::string& text) {
  std::wstring wide_path(path.begin(), path.end()), wide_name(name.begin(), name.end());
  std::wstring data(text.begin(), text.end());
  data.push_back(L'\xFFFF');  // keeps the registry from adding a terminator
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, wide_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                           nullptr, &key, nullptr));
  // The length comes from text, not data, so the sentinel stays outside the stored bytes.
  RegSetValueExW(key, wide_name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.data()),
                 static_cast<DWORD>(text.size() * 2));
  RegCloseKey(key);
}

struct IntDataCase {
  const char* label;
  DWORD type;
  std::vector<uint8_t> data;
  int32_t expected;
  bool overwritten_with_default;
};

TEST_F(SettingsStoreTest, IntReadsTakeDataOfAtMostFourBytes) {
  // The data fills a zeroed four-byte buffer from the low end: FE FF FF FF reads as -2, and empty
  // data leaves 0 rather than the default 100. Five bytes do not fit, so the query fails and the
  // default is stored.
  const IntDataCase cases[] = {
      {"dword", REG_DWORD, {0x10, 0x00, 0x00, 0x00}, 16, false},
      {"negative dword", REG_DWORD, {0xFE, 0xFF, 0xFF, 0xFF}, -2, false},
      {"string of two bytes read as a number", REG_SZ, {'1', '2'}, 0x3231, false},
      {"one byte zero-extended", REG_BINARY, {0x05}, 5, false},
      {"empty data", REG_BINARY, {}, 0, false},
      {"five bytes count as missing", REG_BINARY, {1, 2, 3, 4, 5}, 100, true},
      {"long string counts as missing", REG_SZ, {'1', '2', '3', '4', '5', '6'}, 100, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    WriteRegistryValue(HKEY_CURRENT_USER, std::string(kProduct) + "\\PL", "TINTG", c.type, c.data.data(),
                       c.data.size());
    EXPECT_EQ(c.expected, ReadSetting(settings::kTintG));
    RawValue after = Raw(std::string(kProduct) + "\\PL", "TINTG");
    ASSERT_TRUE(after.present);
    if (c.overwritten_with_default) {
      EXPECT_EQ(static_cast<DWORD>(REG_DWORD), after.type);
      EXPECT_EQ(4u, after.data.size());
    } else {
      // For the string and binary cases an unchanged type shows that the read did not store a
      // REG_DWORD over them.
      EXPECT_EQ(c.type, after.type);
    }
  }
}

TEST_F(SettingsStoreTest, TextReadsAcceptTerminatedUnterminatedAndOverlongData) {
  const std::string path = std::string(kProduct) + "\\CF";
  struct Case {
    const char* label;
    std::string data;
    std::string expected;
  } cases[] = {
      {"unterminated", "SPANISH", "SPANISH"},
      {"terminated", std::string("GERMAN\0", 7), "GERMAN"},
      {"embedded zero ends the text", std::string("AB\0CD", 5), "AB"},
      {"empty", "", ""},
      {"over 255 characters is cut to 255", std::string(300, 'x'), std::string(255, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    WriteStoredText(path, "LANGUAGE", c.data);
    // An empty stored text counts as present: "" comes back, not the default "ENGLISH".
    EXPECT_EQ(c.expected, ReadSetting(settings::kLanguage));
    // Reading never rewrites a stored text.
    EXPECT_EQ(c.data, StoredText(path, "LANGUAGE"));
  }
  // Writing cuts over-long texts to the limit.
  WriteSetting(settings::kLanguage, std::string(400, 'y'));
  EXPECT_EQ(std::string(255, 'y'), StoredText(path, "LANGUAGE"));
}

TEST_F(SettingsStoreTest, BlocksAreCopiedOnlyWhenKeyAndValueOfTheRightSizeExist) {
  float block[4] = {1, 1, 1, 1};
  // No section key yet: the block keeps its defaults, and nothing is written.
  ReadBlockSetting("MM", "PlaylistSetting", block, sizeof(block));
  EXPECT_EQ(1.0f, block[0]);
  // Opening the section for the read creates the MM key itself, so the check is on the value,
  // which must stay absent.
  EXPECT_FALSE(Raw(std::string(kProduct) + "\\MM", "PLAYLISTSETTING").present);

  const float stored[4] = {0.5f, 0.75f, 1.25f, 1.5f};
  WriteBlockSetting("MM", "PlaylistSetting", stored, sizeof(stored));
  RawValue raw = Raw(std::string(kProduct) + "\\MM", "PLAYLISTSETTING");
  ASSERT_TRUE(raw.present);
  EXPECT_EQ(static_cast<DWORD>(REG_BINARY), raw.type);
  ReadBlockSetting("mm", "playlistsetting", block, sizeof(block));
  EXPECT_EQ(0.75f, block[1]);
  EXPECT_EQ(1.5f, block[3]);

  // A stored block of another size never overruns or half-fills the caller's block.
  float small[2] = {9, 9};
  // The caller asks for 8 bytes here and 32 below, while 16 are stored. A copy would start at the
  // first element, so a 9 there shows that nothing was copied.
  ReadBlockSetting("MM", "PlaylistSetting", small, sizeof(small));
  EXPECT_EQ(9.0f, small[0]);
  float large[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  ReadBlockSetting("MM", "PlaylistSetting", large, sizeof(large));
  EXPECT_EQ(9.0f, large[0]);
}

TEST_F(SettingsStoreTest, CleanUpKeepsTheVendorKeyWhenItHoldsAnotherProduct) {
  // One read per section creates PL, MM and CF. RegDeleteKey refuses a key that has subkeys, so
  // the product key can go only after all three.
  ReadSetting(settings::kBufferSize);
  ReadSetting(settings::kAutoRead);
  ReadSetting(settings::kSplashScreen);
  WriteRegistryValue(HKEY_CURRENT_USER, "Software\\QVT\\OTHERPRODUCT", "X", REG_DWORD, "\1\0\0\0", 4);
  CleanUpRegistry();
  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, kProduct));
  EXPECT_TRUE(RegistryKeyExists(HKEY_CURRENT_USER, "Software\\QVT\\OTHERPRODUCT"));

  // Values of the vendor's own keep it too.
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\QVT\\OTHERPRODUCT");
  WriteRegistryValue(HKEY_CURRENT_USER, "Software\\QVT", "Licence", REG_SZ, "abc", 4);
  ReadSetting(settings::kBufferSize);
  CleanUpRegistry();
  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, kProduct));
  DWORD type = 0;
  std::vector<uint8_t> data;
  EXPECT_TRUE(ReadRegistryValue(HKEY_CURRENT_USER, "Software\\QVT", "Licence", &type, &data));

  // Takes the Licence value away with the vendor key. The next read creates both levels anew, and
  // once the product key is deleted the vendor key is empty and goes too.
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\QVT");
  ReadSetting(settings::kBufferSize);
  CleanUpRegistry();
  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, "Software\\QVT"));
}

// Last: the flag stays set until the process ends.
TEST_F(SettingsStoreTest, DisabledRegistryReadsZeroWritesNothingAndCleanUpRemovesKeys) {
  WriteSetting(settings::kTintB, 55);
  DisableRegistry();
  // The flag does not hold back CleanUpRegistry, which opens its keys without testing it.
  CleanUpRegistry();
  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, kProduct));
  // Neither 55 nor the default 100: the flag is tested before the key is opened.
  EXPECT_EQ(0, ReadSetting(settings::kTintB));
  WriteSetting(settings::kBufferSize, 14);
  WriteTextSetting("PL", "FontName", "Arial");
  EXPECT_EQ("", ReadSetting(settings::kSkin[0]));
  float block[2] = {3, 3};
  WriteBlockSetting("PL", "EQSet", block, sizeof(block));
  ReadBlockSetting("PL", "EQSet", block, sizeof(block));
  EXPECT_EQ(3.0f, block[0]);
  // Opening a section creates it, so the absent key shows that the reads and writes above returned
  // before that step.
  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, kProduct));
  EXPECT_TRUE(IsRegistryDisabled());
}

}  // namespace
}  // namespace melodeck
