// The .MP3/.MP2 tag and lyric block reader over arbitrary file bytes.
#include <cstddef>
#include <cstdint>

#include "songinfo/music_information.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  melodeck::MemorySource source(data, size);
  melodeck::tagMusicInformation info;
  melodeck::ReadTagInformation(info, "C:\\Music\\fuzz.mp3", &source);
  if (info.Artist.size() > 30 || info.Genre.size() > 24) __builtin_trap();
  if (info.LyricText.size() > melodeck::kMaxLyricText || info.LyricText.size() + 256 > size + 0u) {
    if (!info.LyricText.empty()) __builtin_trap();
  }
  return 0;
}
