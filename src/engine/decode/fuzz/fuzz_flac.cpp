// Fuzzes the FLAC decoder: metadata walking, frame sync, subframes, damage
// handling, length scanning and seeking, through both output paths.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/decode/fuzz/fuzz_input.h"

using namespace melodeck::decode;

// Plays the input three times, with native output in the middle round, and traps when a round
// returns more frames than the stated length.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzDecoder fuzz = OpenFuzzInput(data, size, Container::kFlac);
  if (!fuzz.decoder) return 0;
  AudioDecoder* decoder = fuzz.decoder.get();
  const uint8_t a = fuzz.control;
  const StreamInfo info = decoder->Info();
  if (info.channels < 1 || info.channels > 2 || info.source_channels < 1 || info.source_channels > 8)
    __builtin_trap();
  // Room for 333 frames of up to 2 output channels, and below of up to 8 source channels.
  std::vector<float> out(2 * 333);
  std::vector<int32_t> native(8 * 333);
  for (int round = 0; round < 3; ++round) {
    size_t total = 0;
    for (;;) {
      size_t n;
      if (round == 1) {
        n = decoder->DecodeNative(native.data(), 333);
      } else {
        n = decoder->Decode(out.data(), 333);
        // The negated test also catches NaN, which fails both comparisons.
        for (size_t i = 0; i < n * size_t(info.channels); ++i)
          if (!(out[i] >= -4.0f && out[i] <= 4.0f)) __builtin_trap();
      }
      if (n == 0) break;
      total += n;
      if (info.length_frames >= 0 && int64_t(total) > info.length_frames) __builtin_trap();
      if (total > (1u << 20)) break;
    }
    // Round 0 rewinds to the start; round 1 seeks to at most 127 * 97 = 12319.
    decoder->Seek(int64_t(a >> 1) * 97 * round);
  }
  return 0;
}
