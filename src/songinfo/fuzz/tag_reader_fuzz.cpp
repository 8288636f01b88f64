// The .MP3/.MP2 tag and lyric block reader over arbitrary file bytes; fields an
// ID3v2 tag fills may run to the limits of the record.
#include <cstddef>
#include <cstdint>

#include "songinfo/music_information.h"
#include "songinfo/time_code.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  melodeck::MemorySource source(data, size);
  melodeck::tagMusicInformation info;
  melodeck::ReadTagInformation(info, "C:\\Music\\fuzz.mp3", &source);
  for (const std::string* field : {&info.Artist, &info.Album, &info.Genre}) {
    if (field->size() > melodeck::kMaxFieldText) __builtin_trap();
  }
  if (info.Title.size() > melodeck::kMaxFieldText && info.Title != info.FileName) __builtin_trap();
  if (info.LyricText.size() > melodeck::kMaxLyricText) __builtin_trap();
  if (melodeck::LineTable(info.LyricText, 100000).size() > melodeck::kMaxLyricLines + 1) __builtin_trap();
  return 0;
}
