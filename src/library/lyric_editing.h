// The lyric editor's commands over the editable box's text. Positions are byte
// offsets; every line ends with CR LF. A time code is "{" and the three bytes
// after it; a double-byte character (lead byte and the byte after it) is never
// split, and neither is a code: a position inside one counts as its start.
// The commands decide; the window carries out the edit and the selection, so
// only the replaced range changes and the box keeps its scroll and undo.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "library/lead_bytes.h"
#include "songinfo/music_information.h"

namespace melodeck {

struct LyricSelection {
  size_t Start = 0;
  size_t End = 0;  // one past the last selected byte; End == Start is a caret
  bool operator==(const LyricSelection&) const = default;
};

// Old bytes [Begin, End) of the text are replaced by Replacement.
struct LyricReplacement {
  size_t Begin = 0;
  size_t End = 0;
  std::string Replacement;
  bool operator==(const LyricReplacement&) const = default;
};

// What a command asks of the box: an optional edit, then the new selection
// (in the edited text).
struct LyricCommandResult {
  std::optional<LyricReplacement> Edit;
  LyricSelection Selection;
};

enum class LyricStep { kWord, kCharacter };

// The character at start selected, with the code (or codes) in front of it
// when one starts there; a caret at the end of the text.
LyricSelection SelectCharacterAt(std::string_view text, size_t start, const LeadByteRule& rule);
// The start of the code or double-byte character holding offset (offset itself
// when it starts one); offsets past the end give the end.
size_t UnitStart(std::string_view text, size_t offset, const LeadByteRule& rule);

// "->", "<-", ">>", "<<": the selection after the move. An empty text (and
// "<-" at the start) leaves the selection as it is.
LyricSelection NextCharacter(std::string_view text, LyricSelection selection, const LeadByteRule& rule);
LyricSelection PreviousCharacter(std::string_view text, LyricSelection selection, const LeadByteRule& rule);
LyricSelection NextWord(std::string_view text, LyricSelection selection, const LeadByteRule& rule);
LyricSelection PreviousWord(std::string_view text, LyricSelection selection, const LeadByteRule& rule);

// "wtc" / "ctc": the code of position (a fraction of the song) goes in front
// of the character at the selection start, replacing a code already there,
// then the next word or character is selected. No edit is asked for (and the
// selection stays) when no text follows (an empty lyric, the caret at the end)
// or when the text would grow past maxBytes.
LyricCommandResult PutTimeCode(std::string_view text, LyricSelection selection, double position, LyricStep step,
                               const LeadByteRule& rule, size_t maxBytes = kMaxLyricText);
// "clear tc": every code starting inside the selection is removed; the
// selection keeps its start and shrinks by the removed bytes. No edit for an
// empty selection or one holding no code.
LyricCommandResult ClearTimeCodes(std::string_view text, LyricSelection selection, const LeadByteRule& rule);

// The text after an edit.
std::string ApplyLyricEdit(std::string_view text, const LyricReplacement& edit);

// The box counts a double-byte character as one position: conversions between
// its positions and byte offsets (held to the text).
size_t ByteOffsetOfPosition(std::string_view text, size_t position, const LeadByteRule& rule);
size_t PositionOfByteOffset(std::string_view text, size_t offset, const LeadByteRule& rule);

}  // namespace melodeck
