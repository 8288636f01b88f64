// Where the engine's finished audio goes: a sound device, a file, or (in tests) a fake.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace melodeck::engine {

struct OutputFormat {
  int rate = 44100;
  int channels = 2;
  size_t block_frames = 1024;  // frames per queued block
  int blocks = 5;              // blocks queued at the device at most
};

// The buffer size setting n (10 ... 16, out-of-range values clamped) keeps
// (n - 8) x 50 ms of audio queued at the device, in blocks of about 40 ms (at least
// three): 100 ms at 10, 200 ms at the player's default 12, 400 ms at 16. More queued
// audio rides out longer stalls of the machine; less makes volume and effect changes
// quicker to hear.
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

// Plays through the first of several outputs that opens with the song's format; a
// better output the system lacks (or that refuses the format) gives way to the next.
class FirstOpenedOutput : public AudioOutput {
 public:
  explicit FirstOpenedOutput(std::vector<std::unique_ptr<AudioOutput>> choices);
  bool Open(const OutputFormat& format) override;
  void Close() override;
  bool Write(const int16_t* pcm, size_t frames) override;
  int TakeFinished() override;
  int64_t PlayedFrames() override;
  void Pause() override;
  void Resume() override;
  void Reset() override;
  void Wait(int timeout_ms) override;
  // Wakes every choice: it may come from another thread while Open is still choosing.
  void Wake() override;
  // The choice that opened last, or -1.
  int chosen() const { return chosen_; }

 private:
  std::vector<std::unique_ptr<AudioOutput>> choices_;
  int chosen_ = -1;
  AudioOutput* active() const { return chosen_ >= 0 ? choices_[static_cast<size_t>(chosen_)].get() : nullptr; }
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
