// Where the engine's finished audio goes: a sound device, a file, or (in tests) a fake.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace melodeck::engine {

struct OutputFormat {
  int rate = 44100;
  int channels = 2;
  size_t block_frames = 1024;  // frames per queued block
  int blocks = 8;              // blocks queued at the device at most
};

// The buffer size setting n (10 ... 16, out-of-range values clamped) keeps
// (n - 8) x 50 ms of audio queued at the device, in 8 blocks: 100 ms at 10, 200 ms at
// the player's default 12, 400 ms at 16. More queued audio rides out longer stalls of
// the machine; less makes volume and effect changes quicker to hear.
OutputFormat BufferLayout(int buffer_size, int rate, int channels);

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual bool Open(const OutputFormat& format) = 0;
  virtual void Close() = 0;
  // Queues one block of interleaved 16-bit samples (copied). False when the output failed.
  virtual bool Write(const int16_t* pcm, size_t frames) = 0;
  // Number of blocks that finished playing since the last call, in the order written.
  virtual int TakeFinished() = 0;
  // Frames the listener has heard since Open or the last Reset.
  virtual int64_t PlayedFrames() = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  // Drops everything queued; dropped blocks are not reported as finished.
  virtual void Reset() = 0;
  // Sleeps until a block finishes, Wake is called or timeout_ms pass.
  virtual void Wait(int timeout_ms) = 0;
  // May be called from any thread.
  virtual void Wake() = 0;
  // False for outputs that take audio as fast as it comes (a file).
  virtual bool Realtime() const { return true; }
};

// Receives every finished block, for the player's audio block message. user is the
// sampling rate, negative for one channel. The data is valid only during the call.
class BlockListener {
 public:
  virtual ~BlockListener() = default;
  virtual void BlockPlayed(const int16_t* pcm, size_t bytes, int32_t user) = 0;
};

// Takes audio as fast as it comes and forgets it.
class NullOutput : public AudioOutput {
 public:
  bool Open(const OutputFormat&) override { return true; }
  void Close() override {}
  bool Write(const int16_t*, size_t frames) override {
    ++finished_;
    played_ += static_cast<int64_t>(frames);
    return true;
  }
  int TakeFinished() override {
    int n = finished_;
    finished_ = 0;
    return n;
  }
  int64_t PlayedFrames() override { return played_; }
  void Pause() override {}
  void Resume() override {}
  void Reset() override { played_ = 0; finished_ = 0; }
  void Wait(int) override {}
  void Wake() override {}
  bool Realtime() const override { return false; }

 private:
  int finished_ = 0;
  int64_t played_ = 0;
};

}  // namespace melodeck::engine
