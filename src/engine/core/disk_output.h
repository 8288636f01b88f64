// Disk output: the song, with every sound setting applied, written to a 16-bit PCM
// WAV file as fast as the machine allows.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "engine/core/output.h"

namespace melodeck::engine {

// The file for a song's disk output: <directory>\<song name>.wav, where the song name
// is the song's file name without its extension. When that name is taken (by another
// file or by the song itself) " (2)", " (3)" ... is added, so nothing is overwritten.
// An empty directory means the song's own folder.
std::string DiskOutputPath(const std::string& directory, const std::string& song_path,
                           const std::function<bool(const std::string&)>& exists);
bool FileExists(const std::string& path);

class WavFileOutput : public AudioOutput {
 public:
  explicit WavFileOutput(std::string path) : path_(std::move(path)) {}
  ~WavFileOutput() override { Close(); }
  WavFileOutput(const WavFileOutput&) = delete;
  WavFileOutput& operator=(const WavFileOutput&) = delete;

  bool Open(const OutputFormat& format) override;
  // Completes the header; the file stays a valid WAV whatever was written.
  void Close() override;
  bool Write(const int16_t* pcm, size_t frames) override;
  int TakeFinished() override;
  int64_t PlayedFrames() override { return written_frames_; }
  void Pause() override {}
  void Resume() override {}
  // A seek during disk output: the file simply continues from the new place.
  void Reset() override {}
  void Wait(int) override {}
  void Wake() override {}
  bool Realtime() const override { return false; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
  OutputFormat format_;
  int64_t written_frames_ = 0;
  int finished_ = 0;
};

}  // namespace melodeck::engine
