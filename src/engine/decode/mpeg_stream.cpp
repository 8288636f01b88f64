#include "engine/decode/mpeg_stream.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/decode/byte_reader.h"
#include "engine/decode/mpeg_frame_decoder.h"
#include "engine/decode/mpeg_header.h"

namespace melodeck::decode {

namespace {

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Decoder delay of the hybrid filterbank, which gapless trimming adds to the encoder delay.
constexpr int kDecoderDelay = 529;

class MpegDecoder : public AudioDecoder {
 public:
  MpegDecoder(std::unique_ptr<ByteSource> source, const DecodeOptions& options)
      : source_(std::move(source)), reader_(source_.get()), options_(options), decoder_(new MpegFrameDecoder()) {
    decoder_->SetOptions(options.half_rate, options.mono);
  }

  bool Open(std::string* error);
  const StreamInfo& Info() const override { return info_; }
  size_t Decode(float* out, size_t max_frames) override;
  bool Seek(int64_t frame) override;

 private:
  // Header and size of a frame at pos; false when there is no valid frame there.
  bool FrameAt(int64_t pos, MpegHeader* h, int* bytes);
  // True when the frame at pos is followed by a matching header or the end.
  bool Confirmed(int64_t pos, const MpegHeader& h, int bytes);
  // The next frame at or after pos (resynchronising over garbage); -1 when none.
  int64_t NextFrame(int64_t pos, MpegHeader* h, int* bytes);
  bool DecodeNext();
  // Decodes the next frame into the buffer, applying the gapless trim.
  bool Advance();
  bool BuildIndex();
  void SetFormat(const MpegHeader& h);

  std::unique_ptr<ByteSource> source_;
  ByteReader reader_;
  DecodeOptions options_;
  std::unique_ptr<MpegFrameDecoder> decoder_;
  StreamInfo info_;
  int64_t begin_ = 0, end_ = 0;  // audio region
  int64_t first_audio_ = 0;      // first frame after any Xing/Info frame
  int64_t pos_ = 0;              // next frame to decode
  uint32_t stream_bits_ = 0;     // masked header of the current stream
  int free_bytes_ = 0;           // free format frame size without padding
  int spf_out_ = 1152;           // output samples per frame
  int first_spf_out_ = 1152;     // the same for the first frame (the seek index's unit)
  int64_t skip_ = 0;             // output samples dropped at the start
  int64_t total_ = -1;           // output samples after the skip, when exact
  int64_t produced_ = 0;         // output sample index of the current frame's first sample
  int pcm_len_ = 0, pcm_pos_ = 0, pcm_channels_ = 0, pcm_rate_ = 0;
  std::vector<float> planar_;    // the current frame's samples, one channel after the other
  std::vector<uint8_t> frame_;
  std::vector<int64_t> index_;
  int64_t scanned_samples_ = 0;
  bool index_built_ = false;
  bool ended_ = false;
};

bool MpegDecoder::FrameAt(int64_t pos, MpegHeader* h, int* bytes) {
  uint8_t head[4];
  if (pos + 4 > end_ || reader_.Read(pos, head, 4) != 4) return false;
  if (!ParseMpegHeader(ReadBe32(head), h)) return false;
  if (h->layer == 2 && h->mode == 3 && h->version == 1) {
    // Layer II mono is limited to 192 kbit/s; higher marks a bad header.
    if (h->bitrate > 192000) return false;
  }
  if (h->frame_bytes) {
    *bytes = h->frame_bytes;
    return true;
  }
  if (free_bytes_ == 0) {
    // Free format: the distance to the next header of the same stream.
    const uint32_t want = (ReadBe32(head) & MpegHeader::StreamMask()) | 0;
    uint8_t buf[4];
    const int64_t limit = std::min(end_, pos + 8192);
    for (int64_t q = pos + 16; q + 4 <= limit; ++q) {
      if (reader_.Read(q, buf, 4) != 4) break;
      const uint32_t w = ReadBe32(buf);
      MpegHeader h2;
      if ((w & MpegHeader::StreamMask()) == want && ((w >> 12) & 15) == 0 && ParseMpegHeader(w, &h2)) {
        free_bytes_ = int(q - pos) - (h->padding ? 1 : 0);
        break;
      }
    }
    if (free_bytes_ == 0) return false;
  }
  *bytes = free_bytes_ + (h->padding ? (h->layer == 1 ? 4 : 1) : 0);
  return *bytes > 4;
}

bool MpegDecoder::Confirmed(int64_t pos, const MpegHeader& h, int bytes) {
  const int64_t next = pos + bytes;
  if (next + 4 > end_) return next <= end_ + 1;
  uint8_t head[4], first[4];
  if (reader_.Read(next, head, 4) != 4 || reader_.Read(pos, first, 4) != 4) return false;
  MpegHeader h2;
  if (!ParseMpegHeader(ReadBe32(head), &h2)) return false;
  (void)h;
  return (ReadBe32(head) & MpegHeader::StreamMask()) == (ReadBe32(first) & MpegHeader::StreamMask());
}

int64_t MpegDecoder::NextFrame(int64_t pos, MpegHeader* h, int* bytes) {
  if (FrameAt(pos, h, bytes)) {
    uint8_t head[4];
    reader_.Read(pos, head, 4);
    if ((ReadBe32(head) & MpegHeader::StreamMask()) == stream_bits_ || Confirmed(pos, *h, *bytes)) return pos;
  }
  // Lost sync: look for a header confirmed by the one after it.
  for (int64_t q = pos + 1; q + 4 <= end_; ++q) {
    uint8_t b;
    if (reader_.Read(q, &b, 1) != 1) break;
    if (b != 0xFF) continue;
    if (FrameAt(q, h, bytes) && Confirmed(q, *h, *bytes)) return q;
  }
  return -1;
}

void MpegDecoder::SetFormat(const MpegHeader& h) {
  info_.mpeg_version = h.version;
  info_.layer = h.layer;
  info_.channel_mode = h.mode;
  const int div = options_.half_rate ? 2 : 1;
  info_.sample_rate = h.sample_rate / div;
  info_.channels = MpegFrameDecoder::OutputChannels(h, options_.mono);
  spf_out_ = h.samples / div;
}

void FindAudioRegionImpl(ByteReader& r, int64_t size, int64_t* begin, int64_t* end) {
  int64_t pos = 0;
  for (;;) {
    uint8_t t[10];
    if (r.Read(pos, t, 10) != 10 || std::memcmp(t, "ID3", 3) != 0 || t[3] == 0xFF || t[4] == 0xFF) break;
    if ((t[6] | t[7] | t[8] | t[9]) & 0x80) break;
    const int64_t len = (int64_t(t[6]) << 21) | (int64_t(t[7]) << 14) | (int64_t(t[8]) << 7) | t[9];
    pos += 10 + len + ((t[5] & 0x10) ? 10 : 0);
  }
  int64_t stop = size;
  uint8_t tail[256];
  if (size >= 256 && r.Read(size - 256, tail, 256) == 256 && std::memcmp(tail, "LIRAKORI", 8) == 0) {
    const int64_t m = int32_t(Le32(tail + 12));
    if (m > 0 && m <= size - 256) stop = m;
  }
  for (bool again = true; again;) {
    again = false;
    uint8_t b[32];
    if (stop - pos >= 128 && r.Read(stop - 128, b, 3) == 3 && std::memcmp(b, "TAG", 3) == 0) {
      stop -= 128;
      again = true;
    }
    if (stop - pos >= 15 && r.Read(stop - 15, b, 15) == 15 && std::memcmp(b + 6, "LYRICS200", 9) == 0) {
      int64_t len = 0;
      bool digits = true;
      for (int i = 0; i < 6; ++i) {
        if (b[i] < '0' || b[i] > '9') digits = false;
        len = len * 10 + (b[i] - '0');
      }
      if (digits && len + 15 <= stop - pos) {
        stop -= len + 15;
        again = true;
      }
    }
    if (stop - pos >= 20 && r.Read(stop - 9, b, 9) == 9 && std::memcmp(b, "LYRICSEND", 9) == 0) {
      const int64_t from = std::max(pos, stop - 5100 - 9);
      std::vector<uint8_t> area(size_t(stop - from));
      r.Read(from, area.data(), area.size());
      for (size_t i = area.size() >= 11 ? area.size() - 11 : 0; i-- > 0;) {
        if (std::memcmp(area.data() + i, "LYRICSBEGIN", 11) == 0) {
          stop = from + int64_t(i);
          again = true;
          break;
        }
      }
    }
    if (stop - pos >= 32 && r.Read(stop - 32, b, 32) == 32 && std::memcmp(b, "APETAGEX", 8) == 0) {
      int64_t len = Le32(b + 12) + ((Le32(b + 20) & 0x80000000u) ? 32 : 0);
      if (len >= 32 && len <= stop - pos) {
        stop -= len;
        again = true;
      }
    }
  }
  *begin = std::min(pos, stop);
  *end = stop;
}

bool MpegDecoder::Open(std::string* error) {
  const int64_t size = source_->Size();
  FindAudioRegionImpl(reader_, size, &begin_, &end_);
  MpegHeader h;
  int bytes = 0;
  stream_bits_ = 0;
  int64_t first = -1;
  // The first frame must be confirmed by the following one (or be the only one).
  for (int64_t q = begin_; q + 4 <= end_; ++q) {
    uint8_t b;
    if (reader_.Read(q, &b, 1) != 1) break;  // the source ended short of its size
    if (b != 0xFF) continue;
    if (FrameAt(q, &h, &bytes) && Confirmed(q, h, bytes)) {
      first = q;
      break;
    }
    free_bytes_ = 0;
    if (q - begin_ > (1 << 20)) break;  // a megabyte of no audio: not an MPEG file
  }
  if (first < 0) {
    if (error) *error = "no MPEG audio frames found";
    return false;
  }
  uint8_t head[4];
  reader_.Read(first, head, 4);
  stream_bits_ = ReadBe32(head) & MpegHeader::StreamMask();
  SetFormat(h);
  first_spf_out_ = spf_out_;
  info_.container = Container::kMpeg;
  info_.bitrate = h.bitrate;
  frame_.resize(MpegFrameDecoder::kMaxFrameBytes);
  planar_.resize(1152 * 2);

  // Xing/Info or VBRI header in the first frame.
  const int div = options_.half_rate ? 2 : 1;
  uint8_t f[512] = {};
  const size_t got = reader_.Read(first, f, std::min<size_t>(sizeof(f), size_t(bytes)));
  const int side = h.lsf() ? (h.channels == 1 ? 9 : 17) : (h.channels == 1 ? 17 : 32);
  const size_t xo = size_t(4 + (h.crc ? 2 : 0) + side);
  int64_t frames = -1;
  int delay = -1, padding = 0;
  bool tag = false;
  if (h.layer == 3 && xo + 8 <= got && (std::memcmp(f + xo, "Xing", 4) == 0 || std::memcmp(f + xo, "Info", 4) == 0)) {
    tag = true;
    const uint32_t flags = ReadBe32(f + xo + 4);
    size_t p = xo + 8;
    if (flags & 1) {
      if (p + 4 <= got) frames = ReadBe32(f + p);
      p += 4;
    }
    if (flags & 2) p += 4;
    if (flags & 4) p += 100;
    if (flags & 8) p += 4;
    // LAME extension: 9-byte encoder name, then delay and padding 12 bits each at +21.
    if (p + 24 <= got && (std::memcmp(f + p, "LAME", 4) == 0 || std::memcmp(f + p, "Lavc", 4) == 0 ||
                          std::memcmp(f + p, "Lavf", 4) == 0 || std::memcmp(f + p, "L3.9", 4) == 0)) {
      delay = (f[p + 21] << 4) | (f[p + 22] >> 4);
      padding = ((f[p + 22] & 15) << 8) | f[p + 23];
    }
  } else if (h.layer == 3 && 36 + 26 <= got && std::memcmp(f + 36, "VBRI", 4) == 0) {
    tag = true;
    frames = ReadBe32(f + 36 + 14);
  }
  first_audio_ = tag ? first + bytes : first;
  if (tag && frames > 0) {
    if (delay >= 0) {
      skip_ = (delay + kDecoderDelay) / div;
      const int64_t samples = frames * int64_t(h.samples) - delay - padding;
      total_ = samples > 0 ? samples / div : 0;
      info_.encoder_delay = delay;
      info_.encoder_padding = padding;
    } else {
      total_ = frames * h.samples / div;
    }
    info_.bitrate = tag ? 0 : h.bitrate;
    if (tag && std::memcmp(f + xo, "Info", 4) == 0) info_.bitrate = h.bitrate;
  } else if (options_.estimate_length && bytes > 0) {
    // The audio bytes divided by the mean size of the first frames (their sizes
    // vary with the bit rate), without reading the rest of the file.
    const uint32_t saved_bits = stream_bits_;
    const int saved_free = free_bytes_;
    int64_t sampled_bytes = 0, sampled_frames = 0;
    MpegHeader fh;
    int frame_bytes = 0;
    for (int64_t p = first_audio_; sampled_frames < 64;) {
      p = NextFrame(p, &fh, &frame_bytes);
      if (p < 0 || frame_bytes <= 0) break;
      sampled_bytes += frame_bytes;
      ++sampled_frames;
      p += frame_bytes;
    }
    stream_bits_ = saved_bits;
    free_bytes_ = saved_free;
    const double mean_bytes = sampled_frames > 0 ? double(sampled_bytes) / double(sampled_frames) : double(bytes);
    const int64_t frames_estimate = std::max<int64_t>(1, int64_t(double(end_ - first_audio_) / mean_bytes + 0.5));
    info_.length_frames = frames_estimate * h.samples / div;
    total_ = -1;
    info_.length_exact = false;
    pos_ = first_audio_;
    return true;
  } else {
    if (!BuildIndex()) {
      if (error) *error = "no MPEG audio frames found";
      return false;
    }
    // Length from the scan (every frame's own size); the output is not trimmed.
    info_.length_frames = scanned_samples_;
    total_ = -1;
  }
  if (total_ >= 0) info_.length_frames = total_;
  info_.length_exact = true;
  pos_ = first_audio_;
  return true;
}

bool MpegDecoder::BuildIndex() {
  index_.clear();
  scanned_samples_ = 0;
  MpegHeader h;
  int bytes = 0;
  const uint32_t saved_bits = stream_bits_;
  const int saved_free = free_bytes_;
  for (int64_t p = first_audio_;;) {
    p = NextFrame(p, &h, &bytes);
    if (p < 0) break;
    uint8_t head[4];
    reader_.Read(p, head, 4);
    stream_bits_ = ReadBe32(head) & MpegHeader::StreamMask();
    index_.push_back(p);
    scanned_samples_ += h.samples / (options_.half_rate ? 2 : 1);
    p += bytes;
  }
  stream_bits_ = saved_bits;
  free_bytes_ = saved_free;
  index_built_ = true;
  return !index_.empty();
}

bool MpegDecoder::DecodeNext() {
  MpegHeader h;
  int bytes = 0;
  const int64_t p = NextFrame(pos_, &h, &bytes);
  if (p < 0) return false;
  uint8_t head[4];
  reader_.Read(p, head, 4);
  stream_bits_ = ReadBe32(head) & MpegHeader::StreamMask();
  const size_t n = reader_.Read(p, frame_.data(), std::min<size_t>(size_t(bytes), frame_.size()));
  pos_ = p + bytes;
  const int samples = decoder_->DecodeFrame(frame_.data(), n, planar_.data(), 1152);
  if (samples <= 0) return false;
  pcm_channels_ = MpegFrameDecoder::OutputChannels(h, options_.mono);
  pcm_rate_ = h.sample_rate / (options_.half_rate ? 2 : 1);
  pcm_len_ = samples;
  pcm_pos_ = 0;
  if (pcm_channels_ != info_.channels || pcm_rate_ != info_.sample_rate) SetFormat(h);
  return true;
}

bool MpegDecoder::Advance() {
  produced_ += pcm_len_;
  pcm_len_ = pcm_pos_ = 0;
  if (!DecodeNext()) {
    ended_ = true;
    return false;
  }
  if (produced_ < skip_) pcm_pos_ = int(std::min<int64_t>(pcm_len_, skip_ - produced_));
  if (total_ >= 0 && produced_ + pcm_len_ > skip_ + total_) {
    pcm_len_ = int(std::max<int64_t>(pcm_pos_, skip_ + total_ - produced_));
    if (produced_ >= skip_ + total_) {
      ended_ = true;
      return false;
    }
  }
  return true;
}

size_t MpegDecoder::Decode(float* out, size_t max_frames) {
  size_t written = 0;
  while (written < max_frames && !ended_) {
    if (pcm_pos_ >= pcm_len_) {
      const int old_channels = info_.channels, old_rate = info_.sample_rate;
      if (!Advance()) break;
      if (written > 0 && (info_.channels != old_channels || info_.sample_rate != old_rate)) break;
      continue;
    }
    const size_t take = std::min(max_frames - written, size_t(pcm_len_ - pcm_pos_));
    float* dst = out + written * size_t(pcm_channels_);
    const float* left = planar_.data() + pcm_pos_;
    if (pcm_channels_ == 1) {
      std::memcpy(dst, left, take * sizeof(float));
    } else {
      const float* right = left + 1152;
      for (size_t i = 0; i < take; ++i) {
        dst[2 * i] = left[i];
        dst[2 * i + 1] = right[i];
      }
    }
    written += take;
    pcm_pos_ += int(take);
  }
  // Look at the next frame now, so that a change of format shows in Info()
  // before the call that returns its samples.
  if (!ended_ && pcm_pos_ >= pcm_len_) Advance();
  return written;
}

bool MpegDecoder::Seek(int64_t frame) {
  if (frame < 0) return false;
  if (!index_built_) {
    BuildIndex();
    if (!info_.length_exact && !index_.empty()) {
      // The scan made for seeking also gives the exact length that open only estimated.
      info_.length_frames = scanned_samples_;
      info_.length_exact = true;
    }
  }
  if (index_.empty()) return false;
  if (frame > info_.length_frames) frame = info_.length_frames;
  const int64_t target = skip_ + frame;
  // The index counts frames of the first frame's size; a stream that changes
  // format part-way seeks approximately there.
  const int spf = first_spf_out_;
  const int64_t k = target / spf;
  decoder_->Reset();
  ended_ = false;
  pcm_len_ = pcm_pos_ = 0;
  if (k >= int64_t(index_.size())) {
    pos_ = end_;
    produced_ = int64_t(index_.size()) * spf;
    ended_ = true;
    return true;
  }
  // Frames decoded and dropped before k: one for the filter memory, and for
  // Layer III enough to refill the bit reservoir.
  int64_t j = std::max<int64_t>(0, k - 1);
  if (info_.layer == 3)
    while (j > 0 && index_[size_t(k - 1 < 0 ? 0 : k - 1)] - index_[size_t(j)] < 640) --j;
  pos_ = index_[size_t(j)];
  for (int64_t i = j; i < k; ++i) {
    if (!DecodeNext()) break;
  }
  pcm_len_ = pcm_pos_ = 0;
  produced_ = k * spf;
  pos_ = index_[size_t(k)];
  if (!DecodeNext()) {
    ended_ = true;
    return true;
  }
  pcm_pos_ = int(std::clamp<int64_t>(target - produced_, 0, pcm_len_));
  if (total_ >= 0 && produced_ + pcm_len_ > skip_ + total_)
    pcm_len_ = int(std::max<int64_t>(pcm_pos_, skip_ + total_ - produced_));
  return true;
}

}  // namespace

void FindAudioRegion(ByteSource& source, int64_t* begin, int64_t* end) {
  ByteReader r(&source);
  FindAudioRegionImpl(r, source.Size(), begin, end);
}

std::unique_ptr<AudioDecoder> OpenMpegDecoder(std::unique_ptr<ByteSource> source, const DecodeOptions& options,
                                              std::string* error) {
  if (!source) {
    if (error) *error = "no data";
    return nullptr;
  }
  auto d = std::make_unique<MpegDecoder>(std::move(source), options);
  if (!d->Open(error)) return nullptr;
  return d;
}

}  // namespace melodeck::decode
