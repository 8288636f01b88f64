/*
 * Supplies engine tests with predictable audio and with an output that the test drives by hand.
 * The test and FakeOutput hold the same Shared block: Write queues blocks, Consume moves them to
 * played and counts them as finished, and Wait and TakeFinished pass that on to the writing side.
 * Shared is accessed under its mutex, and cv wakes the threads in Wait and WaitFor. OpenPcmWav
 * covers real files: it walks the chunks and returns a decoder over the data chunk.
 */
#include "engine/testing/fakes.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>

namespace melodeck::engine::test {

// Frame 20000 on channel 1 gives 3616 + 16384 = 20000; frame 5 on channel 2 gives 32773, which
// wraps to -32763.
float FakeSample(int64_t frame, int channel) {
  int v = static_cast<int>(frame % 16384) + channel * 16384;
  if (v >= 32768) v -= 65536;
  return static_cast<float>(v) / 32768.0f;
}

// Same arithmetic as FakeSample without the division, which is exact in float, so FakeSample times
// 32768 equals this value.
int16_t FakePcm(int64_t frame, int channel) {
  int v = static_cast<int>(frame % 16384) + channel * 16384;
  if (v >= 32768) v -= 65536;
  return static_cast<int16_t>(v);
}

size_t FakeDecoder::Decode(float* out, size_t max_frames) {
  // With 44100 frames, fail_after 1000 and pos_ 900, a request for 512 frames gets 100 and the
  // next one gets 0. The lower clamp matters after a Seek beyond fail_after, which is allowed.
  int64_t end = s_.fail_after >= 0 ? std::min(s_.frames, s_.fail_after) : s_.frames;
  size_t n = static_cast<size_t>(std::clamp<int64_t>(end - pos_, 0, static_cast<int64_t>(max_frames)));
  for (size_t i = 0; i < n; ++i)
    for (int c = 0; c < s_.info.channels; ++c) out[i * s_.info.channels + c] = FakeSample(pos_ + static_cast<int64_t>(i), c);
  pos_ += static_cast<int64_t>(n);
  return n;
}

bool FakeDecoder::Seek(int64_t frame) {
  // The position just after the last frame is accepted; Decode returns 0 from there.
  if (!s_.seekable || frame < 0 || frame > s_.frames) return false;
  pos_ = frame;
  return true;
}

bool FakeOutput::Open(const OutputFormat& format) {
  std::lock_guard<std::mutex> lock(sh_->mutex);
  if (sh_->refuse_open) return false;
  sh_->open = true;
  sh_->format = format;
  sh_->cv.notify_all();
  return true;
}

void FakeOutput::Close() {
  std::lock_guard<std::mutex> lock(sh_->mutex);
  sh_->open = false;
  sh_->cv.notify_all();
}

bool FakeOutput::Write(const int16_t* pcm, size_t frames) {
  std::lock_guard<std::mutex> lock(sh_->mutex);
  if (sh_->fail_writes) return false;
  // The samples are copied, so the caller may reuse its buffer on return. Nothing limits the
  // queue, and paused doesn't hold writes back.
  sh_->queued.emplace_back(pcm, pcm + frames * sh_->format.channels);
  sh_->cv.notify_all();
  return true;
}

int FakeOutput::TakeFinished() {
  std::lock_guard<std::mutex> lock(sh_->mutex);
  // Reading clears the count, so a finished block is reported at most once.
  int n = sh_->finished;
  sh_->finished = 0;
  return n;
}

int64_t FakeOutput::PlayedFrames() {
  std::lock_guard<std::mutex> lock(sh_->mutex);
  return sh_->played_frames;
}

void FakeOutput::Pause() {
  std::lock_guard<std::mutex> lock(sh_->mutex);
  sh_->paused = true;
  sh_->cv.notify_all();
}

void FakeOutput::Resume() {
  std::lock_guard<std::mutex> lock(sh_->mutex);
  sh_->paused = false;
  sh_->cv.notify_all();
}

void FakeOutput::Reset() {
  std::lock_guard<std::mutex> lock(sh_->mutex);
  // Queued blocks are dropped without being played and the frame count restarts, but played keeps
  // what was consumed earlier.
  sh_->queued.clear();
  sh_->played_frames = 0;
  sh_->finished = 0;
  ++sh_->resets;
  sh_->cv.notify_all();
}

void FakeOutput::Wait(int timeout_ms) {
  std::unique_lock<std::mutex> lock(sh_->mutex);
  // The finished count isn't cleared here, so Wait returns at once until TakeFinished has run. A
  // Wake that comes before Wait isn't lost, because the flag stays set.
  sh_->cv.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return sh_->finished > 0 || sh_->wake; });
  sh_->wake = false;
}

void FakeOutput::Wake() {
  std::lock_guard<std::mutex> lock(sh_->mutex);
  sh_->wake = true;
  sh_->cv.notify_all();
}

// Plays regardless of paused and doesn't wait for more blocks: with 3 queued, n = 5 returns 3. The
// frame count relies on format.channels, which Open sets.
int Consume(FakeOutput::Shared& sh, int n) {
  std::lock_guard<std::mutex> lock(sh.mutex);
  int done = 0;
  while (!sh.queued.empty() && (n < 0 || done < n)) {
    std::vector<int16_t>& b = sh.queued.front();
    // b refers into the queue, so it has to be used up before the erase below.
    sh.played.insert(sh.played.end(), b.begin(), b.end());
    sh.played_frames += static_cast<int64_t>(b.size() / sh.format.channels);
    sh.queued.erase(sh.queued.begin());
    ++sh.finished;
    ++done;
  }
  sh.cv.notify_all();
  return done;
}

// The condition runs with the mutex held, so it must not lock it again, for example by calling
// Consume. On timeout the result is what the condition says at that moment.
bool WaitFor(FakeOutput::Shared& sh, const std::function<bool(FakeOutput::Shared&)>& cond) {
  std::unique_lock<std::mutex> lock(sh.mutex);
  return sh.cv.wait_for(lock, std::chrono::seconds(5), [&] { return cond(sh); });
}

namespace {

uint32_t Le(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  // Starts at the last byte, the most significant one: the bytes 34 12 (hex) give 0x1234.
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Reads whole frames at offsets computed from pos_, so Seek has nothing to do but set it.
class PcmWavDecoder : public decode::AudioDecoder {
 public:
  PcmWavDecoder(std::unique_ptr<decode::ByteSource> src, int64_t data_start, int64_t data_bytes, int rate, int channels,
                bool mono)
      : src_(std::move(src)), start_(data_start), in_channels_(channels), mono_(mono && channels == 2) {
    info_.container = decode::Container::kWav;
    info_.sample_rate = rate;
    info_.channels = mono_ ? 1 : channels;
    // An incomplete last frame is dropped: 10 bytes of stereo are 2 frames.
    frames_ = data_bytes / (2 * channels);
    info_.length_frames = frames_;
    info_.length_exact = true;
    info_.bitrate = rate * channels * 16;
  }
  const decode::StreamInfo& Info() const override { return info_; }
  size_t Decode(float* out, size_t max_frames) override {
    size_t n = static_cast<size_t>(std::clamp<int64_t>(frames_ - pos_, 0, static_cast<int64_t>(max_frames)));
    std::vector<uint8_t> raw(n * 2 * in_channels_);
    size_t got = src_->ReadAt(start_ + pos_ * 2 * in_channels_, raw.data(), raw.size());
    // A short read is cut to whole frames, and pos_ advances by what was really delivered.
    n = got / (2 * in_channels_);
    for (size_t i = 0; i < n; ++i) {
      // Two slots are enough because OpenPcmWav refuses more than two channels.
      float s[2] = {0, 0};
      for (int c = 0; c < in_channels_; ++c)
        s[c] = static_cast<float>(static_cast<int16_t>(Le(&raw[(i * in_channels_ + c) * 2], 2))) / 32768.0f;
      if (mono_) out[i] = 0.5f * (s[0] + s[1]);
      else for (int c = 0; c < in_channels_; ++c) out[i * in_channels_ + c] = s[c];
    }
    pos_ += static_cast<int64_t>(n);
    return n;
  }
  bool Seek(int64_t frame) override {
    if (frame < 0 || frame > frames_) return false;
    pos_ = frame;
    return true;
  }

 private:
  std::unique_ptr<decode::ByteSource> src_;
  int64_t start_;
  int in_channels_;
  bool mono_;
  decode::StreamInfo info_;
  int64_t frames_ = 0;
  int64_t pos_ = 0;
};

}  // namespace

std::unique_ptr<decode::AudioDecoder> OpenPcmWav(std::unique_ptr<decode::ByteSource> source, decode::Container,
                                                 const decode::DecodeOptions& options, std::string* error) {
  uint8_t h[12];
  if (!source || source->ReadAt(0, h, 12) != 12 || std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVE", 4) != 0) {
    if (error) *error = "not a WAV file";
    return nullptr;
  }
  int64_t off = 12;
  int rate = 0, channels = 0, bits = 0;
  while (true) {
    uint8_t c[8];
    if (source->ReadAt(off, c, 8) != 8) break;
    uint32_t size = Le(c + 4, 4);
    if (std::memcmp(c, "fmt ", 4) == 0 && size >= 16) {
      uint8_t f[16];
      if (source->ReadAt(off + 8, f, 16) != 16) break;
      if (Le(f, 2) != 1) break;
      channels = static_cast<int>(Le(f + 2, 2));
      rate = static_cast<int>(Le(f + 4, 4));
      bits = static_cast<int>(Le(f + 14, 2));
    } else if (std::memcmp(c, "data", 4) == 0) {
      // bits is still 0 if no usable format chunk came first, so such a file is refused.
      if (bits != 16 || rate <= 0 || channels < 1 || channels > 2) break;
      // The header may claim more than the file holds, so the length is cut to what is there. Size
      // has to be asked before source is moved away.
      int64_t bytes = std::min<int64_t>(size, source->Size() - off - 8);
      return std::make_unique<PcmWavDecoder>(std::move(source), off + 8, bytes, rate, channels, options.mono);
    }
    off += 8 + size + (size & 1);
  }
  if (error) *error = "unsupported WAV file";
  return nullptr;
}

}  // namespace melodeck::engine::test
