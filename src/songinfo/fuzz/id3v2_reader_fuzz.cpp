// The ID3v2 reader and the tag reader's filling from it, over arbitrary file bytes.
#include <cstddef>
#include <cstdint>

#include "songinfo/id3v2.h"
#include "songinfo/lrc.h"
#include "songinfo/music_information.h"

// Runs each input through two routes, the ID3v2 reader alone and then the full tag reader over the
// same source. A broken limit traps, and the fuzzer reports that input as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  melodeck::MemorySource source(data, size);
  const melodeck::CodePage& codePage = melodeck::Windows1252Table();
  melodeck::Id3v2Tag tag = melodeck::ReadId3v2(source, codePage);
  for (const std::string* field : {&tag.Title, &tag.Artist, &tag.Album, &tag.Genre}) {
    if (field->size() > melodeck::kMaxFieldText) __builtin_trap();
  }
  if (tag.BytesRead > melodeck::kMaxId3v2Read + 4096 + 512) __builtin_trap();
  if (!tag.SyncedLyric.empty()) {
    melodeck::LyricCuts cuts;
    // The lyric is converted only if the tag held one; its text must then keep within the same
    // limit as info.LyricText below.
    std::string lyric = melodeck::SyncedLyricToText(tag.SyncedLyric, 0.001, 180, codePage, &cuts);
    if (lyric.size() > melodeck::kMaxLyricText) __builtin_trap();
  }
  melodeck::tagMusicInformation info;
  melodeck::ReadTagInformation(info, "C:\\Music\\fuzz.mp3", &source, codePage);
  // Whatever the bytes hold, the title must not come back empty.
  if (info.LyricText.size() > melodeck::kMaxLyricText || info.Title.empty()) __builtin_trap();
  return 0;
}
