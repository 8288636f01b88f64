// RIFF/WAVE files: PCM 8/16/24/32-bit, 32/64-bit float, WAVE_FORMAT_EXTENSIBLE.
#pragma once

#include <memory>
#include <string>

#include "engine/decode/audio_decoder.h"

namespace melodeck::decode {

std::unique_ptr<AudioDecoder> OpenWavDecoder(std::unique_ptr<ByteSource> source, const DecodeOptions& options,
                                             std::string* error);

}  // namespace melodeck::decode
