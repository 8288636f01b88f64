// Fuzzes the whole-file layer (tags, Xing/LAME/VBRI headers, sync search,
// gapless trimming, seeking), then the decoder tool's path from the file to a
// written WAV file. The first two bytes pick options, the decode chunk size, a seek
// target and the tool's sample format.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/decode/audio_decoder.h"
#include "engine/decode/tool/decode_to_wav.h"

using namespace melodeck::decode;

namespace {

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// As melodeck-decode turns a file into a WAV file (the kind sniffed from the bytes,
// a seek for --start): the header must describe exactly the samples after it.
void ToolPath(const std::vector<uint8_t>& bytes, const DecodeOptions& options, int64_t start, bool as_float) {
  auto source = std::make_unique<MemoryByteSource>(bytes.data(), bytes.size());
  const Container container = SniffContainer(*source);
  std::string error;
  auto decoder = OpenDecoder(std::move(source), container, options, &error);
  if (!decoder) return;
  if (start > 0 && !decoder->Seek(start)) return;
  MemoryWavSink sink(size_t(1) << 22);
  DecodeToWav(*decoder, as_float, sink);
  const std::vector<uint8_t>& wav = sink.bytes();
  if (wav.size() < kWavHeaderSize) __builtin_trap();
  const uint32_t data = Le32(&wav[40]);
  if (data != wav.size() - kWavHeaderSize || Le32(&wav[4]) != data + 36) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t a = data[0], b = data[1];
  DecodeOptions options;
  options.mono = (a & 1) != 0;
  options.half_rate = (a & 2) != 0;
  const size_t chunk = size_t(b % 64) * 37 + 1;
  std::vector<uint8_t> bytes(data + 2, data + size);
  ToolPath(bytes, options, (b & 0x80) ? int64_t(a >> 3) * 1000 : 0, (b & 0x40) != 0);
  const Container container = (a & 4) ? Container::kWav : Container::kMpeg;
  std::string error;
  auto decoder = OpenDecoder(std::make_unique<MemoryByteSource>(bytes.data(), bytes.size()), container, options, &error);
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
