/*
 * Pulls audio out of a decoder in chunks of up to 4096 frames, converts each chunk to WAV sample
 * bytes and hands them to a sink. Both decode functions write a header with length zero first,
 * append samples while counting the accepted bytes, then write the header again with the real
 * length. That second write goes over the first, so both headers must have the same size. The file
 * sink does this by seeking, the memory sink by copying over the start of its buffer.
 */
#include "engine/decode/tool/decode_to_wav.h"

#include <algorithm>
#include <cstring>

namespace melodeck::decode {

bool FileWavSink::WriteHeader(const uint8_t* bytes, size_t n) {
  // The first header goes out at the current position without a seek; a later one needs a seekable
  // file. The seek back to the end afterwards keeps a following Append from overwriting samples.
  if (header_written_ && std::fseek(file_, 0, SEEK_SET) != 0) return false;
  const bool ok = std::fwrite(bytes, 1, n, file_) == n;
  if (header_written_ && std::fseek(file_, 0, SEEK_END) != 0) return false;
  header_written_ = true;
  return ok;
}

bool FileWavSink::Append(const void* bytes, size_t n) { return std::fwrite(bytes, 1, n, file_) == n; }

bool MemoryWavSink::WriteHeader(const uint8_t* bytes, size_t n) {
  // Grows the buffer for the first header and leaves it alone for the second, so the samples
  // behind the header survive.
  if (bytes_.size() < n) bytes_.resize(n);
  std::copy(bytes, bytes + n, bytes_.begin());
  return true;
}

bool MemoryWavSink::Append(const void* bytes, size_t n) {
  // Testing n against the limit first keeps limit_ - n from wrapping below zero. A refused block
  // leaves the buffer unchanged.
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
    // The layout is read again for each chunk because it may change in mid-stream, while the
    // header's channel count stays fixed.
    const int ch = decoder.Info().channels;
    const float* src = buf.data();
    // Mono going into a stereo file is copied to both sides; stereo going into a mono file is
    // averaged, so 0.2 and 0.6 give 0.4.
    if (ch != channels) {
      mixed.resize(n * size_t(channels));
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
          mixed[i * size_t(channels) + size_t(c)] = ch == 1 ? buf[i] : 0.5f * (buf[i * 2] + buf[i * 2 + 1]);
      src = mixed.data();
    }
    const size_t count = n * size_t(channels);
    const size_t bytes = count * (as_float ? 4 : 2);
    // The chunk that would pass the limit is left out whole, and ok stays true, so stopping here
    // does not count as a failure.
    if (data_bytes + bytes > limit) break;  // a WAV file cannot say more
    if (as_float) {
      ok = sink.Append(src, bytes);
    } else {
      FloatToPcm16(src, pcm.data(), count);
      ok = sink.Append(pcm.data(), bytes);
    }
    if (ok) data_bytes += bytes;
  }
  // The header write stands before the && so that it also runs after a refused Append.
  return sink.WriteHeader(MakeWavHeader(format, data_bytes)) && ok;
}

bool DecodeNativeToWav(AudioDecoder& decoder, WavSink& sink) {
  constexpr size_t kChunk = 4096;
  const StreamInfo& info = decoder.Info();
  const int depth = std::clamp(info.bits_per_sample, 1, 32);
  const int channels = std::clamp(info.source_channels, 1, 8);
  // The depth is rounded up to whole bytes: 20 bits take 3 bytes, and shift below becomes 4.
  const int bytes = (depth + 7) / 8;
  WavFormat format;
  format.rate = uint32_t(std::max(info.sample_rate, 0));
  format.channels = uint16_t(channels);
  format.bits_per_sample = uint16_t(bytes * 8);
  const bool extensible = depth > 16 || channels > 2 || depth % 8 != 0;
  // Where the speakers of FLAC's channel orders are, as WAVE_FORMAT_EXTENSIBLE names them.
  static constexpr uint32_t kMasks[9] = {0, 0x4, 0x3, 0x7, 0x33, 0x37, 0x3F, 0x70F, 0x63F};
  // The choice of header depends on values fixed before the loop, so the first and last headers
  // have the same size.
  auto header = [&](uint64_t data_bytes) {
    if (extensible) return MakeExtensibleWavHeader(format, depth, kMasks[channels], data_bytes);
    const WavHeader h = MakeWavHeader(format, data_bytes);
    return std::vector<uint8_t>(h.begin(), h.end());
  };
  std::vector<uint8_t> first = header(0);
  if (!sink.WriteHeader(first.data(), first.size())) return false;
  // The 24 bytes are what the extensible header adds to the plain one; they are taken off for
  // either kind.
  const uint64_t limit = MaxWavDataBytes(format) - 24;
  const int shift = bytes * 8 - depth;
  std::vector<int32_t> samples(kChunk * size_t(channels));
  std::vector<uint8_t> out;
  uint64_t data_bytes = 0;
  bool ok = true;
  while (ok) {
    const size_t n = decoder.DecodeNative(samples.data(), kChunk);
    if (n == 0) break;
    const size_t count = n * size_t(channels);
    out.resize(count * size_t(bytes));
    uint8_t* dst = out.data();
    for (size_t i = 0; i < count; ++i) {
      // Shifting as unsigned keeps negative samples well defined. A 20-bit -1 becomes 0xFFFFFFF0
      // and is stored low byte first as F0 FF FF.
      uint32_t v = uint32_t(samples[i]) << shift;
      if (bytes == 1) v ^= 0x80;  // 8-bit WAV samples are unsigned
      for (int b = 0; b < bytes; ++b) *dst++ = uint8_t(v >> (8 * b));
    }
    if (data_bytes + out.size() > limit) break;  // a WAV file cannot say more
    ok = sink.Append(out.data(), out.size());
    if (ok) data_bytes += out.size();
  }
  const std::vector<uint8_t> last = header(data_bytes);
  return sink.WriteHeader(last.data(), last.size()) && ok;
}

}  // namespace melodeck::decode
