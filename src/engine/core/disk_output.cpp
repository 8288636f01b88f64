/*
 * Picks a free file name for a song and writes its sound there as 16-bit PCM WAV. Open puts down a
 * header for zero bytes, Write appends blocks after it, and Close returns to the start to write
 * the header again with the real length. The frame count kept by Write gives both that length and
 * the reported position.
 */
#include "engine/core/disk_output.h"

#include <algorithm>
#include <vector>

#include "engine/decode/wav_writer.h"

namespace melodeck::engine {
namespace {

decode::WavFormat PcmFormat(const OutputFormat& f) {
  decode::WavFormat w;
  w.rate = static_cast<uint32_t>(std::max(f.rate, 0));
  w.channels = static_cast<uint16_t>(f.channels);
  w.bits_per_sample = 16;
  return w;
}

// npos is the largest size_t, so a missing separator is dealt with before max, which would
// otherwise pick it.
size_t LastSeparator(const std::string& p) {
  size_t a = p.find_last_of("\\/");
  size_t b = p.find_last_of(':');
  if (a == std::string::npos) return b;
  if (b == std::string::npos) return a;
  return std::max(a, b);
}

}  // namespace

bool FileExists(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

std::string DiskOutputPath(const std::string& directory, const std::string& song_path,
                           const std::function<bool(const std::string&)>& exists) {
  size_t sep = LastSeparator(song_path);
  std::string name = sep == std::string::npos ? song_path : song_path.substr(sep + 1);
  size_t dot = name.find_last_of('.');
  // A leading dot belongs to the name: "a.b.mp3" becomes "a.b", but ".mp3" stays whole.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  if (name.empty()) name = "song";
  std::string dir = directory;
  if (dir.empty()) dir = sep == std::string::npos ? std::string() : song_path.substr(0, sep + 1);
  // A slash is added only if the directory has slashes and no backslash: "out/wav" gets a slash,
  // plain "out" a backslash.
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/')
    dir += dir.find('\\') == std::string::npos && dir.find('/') != std::string::npos ? '/' : '\\';
  std::string candidate = dir + name + ".wav";
  // Tries " (2)" up to " (99999)". If all are taken, the last one is returned anyway, and Open
  // refuses it.
  for (int n = 2; exists(candidate) && n < 100000; ++n) candidate = dir + name + " (" + std::to_string(n) + ").wav";
  return candidate;
}

bool WavFileOutput::Open(const OutputFormat& format) {
  // Must come before the fields change: completing a file still open needs its own format and
  // frame count.
  Close();
  format_ = format;
  written_frames_ = 0;
  finished_ = 0;
  // Never replace an existing file, even one that appeared after the name was chosen.
  if (FileExists(path_)) return false;
  file_ = std::fopen(path_.c_str(), "wb");
  if (!file_) return false;
  const decode::WavHeader h = decode::MakeWavHeader(PcmFormat(format_), 0);
  if (std::fwrite(h.data(), 1, h.size(), file_) != h.size()) {
    Close();
    return false;
  }
  return true;
}

void WavFileOutput::Close() {
  if (!file_) return;
  // One second of stereo at 44100 Hz gives 44100 * 2 * 2 = 176400 bytes.
  const uint64_t bytes = static_cast<uint64_t>(written_frames_) * static_cast<uint64_t>(format_.channels) * 2;
  const decode::WavHeader h = decode::MakeWavHeader(PcmFormat(format_), bytes);
  if (std::fseek(file_, 0, SEEK_SET) == 0) std::fwrite(h.data(), 1, h.size(), file_);
  std::fclose(file_);
  file_ = nullptr;
}

bool WavFileOutput::Write(const int16_t* pcm, size_t frames) {
  if (!file_) return false;
  size_t samples = frames * format_.channels;
  std::vector<uint8_t> bytes(samples * 2);
  for (size_t i = 0; i < samples; ++i) {
    // WAV samples are little-endian, so the low byte goes first whatever the machine: -2 is 0xFFFE
    // and is stored as FE FF.
    auto v = static_cast<uint16_t>(pcm[i]);
    bytes[2 * i] = static_cast<uint8_t>(v);
    bytes[2 * i + 1] = static_cast<uint8_t>(v >> 8);
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return false;
  written_frames_ += static_cast<int64_t>(frames);
  ++finished_;
  return true;
}

// A block counts as finished once written, and resetting the count reports each block once.
int WavFileOutput::TakeFinished() {
  int n = finished_;
  finished_ = 0;
  return n;
}

}  // namespace melodeck::engine
