// Fuzzes the WAV reader: headers, chunk walking, sample conversion and seeking.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/decode/fuzz/fuzz_input.h"

using namespace melodeck::decode;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzDecoder fuzz = OpenFuzzInput(data, size, Container::kWav);
  if (!fuzz.decoder) return 0;
  AudioDecoder* decoder = fuzz.decoder.get();
  const uint8_t a = fuzz.control;
  std::vector<float> out(2 * 333);
  for (int round = 0; round < 2; ++round) {
    size_t total = 0;
    for (;;) {
      const size_t n = decoder->Decode(out.data(), 333);
      if (n == 0) break;
      // Decode counts samples per channel, so n times the channel count covers every float
      // written; the negated range test also traps on NaN, which fails both comparisons.
      for (size_t i = 0; i < n * size_t(decoder->Info().channels); ++i)
        if (!(out[i] >= -4.0f && out[i] <= 4.0f)) __builtin_trap();
      total += n;
      if (total > (1u << 20)) break;
    }
    // Bit 0 already chose mono, so the other seven give a target of 0 to 127: control 11 seeks to
    // 5.
    decoder->Seek(a >> 1);
  }
  return 0;
}
