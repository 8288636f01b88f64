// Fuzzes the Ogg Vorbis path: page splitting into links, stb_vorbis decoding,
// format changes between links, the fold to stereo and seeking. The fuzz
// build skips page checksums so that mutated pages reach the decoder.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/decode/fuzz/fuzz_input.h"

using namespace melodeck::decode;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzDecoder fuzz = OpenFuzzInput(data, size, Container::kOggVorbis);
  if (!fuzz.decoder) return 0;
  AudioDecoder* decoder = fuzz.decoder.get();
  const uint8_t a = fuzz.control;
  std::vector<float> out(2 * 1000);
  for (int round = 0; round < 2; ++round) {
    size_t total = 0;
    for (;;) {
      const int channels = decoder->Info().channels;
      if (channels < 1 || channels > 2) __builtin_trap();
      const size_t n = decoder->Decode(out.data(), 1000);
      if (n == 0) break;
      total += n;
      if (total > (1u << 20)) break;
    }
    decoder->Seek(int64_t(a >> 1) * 97);
  }
  return 0;
}
