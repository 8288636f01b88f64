/*
 * Builds WAV headers and whole 16-bit files in memory, byte by byte in little-endian order.
 * MaxWavDataBytes sets how much data the 32-bit size fields can describe, and both header builders
 * cut the stated length to fit it instead of letting a field wrap. The extensible header starts
 * from the plain one and replaces what differs. WriteWavFile saves what MakeWavFile builds.
 */
#include "engine/decode/wav_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace melodeck::decode {
namespace {

constexpr uint64_t kMaxField = 0xFFFFFFFFu;
// The RIFF size counts the header after its first eight bytes, then the data.
constexpr uint64_t kRiffOverhead = kWavHeaderSize - 8;

void PutLe(WavHeader& h, size_t at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) h[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// Sample bits are rounded up to whole bytes, so 20-bit stereo has a block of 6.
uint64_t BlockAlign(const WavFormat& f) { return uint64_t(f.channels) * ((uint64_t(f.bits_per_sample) + 7) / 8); }

}  // namespace

uint64_t MaxWavDataBytes(const WavFormat& format) {
  const uint64_t room = kMaxField - kRiffOverhead;
  // A format with no channels or no bits has a block of 0; using 1 instead avoids a remainder by
  // zero.
  const uint64_t block = std::max<uint64_t>(BlockAlign(format), 1);
  // Rounds down to whole frames: 4294967259 bytes of room with a block of 4 gives 4294967256.
  return room - room % block;
}

WavHeader MakeWavHeader(const WavFormat& format, uint64_t data_bytes) {
  const uint64_t data = std::min(data_bytes, MaxWavDataBytes(format));
  const uint64_t block = BlockAlign(format);
  WavHeader h{};
  std::memcpy(&h[0], "RIFF", 4);
  PutLe(h, 4, kRiffOverhead + data, 4);
  std::memcpy(&h[8], "WAVEfmt ", 8);
  PutLe(h, 16, 16, 4);
  PutLe(h, 20, format.is_float ? 3 : 1, 2);
  PutLe(h, 22, format.channels, 2);
  PutLe(h, 24, format.rate, 4);
  // The product is made in 64 bits and then capped, so a huge rate gives the largest field value,
  // not a wrapped one.
  PutLe(h, 28, std::min(uint64_t(format.rate) * block, kMaxField), 4);
  PutLe(h, 32, std::min<uint64_t>(block, 0xFFFF), 2);
  PutLe(h, 34, format.bits_per_sample, 2);
  std::memcpy(&h[36], "data", 4);
  PutLe(h, 40, data, 4);
  return h;
}

std::vector<uint8_t> MakeExtensibleWavHeader(const WavFormat& format, int valid_bits, uint32_t channel_mask,
                                             uint64_t data_bytes) {
  constexpr size_t kExtraBytes = 24;  // the fmt chunk grows from 16 to 40 bytes
  const uint64_t max_data = MaxWavDataBytes(format);
  const uint64_t block = BlockAlign(format);
  // Holding back the 24 extra bytes keeps the larger RIFF size below within 32 bits.
  const uint64_t data = std::min(data_bytes, max_data - max_data % std::max<uint64_t>(block, 1) - kExtraBytes);
  const WavHeader plain = MakeWavHeader(format, data);
  // The first 36 bytes end just before the plain data chunk header, which moves to offset 60.
  // Rate, byte rate, block size and sample bits are kept from the plain header.
  std::vector<uint8_t> h(plain.begin(), plain.begin() + 36);
  auto put = [&h](size_t at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) h[at + size_t(i)] = uint8_t(value >> (8 * i));
  };
  put(4, kRiffOverhead + kExtraBytes + data, 4);
  put(16, 40, 4);
  put(20, 0xFFFE, 2);
  static constexpr uint8_t kPcmSubtype[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  h.resize(68);
  // Counts the extension bytes after this field: 2 for valid bits, 4 for the mask and 16 for the
  // subtype.
  put(36, 22, 2);
  put(38, uint64_t(valid_bits), 2);
  put(40, channel_mask, 4);
  std::memcpy(&h[44], kPcmSubtype, 16);
  std::memcpy(&h[60], "data", 4);
  put(64, data, 4);
  return h;
}

std::vector<uint8_t> MakeWavFile(uint32_t rate, int channels, const std::vector<int16_t>& samples) {
  // Fields not set here keep WavFormat's defaults, which must mean 16-bit PCM to match the two
  // bytes written per sample.
  WavFormat format;
  format.rate = rate;
  format.channels = uint16_t(channels);
  const WavHeader header = MakeWavHeader(format, uint64_t(samples.size()) * 2);
  std::vector<uint8_t> file(header.begin(), header.end());
  file.reserve(file.size() + samples.size() * 2);
  for (int16_t s : samples) {
    // The unsigned copy makes the shift plain: -2 is 0xFFFE and is stored as FE FF.
    const auto v = uint16_t(s);
    file.push_back(uint8_t(v));
    file.push_back(uint8_t(v >> 8));
  }
  return file;
}

bool WriteWavFile(const std::string& path, uint32_t rate, int channels, const std::vector<int16_t>& samples) {
  const std::vector<uint8_t> bytes = MakeWavFile(rate, channels, samples);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose runs before the short-write result is looked at, so the file is closed either way and a
  // failed flush also returns false.
  return std::fclose(f) == 0 && whole;
}

}  // namespace melodeck::decode
