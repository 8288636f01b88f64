// The decoding interface between the engine and the file decoders (MPEG audio
// Layers I-III, WAV, FLAC). Portable: no Win32 here or below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace melodeck::decode {

// Random-access bytes: a file, or a region of one (the music data of an .SH file).
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Size in bytes as known now; a file that shrinks while open simply reads short.
  virtual int64_t Size() const = 0;
  // Reads up to n bytes at offset; returns how many were read (0 at the end or on error).
  virtual size_t ReadAt(int64_t offset, void* dst, size_t n) = 0;
};

enum class Container { kMpeg, kWav, kFlac, kOggVorbis };

// The sample rates the engine plays (its resampler, buffers and devices are sized
// for them); a file declaring another rate is refused when it is opened.
inline constexpr int kMinSampleRate = 1000;
inline constexpr int kMaxSampleRate = 384000;

struct StreamInfo {
  Container container = Container::kMpeg;
  int mpeg_version = 0;     // MPEG: 1, 2, or 25 for MPEG-2.5; WAV: 0
  int layer = 0;            // MPEG: 1, 2, 3; WAV: 0
  int bitrate = 0;          // bit/s of the first frame; 0 for variable bit rate
  int channel_mode = 0;     // MPEG header mode: 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
  int sample_rate = 0;      // Hz of the output (half the stream's rate when decoding at half rate)
  int channels = 0;         // output channels: 1 or 2
  int64_t length_frames = -1;  // exact length in output sample frames when known, else an estimate; -1 unknown
  bool length_exact = false;   // from a Xing/Info/VBRI/LAME header, a full scan or a WAV header
  int encoder_delay = 0;       // samples removed at the start (gapless)
  int encoder_padding = 0;     // samples removed at the end
  // Lossless sources: the stream's own sample depth and channel count, which
  // DecodeNative gives bit for bit; 0 when the decoder has no integer path.
  int bits_per_sample = 0;
  int source_channels = 0;
};

struct DecodeOptions {
  bool mono = false;        // downmix to one channel (or decode only one when that is cheaper)
  bool half_rate = false;   // MPEG: skip the upper half of the subbands; output at half the rate
  // MPEG without a Xing/Info/VBRI header: estimate the length from the first frame
  // (length_exact false) instead of scanning every frame header at open, so that
  // opening stays fast; the frame index is then built at the first seek.
  bool estimate_length = false;
};

class AudioDecoder {
 public:
  virtual ~AudioDecoder() = default;
  virtual const StreamInfo& Info() const = 0;
  // Decodes up to max_frames sample frames into out (interleaved, Info().channels per frame,
  // float in -1..1). Returns the number of frames written; 0 means the end of the stream.
  // One call never mixes two formats: when a stream changes rate or channels mid-way, the
  // call stops at the change and Info() describes the new format before the next call.
  virtual size_t Decode(float* out, size_t max_frames) = 0;
  // Sample-accurate seek to a frame index of the output; false when it cannot be done.
  virtual bool Seek(int64_t frame) = 0;
  // The same samples as Decode, as the stream's own integers (Info().bits_per_sample
  // wide, every one of Info().source_channels, interleaved, neither mixed nor scaled).
  // Returns 0 at the end, and always from a decoder without an integer path.
  virtual size_t DecodeNative(int32_t* /*out*/, size_t /*max_frames*/) { return 0; }
};

// Opens MPEG audio (with any ID3v2/ID3v1/APE/lyric/.SH tail tags skipped), WAV or Ogg Vorbis.
// Returns null with a short reason in *error when the data is not playable.
std::unique_ptr<AudioDecoder> OpenDecoder(std::unique_ptr<ByteSource> source, Container container,
                                          const DecodeOptions& options, std::string* error);

}  // namespace melodeck::decode

namespace melodeck::decode {

// A ByteSource over a file (std::FILE), optionally limited to a region of it:
// bytes [offset, offset + length) of the file, length -1 for "to the end".
class FileByteSource : public ByteSource {
 public:
  static std::unique_ptr<FileByteSource> Open(const std::string& path, int64_t offset = 0, int64_t length = -1);
  ~FileByteSource() override;
  int64_t Size() const override;
  size_t ReadAt(int64_t offset, void* dst, size_t n) override;

 private:
  FileByteSource() = default;
  std::FILE* file_ = nullptr;
  int64_t offset_ = 0;
  int64_t length_ = -1;
};

// A ByteSource over bytes in memory (not owned; they must outlive the source).
class MemoryByteSource : public ByteSource {
 public:
  MemoryByteSource(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  int64_t Size() const override { return int64_t(size_); }
  size_t ReadAt(int64_t offset, void* dst, size_t n) override;

 private:
  const uint8_t* data_;
  size_t size_;
};

// Picks the container from the first bytes: "RIFF....WAVE" is WAV, "fLaC" FLAC, an
// Ogg page that starts a Vorbis stream Ogg Vorbis, anything else MPEG.
Container SniffContainer(ByteSource& source);

// Converts decoded samples (full scale 1.0) to 16-bit: rounded to nearest, clipped.
void FloatToPcm16(const float* in, int16_t* out, size_t n);

}  // namespace melodeck::decode
