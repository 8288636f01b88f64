// Writing WAV files: the one header writer behind the engine's disk output, the
// decoder tool and the tests' fixtures.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace melodeck::decode {

struct WavFormat {
  uint32_t rate = 44100;
  uint16_t channels = 2;
  uint16_t bits_per_sample = 16;
  bool is_float = false;  // IEEE float samples instead of integer PCM
};

inline constexpr size_t kWavHeaderSize = 44;
using WavHeader = std::array<uint8_t, kWavHeaderSize>;

// The most sample data one WAV file can describe, in whole sample frames.
uint64_t MaxWavDataBytes(const WavFormat& format);

// The 44-byte header of a file holding data_bytes of samples. Every field is
// computed in 64 bits and held to what its 32 bits can say, so no rate or length
// makes it wrap: data beyond MaxWavDataBytes is not described.
WavHeader MakeWavHeader(const WavFormat& format, uint64_t data_bytes);

// The 68-byte WAVE_FORMAT_EXTENSIBLE header of integer PCM, for more than 16 bits,
// more than two channels or a depth that is not whole bytes: bits_per_sample is the
// container (whole bytes), valid_bits the depth, channel_mask the speakers.
std::vector<uint8_t> MakeExtensibleWavHeader(const WavFormat& format, int valid_bits, uint32_t channel_mask,
                                             uint64_t data_bytes);

// A whole 16-bit PCM file in memory: the header, then the samples, little endian.
std::vector<uint8_t> MakeWavFile(uint32_t rate, int channels, const std::vector<int16_t>& samples);
// The same written to path (replacing it); false when it could not be written whole.
bool WriteWavFile(const std::string& path, uint32_t rate, int channels, const std::vector<int16_t>& samples);

}  // namespace melodeck::decode
