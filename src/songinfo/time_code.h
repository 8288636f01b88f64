// Time codes inside lyric texts: "{", two digits of base 62 (plus "~" for the
// end), "}". A code holds the play position as a fraction of the song in steps
// of 1/3844, so a lyric stays in step at any playing speed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace melodeck {

constexpr int kTimeCodeSteps = 3844;  // 62 * 62
constexpr size_t kTimeCodeLength = 4;
constexpr size_t kMaxLyricLines = 255;
constexpr size_t kMaxLyricLineBytes = 255;  // including the line end

// "0"..."9", "A"..."Z", "a"..."z", "~": values 0 to 62, character codes rising.
extern const char kTimeCodeDigits[];

struct TimeCode {
  char First;
  char Second;
  int Value() const;
  bool operator==(const TimeCode&) const = default;
};

// p outside 0...1 (or not a number) is held to the nearest end of the song.
std::string EncodeTimeCode(double position);
TimeCode PositionCode(double position);
// A digit outside the digit list counts as 0.
int DigitValue(char digit);
int CodeValue(char first, char second);
double CodeToSeconds(int value, double songSeconds);
// A code is reached when it is not later than the position (compared digit by digit).
bool IsCodeReached(TimeCode code, double position);

// Every "{" takes itself and the three characters after it away.
std::string StripTimeCodes(std::string_view text);
// Offset up to which text counts as sung: the "{" of the first unreached code,
// the end when every code is reached, 0 when the text holds no code.
size_t HighlightBoundary(std::string_view text, double position);
// The last code before the n-th (1-based) visible character of a raw line.
std::optional<TimeCode> CodeBeforeCharacter(std::string_view line, int visibleCount);
// Start offset of each line (lines end with their line feed), then the end of
// the last line. At most maxLines lines; text after them is left out.
std::vector<size_t> LineTable(std::string_view text, size_t maxLines = kMaxLyricLines);
// CR, LF, TAB and blanks only.
bool IsBlankLine(std::string_view line);

// Puts the code of position at offset (a code already starting there is
// replaced). Returns the offset just after the inserted code.
size_t InsertTimeCode(std::string& text, size_t offset, double position);
// Removes every code starting inside [begin, end). Returns the moved end.
size_t RemoveTimeCodes(std::string& text, size_t begin, size_t end);

}  // namespace melodeck
