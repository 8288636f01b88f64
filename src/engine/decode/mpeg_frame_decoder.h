// Decodes single MPEG audio frames (Layers I, II, III) into PCM. All state lives
// inside the object (no heap use while decoding); the Layer III bit reservoir
// carries over from frame to frame until Reset().
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/decode/mpeg_header.h"

namespace melodeck::decode {

namespace layer3 {

struct GranuleInfo {
  int part2_3_length, big_values, global_gain, scalefac_compress;
  int window_switching, block_type, mixed, table_select[3], subblock_gain[3];
  int region0_count, region1_count, preflag, scalefac_scale, count1_table;
};

struct SideInfo {
  int main_data_begin;
  int scfsi[2][4];
  GranuleInfo gr[2][2];  // [granule][channel]
};

// What one granule is decoded in. Scale factors stay from granule to granule
// because the second granule may reuse the first one's (scfsi).
struct GranuleScratch {
  alignas(16) float xr[2][576];  // spectra, then subband lines after reordering
  uint8_t scf_l[2][22];
  uint8_t scf_s[2][13][3];
  uint8_t is_max_l[22];  // MPEG-2 intensity: the "not intensity" position per band
  uint8_t is_max_s[13];
  bool lsf_intensity_scale;
  int nonzero[2];  // lines up to which each channel may be non-zero
};

// What later frames depend on: the IMDCT overlap and the bit reservoir.
struct History {
  alignas(16) float overlap[2][32][18];
  uint8_t reservoir[4096 + 16];
  int reservoir_bytes;
};

}  // namespace layer3


class MpegFrameDecoder {
 public:
  static constexpr int kMaxFrameBytes = 4096;

  MpegFrameDecoder();
  // Forgets every history: synthesis and overlap memory, the bit reservoir.
  void Reset();
  // half_rate: synthesis of the lower 16 subbands only, output at half the rate.
  // mono: both channels mixed to one before synthesis.
  void SetOptions(bool half_rate, bool mono);
  // At half rate the spectrum above the lower 16 subbands is not requantised or
  // transformed. Off: everything is decoded as at full rate (tests compare both).
  void set_half_rate_shortcuts(bool on) { half_rate_shortcuts_ = on; }

  // Decodes one frame (header included, `size` bytes). Writes the samples of each
  // output channel to out[ch * stride + i] and returns the samples per channel
  // (0 when the header is not valid). Output channels: 1 when mono is set or the
  // frame is mono, else 2. A frame whose CRC fails, or whose main data is missing
  // (reservoir not yet filled after a seek), gives silence of the right length.
  int DecodeFrame(const uint8_t* data, size_t size, float* out, int stride);

  // Whether the last frame was concealed (bad CRC or missing data).
  bool last_frame_concealed() const { return concealed_; }
  static int OutputChannels(const MpegHeader& h, bool mono) { return (mono || h.channels == 1) ? 1 : 2; }

 private:
  void DecodeLayer1(const MpegHeader& h, const uint8_t* p, size_t size);
  void DecodeLayer2(const MpegHeader& h, const uint8_t* p, size_t size);
  void DecodeLayer3(const MpegHeader& h, const uint8_t* p, size_t size);
  void SynthesizeAll(int channels_in, int slots, float* out, int stride);

  bool half_rate_ = false;
  bool half_rate_shortcuts_ = true;
  bool mono_ = false;
  bool concealed_ = false;
  int out_channels_ = 0;

  // Working memory of one frame, rewritten by each.
  // Subband samples of the current frame: [channel][time slot][subband].
  alignas(16) float sb_[2][36][32];
  layer3::SideInfo side_;
  layer3::GranuleScratch granule_;
  uint8_t frame_[kMaxFrameBytes + 16];

  // History carried from frame to frame until Reset().
  layer3::History history_;
  // Synthesis filter history (64 values per slot, 16 slots) and ring positions.
  alignas(16) float synth_v_[2][1024];
  int synth_pos_[2];
};

// Rounds and clips float samples (full scale 1.0) to 16-bit.
void FloatToPcm16(const float* in, int16_t* out, size_t n);

}  // namespace melodeck::decode
