// The FLAC decoder: the shared set of conformance files against the MD5 their
// encoders stored, files made here by flac checked against their own source
// samples (hi-res rates, eight channels, big metadata, damage, truncation, junk),
// and seeking against a full decode.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/decode/flac_stream.h"
#include "engine/decode/tests/test_util.h"
#include "engine/decode/tool/decode_to_wav.h"

namespace melodeck::decode {
namespace {

using namespace testing;

std::string SubsetDir() { return std::string(MELODECK_SHARED_DIR) + "/flac-test-files/subset"; }

// With the error code passed in, a folder that cannot be opened gives an empty list instead of an
// exception. This runs while the parameterized tests are being set up, before a test body could
// report the failure.
std::vector<std::string> SubsetFiles() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(SubsetDir(), ec))
    if (e.path().extension() == ".flac") names.push_back(e.path().filename().string());
  // Directory iteration has no defined order, so sorting keeps the order of the tests the same
  // from run to run.
  std::sort(names.begin(), names.end());
  return names;
}

// The container is given as FLAC outright, so no detection takes part here. The bytes are taken by
// value, and a caller that needs its vector again simply passes a copy.
std::unique_ptr<AudioDecoder> OpenFlac(std::vector<uint8_t> bytes, std::string* error = nullptr,
                                       DecodeOptions options = {}) {
  return OpenBytes(std::move(bytes), Container::kFlac, options, error);
}

// Reads from the decoder's current position to its end, so after a full decode the caller must
// seek before using it again. The result is interleaved. The default chunk of 3001 frames matches
// no block size used here, which makes calls stop and resume inside blocks.
std::vector<int32_t> DecodeNativeAll(AudioDecoder& d, size_t chunk = 3001) {
  // DecodeNative delivers the channels of the source, while Info().channels counts those of the
  // float path, which is at most two. Sizing the buffer by the latter would be too small for eight
  // channels.
  const size_t channels = size_t(d.Info().source_channels);
  std::vector<int32_t> all, buf(chunk * channels);
  for (size_t n; (n = d.DecodeNative(buf.data(), chunk)) != 0;)
    all.insert(all.end(), buf.begin(), buf.begin() + std::ptrdiff_t(n * channels));
  return all;
}

// Reads n bytes as a big endian number; n may be at most 4, or the first bytes are shifted out.
// The bytes 01 02 03 give 0x010203.
uint32_t Be(const uint8_t* p, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

struct StreamInfoBlock {
  int64_t total = 0;
  std::string md5_hex;  // empty when not set
};

// Reads the header independently of the decoder under test, so that the expected values do not
// come from the code being checked. If the block is not there in full, the result keeps a total of
// 0 and an empty MD5, and the caller skips both comparisons.
StreamInfoBlock ReadStreamInfo(const std::vector<uint8_t>& f) {
  StreamInfoBlock s;
  const auto at = std::search(f.begin(), f.end(), std::begin("fLaC"), std::begin("fLaC") + 4);
  // Skips the four marker bytes and the four-byte header of the first metadata block, which FLAC
  // requires to be STREAMINFO. Its body is 34 bytes long.
  const size_t p = size_t(at - f.begin()) + 8;
  if (at == f.end() || p + 34 > f.size()) return s;
  // The total is a 36-bit number: the low four bits of byte 13 are its top, the next four bytes
  // the rest. A nibble of 1 followed by four zero bytes means 4294967296 frames, hence the
  // widening before the shift.
  s.total = (int64_t(f[p + 13] & 15) << 32) | Be(&f[p + 14], 4);
  bool zero = true;
  char hex[33] = {};
  for (int i = 0; i < 16; ++i) {
    zero = zero && f[p + 18 + size_t(i)] == 0;
    // Each call writes two digits and a terminator, and the next one overwrites that terminator.
    // The last starts at index 30 and ends at 32, which is why the buffer holds 33.
    std::snprintf(hex + 2 * i, 3, "%02x", f[p + 18 + size_t(i)]);
  }
  // Sixteen zero bytes are FLAC's way of saying that the encoder stored no MD5, so they must not
  // be compared as a real one.
  if (!zero) s.md5_hex = hex;
  return s;
}

// Lets the md5sum tool compute the digest and keeps the 32 hex digits its output starts with. If
// the tool cannot be started or prints less, the result is empty and differs from a stored digest.
std::string Md5Hex(const std::vector<uint8_t>& bytes) {
  // One file per process: CTest runs the cases of this program side by side.
  const std::string path = TmpDir() + "/flac_md5_input_" + std::to_string(getpid()) + ".raw";
  WriteFile(path, bytes);
  std::FILE* p = popen(("md5sum '" + path + "'").c_str(), "r");
  char hex[33] = {};
  if (p) {
    if (std::fread(hex, 1, 32, p) != 32) hex[0] = 0;
    pclose(p);
  }
  std::filesystem::remove(path);
  return hex;
}

// What the encoder's MD5 covers, from the WAV the tool writes: each sample
// little endian in whole bytes, neither shifted up nor offset as WAV stores them.
std::vector<uint8_t> Md5InputFromWav(const std::vector<uint8_t>& wav, int* channels, int64_t* frames) {
  // The tag 0xFFFE marks the extensible format, whose header is 24 bytes longer and names the
  // valid bits separately from the container bits. The fixed offsets rely on the data chunk
  // following the format chunk directly: 12 + 8 + 40 + 8 = 68 bytes, or 12 + 8 + 16 + 8 = 44.
  const int tag = wav[20] | wav[21] << 8;
  *channels = wav[22] | wav[23] << 8;
  const int container = wav[34] | wav[35] << 8;
  const int valid = tag == 0xFFFE ? (wav[38] | wav[39] << 8) : container;
  const size_t header = tag == 0xFFFE ? 68 : 44;
  // WAV keeps narrow samples at the top of their container, so the shift is the number of padding
  // bits below them: 4 for 20-bit samples in 24 bits, 0 when the widths are equal.
  const int bytes = container / 8, shift = container - valid;
  std::vector<uint8_t> out;
  out.reserve(wav.size() - header);
  for (size_t i = header; i + size_t(bytes) <= wav.size(); i += size_t(bytes)) {
    uint32_t v = 0;
    for (int b = 0; b < bytes; ++b) v |= uint32_t(wav[i + size_t(b)]) << (8 * b);
    // WAV stores 8-bit samples with an offset of 128. Flipping the top bit turns them into two's
    // complement: 0x80 becomes 0 and 0x7F becomes 0xFF, which is -1.
    if (bytes == 1) v ^= 0x80;
    // The left shift brings the sign bit to bit 31, then the arithmetic right shift extends it and
    // drops the padding in one go. A 12-bit -1 stored as 0xFFF0 becomes 0xFFF00000 and, shifted
    // right by 20, -1 again.
    const int32_t s = int32_t(v << (32 - container)) >> (32 - container + shift);
    for (int b = 0; b < bytes; ++b) out.push_back(uint8_t(uint32_t(s) >> (8 * b)));
  }
  *frames = int64_t(out.size()) / (bytes * *channels);
  return out;
}

// Carries a file name as its parameter, so each file of the set passes or fails as a test of its
// own.
class FlacSubsetTest : public ::testing::TestWithParam<std::string> {};

TEST_P(FlacSubsetTest, DecodesToTheStoredMd5AndLength) {
  const std::vector<uint8_t> file = ReadFile(SubsetDir() + "/" + GetParam());
  ASSERT_FALSE(file.empty());
  const StreamInfoBlock si = ReadStreamInfo(file);
  std::string error;
  auto d = OpenFlac(file, &error);
  ASSERT_TRUE(d) << error;
  EXPECT_TRUE(d->Info().length_exact);
  // A stored total of 0 means the encoder did not know the length. The decoder's own figure is
  // then checked only against the number of frames decoded, further down.
  if (si.total > 0) {
    EXPECT_EQ(d->Info().length_frames, si.total);
  }
  MemoryWavSink sink(size_t(1) << 28);
  ASSERT_TRUE(DecodeNativeToWav(*d, sink));
  int channels = 0;
  int64_t frames = 0;
  const std::vector<uint8_t> md5_input = Md5InputFromWav(sink.bytes(), &channels, &frames);
  EXPECT_EQ(channels, d->Info().source_channels);
  EXPECT_EQ(frames, d->Info().length_frames);
  if (!si.md5_hex.empty()) {
    EXPECT_EQ(Md5Hex(md5_input), si.md5_hex);
  }
}

INSTANTIATE_TEST_SUITE_P(Subset, FlacSubsetTest, ::testing::ValuesIn(SubsetFiles()),
                         [](const ::testing::TestParamInfo<std::string>& p) {
                           // Test names may hold only letters and digits and must be unique, which
                           // the full file names are not fit for. A name beginning with "25 - "
                           // gives File25, so two files must not share their first two characters.
                           std::string name = p.param.substr(0, 2);  // the file's number
                           return "File" + name;
                         });

// A missing folder yields an empty list and therefore no parameterized cases. This count makes
// that, or a partly copied set, show up as a failure.
TEST(FlacSubsetTest, TheSetIsThere) { EXPECT_GE(SubsetFiles().size(), 50u); }

// Files made here: sox makes raw source samples, flac encodes them; decoding must
// give the source back exactly.
class FlacMadeTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so a missing tool is reported by
  // name and not as a failed decode.
  void SetUp() override {
    for (const char* t : {"sox", "flac", "metaflac", "convert"})
      if (!HaveTool(t)) FAIL() << t << " is missing: the reference tools come from tools/packages.txt";
    dir_ = TmpDir() + "/flac";
    std::filesystem::create_directories(dir_);
  }

  // Makes a file from seconds of a rising sweep and noise; returns its path and fills source.
  std::string Make(const std::string& name, int rate, int channels, int bits, double seconds,
                   const std::string& flac_options, std::vector<int32_t>* source) {
    // The name becomes part of both paths, so tests and cases that share the folder need different
    // names to keep from overwriting each other's files.
    const std::string raw = dir_ + "/" + name + ".raw", out = dir_ + "/" + name + ".flac";
    const std::string fmt = " -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -b " +
                            std::to_string(bits) + " -e signed-integer -L ";
    EXPECT_EQ(Shell("sox -n" + fmt + raw + " synth " + std::to_string(seconds) +
                    " sine 50-15000 pinknoise gain -3 2>/dev/null"),
              0);
    // Raw samples carry no header, so rate, width, sign and byte order are repeated here and must
    // agree with what sox was told. The checks are non-fatal because a fatal one cannot be used in
    // a function that returns a value.
    EXPECT_EQ(Shell("flac -s -f --force-raw-format --endian=little --sign=signed --channels=" +
                    std::to_string(channels) + " --bps=" + std::to_string(bits) + " --sample-rate=" +
                    std::to_string(rate) + " " + flac_options + " -o " + out + " " + raw),
              0);
    const std::vector<uint8_t> bytes = ReadFile(raw);
    const size_t width = size_t(bits / 8);
    source->clear();
    for (size_t i = 0; i + width <= bytes.size(); i += width) {
      uint32_t v = 0;
      for (size_t b = 0; b < width; ++b) v |= uint32_t(bytes[i + b]) << (8 * b);
      // Extends the sign from the sample's width to 32 bits: the 24-bit bytes FF FF FF are moved
      // up by 8 and back down, giving -1.
      source->push_back(int32_t(v << (32 - bits)) >> (32 - bits));
    }
    return out;
  }

  std::string dir_;
};

TEST_F(FlacMadeTest, HiResRatesAndEightChannelsDecodeToTheirSource) {
  struct Case {
    const char* name;
    int rate, channels, bits;
  };
  const Case cases[] = {
      {"r192k", 192000, 2, 24},
      {"r384k", 384000, 2, 24},
      {"ch8_24bit", 48000, 8, 24},
      {"r8k_mono", 8000, 1, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int32_t> source;
    const std::string path = Make(c.name, c.rate, c.channels, c.bits, 1.5, "", &source);
    auto d = OpenFlac(ReadFile(path));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Info().sample_rate, c.rate);
    EXPECT_EQ(d->Info().bits_per_sample, c.bits);
    // The played channel count is capped at two, while the native decode below still yields all
    // eight.
    EXPECT_EQ(d->Info().channels, std::min(c.channels, 2));
    // The length counts frames and the source holds single samples: 1.5 seconds at 192000 Hz are
    // 288000 frames, or 576000 stereo samples.
    EXPECT_EQ(d->Info().length_frames * c.channels, int64_t(source.size()));
    EXPECT_TRUE(DecodeNativeAll(*d) == source);
    // The tool's WAV holds the same sample bytes as flac's own decode.
    d->Seek(0);
    MemoryWavSink sink(size_t(1) << 27);
    ASSERT_TRUE(DecodeNativeToWav(*d, sink));
    const std::string ref = dir_ + "/" + c.name + ".ref.wav";
    ASSERT_EQ(Shell("flac -s -d -f -o " + ref + " " + path), 0);
    const std::vector<uint8_t> theirs = ReadFile(ref);
    // Cuts off everything up to and including the chunk's tag and its four-byte size, so only
    // sample bytes are compared. The headers may differ elsewhere; the format tag is checked on
    // its own.
    auto data = [](const std::vector<uint8_t>& w) {
      const auto at = std::search(w.begin(), w.end(), std::begin("data"), std::begin("data") + 4);
      return std::vector<uint8_t>(std::min(at + 8, w.end()), w.end());
    };
    EXPECT_TRUE(data(sink.bytes()) == data(theirs));
    EXPECT_EQ(sink.bytes()[20] | sink.bytes()[21] << 8, theirs[20] | theirs[21] << 8);  // format tag
    // The float path to the player: 24-bit samples stay exact, the many channels are mixed to two.
    d->Seek(0);
    const std::vector<float> played = DecodeAll(*d);
    ASSERT_EQ(played.size(), size_t(d->Info().length_frames) * size_t(d->Info().channels));
    if (c.channels <= 2) {
      // Full scale is 2^(bits-1), or 8388608 for 24 bits. Dividing by a power of two loses
      // nothing, and a float's 24-bit significand holds such a sample, so exact equality can be
      // demanded.
      const double scale = double(int64_t(1) << (c.bits - 1));
      size_t exact = 0;
      for (size_t i = 0; i < played.size(); ++i) exact += double(played[i]) * scale == double(source[i]);
      EXPECT_EQ(exact, played.size());
    } else {
      // There is no reference for the mix here, so only its level is tested: above 0.1 it is not
      // silence, and at most 1.0 it has not overflowed from adding channels.
      float peak = 0;
      for (float v : played) peak = std::max(peak, std::abs(v));
      EXPECT_GT(peak, 0.1f);
      EXPECT_LE(peak, 1.0f);
    }
  }
}

TEST_F(FlacMadeTest, MegabytesOfMetadataAndASeekTableAreSkippedByLength) {
  const std::string picture = dir_ + "/big.png";
  // Random noise hardly compresses, so the picture stays megabytes large. The size checks make
  // sure the file really has the big blocks this test is about.
  ASSERT_EQ(Shell("convert -size 1200x1200 xc: +noise Random " + picture + " 2>/dev/null"), 0);
  ASSERT_GT(std::filesystem::file_size(picture), 2u << 20);
  std::vector<int32_t> source;
  const std::string path = Make("metadata", 44100, 2, 16, 2, "--padding=3000000 -S 1s --picture=" + picture, &source);
  const std::vector<uint8_t> file = ReadFile(path);
  ASSERT_GT(file.size(), 6u << 20);
  auto d = OpenFlac(file);
  ASSERT_TRUE(d);
  EXPECT_TRUE(DecodeNativeAll(*d) == source);
}

TEST_F(FlacMadeTest, DamageBecomesSilenceOfItsLengthAndTheRestDecodes) {
  std::vector<int32_t> source;
  const std::string path = Make("damaged", 44100, 2, 16, 3, "-b 4096 --no-padding", &source);
  std::vector<uint8_t> file = ReadFile(path);
  const size_t total_frames = source.size() / 2;
  struct Case {
    const char* name;
    double where;  // fraction of the file
    size_t bytes;  // bytes overwritten
  };
  const Case cases[] = {
      {"one frame's body", 0.5, 40},
      {"across a frame boundary", 0.3, 6000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bad = file;
    const size_t at = size_t(double(bad.size()) * c.where);
    // The XOR with a nonzero value changes every byte it touches, whatever was there, so the
    // damage cannot happen to leave the data as it was.
    for (size_t i = 0; i < c.bytes; ++i) bad[at + i] ^= 0x5A;
    auto d = OpenFlac(bad);
    ASSERT_TRUE(d);
    const std::vector<int32_t> got = DecodeNativeAll(*d);
    ASSERT_EQ(got.size(), source.size()) << "the length stays";
    // Every sample either matches or is silence, the silence is whole blocks, and
    // most of the file matches.
    size_t differing_blocks = 0;
    for (size_t block = 0; block * 4096 < total_frames; ++block) {
      // The last block is short: 132300 frames make 32 full blocks and one of 1228 frames, so the
      // end is clamped to the source.
      const size_t begin = block * 4096 * 2, end = std::min(source.size(), begin + 4096 * 2);
      const bool same = std::equal(got.begin() + std::ptrdiff_t(begin), got.begin() + std::ptrdiff_t(end),
                                   source.begin() + std::ptrdiff_t(begin));
      if (same) continue;
      ++differing_blocks;
      EXPECT_TRUE(std::all_of(got.begin() + std::ptrdiff_t(begin), got.begin() + std::ptrdiff_t(end),
                              [](int32_t v) { return v == 0; }))
          << "block " << block;
    }
    // At least one block must differ, or the damage missed the audio and the case proved nothing.
    // The upper limit shows that the decoder finds its way back to intact frames soon.
    EXPECT_GE(differing_blocks, 1u);
    EXPECT_LE(differing_blocks, 3u);
  }
}

TEST_F(FlacMadeTest, TruncatedJunkPrefixedAndHeaderlessFilesEndCleanly) {
  std::vector<int32_t> source;
  const std::string path = Make("cut", 44100, 2, 16, 2, "-b 4096 --no-padding --no-seektable", &source);
  const std::vector<uint8_t> file = ReadFile(path);
  // The first frame: after the metadata blocks.
  size_t first = 4;
  // Each metadata block starts with a byte whose top bit marks the last one, then a three-byte
  // length. The step also runs after the last block, leaving first at the first audio frame: a
  // 34-byte block at 4 leads to 42.
  for (bool last = false; !last; first += 4 + Be(&file[first + 1], 3)) last = (file[first] & 0x80) != 0;

  {
    SCOPED_TRACE("truncated in the middle of a frame");
    std::vector<uint8_t> cut(file.begin(), file.begin() + std::ptrdiff_t(file.size() * 6 / 10));
    auto d = OpenFlac(cut);
    ASSERT_TRUE(d);
    const std::vector<int32_t> got = DecodeNativeAll(*d);
    EXPECT_LE(got.size(), source.size());
    EXPECT_GE(got.size(), source.size() / 2);
    // Rounds down to whole blocks and leaves out one more, since the last one delivered may be
    // damaged. With 100000 samples, 12 blocks of 8192 are whole and the first 90112 samples are
    // compared.
    const size_t whole = got.size() / (4096 * 2) * 4096 * 2 - 4096 * 2;  // up to the damaged last frame
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + std::ptrdiff_t(whole), source.begin()));
  }
  {
    SCOPED_TRACE("no metadata: starts at a frame header, length found by scanning");
    auto d = OpenFlac(std::vector<uint8_t>(file.begin() + std::ptrdiff_t(first), file.end()));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Info().length_frames * 2, int64_t(source.size()));
    EXPECT_TRUE(DecodeNativeAll(*d) == source);
  }
  {
    SCOPED_TRACE("junk before the marker, and junk before bare frames");
    std::vector<uint8_t> junk(5000);
    // The pattern F8 FF FF repeats the pair FF F8, with which a fixed-block-size frame header
    // begins. The decoder meets a false start every three bytes and must reject them all.
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = uint8_t(i % 3 ? 0xFF : 0xF8);
    for (const size_t from : {size_t(0), first}) {
      std::vector<uint8_t> bytes = junk;
      bytes.insert(bytes.end(), file.begin() + std::ptrdiff_t(from), file.end());
      auto d = OpenFlac(bytes);
      ASSERT_TRUE(d);
      EXPECT_TRUE(DecodeNativeAll(*d) == source);
    }
  }
  {
    SCOPED_TRACE("not FLAC at all");
    std::string error;
    EXPECT_FALSE(OpenFlac(std::vector<uint8_t>(100000, 0x41), &error));
    EXPECT_FALSE(error.empty());
    // Metadata without a single audio frame must be refused too, even though the marker and the
    // stream header are intact.
    EXPECT_FALSE(OpenFlac(std::vector<uint8_t>(file.begin(), file.begin() + std::ptrdiff_t(first)), &error));
  }
}

// Seeking lands on the exact sample, through a seek table or by bisection, with
// fixed and variable block sizes.
TEST_F(FlacMadeTest, SeeksLandOnTheSameSamplesAsAFullDecode) {
  std::vector<int32_t> source;
  struct File {
    const char* name;
    std::string path;
  };
  // Both Make calls fill the same source, which is not used afterwards. The expected samples come
  // from a full decode of each file, so the two files from the shared set can be tested in the
  // same way.
  const File files[] = {
      {"fixed, bisection", Make("seek_plain", 44100, 2, 16, 4, "-b 4096 --no-seektable", &source)},
      {"fixed, seek table", Make("seek_table", 44100, 2, 16, 4, "-b 1152 -S 100x", &source)},
      {"variable blocks", SubsetDir() + "/25 - variable blocksize file created with flake revision 264, "
                                        "modified to create smaller blocks.flac"},
      {"old variable blocks", SubsetDir() + "/27 - old format variable blocksize file created with Flake 0.11.flac"},
  };
  for (const File& f : files) {
    SCOPED_TRACE(f.name);
    auto d = OpenFlac(ReadFile(f.path));
    ASSERT_TRUE(d);
    const size_t channels = size_t(d->Info().source_channels);
    const int64_t length = d->Info().length_frames;
    const std::vector<int32_t> full = DecodeNativeAll(*d);
    ASSERT_EQ(int64_t(full.size()), length * int64_t(channels));
    // The fixed numbers sit on and beside the block edges of the two made files, 1152 and 4096;
    // the others cover the inside, the last frame, the end and a place beyond it.
    const int64_t targets[] = {0, 1, 100, 1151, 1152, 4095, 4096, 4097, length / 3, length / 2 + 17,
                               length - 1, length, length + 1000};
    for (const int64_t t : targets) {
      SCOPED_TRACE(t);
      ASSERT_TRUE(d->Seek(t));
      std::vector<int32_t> got(5000 * channels);
      // DecodeNative returns frames, so the vector shrinks to what was really delivered. Asking
      // for 5000 frames makes the read cross a block edge even with blocks of 4096.
      got.resize(d->DecodeNative(got.data(), 5000) * channels);
      // A target beyond the end is treated as the end: Seek must succeed and the decode must give
      // nothing. For the last frame, exactly one frame is expected.
      const size_t from = size_t(std::min(t, length)) * channels;
      const size_t expect = std::min(full.size() - from, 5000 * channels);
      ASSERT_EQ(got.size(), expect);
      EXPECT_TRUE(std::equal(got.begin(), got.end(), full.begin() + std::ptrdiff_t(from)));
    }
    EXPECT_FALSE(d->Seek(-1));
  }
}

}  // namespace
}  // namespace melodeck::decode
