// The .SH reader over arbitrary file bytes.
#include <cstddef>
#include <cstdint>

#include "songinfo/music_information.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  melodeck::MemorySource source(data, size);
  melodeck::tagMusicInformation info;
  melodeck::ReadProblem problem;
  melodeck::ReadShInformation(info, "C:\\Music\\fuzz.sh", &source, &problem);
  if (info.Title.size() > melodeck::kMaxFieldText && info.Title != info.FileName) __builtin_trap();
  if (info.LyricText.size() > melodeck::kMaxLyricText) __builtin_trap();
  // Whatever was read must survive being written as text and read again.
  melodeck::tagMusicInformation again;
  std::string text = melodeck::BuildInformationText(info);
  if (text.size() <= melodeck::kMaxInformationText && !problem.BadNumber &&
      info.LyricText.find("LYRICEND") == std::string::npos) {
    melodeck::ParseInformationText(text, again);
    if (again.LyricText != info.LyricText) __builtin_trap();
  }
  return 0;
}
