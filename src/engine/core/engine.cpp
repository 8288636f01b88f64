#include "engine/core/engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <thread>
#include <vector>

#include "core/player_contract.h"
#include "engine/core/disk_output.h"
#include "engine/core/file_source.h"

namespace melodeck::engine {
namespace {

constexpr size_t kDecodeFrames = 2048;
constexpr int kWaitMs = 10;
// During disk output blocks are written far faster than real time; the player gets at
// most one every 20 ms so its message queue never floods.
constexpr auto kDiskNotifyInterval = std::chrono::milliseconds(20);
constexpr size_t kMaxText = 4096;

std::string BoundedText(const void* value) {
  const char* s = static_cast<const char*>(value);
  size_t n = 0;
  while (n < kMaxText && s[n] != '\0') ++n;
  return std::string(s, n);
}

bool ReadFloat(const void* value, float* out) {
  float f;
  std::memcpy(&f, value, sizeof f);
  if (!std::isfinite(f)) return false;
  *out = f;
  return true;
}

int ReadInt(const void* value) {
  int32_t v;
  std::memcpy(&v, value, sizeof v);
  return v;
}

// Converts between one and two channels when a stream changes its layout mid-way.
void AdaptChannels(const float* in, size_t frames, int from, int to, std::vector<float>& out) {
  out.resize(frames * to);
  for (size_t f = 0; f < frames; ++f) {
    if (from == 2 && to == 1) {
      out[f] = 0.5f * (in[2 * f] + in[2 * f + 1]);
    } else if (from == 1 && to == 2) {
      out[2 * f] = out[2 * f + 1] = in[f];
    } else {
      for (int c = 0; c < to; ++c) out[f * to + c] = in[f * from + std::min(c, from - 1)];
    }
  }
}

}  // namespace

OutputFormat BufferLayout(int buffer_size, int rate, int channels) {
  OutputFormat f;
  f.rate = rate;
  f.channels = channels;
  f.blocks = 8;
  int n = std::clamp(buffer_size, 10, 16);
  int64_t total_ms = (n - 8) * 50;
  f.block_frames = static_cast<size_t>(std::max<int64_t>(64, rate * total_ms / 1000 / f.blocks));
  return f;
}

// Scans the whole song in the background for its exact length.
class LengthScan {
 public:
  LengthScan(std::function<std::unique_ptr<decode::AudioDecoder>()> open, AtomicFloat* length)
      : thread_([this, open = std::move(open), length] { Run(open, length); }) {}
  ~LengthScan() {
    cancel_ = true;
    thread_.join();
  }

 private:
  void Run(const std::function<std::unique_ptr<decode::AudioDecoder>()>& open, AtomicFloat* length) {
    std::unique_ptr<decode::AudioDecoder> dec;
    try {
      dec = open();
      if (!dec) return;
      std::vector<float> buf(kDecodeFrames * 2);
      double seconds = 0;
      while (!cancel_) {
        int rate = dec->Info().sample_rate;
        size_t n = dec->Decode(buf.data(), kDecodeFrames / 2);
        if (n == 0) break;
        if (rate > 0) seconds += static_cast<double>(n) / rate;
      }
      if (!cancel_ && seconds > 0) length->store(static_cast<float>(seconds));
    } catch (...) {
    }
  }

  std::atomic<bool> cancel_{false};
  std::thread thread_;
};

// One play of a song on its own thread.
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
  void SetPaused(bool p) {
    {
      std::lock_guard<std::mutex> lock(state_mutex_);
      if (finished_) return;
      paused_ = p;
      s_.vars->state.store(p ? kStatePaused : kStatePlaying);
    }
    s_.output->Wake();
  }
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

void Session::Run() {
  try {
    if (Start()) Loop();
  } catch (...) {
    // A failing decoder or output ends the song; the player moves on.
  }
  s_.output->Reset();
  s_.output->Close();
  Finish();
}

void Session::Finish() {
  std::lock_guard<std::mutex> lock(state_mutex_);
  finished_ = true;
  if (!stop_) s_.vars->state.store(kStateStopped);
}

bool Session::Start() {
  ApplySettings(true);
  const decode::StreamInfo& info = s_.decoder->Info();
  rate_ = info.sample_rate;
  channels_ = info.channels;
  if (rate_ <= 0 || channels_ < 1 || channels_ > 2) return false;
  format_ = BufferLayout(s_.buffer_size, rate_, channels_);
  if (!s_.output->Open(format_)) return false;
  chain_.Configure(rate_, channels_);
  ApplySettings(true);
  chain_.Reset();
  out_written_ = s_.output->PlayedFrames();
  if (s_.start_frame > 0 || s_.rewind) {
    if (!s_.decoder->Seek(s_.start_frame)) {
      if (!s_.decoder->Seek(0)) return false;
      s_.start_frame = 0;
    }
  }
  base_frame_ = s_.start_frame;
  pending_start_ = last_heard_ = static_cast<double>(base_frame_) / Rate();
  float limit = s_.vars->limit.load();
  limit_frame_ = limit > 0 && std::isfinite(limit) ? static_cast<int64_t>(static_cast<double>(limit) * Rate()) : -1;
  if (paused_) {
    s_.output->Pause();
    output_paused_ = true;
  }
  return true;
}

void Session::ApplySettings(bool force) {
  SoundSettings sound;
  int priority = -1;
  {
    std::lock_guard<std::mutex> lock(*s_.mutex);
    if (force || s_.controls->sound_version != sound_version_) {
      sound_version_ = s_.controls->sound_version;
      sound = s_.controls->sound;
      sound.volume = sound.volume * s_.song_volume / 100.0f;
      sound.speed = sound.speed * s_.song_speed / 100.0f;
      force = true;
    }
    if (s_.controls->priority_version != priority_version_) {
      priority_version_ = s_.controls->priority_version;
      priority = s_.controls->priority;
    }
  }
  if (force) chain_.SetSettings(sound);
  if (priority >= 0 && s_.platform->set_thread_priority) s_.platform->set_thread_priority(priority);
}

void Session::DoSeek(double seconds) {
  int64_t frame = static_cast<int64_t>(std::max(0.0, seconds) * Rate());
  if (!s_.decoder->Seek(frame)) return;
  chain_.Reset();
  s_.output->Reset();
  if (output_paused_) s_.output->Pause();
  blocks_.clear();
  pending_.clear();
  out_written_ = s_.output->PlayedFrames();
  base_frame_ = frame;
  decoded_ = 0;
  input_ended_ = flushed_ = gap_done_ = false;
  pending_start_ = last_heard_ = static_cast<double>(frame) / Rate();
  PublishPosition();
}

// Decodes and processes until one block is written; false when nothing more can come.
bool Session::FillOne() {
  while (pending_.size() < format_.block_frames * channels_ && !flushed_) {
    if (!input_ended_) {
      decoded_buf_.resize(kDecodeFrames * 2);
      size_t n = s_.decoder->Decode(decoded_buf_.data(), kDecodeFrames);
      const decode::StreamInfo& info = s_.decoder->Info();
      int in_channels = std::clamp(info.channels, 1, 2);
      if (info.sample_rate > 0) chain_.SetInputRate(info.sample_rate);
      int64_t song_frame = base_frame_ + decoded_;
      if (n == 0) {
        input_ended_ = true;
      } else if (limit_frame_ >= 0 && song_frame + static_cast<int64_t>(n) >= limit_frame_) {
        n = static_cast<size_t>(std::max<int64_t>(0, limit_frame_ - song_frame));
        input_ended_ = true;
        // Fade the last 10 ms instead of cutting.
        size_t fade = std::min(n, static_cast<size_t>(rate_ / 100));
        for (size_t i = 0; i < fade; ++i) {
          float g = static_cast<float>(fade - i) / static_cast<float>(fade + 1);
          for (int c = 0; c < in_channels; ++c) decoded_buf_[(n - fade + i) * in_channels + c] *= g;
        }
      }
      if (n > 0) {
        decoded_ += static_cast<int64_t>(n);
        const float* in = decoded_buf_.data();
        if (in_channels != channels_) {
          AdaptChannels(in, n, in_channels, channels_, adapted_);
          in = adapted_.data();
        }
        chain_.Process(in, n, pending_);
      }
    } else {
      chain_.Flush(pending_);
      flushed_ = true;
    }
  }
  size_t frames = std::min(format_.block_frames, pending_.size() / channels_);
  if (frames == 0) return false;
  return WriteBlock(frames);
}

bool Session::WriteBlock(size_t frames) {
  size_t pending_frames = pending_.size() / channels_;
  double pending_end = (static_cast<double>(base_frame_) + chain_.InputPosition()) / Rate();
  if (flushed_) pending_end = static_cast<double>(base_frame_ + decoded_) / Rate();
  Block b;
  b.out_start = out_written_;
  b.frames = frames;
  b.song_start = pending_start_;
  b.song_end = pending_start_ + (pending_end - pending_start_) * static_cast<double>(frames) / pending_frames;
  b.pcm.resize(frames * channels_);
  FloatToPcm16(pending_.data(), b.pcm.data(), b.pcm.size());
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(frames * channels_));
  pending_start_ = b.song_end;
  if (!s_.output->Write(b.pcm.data(), frames)) {
    output_failed_ = true;
    return false;
  }
  out_written_ += static_cast<int64_t>(frames);
  blocks_.push_back(std::move(b));
  return true;
}

void Session::CollectFinished() {
  int n = s_.output->TakeFinished();
  for (; n > 0 && !blocks_.empty(); --n) {
    Block& b = blocks_.front();
    last_heard_ = b.song_end;
    BlockListener* listener = s_.platform->listener;
    if (listener) {
      auto now = std::chrono::steady_clock::now();
      if (s_.output->Realtime() || now - last_notify_ >= kDiskNotifyInterval) {
        last_notify_ = now;
        int32_t user = channels_ == 1 ? -rate_ : rate_;
        listener->BlockPlayed(b.pcm.data(), b.pcm.size() * sizeof(int16_t), user);
      }
    }
    blocks_.pop_front();
  }
}

void Session::PublishPosition() {
  int64_t played = s_.output->PlayedFrames();
  double pos = last_heard_;
  for (const Block& b : blocks_) {
    if (played < b.out_start) break;
    if (played < b.out_start + static_cast<int64_t>(b.frames)) {
      pos = b.song_start + (b.song_end - b.song_start) * static_cast<double>(played - b.out_start) / b.frames;
      break;
    }
    pos = b.song_end;
  }
  float length = s_.vars->length.load();
  s_.vars->position.store(static_cast<float>(pos));
  s_.vars->progress.store(length > 0 ? static_cast<float>(std::clamp(pos / length, 0.0, 1.0)) : 0.0f);
}

void Session::Loop() {
  const bool realtime = s_.output->Realtime();
  while (!stop_) {
    if (seek_requested_.exchange(false)) DoSeek(seek_seconds_.load());
    bool want_pause = paused_;
    if (want_pause != output_paused_) {
      if (want_pause) s_.output->Pause(); else s_.output->Resume();
      output_paused_ = want_pause;
    }
    ApplySettings(false);
    CollectFinished();

    bool source_done = input_ended_ && flushed_ && pending_.empty();
    if (!source_done && !(output_paused_ && !realtime)) {
      if (realtime) {
        while (static_cast<int>(blocks_.size()) < format_.blocks && !stop_) {
          if (!FillOne()) break;
        }
      } else if (!FillOne() && !(input_ended_ && flushed_)) {
        return;  // the file could not be written
      }
      CollectFinished();
    }
    if (output_failed_) return;
    source_done = input_ended_ && flushed_ && pending_.empty();
    if (source_done && blocks_.empty()) {
      float gap = s_.vars->gap.load();
      if (!gap_done_ && realtime && gap > 0 && std::isfinite(gap)) {
        gap_done_ = true;
        int64_t left = static_cast<int64_t>(std::min(gap, 3600.0f) * static_cast<float>(rate_));
        std::vector<float> silence(format_.block_frames * channels_, 0.0f);
        while (left > 0 && !stop_) {
          size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(format_.block_frames)));
          pending_.assign(silence.begin(), silence.begin() + static_cast<ptrdiff_t>(n * channels_));
          pending_start_ = last_heard_;
          if (!WriteBlock(n)) return;
          blocks_.back().song_end = blocks_.back().song_start = last_heard_;
          left -= static_cast<int64_t>(n);
          // Keep the queue short; the rest follows as blocks finish.
          if (static_cast<int>(blocks_.size()) >= format_.blocks) {
            s_.output->Wait(kWaitMs);
            CollectFinished();
            PublishPosition();
            while (static_cast<int>(blocks_.size()) >= format_.blocks && !stop_) {
              if (seek_requested_) break;
              s_.output->Wait(kWaitMs);
              CollectFinished();
            }
            if (seek_requested_) break;
          }
        }
        continue;
      }
      PublishPosition();
      return;
    }
    PublishPosition();
    if (realtime) {
      s_.output->Wait(kWaitMs);
    } else if (output_paused_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kWaitMs));
    }
  }
}

Engine::Engine(EnginePlatform platform) : platform_(std::move(platform)) {
  if (!platform_.open_file)
    platform_.open_file = [](const std::string& p) -> std::unique_ptr<decode::ByteSource> { return FileByteSource::Open(p); };
  if (!platform_.make_device_output)
    platform_.make_device_output = [](int) -> std::unique_ptr<AudioOutput> { return std::make_unique<NullOutput>(); };
  if (!platform_.make_disk_output)
    platform_.make_disk_output = [](const std::string& p) -> std::unique_ptr<AudioOutput> {
      return std::make_unique<WavFileOutput>(p);
    };
  if (!platform_.file_exists) platform_.file_exists = FileExists;
}

Engine::~Engine() {
  EndSession();
  EndScan();
}

std::string Engine::last_disk_path() const {
  std::lock_guard<std::mutex> lock(api_mutex_);
  return last_disk_path_;
}

void* Engine::Get(int number) {
  switch (number) {
    case pvState: return &vars_.state;
    case pvLength: return &vars_.length;
    case pvPosition: return &vars_.position;
    case pvVolume: return &vars_.volume;
    case pvPan: return &vars_.pan;
    case pvSpeed: return &vars_.speed;
    case pvQuality: return &vars_.quality;
    case pvChannel: return &vars_.channel;
    case pvGap: return &vars_.gap;
    case pvLimit: return &vars_.limit;
    case pvEQState: return &vars_.eq_state;
    case pvTEState: return &vars_.te_state;
    case pvCRState: return &vars_.cr_state;
    case pvWSState: return &vars_.ws_state;
    case pvVRState: return &vars_.vr_state;
    case pvStreamInfo: return &vars_.stream_info;
    case pvProgress: return &vars_.progress;
    default: return nullptr;
  }
}

void Engine::SoundChanged() {
  ++controls_.sound_version;
  if (session_) session_->Wake();
}

int Engine::Set(int number, const void* value) {
  if (!value) return 0;
  float f = 0;
  std::lock_guard<std::mutex> lock(api_mutex_);
  std::lock_guard<std::mutex> controls_lock(controls_mutex_);
  SoundSettings& sound = controls_.sound;
  switch (number) {
    case psFileType: next_file_type_ = ReadInt(value); return 1;
    case psMusicDataSize: next_music_data_size_ = BoundedText(value); return 1;
    case psVolume:
      if (!ReadFloat(value, &f)) return 0;
      sound.volume = std::clamp(f, 0.0f, 1000.0f);
      vars_.volume.store(sound.volume);
      break;
    case psPan:
      if (!ReadFloat(value, &f)) return 0;
      sound.pan = std::clamp(f, -100.0f, 100.0f);
      vars_.pan.store(sound.pan);
      break;
    case psSpeed:
      if (!ReadFloat(value, &f)) return 0;
      sound.speed = std::clamp(f, 1.0f, 1000.0f);
      vars_.speed.store(sound.speed);
      break;
    case psSeek:
      if (!ReadFloat(value, &f)) return 0;
      Seek(f);
      return 1;
    case psEqualizer: {
      float values[kEqBands + 1];
      std::memcpy(values, value, sizeof values);
      sound.eq = EqualizerCurve::FromValues(values);
      break;
    }
    case psEQState: sound.eq_on = ReadInt(value) != 0; vars_.eq_state.store(ReadInt(value)); break;
    case psTEState: sound.techno = std::max(0, ReadInt(value)); vars_.te_state.store(ReadInt(value)); break;
    case psCRState: sound.crystal = ReadInt(value) != 0; vars_.cr_state.store(ReadInt(value)); break;
    case psWSState: sound.wide = ReadInt(value) != 0; vars_.ws_state.store(ReadInt(value)); break;
    case psVRState: sound.vocal = ReadInt(value) != 0; vars_.vr_state.store(ReadInt(value)); break;
    case psGap:
      if (!ReadFloat(value, &f)) return 0;
      vars_.gap.store(std::max(0.0f, f));
      return 1;
    case psLimit:
      if (!ReadFloat(value, &f)) return 0;
      vars_.limit.store(std::max(0.0f, f));
      return 1;
    case psNotifyWindow: {
      void* target;
      std::memcpy(&target, value, sizeof target);
      if (platform_.set_notify_target) platform_.set_notify_target(target);
      return 1;
    }
    case psPriority:
      controls_.priority = ReadInt(value);
      ++controls_.priority_version;
      return 1;
    case psBufferSize: buffer_size_ = std::clamp(ReadInt(value), 10, 16); return 1;
    case psSongVolume:
      if (!ReadFloat(value, &f)) return 0;
      next_song_volume_ = std::clamp(f, 0.0f, 1000.0f);
      return 1;
    case psSongSpeed:
      if (!ReadFloat(value, &f)) return 0;
      next_song_speed_ = std::clamp(f, 1.0f, 1000.0f);
      return 1;
    case psOutputDevice: output_device_ = ReadInt(value); return 1;
    case psOutputDirectory: output_directory_ = BoundedText(value); return 1;
    default: return 0;
  }
  SoundChanged();
  return 1;
}

int Engine::Action(int number, const char* text) {
  switch (number) {
    case paOpen: return Open(text ? BoundedText(text) : std::string()) ? 1 : 0;
    case paStop: Stop(); return 1;
    case paPlay: Play(); return 1;
    case paPause: Pause(); return 1;
    default: return 0;
  }
}

void Engine::EndSession() {
  if (!session_) return;
  session_->Join();
  if (auto dec = session_->TakeDecoder()) {
    song_.decoder = std::move(dec);
    song_.decoder_at_start = false;
  }
  session_.reset();
}

void Engine::EndScan() { scan_.reset(); }

void Engine::CloseSong() {
  EndSession();
  EndScan();
  song_ = Song{};
  vars_.state.store(kStateStopped);
  vars_.length.store(0);
  vars_.position.store(0);
  vars_.progress.store(0);
  PublishStreamInfo(decode::StreamInfo{}, false);
  vars_.stream_info.kind.store(0);
}

void Engine::PublishStreamInfo(const decode::StreamInfo& info, bool mpeg) {
  AtomicStreamInfo& si = vars_.stream_info;
  // Kind: 1 MPEG audio, 2 PCM wave. ChannelMode: 0 stereo, 1 mono, 2 joint stereo,
  // 3 dual channel (the player only tells mono from the rest).
  si.kind.store(mpeg ? 1 : 2);
  si.mpeg_version.store(mpeg ? info.mpeg_version : 0);
  si.layer.store(mpeg ? info.layer : 0);
  si.bit_rate.store(info.bitrate);
  int mode = 0;
  if (info.channels == 1 || (mpeg && info.channel_mode == 3)) mode = 1;
  else if (mpeg && info.channel_mode == 1) mode = 2;
  else if (mpeg && info.channel_mode == 2) mode = 3;
  si.channel_mode.store(mode);
  si.sample_rate.store(info.sample_rate);
}

std::unique_ptr<decode::AudioDecoder> Engine::OpenDecoder(const decode::DecodeOptions& options, std::string* error) {
  if (!platform_.open_decoder) return nullptr;
  std::unique_ptr<decode::ByteSource> source = platform_.open_file(song_.path);
  if (!source) return nullptr;
  if (song_.region >= 0) source = std::make_unique<RegionByteSource>(std::move(source), song_.region);
  return platform_.open_decoder(std::move(source), song_.container, options, error);
}

bool Engine::Open(const std::string& path) {
  std::lock_guard<std::mutex> lock(api_mutex_);
  CloseSong();
  int type = next_file_type_;
  song_.path = path;
  song_.volume = next_song_volume_;
  song_.speed = next_song_speed_;
  if (path.empty() || type == kFileTypeVqf) return false;  // no TwinVQ decoder here
  switch (type) {
    case kFileTypeMpeg: song_.container = decode::Container::kMpeg; break;
    case kFileTypeWav: song_.container = decode::Container::kWav; break;
    case kFileTypeS6:
    case kFileTypeS7: {
      std::optional<int64_t> size = ParseMusicDataSize(next_music_data_size_);
      if (!size) return false;
      song_.container = decode::Container::kMpeg;
      song_.region = *size;
      break;
    }
    default: {
      // Not told: a RIFF header means WAV, anything else is tried as MPEG audio.
      std::unique_ptr<decode::ByteSource> probe = platform_.open_file(path);
      char magic[4] = {};
      bool riff = probe && probe->ReadAt(0, magic, 4) == 4 && std::memcmp(magic, "RIFF", 4) == 0;
      song_.container = riff ? decode::Container::kWav : decode::Container::kMpeg;
    }
  }
  song_.options.mono = vars_.channel.load() == 1;
  song_.options.half_rate = vars_.quality.load() == 1;
  // Opening returns at once; a length that is only estimated is refined below.
  song_.options.estimate_length = true;
  std::string error;
  try {
    song_.decoder = OpenDecoder(song_.options, &error);
  } catch (...) {
    song_.decoder.reset();
  }
  if (!song_.decoder) {
    song_ = Song{};
    return false;
  }
  song_.info = song_.decoder->Info();
  if (song_.info.sample_rate < decode::kMinSampleRate || song_.info.sample_rate > decode::kMaxSampleRate ||
      song_.info.channels < 1 || song_.info.channels > 2) {
    song_ = Song{};
    return false;
  }
  song_.open = true;
  song_.decoder_at_start = true;
  PublishStreamInfo(song_.info, song_.container == decode::Container::kMpeg);
  double seconds = song_.info.length_frames > 0
                       ? static_cast<double>(song_.info.length_frames) / song_.info.sample_rate
                       : 0.0;
  vars_.length.store(static_cast<float>(seconds));
  if (!song_.info.length_exact) {
    decode::DecodeOptions cheap;
    cheap.mono = true;
    cheap.half_rate = true;
    auto open = [factory = platform_.open_decoder, open_file = platform_.open_file, path = song_.path,
                 region = song_.region, container = song_.container, cheap]() -> std::unique_ptr<decode::AudioDecoder> {
      std::unique_ptr<decode::ByteSource> source = open_file(path);
      if (!source) return nullptr;
      if (region >= 0) source = std::make_unique<RegionByteSource>(std::move(source), region);
      std::string e;
      return factory(std::move(source), container, cheap, &e);
    };
    scan_ = std::make_unique<LengthScan>(std::move(open), &vars_.length);
  }
  return true;
}

void Engine::Play() {
  std::lock_guard<std::mutex> lock(api_mutex_);
  if (session_ && !session_->finished()) {
    if (session_->paused()) session_->SetPaused(false);
    return;
  }
  bool ended = session_ != nullptr;
  EndSession();
  if (!song_.open) return;
  if (ended) song_.start_seconds = 0;
  if (!song_.decoder) {
    std::string error;
    song_.decoder = OpenDecoder(song_.options, &error);
    song_.decoder_at_start = true;
    if (!song_.decoder) return;
  }
  Session::Setup setup;
  setup.vars = &vars_;
  setup.mutex = &controls_mutex_;
  setup.controls = &controls_;
  setup.platform = &platform_;
  setup.decoder = std::move(song_.decoder);
  setup.buffer_size = buffer_size_;
  setup.song_volume = song_.volume;
  setup.song_speed = song_.speed;
  setup.start_frame = static_cast<int64_t>(song_.start_seconds * song_.info.sample_rate);
  setup.rewind = !song_.decoder_at_start;
  if (output_device_ == -2) {
    std::string path = DiskOutputPath(output_directory_, song_.path, platform_.file_exists);
    last_disk_path_ = path;
    setup.output = platform_.make_disk_output(path);
  } else {
    setup.output = platform_.make_device_output(output_device_);
  }
  if (!setup.output) {
    song_.decoder = std::move(setup.decoder);
    return;
  }
  vars_.state.store(kStatePlaying);
  vars_.position.store(static_cast<float>(song_.start_seconds));
  song_.start_seconds = 0;
  session_ = std::make_unique<Session>(std::move(setup));
}

void Engine::Pause() {
  std::lock_guard<std::mutex> lock(api_mutex_);
  if (session_ && !session_->finished() && !session_->paused()) session_->SetPaused(true);
}

void Engine::Stop() {
  std::lock_guard<std::mutex> lock(api_mutex_);
  EndSession();
  EndScan();
  song_.start_seconds = 0;
  vars_.state.store(kStateStopped);
  vars_.position.store(0);
  vars_.progress.store(0);
}

void Engine::Seek(float seconds) {
  if (!song_.open) return;
  double length = vars_.length.load();
  double target = std::max(0.0, static_cast<double>(seconds));
  if (length > 0) target = std::min(target, length);
  if (session_ && !session_->finished()) {
    session_->RequestSeek(target);
    return;
  }
  song_.start_seconds = target;
  vars_.position.store(static_cast<float>(target));
  vars_.progress.store(length > 0 ? static_cast<float>(target / length) : 0.0f);
}

}  // namespace melodeck::engine
