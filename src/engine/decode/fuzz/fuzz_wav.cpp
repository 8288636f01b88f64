// Fuzzes the WAV reader: headers, chunk walking, sample conversion and seeking.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/decode/audio_decoder.h"

using namespace melodeck::decode;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t a = data[0];
  DecodeOptions options;
  options.mono = (a & 1) != 0;
  std::vector<uint8_t> bytes(data + 1, data + size);
  std::string error;
  auto decoder = OpenDecoder(std::make_unique<MemoryByteSource>(bytes.data(), bytes.size()), Container::kWav,
                             options, &error);
  if (!decoder) return 0;
  std::vector<float> out(2 * 333);
  for (int round = 0; round < 2; ++round) {
    size_t total = 0;
    for (;;) {
      const size_t n = decoder->Decode(out.data(), 333);
      if (n == 0) break;
      for (size_t i = 0; i < n * size_t(decoder->Info().channels); ++i)
        if (!(out[i] >= -4.0f && out[i] <= 4.0f)) __builtin_trap();
      total += n;
      if (total > (1u << 20)) break;
    }
    decoder->Seek(a >> 1);
  }
  return 0;
}
