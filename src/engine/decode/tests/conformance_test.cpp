// Decodes the MPEG conformance bitstreams and compares them with their
// reference output: no sample more than 1 LSB off, RMS below 0.15 LSB.
#include <gtest/gtest.h>

#include "engine/decode/tests/test_util.h"

namespace melodeck::decode {
namespace {

using namespace testing;

struct Decoded {
  std::vector<int16_t> pcm;
  int channels = 0;
  int samples_per_frame = 0;
};

Decoded DecodeFile(const std::string& path, bool* ok) {
  Decoded out;
  std::string error;
  auto d = OpenDecoder(FileByteSource::Open(path), Container::kMpeg, {}, &error);
  *ok = d != nullptr;
  if (!d) return out;
  out.channels = d->Info().channels;
  out.samples_per_frame = d->Info().layer == 1 ? 384 : (d->Info().layer == 3 && d->Info().mpeg_version != 1 ? 576 : 1152);
  out.pcm = ToPcm16(DecodeAll(*d, 1000));
  return out;
}

class ConformanceTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ConformanceTest, MatchesReferenceWithinOneLsb) {
  const std::string base = ConformanceDir() + GetParam();
  bool ok = false;
  const Decoded dec = DecodeFile(base + ".bit", &ok);
  ASSERT_TRUE(ok) << GetParam();
  const std::vector<uint8_t> raw = ReadFile(base + ".pcm");
  std::vector<int16_t> ref(raw.size() / 2);
  for (size_t i = 0; i < ref.size(); ++i) ref[i] = int16_t(raw[2 * i] | raw[2 * i + 1] << 8);
  ASSERT_FALSE(ref.empty());
  // Allow a start delay of whole frames either way.
  Diff best;
  best.rms = 1e30;
  long best_shift = 0;
  const long frame = long(dec.samples_per_frame) * dec.channels;
  for (long k = -3; k <= 3; ++k) {
    const Diff d = Compare(dec.pcm, ref, k * frame);
    if (d.compared < std::min(ref.size(), dec.pcm.size()) / 2) continue;
    if (d.rms < best.rms) {
      best = d;
      best_shift = k;
    }
  }
  RecordProperty("max", best.max);
  RecordProperty("rms", std::to_string(best.rms));
  std::printf("%-16s shift %+ld frames  compared %zu  max %d  rms %.4f LSB\n", GetParam(), best_shift,
              best.compared, best.max, best.rms);
  EXPECT_LE(best.max, 1) << GetParam();
  EXPECT_LT(best.rms, 0.15) << GetParam();
  // The decode covers the stream: at least as much as the reference minus its flushing tail.
  EXPECT_GE(best.compared + size_t(2 * frame), std::min(ref.size(), dec.pcm.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Streams, ConformanceTest,
    ::testing::Values("l1-fl1", "l1-fl2", "l1-fl3", "l1-fl4", "l1-fl5", "l1-fl6", "l1-fl7", "l1-fl8", "l2-fl10",
                      "l2-fl11", "l2-fl12", "l2-fl13", "l2-fl14", "l2-fl15", "l2-fl16", "l2-test32", "l3-compl",
                      "l3-he_32khz", "l3-he_44khz", "l3-he_48khz", "l3-he_free", "l3-he_mode", "l3-hecommon",
                      "l3-si", "l3-si_block", "l3-si_huff", "l3-sin1k0db", "l3-test45", "l3-test46"),
    [](const ::testing::TestParamInfo<const char*>& param_info) {
      std::string n = param_info.param;
      for (char& c : n)
        if (c == '-') c = '_';
      return n;
    });

// Illegal and edge-case streams: decoded to the end without faults (the
// sanitizers watch the reads), with finite, bounded output of about the
// reference's length.
class IllegalStreamTest : public ::testing::TestWithParam<const char*> {};

TEST_P(IllegalStreamTest, DecodesSafely) {
  const std::string base = ConformanceDir() + GetParam();
  std::string error;
  auto d = OpenDecoder(FileByteSource::Open(base + ".bit"), Container::kMpeg, {}, &error);
  const size_t ref_values = ReadFile(base + ".pcm").size() / 2;
  if (!d) {
    EXPECT_EQ(ref_values, 0u) << GetParam() << ": " << error;
    return;
  }
  const std::vector<float> out = DecodeAll(*d, 333);
  for (float v : out) {
    ASSERT_TRUE(std::isfinite(v));
    ASSERT_LT(std::fabs(v), 4.0f);
  }
  EXPECT_NEAR(double(out.size()), double(ref_values), double(ref_values) * 0.1 + 2304) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(
    Streams, IllegalStreamTest,
    ::testing::Values("ILL2_center2", "ILL2_dual", "ILL2_dynx22", "ILL2_dynx31", "ILL2_dynx32", "ILL2_ext_switching",
                      "ILL2_layer1", "ILL2_layer3", "ILL2_mono", "ILL2_multilingual", "ILL2_overalloc1",
                      "ILL2_overalloc2", "ILL2_prediction", "ILL2_samples", "ILL2_scf63", "ILL2_tca21", "ILL2_tca30",
                      "ILL2_tca30_PC", "ILL2_tca31_PC", "ILL2_tca31_mtx0", "ILL2_tca31_mtx2", "ILL2_tca32_PC",
                      "ILL2_wrongcrc", "ILL4_ext_id1", "ILL4_sync", "ILL4_wrong_length1", "ILL4_wrong_length2",
                      "ILL4_wrongcrc"));

// A frame whose CRC does not match is concealed (silence), not played as noise.
TEST(FrameDecoderTest, WrongCrcIsConcealed) {
  for (const char* name : {"l1-fl1", "l2-fl10"}) {
    std::vector<uint8_t> bytes = ReadFile(ConformanceDir() + name + ".bit");
    MpegHeader h;
    ASSERT_TRUE(ParseMpegHeader(ReadBe32(bytes.data()), &h)) << name;
    ASSERT_TRUE(h.crc) << name;
    std::vector<float> out(2 * 1152, 1.0f);
    MpegFrameDecoder dec;
    EXPECT_EQ(dec.DecodeFrame(bytes.data(), size_t(h.frame_bytes), out.data(), 1152), h.samples) << name;
    EXPECT_FALSE(dec.last_frame_concealed()) << name;
    dec.Reset();
    bytes[4] ^= 0x5A;  // the stored CRC
    EXPECT_EQ(dec.DecodeFrame(bytes.data(), size_t(h.frame_bytes), out.data(), 1152), h.samples) << name;
    EXPECT_TRUE(dec.last_frame_concealed()) << name;
    for (int i = 0; i < h.samples; ++i) ASSERT_EQ(out[size_t(i)], 0.0f) << name;
  }
}

// Half rate skips the upper spectrum (requantisation, stereo, reordering, alias
// reduction and IMDCT above subband 16): the output must be exactly what
// decoding the whole spectrum gives. These streams cover short, mixed and
// switching blocks, mid/side and intensity stereo, and the lower rates' bands;
// the Layer II ones stereo, mono and the lower rates' allocation tables.
TEST(FrameDecoderTest, HalfRateShortcutsChangeNothing) {
  for (const char* name : {"l2-fl10", "l2-fl13", "l2-fl16", "l2-test32", "l3-compl", "l3-he_32khz", "l3-he_44khz", "l3-he_48khz", "l3-he_mode", "l3-hecommon",
                           "l3-si", "l3-si_block", "l3-si_huff", "l3-sin1k0db", "l3-test45", "l3-test46"}) {
    const std::vector<uint8_t> bytes = ReadFile(ConformanceDir() + name + ".bit");
    for (bool mono : {false, true}) {
      const double err = HalfRateShortcutError(bytes, mono);
      EXPECT_GE(err, 0.0) << name << " has no frames";
      EXPECT_EQ(err, 0.0) << name << (mono ? " (mono)" : "");
    }
  }
}

}  // namespace
}  // namespace melodeck::decode
