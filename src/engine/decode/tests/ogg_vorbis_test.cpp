// Ogg Vorbis through our decoder beside ffmpeg's decode of the same files, made
// here with oggenc and ffmpeg: samples, exact length, chained links of two
// rates, more than two channels folded to stereo, and seeking.
#include <gtest/gtest.h>

#include <numeric>

#include "engine/decode/ogg_vorbis_decoder.h"
#include "engine/decode/tests/test_util.h"

namespace melodeck::decode {
namespace {

using namespace testing;

// The search starts over after each replacement, so the value must not contain the key, or the
// loop would not end.
std::string Replace(std::string s, const std::string& key, const std::string& value) {
  for (size_t p; (p = s.find(key)) != std::string::npos;) s.replace(p, key.size(), value);
  return s;
}

void RequireTools() {
  for (const char* t : {"sox", "oggenc", "ffmpeg"})
    ASSERT_TRUE(HaveTool(t)) << t << " is missing: the reference tools come from tools/packages.txt";
}

// Each test passes a name of its own, because file names such as src.wav and coded.ogg repeat
// between tests that may run side by side.
std::string CaseDir(const std::string& name) {
  const std::string dir = TmpDir() + "/ogg-" + name;
  std::filesystem::create_directories(dir);
  return dir;
}

// A music-like source: a sweep with tremolo and pink noise, a different tone per channel beyond two.
std::string MakeSource(const std::string& dir, const std::string& name, int rate, int channels, double seconds) {
  const std::string path = dir + "/" + name + ".wav";
  // The sweep ends at two fifths of the rate, safely below the half that sampling allows: 17640 Hz
  // at 44100.
  std::string synth = "sox -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -b 16 " + path +
                      " synth " + std::to_string(seconds) + " sine 100-" + std::to_string(rate * 2 / 5) + " pinknoise";
  // The sweep and the noise serve the first two channels. From the third on, the tones are 640,
  // 810, 980 Hz and so forth, so a fold that takes the wrong channel shows up in the samples.
  for (int c = 2; c < channels; ++c) synth += " sine " + std::to_string(300 + 170 * c);
  synth += " tremolo 5 40 gain -9 2>/dev/null";
  EXPECT_EQ(Shell(synth), 0) << synth;
  return path;
}

// The encoder's own output is thrown away, so its exit status decides, and the filled-in command
// is printed on failure to be run by hand.
std::string Encode(const std::string& command, const std::string& in, const std::string& out) {
  const std::string cmd = Replace(Replace(command, "{in}", in), "{out}", out) + " >/dev/null 2>&1";
  EXPECT_EQ(Shell(cmd), 0) << cmd;
  return out;
}

// ffmpeg's decode as 16-bit samples; filter, when given, is applied to it.
std::vector<int16_t> FfmpegDecode(const std::string& file, const std::string& filter = "") {
  // The filtered decode gets a file name of its own, so it does not replace the plain decode of
  // the same file.
  const std::string raw = file + (filter.empty() ? "" : ".filtered") + ".s16";
  const std::string cmd = "ffmpeg -v error -y -i " + file + (filter.empty() ? "" : " -af '" + filter + "'") +
                          " -f s16le -acodec pcm_s16le " + raw;
  EXPECT_EQ(Shell(cmd), 0) << cmd;
  const std::vector<uint8_t> b = ReadFile(raw);
  std::vector<int16_t> out(b.size() / 2);
  // Joins the low and the high byte: FF FF gives 65535, which as a 16-bit sample is -1.
  for (size_t i = 0; i < out.size(); ++i) out[i] = int16_t(b[2 * i] | b[2 * i + 1] << 8);
  return out;
}

// Checks on the way that the file is recognized as Ogg Vorbis. That has to come before the source
// is moved into the decoder. A failed open is reported with its error and returns null, so callers
// still have to test the pointer.
std::unique_ptr<AudioDecoder> OpenOgg(const std::string& path, DecodeOptions options = {}) {
  auto source = std::make_unique<OwnedMemorySource>(ReadFile(path));
  EXPECT_EQ(SniffContainer(*source), Container::kOggVorbis);
  std::string error;
  auto d = OpenDecoder(std::move(source), Container::kOggVorbis, options, &error);
  EXPECT_TRUE(d) << error;
  return d;
}

// The encoder is a command in which Encode fills {in} and {out}.
struct Case {
  const char* name;
  int rate;
  int channels;
  const char* encoder;
};

// Six channels are absent on purpose: oggenc's 5.1 is refused by the decoder, which the test on
// opening checks.
const Case kCases[] = {
    {"oggenc_q0_44k", 44100, 2, "oggenc -Q -q 0 -o {out} {in}"},
    {"oggenc_q6_48k", 48000, 2, "oggenc -Q -q 6 -o {out} {in}"},
    {"oggenc_q10_96k", 96000, 2, "oggenc -Q -q 10 -o {out} {in}"},
    {"oggenc_q2_22k_mono", 22050, 1, "oggenc -Q -q 2 -o {out} {in}"},
    {"ffmpeg_libvorbis_q4_32k", 32000, 2, "ffmpeg -v error -y -i {in} -c:a libvorbis -q:a 4 {out}"},
    {"ffmpeg_libvorbis_q1_8k_mono", 8000, 1, "ffmpeg -v error -y -i {in} -c:a libvorbis -q:a 1 {out}"},
    {"oggenc_q3_5ch_48k", 48000, 5, "oggenc -Q -q 3 -o {out} {in}"},
    {"oggenc_q3_8ch_48k", 48000, 8, "oggenc -Q -q 3 -o {out} {in}"},
    {"oggenc_q3_3ch_44k", 44100, 3, "oggenc -Q -q 3 -o {out} {in}"},
};

// Our fold to stereo, written as ffmpeg's pan filter over its channel order.
// (1 and 0.7071 per side, scaled by 1 over their sum).
std::string StereoFold(int channels) {
  // The weights of a side add up to one, so the fold cannot exceed full scale: 1 / 1.7071 =
  // 0.5857864 for the side itself and 0.7071 times that, 0.4142136, for the shared third channel.
  if (channels == 3) return "pan=stereo|c0=0.5857864*c0+0.4142136*c2|c1=0.5857864*c1+0.4142136*c2";
  if (channels == 5)
    return "pan=stereo|c0=0.4142136*c0+0.2928932*c2+0.2928932*c3|c1=0.4142136*c1+0.2928932*c2+0.2928932*c4";
  // Three channels are added to each side here, so the scale is 1 / (1 + 3 * 0.7071) = 0.3203772.
  // Channel c3, the LFE in ffmpeg's 7.1 order, goes into neither side.
  if (channels == 8)
    return "pan=stereo|c0=0.3203772*c0+0.2265409*c2+0.2265409*c4+0.2265409*c6"
           "|c1=0.3203772*c1+0.2265409*c2+0.2265409*c5+0.2265409*c7";
  return "";
}

class OggVorbisReference : public ::testing::TestWithParam<Case> {};

TEST_P(OggVorbisReference, MatchesFfmpegWithExactLength) {
  RequireTools();
  const Case& c = GetParam();
  const std::string dir = CaseDir(c.name);
  const double seconds = 2.3;
  const std::string src = MakeSource(dir, "src", c.rate, c.channels, seconds);
  const std::string ogg = Encode(c.encoder, src, dir + "/coded.ogg");
  auto d = OpenOgg(ogg);
  ASSERT_TRUE(d);
  // Mono stays mono; everything wider comes out as stereo.
  const int out_channels = c.channels == 1 ? 1 : 2;
  EXPECT_EQ(d->Info().sample_rate, c.rate);
  EXPECT_EQ(d->Info().channels, out_channels);
  EXPECT_TRUE(d->Info().length_exact);
  // Rounded, not truncated, because 2.3 has no exact binary form and a product just below a whole
  // number would lose a frame.
  const int64_t source_frames = int64_t(std::llround(seconds * c.rate));
  EXPECT_EQ(d->Info().length_frames, source_frames);

  const std::vector<int16_t> ours = ToPcm16(DecodeAll(*d, 1000));
  // Beyond two channels ffmpeg must apply our fold itself, since its plain output would keep all
  // the channels and could not be compared.
  const std::vector<int16_t> theirs = FfmpegDecode(ogg, c.channels > 2 ? StereoFold(c.channels) : "");
  EXPECT_EQ(ours.size(), size_t(source_frames) * size_t(out_channels));
  EXPECT_EQ(ours.size(), theirs.size());
  const Diff diff = Compare(ours, theirs);
  // Two correct Vorbis decoders may round differently, so the samples need not be identical; the
  // average error may be one 16-bit step. The next check ensures that this was measured over the
  // whole decode.
  EXPECT_LE(diff.rms, 1.0) << "max " << diff.max;
  EXPECT_EQ(diff.compared, ours.size());
}

INSTANTIATE_TEST_SUITE_P(Files, OggVorbisReference, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(OggVorbisChained, TwoRatesFollowOneAnotherWithAFormatChange) {
  RequireTools();
  const std::string dir = CaseDir("chained");
  const std::string a = Encode("oggenc -Q -q 3 -o {out} {in}", MakeSource(dir, "a", 44100, 2, 1.1), dir + "/a.ogg");
  const std::string b = Encode("oggenc -Q -q 3 -o {out} {in}", MakeSource(dir, "b", 22050, 1, 0.9), dir + "/b.ogg");
  // Ogg allows complete streams to be placed one after the other, so joining the bytes of the two
  // files is all it takes to make a chain.
  std::vector<uint8_t> chained = ReadFile(a);
  const std::vector<uint8_t> second = ReadFile(b);
  chained.insert(chained.end(), second.begin(), second.end());
  WriteFile(dir + "/chained.ogg", chained);

  auto d = OpenOgg(dir + "/chained.ogg");
  ASSERT_TRUE(d);
  // The length adds the frames of both links, each at its own rate: 1.1 seconds at 44100 Hz are
  // 48510, and 0.9 seconds at 22050 Hz are 19845.
  EXPECT_EQ(d->Info().length_frames, 48510 + 19845);
  EXPECT_EQ(d->Info().sample_rate, 44100);
  EXPECT_EQ(d->Info().channels, 2);

  std::vector<float> first, then;
  std::vector<float> buf(2 * 4096);
  bool changed = false;
  for (;;) {
    // The format is read before the call because the decoder may have moved on to the next link
    // once the call returns. Read afterwards, it could describe the wrong samples.
    const int channels = d->Info().channels, rate = d->Info().sample_rate;
    const size_t n = d->Decode(buf.data(), 4096);
    if (n == 0) break;
    // A call never mixes formats: it is all of the link that Info() named before it.
    if (rate == 22050) {
      changed = true;
      ASSERT_EQ(channels, 1);
    } else {
      ASSERT_FALSE(changed) << "the first link came back after the second";
    }
    (changed ? then : first).insert((changed ? then : first).end(), buf.begin(), buf.begin() + std::ptrdiff_t(n * size_t(channels)));
  }
  EXPECT_TRUE(changed);
  // Each link is compared with ffmpeg's decode of its separate file, so ffmpeg does not have to
  // deal with the change of format.
  const Diff da = Compare(ToPcm16(first), FfmpegDecode(a));
  const Diff db = Compare(ToPcm16(then), FfmpegDecode(b));
  EXPECT_EQ(first.size(), 48510u * 2);
  EXPECT_EQ(then.size(), 19845u);
  EXPECT_LE(da.rms, 1.0);
  EXPECT_LE(db.rms, 1.0);

  // Seeking into the second link gives its format and its samples.
  ASSERT_TRUE(d->Seek(48510 + 1000));
  EXPECT_EQ(d->Info().sample_rate, 22050);
  const size_t n = d->Decode(buf.data(), 500);
  ASSERT_EQ(n, 500u);
  // Positions run on across the links, so 48510 + 1000 is frame 1000 of the second. That link is
  // mono, which makes the frame number the index into its samples.
  for (size_t i = 0; i < n; ++i) ASSERT_EQ(buf[i], then[1000 + i]) << i;
}

TEST(OggVorbisSeek, EveryTargetGivesTheSameSamplesAsAFullDecode) {
  RequireTools();
  const std::string dir = CaseDir("seek");
  const std::string ogg = Encode("oggenc -Q -q 4 -o {out} {in}", MakeSource(dir, "src", 44100, 2, 3.0), dir + "/coded.ogg");
  auto d = OpenOgg(ogg);
  ASSERT_TRUE(d);
  // This continuous decode is the yardstick for the seeks. It leaves the decoder at its end, so
  // the first target is already a jump backwards.
  const std::vector<float> full = DecodeAll(*d, 777);
  const int64_t length = d->Info().length_frames;
  ASSERT_EQ(int64_t(full.size() / 2), length);
  struct Target {
    const char* label;
    int64_t frame;
  };
  const Target targets[] = {
      {"start", 0},          {"inside the first block", 100}, {"short block edge", 128},
      {"long block edge", 1024}, {"page-sized step", 4096},   {"middle", length / 2 + 17},
      {"back again", 3},     {"last sample", length - 1},      {"the end", length},
      {"past the end", length + 5000},
  };
  std::vector<float> buf(2 * 3000);
  for (const Target& t : targets) {
    ASSERT_TRUE(d->Seek(t.frame)) << t.label;
    const size_t n = d->Decode(buf.data(), 3000);
    // The difference stays signed, since a target past the end makes it negative: -5000 is clamped
    // to 0 frames. The last sample gives 1, and targets further from the end give the full 3000.
    const size_t expected = size_t(std::clamp<int64_t>(length - t.frame, 0, 3000));
    ASSERT_EQ(n, expected) << t.label;
    for (size_t i = 0; i < 2 * n; ++i)
      ASSERT_NEAR(buf[i], full[size_t(2 * t.frame) + i], 1e-6) << t.label << " sample " << i;
  }
  EXPECT_FALSE(d->Seek(-1));
}

TEST(OggVorbisOpen, RefusesWhatIsNoVorbisAndMonoFoldsStereo) {
  RequireTools();
  const std::string dir = CaseDir("open");
  const std::string ogg = Encode("oggenc -Q -q 2 -o {out} {in}", MakeSource(dir, "src", 44100, 2, 3.0), dir + "/coded.ogg");
  std::vector<uint8_t> bytes = ReadFile(ogg);

  DecodeOptions mono;
  mono.mono = true;
  auto stereo_decoder = OpenOgg(ogg);
  auto mono_decoder = OpenOgg(ogg, mono);
  ASSERT_TRUE(stereo_decoder && mono_decoder);
  EXPECT_EQ(mono_decoder->Info().channels, 1);
  const std::vector<float> s = DecodeAll(*stereo_decoder), m = DecodeAll(*mono_decoder);
  ASSERT_EQ(m.size() * 2, s.size());
  // Mono is the mean of the two sides. Both decoders start at frame 0, so index i means the same
  // frame in both; every 97th is compared.
  for (size_t i = 0; i < m.size(); i += 97) ASSERT_FLOAT_EQ(m[i], 0.5f * (s[2 * i] + s[2 * i + 1]));

  struct Bad {
    const char* label;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> damaged_header = bytes;
  damaged_header[40] ^= 0xFF;  // inside the identification packet: its page's checksum fails
  // The first page takes 58 bytes: a 27-byte header, one length byte and the 30-byte
  // identification packet. Cutting at 60 leaves that page whole and the other Vorbis headers out.
  std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + 60);
  const Bad bad[] = {
      {"empty", {}},
      {"not Ogg", std::vector<uint8_t>(5000, 0x55)},
      {"damaged first page", damaged_header},
      {"only the first page", truncated},
  };
  for (const Bad& b : bad) {
    std::string error;
    EXPECT_FALSE(OpenBytes(b.bytes, Container::kOggVorbis, {}, &error)) << b.label;
    EXPECT_FALSE(error.empty()) << b.label;
  }

  // 5.1 from the reference encoder keeps its LFE channel in a mapping of its own,
  // which the Vorbis library decodes into noise at full scale: refused, named.
  const std::string surround =
      Encode("oggenc -Q -q 3 -o {out} {in}", MakeSource(dir, "six", 48000, 6, 0.5), dir + "/surround.ogg");
  std::string surround_error;
  EXPECT_FALSE(OpenBytes(ReadFile(surround), Container::kOggVorbis, {}, &surround_error));
  // The message has to name 5.1, so that a refusal for some other reason does not pass.
  EXPECT_NE(surround_error.find("5.1"), std::string::npos) << surround_error;

  // A comment header whose count or vendor length runs past its packet (its page's
  // checksum made right): the library would allocate what they say first.
  const size_t second_page = 27 + bytes[26] + std::accumulate(bytes.begin() + 27, bytes.begin() + 27 + bytes[26], 0u);
  const size_t comments = second_page + 27 + bytes[second_page + 26];
  const auto le32 = [&](size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24;
  };
  // The comment packet begins with a type byte and the word vorbis, 7 bytes together. The vendor
  // length follows in 4 bytes, then the vendor text, and after it the count.
  const size_t vendor_field = comments + 7, count_field = comments + 11 + le32(comments + 7);
  // Returns a copy of the file with one field overwritten and the second page's checksum
  // recomputed. Without a valid checksum the page would be rejected before the field is looked at.
  // The field must lie in that second page.
  const auto with_field = [&](size_t at, uint32_t value) {
    std::vector<uint8_t> edited = bytes;
    for (int i = 0; i < 4; ++i) edited[at + size_t(i)] = uint8_t(value >> (8 * i));
    size_t page_size = 27 + edited[second_page + 26];
    for (size_t i = 0; i < edited[second_page + 26]; ++i) page_size += edited[second_page + 27 + i];
    // Ogg computes the checksum with its own four bytes set to zero, so they must be cleared
    // before the loop.
    std::fill_n(edited.begin() + std::ptrdiff_t(second_page + 22), 4, 0);
    uint32_t crc = 0;
    for (size_t i = 0; i < page_size; ++i) {
      // The Ogg checksum feeds the highest bit first, starts at zero and has no final inversion,
      // unlike the common zip CRC-32 with the same polynomial.
      crc ^= uint32_t(edited[second_page + i]) << 24;
      for (int b = 0; b < 8; ++b) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    for (int i = 0; i < 4; ++i) edited[second_page + 22 + size_t(i)] = uint8_t(crc >> (8 * i));
    return edited;
  };
  // The control for the cases below: writing back the same count must still open. That shows the
  // checksum code is right, so the refusals come from the changed values.
  EXPECT_TRUE(OpenBytes(with_field(count_field, le32(count_field)), Container::kOggVorbis)) << "the page relaid as it was";
  // The count is tried at the largest signed 32-bit value and with all bits set, which reads as -1
  // when taken as signed. The vendor length claims more than a gigabyte.
  for (const auto& [at, value] : {std::pair<size_t, uint32_t>{vendor_field, 0x58000000u},
                                  {count_field, 0x7FFFFFFFu},
                                  {count_field, 0xFFFFFFFFu}}) {
    std::string error;
    EXPECT_FALSE(OpenBytes(with_field(at, value), Container::kOggVorbis, {}, &error)) << at << " " << value;
    EXPECT_FALSE(error.empty());
  }

  // Cut in the middle: what is there plays, and ends cleanly.
  std::vector<uint8_t> half(bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() / 2));
  auto d = OpenBytes(half, Container::kOggVorbis);
  ASSERT_TRUE(d);
  const std::vector<float> part = DecodeAll(*d);
  // The amount is left open because it depends on where the cut falls within a page. Some sound
  // must come out, and less than the full stereo decode made above.
  EXPECT_GT(part.size(), 0u);
  EXPECT_LT(part.size(), s.size());
}

}  // namespace
}  // namespace melodeck::decode
