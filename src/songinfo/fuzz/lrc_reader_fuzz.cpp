// The LRC reader over arbitrary file bytes, and the writer over what it read.
// A lyric is held to the limits as it is read: its lines, their bytes and the whole.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "songinfo/lrc.h"
#include "songinfo/music_information.h"
#include "songinfo/time_code.h"

namespace {

void CheckLimits(const melodeck::LrcLyric& lrc) {
  if (lrc.Lyric.size() > melodeck::kMaxLyricText) __builtin_trap();
  std::vector<size_t> lines = melodeck::LineTable(lrc.Lyric, 100000);
  if (lines.size() > melodeck::kMaxLyricLines + 1) __builtin_trap();
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i + 1] - lines[i] > melodeck::kMaxLyricLineBytes) __builtin_trap();
  }
  for (const std::string* field : {&lrc.Title, &lrc.Artist, &lrc.Album}) {
    if (field->size() > melodeck::kMaxFieldText) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const melodeck::CodePage& codePage = melodeck::Windows1252Table();
  melodeck::LrcLyric lrc = melodeck::ReadLrc(bytes, 123.4, codePage);
  CheckLimits(lrc);
  std::string written = melodeck::WriteLrc(lrc.Lyric, 123.4);
  // What was written reads back as well formed as before.
  CheckLimits(melodeck::ReadLrc(written, 123.4, codePage));
  melodeck::WriteLrc(bytes, 0.5);
  return 0;
}
