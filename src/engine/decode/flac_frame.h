// FLAC frames: header parsing with its CRC-8, subframe decoding (constant,
// verbatim, fixed and LPC predictors, Rice-coded residuals), stereo
// decorrelation and the CRC-16 over the whole frame. Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace melodeck::decode {

// What the stream information says, used where a frame header defers to it.
struct FlacStreamParams {
  int sample_rate = 0;
  int channels = 0;
  int bits_per_sample = 0;
  int fixed_block_size = 0;  // the block size that turns frame numbers into sample numbers; 0 unknown
  bool old_variable = false;  // min != max block size: coded numbers are sample numbers
};

struct FlacFrameHeader {
  int block_size = 0;
  int sample_rate = 0;
  int channels = 0;
  int channel_assignment = 0;  // 0-7 independent, 8 left/side, 9 side/right, 10 mid/side
  int bits_per_sample = 0;
  bool variable = false;       // the coded number is a sample number
  uint64_t coded_number = 0;
  int header_bytes = 0;
  // The first sample of the frame, by the stream's block size for frame numbers.
  int64_t FirstSample(const FlacStreamParams& params) const;
};

// Parses a frame header at data (size bytes available). False when there is no
// valid header there (sync, reserved codes, CRC-8, or a value the stream
// information must give but does not).
bool ParseFlacFrameHeader(const uint8_t* data, size_t size, const FlacStreamParams& params, FlacFrameHeader* header);

// Decodes the frame whose header was parsed at data into planar samples, one
// vector per channel of at least header.block_size. data must be followed by 8
// readable bytes past size (zero padding). Returns the frame's length in bytes,
// or 0 when it is damaged (CRC-16, a reserved code, or it runs past size).
size_t DecodeFlacFrame(const uint8_t* data, size_t size, const FlacFrameHeader& header,
                       std::vector<std::vector<int32_t>>* channels, std::vector<int64_t>* scratch);

uint8_t FlacCrc8(const uint8_t* data, size_t n);
uint16_t FlacCrc16(const uint8_t* data, size_t n, uint16_t crc = 0);

}  // namespace melodeck::decode
