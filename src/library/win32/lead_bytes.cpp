/*
 * Answers lead-byte queries by asking Windows about the stored code page.
 */
#include "library/win32/lead_bytes.h"

#include <windows.h>

namespace melodeck {

bool CodePageLeadByteRule::IsLeadByte(uint8_t byte) const { return IsDBCSLeadByteEx(code_page_, byte) != 0; }

}  // namespace melodeck
