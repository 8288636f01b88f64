// Constant tables shared by the MPEG audio layers, built once on first use.
#pragma once

#include <cstdint>

namespace melodeck::decode::tables {

// Scale factor band boundaries by rate index (0..8): long blocks (23 edges),
// short blocks (14 edges, per window).
extern const int16_t kSfbLong[9][23];
extern const int16_t kSfbShort[9][14];
extern const uint8_t kPretab[22];

// Huffman lookup entry: a leaf holds value (x << 4 | y) and its code length
// (in books without escapes, the length with the sign bits that follow: one
// per non-zero value); a link (sub != 0) points to a sub-table of 2^sub
// entries at `value`.
struct HuffEntry {
  uint16_t value;
  uint8_t len;
  uint8_t sub;
};
struct HuffBook {
  const HuffEntry* table;  // null for books without codes (0, 4, 14)
  int root_bits;
  int linbits;
};

// A count1 quadruple as read from the next 10 bits: its four values (-1, 0, 1,
// signs applied), the same as a row of Tables::count1_values, and the bits
// taken by the code and its signs.
struct QuadEntry {
  int8_t value[4];
  uint8_t bits;
  uint8_t row;  // 27 (v0 + 1) + 9 (v1 + 1) + 3 (v2 + 1) + v3 + 1
  uint8_t pad[2];
};

struct Tables {
  HuffBook books[32];
  HuffBook quad_a;
  QuadEntry quad[2][1024];    // count1 tables A and B, by the next 10 bits
  alignas(16) float count1_values[81][4];  // every quadruple of -1, 0, 1 as floats
  float pow43[8207];          // |i|^(4/3)
  float pow2q[512];           // 2^((q - 448) / 4), q index
  // IMDCT kernels for the outputs that are not mirror images of others:
  // [k][m] with output n = m for m < 9 (m < 3), else m + 9 (m + 3).
  alignas(16) float imdct_long[18][20];
  alignas(16) float imdct_short[6][8];
  float window[4][36];        // per block type (2 = the 12-point short window in [0..11])
  float alias_cs[8], alias_ca[8];
  alignas(16) float synth_window[512];       // D[i]
  alignas(16) float dct32[32][32];           // cos(j (2k+1) pi / 64)
  alignas(16) float dct16[16][16];           // cos(j (2k+1) pi / 32)
  alignas(16) float synth_window_half[256];  // D[2i], for half-rate synthesis
  float layer12_scale[64];    // 2^(1 - i/3)
};

const Tables& Get();

}  // namespace melodeck::decode::tables
