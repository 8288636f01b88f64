// The timing side of the lyric editor: the time of the word at the caret as
// song time, typed back into the code it came from, nudged, and where a line
// starts for a replay. Codes stay fractions of the song (a step of 1/3844), so
// song time is the fraction times the song's length, at any playing speed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "library/lead_bytes.h"
#include "library/lyric_editing.h"

namespace melodeck {

// A code in the text: the offset of its "{" and its value, 0 to 3844.
struct CodeInText {
  size_t Offset = 0;
  int Value = 0;
  bool operator==(const CodeInText&) const = default;
};

// The code timing the word at the caret (the selection's start): the last
// code of that word at or before the caret, else the word's first code.
// nullopt when the word holds none.
std::optional<CodeInText> CodeOfWordAt(std::string_view text, size_t caret, const LeadByteRule& rule);

// "mm:ss.cc" of a code value in a song of songSeconds, rounded to hundredths;
// minutes grow past two digits when they must. "--:--.--" when the length is
// unknown (0 or less).
std::string CodeSongTime(int value, double songSeconds);
// A typed song time ("m:ss.cc", "m:ss" or "ss.cc", blanks around allowed) as
// the nearest code value; nullopt when it is no time or lies past the song.
std::optional<int> ParseSongTime(std::string_view text, double songSeconds);

// The four characters of a code value (held to 0 ... 3844).
std::string CodeTextOfValue(int value);

// The code of the word at the caret replaced by `value`; the selection stays.
// No edit when the word has no code or the value is already there.
LyricCommandResult SetCodeOfWordAt(std::string_view text, LyricSelection selection, int value,
                                   const LeadByteRule& rule);
// The same code moved by `seconds` of song time (held to the song's ends); a
// move smaller than one code step still moves by one step.
LyricCommandResult NudgeCodeOfWordAt(std::string_view text, LyricSelection selection, double seconds,
                                     double songSeconds, const LeadByteRule& rule);

// Where a replay of the caret's line starts, as a fraction of the song: the
// line's first code, else the last code before the line, else the start.
double LineReplayPosition(std::string_view text, size_t caret);

// A seek by `seconds` from `position` (fractions), held to the song.
double SeekedPosition(double position, double seconds, double songSeconds);

}  // namespace melodeck
