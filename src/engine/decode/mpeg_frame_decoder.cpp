#include "engine/decode/mpeg_frame_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/decode/imdct.h"
#include "engine/decode/mpeg_tables.h"
#include "engine/decode/quad.h"
#include "engine/decode/synth.h"

#if defined(__SSE2__) && !defined(MELODECK_NO_SIMD)
#include <emmintrin.h>
#endif

namespace melodeck::decode {

namespace {

using tables::HuffBook;
using tables::HuffEntry;

inline uint64_t FromBigEndian(uint64_t v) {
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  return __builtin_bswap64(v);
#else
  uint64_t r = 0;
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&v);
  for (int i = 0; i < 8; ++i) r = (r << 8) | b[i];
  return r;
#endif
}

// MSB-first bit reader that never reads outside [p, p + bytes): bits past the
// end read as zero.
class Bits {
 public:
  Bits(const uint8_t* p, size_t bytes) : p_(p), bytes_(bytes) {}
  size_t pos() const { return pos_; }
  void Seek(size_t bit) { pos_ = bit; }
  void Skip(int n) { pos_ += size_t(n); }
  uint32_t Peek32() const { return uint32_t(Peek64(pos_) >> 32); }
  // The bits from `bit` on, left-aligned; at least the top 57 are valid.
  uint64_t Peek64(size_t bit) const {
    const size_t byte = bit >> 3;
    uint64_t v = 0;
    if (byte + 8 <= bytes_) {
      std::memcpy(&v, p_ + byte, 8);
      v = FromBigEndian(v);
    } else {
      for (size_t i = 0; i < 8; ++i) v = (v << 8) | (byte + i < bytes_ ? p_[byte + i] : 0);
    }
    return v << (bit & 7);
  }
  uint32_t Read(int n) {
    if (n <= 0) return 0;
    const uint32_t v = Peek32() >> (32 - n);
    pos_ += size_t(n);
    return v;
  }

 private:
  const uint8_t* p_;
  size_t bytes_;
  size_t pos_ = 0;
};

// +-p43[v], the sign taken from the top bit of `w` when v is not zero; returns
// the bits used (the sign bit, if any).
inline int SignedValue(const float* p43, int v, uint64_t w, float* out) {
  const uint32_t nz = v != 0;
  uint32_t bits;
  std::memcpy(&bits, &p43[v], 4);
  bits |= (uint32_t(w >> 63) & nz) << 31;
  std::memcpy(out, &bits, 4);
  return int(nz);
}

// Decodes the big-values pairs of one region into x[i..end) and returns the new
// bit position. The bits are read through a 64-bit window that is refilled only
// when fewer bits are left in it than the longest pair can take (a 19-bit code,
// two escapes of `linbits` and two signs).
template <bool kEscapes>
size_t DecodePairs(const HuffBook& book, const Bits& bits, size_t pos, const float* p43, float* x, int i, int end) {
  const int root = book.root_bits;
  const int linbits = kEscapes ? book.linbits : 0;
  const int longest = 21 + 2 * linbits;
  uint64_t w = 0;
  int avail = 0;
  for (; i < end; i += 2) {
    if (avail < longest) {
      w = bits.Peek64(pos);
      avail = 64 - int(pos & 7);
    }
    HuffEntry e = book.table[w >> (64 - root)];
    int used = e.len;
    if (e.sub != 0) {
      e = book.table[e.value + ((w << root) >> (64 - e.sub))];
      used = root + e.len;
    }
    int vx = e.value >> 4, vy = e.value & 15;
    if constexpr (kEscapes) {
      if (vx == 15) {
        vx += int((w << used) >> (64 - linbits));
        used += linbits;
      }
      used += SignedValue(p43, vx, w << used, &x[i]);
      if (vy == 15) {
        vy += int((w << used) >> (64 - linbits));
        used += linbits;
      }
      used += SignedValue(p43, vy, w << used, &x[i + 1]);
    } else {
      // The length counts the sign bits: y's is the last, x's the one before.
      const int ny = vy != 0;
      SignedValue(p43, vx, w << (used - 1 - ny), &x[i]);
      SignedValue(p43, vy, w << (used - 1), &x[i + 1]);
    }
    w <<= used;
    avail -= used;
    pos += size_t(used);
  }
  return pos;
}

// CRC-16 (polynomial 0x8005, initial 0xFFFF) over header bits 16..31 and the
// first `bits` bits after the CRC word.
bool CrcMatches(const uint8_t* frame, size_t size, size_t bits) {
  if (6 + (bits + 7) / 8 > size) return false;
  uint32_t crc = 0xFFFF;
  auto feed = [&crc](int bit) {
    const int top = (crc >> 15) & 1;
    crc = (crc << 1) & 0xFFFF;
    if (top ^ bit) crc ^= 0x8005;
  };
  for (int i = 0; i < 16; ++i) feed((frame[2 + i / 8] >> (7 - i % 8)) & 1);
  for (size_t i = 0; i < bits; ++i) feed((frame[6 + i / 8] >> (7 - i % 8)) & 1);
  return crc == ((uint32_t(frame[4]) << 8) | frame[5]);
}

// Layer II quantisation: levels per allocation index for each kind of subband row.
const uint16_t kRowA0[15] = {3, 7, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383, 32767, 65535};
const uint16_t kRowA1[15] = {3, 5, 7, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 65535};
const uint16_t kRowA2[7] = {3, 5, 7, 9, 15, 31, 65535};
const uint16_t kRowA3[3] = {3, 5, 65535};
const uint16_t kRowC0[15] = {3, 5, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383, 32767};
const uint16_t kRowC1[7] = {3, 5, 9, 15, 31, 63, 127};
const uint16_t kRowL0[15] = {3, 5, 7, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383};
const uint16_t kRowL2[3] = {3, 5, 9};

struct Layer2Row {
  int nbal;
  const uint16_t* levels;
};

int Layer2Table(const MpegHeader& h, Layer2Row rows[32]) {
  int limit = 0;
  auto fill = [&](int from, int to, Layer2Row r) {
    for (int sb = from; sb < to; ++sb) rows[sb] = r;
    limit = to;
  };
  if (h.lsf()) {
    fill(0, 4, {4, kRowL0});
    fill(4, 11, {3, kRowC1});
    fill(11, 30, {2, kRowL2});
    return limit;
  }
  const int per_channel = h.bitrate / h.channels;
  if (h.bitrate != 0 && per_channel <= 48000) {
    fill(0, 2, {4, kRowC0});
    fill(2, h.sample_rate == 32000 ? 12 : 8, {3, kRowC1});
    return limit;
  }
  fill(0, 3, {4, kRowA0});
  fill(3, 11, {4, kRowA1});
  fill(11, 23, {3, kRowA2});
  const bool wide = h.sample_rate != 48000 && (h.bitrate == 0 || per_channel > 80000);
  fill(23, wide ? 30 : 27, {2, kRowA3});
  return limit;
}

int GroupBits(int levels) {
  switch (levels) {
    case 3: return 5;
    case 5: return 7;
    case 9: return 10;
    default: {
      int b = 0;
      while ((1 << b) - 1 < levels) ++b;
      return b;
    }
  }
}

const uint8_t kSlen[2][16] = {{0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4},
                              {0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3}};
// Number of scale factors per slen group: [table][long, short, mixed][group].
const uint8_t kLsfNrOfSfb[6][3][4] = {
    {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},      {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
    {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}}, {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}},
    {{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}},    {{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}}};

}  // namespace

MpegFrameDecoder::MpegFrameDecoder() { Reset(); }

void MpegFrameDecoder::Reset() {
  std::memset(sb_, 0, sizeof(sb_));
  std::memset(synth_v_, 0, sizeof(synth_v_));
  synth_pos_[0] = synth_pos_[1] = 0;
  std::memset(&side_, 0, sizeof(side_));
  std::memset(&granule_, 0, sizeof(granule_));
  std::memset(history_.overlap, 0, sizeof(history_.overlap));
  history_.reservoir_bytes = 0;
  concealed_ = false;
  out_channels_ = 0;
}

void MpegFrameDecoder::SetOptions(bool half_rate, bool mono) {
  if (half_rate != half_rate_) {
    std::memset(synth_v_, 0, sizeof(synth_v_));
    synth_pos_[0] = synth_pos_[1] = 0;
    // Half rate leaves the upper subbands' overlap untouched.
    for (auto& ch : history_.overlap)
      for (int sb = 16; sb < 32; ++sb) std::memset(ch[sb], 0, sizeof(ch[sb]));
  }
  half_rate_ = half_rate;
  mono_ = mono;
}

int MpegFrameDecoder::DecodeFrame(const uint8_t* data, size_t size, float* out, int stride) {
  if (size < 4) return 0;
  MpegHeader h;
  if (!ParseMpegHeader(ReadBe32(data), &h)) return 0;
  size = std::min(size, size_t(kMaxFrameBytes));
  // Work on a private copy so every read stays inside our buffer.
  std::memcpy(frame_, data, size);
  concealed_ = false;
  const int out_ch = OutputChannels(h, mono_);
  out_channels_ = out_ch;
  int slots = 0;
  switch (h.layer) {
    case 1:
      DecodeLayer1(h, frame_, size);
      slots = 12;
      break;
    case 2:
      DecodeLayer2(h, frame_, size);
      slots = 36;
      break;
    default:
      DecodeLayer3(h, frame_, size);
      slots = h.lsf() ? 18 : 36;
      break;
  }
  SynthesizeAll(h.channels, slots, out, stride);
  return slots * (half_rate_ ? 16 : 32);
}

void MpegFrameDecoder::SynthesizeAll(int channels_in, int slots, float* out, int stride) {
  int nch = channels_in;
  const int bands = half_rate_ ? 16 : 32;
  if (mono_ && nch == 2) {
    for (int s = 0; s < slots; ++s)
      for (int k = 0; k < bands; ++k) sb_[0][s][k] = 0.5f * (sb_[0][s][k] + sb_[1][s][k]);
    nch = 1;
  }
  const int step = bands;
  for (int ch = 0; ch < nch; ++ch) {
    float* dst = out + ch * stride;
    if (half_rate_) {
      SynthesizeHalfSlots(synth_v_[ch], &synth_pos_[ch], sb_[ch][0], 32, slots, dst);
    } else {
      for (int s = 0; s < slots; ++s) Synthesize(synth_v_[ch], &synth_pos_[ch], sb_[ch][s], dst + s * step);
    }
  }
}

// ---------------------------------------------------------------- Layer I

void MpegFrameDecoder::DecodeLayer1(const MpegHeader& h, const uint8_t* p, size_t size) {
  const auto& t = tables::Get();
  const int nch = h.channels;
  const int bound = h.mode == 1 ? (h.mode_ext + 1) * 4 : 32;
  const size_t start = 4 + (h.crc ? 2 : 0);
  Bits bits(p + start, size > start ? size - start : 0);
  std::memset(sb_, 0, sizeof(sb_));
  int alloc[2][32] = {};
  for (int sb = 0; sb < 32; ++sb) {
    if (sb < bound) {
      for (int ch = 0; ch < nch; ++ch) alloc[ch][sb] = int(bits.Read(4));
    } else {
      alloc[0][sb] = alloc[1][sb] = int(bits.Read(4));
    }
  }
  if (h.crc && !CrcMatches(p, size, bits.pos())) {
    concealed_ = true;
    return;
  }
  if (bits.pos() > (size - start) * 8) {
    concealed_ = true;
    return;
  }
  int scf[2][32] = {};
  for (int sb = 0; sb < 32; ++sb)
    for (int ch = 0; ch < nch; ++ch)
      if (alloc[ch][sb] != 0 && alloc[ch][sb] != 15) scf[ch][sb] = int(bits.Read(6));
  for (int s = 0; s < 12; ++s) {
    for (int sb = 0; sb < 32; ++sb) {
      const int reads = sb < bound ? nch : 1;
      for (int ch = 0; ch < reads; ++ch) {
        const int a = alloc[ch][sb];
        if (a == 0 || a == 15) continue;
        const int nb = a + 1;
        const int levels = (1 << nb) - 1;
        const int code = int(bits.Read(nb));
        const float v = float(2 * code - levels + 1) / float(levels);
        if (sb < bound) {
          sb_[ch][s][sb] = v * t.layer12_scale[scf[ch][sb]];
        } else {
          sb_[0][s][sb] = v * t.layer12_scale[scf[0][sb]];
          if (nch == 2) sb_[1][s][sb] = v * t.layer12_scale[scf[1][sb]];
        }
      }
    }
  }
}

// ---------------------------------------------------------------- Layer II

void MpegFrameDecoder::DecodeLayer2(const MpegHeader& h, const uint8_t* p, size_t size) {
  const auto& t = tables::Get();
  const int nch = h.channels;
  Layer2Row rows[32];
  const int limit = Layer2Table(h, rows);
  const int bound = std::min(limit, h.mode == 1 ? (h.mode_ext + 1) * 4 : 32);
  const size_t start = 4 + (h.crc ? 2 : 0);
  Bits bits(p + start, size > start ? size - start : 0);
  std::memset(sb_, 0, sizeof(sb_));
  int alloc[2][32] = {};
  for (int sb = 0; sb < limit; ++sb) {
    if (sb < bound) {
      for (int ch = 0; ch < nch; ++ch) alloc[ch][sb] = int(bits.Read(rows[sb].nbal));
    } else {
      alloc[0][sb] = alloc[1][sb] = int(bits.Read(rows[sb].nbal));
    }
  }
  int scfsi[2][32] = {};
  for (int sb = 0; sb < limit; ++sb)
    for (int ch = 0; ch < nch; ++ch)
      if (alloc[ch][sb]) scfsi[ch][sb] = int(bits.Read(2));
  if (h.crc && !CrcMatches(p, size, bits.pos())) {
    concealed_ = true;
    return;
  }
  if (bits.pos() > (size - start) * 8) {
    concealed_ = true;
    return;
  }
  int scf[2][32][3] = {};
  for (int sb = 0; sb < limit; ++sb) {
    for (int ch = 0; ch < nch; ++ch) {
      if (!alloc[ch][sb]) continue;
      int* s = scf[ch][sb];
      switch (scfsi[ch][sb]) {
        case 0:
          s[0] = int(bits.Read(6));
          s[1] = int(bits.Read(6));
          s[2] = int(bits.Read(6));
          break;
        case 1:
          s[0] = s[1] = int(bits.Read(6));
          s[2] = int(bits.Read(6));
          break;
        case 2:
          s[0] = s[1] = s[2] = int(bits.Read(6));
          break;
        default:
          s[0] = int(bits.Read(6));
          s[1] = s[2] = int(bits.Read(6));
          break;
      }
    }
  }
  // Grouped codes of 3, 5 and 9 levels split into their three samples once, by table.
  struct Groups {
    uint8_t split3[32][3], split5[128][3], split9[1024][3];
    Groups() {
      for (int c = 0; c < 32; ++c) Split(c, 3, split3[c]);
      for (int c = 0; c < 128; ++c) Split(c, 5, split5[c]);
      for (int c = 0; c < 1024; ++c) Split(c, 9, split9[c]);
    }
    static void Split(int code, int levels, uint8_t* out) {
      for (int j = 0; j < 3; ++j) {
        out[j] = uint8_t(code % levels);
        code /= levels;
      }
    }
  };
  static const Groups groups;
  // Half rate synthesises the lower 16 subbands only; the samples above are
  // read to stay in step but not dequantised.
  const int heard = half_rate_ && half_rate_shortcuts_ ? 16 : 32;
  for (int gr = 0; gr < 12; ++gr) {
    const int part = gr / 4;
    for (int sb = 0; sb < limit; ++sb) {
      const int reads = sb < bound ? nch : 1;
      for (int ch = 0; ch < reads; ++ch) {
        const int a = alloc[ch][sb];
        if (!a) continue;
        const int levels = rows[sb].levels[a - 1];
        int q[3];
        if (levels == 3 || levels == 5 || levels == 9) {
          const int code = int(bits.Read(GroupBits(levels)));
          const uint8_t* split = levels == 3 ? groups.split3[code & 31]
                                 : levels == 5 ? groups.split5[code & 127]
                                               : groups.split9[code & 1023];
          q[0] = split[0];
          q[1] = split[1];
          q[2] = split[2];
        } else {
          const int nb = GroupBits(levels);
          for (int j = 0; j < 3; ++j) q[j] = int(bits.Read(nb));
        }
        if (sb >= heard) continue;  // read, never heard
        const float inv = 1.0f / float(levels);
        for (int c = (sb < bound ? ch : 0); c < (sb < bound ? ch + 1 : nch); ++c) {
          const float scale = t.layer12_scale[scf[c][sb][part]] * inv;
          for (int j = 0; j < 3; ++j) sb_[c][gr * 3 + j][sb] = float(2 * q[j] - levels + 1) * scale;
        }
      }
    }
  }
}

// ---------------------------------------------------------------- Layer III

namespace {

using layer3::GranuleInfo;
using layer3::GranuleScratch;
using layer3::History;
using layer3::SideInfo;

struct Band {
  int start, width, sfb, window;  // window -1 for long bands
};

// The bands of a granule in bitstream order.
int GranuleBands(int rate_index, bool short_blocks, bool mixed, Band* bands) {
  const int16_t* lng = tables::kSfbLong[rate_index];
  const int16_t* sht = tables::kSfbShort[rate_index];
  int n = 0;
  int first_short = 0;
  if (!short_blocks) {
    for (int sfb = 0; sfb < 22; ++sfb) bands[n++] = Band{lng[sfb], lng[sfb + 1] - lng[sfb], sfb, -1};
    return n;
  }
  if (mixed) {
    int sfb = 0;
    while (sfb < 22 && lng[sfb + 1] <= 36) {
      bands[n++] = Band{lng[sfb], lng[sfb + 1] - lng[sfb], sfb, -1};
      ++sfb;
    }
    first_short = 0;
    while (first_short < 13 && sht[first_short] * 3 < 36) ++first_short;
  }
  for (int sfb = first_short; sfb < 13; ++sfb) {
    const int width = sht[sfb + 1] - sht[sfb];
    for (int w = 0; w < 3; ++w) bands[n++] = Band{sht[sfb] * 3 + w * width, width, sfb, w};
  }
  return n;
}

size_t SideInfoBytes(const MpegHeader& h) {
  return h.lsf() ? (h.channels == 1 ? 9 : 17) : (h.channels == 1 ? 17 : 32);
}

bool IsShortBlocks(const GranuleInfo& g) { return g.window_switching && g.block_type == 2; }

// Reads the side information; false when the frame is too short for it or its
// CRC fails.
bool ReadSideInfo(const MpegHeader& h, const uint8_t* p, size_t size, SideInfo* side) {
  const int nch = h.channels;
  const bool lsf = h.lsf();
  const size_t side_start = 4 + (h.crc ? 2 : 0);
  const size_t side_bytes = SideInfoBytes(h);
  side->main_data_begin = 0;
  if (side_start + side_bytes > size) return false;
  Bits si(p + side_start, side_bytes);
  side->main_data_begin = int(si.Read(lsf ? 8 : 9));
  si.Skip(lsf ? (nch == 1 ? 1 : 2) : (nch == 1 ? 5 : 3));
  if (!lsf)
    for (int ch = 0; ch < nch; ++ch)
      for (int b = 0; b < 4; ++b) side->scfsi[ch][b] = int(si.Read(1));
  for (int gr = 0; gr < (lsf ? 1 : 2); ++gr) {
    for (int ch = 0; ch < nch; ++ch) {
      GranuleInfo& g = side->gr[gr][ch];
      g.part2_3_length = int(si.Read(12));
      g.big_values = std::min(int(si.Read(9)), 288);
      g.global_gain = int(si.Read(8));
      g.scalefac_compress = int(si.Read(lsf ? 9 : 4));
      g.window_switching = int(si.Read(1));
      if (g.window_switching) {
        g.block_type = int(si.Read(2));
        g.mixed = int(si.Read(1));
        g.table_select[0] = int(si.Read(5));
        g.table_select[1] = int(si.Read(5));
        g.table_select[2] = 0;
        for (int w = 0; w < 3; ++w) g.subblock_gain[w] = int(si.Read(3));
        if (g.block_type == 0) g.window_switching = 0;  // not allowed; read as long blocks
        g.region0_count = (g.block_type == 2 && !g.mixed) ? 8 : 7;
        g.region1_count = 36;
      } else {
        g.block_type = 0;
        g.mixed = 0;
        for (int r = 0; r < 3; ++r) g.table_select[r] = int(si.Read(5));
        g.subblock_gain[0] = g.subblock_gain[1] = g.subblock_gain[2] = 0;
        g.region0_count = int(si.Read(4));
        g.region1_count = int(si.Read(3));
      }
      g.preflag = lsf ? 0 : int(si.Read(1));
      g.scalefac_scale = int(si.Read(1));
      g.count1_table = int(si.Read(1));
    }
  }
  return !h.crc || CrcMatches(p, size, side_bytes * 8);
}

// Appends this frame's main data to the reservoir and returns where the frame's
// own data starts in it (negative: before what the reservoir holds).
int AppendMainData(const uint8_t* main, int main_bytes, int main_data_begin, History* history) {
  main_bytes = std::min(main_bytes, 4096 - 512);
  if (history->reservoir_bytes + main_bytes > 4096) {
    const int keep = std::min(history->reservoir_bytes, 511);
    std::memmove(history->reservoir, history->reservoir + history->reservoir_bytes - keep, size_t(keep));
    history->reservoir_bytes = keep;
  }
  const int data_start = history->reservoir_bytes - main_data_begin;
  if (main_bytes > 0) std::memcpy(history->reservoir + history->reservoir_bytes, main, size_t(main_bytes));
  history->reservoir_bytes += main_bytes;
  return data_start;
}

// Half rate hears subbands 0..15 only: lines below 288 after reordering, and
// the first 8 lines of subband 16 for the alias butterflies at the 15/16
// edge. A short band reaching past 288 is needed whole, since reordering
// interleaves its three windows. The Huffman codes above are not decoded at
// all: part2_3_length says where the next granule starts. The right channel
// of intensity stereo is still decoded whole to find where intensity begins.
int HeardLines(const MpegHeader& h, bool half_rate_shortcuts) {
  if (!half_rate_shortcuts) return 576;
  const int16_t* sht = tables::kSfbShort[h.rate_index];
  int sfb = 0;
  while (sfb < 13 && sht[sfb] * 3 < 288) ++sfb;
  return std::max(296, sht[sfb] * 3);
}

void ReadScaleFactorsMpeg1(const GranuleInfo& g, const int scfsi[4], int gr, Bits* md, uint8_t scf_l[22],
                           uint8_t scf_s[13][3]) {
  const int slen1 = kSlen[0][g.scalefac_compress], slen2 = kSlen[1][g.scalefac_compress];
  if (IsShortBlocks(g)) {
    int sfb = 0;
    if (g.mixed) {
      for (sfb = 0; sfb < 8; ++sfb) scf_l[sfb] = uint8_t(md->Read(slen1));
      sfb = 3;
    }
    for (; sfb < 12; ++sfb)
      for (int w = 0; w < 3; ++w) scf_s[sfb][w] = uint8_t(md->Read(sfb < 6 ? slen1 : slen2));
    scf_s[12][0] = scf_s[12][1] = scf_s[12][2] = 0;
  } else {
    static const int kGroup[5] = {0, 6, 11, 16, 21};
    for (int grp = 0; grp < 4; ++grp) {
      if (gr == 1 && scfsi[grp]) continue;
      for (int sfb = kGroup[grp]; sfb < kGroup[grp + 1]; ++sfb) scf_l[sfb] = uint8_t(md->Read(grp < 2 ? slen1 : slen2));
    }
    scf_l[21] = 0;
  }
}

// MPEG-2 scale factors. The right channel of intensity stereo codes intensity
// positions instead, whose largest value (per band) means "not intensity".
void ReadScaleFactorsLsf(GranuleInfo* g, bool is_right, Bits* md, int ch, GranuleScratch* s) {
  int sfc = g->scalefac_compress;
  int slen[4] = {0, 0, 0, 0};
  int table;
  int preflag = 0;
  if (!is_right) {
    if (sfc < 400) {
      slen[0] = (sfc >> 4) / 5; slen[1] = (sfc >> 4) % 5; slen[2] = (sfc & 15) >> 2; slen[3] = sfc & 3;
      table = 0;
    } else if (sfc < 500) {
      sfc -= 400;
      slen[0] = (sfc >> 2) / 5; slen[1] = (sfc >> 2) % 5; slen[2] = sfc & 3;
      table = 1;
    } else {
      sfc -= 500;
      slen[0] = sfc / 3; slen[1] = sfc % 3;
      table = 2;
      preflag = 1;
    }
  } else {
    s->lsf_intensity_scale = (sfc & 1) != 0;
    int isc = sfc >> 1;
    if (isc < 180) {
      slen[0] = isc / 36; slen[1] = (isc % 36) / 6; slen[2] = (isc % 36) % 6;
      table = 3;
    } else if (isc < 244) {
      isc -= 180;
      slen[0] = (isc & 63) >> 4; slen[1] = (isc & 15) >> 2; slen[2] = isc & 3;
      table = 4;
    } else {
      isc -= 244;
      slen[0] = isc / 3; slen[1] = isc % 3;
      table = 5;
    }
  }
  g->preflag = preflag;
  const bool short_blocks = IsShortBlocks(*g);
  const int kind = short_blocks ? (g->mixed ? 2 : 1) : 0;
  uint8_t values[40] = {};
  uint8_t maxes[40] = {};
  int n = 0;
  for (int grp = 0; grp < 4; ++grp) {
    for (int i = 0; i < kLsfNrOfSfb[table][kind][grp] && n < 40; ++i, ++n) {
      values[n] = uint8_t(md->Read(slen[grp]));
      maxes[n] = uint8_t((1 << slen[grp]) - 1);
    }
  }
  uint8_t* scf_l = s->scf_l[ch];
  uint8_t(*scf_s)[3] = s->scf_s[ch];
  int k = 0;
  if (!short_blocks) {
    for (int sfb = 0; sfb < 21; ++sfb, ++k) {
      scf_l[sfb] = values[k];
      if (is_right) s->is_max_l[sfb] = maxes[k];
    }
    scf_l[21] = 0;
    if (is_right) s->is_max_l[21] = s->is_max_l[20];
  } else {
    int sfb = 0;
    if (g->mixed) {
      for (; sfb < 6; ++sfb, ++k) {
        scf_l[sfb] = values[k];
        if (is_right) s->is_max_l[sfb] = maxes[k];
      }
      sfb = 3;
    }
    for (; sfb < 12; ++sfb) {
      for (int w = 0; w < 3; ++w, ++k) scf_s[sfb][w] = values[k];
      if (is_right) s->is_max_s[sfb] = maxes[k - 1];
    }
    scf_s[12][0] = scf_s[12][1] = scf_s[12][2] = 0;
    if (is_right) s->is_max_s[12] = s->is_max_s[11];
  }
}

// Decodes the Huffman codes of one granule up to `lines` into xr as sign *
// |value|^(4/3) (the gains follow per band) and returns the line up to which xr
// may be non-zero. Leaves md anywhere before part3_end.
int DecodeHuffman(const tables::Tables& t, const GranuleInfo& g, int rate_index, int lines, size_t part3_end, Bits* md, float* xr) {
  const int16_t* lng = tables::kSfbLong[rate_index];
  const int16_t* sht = tables::kSfbShort[rate_index];
  const float* p43 = t.pow43;
  const int big_end = std::min(g.big_values * 2, lines);
  int region1, region2;
  if (g.window_switching) {
    region1 = (g.block_type == 2 && !g.mixed) ? sht[3] * 3 : lng[8];
    region2 = 576;
  } else {
    region1 = lng[std::min(g.region0_count + 1, 22)];
    region2 = lng[std::min(g.region0_count + g.region1_count + 2, 22)];
  }
  region1 = std::min(region1, big_end);
  region2 = std::max(region1, std::min(region2, big_end));
  const int region_end[3] = {region1, region2, big_end};
  int i = 0;
  for (int r = 0; r < 3; ++r) {
    const HuffBook& book = t.books[g.table_select[r]];
    if (!book.table) {
      for (; i < region_end[r]; ++i) xr[i] = 0.0f;
      continue;
    }
    if (i < region_end[r]) {
      md->Seek(book.linbits ? DecodePairs<true>(book, *md, md->pos(), p43, xr, i, region_end[r])
                            : DecodePairs<false>(book, *md, md->pos(), p43, xr, i, region_end[r]));
      i += (region_end[r] - i + 1) & ~1;
    }
  }
  // Quadruples: a code of at most 6 bits and up to four sign bits each,
  // one table look on the next 10 bits.
  size_t pos = md->pos();
  uint64_t w = 0;
  int avail = 0;
  const tables::QuadEntry* quads = t.quad[g.count1_table];
  while (i + 4 <= 576 && i < lines && pos < part3_end) {
    if (avail < 10) {
      w = md->Peek64(pos);
      avail = 64 - int(pos & 7);
    }
    const tables::QuadEntry& q = quads[w >> 54];
    std::memcpy(xr + i, t.count1_values[q.row], sizeof(t.count1_values[0]));
    w <<= q.bits;
    avail -= q.bits;
    pos += q.bits;
    i += 4;
  }
  if (pos > part3_end && i > big_end) i -= 4;  // the last quadruple ran past the data
  md->Seek(pos);
  return std::min(i, lines);
}

// Multiplies the lines below `nonzero` by their band's gain and clears the
// rest of the bands below `lines`.
void Requantize(const tables::Tables& t, const GranuleInfo& g, int rate_index, int lines, int nonzero, const uint8_t scf_l[22],
                const uint8_t scf_s[13][3], float* xr) {
  Band bands[40];
  const int nbands = GranuleBands(rate_index, IsShortBlocks(g), g.mixed != 0, bands);
  const int shift = 1 + g.scalefac_scale;
  for (int b = 0; b < nbands; ++b) {
    const Band& bd = bands[b];
    if (bd.start >= lines) break;
    if (bd.start >= nonzero) {
      for (int k = bd.start; k < bd.start + bd.width; ++k) xr[k] = 0.0f;
      continue;
    }
    int q = g.global_gain - 210;
    if (bd.window < 0) {
      const int sf = (bd.sfb < 22 ? scf_l[bd.sfb] : 0) + (g.preflag ? tables::kPretab[bd.sfb] : 0);
      q -= sf << shift;
    } else {
      q -= 8 * g.subblock_gain[bd.window] + (scf_s[bd.sfb][bd.window] << shift);
    }
    const float mul = q + 448 < 0 ? 0.0f : t.pow2q[std::min(q + 448, 511)];
    const int end = std::min(bd.start + bd.width, 576);
    const int live = std::min(end, nonzero);
    for (int k = bd.start; k < live; ++k) xr[k] *= mul;
    for (int k = std::max(live, bd.start); k < end; ++k) xr[k] = 0.0f;
  }
}

// The intensity position of band b of the right channel, or -1 where the band
// is not intensity coded. above[b]: the right channel is zero from b up.
int IntensityPosition(const Band* bands, const bool* above, int b, bool lsf, const GranuleScratch& s) {
  const Band& bd = bands[b];
  if (!above[b]) return -1;
  int pos;
  if (bd.window < 0 ? bd.sfb == 21 : bd.sfb == 12) {
    // The top band has no scale factor of its own and takes the one below it.
    pos = bd.window < 0 ? s.scf_l[1][20] : s.scf_s[1][11][bd.window];
    if (lsf ? pos == (bd.window < 0 ? s.is_max_l[20] : s.is_max_s[11]) : pos == 7) pos = -1;
    // MPEG-2: when the band below is not intensity coded, the top band is,
    // with position 0.
    const int below = b - (bd.window < 0 ? 1 : 3);
    if (lsf && below >= 0 && !above[below]) pos = 0;
  } else if (bd.window < 0) {
    pos = s.scf_l[1][bd.sfb];
    if (lsf ? pos == s.is_max_l[bd.sfb] : pos == 7) pos = -1;
  } else {
    pos = s.scf_s[1][bd.sfb][bd.window];
    if (lsf ? pos == s.is_max_s[bd.sfb] : pos == 7) pos = -1;
  }
  return pos;
}

// Joint stereo of one granule: mid/side and intensity, below `top`.
void ApplyStereo(const MpegHeader& h, const GranuleInfo& right, int top, GranuleScratch* s) {
  const bool lsf = h.lsf();
  const bool ms = (h.mode_ext & 2) != 0;
  const bool intensity = (h.mode_ext & 1) != 0;
  float* L = s->xr[0];
  float* R = s->xr[1];
  const float inv_sqrt2 = 0.70710678118654752f;
  auto ms_range = [&](int from, int to) {
    for (int k = from; k < to; ++k) {
      const float m = L[k], d = R[k];
      L[k] = (m + d) * inv_sqrt2;
      R[k] = (m - d) * inv_sqrt2;
    }
  };
  const int nz = std::max(s->nonzero[0], s->nonzero[1]);
  if (!intensity) {
    if (ms) ms_range(0, nz);
  } else {
    Band bands[40];
    const int nbands = GranuleBands(h.rate_index, IsShortBlocks(right), right.mixed != 0, bands);
    // Intensity starts above the highest non-zero band of the right channel,
    // separately for each short window.
    auto band_zero = [&](const Band& bd) {
      for (int k = bd.start; k < bd.start + bd.width; ++k)
        if (R[k] != 0.0f) return false;
      return true;
    };
    bool above[40];
    bool zero_from_here[4] = {true, true, true, true};  // long, w0, w1, w2
    for (int b = nbands - 1; b >= 0; --b) {
      const int slot = bands[b].window + 1;
      if (slot == 0) {
        // A long band counts as zero-above only when every short window above is too.
        zero_from_here[0] = zero_from_here[0] && zero_from_here[1] && zero_from_here[2] && zero_from_here[3];
      }
      if (!band_zero(bands[b])) zero_from_here[slot] = false;
      above[b] = zero_from_here[slot];
    }
    for (int b = 0; b < nbands; ++b) {
      const Band& bd = bands[b];
      if (bd.start >= top) break;
      const int end = std::min(bd.start + bd.width, 576);
      const int pos = IntensityPosition(bands, above, b, lsf, *s);
      if (pos < 0) {
        if (ms) ms_range(bd.start, end);
        continue;
      }
      float kl, kr;
      if (!lsf) {
        if (pos == 6) {
          kl = 1.0f;
          kr = 0.0f;
        } else {
          const double r = std::tan(pos * 3.14159265358979323846 / 12);
          kl = float(r / (1 + r));
          kr = float(1 / (1 + r));
        }
      } else {
        const double io = s->lsf_intensity_scale ? 0.70710678118654752 : 0.84089641525371454;
        if (pos == 0) {
          kl = kr = 1.0f;
        } else if (pos & 1) {
          kl = float(std::pow(io, (pos + 1) / 2));
          kr = 1.0f;
        } else {
          kl = 1.0f;
          kr = float(std::pow(io, pos / 2));
        }
      }
      for (int k = bd.start; k < end; ++k) {
        const float v = L[k];
        L[k] = v * kl;
        R[k] = v * kr;
      }
    }
    s->nonzero[0] = s->nonzero[1] = 576;
  }
  s->nonzero[0] = s->nonzero[1] = std::max(std::max(s->nonzero[0], s->nonzero[1]), nz);
}

// Short blocks: the lines of each short band from window order into subband
// order, then (mixed blocks) the butterflies between the two long subbands.
// Returns the subbands that may be non-zero.
int ReorderShort(const tables::Tables& t, const GranuleInfo& g, int rate_index, int top, int used_sb, float* xr) {
  const int16_t* sht = tables::kSfbShort[rate_index];
  float tmp[576];
  int first = 0;
  if (g.mixed) {
    while (first < 13 && sht[first] * 3 < 36) ++first;
  }
  // Short bands to reorder: all, or at half rate those starting in the lower 16 subbands.
  const int heard = top < 576 ? 288 : 576;
  int last = 13;
  while (last > first && sht[last - 1] * 3 >= heard) --last;
  const int from = sht[first] * 3;
  const int to = std::max(from, sht[last] * 3);
  std::memcpy(tmp + from, xr + from, sizeof(float) * size_t(to - from));
  for (int sfb = first; sfb < last; ++sfb) {
    const int width = sht[sfb + 1] - sht[sfb];
    const int s3 = sht[sfb] * 3;
    for (int w = 0; w < 3; ++w)
      for (int k = 0; k < width; ++k) xr[s3 + k * 3 + w] = tmp[s3 + w * width + k];
  }
  if (used_sb > 0) used_sb = 32;  // reordering spreads lines over the whole range
  if (g.mixed && used_sb > 1) {
    for (int k = 0; k < 8; ++k) {
      const float a = xr[17 - k], b = xr[18 + k];
      xr[17 - k] = a * t.alias_cs[k] - b * t.alias_ca[k];
      xr[18 + k] = b * t.alias_cs[k] + a * t.alias_ca[k];
    }
  }
  return used_sb;
}

// Long blocks: the alias butterflies at each subband edge up to `last`.
// Returns the subbands that may be non-zero.
int ReduceAliases(const tables::Tables& t, int used_sb, int last, float* xr) {
  // Four at a time (the lines below the edge read backwards), the same
  // operations as one at a time.
  const Quad cs0 = QuadLoad(t.alias_cs), cs1 = QuadLoad(t.alias_cs + 4);
  const Quad ca0 = QuadLoad(t.alias_ca), ca1 = QuadLoad(t.alias_ca + 4);
  for (int sb = 1; sb <= last; ++sb) {
    float* x = xr + sb * 18;
    const Quad a0 = Reverse(QuadLoad(x - 4)), a1 = Reverse(QuadLoad(x - 8));
    const Quad b0 = QuadLoad(x), b1 = QuadLoad(x + 4);
    QuadStore(x - 4, Reverse(a0 * cs0 - b0 * ca0));
    QuadStore(x - 8, Reverse(a1 * cs1 - b1 * ca1));
    QuadStore(x, b0 * cs0 + a0 * ca0);
    QuadStore(x + 4, b1 * cs1 + a1 * ca1);
  }
  return std::min(32, used_sb + 1);
}

// The 36 windowed outputs of one subband's three short transforms.
void ImdctShortBlocks(const tables::Tables& t, const float* x, float z[36]) {
  std::memset(z, 0, sizeof(float) * 36);
  for (int w = 0; w < 3; ++w) {
    float y[8] = {};
    for (int k = 0; k < 6; ++k) {
      const float xk = x[3 * k + w];
      for (int m = 0; m < 8; ++m) y[m] += xk * t.imdct_short[k][m];
    }
    float u[12];
    for (int n = 0; n < 3; ++n) {
      u[n] = y[n];
      u[5 - n] = -y[n];
      u[6 + n] = y[3 + n];
      u[11 - n] = y[3 + n];
    }
    for (int n = 0; n < 12; ++n) z[6 + 6 * w + n] += u[n] * t.window[2][n];
  }
}

// The 36 windowed outputs of one subband's long transform.
void ImdctLongBlock(const tables::Tables& t, const float* x, const float* win, float z[36]) {
  float y[20] = {};
  for (int k = 0; k < 18; ++k) {
    const float xk = x[k];
    const float* c = t.imdct_long[k];
    for (int m = 0; m < 20; ++m) y[m] += xk * c[m];
  }
  for (int n = 0; n < 9; ++n) {
    z[n] = y[n] * win[n];
    z[17 - n] = -y[n] * win[17 - n];
    z[18 + n] = y[9 + n] * win[18 + n];
    z[35 - n] = y[9 + n] * win[35 - n];
  }
}

// IMDCT, overlap-add and frequency inversion of subbands 0..out_sb into 18
// time slots of `out` ([slot][subband]). Subbands from used_sb on are silent
// and only give out what they overlap.
void ImdctSubbands(const tables::Tables& t, int block_type, bool mixed, bool half_rate, int out_sb, int used_sb, const float* xr,
                   float overlap[32][18], float (*out)[32]) {
  // Half rate: long blocks of one type take the fast transform four
  // subbands at a time (the results differ from the plain sum only by
  // rounding), silent subbands too, so that how far the spectrum was
  // decoded never changes a sample, not even the sign of a zero.
  const bool fast_long = half_rate && (block_type == 0 || (block_type != 2 && !mixed));
  for (int sb = 0; sb < out_sb; ++sb) {
    float* ov = overlap[sb];
    if (fast_long && (sb & 3) == 0 && sb + 4 <= 16) {
      ImdctLong4(xr + sb * 18, t.window[block_type], ov, &out[0][sb], 32);
      sb += 3;
      continue;
    }
    float out18[18];
    if (sb >= used_sb) {
      for (int k = 0; k < 18; ++k) out18[k] = ov[k];
      std::memset(ov, 0, sizeof(float) * 18);
    } else {
      const int bt = (mixed && sb < 2) ? 0 : block_type;
      float z[36];
      if (bt == 2) {
        ImdctShortBlocks(t, xr + sb * 18, z);
      } else {
        ImdctLongBlock(t, xr + sb * 18, t.window[bt], z);
      }
      for (int k = 0; k < 18; ++k) {
        out18[k] = z[k] + ov[k];
        ov[k] = z[k + 18];
      }
    }
    if (sb & 1)
      for (int k = 1; k < 18; k += 2) out18[k] = -out18[k];
    for (int k = 0; k < 18; ++k) out[k][sb] = out18[k];
  }
}

}  // namespace

void MpegFrameDecoder::DecodeLayer3(const MpegHeader& h, const uint8_t* p, size_t size) {
  const auto& t = tables::Get();
  const int nch = h.channels;
  const bool lsf = h.lsf();
  bool usable = ReadSideInfo(h, p, size, &side_);
  // Append this frame's main data to the reservoir, whatever happens next:
  // later frames may point back into it.
  const size_t main_start = 4 + (h.crc ? 2 : 0) + SideInfoBytes(h);
  const int main_bytes = usable && size > main_start ? int(size - main_start) : 0;
  const int data_start = AppendMainData(p + main_start, main_bytes, side_.main_data_begin, &history_);
  if (data_start < 0) usable = false;  // points before what we have (stream start or seek)
  if (!usable) concealed_ = true;

  const int reservoir_start = std::max(data_start, 0);
  Bits md(history_.reservoir + reservoir_start, size_t(history_.reservoir_bytes - reservoir_start));
  const bool intensity_stereo = nch == 2 && h.mode == 1 && (h.mode_ext & 1);
  const int top = HeardLines(h, half_rate_ && half_rate_shortcuts_);
  GranuleScratch& s = granule_;

  for (int gr = 0; gr < (lsf ? 1 : 2); ++gr) {
    for (int ch = 0; ch < nch; ++ch) {
      float* xr = s.xr[ch];
      GranuleInfo& g = side_.gr[gr][ch];
      if (!usable) {
        std::memset(xr, 0, sizeof(s.xr[ch]));
        s.nonzero[ch] = 0;
        continue;
      }
      const int lines = (ch == 1 && intensity_stereo) ? 576 : top;
      const size_t part2_start = md.pos();
      if (!lsf) {
        ReadScaleFactorsMpeg1(g, side_.scfsi[ch], gr, &md, s.scf_l[ch], s.scf_s[ch]);
      } else {
        ReadScaleFactorsLsf(&g, ch == 1 && intensity_stereo, &md, ch, &s);
      }
      const size_t part3_end = part2_start + size_t(g.part2_3_length);
      s.nonzero[ch] = DecodeHuffman(t, g, h.rate_index, lines, part3_end, &md, xr);
      md.Seek(part3_end);
      Requantize(t, g, h.rate_index, lines, s.nonzero[ch], s.scf_l[ch], s.scf_s[ch], xr);
    }

    if (nch == 2 && h.mode == 1 && usable) ApplyStereo(h, side_.gr[gr][1], top, &s);

    for (int ch = 0; ch < nch; ++ch) {
      const GranuleInfo& g = side_.gr[gr][ch];
      float* xr = s.xr[ch];
      // Subbands that are heard: all, or the lower 16 at half rate.
      const int out_sb = top < 576 ? 16 : 32;
      int used_sb = std::min(32, (s.nonzero[ch] + 17) / 18);
      if (usable && IsShortBlocks(g)) {
        used_sb = ReorderShort(t, g, h.rate_index, top, used_sb, xr);
      } else if (used_sb > 0) {
        used_sb = ReduceAliases(t, used_sb, std::min(used_sb, out_sb == 32 ? 31 : 16), xr);
      }
      if (half_rate_) used_sb = std::min(used_sb, 16);
      const int block_type = usable && g.window_switching ? g.block_type : 0;
      ImdctSubbands(t, block_type, g.mixed != 0, half_rate_, out_sb, used_sb, xr, history_.overlap[ch],
                    &sb_[ch][gr * 18]);
    }
  }
}

void FloatToPcm16(const float* in, int16_t* out, size_t n) {
  size_t i = 0;
#if defined(__SSE2__) && !defined(MELODECK_NO_SIMD)
  // Round to nearest even (the default mode, as lrintf) and saturate.
  const __m128 scale = _mm_set1_ps(32768.0f);
  const __m128 hi = _mm_set1_ps(32767.0f), lo = _mm_set1_ps(-32768.0f);
  for (; i + 8 <= n; i += 8) {
    const __m128 a = _mm_max_ps(_mm_min_ps(_mm_mul_ps(_mm_loadu_ps(in + i), scale), hi), lo);
    const __m128 b = _mm_max_ps(_mm_min_ps(_mm_mul_ps(_mm_loadu_ps(in + i + 4), scale), hi), lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b)));
  }
#endif
  for (; i < n; ++i) {
    float v = in[i] * 32768.0f;
    v = v > 32767.0f ? 32767.0f : (v < -32768.0f ? -32768.0f : v);
    out[i] = v == v ? int16_t(std::lrintf(v)) : int16_t(0);
  }
}

}  // namespace melodeck::decode
