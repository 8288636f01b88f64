#include "engine/core/disk_output.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace melodeck::engine {
namespace {

using WavHeaderBytes = std::array<uint8_t, 44>;

void PutLe(WavHeaderBytes& h, size_t at, uint32_t x, int bytes) {
  for (int i = 0; i < bytes; ++i) h[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

WavHeaderBytes WavHeader(const OutputFormat& f, uint32_t data_bytes) {
  WavHeaderBytes h{};
  std::memcpy(&h[0], "RIFF", 4);
  PutLe(h, 4, 36 + data_bytes, 4);
  std::memcpy(&h[8], "WAVEfmt ", 8);
  uint32_t block_align = static_cast<uint32_t>(f.channels) * 2;
  PutLe(h, 16, 16, 4);
  PutLe(h, 20, 1, 2);  // PCM
  PutLe(h, 22, static_cast<uint32_t>(f.channels), 2);
  PutLe(h, 24, static_cast<uint32_t>(f.rate), 4);
  PutLe(h, 28, static_cast<uint32_t>(f.rate) * block_align, 4);
  PutLe(h, 32, block_align, 2);
  PutLe(h, 34, 16, 2);
  std::memcpy(&h[36], "data", 4);
  PutLe(h, 40, data_bytes, 4);
  return h;
}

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
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  if (name.empty()) name = "song";
  std::string dir = directory;
  if (dir.empty()) dir = sep == std::string::npos ? std::string() : song_path.substr(0, sep + 1);
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/')
    dir += dir.find('\\') == std::string::npos && dir.find('/') != std::string::npos ? '/' : '\\';
  std::string candidate = dir + name + ".wav";
  for (int n = 2; exists(candidate) && n < 100000; ++n) candidate = dir + name + " (" + std::to_string(n) + ").wav";
  return candidate;
}

bool WavFileOutput::Open(const OutputFormat& format) {
  Close();
  format_ = format;
  written_frames_ = 0;
  finished_ = 0;
  // Never replace an existing file, even one that appeared after the name was chosen.
  if (FileExists(path_)) return false;
  file_ = std::fopen(path_.c_str(), "wb");
  if (!file_) return false;
  WavHeaderBytes h = WavHeader(format_, 0);
  if (std::fwrite(h.data(), 1, h.size(), file_) != h.size()) {
    Close();
    return false;
  }
  return true;
}

void WavFileOutput::Close() {
  if (!file_) return;
  uint64_t bytes = static_cast<uint64_t>(written_frames_) * format_.channels * 2;
  uint32_t data_bytes = bytes > 0xFFFFFFF0u - 36 ? 0xFFFFFFF0u - 36 : static_cast<uint32_t>(bytes);
  WavHeaderBytes h = WavHeader(format_, data_bytes);
  if (std::fseek(file_, 0, SEEK_SET) == 0) std::fwrite(h.data(), 1, h.size(), file_);
  std::fclose(file_);
  file_ = nullptr;
}

bool WavFileOutput::Write(const int16_t* pcm, size_t frames) {
  if (!file_) return false;
  size_t samples = frames * format_.channels;
  std::vector<uint8_t> bytes(samples * 2);
  for (size_t i = 0; i < samples; ++i) {
    auto v = static_cast<uint16_t>(pcm[i]);
    bytes[2 * i] = static_cast<uint8_t>(v);
    bytes[2 * i + 1] = static_cast<uint8_t>(v >> 8);
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return false;
  written_frames_ += static_cast<int64_t>(frames);
  ++finished_;
  return true;
}

int WavFileOutput::TakeFinished() {
  int n = finished_;
  finished_ = 0;
  return n;
}

}  // namespace melodeck::engine
