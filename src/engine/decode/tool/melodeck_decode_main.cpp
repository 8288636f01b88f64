// melodeck-decode: decodes any file the engine plays into a WAV file, or prints
// its stream information.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/decode/audio_decoder.h"
#include "engine/decode/mpeg_frame_decoder.h"

using namespace melodeck::decode;

namespace {

void Usage() {
  std::fprintf(stderr, "usage: melodeck-decode [--info] [--start SEC] [--float] [--mono] [--half] [--null] IN [OUT.wav]\n"
               "  --null decodes (to 16-bit) and discards the output, for timing\n");
}

void Put32(std::FILE* f, uint32_t v) {
  const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  std::fwrite(b, 1, 4, f);
}
void Put16(std::FILE* f, uint16_t v) {
  const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
  std::fwrite(b, 1, 2, f);
}

void WriteWavHeader(std::FILE* f, int rate, int channels, bool as_float, uint32_t data_bytes) {
  const int bytes = as_float ? 4 : 2;
  std::fwrite("RIFF", 1, 4, f);
  Put32(f, 36 + data_bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  Put32(f, 16);
  Put16(f, as_float ? 3 : 1);
  Put16(f, uint16_t(channels));
  Put32(f, uint32_t(rate));
  Put32(f, uint32_t(rate * channels * bytes));
  Put16(f, uint16_t(channels * bytes));
  Put16(f, uint16_t(bytes * 8));
  std::fwrite("data", 1, 4, f);
  Put32(f, data_bytes);
}

const char* ModeName(int mode) {
  static const char* const kNames[4] = {"stereo", "joint stereo", "dual channel", "mono"};
  return kNames[mode & 3];
}

}  // namespace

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
      start = std::atof(argv[++i]);
    } else if (a.size() > 1 && a[0] == '-') {
      Usage();
      return 2;
    } else {
      files.push_back(a);
    }
  }
  if (files.empty() || files.size() > 2 || (files.size() == 1 && !info && !discard)) {
    Usage();
    return 2;
  }
  auto source = FileByteSource::Open(files[0]);
  if (!source) {
    std::fprintf(stderr, "melodeck-decode: cannot open %s\n", files[0].c_str());
    return 1;
  }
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
      std::printf("format: MPEG-%s Layer %s, %s\n", si.mpeg_version == 25 ? "2.5" : (si.mpeg_version == 2 ? "2" : "1"),
                  si.layer == 1 ? "I" : (si.layer == 2 ? "II" : "III"), ModeName(si.channel_mode));
    } else {
      std::printf("format: WAV\n");
    }
    std::printf("rate: %d Hz\nchannels: %d\n", si.sample_rate, si.channels);
    if (si.bitrate) {
      std::printf("bitrate: %d bit/s\n", si.bitrate);
    } else {
      std::printf("bitrate: variable\n");
    }
    std::printf("length: %lld samples, %.3f s%s\n", static_cast<long long>(si.length_frames),
                si.sample_rate ? double(si.length_frames) / si.sample_rate : 0.0, si.length_exact ? "" : " (estimate)");
    std::printf("delay: %d\npadding: %d\n", si.encoder_delay, si.encoder_padding);
  }
  if (discard) {
    std::vector<float> buf(4096 * 2);
    std::vector<int16_t> pcm(4096 * 2);
    uint64_t total = 0;
    for (size_t n; (n = decoder->Decode(buf.data(), 4096)) != 0;) {
      FloatToPcm16(buf.data(), pcm.data(), n * size_t(decoder->Info().channels));
      total += n;
    }
    return total > 0 ? 0 : 1;
  }
  if (files.size() < 2) return 0;
  if (start > 0 && !decoder->Seek(static_cast<int64_t>(std::llround(start * si.sample_rate)))) {
    std::fprintf(stderr, "melodeck-decode: cannot seek\n");
    return 1;
  }
  std::FILE* out = std::fopen(files[1].c_str(), "wb");
  if (!out) {
    std::fprintf(stderr, "melodeck-decode: cannot write %s\n", files[1].c_str());
    return 1;
  }
  const int rate = si.sample_rate, channels = si.channels;
  WriteWavHeader(out, rate, channels, as_float, 0);
  std::vector<float> buf(4096 * 2);
  std::vector<int16_t> pcm(4096 * 2);
  uint64_t data_bytes = 0;
  for (;;) {
    const size_t n = decoder->Decode(buf.data(), 4096);
    if (n == 0) break;
    // The WAV file keeps the first format; a later change of layout is mixed to it.
    const int ch = decoder->Info().channels;
    std::vector<float> conv;
    const float* src = buf.data();
    if (ch != channels) {
      conv.resize(n * size_t(channels));
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
          conv[i * size_t(channels) + size_t(c)] =
              ch == 1 ? buf[i] : 0.5f * (buf[i * 2] + buf[i * 2 + 1]);
      src = conv.data();
    }
    const size_t count = n * size_t(channels);
    if (as_float) {
      std::fwrite(src, sizeof(float), count, out);
      data_bytes += count * 4;
    } else {
      FloatToPcm16(src, pcm.data(), count);
      std::fwrite(pcm.data(), 2, count, out);
      data_bytes += count * 2;
    }
  }
  std::fseek(out, 0, SEEK_SET);
  WriteWavHeader(out, rate, channels, as_float, uint32_t(std::min<uint64_t>(data_bytes, 0xFFFFFFF0u)));
  std::fclose(out);
  return 0;
}
