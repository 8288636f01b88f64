// Decodes the MPEG conformance bitstreams and compares them with their
// reference output: no sample more than 1 LSB off, RMS below 0.15 LSB.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "engine/decode/tests/test_util.h"

namespace melodeck::decode {
namespace {

using namespace testing;

struct Decoded {
  std::vector<int16_t> pcm;
  int channels = 0;
  int samples_per_frame = 0;
};

// When the stream does not open, *ok is false and the result keeps its zero channel and frame
// counts, so callers must check *ok before using it.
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

// The parameter is a stream's file name without its extension: ".bit" is the input and ".pcm" the
// reference.
class ConformanceTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ConformanceTest, MatchesReferenceWithinOneLsb) {
  // Nothing is put between the two parts, so ConformanceDir() has to end with a path separator.
  const std::string base = ConformanceDir() + GetParam();
  bool ok = false;
  const Decoded dec = DecodeFile(base + ".bit", &ok);
  ASSERT_TRUE(ok) << GetParam();
  const std::vector<uint8_t> raw = ReadFile(base + ".pcm");
  std::vector<int16_t> ref(raw.size() / 2);
  // The reference is 16-bit little-endian, put together from bytes so that the host's byte order
  // does not matter: 0x34, 0x12 gives 0x1234, and 0xFF, 0xFF gives -1.
  for (size_t i = 0; i < ref.size(); ++i) ref[i] = int16_t(raw[2 * i] | raw[2 * i + 1] << 8);
  // An empty reference would leave nothing to compare, so it stops the test here.
  ASSERT_FALSE(ref.empty());
  // Allow a start delay of whole frames either way.
  Diff best;
  // Larger than any real RMS, so the first shift with enough overlap replaces it. If no shift
  // qualifies it stays, and the RMS check below fails.
  best.rms = 1e30;
  long best_shift = 0;
  // Counted in values over all channels: a stereo frame of 1152 samples is 2304 values. Shifting
  // by whole frames keeps each channel lined up with itself.
  const long frame = long(dec.samples_per_frame) * dec.channels;
  for (long k = -3; k <= 3; ++k) {
    const Diff d = Compare(dec.pcm, ref, k * frame);
    // A shift that compares less than half of the shorter side is ignored, since a short quiet
    // stretch could match well by chance and win.
    if (d.compared < std::min(ref.size(), dec.pcm.size()) / 2) continue;
    // Strictly less, so on equal RMS the earliest shift tried is kept.
    if (d.rms < best.rms) {
      best = d;
      best_shift = k;
    }
  }
  // Recorded before the checks, so the figures are in the test report whether the stream passes or
  // fails.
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
      // GoogleTest accepts only letters, digits and underscores in test names, so "l3-he_free"
      // becomes "l3_he_free". The parameter itself keeps its hyphen, as it is needed for the file
      // name.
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
  // Bytes to 16-bit values, over all channels, the same unit as out.size() below.
  const size_t ref_values = ReadFile(base + ".pcm").size() / 2;
  if (!d) {
    // Refusing to open a stream is accepted only when its reference holds no samples either.
    EXPECT_EQ(ref_values, 0u) << GetParam() << ": " << error;
    return;
  }
  const std::vector<float> out = DecodeAll(*d, 333);
  // ASSERT stops at the first bad value, where EXPECT could report thousands for one broken
  // stream.
  for (float v : out) {
    ASSERT_TRUE(std::isfinite(v));
    ASSERT_LT(std::fabs(v), 4.0f);
  }
  // The tolerance is a tenth of the reference plus 2304 values, one stereo frame of 1152 samples.
  // For 100000 reference values that is 12304 either way; the fixed part keeps very short streams
  // from failing over a single frame.
  EXPECT_NEAR(double(out.size()), double(ref_values), double(ref_values) * 0.1 + 2304) << GetParam();
}

// These names contain no hyphens, but without a name generator GoogleTest numbers the tests; the
// messages carry the stream's name.
INSTANTIATE_TEST_SUITE_P(
    Streams, IllegalStreamTest,
    ::testing::Values("ILL2_center2", "ILL2_dual", "ILL2_dynx22", "ILL2_dynx31", "ILL2_dynx32", "ILL2_ext_switching",
                      "ILL2_layer1", "ILL2_layer3", "ILL2_mono", "ILL2_multilingual", "ILL2_overalloc1",
                      "ILL2_overalloc2", "ILL2_prediction", "ILL2_samples", "ILL2_scf63", "ILL2_tca21", "ILL2_tca30",
                      "ILL2_tca30_PC", "ILL2_tca31_PC", "ILL2_tca31_mtx0", "ILL2_tca31_mtx2", "ILL2_tca32_PC",
                      "ILL2_wrongcrc", "ILL4_ext_id1", "ILL4_sync", "ILL4_wrong_length1", "ILL4_wrong_length2",
                      "ILL4_wrongcrc"));

// Every conformance and damaged stream decodes to the same floats, bit for bit, in
// every build: the 64-bit one these digests were taken from, the 32-bit one, the one
// without SSE2 and the Windows one. Digest: FNV-1a over the output's bytes.
uint64_t OutputDigest(const std::string& path, bool half_rate) {
  DecodeOptions options;
  options.half_rate = half_rate;
  std::string error;
  auto d = OpenDecoder(FileByteSource::Open(path), Container::kMpeg, options, &error);
  // Zero marks a stream that does not open, as the table expects for ILL2_overalloc2. A stream
  // that opens but gives no samples returns the starting value of h instead, so the two cases stay
  // apart.
  if (!d) return 0;
  uint64_t h = 14695981039346656037ull;
  for (float v : DecodeAll(*d, 1000)) {
    uint32_t bits;
    // Takes the float's exact bit pattern, so even +0 and -0 give different digests.
    std::memcpy(&bits, &v, 4);
    // Low byte first by shifting, whatever the host's byte order: 1.0f is 0x3F800000 and goes in
    // as 00, 00, 80, 3F.
    for (int i = 0; i < 4; ++i) {
      // FNV-1a does the XOR before the multiplication; the other order would change every digest
      // in the table.
      h ^= (bits >> (8 * i)) & 0xFF;
      h *= 1099511628211ull;
    }
  }
  return h;
}

struct OutputDigests {
  const char* stream;
  uint64_t full_rate, half_rate;
};
// The digest covers sample values only, not the rate or channel count, so different streams may
// share one: l3-he_32khz and l3-he_48khz have the same pair. Any change to the decoder's
// arithmetic that alters rounding, such as reordering additions, shows up here.
const OutputDigests kOutputDigests[] = {
    {"l1-fl1", 0x1e1ea9574df68c3eull, 0x943a7925e6739188ull},
    {"l1-fl2", 0xa6bbfbda75daf2ffull, 0x4b0b719f0105d684ull},
    {"l1-fl3", 0x319df5fd6dc40be4ull, 0x4d8e0371a2e5d144ull},
    {"l1-fl4", 0x300b4c1047cff291ull, 0x66c46069b305a7dcull},
    {"l1-fl5", 0xcb469f5f855f6a7bull, 0x198838cfbf9bcf7eull},
    {"l1-fl6", 0xabdf374655571bd7ull, 0x3e4a019eb3a0ade1ull},
    {"l1-fl7", 0x5ff946bb1e517519ull, 0xd6c96bfbcfa6d7e9ull},
    {"l1-fl8", 0x054fa500b058264eull, 0xb79a36eeb0d2e7eeull},
    {"l2-fl10", 0xb3766c36a3298915ull, 0xdcad592f6848705cull},
    {"l2-fl11", 0xb4fd882e51d6ef48ull, 0x9a98f0dd350a5730ull},
    {"l2-fl12", 0x3f6ce436d5d7c9d3ull, 0xe08c25eb8ed065e2ull},
    {"l2-fl13", 0xa5c143f04038484aull, 0xa9f5fcb073b2d935ull},
    {"l2-fl14", 0x75c7dbee2146e9f8ull, 0x8879af43dd28b2d6ull},
    {"l2-fl15", 0x97238894670859cdull, 0xb3803622e1659301ull},
    {"l2-fl16", 0x8bf7784893b4b9bdull, 0x56d8df87231b9d0dull},
    {"l2-test32", 0xc8553a4714f4ebe0ull, 0x63da386c5df38bf8ull},
    {"l3-compl", 0xf946629dc4229c28ull, 0x86aa2374cb7bce74ull},
    {"l3-he_32khz", 0x2f9a73af21ee5993ull, 0x46e6d0d74bf583bbull},
    {"l3-he_44khz", 0xe3edc9a5fe104283ull, 0x21202802fd5beddbull},
    {"l3-he_48khz", 0x2f9a73af21ee5993ull, 0x46e6d0d74bf583bbull},
    {"l3-he_free", 0xdeed5c0725ca5924ull, 0x4bbc32c1bbcbc20full},
    {"l3-he_mode", 0x66827c1a864ab254ull, 0x9ee6317e74b5d5e9ull},
    {"l3-hecommon", 0x6914e99852dc445cull, 0x5291662eabcb45f7ull},
    {"l3-si", 0x22590a3118d2dea6ull, 0x81b0432613438051ull},
    {"l3-si_block", 0xee1c1fa0c68829bcull, 0x8a620a3390c4b57full},
    {"l3-si_huff", 0x245003e400a06ed3ull, 0xf77d1124a2b2d1b4ull},
    {"l3-sin1k0db", 0xc71a51901bba2d94ull, 0xb491d47f6eafea83ull},
    {"l3-test45", 0xfb61f29100e6ea7full, 0xc4d34c8c0c6cc63cull},
    {"l3-test46", 0x6943102d83cba0abull, 0xc2234240a517ea3full},
    {"ILL2_center2", 0x0b6653b0430c1c0bull, 0x1fd9c930254d70a1ull},
    {"ILL2_dual", 0x0b6653b0430c1c0bull, 0x1fd9c930254d70a1ull},
    {"ILL2_dynx22", 0xd2e375f8e56dbc4full, 0xd168bd98d8bb8f5dull},
    {"ILL2_dynx31", 0x43a18d3d47b2ce78ull, 0x6e90f5e997a327ffull},
    {"ILL2_dynx32", 0x249cd1805f20277eull, 0xde282bdc2539f90dull},
    {"ILL2_ext_switching", 0x1dead9c3a8691de9ull, 0x4f12b90601d2f57dull},
    {"ILL2_layer1", 0xcc3261890468f6a1ull, 0x2e41d5a481f349a7ull},
    {"ILL2_layer3", 0x4844b59decc87644ull, 0xf5bb41f53cd25713ull},
    {"ILL2_mono", 0x28b5b1d458a1e52cull, 0x857c714abdd0d8feull},
    {"ILL2_multilingual", 0xdb1dee47727034a6ull, 0x2ba6cd5787cdd51eull},
    {"ILL2_overalloc1", 0x36105700e425d64dull, 0x5b44d77a7eaab85cull},
    {"ILL2_overalloc2", 0x0000000000000000ull, 0x0000000000000000ull},
    {"ILL2_prediction", 0x2e2818ab86edfaa5ull, 0x30d11671f240d5f1ull},
    {"ILL2_samples", 0x0b6653b0430c1c0bull, 0x1fd9c930254d70a1ull},
    {"ILL2_scf63", 0x0b6653b0430c1c0bull, 0x1fd9c930254d70a1ull},
    {"ILL2_tca21", 0xb07d4568dee14509ull, 0x8a88fffa2b7eac00ull},
    {"ILL2_tca30", 0xb07d4568dee14509ull, 0x8a88fffa2b7eac00ull},
    {"ILL2_tca30_PC", 0xc5c886b7792ddccbull, 0x6354b01944a25295ull},
    {"ILL2_tca31_PC", 0xd15d91feff5dc210ull, 0xc5a9aa9a72e81a68ull},
    {"ILL2_tca31_mtx0", 0xda1ccd84fb8758feull, 0x80c145d78942a9a5ull},
    {"ILL2_tca31_mtx2", 0xe1352d1358664f25ull, 0xef49194b196f8563ull},
    {"ILL2_tca32_PC", 0xf39fad2342c71f7eull, 0xecaee44101361e9bull},
    {"ILL2_wrongcrc", 0x0b6653b0430c1c0bull, 0x1fd9c930254d70a1ull},
    {"ILL4_ext_id1", 0x0b6653b0430c1c0bull, 0x1fd9c930254d70a1ull},
    {"ILL4_sync", 0x7a100ba3ea11e294ull, 0xd3b8b03c51bcf48bull},
    {"ILL4_wrong_length1", 0xf8d4c8e15bcd4479ull, 0x8e98f1f68cf87835ull},
    {"ILL4_wrong_length2", 0x14964d5eca53d065ull, 0xa614a64af517e201ull},
    {"ILL4_wrongcrc", 0x7a100ba3ea11e294ull, 0xd3b8b03c51bcf48bull},
};

TEST(DecodedOutputTest, IsBitIdenticalInEveryBuild) {
  for (const OutputDigests& want : kOutputDigests) {
    const std::string path = ConformanceDir() + want.stream + ".bit";
    const uint64_t full = OutputDigest(path, false), half = OutputDigest(path, true);
    // Printed in the syntax of the table above, so the lines can be pasted there after an intended
    // change of output.
    std::printf("    {\"%s\", 0x%016llxull, 0x%016llxull},\n", want.stream, (unsigned long long)full,
                (unsigned long long)half);
    // EXPECT lets the loop go on, so one run shows every stream that differs and at which rate.
    EXPECT_EQ(full, want.full_rate) << want.stream;
    EXPECT_EQ(half, want.half_rate) << want.stream << " at half rate";
  }
}

// A frame whose CRC does not match is concealed (silence), not played as noise.
TEST(FrameDecoderTest, WrongCrcIsConcealed) {
  for (const char* name : {"l1-fl1", "l2-fl10"}) {
    std::vector<uint8_t> bytes = ReadFile(ConformanceDir() + name + ".bit");
    MpegHeader h;
    // The file has to begin directly with a frame header, as no search for one is made.
    ASSERT_TRUE(ParseMpegHeader(ReadBe32(bytes.data()), &h)) << name;
    // Without a CRC in the frame, byte 4 would belong to the data after the header, and changing
    // it below would test something else.
    ASSERT_TRUE(h.crc) << name;
    // Filled with 1.0 so that the check for silence cannot pass on a buffer the decoder left
    // untouched.
    std::vector<float> out(2 * 1152, 1.0f);
    MpegFrameDecoder dec;
    // The intact frame goes first, to show that concealment in the second run comes from the
    // altered CRC alone.
    EXPECT_EQ(dec.DecodeFrame(bytes.data(), size_t(h.frame_bytes), out.data(), 1152), h.samples) << name;
    EXPECT_FALSE(dec.last_frame_concealed()) << name;
    // The same decoder is used again and the output must be exactly zero, so nothing of the intact
    // frame may carry over into it.
    dec.Reset();
    // The CRC follows the four header bytes. XOR with a nonzero value is sure to change it, while
    // the header and audio data stay as they were.
    bytes[4] ^= 0x5A;  // the stored CRC
    // A concealed frame still reports its full sample count, which keeps the stream's timing.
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
    // Each stream is run with the mono flag off and on, so the shortcuts are checked for both.
    for (bool mono : {false, true}) {
      const double err = HalfRateShortcutError(bytes, mono);
      // A negative result means no frame was compared, which must not count as a match.
      EXPECT_GE(err, 0.0) << name << " has no frames";
      // Compared with exactly zero, with no tolerance: work that is skipped must have no effect on
      // the output, not just a small one.
      EXPECT_EQ(err, 0.0) << name << (mono ? " (mono)" : "");
    }
  }
}

}  // namespace
}  // namespace melodeck::decode
