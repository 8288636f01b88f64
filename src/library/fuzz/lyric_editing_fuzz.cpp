// The lyric commands on any text and selection, in a single-byte and a
// double-byte code page: selections stay inside the text and on whole
// characters, and an edit touches only the range it names.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "library/lyric_editing.h"
#include "library/lyric_timing.h"
#include "library/tests/code_page_tables.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void CheckSelection(std::string_view text, melodeck::LyricSelection selection, const melodeck::LeadByteRule& rule) {
  Check(selection.Start <= selection.End && selection.End <= text.size());
  Check(melodeck::UnitStart(text, selection.Start, rule) == selection.Start);
}

void CheckResult(std::string_view text, const melodeck::LyricCommandResult& result,
                 const melodeck::LeadByteRule& rule) {
  if (!result.Edit) return;
  const melodeck::LyricReplacement& edit = *result.Edit;
  Check(edit.Begin <= edit.End && edit.End <= text.size());
  std::string edited = melodeck::ApplyLyricEdit(text, edit);
  Check(edited.size() <= melodeck::kMaxLyricText || edited.size() <= text.size());
  CheckSelection(edited, result.Selection, rule);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  static const melodeck::SingleByteRule single;
  static const melodeck::code_pages::KoreanLeadBytes korean;
  static const melodeck::code_pages::JapaneseLeadBytes japanese;
  const melodeck::LeadByteRule& rule = data[0] % 3 == 0 ? static_cast<const melodeck::LeadByteRule&>(single)
                                       : data[0] % 3 == 1 ? static_cast<const melodeck::LeadByteRule&>(korean)
                                                          : static_cast<const melodeck::LeadByteRule&>(japanese);
  std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);
  // Selections may lie past the end, as a stale one from the box might.
  melodeck::LyricSelection selection{data[1], static_cast<size_t>(data[1]) + data[2] % 16};
  double position = data[2] / 255.0;

  for (auto move : {melodeck::NextCharacter, melodeck::PreviousCharacter, melodeck::NextWord, melodeck::PreviousWord}) {
    melodeck::LyricSelection moved = move(text, selection, rule);
    if (!(moved == selection)) CheckSelection(text, moved, rule);
  }
  CheckResult(text, melodeck::PutTimeCode(text, selection, position, melodeck::LyricStep::kWord, rule), rule);
  CheckResult(text, melodeck::PutTimeCode(text, selection, position, melodeck::LyricStep::kCharacter, rule), rule);
  melodeck::LyricCommandResult cleared = melodeck::ClearTimeCodes(text, selection, rule);
  CheckResult(text, cleared, rule);
  // In a single-byte code page every "{" of the range starts a code.
  if (cleared.Edit && &rule == &single) Check(cleared.Edit->Replacement.find('{') == std::string::npos);
  // Timing: a nudge or a typed time replaces exactly one whole code.
  const double song = 1 + data[2];
  for (const auto& timed : {melodeck::NudgeCodeOfWordAt(text, selection, 0.05, song, rule),
                            melodeck::NudgeCodeOfWordAt(text, selection, -0.05, song, rule)}) {
    if (!timed.Edit) continue;
    Check(timed.Edit->End == timed.Edit->Begin + 4 && timed.Edit->End <= text.size() && text[timed.Edit->Begin] == '{');
    Check(timed.Edit->Replacement.size() == 4);
  }
  if (const auto code = melodeck::CodeOfWordAt(text, selection.Start, rule)) {
    const std::string shown = melodeck::CodeSongTime(code->Value, song);
    Check(melodeck::ParseSongTime(shown, song).has_value());
  }
  melodeck::ParseSongTime(text.substr(0, 16), song);
  Check(melodeck::LineReplayPosition(text, selection.Start) >= 0.0);
  size_t offset = melodeck::ByteOffsetOfPosition(text, data[1], rule);
  Check(offset <= text.size());
  Check(melodeck::ByteOffsetOfPosition(text, melodeck::PositionOfByteOffset(text, offset, rule), rule) == offset);
  return 0;
}
