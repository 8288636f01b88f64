// Lead bytes of the double-byte code pages the tests use.
#pragma once

#include "library/lead_bytes.h"

namespace melodeck::code_pages {

// Korean (Unified Hangul Code): every byte from 0x81 to 0xFE leads, so a
// second byte can look like a lead byte too.
class KoreanLeadBytes final : public LeadByteRule {
 public:
  bool IsLeadByte(uint8_t byte) const override { return byte >= 0x81 && byte <= 0xFE; }
};

// Japanese (Shift JIS): second bytes run from 0x40, so they can be "{", "\" or a letter.
class JapaneseLeadBytes final : public LeadByteRule {
 public:
  bool IsLeadByte(uint8_t byte) const override { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }
};

}  // namespace melodeck::code_pages
