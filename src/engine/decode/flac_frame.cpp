/*
 * Turns the bytes of one FLAC frame into integer samples. The header is parsed first, because
 * decoding needs its block size, depth, channel layout and length in bytes. One bit reader then
 * runs through the subframes in channel order, and predicted ones are rebuilt in place in 64-bit
 * scratch memory from their first samples and residuals. Stereo coded with a side channel is
 * recombined after both subframes are read. A frame is accepted only when its samples fit the
 * declared depth and its CRC-16 matches.
 */
#include "engine/decode/flac_frame.h"

#include <array>
#include <cstring>

namespace melodeck::decode {

namespace {

// Each entry is the remainder of one byte for the polynomial 0x07, highest bit first. Bits shifted
// above the low eight are never tested and fall away in the cast; entry 1 reaches 0x80 after seven
// shifts and ends as 0x07.
constexpr std::array<uint8_t, 256> MakeCrc8Table() {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) {
    unsigned c = unsigned(i);
    for (int b = 0; b < 8; ++b) c = (c & 0x80) ? ((c << 1) ^ 0x07) : (c << 1);
    t[size_t(i)] = uint8_t(c);
  }
  return t;
}

// Eight tables, so the CRC-16 of a frame runs eight bytes per step.
constexpr std::array<std::array<uint16_t, 256>, 8> MakeCrc16Tables() {
  std::array<std::array<uint16_t, 256>, 8> t{};
  for (int i = 0; i < 256; ++i) {
    unsigned c = unsigned(i) << 8;
    for (int b = 0; b < 8; ++b) c = (c & 0x8000) ? ((c << 1) ^ 0x8005) : (c << 1);
    t[0][size_t(i)] = uint16_t(c);
  }
  // Table k gives the CRC of a byte followed by k zero bytes, which lets FlacCrc16 look up eight
  // bytes separately and XOR the results.
  for (size_t k = 1; k < 8; ++k)
    for (size_t i = 0; i < 256; ++i) t[k][i] = uint16_t((t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 8]);
  return t;
}

constexpr auto kCrc8 = MakeCrc8Table();
constexpr auto kCrc16 = MakeCrc16Tables();

// The copy allows any alignment of p; the unconditional swap relies on a little-endian host.
inline uint64_t LoadBigEndian64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

// Reads bits MSB first from a buffer padded with 8 readable bytes past its end.
// Reading past the end yields zeros and marks the reader as overrun; callers
// check Overrun() at least once per sample loop so reads stay in the padding.
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size, size_t start_byte)
      : data_(data), limit_(uint64_t(size) * 8), pos_(uint64_t(start_byte) * 8) {}

  bool Overrun() const { return pos_ > limit_; }
  // Testing the position first keeps the unsigned subtraction from wrapping once the reader has
  // overrun.
  bool Has(uint64_t bits) const { return pos_ <= limit_ && limit_ - pos_ >= bits; }
  // 64 bits from the current position, left-aligned; at least 57 of them are real.
  uint64_t Peek() const { return LoadBigEndian64(data_ + (pos_ >> 3)) << (pos_ & 7); }
  void Skip(unsigned n) { pos_ += n; }
  uint64_t Bits(unsigned n) {  // n <= 57
    // Zero bits must return early, since a shift by 64 is undefined.
    if (n == 0 || Overrun()) return 0;
    const uint64_t v = Peek() >> (64 - n);
    pos_ += n;
    return v;
  }
  int64_t Signed(unsigned n) {  // n <= 57
    if (n == 0) return 0;
    // Moves the field's top bit to bit 63 and shifts back with the sign: for n = 4, the bits 1110
    // give -2.
    return int64_t(Bits(n) << (64 - n)) >> (64 - n);
  }
  // Zeros up to the next one bit; the one is consumed.
  uint64_t Unary() {
    uint64_t count = 0;
    while (!Overrun()) {
      // Dropping eight bits leaves only real ones, whatever the bit offset. The count of leading
      // zeros then includes those eight, hence the subtraction below: the bits 0001 count 11, so z
      // is 3 and four bits are consumed.
      const uint64_t w = Peek() >> 8;  // 56 real bits, right-aligned
      if (w == 0) {
        count += 56;
        pos_ += 56;
        continue;
      }
      const unsigned z = unsigned(__builtin_clzll(w)) - 8;
      pos_ += z + 1;
      return count + z;
    }
    return count;
  }
  // A Rice code is a unary quotient followed by param low bits. If the whole code lies within the
  // 57 real bits, one Peek decodes it: with param 2, the bits 00111 give quotient 2 and low part
  // 3, so 2 * 4 + 3 = 11. Longer codes take the slower path through Unary, which starts again from
  // the unchanged position.
  uint64_t Rice(unsigned param) {  // param <= 30
    if (Overrun()) return 0;
    const uint64_t w = Peek();
    if (w != 0) {
      const unsigned z = unsigned(__builtin_clzll(w));
      if (z + 1 + param <= 57) {
        pos_ += z + 1 + param;
        const uint64_t low = param ? (w << (z + 1)) >> (64 - param) : 0;
        return (uint64_t(z) << param) | low;
      }
    }
    const uint64_t q = Unary();
    return (q << param) | Bits(param);
  }
  void AlignToByte() { pos_ = (pos_ + 7) & ~uint64_t(7); }
  uint64_t BytePosition() const { return pos_ >> 3; }

 private:
  const uint8_t* data_;
  uint64_t limit_;
  uint64_t pos_;
};

// Unfolds the unsigned code into signed values: 0, 1, 2, 3 become 0, -1, 1, -2.
inline int64_t ZigZag(uint64_t u) { return int64_t(u >> 1) ^ -int64_t(u & 1); }

// Residuals of one subframe, added onto out[order..block) later by the predictor.
bool ReadResidual(BitReader& bits, int block_size, int order, int64_t* out) {
  const unsigned method = unsigned(bits.Bits(2));
  if (method > 1) return false;
  // The method sets only the width of the Rice parameter; the all-ones value of that width is the
  // escape.
  const unsigned param_bits = method == 0 ? 4 : 5;
  const unsigned escape = method == 0 ? 15 : 31;
  const unsigned partition_order = unsigned(bits.Bits(4));
  const int partitions = 1 << partition_order;
  if (block_size % partitions != 0) return false;
  const int per_partition = block_size >> partition_order;
  // The first order samples are already in out and count towards the first partition, which
  // therefore holds fewer residuals. A block of 4096 in 8 partitions has 512 each, so order 2
  // leaves 510 in the first. A partition smaller than order would make that count negative.
  if (per_partition < order) return false;
  int n = order;
  for (int p = 0; p < partitions; ++p) {
    const int end = (p + 1) * per_partition;
    const unsigned param = unsigned(bits.Bits(param_bits));
    if (param == escape) {
      // An escaped partition stores its residuals as plain signed numbers; width 0 makes them all
      // zero and uses no bits.
      const unsigned width = unsigned(bits.Bits(5));
      if (!bits.Has(uint64_t(end - n) * width)) return false;
      for (; n < end; ++n) out[n] = bits.Signed(width);
    } else {
      for (; n < end; ++n) {
        out[n] = ZigZag(bits.Rice(param));
        if (bits.Overrun()) return false;
      }
    }
    if (bits.Overrun()) return false;
  }
  return true;
}

// Prediction runs in wrapping 64-bit arithmetic: valid streams never come near
// its range, and a damaged one gives garbage (caught by the CRC), not overflow.
void PredictFixed(int order, int block_size, int64_t* s) {
  auto u = [](int64_t v) { return uint64_t(v); };
  // Each step replaces the residual at i with a sample built from finished ones, so i must ascend.
  // For order 2, samples 10 and 12 with residual 1 give 1 + 24 - 10 = 15. Order 0 needs no work,
  // as its residuals are the samples.
  switch (order) {
    case 1:
      for (int i = 1; i < block_size; ++i) s[i] = int64_t(u(s[i]) + u(s[i - 1]));
      break;
    case 2:
      for (int i = 2; i < block_size; ++i) s[i] = int64_t(u(s[i]) + 2 * u(s[i - 1]) - u(s[i - 2]));
      break;
    case 3:
      for (int i = 3; i < block_size; ++i)
        s[i] = int64_t(u(s[i]) + 3 * u(s[i - 1]) - 3 * u(s[i - 2]) + u(s[i - 3]));
      break;
    case 4:
      for (int i = 4; i < block_size; ++i)
        s[i] = int64_t(u(s[i]) + 4 * u(s[i - 1]) - 6 * u(s[i - 2]) + 4 * u(s[i - 3]) - u(s[i - 4]));
      break;
    default: break;
  }
}

// The order is a template argument so that the inner loop has a constant length. coefs[0] belongs
// to the most recent sample: with coefs 3 and -1, shift 1, previous samples 8 then 10 and residual
// 2, the sum 22 becomes 11 and the new sample 13.
template <int kOrder>
void PredictLpcFixedOrder(const int64_t* coefs, int shift, int block_size, int64_t* s) {
  for (int i = kOrder; i < block_size; ++i) {
    uint64_t sum = 0;
    for (int j = 0; j < kOrder; ++j) sum += uint64_t(coefs[j]) * uint64_t(s[i - 1 - j]);
    s[i] = int64_t(uint64_t(s[i]) + uint64_t(int64_t(sum) >> shift));
  }
}

void PredictLpc(const int64_t* coefs, int order, int shift, int block_size, int64_t* s) {
  switch (order) {
    case 1: return PredictLpcFixedOrder<1>(coefs, shift, block_size, s);
    case 2: return PredictLpcFixedOrder<2>(coefs, shift, block_size, s);
    case 4: return PredictLpcFixedOrder<4>(coefs, shift, block_size, s);
    case 6: return PredictLpcFixedOrder<6>(coefs, shift, block_size, s);
    case 8: return PredictLpcFixedOrder<8>(coefs, shift, block_size, s);
    case 10: return PredictLpcFixedOrder<10>(coefs, shift, block_size, s);
    case 12: return PredictLpcFixedOrder<12>(coefs, shift, block_size, s);
    case 16: return PredictLpcFixedOrder<16>(coefs, shift, block_size, s);
    case 32: return PredictLpcFixedOrder<32>(coefs, shift, block_size, s);
    default: break;
  }
  // Orders without an instance above use this same calculation with a run-time length.
  for (int i = order; i < block_size; ++i) {
    uint64_t sum = 0;
    for (int j = 0; j < order; ++j) sum += uint64_t(coefs[j]) * uint64_t(s[i - 1 - j]);
    s[i] = int64_t(uint64_t(s[i]) + uint64_t(int64_t(sum) >> shift));
  }
}

// Fills out with block_size samples, or returns false on a reserved type or damaged data, when out
// may be partly written.
bool DecodeSubframe(BitReader& bits, int block_size, int sample_bits, int64_t* out) {
  if (bits.Bits(1) != 0) return false;
  const unsigned type = unsigned(bits.Bits(6));
  int wasted = 0;
  // Low bits that are zero in every sample are left out of the stream and counted in unary. After
  // the flag, 001 means three, so 16-bit samples are stored in 13 bits and shifted back up at the
  // end. At least one bit must remain.
  if (bits.Bits(1)) wasted = int(bits.Unary()) + 1;
  if (wasted >= sample_bits) return false;
  const unsigned width = unsigned(sample_bits - wasted);
  if (type == 0) {  // constant
    const int64_t v = bits.Signed(width);
    for (int i = 0; i < block_size; ++i) out[i] = v;
  } else if (type == 1) {  // verbatim
    if (!bits.Has(uint64_t(block_size) * width)) return false;
    for (int i = 0; i < block_size; ++i) out[i] = bits.Signed(width);
  } else if (type >= 8 && type <= 12) {  // fixed predictor of order 0-4
    const int order = int(type - 8);
    if (order > block_size) return false;
    for (int i = 0; i < order; ++i) out[i] = bits.Signed(width);
    if (!ReadResidual(bits, block_size, order, out)) return false;
    PredictFixed(order, block_size, out);
  } else if (type >= 32) {  // linear prediction of order 1-32
    // The six-bit type ends at 63, so the order is at most 32 and fits coefs.
    const int order = int(type - 31);
    if (order > block_size) return false;
    for (int i = 0; i < order; ++i) out[i] = bits.Signed(width);
    const unsigned precision = unsigned(bits.Bits(4)) + 1;
    if (precision == 16) return false;
    const int shift = int(bits.Signed(5));
    // A negative count would make the right shift in the predictor undefined.
    if (shift < 0) return false;
    int64_t coefs[32];
    for (int i = 0; i < order; ++i) coefs[i] = bits.Signed(precision);
    if (!ReadResidual(bits, block_size, order, out)) return false;
    PredictLpc(coefs, order, shift, block_size, out);
  } else {
    return false;
  }
  // Catches a stream that ended in the fields read without their own check, such as a constant
  // value or the warm-up samples.
  if (bits.Overrun()) return false;
  if (wasted > 0)
    for (int i = 0; i < block_size; ++i) out[i] = int64_t(uint64_t(out[i]) << wasted);
  return true;
}

}  // namespace

uint8_t FlacCrc8(const uint8_t* data, size_t n) {
  uint8_t crc = 0;
  for (size_t i = 0; i < n; ++i) crc = kCrc8[crc ^ data[i]];
  return crc;
}

// Passing the CRC of earlier bytes as crc continues it over data. In the eight-byte step, the old
// value is folded into the first two bytes, and each byte uses the table for the number of bytes
// that follow it: 7 for the first, 0 for the last.
uint16_t FlacCrc16(const uint8_t* data, size_t n, uint16_t crc) {
  while (n >= 8) {
    const unsigned a = unsigned(data[0] ^ (crc >> 8)), b = unsigned(data[1] ^ (crc & 0xFF));
    crc = uint16_t(kCrc16[7][a] ^ kCrc16[6][b] ^ kCrc16[5][data[2]] ^ kCrc16[4][data[3]] ^ kCrc16[3][data[4]] ^
                   kCrc16[2][data[5]] ^ kCrc16[1][data[6]] ^ kCrc16[0][data[7]]);
    data += 8;
    n -= 8;
  }
  for (size_t i = 0; i < n; ++i) crc = uint16_t((crc << 8) ^ kCrc16[0][(crc >> 8) ^ data[i]]);
  return crc;
}

int64_t FlacFrameHeader::FirstSample(const FlacStreamParams& params) const {
  if (variable || params.old_variable) return int64_t(coded_number);
  // Here the coded number counts frames. The stream's block size is preferred because a last frame
  // may be shorter: frame 10 at 4096 starts at sample 40960 even if it holds only 1000.
  return int64_t(coded_number) * (params.fixed_block_size > 0 ? params.fixed_block_size : block_size);
}

// Checks and decodes a header at data. *header is written only on success, so a failed attempt
// leaves the caller's copy as it was.
bool ParseFlacFrameHeader(const uint8_t* data, size_t size, const FlacStreamParams& params, FlacFrameHeader* header) {
  if (size < 6 || data[0] != 0xFF || (data[1] & 0xFE) != 0xF8) return false;
  FlacFrameHeader h;
  h.variable = (data[1] & 1) != 0;
  const int size_code = data[2] >> 4, rate_code = data[2] & 15;
  const int channel_code = data[3] >> 4, depth_code = (data[3] >> 1) & 7;
  if (size_code == 0 || rate_code == 15 || channel_code > 10 || depth_code == 3 || (data[3] & 1)) return false;
  size_t pos = 4;
  // The frame or sample number, coded like UTF-8 up to seven bytes.
  const uint8_t lead = data[pos++];
  int extra = 0;
  uint64_t number = 0;
  if (lead < 0x80) {
    number = lead;
  } else if (lead >= 0xC0 && lead < 0xFF) {
    // The leading ones give the length in bytes. For 0xC4 0x80 there are two, the lead keeps the
    // value 4, and the next byte adds six bits: 4 * 64 + 0 = 256.
    int ones = 0;
    while (lead & (0x80 >> ones)) ++ones;
    extra = ones - 1;
    number = lead & (0x7F >> ones);
    for (int i = 0; i < extra; ++i) {
      if (pos >= size || (data[pos] & 0xC0) != 0x80) return false;
      number = (number << 6) | (data[pos++] & 0x3F);
    }
  } else {
    return false;
  }
  h.coded_number = number;
  // Codes 6 and 7 put the size, less one, after the coded number. Those bytes come before any
  // extra sample rate bytes, so the two fields must be read in this order.
  if (size_code == 1) {
    h.block_size = 192;
  } else if (size_code <= 5) {
    h.block_size = 576 << (size_code - 2);
  } else if (size_code == 6) {
    if (pos >= size) return false;
    h.block_size = data[pos++] + 1;
  } else if (size_code == 7) {
    if (pos + 1 >= size) return false;
    h.block_size = ((data[pos] << 8) | data[pos + 1]) + 1;
    pos += 2;
    if (h.block_size > 65535) return false;
  } else {
    h.block_size = 256 << (size_code - 8);
  }
  static constexpr int kRates[12] = {0, 88200, 176400, 192000, 8000, 16000, 22050, 24000, 32000, 44100, 48000, 96000};
  if (rate_code == 0) {
    h.sample_rate = params.sample_rate;
  } else if (rate_code < 12) {
    h.sample_rate = kRates[rate_code];
  } else if (rate_code == 12) {
    if (pos >= size) return false;
    h.sample_rate = data[pos++] * 1000;
  } else {
    if (pos + 1 >= size) return false;
    // Code 14 counts in tens of Hz: 4410 means 44100.
    h.sample_rate = ((data[pos] << 8) | data[pos + 1]) * (rate_code == 14 ? 10 : 1);
    pos += 2;
  }
  static constexpr int kDepths[8] = {0, 8, 12, 0, 16, 20, 24, 32};
  h.bits_per_sample = depth_code == 0 ? params.bits_per_sample : kDepths[depth_code];
  h.channel_assignment = channel_code;
  // Codes 0 to 7 are one to eight independent channels; 8 to 10 are the stereo pairs with a side
  // channel.
  h.channels = channel_code < 8 ? channel_code + 1 : 2;
  // The CRC-8 covers everything from the sync bytes up to its own position.
  if (pos >= size || FlacCrc8(data, pos) != data[pos]) return false;
  // Tested last because the rate and depth may have come from params instead of the header.
  if (h.sample_rate <= 0 || h.bits_per_sample < 4 || h.bits_per_sample > 32) return false;
  h.header_bytes = int(pos + 1);
  *header = h;
  return true;
}

// Returns the bytes the frame takes up, or 0 if it is damaged, when channels may already hold part
// of the bad data. The buffer needs eight readable bytes past size for the bit reader. Output
// vectors only grow, so the valid length is header.block_size, not their size.
size_t DecodeFlacFrame(const uint8_t* data, size_t size, const FlacFrameHeader& header,
                       std::vector<std::vector<int32_t>>* channels, std::vector<int64_t>* scratch) {
  const int n = header.block_size;
  const int stereo_mode = header.channel_assignment >= 8 ? header.channel_assignment : 0;
  if (channels->size() < size_t(header.channels)) channels->resize(size_t(header.channels));
  for (auto& c : *channels)
    if (c.size() < size_t(n)) c.resize(size_t(n));
  if (scratch->size() < size_t(n) * 2) scratch->resize(size_t(n) * 2);
  int64_t* first = scratch->data();
  int64_t* second = first + n;
  BitReader bits(data, size, size_t(header.header_bytes));
  // A sample outside the declared depth makes the frame damaged, however well its CRC matches.
  const uint64_t half = uint64_t(1) << (header.bits_per_sample - 1);
  uint64_t out_of_range = 0;
  // Adding half maps the valid range to 0 up to 2 * half - 1 in a single unsigned comparison. At
  // 16 bits, -32768 becomes 0 and 32767 becomes 65535, while 32768 becomes 65536 and is caught.
  // The results are gathered and tested once after the loops.
  auto check = [half, &out_of_range](uint64_t v) { out_of_range |= uint64_t(v + half >= 2 * half); };
  for (int c = 0; c < header.channels; ++c) {
    // The side channel carries one bit more.
    const bool side = (stereo_mode == 8 && c == 1) || (stereo_mode == 9 && c == 0) || (stereo_mode == 10 && c == 1);
    // Independent channels can share the first half of scratch, as each is copied out before the
    // next is read; a stereo pair needs both halves at once.
    int64_t* out = (stereo_mode && c == 1) ? second : first;
    if (!DecodeSubframe(bits, n, header.bits_per_sample + (side ? 1 : 0), out)) return 0;
    if (!stereo_mode) {
      int32_t* dst = (*channels)[size_t(c)].data();
      for (int i = 0; i < n; ++i) {
        check(uint64_t(out[i]));
        dst[i] = int32_t(out[i]);
      }
    }
  }
  if (stereo_mode) {
    int32_t* left = (*channels)[0].data();
    int32_t* right = (*channels)[1].data();
    for (int i = 0; i < n; ++i) {
      const uint64_t a = uint64_t(first[i]), b = uint64_t(second[i]);
      uint64_t l, r;
      if (stereo_mode == 8) {  // left, side
        l = a;
        r = a - b;
      } else if (stereo_mode == 9) {  // side, right
        l = a + b;
        r = b;
      } else {  // mid, side
        // Mid lost the lowest bit of left + right, which equals the lowest bit of side. Left 5 and
        // right 2 are stored as mid 3 and side 3; mid is restored to 7, giving (7 + 3) / 2 = 5 and
        // (7 - 3) / 2 = 2.
        const uint64_t mid = (a << 1) | (b & 1);
        l = uint64_t(int64_t(mid + b) >> 1);
        r = uint64_t(int64_t(mid - b) >> 1);
      }
      check(l);
      check(r);
      left[i] = int32_t(l);
      right[i] = int32_t(r);
    }
  }
  if (out_of_range) return 0;
  // The CRC-16 starts at the next whole byte and covers all before it, header included.
  bits.AlignToByte();
  const uint64_t body = bits.BytePosition();
  if (bits.Overrun() || body + 2 > size) return 0;
  const uint16_t stored = uint16_t((data[body] << 8) | data[body + 1]);
  if (FlacCrc16(data, size_t(body)) != stored) return 0;
  return size_t(body) + 2;
}

}  // namespace melodeck::decode
