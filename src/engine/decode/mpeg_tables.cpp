/*
 * Computes the lookup tables the MPEG layers read while decoding: Huffman books, dequantisation
 * powers, IMDCT and DCT kernels, block and synthesis windows, and band edges. The first call to
 * Get runs Build, which fills one static Tables object; later calls return that same object. Build
 * packs the Huffman books one after another into a shared static pool through BuildBook, and each
 * book keeps a pointer into it. Some tables are derived from others filled earlier, so the order
 * of steps in Build matters.
 */
#include "engine/decode/mpeg_tables.h"

#include <cmath>

namespace melodeck::decode::tables {

namespace {
#include "engine/decode/huffman_data.inc"
#include "engine/decode/synth_window.inc"

constexpr double kPi = 3.14159265358979323846;
// Link entries store offsets in 16 bits, and any offset within a pool of 32768 entries fits.
constexpr int kHuffPoolSize = 1 << 15;
HuffEntry g_pool[kHuffPoolSize];

// One code book as a dim by dim grid, where the pair (x, y) sits at index x * dim + y. Codes are
// right-aligned in their words and lens counts code bits only, without signs.
struct BookSource {
  const uint16_t* codes;
  const uint8_t* lens;
  int dim;
};

constexpr int kMaxRootBits = 10;

// Builds a two-level lookup table for one code book into the pool: a root
// table of up to 10 bits (most codes resolve there in one look) and sub-tables
// for the longer codes.
int BuildBook(const BookSource& src, bool signs_in_len, int* root_bits_out, int* used) {
  const int n_codes = src.dim * src.dim;
  int longest = 1;
  for (int i = 0; i < n_codes; ++i) longest = src.lens[i] > longest ? src.lens[i] : longest;
  const int root_bits = longest < kMaxRootBits ? longest : kMaxRootBits;
  *root_bits_out = root_bits;
  const int base = *used;
  const int root_size = 1 << root_bits;
  *used += root_size;
  const int n = src.dim * src.dim;
  // Sub-table size for every root prefix: the longest code below it.
  int sub_bits[1 << kMaxRootBits] = {};
  for (int i = 0; i < n; ++i) {
    const int len = src.lens[i];
    if (len > root_bits) {
      const int prefix = src.codes[i] >> (len - root_bits);
      if (len - root_bits > sub_bits[prefix]) sub_bits[prefix] = len - root_bits;
    }
  }
  // Sub-tables are laid out only once their final widths are known, and the links must be in place
  // before the next loop reads them. The link's offset counts from the book's own base, not from
  // the start of the pool.
  for (int p = 0; p < root_size; ++p) {
    if (sub_bits[p] == 0) continue;
    g_pool[base + p] = HuffEntry{uint16_t(*used - base), 0, uint8_t(sub_bits[p])};
    *used += 1 << sub_bits[p];
  }
  for (int i = 0; i < n; ++i) {
    const int len = src.lens[i];
    const int x = i / src.dim, y = i % src.dim;
    const uint16_t value = uint16_t(x << 4 | y);
    // Books with escapes must not count sign bits here, since their linbits come between the code
    // and the signs.
    const int signs = signs_in_len ? (x != 0) + (y != 0) : 0;
    if (len <= root_bits) {
      // A code shorter than the root index fills every slot that begins with it. With 10 root
      // bits, the 3-bit code 101 fills the 128 entries 640 to 767.
      const int first = src.codes[i] << (root_bits - len);
      for (int k = 0; k < (1 << (root_bits - len)); ++k) g_pool[base + first + k] = HuffEntry{value, uint8_t(len + signs), 0};
    } else {
      const int prefix = src.codes[i] >> (len - root_bits);
      const HuffEntry link = g_pool[base + prefix];
      const int rest_len = len - root_bits;
      const int rest = src.codes[i] & ((1 << rest_len) - 1);
      const int first = rest << (link.sub - rest_len);
      // The stored length covers only the bits after the root prefix. In a 3-bit sub-table, a code
      // with 2 bits left fills 2 entries.
      for (int k = 0; k < (1 << (link.sub - rest_len)); ++k)
        g_pool[base + link.value + first + k] = HuffEntry{value, uint8_t(rest_len + signs), 0};
    }
  }
  return base;
}

Tables* Build() {
  static Tables t;
  int used = 0;
  const BookSource sources[16] = {
      {nullptr, nullptr, 0}, {kCode1, kLen1, 2},   {kCode2, kLen2, 3},   {kCode3, kLen3, 3},
      {nullptr, nullptr, 0}, {kCode5, kLen5, 4},   {kCode6, kLen6, 4},   {kCode7, kLen7, 6},
      {kCode8, kLen8, 6},    {kCode9, kLen9, 6},   {kCode10, kLen10, 8}, {kCode11, kLen11, 8},
      {kCode12, kLen12, 8},  {kCode13, kLen13, 16}, {nullptr, nullptr, 0}, {kCode15, kLen15, 16}};
  static const int kLinbits[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   1, 2, 3, 4, 6, 8, 10, 13, 4, 5, 6, 7, 8, 9, 11, 13};
  for (int b = 0; b < 16; ++b) {
    t.books[b] = HuffBook{nullptr, 0, 0};
    if (!sources[b].codes) continue;
    int root = 0;
    const int base = BuildBook(sources[b], true, &root, &used);
    t.books[b] = HuffBook{g_pool + base, root, 0};
  }
  int root16 = 0, root24 = 0;
  // Books 16 to 23 share one set of codes and books 24 to 31 another; within a set only linbits
  // differs.
  const int b16 = BuildBook(BookSource{kCode16, kLen16, 16}, false, &root16, &used);
  const int b24 = BuildBook(BookSource{kCode24, kLen24, 16}, false, &root24, &used);
  for (int b = 16; b < 32; ++b)
    t.books[b] = b < 24 ? HuffBook{g_pool + b16, root16, kLinbits[b]} : HuffBook{g_pool + b24, root24, kLinbits[b]};
  // Count1 book A: 16 symbols of a 1-D code, stored as x = 0, y = symbol.
  {
    const int base = used;
    used += 64;
    for (int s = 0; s < 16; ++s) {
      const int len = kLenQuadA[s];
      const int first = kCodeQuadA[s] << (6 - len);
      for (int k = 0; k < (1 << (6 - len)); ++k) g_pool[base + first + k] = HuffEntry{uint16_t(s), uint8_t(len), 0};
    }
    t.quad_a = HuffBook{g_pool + base, 6, 0};
    for (int table = 0; table < 2; ++table) {
      for (int bits = 0; bits < 1024; ++bits) {
        QuadEntry& q = t.quad[table][bits];
        int v, taken;
        if (table == 0) {
          // The code takes at most 6 bits and its signs at most 4, so 10 bits hold a whole
          // quadruple.
          const HuffEntry e = t.quad_a.table[bits >> 4];
          v = e.value;
          taken = e.len;
        } else {
          // Book B is a plain 4-bit code with its bits inverted. For bits 0110 10 followed by
          // anything, v is 1001, the signs give (-1, 0, 0, 1), 6 bits are taken and row is 14.
          v = (bits >> 6) ^ 15;
          taken = 4;
        }
        for (int k = 0; k < 4; ++k) {
          q.value[k] = 0;
          if (((v >> (3 - k)) & 1) == 0) continue;
          q.value[k] = int8_t(((bits >> (9 - taken)) & 1) ? -1 : 1);
          ++taken;
        }
        q.bits = uint8_t(taken);
        q.row = uint8_t(27 * (q.value[0] + 1) + 9 * (q.value[1] + 1) + 3 * (q.value[2] + 1) + q.value[3] + 1);
      }
    }
  }

  // Reads the row number as four base-3 digits, lowest digit last, which undoes the row formula
  // above: 14 gives (-1, 0, 0, 1) again.
  for (int row = 0; row < 81; ++row)
    for (int k = 0, r = row; k < 4; ++k, r /= 3) t.count1_values[row][3 - k] = float(r % 3 - 1);
  // The largest value a book can yield is 15 plus 13 linbits, 15 + 8191 = 8206, which is the last
  // index.
  for (int i = 0; i < 8207; ++i) t.pow43[i] = float(std::pow(double(i), 4.0 / 3.0));
  for (int q = 0; q < 512; ++q) t.pow2q[q] = float(std::pow(2.0, (q - 448) / 4.0));
  for (int k = 0; k < 18; ++k)
    for (int m = 0; m < 20; ++m) {
      // Outputs 9 to 17 are the negated mirror of 0 to 8 (n and 17 - n), and 27 to 35 mirror 18 to
      // 26 (n and 53 - n), so neither is stored. Columns 18 and 19 are zero padding that makes the
      // row a multiple of four floats.
      const int n = m < 9 ? m : m + 9;
      t.imdct_long[k][m] = m < 18 ? float(std::cos(kPi / 72 * (2 * n + 1 + 18) * (2 * k + 1))) : 0.0f;
    }
  for (int k = 0; k < 6; ++k)
    for (int m = 0; m < 8; ++m) {
      // Same scheme for 12 outputs: 3 to 5 are the negated mirror of 0 to 2, and 9 to 11 mirror 6
      // to 8.
      const int n = m < 3 ? m : m + 3;
      t.imdct_short[k][m] = m < 6 ? float(std::cos(kPi / 24 * (2 * n + 1 + 6) * (2 * k + 1))) : 0.0f;
    }
  for (int i = 0; i < 36; ++i) {
    const double s36 = std::sin(kPi / 36 * (i + 0.5));
    t.window[0][i] = float(s36);
    // Type 1 rises like a long block, stays flat, then falls like a short one; type 3 is its
    // mirror image in time.
    t.window[1][i] = float(i < 18 ? s36 : i < 24 ? 1.0 : i < 30 ? std::sin(kPi / 12 * (i - 18 + 0.5)) : 0.0);
    t.window[3][i] = float(i < 6 ? 0.0 : i < 12 ? std::sin(kPi / 12 * (i - 6 + 0.5)) : i < 18 ? 1.0 : s36);
    t.window[2][i] = float(i < 12 ? std::sin(kPi / 12 * (i + 0.5)) : 0.0);
  }
  static const double kAlias[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
  for (int i = 0; i < 8; ++i) {
    // Dividing by d makes cs² + ca² = 1, so each butterfly is a pure rotation.
    const double d = std::sqrt(1.0 + kAlias[i] * kAlias[i]);
    t.alias_cs[i] = float(1.0 / d);
    t.alias_ca[i] = float(kAlias[i] / d);
  }
  for (int i = 0; i <= 256; ++i) t.synth_window[i] = float(kSynthWindowHalf[i] / 65536.0);
  // The upper half mirrors the lower with its sign flipped, except at multiples of 64: entry 300
  // is minus entry 212, but entry 320 equals entry 192. Entry 256 is the centre and was filled
  // above.
  for (int i = 257; i < 512; ++i) {
    const int m = 512 - i;
    t.synth_window[i] = (m % 64 == 0) ? t.synth_window[m] : -t.synth_window[m];
  }
  for (int j = 0; j < 32; ++j)
    for (int k = 0; k < 32; ++k) t.dct32[j][k] = float(std::cos(j * (2 * k + 1) * kPi / 64));
  for (int j = 0; j < 16; ++j)
    for (int k = 0; k < 16; ++k) t.dct16[j][k] = float(std::cos(j * (2 * k + 1) * kPi / 32));
  // Needs both halves of synth_window finished first.
  for (int i = 0; i < 256; ++i) t.synth_window_half[i] = t.synth_window[2 * i];
  for (int i = 0; i < 64; ++i) t.layer12_scale[i] = float(std::pow(2.0, 1.0 - i / 3.0));
  return &t;
}

}  // namespace

// Band b spans lines edge[b] up to but not including edge[b + 1], and each row ends at 576, the
// lines in a granule.
const int16_t kSfbLong[9][23] = {
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 52, 62, 74, 90, 110, 134, 162, 196, 238, 288, 342, 418, 576},
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 42, 50, 60, 72, 88, 106, 128, 156, 190, 230, 276, 330, 384, 576},
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 54, 66, 82, 102, 126, 156, 194, 240, 296, 364, 448, 550, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 114, 136, 162, 194, 232, 278, 332, 394, 464, 540, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
    {0, 12, 24, 36, 48, 60, 72, 88, 108, 132, 160, 192, 232, 280, 336, 400, 476, 566, 568, 570, 572, 574, 576}};
// Each row ends at 192 because three short windows share the 576 lines.
const int16_t kSfbShort[9][14] = {
    {0, 4, 8, 12, 16, 22, 30, 40, 52, 66, 84, 106, 136, 192},
    {0, 4, 8, 12, 16, 22, 28, 38, 50, 64, 80, 100, 126, 192},
    {0, 4, 8, 12, 16, 22, 30, 42, 58, 78, 104, 138, 180, 192},
    {0, 4, 8, 12, 18, 24, 32, 42, 56, 74, 100, 132, 174, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 136, 180, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192},
    {0, 8, 16, 24, 36, 52, 72, 96, 124, 160, 162, 164, 166, 192}};
// One entry per long band, added to the scale factors when a granule sets its preflag.
const uint8_t kPretab[22] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0};

const Tables& Get() {
  // Initialisation of a local static runs once even if several threads arrive together; the others
  // wait until the tables are complete.
  static const Tables* t = Build();
  return *t;
}

}  // namespace melodeck::decode::tables
