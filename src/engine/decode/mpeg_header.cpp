/*
 * Unpacks a 32-bit header word into stream properties through lookup tables, then derives the
 * frame length that lets a caller step to the next frame.
 */
#include "engine/decode/mpeg_header.h"

namespace melodeck::decode {

namespace {

// kbit/s by [lsf][layer - 1][index]
const int16_t kBitrates[2][3][15] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};

const int kRates[9] = {44100, 48000, 32000, 22050, 24000, 16000, 11025, 12000, 8000};

}  // namespace

int MpegFrameBytes(const MpegHeader& h, int bitrate) {
  const int pad = h.padding ? 1 : 0;
  if (h.layer == 1) return (12 * bitrate / h.sample_rate + pad) * 4;
  if (h.layer == 3 && h.lsf()) return 72 * bitrate / h.sample_rate + pad;
  return 144 * bitrate / h.sample_rate + pad;
}

bool ParseMpegHeader(uint32_t w, MpegHeader* out) {
  if ((w & 0xFFE00000u) != 0xFFE00000u) return false;
  const int ver_bits = (w >> 19) & 3;
  const int layer_bits = (w >> 17) & 3;
  const int br = (w >> 12) & 15;
  const int sr = (w >> 10) & 3;
  // These values must go before the lookups below: 15 is past the last bitrate column, and layer
  // bits 0 would make layer 4. On failure *out stays untouched.
  if (ver_bits == 1 || layer_bits == 0 || br == 15 || sr == 3) return false;
  MpegHeader h;
  h.version = ver_bits == 3 ? 1 : (ver_bits == 2 ? 2 : 25);
  h.layer = 4 - layer_bits;
  h.crc = ((w >> 16) & 1) == 0;
  h.bitrate_index = br;
  h.bitrate = kBitrates[h.lsf() ? 1 : 0][h.layer - 1][br] * 1000;
  // Each version owns three consecutive kRates entries: MPEG-2 with sr 1 gives index 4, 24000 Hz.
  h.rate_index = sr + (h.version == 1 ? 0 : (h.version == 2 ? 3 : 6));
  h.sample_rate = kRates[h.rate_index];
  h.padding = ((w >> 9) & 1) != 0;
  h.mode = (w >> 6) & 3;
  h.mode_ext = (w >> 4) & 3;
  h.channels = h.mode == 3 ? 1 : 2;
  h.samples = h.layer == 1 ? 384 : (h.layer == 3 && h.lsf() ? 576 : 1152);
  // Free format has no bitrate to compute from, so 0 tells callers to measure the size.
  h.frame_bytes = br == 0 ? 0 : MpegFrameBytes(h, h.bitrate);
  *out = h;
  return true;
}

}  // namespace melodeck::decode
