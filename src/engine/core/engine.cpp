/*
 * Carries out the player's numbered calls: Get hands out pointers to live variables, Set stores or
 * applies one value, and Action opens, plays, pauses or stops a song. Open fills song_ with a
 * decoder and its stream facts; Play moves that decoder into a Session, and EndSession takes it
 * back once the session's thread has been joined. Some Set values reach a running session through
 * controls_ and its version counters, while others wait in next_ fields or members for the
 * following Open or Play. Callers are serialized by api_mutex_, and controls_mutex_ guards what
 * the output thread reads as well; where both are needed, api_mutex_ is taken first.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "contract/player_contract.h"
#include "engine/core/disk_output.h"
#include "engine/core/file_source.h"
#include "engine/core/length_scan.h"
#include "engine/core/session.h"
#include "engine/decode/ogg_vorbis_decoder.h"

namespace melodeck::engine {
namespace {

// Caps how far BoundedText looks for a terminator: from a text of 5000 characters the first 4096
// are kept.
constexpr size_t kMaxText = 4096;

std::string BoundedText(const void* value) {
  const char* s = static_cast<const char*>(value);
  size_t n = 0;
  while (n < kMaxText && s[n] != '\0') ++n;
  return std::string(s, n);
}

// Copies the bytes rather than casting the pointer, so the caller's value need not be aligned. NaN
// and infinity are refused and leave *out untouched, which keeps them out of the clamps in Set,
// where NaN would pass straight through.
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

}  // namespace

// Fills in the platform functions the engine calls without testing. The decoder factory, the
// thread priority, the listener and the notify target get no default, so each of their uses has to
// check for null first.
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

// The session and the scan hold pointers into this object, so both threads must be gone before its
// members are destroyed.
Engine::~Engine() {
  EndSession();
  EndScan();
}

std::string Engine::last_disk_path() const {
  std::lock_guard<std::mutex> lock(api_mutex_);
  return last_disk_path_;
}

// Takes no lock: the caller gets the address of a member of vars_ and may keep reading it as it
// changes. The pointer is good for as long as the engine lives. An unknown number gives null.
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

// Must be called with controls_mutex_ held. The raised version is what ApplySettings compares with
// its own copy to see that there is something new, and the wake spares the change a full wait in
// the session's loop.
void Engine::SoundChanged() {
  ++controls_.sound_version;
  if (session_) session_->Wake();
}

// Returns 1 when the value was taken and 0 for a null pointer, an unknown number or a float that
// is not finite. Cases that break out of the switch changed the sound and go on to SoundChanged;
// those that return directly did not.
int Engine::Set(int number, const void* value) {
  if (!value) return 0;
  float f = 0;
  std::lock_guard<std::mutex> lock(api_mutex_);
  // The output thread copies controls_ under this same mutex, so it cannot see half of a change.
  std::lock_guard<std::mutex> controls_lock(controls_mutex_);
  SoundSettings& sound = controls_.sound;
  switch (number) {
    case psFileType: next_file_type_ = ReadInt(value); return 1;
    case psMusicDataSize: next_music_data_size_ = BoundedText(value); return 1;
    case psVolume:
      if (!ReadFloat(value, &f)) return 0;
      // The clamped value is the one published, so a volume of 1500 plays and reads back as 1000.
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
      // Seek relies on the locks taken above and takes none itself; locking api_mutex_ again there
      // would deadlock.
      Seek(f);
      return 1;
    case psEqualizer: {
      // The value must point at kEqBands + 1 consecutive floats, since that many are copied
      // whatever the caller meant to pass.
      float values[kEqBands + 1];
      std::memcpy(values, value, sizeof values);
      sound.eq = EqualizerCurve::FromValues(values);
      break;
    }
    // The sound settings get a plain yes or no, while the variable keeps the number as sent: a 5
    // turns the equalizer on and reads back as 5.
    case psEQState: sound.eq_on = ReadInt(value) != 0; vars_.eq_state.store(ReadInt(value)); break;
    case psTEState: sound.techno = std::max(0, ReadInt(value)); vars_.te_state.store(ReadInt(value)); break;
    case psCRState: sound.crystal = ReadInt(value) != 0; vars_.cr_state.store(ReadInt(value)); break;
    case psWSState: sound.wide = ReadInt(value) != 0; vars_.ws_state.store(ReadInt(value)); break;
    case psVRState: sound.vocal = ReadInt(value) != 0; vars_.vr_state.store(ReadInt(value)); break;
    case psGap:
      if (!ReadFloat(value, &f)) return 0;
      // The session loads the gap when the song has run out, so a change made during play still
      // counts for the current song.
      vars_.gap.store(std::max(0.0f, f));
      return 1;
    case psLimit:
      if (!ReadFloat(value, &f)) return 0;
      // Session::Start loads the limit once, so a new value applies from the next play on.
      vars_.limit.store(std::max(0.0f, f));
      return 1;
    case psNotifyWindow: {
      // The value points at the target pointer; it is not the target itself.
      void* target;
      std::memcpy(&target, value, sizeof target);
      if (platform_.set_notify_target) platform_.set_notify_target(target);
      return 1;
    }
    case psPriority:
      controls_.priority = ReadInt(value);
      ++controls_.priority_version;
      return 1;
    // Play hands this to the session, so a running song keeps the layout it started with.
    case psBufferSize: buffer_size_ = std::clamp(ReadInt(value), 10, 16); return 1;
    case psSongVolume:
      if (!ReadFloat(value, &f)) return 0;
      // Open copies this into song_, so it belongs to the next song opened and leaves the present
      // one alone.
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

// Safe to call without a session. The join has to come first, because the output thread uses the
// decoder until it ends. The decoder comes back at an unknown position, which is why it is marked
// as not at the start; the next Play then asks for a rewind.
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
  // Must happen before the length is cleared below, or a scan finishing late could put the old
  // song's length over the zero.
  EndScan();
  song_ = Song{};
  vars_.state.store(kStateStopped);
  vars_.length.store(0);
  vars_.position.store(0);
  vars_.progress.store(0);
  PublishStreamInfo(decode::StreamInfo{}, decode::Container::kMpeg);
  // PublishStreamInfo has just stored kind 1 for the MPEG container it was given, so the kind is
  // set back to 0 to show that no song is open.
  vars_.stream_info.kind.store(0);
}

void Engine::PublishStreamInfo(const decode::StreamInfo& info, decode::Container container) {
  AtomicStreamInfo& si = vars_.stream_info;
  // Kind: 1 MPEG audio, 2 PCM wave, 3 FLAC, 4 Ogg Vorbis. ChannelMode: 0 stereo, 1 mono,
  // 2 joint stereo, 3 dual channel (the player only tells mono from the rest).
  const bool mpeg = container == decode::Container::kMpeg;
  int kind = 1;
  switch (container) {
    case decode::Container::kMpeg: kind = 1; break;
    case decode::Container::kWav: kind = 2; break;
    case decode::Container::kFlac: kind = 3; break;
    case decode::Container::kOggVorbis: kind = 4; break;
  }
  si.kind.store(kind);
  // Version and layer exist for MPEG audio alone; the other containers publish 0.
  si.mpeg_version.store(mpeg ? info.mpeg_version : 0);
  si.layer.store(mpeg ? info.layer : 0);
  si.bit_rate.store(info.bitrate);
  int mode = 0;
  // A single channel counts as mono in any container. For MPEG the decoder's modes are renumbered:
  // 3 becomes 1, 1 becomes 2 and 2 becomes 3, and whatever is left is 0.
  if (info.channels == 1 || (mpeg && info.channel_mode == 3)) mode = 1;
  else if (mpeg && info.channel_mode == 1) mode = 2;
  else if (mpeg && info.channel_mode == 2) mode = 3;
  si.channel_mode.store(mode);
  si.sample_rate.store(info.sample_rate);
}

// Runs on the caller's thread for Open and Play and on the scan's thread for a length scan. It
// therefore reads nothing but platform_ and its arguments, never song_. Null means that there is
// no factory, that the file did not open or that the factory refused it.
std::unique_ptr<decode::AudioDecoder> Engine::OpenDecoder(const SongFile& file, const decode::DecodeOptions& options,
                                                          std::string* error) const {
  if (!platform_.open_decoder) return nullptr;
  std::unique_ptr<decode::ByteSource> source = platform_.open_file(file.path);
  if (!source) return nullptr;
  if (file.region >= 0) source = std::make_unique<RegionByteSource>(std::move(source), file.region);
  return platform_.open_decoder(std::move(source), file.container, options, error);
}

// The old song is closed before anything is checked, so a failed open leaves no song behind rather
// than the previous one.
bool Engine::Open(const std::string& path) {
  std::lock_guard<std::mutex> lock(api_mutex_);
  CloseSong();
  int type = next_file_type_;
  song_.file.path = path;
  song_.volume = next_song_volume_;
  song_.speed = next_song_speed_;
  if (path.empty() || type == kFileTypeVqf) return false;  // no TwinVQ decoder here
  switch (type) {
    case kFileTypeMpeg: song_.file.container = decode::Container::kMpeg; break;
    case kFileTypeWav: song_.file.container = decode::Container::kWav; break;
    case kFileTypeFlac: song_.file.container = decode::Container::kFlac; break;
    case kFileTypeOggVorbis: song_.file.container = decode::Container::kOggVorbis; break;
    case kFileTypeS6:
    case kFileTypeS7: {
      // These two types need the size set beforehand through psMusicDataSize. Without a valid one
      // there is no telling where the music ends, and the open fails.
      std::optional<int64_t> size = ParseMusicDataSize(next_music_data_size_);
      if (!size) return false;
      song_.file.container = decode::Container::kMpeg;
      song_.file.region = *size;
      break;
    }
    default: {
      // Not told: the first bytes say (RIFF WAV, fLaC, an Ogg Vorbis first page);
      // anything else is tried as MPEG audio.
      std::unique_ptr<decode::ByteSource> probe = platform_.open_file(path);
      song_.file.container = probe ? decode::SniffContainer(*probe) : decode::Container::kMpeg;
    }
  }
  // Kept in song_.options, so a decoder that Play has to reopen is made with the same choices.
  song_.options.mono = vars_.channel.load() == 1;
  song_.options.half_rate = vars_.quality.load() == 1;
  // Opening returns at once; a length that is only estimated is refined below.
  song_.options.estimate_length = true;
  std::string error;
  // A factory that throws is treated like one that returns null: the open fails and the exception
  // does not reach the caller.
  try {
    song_.decoder = OpenDecoder(song_.file, song_.options, &error);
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
  PublishStreamInfo(song_.info, song_.file.container);
  // For example, 441000 frames at 44100 Hz give 10 seconds. An unknown length is published as 0,
  // which Seek and the progress value take to mean that there is no upper end.
  double seconds = song_.info.length_frames > 0
                       ? static_cast<double>(song_.info.length_frames) / song_.info.sample_rate
                       : 0.0;
  vars_.length.store(static_cast<float>(seconds));
  if (!song_.info.length_exact) {
    // Mono and half rate do not distort the result, because the scan divides its frames by its own
    // decoder's rate and publishes seconds.
    decode::DecodeOptions cheap;
    cheap.mono = true;
    cheap.half_rate = true;
    // The scan opens its own decoder on a copy of where the song is: song_ may change meanwhile.
    auto open = [this, file = song_.file, cheap]() {
      std::string e;
      return OpenDecoder(file, cheap, &e);
    };
    scan_ = std::make_unique<LengthScan>(std::move(open), &vars_.length);
  }
  return true;
}

void Engine::Play() {
  std::lock_guard<std::mutex> lock(api_mutex_);
  // With a session still running, play only lifts a pause; if it is not paused the call changes
  // nothing.
  if (session_ && !session_->finished()) {
    if (session_->paused()) session_->SetPaused(false);
    return;
  }
  bool ended = session_ != nullptr;
  EndSession();
  if (!song_.open) return;
  if (ended) song_.start_seconds = 0;
  // The decoder is normally the one EndSession just took back. A new one is opened only when none
  // was returned.
  if (!song_.decoder) {
    std::string error;
    song_.decoder = OpenDecoder(song_.file, song_.options, &error);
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
  // A start at 12.5 seconds in a 44100 Hz song becomes frame 551250.
  setup.start_frame = static_cast<int64_t>(song_.start_seconds * song_.info.sample_rate);
  // Needed when the start frame is 0 but the decoder was used before: the session would otherwise
  // see no reason to seek and would go on from the old position.
  setup.rewind = !song_.decoder_at_start;
  // Device -2 selects output to disk. The path is also kept in last_disk_path_, which
  // last_disk_path reads under the same lock.
  if (output_device_ == -2) {
    std::string path = DiskOutputPath(output_directory_, song_.file.path, platform_.file_exists);
    last_disk_path_ = path;
    setup.output = platform_.make_disk_output(path);
  } else {
    setup.output = platform_.make_device_output(output_device_);
  }
  if (!setup.output) {
    // The decoder goes back to song_, so a later Play can try again without reopening the file.
    song_.decoder = std::move(setup.decoder);
    return;
  }
  // Stored before the session exists. If the song ends at once, the session's own kStateStopped is
  // then the last value written.
  vars_.state.store(kStatePlaying);
  vars_.position.store(static_cast<float>(song_.start_seconds));
  // A start position serves one play only.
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
  // A scan that is cut short here leaves the estimated length standing, and Play does not start
  // another.
  EndScan();
  song_.start_seconds = 0;
  // A session that was told to stop leaves the state alone, so it is set here, after the join.
  vars_.state.store(kStateStopped);
  vars_.position.store(0);
  vars_.progress.store(0);
}

// Called from Set with its locks held. A running session gets the target as a request and
// publishes the position itself; otherwise the target is kept for the next play and shown at once.
// With a length of 180 seconds a seek to 200 lands on 180, and a negative one on 0.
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
