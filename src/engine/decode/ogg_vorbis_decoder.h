// Ogg Vorbis files, decoded by stb_vorbis: one logical stream after another
// for chained files (each link may bring its own rate and channel count),
// lengths from the last granule position of each link, sample-exact seeking.
// Portable: no Win32 here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "engine/decode/audio_decoder.h"

namespace melodeck::decode {

// The most a file may hold: it is read into memory whole.
inline constexpr int64_t kMaxOggVorbisFileBytes = int64_t(1) << 30;

// True when the bytes begin with an Ogg page whose first packet is a Vorbis
// identification header (at most the first 27 + 255 + 7 bytes are looked at).
inline bool StartsOggVorbis(const uint8_t* head, size_t size) {
  if (size < 27 || std::memcmp(head, "OggS", 4) != 0 || !(head[5] & 2)) return false;
  const size_t body = 27 + size_t(head[26]);
  return size >= body + 7 && head[body] == 1 && std::memcmp(head + body + 1, "vorbis", 6) == 0;
}

std::unique_ptr<AudioDecoder> OpenOggVorbisDecoder(std::unique_ptr<ByteSource> source, const DecodeOptions& options,
                                                   std::string* error);

}  // namespace melodeck::decode
