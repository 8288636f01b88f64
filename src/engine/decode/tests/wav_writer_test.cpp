// The WAV writer and the decoder tool's path to a WAV file: headers that say what
// follows them, whatever the rate or length, and files the reader takes back.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/decode/tests/test_util.h"
#include "engine/decode/tool/decode_to_wav.h"
#include "engine/decode/wav_writer.h"

namespace melodeck::decode {
namespace {

using namespace testing;

// Copies four bytes in host order, so the result matches the header's little-endian fields on a
// little-endian host.
uint32_t Field32(const uint8_t* header, size_t at) {
  uint32_t v;
  std::memcpy(&v, header + at, 4);
  return v;
}

// A 24-bit stereo file whose sample-rate field has been overwritten, as a mutation
// run left it.
std::vector<uint8_t> Wav24WithRateField(uint32_t rate_field) {
  WavFormat format;
  format.bits_per_sample = 24;
  // At six bytes a frame, three for each of two channels, this is 64 frames.
  std::vector<uint8_t> data(6 * 64);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 37);
  const WavHeader header = MakeWavHeader(format, data.size());
  std::vector<uint8_t> file(header.begin(), header.end());
  file.insert(file.end(), data.begin(), data.end());
  // Offset 24 is the sample rate. The byte rate, block size and data length keep their old values,
  // so a refusal by the reader comes from the rate alone.
  std::memcpy(&file[24], &rate_field, 4);
  return file;
}

TEST(WavWriterTest, HeaderFieldsNeverWrap) {
  struct Case {
    const char* name;
    WavFormat format;
    uint64_t data_bytes;
    uint32_t byte_rate, data_field;
  };
  // In the third row 0x7FFFFFFF times 8 bytes a frame passes 32 bits, so the byte rate saturates.
  // The last two rows have 0xFFFFFFFF - 36 = 0xFFFFFFDB bytes of room, which blocks of 4 and of 9
  // both round down by 3 to 0xFFFFFFD8.
  const Case cases[] = {
      {"cd audio", {44100, 2, 16, false}, 1000, 176400, 1000},
      {"float", {48000, 1, 32, true}, 400, 192000, 400},
      {"rate field of a mutated file", {0x7FFFFFFF, 2, 32, true}, 80, 0xFFFFFFFFu, 80},
      {"past what RIFF can say", {44100, 2, 16, false}, uint64_t(1) << 33, 176400, 0xFFFFFFD8u},
      {"odd block, past the end", {8000, 3, 24, false}, ~uint64_t(0), 72000, 0xFFFFFFD8u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WavHeader h = MakeWavHeader(c.format, c.data_bytes);
    EXPECT_EQ(std::memcmp(h.data(), "RIFF", 4), 0);
    EXPECT_EQ(Field32(h.data(), 24), c.format.rate);
    EXPECT_EQ(Field32(h.data(), 28), c.byte_rate);
    EXPECT_EQ(Field32(h.data(), 40), c.data_field);
    // The sum is made in 64 bits, so a RIFF size that had wrapped could not match it by wrapping
    // the same way.
    EXPECT_EQ(uint64_t(Field32(h.data(), 4)), uint64_t(c.data_field) + 36);
    EXPECT_EQ(c.data_field % (c.format.channels * c.format.bits_per_sample / 8), 0u) << "whole frames only";
  }
}

TEST(WavWriterTest, ReaderRefusesRatesTheEngineCannotPlay) {
  struct Case {
    uint32_t rate_field;
    bool plays;
  };
  // 0x4000AC44 is 44100 with bit 30 set, and 0xFFFFFFFF would become -1 if cast straight to int.
  // 999 and 384001 lie just outside the limits, 1000 and 384000 on them.
  const Case cases[] = {
      {0x4000AC44, false}, {0x7FFFFFFF, false}, {0x40015888, false}, {0xFFFFFFFF, false},
      {0, false},          {999, false},        {384001, false},     {1000, true},
      {44100, true},       {384000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate_field);
    std::string error;
    std::unique_ptr<AudioDecoder> d = OpenBytes(Wav24WithRateField(c.rate_field), Container::kWav, {}, &error);
    EXPECT_EQ(d != nullptr, c.plays) << error;
    if (d) {
      EXPECT_EQ(d->Info().sample_rate, int(c.rate_field));
    } else {
      EXPECT_EQ(error, "WAV sample rate outside 1000-384000 Hz");
    }
  }
}

TEST(WavWriterTest, ToolPathWritesWhatTheReaderReadsBack) {
  std::vector<int16_t> samples(2 * 5000);
  // 7919 is odd, so its multiples do not repeat modulo 65536 within these 10000 samples; the first
  // is -32768, the second -24849.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(int((i * 7919) % 65536) - 32768);
  for (bool as_float : {false, true}) {
    SCOPED_TRACE(as_float ? "float" : "16-bit");
    std::unique_ptr<AudioDecoder> source = OpenBytes(MakeWavFile(22050, 2, samples), Container::kWav);
    ASSERT_TRUE(source);
    MemoryWavSink sink(size_t(1) << 20);
    ASSERT_TRUE(DecodeToWav(*source, as_float, sink));
    EXPECT_EQ(sink.bytes().size(), kWavHeaderSize + samples.size() * (as_float ? 4 : 2));
    StreamInfo info;
    std::unique_ptr<AudioDecoder> back = OpenBytes(sink.bytes(), Container::kWav);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Info().sample_rate, 22050);
    EXPECT_EQ(back->Info().length_frames, 5000);
    EXPECT_EQ(ToPcm16(DecodeAll(*back)), samples);
  }
  // A sink that fills up: what was written is still a whole, valid file.
  std::unique_ptr<AudioDecoder> source = OpenBytes(MakeWavFile(22050, 2, samples), Container::kWav);
  // Room for the header, one chunk of 4096 stereo 16-bit frames and 100 bytes. The second chunk,
  // 904 frames or 3616 bytes, is refused whole, and the rewritten header then states 16384 bytes,
  // the 4096 frames expected below.
  MemoryWavSink small(kWavHeaderSize + 4096 * 4 + 100);
  EXPECT_FALSE(DecodeToWav(*source, false, small));
  std::unique_ptr<AudioDecoder> back = OpenBytes(small.bytes(), Container::kWav);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Info().length_frames, 4096);
}

}  // namespace
}  // namespace melodeck::decode
