// The decoder fuzz targets' common start: the input's first byte chooses the
// options and the seek target, the rest is the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/decode/audio_decoder.h"

namespace melodeck::decode {

struct FuzzDecoder {
  uint8_t control = 0;
  std::vector<uint8_t> bytes;  // outlives the decoder that reads it
  std::unique_ptr<AudioDecoder> decoder;
};

inline FuzzDecoder OpenFuzzInput(const uint8_t* data, size_t size, Container container) {
  FuzzDecoder fuzz;
  if (size < 1) return fuzz;
  fuzz.control = data[0];
  fuzz.bytes.assign(data + 1, data + size);
  DecodeOptions options;
  options.mono = (fuzz.control & 1) != 0;
  std::string error;
  fuzz.decoder = OpenDecoder(std::make_unique<MemoryByteSource>(fuzz.bytes.data(), fuzz.bytes.size()), container,
                             options, &error);
  return fuzz;
}

}  // namespace melodeck::decode
