// Lyrics from outside the player's own files: LRC files (line stamps, word
// stamps of Enhanced LRC, [offset:], [ti:] [ar:] [al:]) and the synchronised
// lyric frames of ID3v2 tags, turned into time-coded lyric text, and a lyric
// written out again as Enhanced LRC. Times become fractions of the song's exact
// length, so the lyric stays in step at any speed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "songinfo/code_page.h"
#include "songinfo/id3v2.h"

namespace melodeck {

// What had to go so that a lyric keeps to the limits of the lyric view.
struct LyricCuts {
  bool Lines = false;      // more than kMaxLyricLines lines
  bool LineBytes = false;  // a line over kMaxLyricLineBytes bytes (its end was cut)
  bool TotalBytes = false; // more than kMaxLyricText bytes in all
  bool Any() const { return Lines || LineBytes || TotalBytes; }
};

// The status text for a cut lyric; empty when nothing was cut.
std::string LyricCutMessage(const LyricCuts& cuts);

// Plain text taken in as a lyric: CR LF line ends, "{" and "}" become "(" and ")"
// (a "{" would start a time code), other controls but TAB become blanks.
std::string ImportedLyricText(std::string_view text);

// Cuts a lyric to kMaxLyricLines lines, kMaxLyricLineBytes bytes a line
// (line end included; never inside a double-byte character or a time code) and
// kMaxLyricText bytes in all, dropping whole lines at the end.
LyricCuts FitLyricToLimits(std::string* lyric, const CodePage& codePage);

struct LrcLyric {
  std::string Title;   // [ti:]
  std::string Artist;  // [ar:]
  std::string Album;   // [al:]
  std::string Lyric;   // time-coded, CR LF between lines; empty without stamped lines
  LyricCuts Cuts;
};

// An LRC file's bytes (UTF-8 with or without byte-order mark, UTF-16 with one,
// else the system code page) read against a song of songSeconds.
LrcLyric ReadLrc(std::string_view bytes, double songSeconds, const CodePage& codePage);

struct LrcHeader {
  std::string Title;
  std::string Artist;
  std::string Album;
};

// Enhanced LRC of a time-coded lyric: each line stamped with its first code,
// its other codes as word stamps; a line without codes takes the time of the
// line before. Bytes stay in the system code page; lines end in CR LF.
std::string WriteLrc(std::string_view lyric, double songSeconds, const LrcHeader& header = {});

// A synchronised lyric frame in time codes. secondsPerStamp is 0.001 for
// millisecond stamps or the length of one MPEG frame.
std::string SyncedLyricToText(const std::vector<SyncedText>& lines, double secondsPerStamp, double songSeconds,
                              const CodePage& codePage, LyricCuts* cuts);
// The same frame as plain text, for when the song's length is not yet known.
std::string SyncedLyricPlainText(const std::vector<SyncedText>& lines);

}  // namespace melodeck
