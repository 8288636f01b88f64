// The .M3U reader on arbitrary file text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "library/playlist.h"
#include "library/win_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const std::string& name : melodeck::ParseM3uText(text)) {
    // A trap aborts the run, so the fuzzer keeps the input that broke a rule. The empty test comes
    // first because front() needs at least one character.
    if (name.empty() || name.size() > melodeck::kMaxM3uName || name.find_first_of("\r\n") != std::string::npos ||
        name.front() == ' ' || name.front() == '#') {
      __builtin_trap();
    }
  }
  melodeck::Playlist list;
  list.SetAutoRead(false);
  list.AppendM3uText(text, "\\\\server\\share\\lists\\fuzz.m3u");
  // Text that yields no entries passes, since only the entries kept are checked.
  for (int i = 0; i < list.Count(); ++i) {
    if (!melodeck::IsSafeSongPath(list.EntryAt(i)->FilePath)) __builtin_trap();
  }
  return 0;
}
