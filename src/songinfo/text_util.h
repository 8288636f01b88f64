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

// The non-blank "KEY value" lines of a CR LF text, one at a time. Text after the
// last CR LF is not a line. Readers that take a block of raw text (a lyric) read
// from Position() and continue with MoveTo().
class KeyValueLines {
 public:
  explicit KeyValueLines(std::string_view text) : text_(text) {}

  bool Next(std::string_view* key, std::string_view* value) {
    for (;;) {
      size_t line_end = text_.find("\r\n", pos_);
      if (line_end == std::string_view::npos) return false;
      std::string_view line = TrimBlanks(text_.substr(pos_, line_end - pos_));
      pos_ = line_end + 2;
      if (line.empty()) continue;
      SplitKeyValue(line, key, value);
      return true;
    }
  }
  size_t Position() const { return pos_; }
  void MoveTo(size_t position) { pos_ = position; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace melodeck
