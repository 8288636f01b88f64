// The decoder tool's main path: a decoder's whole output written as a WAV file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/decode/audio_decoder.h"
#include "engine/decode/wav_writer.h"

namespace melodeck::decode {

// Where the WAV file goes: samples are appended after the header, and the header
// is written again at the start once the length is known.
class WavSink {
 public:
  virtual ~WavSink() = default;
  // The header is the same size each time it is written.
  virtual bool WriteHeader(const uint8_t* bytes, size_t n) = 0;
  bool WriteHeader(const WavHeader& header) { return WriteHeader(header.data(), header.size()); }
  virtual bool Append(const void* bytes, size_t n) = 0;
};

class FileWavSink : public WavSink {
 public:
  explicit FileWavSink(std::FILE* file) : file_(file) {}
  using WavSink::WriteHeader;
  bool WriteHeader(const uint8_t* bytes, size_t n) override;
  bool Append(const void* bytes, size_t n) override;

 private:
  std::FILE* file_;
  bool header_written_ = false;
};

// In memory, refusing to grow past a limit.
class MemoryWavSink : public WavSink {
 public:
  explicit MemoryWavSink(size_t limit) : limit_(limit) {}
  using WavSink::WriteHeader;
  bool WriteHeader(const uint8_t* bytes, size_t n) override;
  bool Append(const void* bytes, size_t n) override;
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  size_t limit_;
  std::vector<uint8_t> bytes_;
};

// Decodes from the decoder's position to the end as 16-bit PCM or 32-bit float in
// the stream's first format (a later change of layout is mixed to it). False when
// the sink refused bytes; the file written so far still has a valid header.
bool DecodeToWav(AudioDecoder& decoder, bool as_float, WavSink& sink);

// Decodes a lossless stream (Info().bits_per_sample > 0) from the decoder's position
// to the end at its own depth and with all its channels: 8 or 16-bit PCM, else
// WAVE_FORMAT_EXTENSIBLE with the samples in the high bits of whole bytes.
bool DecodeNativeToWav(AudioDecoder& decoder, WavSink& sink);

}  // namespace melodeck::decode
