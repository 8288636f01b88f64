// The WAV reader: sample formats, chunk layouts, truncation and bad headers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/decode/tests/test_util.h"

namespace melodeck::decode {
namespace {

using namespace testing;

void Put(std::vector<uint8_t>& v, uint32_t x, int bytes) {
  for (int i = 0; i < bytes; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
void Tag(std::vector<uint8_t>& v, const char* t) { v.insert(v.end(), t, t + 4); }

struct Fmt {
  int tag = 1, channels = 2, rate = 44100, bits = 16, block = -1;
  bool extensible = false;
};

std::vector<uint8_t> MakeWav(const Fmt& f, const std::vector<uint8_t>& data, bool extra_chunks = false,
                             int64_t declared = -1) {
  std::vector<uint8_t> fmt;
  const int block = f.block >= 0 ? f.block : f.channels * f.bits / 8;
  Put(fmt, f.extensible ? 0xFFFE : uint32_t(f.tag), 2);
  Put(fmt, uint32_t(f.channels), 2);
  Put(fmt, uint32_t(f.rate), 4);
  Put(fmt, uint32_t(f.rate * block), 4);
  Put(fmt, uint32_t(block), 2);
  Put(fmt, uint32_t(f.bits), 2);
  if (f.extensible) {
    Put(fmt, 22, 2);
    Put(fmt, uint32_t(f.bits), 2);
    Put(fmt, 3, 4);
    Put(fmt, uint32_t(f.tag), 2);
    const uint8_t rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    fmt.insert(fmt.end(), rest, rest + 14);
  }
  std::vector<uint8_t> w;
  Tag(w, "RIFF");
  Put(w, 0, 4);
  Tag(w, "WAVE");
  if (extra_chunks) {
    Tag(w, "junk");
    Put(w, 3, 4);
    w.insert(w.end(), {1, 2, 3, 0});  // odd size, padded
  }
  Tag(w, "fmt ");
  Put(w, uint32_t(fmt.size()), 4);
  w.insert(w.end(), fmt.begin(), fmt.end());
  if (extra_chunks) {
    Tag(w, "LIST");
    Put(w, 4, 4);
    Tag(w, "INFO");
    Tag(w, "fact");
    Put(w, 4, 4);
    Put(w, 0, 4);
  }
  Tag(w, "data");
  Put(w, uint32_t(declared >= 0 ? declared : int64_t(data.size())), 4);
  w.insert(w.end(), data.begin(), data.end());
  return w;
}

std::vector<float> Decode(const std::vector<uint8_t>& wav, StreamInfo* info = nullptr, DecodeOptions o = {}) {
  std::string error;
  auto d = OpenBytes(wav, Container::kWav, o, &error);
  EXPECT_TRUE(d) << error;
  if (!d) return {};
  if (info) *info = d->Info();
  return DecodeAll(*d, 3);
}

TEST(WavTest, SampleFormats) {
  // Two stereo frames: (half, -half), (-full, quarter) in every format.
  const float want[4] = {0.5f, -0.5f, -1.0f, 0.25f};
  struct Case {
    const char* name;
    Fmt fmt;
    std::vector<uint8_t> data;
  };
  std::vector<Case> cases;
  cases.push_back({"u8", {1, 2, 8000, 8}, {192, 64, 0, 160}});
  cases.push_back({"s16", {1, 2, 8000, 16}, {0x00, 0x40, 0x00, 0xC0, 0x00, 0x80, 0x00, 0x20}});
  cases.push_back({"s24", {1, 2, 8000, 24}, {0, 0, 0x40, 0, 0, 0xC0, 0, 0, 0x80, 0, 0, 0x20}});
  cases.push_back({"s32", {1, 2, 8000, 32}, {0, 0, 0, 0x40, 0, 0, 0, 0xC0, 0, 0, 0, 0x80, 0, 0, 0, 0x20}});
  std::vector<uint8_t> f32(16);
  std::memcpy(f32.data(), want, 16);
  cases.push_back({"float", {3, 2, 8000, 32}, f32});
  Fmt ext{1, 2, 8000, 16};
  ext.extensible = true;
  cases.push_back({"extensible s16", ext, {0x00, 0x40, 0x00, 0xC0, 0x00, 0x80, 0x00, 0x20}});
  for (const auto& c : cases) {
    StreamInfo info;
    const std::vector<float> out = Decode(MakeWav(c.fmt, c.data, true), &info);
    ASSERT_EQ(out.size(), 4u) << c.name;
    EXPECT_EQ(info.container, Container::kWav);
    EXPECT_EQ(info.sample_rate, 8000) << c.name;
    EXPECT_EQ(info.length_frames, 2) << c.name;
    EXPECT_TRUE(info.length_exact);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[size_t(i)], want[i], 1.0 / 128) << c.name << " " << i;
  }
}

TEST(WavTest, ChannelsMonoAndTruncation) {
  // Mono is given as one channel; mono option mixes stereo.
  StreamInfo info;
  std::vector<float> out = Decode(MakeWav({1, 1, 22050, 16}, {0x00, 0x40, 0x00, 0xC0}), &info);
  EXPECT_EQ(info.channels, 1);
  EXPECT_EQ(out, (std::vector<float>{0.5f, -0.5f}));
  DecodeOptions mono;
  mono.mono = true;
  out = Decode(MakeWav({1, 2, 22050, 16}, {0x00, 0x40, 0x00, 0x20}), &info, mono);
  EXPECT_EQ(info.channels, 1);
  EXPECT_EQ(out, (std::vector<float>{0.375f}));
  // Six channels: mixed to stereo.
  std::vector<uint8_t> six;
  for (int c = 0; c < 6; ++c) Put(six, c % 2 ? 0xC000 : 0x4000, 2);
  out = Decode(MakeWav({1, 6, 48000, 16}, six), &info);
  EXPECT_EQ(info.channels, 2);
  ASSERT_EQ(out.size(), 2u);
  // A data size beyond the end of the file: the frames that are there play.
  out = Decode(MakeWav({1, 2, 8000, 16}, {0, 0x40, 0, 0x40, 0, 0x40}, false, 1000000), &info);
  EXPECT_EQ(info.length_frames, 1);
  EXPECT_EQ(out.size(), 2u);
}

TEST(WavTest, BadHeadersAreRejected) {
  const std::vector<uint8_t> data = {0, 0, 0, 0};
  const struct {
    const char* name;
    std::vector<uint8_t> wav;
  } cases[] = {
      {"zero channels", MakeWav({1, 0, 8000, 16, 4}, data)},
      {"zero rate", MakeWav({1, 2, 0, 16}, data)},
      {"zero block", MakeWav({1, 2, 8000, 16, 0}, data)},
      {"block mismatch", MakeWav({1, 2, 8000, 16, 3}, data)},
      {"12-bit", MakeWav({1, 2, 8000, 12, 3}, data)},
      {"adpcm", MakeWav({2, 2, 8000, 4, 2}, data)},
      {"not riff", std::vector<uint8_t>(64, 'x')},
      {"no data", [&] {
         std::vector<uint8_t> w = MakeWav({1, 2, 8000, 16}, data);
         w.resize(36);
         return w;
       }()},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(OpenBytes(c.wav, Container::kWav, {}, &error), nullptr) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST(WavTest, FloatExtremesAreTamed) {
  const float values[4] = {std::nanf(""), 1e30f, -INFINITY, 0.5f};
  std::vector<uint8_t> data(16);
  std::memcpy(data.data(), values, 16);
  const std::vector<float> out = Decode(MakeWav({3, 2, 8000, 32}, data));
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(out[1], 4.0f);
  EXPECT_EQ(out[2], -4.0f);
  EXPECT_EQ(out[3], 0.5f);
}

TEST(WavTest, SeekIsExact) {
  std::vector<uint8_t> data;
  for (int i = 0; i < 1000; ++i) Put(data, uint32_t(i * 30), 2);
  auto d = OpenBytes(MakeWav({1, 1, 8000, 16}, data), Container::kWav);
  ASSERT_TRUE(d);
  ASSERT_TRUE(d->Seek(777));
  float v[4];
  ASSERT_EQ(d->Decode(v, 4), 4u);
  EXPECT_EQ(v[0], float(int16_t(777 * 30)) / 32768.0f);
  ASSERT_TRUE(d->Seek(5000));
  EXPECT_EQ(d->Decode(v, 4), 0u);
}

}  // namespace
}  // namespace melodeck::decode
