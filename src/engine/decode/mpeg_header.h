// MPEG audio frame headers: parsing and frame sizes (MPEG-1, 2 and 2.5, Layers I-III).
#pragma once

#include <cstddef>
#include <cstdint>

namespace melodeck::decode {

struct MpegHeader {
  int version = 1;        // 1, 2 or 25 (MPEG-2.5)
  int layer = 3;          // 1, 2, 3
  bool crc = false;       // a 16-bit CRC follows the header
  int bitrate_index = 0;  // 0 = free format
  int bitrate = 0;        // bit/s, 0 for free format
  int rate_index = 0;     // 0..8: 44.1, 48, 32, 22.05, 24, 16, 11.025, 12, 8 kHz
  int sample_rate = 0;
  bool padding = false;
  int mode = 0;           // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
  int mode_ext = 0;
  int channels = 2;
  int samples = 1152;     // per channel per frame
  int frame_bytes = 0;    // whole frame incl. header; 0 when free format (unknown here)

  bool lsf() const { return version != 1; }
  // Fields that stay put between frames of one stream (sync word, version, layer, rate).
  static uint32_t StreamMask() { return 0xFFFE0C00u; }
};

// Parses a 32-bit big-endian header word; false when it is not a valid header.
bool ParseMpegHeader(uint32_t word, MpegHeader* out);

// Frame size in bytes for a given bit rate (used for free format once the rate is known).
int MpegFrameBytes(const MpegHeader& h, int bitrate);

inline uint32_t ReadBe32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

}  // namespace melodeck::decode
