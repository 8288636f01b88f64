// The player engine behind PLAYER.DLL's three entry points, free of any platform:
// decoders, outputs, file access and thread priority come in through EnginePlatform.
//
// Threads: every entry point runs on the caller's thread and returns at once. Playing
// runs on one output thread per play (started by paPlay, ended by paStop, paOpen or the
// end of the song), and an open whose length is only estimated starts a scanning thread
// that decodes the file cheaply (mono, half rate) and refines pvLength when done.
// paStop and paOpen end and join both, so nothing runs once the player has stopped.
//
// End of a song: the last block is played out, then pvGap seconds of silence are played
// (on a sound device, not to disk), then pvState falls to 0. The play-time limit
// (pvLimit) ends the song at that song position with a 10 ms fade.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/output.h"
#include "engine/core/variables.h"
#include "engine/decode/audio_decoder.h"
#include "engine/dsp/chain.h"

namespace melodeck::engine {

using DecoderFactory = std::function<std::unique_ptr<decode::AudioDecoder>(
    std::unique_ptr<decode::ByteSource>, decode::Container, const decode::DecodeOptions&, std::string*)>;

struct EnginePlatform {
  DecoderFactory open_decoder;
  // Defaults: the file itself, no sound device (a null output), WAV files, no priorities.
  std::function<std::unique_ptr<decode::ByteSource>(const std::string& path)> open_file;
  std::function<std::unique_ptr<AudioOutput>(int device)> make_device_output;
  std::function<std::unique_ptr<AudioOutput>(const std::string& path)> make_disk_output;
  std::function<bool(const std::string& path)> file_exists;
  // Called on the output thread with the psPriority value.
  std::function<void(int priority)> set_thread_priority;
  // Receives every played block; psNotifyWindow is handed to it as its target.
  BlockListener* listener = nullptr;
  std::function<void(void* target)> set_notify_target;
};

class Session;
class LengthScan;

class Engine {
 public:
  explicit Engine(EnginePlatform platform);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  void* Get(int number);
  int Set(int number, const void* value);
  int Action(int number, const char* text);

  EngineVariables& variables() { return vars_; }
  // The file the current or last disk output went to (for tests and logs).
  std::string last_disk_path() const;

  // Shared with the output thread under mutex_.
  struct Controls {
    SoundSettings sound;  // global volume, pan, speed, equalizer, effects
    uint64_t sound_version = 1;
    int priority = 1;
    uint64_t priority_version = 1;
  };

 private:
  bool Open(const std::string& path);
  void Play();
  void Pause();
  void Stop();
  void Seek(float seconds);
  void EndSession();
  void EndScan();
  void CloseSong();
  // Where a song's bytes are: its file, or the music data at the start of an .SH file.
  struct SongFile {
    std::string path;
    decode::Container container = decode::Container::kMpeg;
    int64_t region = -1;  // bytes of music data, -1 the whole file
  };
  // A fresh decoder on the song's bytes; the only place a decoder's source is made.
  std::unique_ptr<decode::AudioDecoder> OpenDecoder(const SongFile& file, const decode::DecodeOptions& options,
                                                    std::string* error) const;
  void PublishStreamInfo(const decode::StreamInfo& info, decode::Container container);
  void SoundChanged();

  EngineVariables vars_;
  EnginePlatform platform_;
  mutable std::mutex api_mutex_;  // one entry point at a time
  std::mutex controls_mutex_;     // controls_, shared with the output thread
  Controls controls_;
  int buffer_size_ = 12;
  int output_device_ = -1;
  std::string output_directory_;
  std::string last_disk_path_;
  // Values for the next paOpen.
  float next_song_volume_ = 100;
  float next_song_speed_ = 100;
  int next_file_type_ = -1;
  std::string next_music_data_size_;

  struct Song {
    bool open = false;
    SongFile file;
    float volume = 100;
    float speed = 100;
    decode::DecodeOptions options;
    decode::StreamInfo info;
    std::unique_ptr<decode::AudioDecoder> decoder;
    bool decoder_at_start = true;
    double start_seconds = 0;  // where the next paPlay starts
  } song_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<LengthScan> scan_;
};

}  // namespace melodeck::engine
