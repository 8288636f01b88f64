// Fakes for engine tests: a synthetic decoder whose samples tell their own frame
// number, and an output that plays only when the test says so.
#pragma once

#include <condition_variable>
#include <functional>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/output.h"
#include "engine/decode/audio_decoder.h"

namespace melodeck::engine::test {

struct FakeStream {
  decode::StreamInfo info;
  int64_t frames = 44100;        // real length
  int64_t fail_after = -1;       // Decode returns 0 (a damaged file) from this frame on
  bool seekable = true;
};

// Sample of frame f, channel c: (f % 16384 + c * 16384) / 32768, so 16-bit output equals
// f % 16384 on the left and that plus 16384 on the right (negative once wrapped).
float FakeSample(int64_t frame, int channel);
int16_t FakePcm(int64_t frame, int channel);

class FakeDecoder : public decode::AudioDecoder {
 public:
  explicit FakeDecoder(const FakeStream& s) : s_(s) {}
  const decode::StreamInfo& Info() const override { return s_.info; }
  size_t Decode(float* out, size_t max_frames) override;
  bool Seek(int64_t frame) override;

 private:
  FakeStream s_;
  int64_t pos_ = 0;
};

// Output whose blocks finish only when the test calls Consume.
class FakeOutput : public AudioOutput {
 public:
  struct Shared {
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    bool paused = false;
    int resets = 0;
    OutputFormat format;
    std::vector<std::vector<int16_t>> queued;  // written, not yet finished
    std::vector<int16_t> played;               // everything finished, in order
    int64_t played_frames = 0;
    int finished = 0;
    bool wake = false;
    bool fail_writes = false;  // a device that has gone away
    bool refuse_open = false;  // a device the system lacks
  };
  explicit FakeOutput(std::shared_ptr<Shared> shared) : sh_(std::move(shared)) {}

  bool Open(const OutputFormat& format) override;
  void Close() override;
  bool Write(const int16_t* pcm, size_t frames) override;
  int TakeFinished() override;
  int64_t PlayedFrames() override;
  void Pause() override;
  void Resume() override;
  void Reset() override;
  void Wait(int timeout_ms) override;
  void Wake() override;

 private:
  std::shared_ptr<Shared> sh_;
};

// Plays up to n queued blocks (all when n < 0); returns how many it played.
int Consume(FakeOutput::Shared& sh, int n = -1);
// Waits (up to 5 s) until the condition on the shared state holds.
bool WaitFor(FakeOutput::Shared& sh, const std::function<bool(FakeOutput::Shared&)>& cond);

// Minimal 16-bit PCM WAV reader behind the decoder interface, for tests of the engine
// with real files before the real decoders are bound.
std::unique_ptr<decode::AudioDecoder> OpenPcmWav(std::unique_ptr<decode::ByteSource> source,
                                                 decode::Container container,
                                                 const decode::DecodeOptions& options, std::string* error);

}  // namespace melodeck::engine::test
