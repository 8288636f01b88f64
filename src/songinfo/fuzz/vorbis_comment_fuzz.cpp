// The FLAC and Ogg Vorbis information readers over arbitrary file bytes (the
// first byte picks the kind), and the comment block read, built and read again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "songinfo/music_information.h"
#include "songinfo/vorbis_comment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool flac = (data[0] & 1) != 0;
  melodeck::MemorySource source(data + 1, size - 1);
  melodeck::tagMusicInformation info;
  const int32_t kind = flac ? melodeck::kFileTypeFlac : melodeck::kFileTypeOggVorbis;
  if (melodeck::ReadVorbisTaggedInformation(info, "fuzz", &source, kind, melodeck::Windows1252Table()) == 1) {
    if (info.Title.size() > 255 || info.Artist.size() > 255 || info.Album.size() > 255 || info.Genre.size() > 255 ||
        info.LyricText.size() > melodeck::kMaxLyricText || info.FileType != kind)
      __builtin_trap();
  }
  melodeck::VorbisComments comments, again;
  const std::string_view block(reinterpret_cast<const char*>(data + 1), size - 1);
  if (melodeck::ParseVorbisComments(block, &comments)) {
    if (!melodeck::ParseVorbisComments(melodeck::BuildVorbisComments(comments), &again) ||
        again.Entries != comments.Entries || again.Vendor != comments.Vendor)
      __builtin_trap();
  }
  return 0;
}
