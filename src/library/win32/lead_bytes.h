// The system code page's lead bytes, as Windows reports them.
#pragma once

#include <cstdint>

#include "library/lead_bytes.h"

namespace melodeck {

class CodePageLeadByteRule final : public LeadByteRule {
 public:
  // 0 (CP_ACP) is the system's 8-bit code page.
  explicit CodePageLeadByteRule(unsigned codePage = 0) : code_page_(codePage) {}
  bool IsLeadByte(uint8_t byte) const override;

 private:
  unsigned code_page_;
};

}  // namespace melodeck
