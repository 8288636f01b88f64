#include <gtest/gtest.h>

#include "library/music_manager_logic.h"

namespace melodeck {
namespace {

// Lead bytes as in code page 949.
class KoreanLeadBytes final : public LeadByteRule {
 public:
  bool IsLeadByte(uint8_t byte) const override { return byte >= 0x81 && byte <= 0xFE; }
};

TEST(AccessKey, TheLetterAfterASingleAmpersand) {
  const KoreanLeadBytes korean;
  struct Case {
    const char* caption;
    char key;
    bool expected;
  };
  const Case cases[] = {
      {"&Playlist", 'p', true},
      {"&Playlist", 'P', true},
      {"E&xplorer", 'x', true},
      {"E&xplorer", 'e', false},
      {"Save && &Quit", 'q', true},
      {"Save && Quit", ' ', false},
      {"Tom && Jerry", 'j', false},
      {"no key", 'n', false},
      {"trailing &", '&', false},
      {"\xC3\x9F&1", '1', true},          // after a double-byte character
      {"\xB0\x26x", 'x', false},          // 0x26 as a second byte is no ampersand
      {"\xC3\xDF(&A)", 'a', true},        // the Korean way: the key in brackets
      {"&\xC3\xDF", static_cast<char>(0xC3), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, HasAccessKey(c.caption, c.key, korean)) << c.caption;
}

}  // namespace
}  // namespace melodeck
