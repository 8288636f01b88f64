/*
 * Plays 16-bit PCM on a wave-out device through a fixed ring of prepared headers, one buffer
 * behind each. Open allocates and prepares the ring, Write copies a block into the next header and
 * queues its index, and TakeFinished takes indexes off the front as the device marks them done.
 * The device and Wake signal the same event, so Wait returns for either one or at its timeout.
 * Headers are reused in the order they were written, so Write refuses a block until TakeFinished
 * has freed a place.
 */
#include "engine/win32/waveout_output.h"

#include <cstring>

namespace melodeck::engine {

OutputError OutputErrorFrom(MMRESULT result) {
  switch (result) {
    case MMSYSERR_NOERROR: return OutputError::kNone;
    case MMSYSERR_BADDEVICEID:
    case MMSYSERR_NODRIVER:
    case MMSYSERR_NOTENABLED: return OutputError::kNoDevice;
    case WAVERR_BADFORMAT: return OutputError::kBadFormat;
    case MMSYSERR_NOMEM: return OutputError::kNoMemory;
    case MMSYSERR_ALLOCATED:
    case WAVERR_STILLPLAYING: return OutputError::kBusy;
    case MMSYSERR_INVALHANDLE:
    case MMSYSERR_INVALPARAM:
    case WAVERR_UNPREPARED: return OutputError::kInvalid;
    default: return OutputError::kFailed;
  }
}

WAVEFORMATEX Pcm16WaveFormat(const OutputFormat& format) {
  WAVEFORMATEX wf{};
  wf.wFormatTag = WAVE_FORMAT_PCM;
  wf.nChannels = static_cast<WORD>(format.channels);
  wf.nSamplesPerSec = static_cast<DWORD>(format.rate);
  wf.wBitsPerSample = 16;
  wf.nBlockAlign = static_cast<WORD>(format.channels * 2);
  wf.nAvgBytesPerSec = wf.nSamplesPerSec * wf.nBlockAlign;
  return wf;
}

WaveOutOutput::WaveOutOutput(int device) : device_(device) {
  // Auto-reset: each wait consumes one signal; a spurious wake-up only costs a loop.
  event_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
}

WaveOutOutput::~WaveOutOutput() {
  Close();
  if (event_) CloseHandle(event_);
}

// A success also overwrites error_, so last_error() tells of the latest checked call and not of
// the first failure.
bool WaveOutOutput::Check(MMRESULT result) {
  error_ = OutputErrorFrom(result);
  return error_ == OutputError::kNone;
}

bool WaveOutOutput::Open(const OutputFormat& format) {
  Close();
  if (!event_) return false;
  format_ = format;
  WAVEFORMATEX wf = Pcm16WaveFormat(format);
  UINT id = device_ < 0 ? WAVE_MAPPER : static_cast<UINT>(device_);
  if (!Check(waveOutOpen(&wave_, id, &wf, reinterpret_cast<DWORD_PTR>(event_), 0, CALLBACK_EVENT))) {
    wave_ = nullptr;
    return false;
  }
  // 1024 stereo frames make 1024 * 2 * 2 = 4096 bytes. The device keeps pointers to these headers
  // and buffers, so neither vector may be resized until Close has unprepared them.
  size_t bytes = format.block_frames * format.channels * 2;
  headers_.assign(static_cast<size_t>(format.blocks), WAVEHDR{});
  buffers_.assign(static_cast<size_t>(format.blocks), std::vector<char>(bytes));
  for (size_t i = 0; i < headers_.size(); ++i) {
    headers_[i].lpData = buffers_[i].data();
    headers_[i].dwBufferLength = static_cast<DWORD>(bytes);
    if (!Check(waveOutPrepareHeader(wave_, &headers_[i], sizeof(WAVEHDR)))) {
      Close();
      return false;
    }
  }
  queued_.clear();
  next_ = 0;
  finished_frames_ = 0;
  last_position_ = 0;
  position_high_ = 0;
  return true;
}

void WaveOutOutput::Close() {
  if (!wave_) return;
  // Reset first: a block still queued cannot be unprepared, nor its device closed.
  waveOutReset(wave_);
  // Open calls Close when preparing a header fails, and the headers after that one are not
  // prepared yet.
  for (WAVEHDR& h : headers_)
    if (h.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(wave_, &h, sizeof(WAVEHDR));
  waveOutClose(wave_);
  wave_ = nullptr;
  headers_.clear();
  buffers_.clear();
  queued_.clear();
}

bool WaveOutOutput::Write(const int16_t* pcm, size_t frames) {
  if (!wave_ || queued_.size() >= headers_.size()) return false;
  size_t bytes = frames * format_.channels * 2;
  WAVEHDR& h = headers_[next_];
  if (bytes > buffers_[next_].size()) return false;
  std::memcpy(h.lpData, pcm, bytes);
  h.dwBufferLength = static_cast<DWORD>(bytes);
  // TakeFinished reads this flag as a finished block, so a reused header must not carry it over
  // from its last round.
  h.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
  if (!Check(waveOutWrite(wave_, &h, sizeof(WAVEHDR)))) return false;
  queued_.push_back(next_);
  next_ = (next_ + 1) % headers_.size();
  return true;
}

// Stops at the first block not yet done, so blocks are counted in the order written.
int WaveOutOutput::TakeFinished() {
  int n = 0;
  while (!queued_.empty() && (headers_[queued_.front()].dwFlags & WHDR_DONE)) {
    finished_frames_ += headers_[queued_.front()].dwBufferLength / (format_.channels * 2);
    queued_.pop_front();
    ++n;
  }
  return n;
}

int64_t WaveOutOutput::PlayedFrames() {
  if (!wave_) return finished_frames_;
  MMTIME t{};
  t.wType = TIME_SAMPLES;
  if (waveOutGetPosition(wave_, &t, sizeof t) != MMSYSERR_NOERROR || t.wType != TIME_SAMPLES)
    return finished_frames_;
  uint32_t now = t.u.sample;
  // A smaller reading than the last means the 32-bit counter wrapped: after 4294967000 a reading
  // of 200 gives 4294967296 + 200 = 4294967496. PlayedFrames must be called at least once per wrap
  // to notice it.
  if (now < last_position_) position_high_ += int64_t{1} << 32;
  last_position_ = now;
  return position_high_ + now;
}

void WaveOutOutput::Pause() {
  if (wave_) Check(waveOutPause(wave_));
}

void WaveOutOutput::Resume() {
  if (wave_) Check(waveOutRestart(wave_));
}

void WaveOutOutput::Reset() {
  if (!wave_) return;
  waveOutReset(wave_);  // every queued block comes back done; none of them was heard
  queued_.clear();
  next_ = 0;
  finished_frames_ = 0;
  last_position_ = 0;
  position_high_ = 0;
}

void WaveOutOutput::Wait(int timeout_ms) {
  if (event_) WaitForSingleObject(event_, static_cast<DWORD>(timeout_ms));
}

void WaveOutOutput::Wake() {
  if (event_) SetEvent(event_);
}

}  // namespace melodeck::engine
