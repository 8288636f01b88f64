// The .VQF header reader over arbitrary file bytes.
#include <cstddef>
#include <cstdint>

#include "songinfo/music_information.h"

// Presents the input as an in-memory file and traps when title or artist exceeds 255 bytes or the
// file type is not 5.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  melodeck::MemorySource source(data, size);
  melodeck::tagMusicInformation info;
  melodeck::ReadVqfInformation(info, "fuzz.vqf", &source);
  if (info.Title.size() > 255 || info.Artist.size() > 255 || info.FileType != 5) __builtin_trap();
  return 0;
}
