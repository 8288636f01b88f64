// MPEG audio files: tags skipped, Xing/Info/VBRI/LAME headers read, frames
// found and resynchronised, gapless trimming and sample-accurate seeking.
#pragma once

#include <memory>
#include <string>

#include "engine/decode/audio_decoder.h"

namespace melodeck::decode {

std::unique_ptr<AudioDecoder> OpenMpegDecoder(std::unique_ptr<ByteSource> source, const DecodeOptions& options,
                                              std::string* error);

// Where the audio lies between leading and trailing tags: [*begin, *end).
void FindAudioRegion(ByteSource& source, int64_t* begin, int64_t* end);

}  // namespace melodeck::decode
