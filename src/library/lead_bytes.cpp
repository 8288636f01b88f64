/*
 * Compares two paths by walking both texts in step, with character lengths taken from the first,
 * and folds case only in single bytes.
 */
#include "library/lead_bytes.h"

namespace melodeck {

namespace {
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

bool SamePathNoCase(std::string_view a, std::string_view b, const LeadByteRule& rule) {
  if (a.size() != b.size()) return false;
  size_t at = 0;
  while (at < a.size()) {
    size_t length = CharacterLength(a, at, rule);
    if (length == 2) {
      // Equal sizes, checked above, keep this two-byte slice of b inside its text.
      if (a.substr(at, 2) != b.substr(at, 2)) return false;
    } else if (AsciiUpper(a[at]) != AsciiUpper(b[at])) {
      return false;
    }
    at += length;
  }
  return true;
}

}  // namespace melodeck
