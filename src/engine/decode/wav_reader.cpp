/*
 * Reads RIFF/WAVE data from a byte source and turns its samples into mono or stereo floats. Open
 * walks the chunks, checks the format and records where the data begins and how many whole frames
 * it holds; Decode relies on those checks when it divides by the block size and fills its buffer.
 * Seek just moves the frame position, and the next Decode computes its byte offset from it.
 * OpenWavDecoder runs Open first, so a caller receives a decoder only after it has succeeded.
 */
#include "engine/decode/wav_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/decode/byte_reader.h"

namespace melodeck::decode {

namespace {

// Widening each byte to unsigned before the shift keeps a top byte of 0x80 or more from
// overflowing a signed int.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

class WavDecoder : public AudioDecoder {
 public:
  WavDecoder(std::unique_ptr<ByteSource> source, const DecodeOptions& options)
      : source_(std::move(source)), reader_(source_.get()), options_(options) {}
  bool Open(std::string* error);
  const StreamInfo& Info() const override { return info_; }
  size_t Decode(float* out, size_t max_frames) override;
  bool Seek(int64_t frame) override {
    if (frame < 0) return false;
    // A target past the end is held to the length, so the next Decode returns 0.
    position_ = std::min(frame, info_.length_frames);
    return true;
  }

 private:
  float Sample(const uint8_t* p) const;

  // Must stay declared before reader_, which is initialised from its raw pointer.
  std::unique_ptr<ByteSource> source_;
  ByteReader reader_;
  DecodeOptions options_;
  StreamInfo info_;
  int format_ = 1;  // 1 PCM, 3 float
  int bits_ = 16;
  int channels_ = 2;
  // Bytes in one frame across all channels of the file, not of the output.
  int block_ = 4;
  int64_t data_ = 0;
  // The next frame to decode, counted from the start of the data chunk.
  int64_t position_ = 0;
  std::vector<uint8_t> buffer_;
};

bool WavDecoder::Open(std::string* error) {
  auto fail = [error](const char* why) {
    if (error) *error = why;
    return false;
  };
  const int64_t size = source_->Size();
  uint8_t h[12];
  if (reader_.Read(0, h, 12) != 12 || std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVE", 4) != 0)
    return fail("not a RIFF/WAVE file");
  bool have_fmt = false;
  int64_t data_size = -1;
  // Unknown chunks are skipped by their length, and the walk stops at the data chunk, so a format
  // chunk placed after it is not found. Offsets are 64-bit, so a 32-bit length added to them
  // cannot wrap.
  for (int64_t pos = 12; pos + 8 <= size;) {
    uint8_t c[8];
    if (reader_.Read(pos, c, 8) != 8) break;
    const int64_t len = Le32(c + 4);
    const int64_t body = pos + 8;
    if (std::memcmp(c, "fmt ", 4) == 0) {
      uint8_t f[40] = {};
      const size_t n = reader_.Read(body, f, size_t(std::min<int64_t>(len, 40)));
      if (n < 16) return fail("WAV format chunk too short");
      format_ = Le16(f);
      channels_ = Le16(f + 2);
      // The rate is capped one above the maximum before the cast to int, so 0xFFFFFFFF fails the
      // range check below instead of turning into -1.
      info_.sample_rate = int(std::min<uint32_t>(Le32(f + 4), uint32_t(kMaxSampleRate) + 1));
      block_ = Le16(f + 12);
      bits_ = Le16(f + 14);
      // The extensible form keeps the real encoding in the first two bytes of its subformat, at
      // offsets 24 and 25, hence the need for 26 bytes.
      if (format_ == 0xFFFE) {
        if (n < 26) return fail("WAV extensible format chunk too short");
        format_ = Le16(f + 24);
      }
      have_fmt = true;
    } else if (std::memcmp(c, "data", 4) == 0) {
      data_ = body;
      data_size = std::min<int64_t>(len, size - body);  // a truncated file plays what is there
      break;
    }
    // Chunks are padded to an even size: a length of 5 moves on by 6.
    pos = body + len + (len & 1);
  }
  if (!have_fmt) return fail("WAV file without a format chunk");
  if (data_size < 0) return fail("WAV file without a data chunk");
  if (format_ != 1 && format_ != 3) return fail("WAV encoding not supported");
  if (channels_ <= 0 || channels_ > 64) return fail("WAV channel count not supported");
  if (info_.sample_rate < kMinSampleRate || info_.sample_rate > kMaxSampleRate)
    return fail("WAV sample rate outside 1000-384000 Hz");
  const bool pcm_ok = format_ == 1 && (bits_ == 8 || bits_ == 16 || bits_ == 24 || bits_ == 32);
  const bool float_ok = format_ == 3 && (bits_ == 32 || bits_ == 64);
  if (!pcm_ok && !float_ok) return fail("WAV sample size not supported");
  // Six channels of 24 bits need a block of 18. With at least one channel and 8 bits by now, a
  // match also means the block is not zero, which the divisions by it depend on.
  if (block_ != channels_ * bits_ / 8) return fail("WAV block size does not match the format");
  info_.container = Container::kWav;
  info_.channels = (options_.mono || channels_ == 1) ? 1 : 2;
  // A partial frame at the end is dropped: 1003 bytes in blocks of 4 make 250 frames.
  info_.length_frames = data_size / block_;
  info_.length_exact = true;
  info_.bitrate = int(std::min<int64_t>(int64_t(info_.sample_rate) * block_ * 8, 0x7FFFFFFF));
  // The 1024 frames here match the cap on each read in Decode; raising one needs the other raised
  // too.
  buffer_.resize(size_t(block_) * 1024);
  return true;
}

float WavDecoder::Sample(const uint8_t* p) const {
  if (format_ == 3) {
    // Float data may hold anything: NaN becomes silence, and values are held
    // to a range later processing can take (the output clips well inside it).
    double d;
    if (bits_ == 32) {
      float f;
      std::memcpy(&f, p, 4);
      d = f;
    } else {
      std::memcpy(&d, p, 8);
    }
    // NaN is the one value not equal to itself, and it has to be caught before the clamp, which
    // would not remove it.
    if (!(d == d)) return 0.0f;
    return float(std::clamp(d, -4.0, 4.0));
  }
  switch (bits_) {
    // 8-bit samples are unsigned around 128: 0 gives -1.0, 128 gives 0 and 255 about 0.992.
    case 8: return (int(p[0]) - 128) / 128.0f;
    case 16: return int16_t(Le16(p)) / 32768.0f;
    // The three bytes go to the top of a 32-bit word so that their sign bit becomes its sign bit:
    // FF FF FF becomes -256, or -1/8388608 after the division.
    case 24: return float(int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) / 2147483648.0);
    default: return float(int32_t(Le32(p)) / 2147483648.0);
  }
}

size_t WavDecoder::Decode(float* out, size_t max_frames) {
  size_t written = 0;
  const int bytes = bits_ / 8;
  while (written < max_frames && position_ < info_.length_frames) {
    const size_t want = size_t(std::min<int64_t>({int64_t(max_frames - written), info_.length_frames - position_, 1024}));
    const size_t got = reader_.Read(data_ + position_ * block_, buffer_.data(), want * size_t(block_)) / size_t(block_);
    // A read that yields no whole frame ends the loop; the frames already written are still
    // returned.
    if (got == 0) break;
    for (size_t i = 0; i < got; ++i) {
      const uint8_t* frame = buffer_.data() + i * size_t(block_);
      float l = 0, r = 0;
      if (channels_ == 1) {
        l = r = Sample(frame);
      } else if (channels_ == 2) {
        l = Sample(frame);
        r = Sample(frame + bytes);
      } else {
        // More channels: even ones to the left, odd ones to the right, the third (centre) to both.
        int nl = 0, nr = 0;
        // With six channels, 0, 2 and 4 go left and 1, 2, 3 and 5 go right, so the sums are
        // divided by 3 and 4. Averaging keeps the mix within the range of its inputs.
        for (int c = 0; c < channels_; ++c) {
          const float v = Sample(frame + c * bytes);
          if (c == 2) {
            l += v;
            r += v;
            ++nl;
            ++nr;
          } else if (c % 2 == 0) {
            l += v;
            ++nl;
          } else {
            r += v;
            ++nr;
          }
        }
        l /= float(std::max(nl, 1));
        r /= float(std::max(nr, 1));
      }
      if (info_.channels == 1) {
        out[written + i] = channels_ == 1 ? l : 0.5f * (l + r);
      } else {
        out[(written + i) * 2] = l;
        out[(written + i) * 2 + 1] = r;
      }
    }
    written += got;
    position_ += int64_t(got);
  }
  return written;
}

}  // namespace

std::unique_ptr<AudioDecoder> OpenWavDecoder(std::unique_ptr<ByteSource> source, const DecodeOptions& options,
                                             std::string* error) {
  // Open asks the source for its size at once, so a null source has to be turned away here.
  if (!source) {
    if (error) *error = "no data";
    return nullptr;
  }
  auto d = std::make_unique<WavDecoder>(std::move(source), options);
  if (!d->Open(error)) return nullptr;
  return d;
}

}  // namespace melodeck::decode
