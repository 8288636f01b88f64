// Helpers shared by the decoder tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/decode/audio_decoder.h"
#include "engine/decode/mpeg_frame_decoder.h"

namespace melodeck::decode::testing {

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::string ConformanceDir() { return std::string(MELODECK_SHARED_DIR) + "/mpeg-conformance/"; }

inline std::string TmpDir() {
  const std::string dir = std::string(MELODECK_TEST_TMP_DIR) + "/decode";
  std::filesystem::create_directories(dir);
  return dir;
}

// A decoder over a copy of the bytes (kept alive by the source).
class OwnedMemorySource : public ByteSource {
 public:
  explicit OwnedMemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)), mem_(bytes_.data(), bytes_.size()) {}
  int64_t Size() const override { return mem_.Size(); }
  size_t ReadAt(int64_t offset, void* dst, size_t n) override { return mem_.ReadAt(offset, dst, n); }

 private:
  std::vector<uint8_t> bytes_;
  MemoryByteSource mem_;
};

inline std::unique_ptr<AudioDecoder> OpenBytes(std::vector<uint8_t> bytes, Container c = Container::kMpeg,
                                               DecodeOptions options = {}, std::string* error = nullptr) {
  return OpenDecoder(std::make_unique<OwnedMemorySource>(std::move(bytes)), c, options, error);
}

// Decodes to the end in chunks of `chunk` frames; interleaved floats.
inline std::vector<float> DecodeAll(AudioDecoder& d, size_t chunk = 4096) {
  std::vector<float> all;
  std::vector<float> buf(chunk * 2);
  for (;;) {
    const size_t channels = size_t(d.Info().channels);
    const size_t n = d.Decode(buf.data(), chunk);
    if (n == 0) break;
    all.insert(all.end(), buf.begin(), buf.begin() + std::ptrdiff_t(n * channels));
  }
  return all;
}

inline std::vector<int16_t> ToPcm16(const std::vector<float>& f) {
  std::vector<int16_t> out(f.size());
  FloatToPcm16(f.data(), out.data(), f.size());
  return out;
}

struct Diff {
  int max = 0;
  double rms = 0;
  size_t compared = 0;
};

// Compares a against b shifted: a[i + shift] with b[i].
inline Diff Compare(const std::vector<int16_t>& a, const std::vector<int16_t>& b, long shift = 0) {
  Diff d;
  double se = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const long j = long(i) + shift;
    if (j < 0 || j >= long(a.size())) continue;
    const int e = std::abs(int(a[size_t(j)]) - int(b[i]));
    d.max = std::max(d.max, e);
    se += double(e) * e;
    ++d.compared;
  }
  d.rms = d.compared ? std::sqrt(se / double(d.compared)) : 0;
  return d;
}

inline bool HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

inline int Shell(const std::string& cmd) { return std::system(cmd.c_str()); }

// Samples of a 16-bit PCM WAV file (the data chunk only).
inline std::vector<int16_t> ReadWav16(const std::string& path, int* channels = nullptr, int* rate = nullptr) {
  const std::vector<uint8_t> b = ReadFile(path);
  std::vector<int16_t> out;
  size_t p = 12;
  while (p + 8 <= b.size()) {
    const uint32_t len = uint32_t(b[p + 4]) | uint32_t(b[p + 5]) << 8 | uint32_t(b[p + 6]) << 16 | uint32_t(b[p + 7]) << 24;
    if (std::string(reinterpret_cast<const char*>(&b[p]), 4) == "fmt ") {
      if (channels) *channels = b[p + 10] | b[p + 11] << 8;
      if (rate) *rate = int(uint32_t(b[p + 12]) | uint32_t(b[p + 13]) << 8 | uint32_t(b[p + 14]) << 16);
    }
    if (std::string(reinterpret_cast<const char*>(&b[p]), 4) == "data") {
      const size_t n = std::min<size_t>(len, b.size() - p - 8) / 2;
      out.resize(n);
      for (size_t i = 0; i < n; ++i) out[i] = int16_t(b[p + 8 + 2 * i] | b[p + 9 + 2 * i] << 8);
      break;
    }
    p += 8 + len + (len & 1);
  }
  return out;
}

// Decodes every frame of a plain MPEG stream (no tags, not free format) at half
// rate twice: with the work on the unheard upper spectrum skipped, and with the
// whole spectrum decoded. Returns the largest difference between the two
// outputs, or -1 when the stream has no frame to compare.
inline double HalfRateShortcutError(const std::vector<uint8_t>& bytes, bool mono) {
  MpegFrameDecoder fast, whole;
  fast.SetOptions(true, mono);
  whole.SetOptions(true, mono);
  whole.set_half_rate_shortcuts(false);
  std::vector<float> a(2 * 1152), b(2 * 1152);
  double worst = -1;
  size_t pos = 0;
  while (pos + 4 <= bytes.size()) {
    MpegHeader h;
    if (!ParseMpegHeader(ReadBe32(&bytes[pos]), &h) || h.frame_bytes == 0 || pos + size_t(h.frame_bytes) > bytes.size()) {
      ++pos;
      continue;
    }
    const int n = fast.DecodeFrame(&bytes[pos], size_t(h.frame_bytes), a.data(), 1152);
    if (whole.DecodeFrame(&bytes[pos], size_t(h.frame_bytes), b.data(), 1152) != n) return 1e9;
    const int channels = MpegFrameDecoder::OutputChannels(h, mono);
    worst = std::max(worst, 0.0);
    for (int ch = 0; ch < channels; ++ch)
      for (int i = 0; i < n; ++i) worst = std::max(worst, double(std::fabs(a[size_t(ch * 1152 + i)] - b[size_t(ch * 1152 + i)])));
    pos += size_t(h.frame_bytes);
  }
  return worst;
}

}  // namespace melodeck::decode::testing
