// melodeck-decode: decodes any file the engine plays into a WAV file, or prints
// its stream information.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/decode/audio_decoder.h"
#include "engine/decode/mpeg_frame_decoder.h"
#include "engine/decode/tool/decode_to_wav.h"

using namespace melodeck::decode;

namespace {

void Usage() {
  std::fprintf(stderr, "usage: melodeck-decode [--info] [--start SEC] [--float] [--mono] [--half] [--null] IN [OUT.wav]\n"
               "  a FLAC is written at its own depth with all its channels unless --float or --mono\n"
               "  --null decodes (to 16-bit, a FLAC to its own integers) and discards the output, for timing\n");
}

const char* ModeName(int mode) {
  static const char* const kNames[4] = {"stereo", "joint stereo", "dual channel", "mono"};
  // The mask keeps the index within the four names whatever value comes in.
  return kNames[mode & 3];
}

}  // namespace

// Exits with 2 for a bad command line, 1 when input or output fails or a discarded decode yields
// nothing, and 0 otherwise. The input is opened, sniffed and handed to a decoder before the output
// file is touched.
int main(int argc, char** argv) {
  bool info = false, as_float = false, discard = false;
  DecodeOptions options;
  double start = 0.0;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--info") {
      info = true;
    } else if (a == "--float") {
      as_float = true;
    } else if (a == "--mono") {
      options.mono = true;
    } else if (a == "--null") {
      discard = true;
    } else if (a == "--half") {
      options.half_rate = true;
    } else if (a == "--start" && i + 1 < argc) {
      // atof gives 0 for text that is not a number, which means no seek later on.
      start = std::atof(argv[++i]);
    } else if (a.size() > 1 && a[0] == '-') {
      Usage();
      return 2;
    } else {
      files.push_back(a);
    }
  }
  // One file name is enough only with --info or --null; otherwise an output name is needed too.
  if (files.empty() || files.size() > 2 || (files.size() == 1 && !info && !discard)) {
    Usage();
    return 2;
  }
  std::error_code code;
  // The error_code overload reports trouble without throwing, so a path that does not exist gives
  // false here and is left to the open below.
  if (std::filesystem::is_directory(files[0], code)) {
    std::fprintf(stderr, "melodeck-decode: %s is a folder, not a sound file\n", files[0].c_str());
    return 1;
  }
  auto source = FileByteSource::Open(files[0]);
  if (!source) {
    std::fprintf(stderr, "melodeck-decode: cannot open %s\n", files[0].c_str());
    return 1;
  }
  // The container has to be sniffed before the source is moved into the decoder.
  const Container container = SniffContainer(*source);
  std::string error;
  auto decoder = OpenDecoder(std::move(source), container, options, &error);
  if (!decoder) {
    std::fprintf(stderr, "melodeck-decode: %s: %s\n", files[0].c_str(), error.c_str());
    return 1;
  }
  const StreamInfo& si = decoder->Info();
  if (info) {
    if (si.container == Container::kMpeg) {
      // The version is an integer code in which 25 stands for 2.5.
      std::printf("format: MPEG-%s Layer %s, %s\n", si.mpeg_version == 25 ? "2.5" : (si.mpeg_version == 2 ? "2" : "1"),
                  si.layer == 1 ? "I" : (si.layer == 2 ? "II" : "III"), ModeName(si.channel_mode));
    } else if (si.container == Container::kFlac) {
      std::printf("format: FLAC, %d bits, %d channels\n", si.bits_per_sample, si.source_channels);
    } else {
      std::printf("format: %s\n", si.container == Container::kOggVorbis ? "Ogg Vorbis" : "WAV");
    }
    std::printf("rate: %d Hz\nchannels: %d\n", si.sample_rate, si.channels);
    // A bitrate of zero is printed as variable.
    if (si.bitrate) {
      std::printf("bitrate: %d bit/s\n", si.bitrate);
    } else {
      std::printf("bitrate: variable\n");
    }
    std::printf("length: %lld samples, %.3f s%s\n", static_cast<long long>(si.length_frames),
                si.sample_rate ? double(si.length_frames) / si.sample_rate : 0.0, si.length_exact ? "" : " (estimate)");
    std::printf("delay: %d\npadding: %d\n", si.encoder_delay, si.encoder_padding);
  }
  // Both loops return before the seek and before an output file is opened, so an output name has
  // no effect here. Decoding no frames at all gives exit code 1.
  if (discard) {
    uint64_t total = 0;
    if (si.bits_per_sample > 0 && !options.mono) {
      // A lossless stream: its own integers, as a lossless decoder would write them.
      std::vector<int32_t> pcm(4096 * size_t(si.source_channels));
      for (size_t n; (n = decoder->DecodeNative(pcm.data(), 4096)) != 0;) total += n;
      return total > 0 ? 0 : 1;
    }
    std::vector<float> buf(4096 * 2);
    std::vector<int16_t> pcm(4096 * 2);
    for (size_t n; (n = decoder->Decode(buf.data(), 4096)) != 0;) {
      // Decode counts frames, so the sample count is n times the channel count, asked for again
      // after each chunk in case the layout changed.
      FloatToPcm16(buf.data(), pcm.data(), n * size_t(decoder->Info().channels));
      total += n;
    }
    return total > 0 ? 0 : 1;
  }
  // With --info and a single file the work is done; with two files the information is printed and
  // the decode goes on.
  if (files.size() < 2) return 0;
  // Seconds become the nearest frame: 1.5 s at 44100 Hz is frame 66150. Zero and negative starts
  // skip the seek.
  if (start > 0 && !decoder->Seek(static_cast<int64_t>(std::llround(start * si.sample_rate)))) {
    std::fprintf(stderr, "melodeck-decode: cannot seek\n");
    return 1;
  }
  // Opening with "wb" empties an existing file, so this waits until the input has opened and any
  // seek has succeeded.
  std::FILE* out = std::fopen(files[1].c_str(), "wb");
  if (!out) {
    std::fprintf(stderr, "melodeck-decode: cannot write %s\n", files[1].c_str());
    return 1;
  }
  FileWavSink sink(out);
  // A lossless source keeps its own depth and channels, so the file compares bit for bit.
  const bool native = si.bits_per_sample > 0 && !as_float && !options.mono;
  const bool written = native ? DecodeNativeToWav(*decoder, sink) : DecodeToWav(*decoder, as_float, sink);
  // fclose comes first in the test so that the file is closed even after a failed write. It also
  // flushes buffered bytes, so a full disk may show up only here.
  if (std::fclose(out) != 0 || !written) {
    std::fprintf(stderr, "melodeck-decode: cannot write %s\n", files[1].c_str());
    return 1;
  }
  return 0;
}
