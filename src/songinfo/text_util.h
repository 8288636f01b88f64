// Byte-string helpers shared by the information text and the playlist files.
// Texts are 8-bit code-page bytes: only ASCII letters change case.
#pragma once

#include <string>
#include <string_view>

namespace melodeck {

// Blanks and control characters, as trimmed from the ends of text lines.
inline bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 0x20; }

inline std::string_view TrimBlanks(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlankOrControl(text[begin])) ++begin;
  while (end > begin && IsBlankOrControl(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

inline char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string UpperCopy(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperAscii(c);
  return upper;
}

inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

// Splits a "KEY value" line: the key is the text before the first blank, the
// value the rest without its leading blanks. No blank: empty key, whole line as value.
inline void SplitKeyValue(std::string_view line, std::string_view* key, std::string_view* value) {
  size_t blank = line.find(' ');
  if (blank == std::string_view::npos) {
    *key = {};
    *value = line;
    return;
  }
  *key = line.substr(0, blank);
  std::string_view rest = line.substr(blank + 1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  *value = rest;
}

}  // namespace melodeck
