#include "engine/win32/audio_client_output.h"

#include <mmddk.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/win32/waveout_output.h"

namespace melodeck::engine {
namespace {

constexpr REFERENCE_TIME kUnitsPerSecond = 10'000'000;  // 100 ns units
// Room in the endpoint's buffer beyond the queued blocks, for the system's own period.
constexpr int64_t kSpareMs = 50;
// The endpoint reports progress in steps of its period; sleeping less than this
// after a block's computed end only wakes to find it not yet reported.
constexpr int kShortestWaitMs = 4;

// The endpoint behind wave-out device n, as the system names it.
std::wstring EndpointIdOfWaveOutDevice(int device) {
  auto handle = reinterpret_cast<HWAVEOUT>(static_cast<UINT_PTR>(device));
  // Windows writes the size as a ULONG, Wine as a pointer-sized value: room for
  // either, and the low part read (the high part stays zero where only a ULONG came).
  DWORD_PTR size = 0;
  if (waveOutMessage(handle, DRV_QUERYFUNCTIONINSTANCEIDSIZE, reinterpret_cast<DWORD_PTR>(&size), 0) !=
      MMSYSERR_NOERROR) {
    return {};
  }
  const ULONG bytes = static_cast<ULONG>(size & 0xFFFFFFFFu);
  if (bytes < sizeof(wchar_t) || bytes > 4096) return {};
  std::wstring id(bytes / sizeof(wchar_t), L'\0');
  if (waveOutMessage(handle, DRV_QUERYFUNCTIONINSTANCEID, reinterpret_cast<DWORD_PTR>(id.data()), bytes) !=
      MMSYSERR_NOERROR) {
    return {};
  }
  id.resize(std::wcslen(id.c_str()));
  return id;
}

}  // namespace

AudioClientOutput::AudioClientOutput(int device)
    : device_(device), wake_event_(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  counter_per_ms_ = std::max<LONGLONG>(1, frequency.QuadPart / 1000);
}

AudioClientOutput::~AudioClientOutput() { Close(); }

bool AudioClientOutput::OpenEndpoint(forms::ComPointer<IMMDevice>& endpoint) {
  forms::ComPointer<IMMDeviceEnumerator> devices;
  if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_INPROC_SERVER,
                              __uuidof(IMMDeviceEnumerator), devices.Receive()))) {
    return false;
  }
  if (device_ < 0) {
    return SUCCEEDED(devices->GetDefaultAudioEndpoint(eRender, eConsole,
                                                      reinterpret_cast<IMMDevice**>(endpoint.Receive())));
  }
  std::wstring id = EndpointIdOfWaveOutDevice(device_);
  return !id.empty() && SUCCEEDED(devices->GetDevice(id.c_str(), reinterpret_cast<IMMDevice**>(endpoint.Receive())));
}

bool AudioClientOutput::Initialize(const OutputFormat& format) {
  const WAVEFORMATEX wf = Pcm16WaveFormat(format);
  const int64_t queued = static_cast<int64_t>(format.block_frames) * format.blocks;
  const REFERENCE_TIME duration = queued * kUnitsPerSecond / format.rate + kSpareMs * kUnitsPerSecond / 1000;
  // The system converts the song's rate and layout to the endpoint's mix format; a
  // system that cannot says so here, and wave-out (which always converts) plays instead.
  HRESULT hr = client_->Initialize(AUDCLNT_SHAREMODE_SHARED,
                                   AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM | AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY,
                                   duration, 0, &wf, nullptr);
  if (hr == E_INVALIDARG) hr = client_->Initialize(AUDCLNT_SHAREMODE_SHARED, 0, duration, 0, &wf, nullptr);
  return SUCCEEDED(hr) && SUCCEEDED(client_->GetBufferSize(&buffer_frames_)) && buffer_frames_ > 0 &&
         SUCCEEDED(client_->GetService(__uuidof(IAudioRenderClient), render_.Receive())) &&
         SUCCEEDED(client_->GetService(__uuidof(IAudioClock), clock_.Receive())) &&
         SUCCEEDED(clock_->GetFrequency(&clock_frequency_)) && clock_frequency_ > 0;
}

bool AudioClientOutput::Open(const OutputFormat& format) {
  Close();
  if (!wake_event_ || format.rate <= 0 || format.channels < 1) return false;
  com_.emplace(COINIT_MULTITHREADED);
  com_thread_ = GetCurrentThreadId();
  format_ = format;
  forms::ComPointer<IMMDevice> endpoint;
  if (!OpenEndpoint(endpoint) ||
      FAILED(endpoint->Activate(__uuidof(IAudioClient), CLSCTX_INPROC_SERVER, nullptr, client_.Receive())) ||
      !Initialize(format)) {
    Close();
    return false;
  }
  backlog_.clear();
  block_ends_.clear();
  submitted_frames_ = written_frames_ = played_frames_ = 0;
  clock_read_at_ = 0;
  paused_ = running_ = failed_ = false;
  return true;
}

void AudioClientOutput::Close() {
  if (client_ && running_) client_->Stop();
  running_ = false;
  clock_.Reset();
  render_.Reset();
  client_.Reset();
  backlog_.clear();
  block_ends_.clear();
  // COM is ended only on the thread that began it.
  if (com_) {
    if (com_thread_ != GetCurrentThreadId()) com_->Forget();
    com_.reset();
  }
}

void AudioClientOutput::Feed() {
  if (failed_ || !client_) return;
  const size_t channels = static_cast<size_t>(format_.channels);
  size_t waiting = backlog_.size() / channels;
  if (waiting == 0) return;
  UINT32 padding = 0;
  if (FAILED(client_->GetCurrentPadding(&padding))) {
    failed_ = true;
    return;
  }
  const size_t frames = std::min<size_t>(waiting, buffer_frames_ > padding ? buffer_frames_ - padding : 0);
  if (frames == 0) return;
  BYTE* data = nullptr;
  if (FAILED(render_->GetBuffer(static_cast<UINT32>(frames), &data)) || data == nullptr) {
    failed_ = true;
    return;
  }
  std::memcpy(data, backlog_.data(), frames * channels * sizeof(int16_t));
  if (FAILED(render_->ReleaseBuffer(static_cast<UINT32>(frames), 0))) {
    failed_ = true;
    return;
  }
  backlog_.erase(backlog_.begin(), backlog_.begin() + static_cast<ptrdiff_t>(frames * channels));
  written_frames_ += static_cast<int64_t>(frames);
}

void AudioClientOutput::StartIfDue() {
  if (failed_ || paused_ || running_ || written_frames_ == 0) return;
  if (FAILED(client_->Start())) {
    failed_ = true;
    return;
  }
  running_ = true;
}

bool AudioClientOutput::Write(const int16_t* pcm, size_t frames) {
  if (!client_ || failed_) return false;
  backlog_.insert(backlog_.end(), pcm, pcm + frames * static_cast<size_t>(format_.channels));
  submitted_frames_ += static_cast<int64_t>(frames);
  block_ends_.push_back(submitted_frames_);
  // Started by the next TakeFinished or Wait, once the engine has queued what it
  // has: the sound stack then starts with the whole queue in hand.
  Feed();
  return !failed_;
}

int64_t AudioClientOutput::PlayedFrames() {
  if (!client_ || failed_) return played_frames_;
  // One pass of the engine asks several times; the system's answer costs a trip to
  // the sound server, so a reading serves for a millisecond.
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  if (clock_read_at_ != 0 && now.QuadPart - clock_read_at_ < counter_per_ms_) return played_frames_;
  clock_read_at_ = now.QuadPart;
  UINT64 position = 0;
  if (FAILED(clock_->GetPosition(&position, nullptr))) {
    failed_ = true;
    return played_frames_;
  }
  const auto heard = static_cast<int64_t>(static_cast<double>(position) * format_.rate / clock_frequency_);
  // Never backwards, never past what the endpoint was given.
  played_frames_ = std::clamp(heard, played_frames_, written_frames_);
  return played_frames_;
}

int AudioClientOutput::TakeFinished() {
  Feed();
  StartIfDue();
  const int64_t played = PlayedFrames();
  int n = 0;
  while (!block_ends_.empty() && block_ends_.front() <= played) {
    block_ends_.pop_front();
    ++n;
  }
  return n;
}

void AudioClientOutput::Pause() {
  paused_ = true;
  if (client_ && running_ && SUCCEEDED(client_->Stop())) running_ = false;
}

void AudioClientOutput::Resume() {
  paused_ = false;
  if (client_) StartIfDue();
}

void AudioClientOutput::Reset() {
  if (client_) {
    if (running_) client_->Stop();
    running_ = false;
    if (FAILED(client_->Reset())) failed_ = true;
  }
  // As wave-out: whatever was queued is dropped unheard, and the output plays again.
  backlog_.clear();
  block_ends_.clear();
  submitted_frames_ = written_frames_ = played_frames_ = 0;
  clock_read_at_ = 0;
  paused_ = false;
}

void AudioClientOutput::Wait(int timeout_ms) {
  StartIfDue();
  int wait_ms = timeout_ms;
  if (client_ && !failed_ && running_ && !block_ends_.empty()) {
    Feed();
    const int64_t left = block_ends_.front() - PlayedFrames();
    const int64_t until_heard_ms = (std::max<int64_t>(left, 0) * 1000 + format_.rate - 1) / format_.rate;
    wait_ms = static_cast<int>(std::min<int64_t>(std::max<int64_t>(until_heard_ms, kShortestWaitMs), timeout_ms));
  }
  WaitForSingleObject(wake_event_.Get(), static_cast<DWORD>(std::max(wait_ms, 0)));
}

void AudioClientOutput::Wake() { SetEvent(wake_event_.Get()); }

}  // namespace melodeck::engine
