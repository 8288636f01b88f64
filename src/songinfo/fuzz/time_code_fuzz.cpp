// The time-code text operations on arbitrary lyric text. The first two bytes
// choose a position and a character count, the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "songinfo/time_code.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  double position = data[0] / 200.0 - 0.1;  // also a little outside 0...1
  int count = data[1];
  std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

  std::string stripped = melodeck::StripTimeCodes(text);
  if (stripped.find('{') != std::string::npos || stripped.size() > text.size()) __builtin_trap();
  size_t boundary = melodeck::HighlightBoundary(text, position);
  if (boundary > text.size() || (boundary < text.size() && boundary != 0 && text[boundary] != '{')) __builtin_trap();
  if (auto code = melodeck::CodeBeforeCharacter(text, count)) {
    if (code->Value() < 0 || code->Value() > 62 * 62 + 62) __builtin_trap();
  }
  std::vector<size_t> table = melodeck::LineTable(text);
  for (size_t i = 1; i < table.size(); ++i) {
    if (table[i] < table[i - 1] || table[i] > text.size()) __builtin_trap();
  }
  std::string edited = text;
  size_t at = melodeck::InsertTimeCode(edited, count, position);
  if (at > edited.size() || edited[at - 4] != '{' || edited[at - 1] != '}') __builtin_trap();
  size_t end = melodeck::RemoveTimeCodes(edited, count / 2, edited.size());
  if (end > edited.size()) __builtin_trap();
  for (size_t i = count / 2; i < end; ++i) {
    if (edited[i] == '{') __builtin_trap();
  }
  return 0;
}
