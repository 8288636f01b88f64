// Compares our decodes with mpg123 and ffmpeg on material made here by sox,
// lame, twolame and ffmpeg: sample by sample, gapless length, and seeking.
#include <gtest/gtest.h>

#include <random>

#include "engine/decode/tests/test_util.h"

namespace melodeck::decode {
namespace {

using namespace testing;

struct Case {
  const char* name;
  int rate;
  int channels;
  const char* encoder;  // command; {in} and {out} are replaced
  bool gapless;         // the encoder writes a LAME header (it does not when the frames are
                        // too small for one): length equals the source's
  bool ffmpeg_agrees = true;  // false where ffmpeg's decode departs from mpg123's and ours
};

const Case kCases[] = {
    {"cbr128_joint", 44100, 2, "lame --quiet --resample {khz} -b 128 -m j {in} {out}", true},
    {"cbr320_stereo", 44100, 2, "lame --quiet --resample {khz} -b 320 -m s {in} {out}", true},
    {"cbr32_mono_32k", 32000, 1, "lame --quiet --resample {khz} -b 32 -m m {in} {out}", false},
    {"vbr_v2_48k", 48000, 2, "lame --quiet --resample {khz} -V 2 {in} {out}", true},
    {"vbr_v5_44k_mono", 44100, 1, "lame --quiet --resample {khz} -V 5 {in} {out}", true},
    {"mpeg2_24k", 24000, 2, "lame --quiet --resample {khz} -b 64 {in} {out}", true, false},
    {"mpeg2_22k_vbr", 22050, 2, "lame --quiet --resample {khz} -V 4 {in} {out}", true},
    {"mpeg2_16k_mono", 16000, 1, "lame --quiet --resample {khz} -b 32 -m m {in} {out}", false},
    {"mpeg25_12k", 12000, 2, "lame --quiet --resample {khz} -b 32 {in} {out}", true},
    {"mpeg25_11k", 11025, 1, "lame --quiet --resample {khz} -b 24 {in} {out}", false},
    {"mpeg25_8k", 8000, 1, "lame --quiet --resample {khz} -b 16 {in} {out}", false},
    {"layer2_192", 44100, 2, "twolame --quiet -b 192 {in} {out}", false},
    {"layer2_joint_48k", 48000, 2, "twolame --quiet -b 128 -m j {in} {out}", false},
    {"layer2_mono_32k", 32000, 1, "twolame --quiet -b 64 -m m {in} {out}", false},
    {"layer2_24k", 24000, 2, "twolame --quiet -b 96 {in} {out}", false},
    {"layer2_ffmpeg", 44100, 2, "ffmpeg -v error -y -i {in} -c:a mp2 -b:a 160k {out}", false},
};

std::string Replace(std::string s, const std::string& key, const std::string& value) {
  for (size_t p; (p = s.find(key)) != std::string::npos;) s.replace(p, key.size(), value);
  return s;
}

bool MissingTools(std::string* which) {
  for (const char* t : {"sox", "lame", "twolame", "mpg123", "ffmpeg"}) {
    if (!HaveTool(t)) {
      *which = t;
      return true;
    }
  }
  return false;
}

class ReferenceTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    std::string missing;
    if (MissingTools(&missing)) FAIL() << missing << " is missing: the reference tools come from tools/packages.txt";
    const Case& c = GetParam();
    // Own folder per test: ctest may run the tests of one case side by side.
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    test = test.substr(0, test.find('/'));
    dir_ = TmpDir() + "/" + c.name + "-" + test;
    std::filesystem::create_directories(dir_);
    src_ = dir_ + "/src.wav";
    coded_ = dir_ + (std::string(c.encoder).find("lame") == 0 ? "/coded.mp3" : "/coded.mp2");
    // Music-like: a sweep with tremolo in one channel, pink noise in the other.
    const std::string synth = "sox -n -r " + std::to_string(c.rate) + " -c " + std::to_string(c.channels) + " -b 16 " + src_ +
                              " synth 2.5 sine 100-" + std::to_string(c.rate * 2 / 5) +
                              " pinknoise tremolo 5 40 gain -9 2>/dev/null";
    ASSERT_EQ(Shell(synth), 0) << synth;
    const std::string khz = c.rate % 1000 ? std::to_string(c.rate / 1000) + "." + std::to_string(c.rate % 1000 / 10)
                                          : std::to_string(c.rate / 1000);
    const std::string enc =
        Replace(Replace(Replace(c.encoder, "{in}", src_), "{out}", coded_), "{khz}", khz) + " >/dev/null 2>&1";
    ASSERT_EQ(Shell(enc), 0) << enc;
  }

  std::vector<float> Ours(int* channels, int* rate, StreamInfo* info = nullptr) {
    auto d = OpenDecoder(FileByteSource::Open(coded_), Container::kMpeg, {}, nullptr);
    EXPECT_TRUE(d);
    if (!d) return {};
    *channels = d->Info().channels;
    *rate = d->Info().sample_rate;
    if (info) *info = d->Info();
    return DecodeAll(*d, 1777);
  }

  std::string dir_, src_, coded_;
};

TEST_P(ReferenceTest, MatchesMpg123AndFfmpeg) {
  int channels = 0, rate = 0;
  StreamInfo info;
  const std::vector<int16_t> ours = ToPcm16(Ours(&channels, &rate, &info));
  ASSERT_FALSE(ours.empty());
  EXPECT_EQ(rate, GetParam().rate);
  EXPECT_EQ(channels, GetParam().channels);
  EXPECT_EQ(int64_t(ours.size()) / channels, info.length_frames);

  const std::string mpg = dir_ + "/mpg123.wav";
  ASSERT_EQ(Shell("mpg123 -q -w " + mpg + " " + coded_ + " 2>/dev/null"), 0);
  const std::vector<int16_t> ref1 = ReadWav16(mpg);
  EXPECT_EQ(ours.size(), ref1.size());
  const Diff d1 = Compare(ours, ref1);
  std::printf("%-18s mpg123: max %d rms %.4f LSB over %zu\n", GetParam().name, d1.max, d1.rms, d1.compared);
  EXPECT_LE(d1.max, 1);
  EXPECT_LT(d1.rms, 0.15);

  // ffmpeg's decoder differs from mpg123 and us in places (and may start a
  // frame later): align by whole frames, then require almost all samples to agree.
  const std::string ff = dir_ + "/ffmpeg.wav";
  ASSERT_EQ(Shell("ffmpeg -v error -y -i " + coded_ + " -c:a pcm_s16le " + ff + " 2>/dev/null"), 0);
  const std::vector<int16_t> ref2 = ReadWav16(ff);
  const long frame = long(info.layer == 3 && info.mpeg_version != 1 ? 576 : 1152) * channels;
  long best_shift = 0;
  Diff d2;
  d2.rms = 1e30;
  for (long k = -1; k <= 1; ++k) {
    const Diff d = Compare(ours, ref2, k * frame);
    if (d.rms < d2.rms) {
      d2 = d;
      best_shift = k * frame;
    }
  }
  size_t off = 0;
  for (size_t i = 0; i < ref2.size(); ++i) {
    const long j = long(i) + best_shift;
    if (j >= 0 && j < long(ours.size()) && std::abs(ours[size_t(j)] - ref2[i]) > 2) ++off;
  }
  std::printf("%-18s ffmpeg: max %d rms %.4f LSB over %zu, %zu samples more than 2 LSB off\n", GetParam().name, d2.max,
              d2.rms, d2.compared, off);
  EXPECT_GT(d2.compared, ours.size() * 9 / 10);
  if (GetParam().ffmpeg_agrees) {
    EXPECT_LT(off, d2.compared / 100);
  }

  if (GetParam().gapless) {
    // A LAME-encoded file decodes to exactly the length of its source.
    int src_channels = 0;
    const std::vector<int16_t> src = ReadWav16(src_, &src_channels);
    EXPECT_EQ(ours.size(), src.size());
    EXPECT_EQ(info.length_frames, int64_t(src.size()) / src_channels);
  }
}

TEST_P(ReferenceTest, SeekingMatchesDecodingFromTheStart) {
  int channels = 0, rate = 0;
  const std::vector<float> full = Ours(&channels, &rate);
  ASSERT_FALSE(full.empty());
  const int64_t frames = int64_t(full.size()) / channels;
  auto d = OpenDecoder(FileByteSource::Open(coded_), Container::kMpeg, {}, nullptr);
  ASSERT_TRUE(d);
  std::mt19937 rng(1234);
  std::vector<int64_t> points = {0, 1, 575, 576, 1151, 1152, 1153, frames - 1, frames};
  for (int i = 0; i < 8; ++i) points.push_back(int64_t(rng() % uint32_t(frames)));
  std::vector<float> buf(2 * 3000);
  for (int64_t p : points) {
    ASSERT_TRUE(d->Seek(p)) << p;
    const size_t n = d->Decode(buf.data(), 3000);
    const size_t expect = size_t(std::min<int64_t>(3000, frames - p));
    ASSERT_EQ(n, expect) << "seek to " << p;
    for (size_t i = 0; i < n * size_t(channels); ++i)
      ASSERT_EQ(buf[i], full[size_t(p) * size_t(channels) + i]) << "seek to " << p << " sample " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Encoders, ReferenceTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param_info) { return std::string(param_info.param.name); });

// Half-rate decoding: half the samples at half the rate, and close to the full
// decode's low band (compared after resampling the full decode by two).
TEST(HalfRateTest, KeepsTheLowBand) {
  std::string missing;
  if (MissingTools(&missing)) FAIL() << missing << " is missing: the reference tools come from tools/packages.txt";
  const std::string dir = TmpDir() + "/halfrate";
  std::filesystem::create_directories(dir);
  ASSERT_EQ(Shell("sox -n -r 44100 -c 2 -b 16 " + dir + "/src.wav synth 2 sine 300 sine 1000 gain -6 2>/dev/null"), 0);
  ASSERT_EQ(Shell("lame --quiet -b 128 " + dir + "/src.wav " + dir + "/a.mp3"), 0);
  DecodeOptions half;
  half.half_rate = true;
  auto full = OpenDecoder(FileByteSource::Open(dir + "/a.mp3"), Container::kMpeg, {}, nullptr);
  auto low = OpenDecoder(FileByteSource::Open(dir + "/a.mp3"), Container::kMpeg, half, nullptr);
  ASSERT_TRUE(full && low);
  EXPECT_EQ(low->Info().sample_rate, 22050);
  EXPECT_EQ(low->Info().length_frames, full->Info().length_frames / 2);
  const std::vector<float> a = DecodeAll(*full);
  const std::vector<float> b = DecodeAll(*low);
  EXPECT_EQ(b.size(), size_t(low->Info().length_frames) * 2);
  // Energy of a 300 Hz / 1 kHz tone pair is kept (within 1 dB).
  double ea = 0, eb = 0;
  for (float v : a) ea += double(v) * v;
  for (float v : b) eb += double(v) * v;
  const double db = 10 * std::log10((eb / double(b.size())) / (ea / double(a.size())));
  EXPECT_NEAR(db, 0.0, 1.0);
}

// Noise bursts make the encoder switch to short blocks; the half-rate shortcuts
// must give exactly the whole-spectrum decode there too (the three windows of a
// short band reaching past subband 16 are interleaved into the lower lines).
TEST(HalfRateTest, ShortcutsMatchTheWholeSpectrumOnEncodedBursts) {
  std::string missing;
  if (MissingTools(&missing)) FAIL() << missing << " is missing: the reference tools come from tools/packages.txt";
  const std::string dir = TmpDir() + "/halfrate-bursts";
  std::filesystem::create_directories(dir);
  ASSERT_EQ(Shell("sox -n -r 44100 -c 2 -b 16 " + dir + "/src.wav synth 0.02 whitenoise pad 0 0.13 repeat 12 gain -3 2>/dev/null"), 0);
  for (const char* opts : {"-b 128 -m j", "-b 320 -m s", "--resample 22.05 -V 4", "--resample 8 -b 16 -m m"}) {
    const std::string mp3 = dir + "/a.mp3";
    ASSERT_EQ(Shell(std::string("lame --quiet ") + opts + " " + dir + "/src.wav " + mp3), 0) << opts;
    const std::vector<uint8_t> bytes = ReadFile(mp3);
    for (bool mono : {false, true}) EXPECT_EQ(HalfRateShortcutError(bytes, mono), 0.0) << opts << (mono ? " (mono)" : "");
  }
}

}  // namespace
}  // namespace melodeck::decode
