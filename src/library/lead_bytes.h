// Texts are bytes of the system code page. In a double-byte code page a lead
// byte and the byte after it form one character; the Windows build asks the
// code page, tests use tables of the code pages they exercise.
#pragma once

#include <cstdint>
#include <string_view>

namespace melodeck {

class LeadByteRule {
 public:
  virtual ~LeadByteRule() = default;
  virtual bool IsLeadByte(uint8_t byte) const = 0;
};

// Single-byte code pages: every byte is a character.
class SingleByteRule final : public LeadByteRule {
 public:
  bool IsLeadByte(uint8_t) const override { return false; }
};

// Bytes of the character starting at offset: 0 at or past the end, 2 for a
// lead byte with a byte after it, else 1.
inline size_t CharacterLength(std::string_view text, size_t offset, const LeadByteRule& rule) {
  if (offset >= text.size()) return 0;
  if (offset + 1 < text.size() && rule.IsLeadByte(static_cast<uint8_t>(text[offset]))) return 2;
  return 1;
}

// Paths compared as Windows compares file names of the code page: ASCII letters
// without regard to case, the bytes of a double-byte character exactly (their
// second byte may look like an ASCII letter).
bool SamePathNoCase(std::string_view a, std::string_view b, const LeadByteRule& rule);

}  // namespace melodeck
