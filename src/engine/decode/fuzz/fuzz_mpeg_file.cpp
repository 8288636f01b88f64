// Fuzzes the whole-file layer (tags, Xing/LAME/VBRI headers, sync search,
// gapless trimming, seeking). The first two bytes pick options, the decode
// chunk size and a seek target.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/decode/audio_decoder.h"

using namespace melodeck::decode;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t a = data[0], b = data[1];
  DecodeOptions options;
  options.mono = (a & 1) != 0;
  options.half_rate = (a & 2) != 0;
  const size_t chunk = size_t(b % 64) * 37 + 1;
  std::vector<uint8_t> bytes(data + 2, data + size);
  std::string error;
  auto decoder = OpenDecoder(std::make_unique<MemoryByteSource>(bytes.data(), bytes.size()),
                             (a & 4) ? Container::kWav : Container::kMpeg, options, &error);
  if (!decoder) return 0;
  std::vector<float> out(chunk * 2);
  size_t total = 0;
  for (int round = 0; round < 2; ++round) {
    for (;;) {
      const int channels = decoder->Info().channels;
      if (channels < 1 || channels > 2) __builtin_trap();
      const size_t n = decoder->Decode(out.data(), chunk);
      if (n > chunk) __builtin_trap();
      if (n == 0) break;
      total += n;
      if (total > (1u << 21)) break;  // enough: keeps each run short
    }
    if (round == 0 && !decoder->Seek(int64_t(a >> 3) * 1000 + b)) break;
  }
  return 0;
}
