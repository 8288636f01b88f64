// Shared-mode audio client output: every queued block goes straight into the
// endpoint's own buffer, and the engine's thread sleeps until the oldest block has
// been heard. Wave-out keeps a thread of the system's own that wakes for every
// device period and every block to feed the same endpoint; this output has none, so
// playing costs far fewer wake-ups. Open fails (and the caller falls back to
// wave-out) when the system has no such endpoint or refuses the song's format.
#pragma once

#include <windows.h>
#include <audioclient.h>
#include <mmdeviceapi.h>

#include <deque>
#include <optional>
#include <vector>

#include "engine/core/output.h"
#include "forms/handles.h"

namespace melodeck::engine {

class AudioClientOutput : public AudioOutput {
 public:
  // device: -1 the default output (as the wave mapper), n >= 0 wave-out device n.
  explicit AudioClientOutput(int device);
  ~AudioClientOutput() override;
  AudioClientOutput(const AudioClientOutput&) = delete;
  AudioClientOutput& operator=(const AudioClientOutput&) = delete;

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
  bool OpenEndpoint(forms::ComPointer<IMMDevice>& endpoint);
  bool Initialize(const OutputFormat& format);
  // Moves what waits in the backlog into the endpoint's buffer, as far as it fits;
  // a failure of the endpoint sets failed_.
  void Feed();
  void StartIfDue();

  int device_;
  forms::UniqueKernelHandle wake_event_;
  std::optional<forms::ComScope> com_;
  DWORD com_thread_ = 0;
  forms::ComPointer<IAudioClient> client_;
  forms::ComPointer<IAudioRenderClient> render_;
  forms::ComPointer<IAudioClock> clock_;
  UINT64 clock_frequency_ = 0;
  OutputFormat format_;
  UINT32 buffer_frames_ = 0;
  std::vector<int16_t> backlog_;  // written, not yet in the endpoint's buffer
  int64_t submitted_frames_ = 0;  // given to Write, since Open or Reset
  int64_t written_frames_ = 0;    // in the endpoint's buffer, since Open or Reset
  int64_t played_frames_ = 0;
  LONGLONG clock_read_at_ = 0;  // performance counter at the last reading, 0 for none
  LONGLONG counter_per_ms_ = 1;
  std::deque<int64_t> block_ends_;  // written blocks, as frame counts at their ends
  bool paused_ = false;
  bool running_ = false;
  bool failed_ = false;
};

}  // namespace melodeck::engine
