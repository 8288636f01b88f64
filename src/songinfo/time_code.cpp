/*
 * Converts between song positions and two-digit base-62 time codes, and finds, skips, inserts and
 * removes those codes in lyric text. PositionCode is the one place where a fraction becomes
 * digits; encoding, inserting and the reached test go through it, so they round alike. The text
 * functions treat any '{' as the start of a code of kTimeCodeLength bytes and do not look for the
 * closing brace. Each of them therefore has to cope with a code cut off by the end of the text.
 */
#include "songinfo/time_code.h"

#include <algorithm>
#include <cmath>

namespace melodeck {

// A digit's index is its value, so DigitValue must stay the inverse of this table. The characters
// also rise in byte order, which IsCodeReached relies on.
const char kTimeCodeDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz~";

int TimeCode::Value() const { return CodeValue(First, Second); }

// Position 0.25 gives 961 steps = 15 * 62 + 31, so "FV". Negative positions and NaN fail both
// comparisons and give "00"; capping at 1.0 keeps the first index within the table.
TimeCode PositionCode(double position) {
  int steps = 0;
  if (position >= 1.0) {
    steps = kTimeCodeSteps;
  } else if (position > 0.0) {
    steps = static_cast<int>(position * kTimeCodeSteps);  // truncates toward zero
  }
  return TimeCode{kTimeCodeDigits[steps / 62], kTimeCodeDigits[steps % 62]};
}

std::string EncodeTimeCode(double position) {
  TimeCode code = PositionCode(position);
  return std::string{'{', code.First, code.Second, '}'};
}

int DigitValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'A' && digit <= 'Z') return digit - 'A' + 10;
  if (digit >= 'a' && digit <= 'z') return digit - 'a' + 36;
  if (digit == '~') return 62;
  return 0;
}

int CodeValue(char first, char second) { return DigitValue(first) * 62 + DigitValue(second); }

double CodeToSeconds(int value, double songSeconds) {
  return static_cast<double>(value) / kTimeCodeSteps * songSeconds;
}

bool IsCodeReached(TimeCode code, double position) {
  TimeCode now = PositionCode(position);
  auto u = [](char c) { return static_cast<unsigned char>(c); };
  // Compares bytes, first digit first, instead of values. For valid digits the order is the same,
  // but an unknown character counts by its byte here, not as 0. The cast keeps bytes above 0x7F
  // from comparing as negative.
  bool unreached = u(now.First) < u(code.First) || (now.First == code.First && u(now.Second) < u(code.Second));
  return !unreached;
}

std::string StripTimeCodes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '{') {
      i += kTimeCodeLength;
    } else {
      out += text[i++];
    }
  }
  return out;
}

// Returns the byte offset where highlighted text ends. Scanning stops at the first unreached code,
// even if a later one has been reached.
size_t HighlightBoundary(std::string_view text, double position) {
  size_t boundary = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '{') {
      ++i;
      continue;
    }
    // Holds only if no unreached code follows. Text without codes never gets here and keeps
    // boundary 0.
    boundary = text.size();
    if (i + 2 >= text.size()) break;
    if (!IsCodeReached(TimeCode{text[i + 1], text[i + 2]}, position)) return i;
    i += kTimeCodeLength;
  }
  return boundary;
}

// Characters are counted from 1 and codes are not counted. A count of 0 or less acts like 1, and
// one past the end gives the last complete code.
std::optional<TimeCode> CodeBeforeCharacter(std::string_view line, int visibleCount) {
  std::optional<TimeCode> current;
  int count = 0;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == '{') {
      if (i + 2 < line.size()) current = TimeCode{line[i + 1], line[i + 2]};
      i += kTimeCodeLength;
      continue;
    }
    if (++count >= visibleCount) break;
    ++i;
  }
  return current;
}

// Entry n is the start of line n and entry n + 1 its end, so a table for n lines has n + 1
// entries. "x\n" gives 0, 2, 2: the last line is empty.
std::vector<size_t> LineTable(std::string_view text, size_t maxLines) {
  std::vector<size_t> table;
  if (maxLines == 0) return {0};
  table.push_back(0);
  size_t pos = 0;
  for (;;) {
    size_t feed = text.find('\n', pos);
    if (feed == std::string_view::npos) {
      table.push_back(text.size());
      break;
    }
    pos = feed + 1;
    table.push_back(pos);
    if (table.size() > maxLines) break;  // the start of the first line left out ends the last one
  }
  return table;
}

bool IsBlankLine(std::string_view line) {
  for (char c : line) {
    if (c != ' ' && c != '\r' && c != '\n' && c != '\t') return false;
  }
  return true;
}

size_t InsertTimeCode(std::string& text, size_t offset, double position) {
  if (offset > text.size()) offset = text.size();
  // A code already at the offset is replaced, so stamping the same place twice does not stack
  // codes.
  if (offset < text.size() && text[offset] == '{') text.erase(offset, kTimeCodeLength);
  text.insert(offset, EncodeTimeCode(position));
  return offset + kTimeCodeLength;
}

// Returns where the range ends after the removals, so a caller can keep a selection. The index
// stays put after an erase, because the next code may have moved up to it.
size_t RemoveTimeCodes(std::string& text, size_t begin, size_t end) {
  if (end > text.size()) end = text.size();
  size_t i = begin;
  while (i < end) {
    if (text[i] == '{') {
      size_t removed = std::min(kTimeCodeLength, text.size() - i);
      text.erase(i, removed);
      // A code reaching past the range's end takes the end back to its own start.
      end = end - i > removed ? end - removed : i;
    } else {
      ++i;
    }
  }
  return end;
}

}  // namespace melodeck
