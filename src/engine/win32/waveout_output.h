// Wave-out output: blocks go to the system's wave-out device. The device signals an
// event when a block is done (no callback function, so no wave-out call can ever run
// inside the driver's callback); the engine's output thread waits on that event.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <deque>
#include <vector>

#include "engine/core/output.h"

namespace melodeck::engine {

enum class OutputError { kNone, kNoDevice, kBadFormat, kNoMemory, kBusy, kInvalid, kFailed };
// The one place that turns wave-out results into ours.
OutputError OutputErrorFrom(MMRESULT result);
// The engine's blocks as the system describes them: 16-bit PCM at the song's rate and layout.
WAVEFORMATEX Pcm16WaveFormat(const OutputFormat& format);

class WaveOutOutput : public AudioOutput {
 public:
  // device: -1 the wave mapper, n >= 0 device n.
  explicit WaveOutOutput(int device);
  ~WaveOutOutput() override;
  WaveOutOutput(const WaveOutOutput&) = delete;
  WaveOutOutput& operator=(const WaveOutOutput&) = delete;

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
  OutputError last_error() const { return error_; }

 private:
  bool Check(MMRESULT result);

  int device_;
  HANDLE event_ = nullptr;
  HWAVEOUT wave_ = nullptr;
  OutputFormat format_;
  std::vector<WAVEHDR> headers_;
  std::vector<std::vector<char>> buffers_;
  std::deque<size_t> queued_;  // header indexes in the order written
  size_t next_ = 0;
  int64_t finished_frames_ = 0;  // since Open or Reset
  uint32_t last_position_ = 0;
  int64_t position_high_ = 0;    // device positions wrap at 32 bits
  OutputError error_ = OutputError::kNone;
};

}  // namespace melodeck::engine
