// FLAC files: metadata blocks read or skipped by their length, frames found by
// their sync (after junk or with no metadata at all), damaged frames replaced
// by silence of their length, exact length and sample-exact seeking.
#pragma once

#include <memory>
#include <string>

#include "engine/decode/audio_decoder.h"

namespace melodeck::decode {

std::unique_ptr<AudioDecoder> OpenFlacDecoder(std::unique_ptr<ByteSource> source, const DecodeOptions& options,
                                              std::string* error);

}  // namespace melodeck::decode
