/*
 * Turns a FLAC byte source into PCM frames. Open finds the start of the stream, reads its metadata
 * and settles the length, and must succeed before the other methods are used. Decode and
 * DecodeNative both draw on Available, which calls NextBlock for a decoded frame or a stretch of
 * silence, so they share one play position. The loaded block, the byte position of the next frame
 * and the sample number due next are kept apart, which lets Seek move the last two and leave
 * trimming to NextBlock.
 */
#include "engine/decode/flac_stream.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/decode/channel_downmix.h"
#include "engine/decode/flac_frame.h"

namespace melodeck::decode {

namespace {

constexpr size_t kWindowBytes = size_t(1) << 20;
constexpr size_t kPadding = 8;  // zeros after the window, for the bit reader
// Bounds how far Open looks for the marker, and for a first frame when there is no marker.
constexpr int64_t kMetadataJunkLimit = int64_t(1) << 20;
constexpr int64_t kFirstFrameSearch = int64_t(4) << 20;
// Bisection stops at a range this small; decoding forward covers the rest.
constexpr int64_t kBisectLinearBytes = 64 * 1024;

// Takes at most 4 bytes, as more would shift the first ones out. The bytes 01 02 give 0x0102 =
// 258.
uint32_t BigEndian(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  return v;
}

uint64_t BigEndian64(const uint8_t* p) { return (uint64_t(BigEndian(p, 4)) << 32) | BigEndian(p + 4, 4); }

// The most bytes a frame of this header can take (every sample verbatim at
// one bit more than its depth, plus the largest partition table).
size_t FrameBound(const FlacFrameHeader& h) {
  return size_t(h.header_bytes) + 2 +
         size_t(h.channels) * (size_t(h.block_size) * size_t(h.bits_per_sample + 1) / 8 + 64 + 32 * 5 + 41000);
}

class FlacDecoder : public AudioDecoder {
 public:
  FlacDecoder(std::unique_ptr<ByteSource> source, const DecodeOptions& options)
      : source_(std::move(source)), options_(options) {}
  bool Open(std::string* error);
  const StreamInfo& Info() const override { return info_; }
  size_t Decode(float* out, size_t max_frames) override;
  size_t DecodeNative(int32_t* out, size_t max_frames) override;
  bool Seek(int64_t frame) override;

 private:
  // A frame that has decoded without error: its byte position, header, first sample number and
  // length in bytes.
  struct Found {
    int64_t pos = 0;
    FlacFrameHeader header;
    int64_t first = 0;
    size_t length = 0;
  };

  const uint8_t* Window(int64_t pos, size_t want, size_t* avail);
  bool HeaderAt(int64_t pos, FlacFrameHeader* header);
  size_t DecodeAt(int64_t pos, const FlacFrameHeader& header);
  bool FindGoodFrame(int64_t from, int64_t limit, Found* found);
  bool ReadMetadata(int64_t pos, std::string* error);
  int64_t ScanLength();
  int64_t BisectStart(int64_t target);
  void EmitSilence(int64_t first, int64_t count);
  bool NextBlock();
  // The samples of the current block still to be returned, capped at the length.
  size_t Available();

  std::unique_ptr<ByteSource> source_;
  DecodeOptions options_;
  StreamInfo info_;
  // channels stays 0 until stream information or a first frame has been read, and HeaderAt and
  // Open test for that.
  FlacStreamParams params_;
  int64_t file_size_ = 0;
  // Byte position where the audio starts; seek point offsets count from here.
  int64_t first_frame_ = 0;
  int64_t origin_ = 0;  // the sample number of the first output sample
  int64_t total_ = -1;  // samples, when known
  int max_block_ = 65535;
  std::vector<std::pair<uint64_t, uint64_t>> seek_points_;  // sample, offset from the first frame
  StereoDownmix downmix_;

  // Caches the file bytes from window_start_ up to window_start_ + window_valid_, followed by the
  // padding.
  std::vector<uint8_t> window_;
  int64_t window_start_ = 0;
  size_t window_valid_ = 0;

  // One vector per channel, overwritten by DecodeAt and EmitSilence alike, so a search for frames
  // destroys the block being played.
  std::vector<std::vector<int32_t>> block_;
  std::vector<int64_t> scratch_;
  std::vector<float> mix_;
  int64_t block_first_ = 0;
  size_t block_len_ = 0;
  size_t block_pos_ = 0;

  int64_t next_pos_ = 0;   // where the next frame is expected
  bool resync_ = false;    // search from next_pos_ instead of expecting a header there
  int64_t expected_ = 0;   // the sample number the next output sample has
  int64_t gap_ = 0;        // silence still owed before the frame at next_pos_
  bool ended_ = false;
};

// Returns a pointer to the bytes at pos, good until the next call, which may refill or move the
// buffer. avail can be more than want, or less near the end of the file, and is 0 outside it.
const uint8_t* FlacDecoder::Window(int64_t pos, size_t want, size_t* avail) {
  if (pos < 0 || pos >= file_size_) {
    *avail = 0;
    return window_.data();
  }
  want = size_t(std::min<int64_t>(int64_t(want), file_size_ - pos));
  if (pos < window_start_ || pos + int64_t(want) > window_start_ + int64_t(window_valid_)) {
    // Reading at least twice what was asked lets the small forward steps that follow be served
    // from memory.
    const size_t len = size_t(std::min<int64_t>(int64_t(std::max(want * 2, kWindowBytes)), file_size_ - pos));
    if (window_.size() < len + kPadding) window_.resize(len + kPadding);
    window_start_ = pos;
    window_valid_ = source_->ReadAt(pos, window_.data(), len);
    // DecodeFlacFrame needs 8 readable bytes past the size it is given, and stale data must not
    // show up there.
    std::memset(window_.data() + window_valid_, 0, kPadding);
    if (window_valid_ < len) file_size_ = pos + int64_t(window_valid_);  // the file shrank
  }
  const size_t off = size_t(pos - window_start_);
  *avail = off < window_valid_ ? window_valid_ - off : 0;
  return window_.data() + off;
}

bool FlacDecoder::HeaderAt(int64_t pos, FlacFrameHeader* header) {
  size_t avail = 0;
  const uint8_t* p = Window(pos, 16, &avail);
  if (!ParseFlacFrameHeader(p, avail, params_, header)) return false;
  if (params_.channels == 0) return true;  // nothing to hold it to yet
  // A header that disagrees with the stream is taken as chance bytes inside audio data. This also
  // keeps the channel count of block_ the same for the whole stream.
  return header->channels == params_.channels && header->bits_per_sample == params_.bits_per_sample &&
         header->sample_rate == params_.sample_rate && header->block_size <= max_block_;
}

size_t FlacDecoder::DecodeAt(int64_t pos, const FlacFrameHeader& header) {
  size_t avail = 0;
  const uint8_t* p = Window(pos, FrameBound(header), &avail);
  return DecodeFlacFrame(p, avail, header, &block_, &scratch_);
}

// Finds the first frame starting between from and limit that decodes with a matching CRC-16, and
// leaves its samples in block_. The frame may run on past limit.
bool FlacDecoder::FindGoodFrame(int64_t from, int64_t limit, Found* found) {
  limit = std::min(limit, file_size_);
  int64_t p = std::max<int64_t>(from, 0);
  while (p + 2 <= limit) {
    size_t avail = 0;
    const uint8_t* d = Window(p, 64 * 1024, &avail);
    avail = size_t(std::min<int64_t>(int64_t(avail), limit - p));
    if (avail < 2) break;
    // The last byte is left out so that hit[1] stays inside the range.
    const auto* hit = static_cast<const uint8_t*>(std::memchr(d, 0xFF, avail - 1));
    if (!hit) {
      // Steps to the last byte, not past it, because an 0xFF there may be the first half of a sync
      // code.
      p += int64_t(avail) - 1;
      continue;
    }
    p += hit - d;
    // The mask drops the blocking strategy bit, so FF F8 and FF F9 both pass.
    if ((hit[1] & 0xFE) == 0xF8) {
      FlacFrameHeader h;
      if (HeaderAt(p, &h)) {
        if (const size_t length = DecodeAt(p, h)) {
          found->pos = p;
          found->header = h;
          found->first = h.FirstSample(params_);
          found->length = length;
          return true;
        }
      }
    }
    // Moves on by one byte only, since a real frame may begin inside the false one.
    ++p;
  }
  return false;
}

// Walks the blocks from pos, just after the marker, to the one flagged as last. Stream information
// may be absent; params_ then stays empty and Open fills it from the first frame.
bool FlacDecoder::ReadMetadata(int64_t pos, std::string* error) {
  bool have_info = false;
  for (;;) {
    uint8_t head[4];
    if (source_->ReadAt(pos, head, 4) != 4) {
      *error = "truncated FLAC metadata";
      return false;
    }
    const bool last = (head[0] & 0x80) != 0;
    const int type = head[0] & 0x7F;
    const int64_t length = BigEndian(head + 1, 3);
    if (type == 127 || pos + 4 + length > file_size_) {
      *error = "damaged FLAC metadata";
      return false;
    }
    if (type == 0 && length >= 34 && !have_info) {
      uint8_t si[34];
      if (source_->ReadAt(pos + 4, si, 34) != 34) {
        *error = "truncated FLAC metadata";
        return false;
      }
      const int min_block = int(BigEndian(si, 2)), max_block = int(BigEndian(si + 2, 2));
      // These 64 bits pack the rate (20 bits), channels less one (3), depth less one (5) and total
      // samples (36). For 44100 Hz 16-bit stereo the first three fields hold 44100, 1 and 15.
      const uint64_t bits = BigEndian64(si + 10);
      params_.sample_rate = int(bits >> 44);
      params_.channels = int((bits >> 41) & 7) + 1;
      params_.bits_per_sample = int((bits >> 36) & 31) + 1;
      const int64_t total = int64_t(bits & 0xFFFFFFFFFull);
      if (params_.sample_rate == 0 || params_.bits_per_sample < 4) {
        *error = "invalid FLAC stream information";
        return false;
      }
      if (min_block >= 16 && max_block >= min_block) {
        max_block_ = max_block;
        if (min_block == max_block) params_.fixed_block_size = max_block;
        else params_.old_variable = true;  // before the blocking-strategy bit, coded numbers were sample numbers
      }
      // Zero means unknown, so total_ stays -1 and Open scans for the length.
      if (total > 0) total_ = total;
      have_info = true;
    } else if (type == 3 && length >= 18) {
      std::vector<uint8_t> table(static_cast<size_t>(length));
      if (source_->ReadAt(pos + 4, table.data(), table.size()) == table.size()) {
        // Each entry is 18 bytes: sample number, byte offset, and a 2-byte count that is not used
        // here. A partial entry at the end is ignored.
        for (size_t i = 0; i + 18 <= table.size(); i += 18) {
          const uint64_t sample = BigEndian64(&table[i]);
          if (sample == ~uint64_t(0)) continue;  // a placeholder
          seek_points_.emplace_back(sample, BigEndian64(&table[i + 8]));
        }
        // Seek stops at the first point past its target, which needs them in order.
        std::sort(seek_points_.begin(), seek_points_.end());
      }
    }
    pos += 4 + length;
    if (last) break;
  }
  first_frame_ = pos;
  return true;
}

// Looks for good frames in the last 1 MiB, then 4, 16 and so on, until a window holds one or
// reaches back to the first frame. The end of the last good frame, less origin_, is the length, so
// origin_ must be set first.
int64_t FlacDecoder::ScanLength() {
  for (int64_t window = int64_t(1) << 20;; window *= 4) {
    const int64_t from = std::max(first_frame_, file_size_ - window);
    Found f, last;
    bool any = false;
    for (int64_t p = from; FindGoodFrame(p, file_size_, &f); p = f.pos + int64_t(f.length)) {
      last = f;
      any = true;
    }
    if (any) return last.first + last.header.block_size - origin_;
    if (from == first_frame_) return 0;
  }
}

bool FlacDecoder::Open(std::string* error) {
  file_size_ = source_->Size();
  int64_t pos = 0;
  uint8_t head[10] = {};
  if (source_->ReadAt(0, head, 10) == 10 && std::memcmp(head, "ID3", 3) == 0) {
    // The tag size has 7 bits per byte: 00 00 02 01 is 2 * 128 + 1 = 257, which puts pos at 267
    // with the 10-byte tag header.
    pos = 10 + ((int64_t(head[6] & 0x7F) << 21) | ((head[7] & 0x7F) << 14) | ((head[8] & 0x7F) << 7) | (head[9] & 0x7F));
    if (head[5] & 0x10) pos += 10;
  }
  // "fLaC" where expected, else the first marker or frame after junk.
  int64_t marker = -1;
  for (int64_t p = pos; p < std::min(file_size_, pos + kMetadataJunkLimit) && marker < 0;) {
    size_t avail = 0;
    const uint8_t* d = Window(p, 64 * 1024, &avail);
    if (avail < 4) break;
    for (size_t i = 0; i + 4 <= avail; ++i)
      if (d[i] == 'f' && std::memcmp(d + i, "fLaC", 4) == 0) {
        marker = p + int64_t(i);
        break;
      }
    // Overlaps by 3 bytes so that a marker split between two windows is still found.
    p += int64_t(avail) - 3;
  }
  // A frame before the marker means the stream starts there (its data may hold those bytes).
  Found first;
  const bool frames_first = FindGoodFrame(pos, marker >= 0 ? marker : pos + kMetadataJunkLimit, &first);
  if (frames_first) {
    marker = -1;
  } else if (marker < 0) {
    *error = "not a FLAC stream";
    return false;
  }
  if (marker >= 0) {
    if (!ReadMetadata(marker + 4, error)) return false;
    // At least one frame must decode, or the file is refused.
    if (!FindGoodFrame(first_frame_, first_frame_ + kFirstFrameSearch, &first)) {
      *error = "no FLAC frames";
      return false;
    }
  }
  if (params_.channels == 0) {  // no stream information: the first frame tells
    params_.sample_rate = first.header.sample_rate;
    params_.channels = first.header.channels;
    params_.bits_per_sample = first.header.bits_per_sample;
    if (!first.header.variable) params_.fixed_block_size = first.header.block_size;
    // The first sample was worked out before the block size was known, so it is computed again. It
    // becomes origin_, so a stream cut from the middle still plays from frame 0.
    first.first = first.header.FirstSample(params_);
    first_frame_ = first.pos;
    origin_ = first.first;
    next_pos_ = first.pos;
  } else {
    // With stream information the stream starts at sample 0 even when its first frame is damaged.
    next_pos_ = first_frame_;
  }
  expected_ = origin_;
  if (total_ < 0) total_ = std::max<int64_t>(0, ScanLength());

  info_.container = Container::kFlac;
  info_.sample_rate = params_.sample_rate;
  info_.source_channels = params_.channels;
  info_.bits_per_sample = params_.bits_per_sample;
  info_.channels = options_.mono ? 1 : std::min(params_.channels, 2);
  info_.channel_mode = info_.channels == 1 ? 3 : 0;
  info_.length_frames = total_;
  info_.length_exact = true;
  // Average over the audio bytes: 1,000,000 bytes lasting 441,000 frames at 44100 Hz give 800,000
  // bits per second. The cap keeps the result within an int.
  if (total_ > 0) info_.bitrate = int(std::min<int64_t>((file_size_ - first_frame_) * 8 * params_.sample_rate / total_, 1 << 30));
  if (params_.channels > 2) downmix_ = StereoDownmix::ForFlac(params_.channels);
  return true;
}

// Makes silence the current block and moves expected_ past it. One call gives at most 65536
// samples, so NextBlock spreads a longer gap over several blocks.
void FlacDecoder::EmitSilence(int64_t first, int64_t count) {
  const size_t n = size_t(std::clamp<int64_t>(count, 0, 65536));
  if (block_.size() < size_t(params_.channels)) block_.resize(size_t(params_.channels));
  for (int c = 0; c < params_.channels; ++c) {
    auto& ch = block_[size_t(c)];
    if (ch.size() < n) ch.resize(n);
    std::fill(ch.begin(), ch.begin() + std::ptrdiff_t(n), 0);
  }
  block_first_ = first;
  block_len_ = n;
  block_pos_ = 0;
  expected_ = first + int64_t(n);
}

// Loads the next block that holds the sample expected_, or returns false at the end. The loop
// repeats to pass over frames already played and to start on a gap.
bool FlacDecoder::NextBlock() {
  block_len_ = block_pos_ = 0;
  while (!ended_) {
    if (total_ >= 0 && expected_ >= origin_ + total_) break;
    if (gap_ > 0) {
      EmitSilence(expected_, gap_);
      gap_ -= int64_t(block_len_);
      return true;
    }
    Found f;
    if (!resync_ && HeaderAt(next_pos_, &f.header)) {
      f.pos = next_pos_;
      f.first = f.header.FirstSample(params_);
      f.length = DecodeAt(next_pos_, f.header);
      if (f.length == 0) {
        // Damaged: silence of its length, then on from the next frame that checks out.
        EmitSilence(expected_, f.header.block_size);
        // Skips the sync code of the damaged frame so that the search starts beyond it.
        next_pos_ += 2;
        resync_ = true;
        return true;
      }
    } else if (!FindGoodFrame(next_pos_, file_size_, &f)) {
      break;
    }
    resync_ = false;
    const int64_t end = f.first + f.header.block_size;
    // With 8192 expected and a frame starting at 16384, 8192 samples of silence come first.
    if (f.first > expected_) {
      // Frames were lost: silence up to this one, which is decoded again after it.
      gap_ = f.first - expected_;
      if (total_ >= 0) gap_ = std::min(gap_, origin_ + total_ - expected_);
      next_pos_ = f.pos;
      if (gap_ > 0) continue;
    }
    next_pos_ = f.pos + int64_t(f.length);
    if (end <= expected_) continue;  // already played, or before a seek target
    block_first_ = f.first;
    // Skips samples before the one due: after a seek to 5000, a frame starting at 4096 is entered
    // at 904.
    block_pos_ = size_t(expected_ - f.first);
    block_len_ = size_t(f.header.block_size);
    expected_ = end;
    return true;
  }
  ended_ = true;
  return false;
}

// Loads blocks until one has samples left. Callers must advance block_pos_ by what they take.
size_t FlacDecoder::Available() {
  while (block_pos_ >= block_len_)
    if (!NextBlock()) return 0;
  size_t n = block_len_ - block_pos_;
  if (total_ >= 0) {
    const int64_t left = origin_ + total_ - (block_first_ + int64_t(block_pos_));
    n = size_t(std::clamp<int64_t>(left, 0, int64_t(n)));
  }
  return n;
}

size_t FlacDecoder::Decode(float* out, size_t max_frames) {
  const int channels = params_.channels;
  // Maps full scale to 1.0: a 16-bit sample of -32768 becomes -1.0.
  const float scale = 1.0f / float(int64_t(1) << (params_.bits_per_sample - 1));
  size_t written = 0;
  while (written < max_frames) {
    const size_t n = std::min(max_frames - written, Available());
    if (n == 0) break;
    float* dst = out + written * size_t(info_.channels);
    const size_t at = block_pos_;
    if (channels <= 2) {
      const int32_t* l = block_[0].data() + at;
      // For a mono source this is the left channel again, so the average below returns the sample
      // unchanged.
      const int32_t* r = block_[size_t(channels - 1)].data() + at;
      if (info_.channels == 1) {
        for (size_t i = 0; i < n; ++i) dst[i] = (float(l[i]) + float(r[i])) * 0.5f * scale;
      } else {
        for (size_t i = 0; i < n; ++i) {
          dst[2 * i] = float(l[i]) * scale;
          dst[2 * i + 1] = float(r[i]) * scale;
        }
      }
    } else {
      // Room for the interleaved source channels, then for a stereo mix that is needed when the
      // output is mono.
      mix_.resize(n * size_t(channels + 2));
      float* all = mix_.data();
      float* stereo = all + n * size_t(channels);
      for (int c = 0; c < channels; ++c) {
        const int32_t* src = block_[size_t(c)].data() + at;
        for (size_t i = 0; i < n; ++i) all[i * size_t(channels) + size_t(c)] = float(src[i]) * scale;
      }
      if (info_.channels == 1) {
        downmix_.Mix(all, stereo, n);
        for (size_t i = 0; i < n; ++i) dst[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
      } else {
        downmix_.Mix(all, dst, n);
      }
    }
    block_pos_ += n;
    written += n;
  }
  return written;
}

// Writes unscaled integers with every source channel interleaved, whatever the mono option says,
// so out needs max_frames times the source channel count.
size_t FlacDecoder::DecodeNative(int32_t* out, size_t max_frames) {
  const size_t channels = size_t(params_.channels);
  size_t written = 0;
  while (written < max_frames) {
    const size_t n = std::min(max_frames - written, Available());
    if (n == 0) break;
    for (size_t c = 0; c < channels; ++c) {
      const int32_t* src = block_[c].data() + block_pos_;
      int32_t* dst = out + written * channels + c;
      for (size_t i = 0; i < n; ++i) dst[i * channels] = src[i];
    }
    block_pos_ += n;
    written += n;
  }
  return written;
}

// Halves the byte range, relying on sample numbers that rise through the file. lo is either the
// start of the audio or a good frame starting at or before target, so decoding forward from it
// reaches the target.
int64_t FlacDecoder::BisectStart(int64_t target) {
  int64_t lo = first_frame_, hi = file_size_;
  while (hi - lo > kBisectLinearBytes) {
    const int64_t mid = lo + (hi - lo) / 2;
    Found f;
    if (FindGoodFrame(mid, hi, &f) && f.first <= target) {
      lo = f.pos;
    } else {
      hi = mid;
    }
  }
  return lo;
}

bool FlacDecoder::Seek(int64_t frame) {
  if (frame < 0) return false;
  if (total_ >= 0) frame = std::min(frame, total_);
  const int64_t target = origin_ + frame;
  int64_t start = first_frame_;
  if (!seek_points_.empty()) {
    for (const auto& [sample, offset] : seek_points_) {
      if (int64_t(sample) > target) break;
      // An offset beyond the audio data is passed over, keeping the previous start.
      if (offset < uint64_t(file_size_ - first_frame_)) start = first_frame_ + int64_t(offset);
    }
  } else {
    start = BisectStart(target);
  }
  next_pos_ = start;
  // The start may not fall exactly on a frame, so the next block is searched for. NextBlock then
  // drops whatever lies before expected_.
  resync_ = true;
  expected_ = target;
  gap_ = 0;
  ended_ = false;
  // The loaded block belongs to the old position, and bisection may have overwritten it.
  block_len_ = block_pos_ = 0;
  return true;
}

}  // namespace

std::unique_ptr<AudioDecoder> OpenFlacDecoder(std::unique_ptr<ByteSource> source, const DecodeOptions& options,
                                              std::string* error) {
  std::string ignored;
  // Lets Open write its message without checking for a null pointer.
  if (!error) error = &ignored;
  auto decoder = std::make_unique<FlacDecoder>(std::move(source), options);
  if (!decoder->Open(error)) return nullptr;
  return decoder;
}

}  // namespace melodeck::decode
