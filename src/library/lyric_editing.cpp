#include "library/lyric_editing.h"

#include <algorithm>

#include "songinfo/time_code.h"

namespace melodeck {

namespace {

bool IsBlankByte(char c) { return c == '\r' || c == '\n' || c == '\t' || c == ' '; }

// A code or one character: the steps in which the text is walked.
size_t UnitLength(std::string_view text, size_t offset, const LeadByteRule& rule) {
  if (offset >= text.size()) return 0;
  if (text[offset] == '{') return std::min(kTimeCodeLength, text.size() - offset);
  return CharacterLength(text, offset, rule);
}

bool IsBlankAt(std::string_view text, size_t offset) { return offset < text.size() && IsBlankByte(text[offset]); }

// Past the word (codes and non-blank characters) that starts at or holds offset.
size_t SkipWord(std::string_view text, size_t offset, const LeadByteRule& rule) {
  while (offset < text.size() && !IsBlankByte(text[offset])) offset += UnitLength(text, offset, rule);
  return offset;
}

size_t SkipBlanks(std::string_view text, size_t offset) {
  while (IsBlankAt(text, offset)) ++offset;
  return offset;
}

// Back from offset (inside or just after a word) to the first byte of that word.
size_t WordStartBefore(std::string_view text, size_t offset) {
  while (offset > 0 && !IsBlankByte(text[offset - 1])) --offset;
  return offset;
}

LyricSelection Held(std::string_view text, LyricSelection selection) {
  selection.Start = std::min(selection.Start, text.size());
  selection.End = std::clamp(selection.End, selection.Start, text.size());
  return selection;
}

}  // namespace

size_t UnitStart(std::string_view text, size_t offset, const LeadByteRule& rule) {
  if (offset >= text.size()) return text.size();
  // Walking from the start is the only sure way to tell a second byte from a
  // lead byte; lyrics are at most a few kilobytes.
  size_t unit = 0;
  while (unit < text.size()) {
    size_t next = unit + UnitLength(text, unit, rule);
    if (next > offset) return unit;
    unit = next;
  }
  return text.size();
}

LyricSelection SelectCharacterAt(std::string_view text, size_t start, const LeadByteRule& rule) {
  start = std::min(start, text.size());
  size_t end = start;
  // Codes standing together (typed or read from a file) all belong to the character.
  while (end < text.size() && text[end] == '{') end += UnitLength(text, end, rule);
  end += CharacterLength(text, end, rule);
  return {start, end};
}

LyricSelection NextCharacter(std::string_view text, LyricSelection selection, const LeadByteRule& rule) {
  if (text.empty()) return selection;
  size_t start = UnitStart(text, Held(text, selection).Start, rule);
  LyricSelection current = SelectCharacterAt(text, start, rule);
  return SelectCharacterAt(text, SkipBlanks(text, current.End), rule);
}

LyricSelection PreviousCharacter(std::string_view text, LyricSelection selection, const LeadByteRule& rule) {
  size_t start = UnitStart(text, Held(text, selection).Start, rule);
  if (text.empty() || start == 0) return selection;
  --start;
  while (start > 0 && IsBlankByte(text[start])) --start;
  start = UnitStart(text, start, rule);
  // The codes in front of the character belong to it.
  while (start >= kTimeCodeLength && text[start - kTimeCodeLength] == '{' &&
      UnitStart(text, start - kTimeCodeLength, rule) == start - kTimeCodeLength) {
    start -= kTimeCodeLength;
  }
  return SelectCharacterAt(text, start, rule);
}

LyricSelection NextWord(std::string_view text, LyricSelection selection, const LeadByteRule& rule) {
  if (text.empty()) return selection;
  size_t start = UnitStart(text, Held(text, selection).Start, rule);
  start = SkipBlanks(text, SkipWord(text, start, rule));
  return {start, SkipWord(text, start, rule)};
}

LyricSelection PreviousWord(std::string_view text, LyricSelection selection, const LeadByteRule& rule) {
  if (text.empty()) return selection;
  size_t start = UnitStart(text, Held(text, selection).Start, rule);
  // The word the start stands in or just after; from a blank, the word before it.
  size_t current = IsBlankAt(text, start) ? start : WordStartBefore(text, start);
  size_t previousEnd = current;
  while (previousEnd > 0 && IsBlankByte(text[previousEnd - 1])) --previousEnd;
  if (previousEnd == 0) {
    // No word before this one: the first word of the text.
    size_t first = SkipBlanks(text, 0);
    return {first, SkipWord(text, first, rule)};
  }
  size_t previousStart = UnitStart(text, WordStartBefore(text, previousEnd), rule);
  return {previousStart, SkipWord(text, previousStart, rule)};
}

LyricCommandResult PutTimeCode(std::string_view text, LyricSelection selection, double position, LyricStep step,
                               const LeadByteRule& rule, size_t maxBytes) {
  LyricCommandResult result;
  size_t at = UnitStart(text, Held(text, selection).Start, rule);
  size_t replacedEnd = at < text.size() && text[at] == '{' ? at + UnitLength(text, at, rule) : at;
  std::string code = EncodeTimeCode(position);
  // A code marks the text after it: with none there (an empty lyric, the caret
  // at the end) it would only pile up.
  bool nothingToMark = replacedEnd >= text.size();
  if (nothingToMark || text.size() - (replacedEnd - at) + code.size() > maxBytes) {
    result.Selection = selection;
    return result;
  }
  LyricReplacement edit{at, replacedEnd, code};
  std::string edited = ApplyLyricEdit(text, edit);
  LyricSelection onCode{at, at};
  result.Selection = step == LyricStep::kWord ? NextWord(edited, onCode, rule) : NextCharacter(edited, onCode, rule);
  result.Edit = std::move(edit);
  return result;
}

LyricCommandResult ClearTimeCodes(std::string_view text, LyricSelection selection, const LeadByteRule& rule) {
  LyricCommandResult result;
  LyricSelection held = Held(text, selection);
  result.Selection = selection;
  if (held.End == held.Start) return result;
  size_t begin = UnitStart(text, held.Start, rule);
  // The walk ends after the unit holding the selection's last byte, so a code
  // reaching past the end goes whole.
  std::string kept;
  size_t removedBeforeEnd = 0;
  size_t at = begin;
  while (at < held.End) {
    size_t length = UnitLength(text, at, rule);
    if (text[at] == '{') {
      removedBeforeEnd += std::min(at + length, held.End) - at;
    } else {
      kept.append(text.substr(at, length));
    }
    at += length;
  }
  if (kept.size() == at - begin) return result;
  result.Edit = LyricReplacement{begin, at, kept};
  result.Selection = {begin, std::max(begin, held.End - removedBeforeEnd)};
  return result;
}

std::string ApplyLyricEdit(std::string_view text, const LyricReplacement& edit) {
  size_t begin = std::min(edit.Begin, text.size());
  size_t end = std::clamp(edit.End, begin, text.size());
  std::string out;
  out.reserve(text.size() - (end - begin) + edit.Replacement.size());
  out.append(text.substr(0, begin));
  out.append(edit.Replacement);
  out.append(text.substr(end));
  return out;
}

size_t ByteOffsetOfPosition(std::string_view text, size_t position, const LeadByteRule& rule) {
  size_t offset = 0;
  for (size_t i = 0; i < position && offset < text.size(); ++i) offset += CharacterLength(text, offset, rule);
  return offset;
}

size_t PositionOfByteOffset(std::string_view text, size_t offset, const LeadByteRule& rule) {
  size_t position = 0;
  for (size_t at = 0; at < offset && at < text.size(); at += CharacterLength(text, at, rule)) ++position;
  return position;
}

}  // namespace melodeck
