#include "engine/decode/tool/decode_to_wav.h"

#include <algorithm>
#include <cstring>

namespace melodeck::decode {

bool FileWavSink::WriteHeader(const WavHeader& header) {
  if (header_written_ && std::fseek(file_, 0, SEEK_SET) != 0) return false;
  const bool ok = std::fwrite(header.data(), 1, header.size(), file_) == header.size();
  if (header_written_ && std::fseek(file_, 0, SEEK_END) != 0) return false;
  header_written_ = true;
  return ok;
}

bool FileWavSink::Append(const void* bytes, size_t n) { return std::fwrite(bytes, 1, n, file_) == n; }

bool MemoryWavSink::WriteHeader(const WavHeader& header) {
  if (bytes_.size() < header.size()) bytes_.resize(header.size());
  std::copy(header.begin(), header.end(), bytes_.begin());
  return true;
}

bool MemoryWavSink::Append(const void* bytes, size_t n) {
  if (n > limit_ || bytes_.size() > limit_ - n) return false;
  const auto* p = static_cast<const uint8_t*>(bytes);
  bytes_.insert(bytes_.end(), p, p + n);
  return true;
}

bool DecodeToWav(AudioDecoder& decoder, bool as_float, WavSink& sink) {
  constexpr size_t kChunk = 4096;
  WavFormat format;
  format.rate = uint32_t(std::max(decoder.Info().sample_rate, 0));
  format.channels = uint16_t(std::clamp(decoder.Info().channels, 1, 2));
  format.bits_per_sample = as_float ? 32 : 16;
  format.is_float = as_float;
  const int channels = format.channels;
  const uint64_t limit = MaxWavDataBytes(format);
  if (!sink.WriteHeader(MakeWavHeader(format, 0))) return false;
  std::vector<float> buf(kChunk * 2), mixed;
  std::vector<int16_t> pcm(kChunk * 2);
  uint64_t data_bytes = 0;
  bool ok = true;
  while (ok) {
    const size_t n = decoder.Decode(buf.data(), kChunk);
    if (n == 0) break;
    const int ch = decoder.Info().channels;
    const float* src = buf.data();
    if (ch != channels) {
      mixed.resize(n * size_t(channels));
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
          mixed[i * size_t(channels) + size_t(c)] = ch == 1 ? buf[i] : 0.5f * (buf[i * 2] + buf[i * 2 + 1]);
      src = mixed.data();
    }
    const size_t count = n * size_t(channels);
    const size_t bytes = count * (as_float ? 4 : 2);
    if (data_bytes + bytes > limit) break;  // a WAV file cannot say more
    if (as_float) {
      ok = sink.Append(src, bytes);
    } else {
      FloatToPcm16(src, pcm.data(), count);
      ok = sink.Append(pcm.data(), bytes);
    }
    if (ok) data_bytes += bytes;
  }
  return sink.WriteHeader(MakeWavHeader(format, data_bytes)) && ok;
}

}  // namespace melodeck::decode
