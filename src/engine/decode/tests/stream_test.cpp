// The file layer: tags are skipped, damaged streams resynchronise, format
// changes are reported, regions of files read, decoder state stays small.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/decode/mpeg_stream.h"
#include "engine/decode/tests/test_util.h"

namespace melodeck::decode {
namespace {

using namespace testing;

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<uint8_t> Id3v2(size_t body, bool footer) {
  std::vector<uint8_t> t = {'I', 'D', '3', 4, 0, uint8_t(footer ? 0x10 : 0), 0, 0, 0, 0};
  t[6] = uint8_t((body >> 21) & 0x7F);
  t[7] = uint8_t((body >> 14) & 0x7F);
  t[8] = uint8_t((body >> 7) & 0x7F);
  t[9] = uint8_t(body & 0x7F);
  // A body full of bytes that look like frame headers.
  for (size_t i = 0; i < body; ++i) t.push_back(i % 2 ? 0xFB : 0xFF);
  if (footer) {
    std::vector<uint8_t> f = {'3', 'D', 'I', 4, 0, 0x10, t[6], t[7], t[8], t[9]};
    t.insert(t.end(), f.begin(), f.end());
  }
  return t;
}

std::vector<uint8_t> Id3v1() {
  std::vector<uint8_t> t(128, 0xFF);
  std::memcpy(t.data(), "TAG", 3);
  return t;
}

std::vector<uint8_t> Lyrics3v2() {
  const std::string body = "LYRICSBEGININD00003110\xFF\xFB\x90\x64";
  char size[7];
  std::snprintf(size, sizeof(size), "%06zu", body.size());
  return Bytes(body + size + "LYRICS200");
}

std::vector<uint8_t> ApeTag() {
  std::vector<uint8_t> items(40, 0xFF);
  std::vector<uint8_t> footer(32, 0);
  std::memcpy(footer.data(), "APETAGEX", 8);
  const uint32_t size = uint32_t(items.size() + 32);
  std::memcpy(footer.data() + 12, &size, 4);  // little-endian hosts
  return Cat({items, footer});
}

std::vector<uint8_t> ShTrailer(uint32_t music_size) {
  const std::string text = "TITLE x\r\n";
  std::vector<uint8_t> t(128, 0);
  t.insert(t.end(), text.begin(), text.end());
  std::vector<uint8_t> trailer(256, 0);
  std::memcpy(trailer.data(), "LIRAKORI", 8);
  const int32_t n = int32_t(text.size());
  const int32_t m = int32_t(music_size);
  std::memcpy(trailer.data() + 8, &n, 4);
  std::memcpy(trailer.data() + 12, &m, 4);
  return Cat({t, trailer});
}

class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A plain CBR Layer III stream without Xing header: l3-si (44.1 kHz stereo).
    mp3_ = ReadFile(ConformanceDir() + "l3-si.bit");
    ASSERT_FALSE(mp3_.empty());
    auto d = OpenBytes(mp3_);
    ASSERT_TRUE(d);
    channels_ = size_t(d->Info().channels);
    clean_ = DecodeAll(*d);
  }
  std::vector<uint8_t> mp3_;
  std::vector<float> clean_;
  size_t channels_ = 0;
};

TEST_F(StreamTest, TagsAreNeverDecoded) {
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"id3v2", Cat({Id3v2(300, false), mp3_})},
      {"two id3v2 with footer", Cat({Id3v2(100, true), Id3v2(1000, false), mp3_})},
      {"id3v1", Cat({mp3_, Id3v1()})},
      {"lyrics3 and id3v1", Cat({mp3_, Lyrics3v2(), Id3v1()})},
      {"ape", Cat({mp3_, ApeTag()})},
      {"ape, lyrics and id3v1", Cat({Id3v2(50, true), mp3_, ApeTag(), Lyrics3v2(), Id3v1()})},
      {"sh trailer", Cat({mp3_, ShTrailer(uint32_t(mp3_.size()))})},
  };
  for (const auto& c : cases) {
    auto d = OpenBytes(c.bytes);
    ASSERT_TRUE(d) << c.name;
    EXPECT_EQ(d->Info().length_frames, int64_t(clean_.size() / channels_)) << c.name;
    EXPECT_EQ(DecodeAll(*d), clean_) << c.name;
  }
}

// A source whose size promises more than it reads, as a folder opened as a file
// or a file cut while playing: the bytes it has play, then the stream ends.
class ShortSource : public ByteSource {
 public:
  ShortSource(std::vector<uint8_t> bytes, int64_t promised) : bytes_(std::move(bytes)), promised_(promised) {}
  int64_t Size() const override { return promised_; }
  size_t ReadAt(int64_t offset, void* dst, size_t n) override {
    return MemoryByteSource(bytes_.data(), bytes_.size()).ReadAt(offset, dst, n);
  }

 private:
  std::vector<uint8_t> bytes_;
  int64_t promised_;
};

TEST_F(StreamTest, ASourceReadingShortOfItsSizeEndsTheStream) {
  const int64_t promised = int64_t(1) << 40;
  std::string error;
  EXPECT_FALSE(OpenDecoder(std::make_unique<ShortSource>(std::vector<uint8_t>{}, promised), Container::kMpeg, {},
                           &error));
  EXPECT_EQ(error, "no MPEG audio frames found");

  auto mpeg = OpenDecoder(std::make_unique<ShortSource>(mp3_, promised), Container::kMpeg, {}, &error);
  ASSERT_TRUE(mpeg);
  EXPECT_EQ(DecodeAll(*mpeg), clean_);

  std::vector<uint8_t> wav = Bytes(std::string("RIFF\xFF\xFF\xFF\x7FWAVEfmt ") + std::string("\x10\0\0\0\x01\0\x01\0", 8) +
                                   std::string("\x44\xAC\0\0\x88\x58\x01\0\x02\0\x10\0data\xF0\xFF\xFF\x7F", 20));
  wav.resize(wav.size() + 1000, 0x11);
  auto pcm = OpenDecoder(std::make_unique<ShortSource>(wav, promised), Container::kWav, {}, &error);
  ASSERT_TRUE(pcm) << error;
  EXPECT_EQ(DecodeAll(*pcm).size(), 500u);

  EXPECT_EQ(FileByteSource::Open(TmpDir()), nullptr);  // a folder is no sound file
}

TEST_F(StreamTest, GarbageAndDamageResynchronise) {
  MpegHeader h;
  ASSERT_TRUE(ParseMpegHeader(ReadBe32(mp3_.data()), &h));
  const size_t frame = size_t(h.frame_bytes);
  std::vector<uint8_t> garbage(777);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 37 % 251);
  const size_t cut = frame * 20 + 100;
  std::vector<uint8_t> inserted = Cat({std::vector<uint8_t>(mp3_.begin(), mp3_.begin() + long(cut)), garbage,
                                       std::vector<uint8_t>(mp3_.begin() + long(cut), mp3_.end())});
  std::vector<uint8_t> broken_header = mp3_;
  broken_header[frame * 30 + 100] = 0;  // inside a frame: a wrong frame length follows from nothing else
  std::vector<uint8_t> truncated(mp3_.begin(), mp3_.begin() + long(mp3_.size() * 2 / 3));
  std::vector<uint8_t> leading_junk = Cat({garbage, mp3_});
  for (const auto* bytes : {&inserted, &broken_header, &truncated, &leading_junk}) {
    auto d = OpenBytes(*bytes);
    ASSERT_TRUE(d);
    const std::vector<float> out = DecodeAll(*d, 1000);
    EXPECT_GT(out.size(), clean_.size() * (bytes == &truncated ? 6 : 9) / 10);
    EXPECT_LE(out.size(), clean_.size() + 2 * 2304);
    for (float v : out) ASSERT_TRUE(std::isfinite(v) && std::fabs(v) < 4.0f);
  }
  // Frames before the damage are untouched.
  auto d = OpenBytes(inserted);
  const std::vector<float> out = DecodeAll(*d);
  const size_t before = 19 * 1152 * channels_;
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + long(before), clean_.begin()));
}

TEST_F(StreamTest, FormatChangeStopsTheCall) {
  // 44.1 kHz mono, then 22.05 kHz (MPEG-2) stereo, then Layer I.
  const std::vector<uint8_t> lsf = ReadFile(ConformanceDir() + "l3-test45.bit");
  const std::vector<uint8_t> layer1 = ReadFile(ConformanceDir() + "l1-fl4.bit");
  std::vector<std::pair<int, int>> expected;
  for (const std::vector<uint8_t>* part : std::initializer_list<const std::vector<uint8_t>*>{&mp3_, &lsf, &layer1}) {
    auto d = OpenBytes(*part);
    ASSERT_TRUE(d);
    expected.emplace_back(d->Info().sample_rate, d->Info().channels);
  }
  ASSERT_NE(expected[0], expected[1]);
  ASSERT_NE(expected[1], expected[2]);
  const std::vector<uint8_t> all = Cat({mp3_, std::vector<uint8_t>(lsf.begin(), lsf.begin() + 20000), layer1});
  auto d = OpenBytes(all);
  ASSERT_TRUE(d);
  std::vector<float> buf(2 * 5000);
  std::vector<std::pair<int, int>> formats;
  size_t total_first = 0;
  for (;;) {
    const int rate = d->Info().sample_rate, ch = d->Info().channels;
    const size_t n = d->Decode(buf.data(), 5000);
    if (n == 0) break;
    if (formats.empty() || formats.back() != std::make_pair(rate, ch)) formats.emplace_back(rate, ch);
    if (formats.size() == 1) total_first += n;
  }
  EXPECT_EQ(formats, expected);
  EXPECT_EQ(total_first, clean_.size() / channels_);
}

TEST_F(StreamTest, MonoDownmixAndRegion) {
  DecodeOptions mono;
  mono.mono = true;
  auto d = OpenBytes(mp3_, Container::kMpeg, mono);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Info().channels, 1);
  const std::vector<float> m = DecodeAll(*d);
  ASSERT_EQ(m.size(), clean_.size() / channels_);
  if (channels_ == 1) {
    EXPECT_EQ(m, clean_);
  }
  // A stereo stream mixed down.
  const std::vector<uint8_t> stereo = ReadFile(ConformanceDir() + "l3-hecommon.bit");
  auto s = OpenBytes(stereo);
  auto sm = OpenBytes(stereo, Container::kMpeg, mono);
  ASSERT_TRUE(s && sm);
  ASSERT_EQ(s->Info().channels, 2);
  ASSERT_EQ(sm->Info().channels, 1);
  const std::vector<float> both = DecodeAll(*s), mixed = DecodeAll(*sm);
  ASSERT_EQ(mixed.size() * 2, both.size());
  for (size_t i = 0; i < mixed.size(); i += 97) EXPECT_NEAR(mixed[i], 0.5f * (both[2 * i] + both[2 * i + 1]), 1e-5f);

  // An .SH file region: the MPEG data sits at an offset inside a bigger file.
  const std::string path = TmpDir() + "/region.bin";
  WriteFile(path, Cat({std::vector<uint8_t>(1000, 0xFF), mp3_, std::vector<uint8_t>(500, 0xFF)}));
  auto region = OpenDecoder(FileByteSource::Open(path, 1000, int64_t(mp3_.size())), Container::kMpeg, {}, nullptr);
  ASSERT_TRUE(region);
  EXPECT_EQ(DecodeAll(*region), clean_);
  EXPECT_EQ(FileByteSource::Open(TmpDir() + "/does-not-exist"), nullptr);
}

// A quick open estimates the length of a stream without a length header from its
// first frames; the first seek scans the stream and makes it exact. Decoding is
// the same either way.
TEST_F(StreamTest, QuickOpenEstimatesTheLengthUntilTheFirstSeek) {
  auto exact = OpenBytes(mp3_);
  ASSERT_TRUE(exact);
  EXPECT_TRUE(exact->Info().length_exact);
  const int64_t length = exact->Info().length_frames;

  DecodeOptions quick;
  quick.estimate_length = true;
  auto estimated = OpenBytes(mp3_, Container::kMpeg, quick);
  ASSERT_TRUE(estimated);
  EXPECT_FALSE(estimated->Info().length_exact);
  EXPECT_NEAR(double(estimated->Info().length_frames), double(length), length * 0.05);
  EXPECT_EQ(clean_, DecodeAll(*estimated));

  auto seeking = OpenBytes(mp3_, Container::kMpeg, quick);
  ASSERT_TRUE(seeking->Seek(1152));
  EXPECT_TRUE(seeking->Info().length_exact);
  EXPECT_EQ(length, seeking->Info().length_frames);
  std::vector<float> rest = DecodeAll(*seeking);
  ASSERT_EQ(clean_.size() - 1152 * channels_, rest.size());
  EXPECT_TRUE(std::equal(rest.begin(), rest.end(), clean_.begin() + std::ptrdiff_t(1152 * channels_)));
}

TEST(StreamErrors, NotPlayable) {
  std::string error;
  EXPECT_EQ(OpenBytes({}, Container::kMpeg, {}, &error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(OpenBytes(std::vector<uint8_t>(100000, 0x55), Container::kMpeg, {}, &error), nullptr);
  EXPECT_EQ(OpenBytes(Cat({Id3v2(5000, false), Id3v1()}), Container::kMpeg, {}, &error), nullptr);
}

TEST(FrameDecoderState, StaysSmall) { EXPECT_LT(sizeof(MpegFrameDecoder), 64u * 1024u); }

}  // namespace
}  // namespace melodeck::decode
