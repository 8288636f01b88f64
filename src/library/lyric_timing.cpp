/*
 * Turns time codes in lyric text into song time and back, and works out the edits that retime a
 * word. CodeOfWordAt picks the code and SetCodeOfWordAt turns a new value into a replacement;
 * NudgeCodeOfWordAt computes that value by way of seconds, then goes through SetCodeOfWordAt. The
 * text itself is not changed here: the caller gets the edit to apply, and offsets found before it
 * may no longer fit afterwards.
 */
#include "library/lyric_timing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "songinfo/time_code.h"

namespace melodeck {

namespace {

bool IsBlankByte(char c) { return c == '\r' || c == '\n' || c == '\t' || c == ' '; }

// A "{" with three bytes behind it; the reader of the player takes any such.
std::optional<CodeInText> CodeAt(std::string_view text, size_t offset) {
  if (offset + kTimeCodeLength > text.size() || text[offset] != '{') return std::nullopt;
  return CodeInText{offset, std::min(CodeValue(text[offset + 1], text[offset + 2]), kTimeCodeSteps)};
}

double ValueSeconds(int value, double songSeconds) { return value * songSeconds / kTimeCodeSteps; }

// Needs songSeconds above 0, which the callers check. 30 s of a 240 s song is 480.5 steps and
// rounds to 481. The clamp comes before the cast because a double too large for int must not be
// converted.
int NearestValue(double seconds, double songSeconds) {
  const double value = std::round(seconds / songSeconds * kTimeCodeSteps);
  return static_cast<int>(std::clamp(value, 0.0, static_cast<double>(kTimeCodeSteps)));
}

}  // namespace

std::optional<CodeInText> CodeOfWordAt(std::string_view text, size_t caret, const LeadByteRule& rule) {
  caret = UnitStart(text, std::min(caret, text.size()), rule);
  if (caret < text.size() && IsBlankByte(text[caret])) return std::nullopt;
  size_t start = caret;
  while (start > 0 && !IsBlankByte(text[start - 1])) --start;
  // The walk back looks at single bytes and can stop inside a code that holds a blank byte;
  // UnitStart then returns to its brace.
  start = UnitStart(text, start, rule);
  std::optional<CodeInText> last_before;
  std::optional<CodeInText> first;
  for (size_t at = start; at < text.size() && !IsBlankByte(text[at]);) {
    if (const auto code = CodeAt(text, at)) {
      if (!first) first = code;
      // In "{01}la{02}na" a caret at 5 keeps the code at 0; from 6 on, the code at 6 wins.
      if (at <= caret) last_before = code;
      at += kTimeCodeLength;
    } else {
      at += std::max<size_t>(1, CharacterLength(text, at, rule));
    }
  }
  return last_before ? last_before : first;
}

std::string CodeSongTime(int value, double songSeconds) {
  if (!(songSeconds > 0)) return "--:--.--";
  // Rounding to whole hundredths first lets the carry reach the minutes: 59.999 s becomes 6000 and
  // shows as 01:00.00.
  const long long hundredths = std::llround(ValueSeconds(std::clamp(value, 0, kTimeCodeSteps), songSeconds) * 100);
  char shown[32];
  std::snprintf(shown, sizeof shown, "%02lld:%02lld.%02lld", hundredths / 6000, hundredths / 100 % 60,
                hundredths % 100);
  return shown;
}

std::optional<int> ParseSongTime(std::string_view text, double songSeconds) {
  if (!(songSeconds > 0)) return std::nullopt;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  long long minutes = 0;
  const size_t colon = text.find(':');
  auto digits = [](std::string_view part, long long& out) {
    // At most six digits keep the sums far from overflow. An empty part fails, so ".5" and "1."
    // are both refused.
    if (part.empty() || part.size() > 6) return false;
    out = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
      out = out * 10 + (c - '0');
    }
    return true;
  };
  if (colon != std::string_view::npos) {
    if (!digits(text.substr(0, colon), minutes)) return std::nullopt;
    text.remove_prefix(colon + 1);
  }
  const size_t dot = text.find('.');
  long long seconds = 0;
  if (!digits(text.substr(0, dot), seconds)) return std::nullopt;
  // Seconds must stay below 60 only behind a minute part: "90" is read as 90 s, "1:90" is refused.
  if (colon != std::string_view::npos && seconds >= 60) return std::nullopt;
  double fraction = 0;
  if (dot != std::string_view::npos) {
    const std::string_view part = text.substr(dot + 1);
    long long value = 0;
    if (!digits(part, value)) return std::nullopt;
    fraction = value / std::pow(10.0, static_cast<double>(part.size()));
  }
  const double total = static_cast<double>(minutes * 60 + seconds) + fraction;
  // A hundredth of slack: the shown end of a song may round up.
  if (total > songSeconds + 0.005) return std::nullopt;
  return NearestValue(total, songSeconds);
}

std::string CodeTextOfValue(int value) {
  value = std::clamp(value, 0, kTimeCodeSteps);
  // Two base-62 digits: 100 takes the digits at 1 and 38, since 1 * 62 + 38 = 100.
  return std::string{'{', kTimeCodeDigits[value / 62], kTimeCodeDigits[value % 62], '}'};
}

LyricCommandResult SetCodeOfWordAt(std::string_view text, LyricSelection selection, int value,
                                   const LeadByteRule& rule) {
  LyricCommandResult result;
  result.Selection = selection;
  const std::optional<CodeInText> code = CodeOfWordAt(text, selection.Start, rule);
  if (!code) return result;
  const std::string replacement = CodeTextOfValue(value);
  if (text.substr(code->Offset, kTimeCodeLength) == replacement) return result;
  result.Edit = LyricReplacement{code->Offset, code->Offset + kTimeCodeLength, replacement};
  return result;
}

LyricCommandResult NudgeCodeOfWordAt(std::string_view text, LyricSelection selection, double seconds,
                                     double songSeconds, const LeadByteRule& rule) {
  const std::optional<CodeInText> code = CodeOfWordAt(text, selection.Start, rule);
  if (!code || !(songSeconds > 0) || seconds == 0) return {std::nullopt, selection};
  int value = NearestValue(ValueSeconds(code->Value, songSeconds) + seconds, songSeconds);
  // A step in a 240 s song is about 0.062 s, so a nudge of 0.01 s rounds back to the old value and
  // is pushed one step on. At either end of the song the clamp below takes that step back.
  if (value == code->Value) value += seconds > 0 ? 1 : -1;
  return SetCodeOfWordAt(text, selection, std::clamp(value, 0, kTimeCodeSteps), rule);
}

double LineReplayPosition(std::string_view text, size_t caret) {
  caret = std::min(caret, text.size());
  size_t line_start = caret;
  while (line_start > 0 && text[line_start - 1] != '\n') --line_start;
  size_t line_end = text.find('\n', caret);
  if (line_end == std::string_view::npos) line_end = text.size();
  std::optional<int> before;
  // The scan starts at the beginning of the text because the fallback is the last code before the
  // line; the first code within the line ends it.
  for (size_t at = 0; at < line_end; ++at) {
    const auto code = CodeAt(text, at);
    if (!code) continue;
    if (at >= line_start) return static_cast<double>(code->Value) / kTimeCodeSteps;
    before = code->Value;
    at += kTimeCodeLength - 1;
  }
  return before ? static_cast<double>(*before) / kTimeCodeSteps : 0.0;
}

double SeekedPosition(double position, double seconds, double songSeconds) {
  // Without a known length the seconds cannot become a fraction, so the position is only held to
  // its range.
  if (!(songSeconds > 0)) return std::clamp(position, 0.0, 1.0);
  return std::clamp(position + seconds / songSeconds, 0.0, 1.0);
}

}  // namespace melodeck
