// The LRC reader over arbitrary file bytes, and the writer over what it read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "songinfo/lrc.h"
#include "songinfo/music_information.h"
#include "songinfo/time_code.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const melodeck::CodePage& codePage = melodeck::Windows1252Table();
  melodeck::LrcLyric lrc = melodeck::ReadLrc(bytes, 123.4, codePage);
  if (lrc.Lyric.size() > melodeck::kMaxLyricText) __builtin_trap();
  if (melodeck::LineTable(lrc.Lyric, 100000).size() > melodeck::kMaxLyricLines + 1) __builtin_trap();
  std::string written = melodeck::WriteLrc(lrc.Lyric, 123.4);
  // What was written reads back as well formed as before.
  melodeck::LrcLyric again = melodeck::ReadLrc(written, 123.4, codePage);
  if (again.Lyric.size() > melodeck::kMaxLyricText) __builtin_trap();
  melodeck::WriteLrc(bytes, 0.5);
  return 0;
}
