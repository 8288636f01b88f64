// One play of a song on a thread of its own: the decoder feeds the sound chain,
// whose blocks go to the output (a sound device or a disk file) and to the block
// listener; the play position and state are published as blocks are heard.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/output.h"
#include "engine/core/variables.h"
#include "engine/decode/audio_decoder.h"
#include "engine/dsp/chain.h"
#include "engine/dsp/dither.h"

namespace melodeck::engine {

class Session {
 public:
  struct Setup {
    EngineVariables* vars;
    std::mutex* mutex;
    Engine::Controls* controls;
    const EnginePlatform* platform;
    std::unique_ptr<decode::AudioDecoder> decoder;
    std::unique_ptr<AudioOutput> output;
    int buffer_size;
    float song_volume;
    float song_speed;
    int64_t start_frame;
    bool rewind;  // the decoder has been used: seek even to frame 0
  };

  explicit Session(Setup setup) : s_(std::move(setup)) {
    thread_ = std::thread([this] { Run(); });
  }
  ~Session() { Join(); }

  void Join() {
    if (thread_.joinable()) {
      stop_ = true;
      s_.output->Wake();
      thread_.join();
    }
  }
  std::unique_ptr<decode::AudioDecoder> TakeDecoder() { return std::move(s_.decoder); }

  bool finished() const { return finished_; }
  bool paused() const { return paused_; }
  // Pauses or resumes and publishes the state, unless the song has just ended by itself.
  void SetPaused(bool p);
  void RequestSeek(double seconds) {
    seek_seconds_ = seconds;
    seek_requested_ = true;
    s_.output->Wake();
  }
  void Wake() { s_.output->Wake(); }

 private:
  struct Block {
    int64_t out_start;
    size_t frames;
    double song_start, song_end;
    std::vector<int16_t> pcm;
  };

  void Run();
  bool Start();
  void Loop();
  void ApplySettings(bool force);
  void DoSeek(double seconds);
  bool FillOne();
  bool WriteBlock(size_t frames);
  void CollectFinished();
  void PublishPosition();
  void Finish();
  double Rate() const { return static_cast<double>(rate_); }

  Setup s_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> paused_{false};
  std::atomic<bool> seek_requested_{false};
  std::atomic<double> seek_seconds_{0};
  std::mutex state_mutex_;  // orders the end of the song against pause and resume
  std::atomic<bool> finished_{false};

  OutputFormat format_;
  SoundChain chain_;
  dsp::TpdfDither dither_;
  int rate_ = 44100;
  int channels_ = 2;
  uint64_t sound_version_ = 0;
  uint64_t priority_version_ = 0;
  bool output_paused_ = false;
  // Song time: frames of the decoder since the chain's last reset start at base_frame_.
  int64_t base_frame_ = 0;
  int64_t decoded_ = 0;
  int64_t limit_frame_ = -1;
  bool input_ended_ = false;
  bool flushed_ = false;
  bool gap_done_ = false;
  bool output_failed_ = false;  // the device or file refused a block: the song ends
  std::vector<float> decoded_buf_, adapted_, pending_;
  std::vector<int16_t> pcm_;
  double pending_start_ = 0;  // song seconds of pending_'s first frame
  std::deque<Block> blocks_;
  int64_t out_written_ = 0;
  double last_heard_ = 0;
  std::chrono::steady_clock::time_point last_notify_{};
};
}  // namespace melodeck::engine
