/*
 * Drives the playback engine through its numbered Get, Set and Action calls and checks what
 * reaches the output, the block listener and the published variables. EngineTest wires an Engine
 * to fakes: Open stores a FakeStream for the decoder factory to wrap, decoded blocks are queued in
 * a FakeOutput whose state the test shares through out_, and a test moves playback on by consuming
 * those blocks. The engine carries on in the background, so tests poll with Eventually or WaitFor
 * instead of expecting each effect at once. FakePcm computes the sample for a frame and channel,
 * which lets played audio be compared with Expected. Separate tests cover the buffer layout, the
 * choice among outputs and writing to disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "contract/player_contract.h"
#include "engine/core/disk_output.h"
#include "engine/core/engine.h"
#include "engine/testing/fakes.h"

namespace melodeck::engine {
namespace {

using test::Consume;
using test::FakeOutput;
using test::FakePcm;
using test::FakeStream;

// Stands in for a file of a given size whose bytes are all zero. The contents don't matter,
// because the fake decoder produces its audio from a FakeStream and not from these bytes.
class MemorySource : public decode::ByteSource {
 public:
  explicit MemorySource(int64_t size) : size_(size) {}
  int64_t Size() const override { return size_; }
  size_t ReadAt(int64_t offset, void* dst, size_t n) override {
    // A negative offset or one at or past the end reads nothing, which also keeps the subtraction
    // below positive.
    if (offset < 0 || offset >= size_) return 0;
    // Cuts the read at the end of the data: with size 100000, asking for 100 bytes at offset 99990
    // gives 10.
    n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), size_ - offset));
    std::memset(dst, 0, n);
    return n;
  }

 private:
  int64_t size_;
};

// Collects the audio and the user value of each reported block. The mutex is public so that a test
// can hold it while it looks at both vectors.
class RecordingListener : public BlockListener {
 public:
  void BlockPlayed(const int16_t* pcm, size_t bytes, int32_t user) override {
    std::lock_guard<std::mutex> lock(mutex);
    // The size comes in bytes and the samples are 16 bits, so a stereo block of 1764 frames is
    // 7056 bytes, or 3528 samples.
    samples.insert(samples.end(), pcm, pcm + bytes / 2);
    users.push_back(user);
  }
  std::mutex mutex;
  std::vector<int16_t> samples;
  std::vector<int32_t> users;
};

// Builds a stream that looks like MPEG version 1 layer 3 with an exact length. Tests change single
// fields of the result to make it damaged, estimated or undecodable.
FakeStream Mpeg(int64_t frames, int channels = 2) {
  FakeStream s;
  s.frames = frames;
  s.info.container = decode::Container::kMpeg;
  s.info.mpeg_version = 1;
  s.info.layer = 3;
  s.info.bitrate = 128000;
  // In an MPEG header, mode 3 is a single channel and mode 1 is joint stereo, so the mode agrees
  // with the channel count.
  s.info.channel_mode = channels == 1 ? 3 : 1;
  s.info.sample_rate = 44100;
  s.info.channels = channels;
  s.info.length_frames = frames;
  s.info.length_exact = true;
  return s;
}

// Polls about once a millisecond until the condition holds or the time is up. The condition runs
// repeatedly on the calling thread, so it may also do work that moves things on, as PlayToEnd
// does.
bool Eventually(const std::function<bool()>& cond, int ms = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // One last check, so a condition that became true during the final sleep still counts.
  return cond();
}

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() {
    EnginePlatform p;
    // Records what the engine asked for, then serves whatever stream_ holds at that moment. The
    // lock covers the records as well as the stream.
    p.open_decoder = [this](std::unique_ptr<decode::ByteSource> src, decode::Container container,
                            const decode::DecodeOptions& options, std::string*) -> std::unique_ptr<decode::AudioDecoder> {
      std::lock_guard<std::mutex> lock(mutex_);
      opened_sizes_.push_back(src->Size());
      containers_.push_back(container);
      last_options_ = options;
      // A sample rate of 0 is how a test makes the decoder refuse the data.
      if (stream_.info.sample_rate == 0) return nullptr;
      return std::make_unique<test::FakeDecoder>(stream_);
    };
    p.open_file = [](const std::string& path) -> std::unique_ptr<decode::ByteSource> {
      // A path containing "missing" acts as a file that cannot be opened; any other path gives
      // 100000 zero bytes.
      if (path.find("missing") != std::string::npos) return nullptr;
      return std::make_unique<MemorySource>(100000);
    };
    // Each output made here shares out_, so its record carries over from one song to the next
    // within a test.
    p.make_device_output = [this](int) -> std::unique_ptr<AudioOutput> { return std::make_unique<FakeOutput>(out_); };
    p.listener = &listener_;
    engine_ = std::make_unique<Engine>(std::move(p));
  }

  // Get returns the address of a variable, and the caller must cast it to the right type: 32-bit
  // integers for the state and stream info, floats for the values read through Var.
  int State() { return *static_cast<int32_t*>(engine_->Get(pvState)); }
  float Var(int n) { return *static_cast<float*>(engine_->Get(n)); }
  int32_t* StreamInfo() { return static_cast<int32_t*>(engine_->Get(pvStreamInfo)); }
  void SetF(int n, float v) { engine_->Set(n, &v); }
  void SetI(int n, int v) { engine_->Set(n, &v); }
  bool Open(const FakeStream& s, int type = kFileTypeMpeg, const char* path = "song.mp3") {
    {
      // The stream must be in place before paOpen, since the decoder is made from it while
      // opening. The lock ends with this scope because the decoder factory takes the same mutex,
      // which is not recursive.
      std::lock_guard<std::mutex> lock(mutex_);
      stream_ = s;
    }
    SetI(psFileType, type);
    return engine_->Action(paOpen, const_cast<char*>(path)) != 0;
  }
  // Plays every block as soon as it is queued until the engine stops by itself.
  bool PlayToEnd() {
    // The queue holds a limited number of blocks, so they are consumed again on each poll to make
    // room for the rest of the song.
    return Eventually([&] {
      Consume(*out_);
      return State() == kStateStopped;
    });
  }
  size_t Queued() {
    std::lock_guard<std::mutex> lock(out_->mutex);
    return out_->queued.size();
  }
  // As many blocks queued as the layout allows.
  bool QueueFull() {
    std::lock_guard<std::mutex> lock(out_->mutex);
    // Checking open first keeps a closed output with an empty queue from passing as full.
    return out_->open && out_->queued.size() == static_cast<size_t>(out_->format.blocks);
  }
  std::vector<int16_t> Played() {
    std::lock_guard<std::mutex> lock(out_->mutex);
    return out_->played;
  }
  // Gives frames from up to but not including to, with channels interleaved: Expected(0, 2) is
  // frame 0 left and right, then frame 1 left and right.
  static std::vector<int16_t> Expected(int64_t from, int64_t to, int channels = 2) {
    std::vector<int16_t> v;
    for (int64_t f = from; f < to; ++f)
      for (int c = 0; c < channels; ++c) v.push_back(FakePcm(f, c));
    return v;
  }

  // Guards stream_ and the three records below it, which the decoder factory fills in.
  std::mutex mutex_;
  FakeStream stream_;
  std::vector<int64_t> opened_sizes_;
  std::vector<decode::Container> containers_;
  decode::DecodeOptions last_options_;
  std::shared_ptr<FakeOutput::Shared> out_ = std::make_shared<FakeOutput::Shared>();
  RecordingListener listener_;
  // Declared last so that it is destroyed first: the engine holds callbacks into this fixture and
  // a pointer to listener_, which must outlive it.
  std::unique_ptr<Engine> engine_;
};

// Callers may fetch an address once and keep it, so opening, playing and stopping must not move
// any variable.
TEST_F(EngineTest, VariablesKeepTheirAddressesAndUnknownNumbersGiveNull) {
  std::vector<void*> before;
  for (int n = pvState; n <= pvProgress; ++n) {
    before.push_back(engine_->Get(n));
    EXPECT_NE(before.back(), nullptr) << n;
  }
  Open(Mpeg(1000));
  engine_->Action(paPlay, nullptr);
  engine_->Action(paStop, nullptr);
  for (int n = pvState; n <= pvProgress; ++n) EXPECT_EQ(engine_->Get(n), before[n - pvState]) << n;
  EXPECT_EQ(engine_->Get(49), nullptr);
  EXPECT_EQ(engine_->Get(67), nullptr);
  // A known setting given a null value returns 0, just as an unknown number does.
  EXPECT_EQ(engine_->Set(psVolume, nullptr), 0);
  EXPECT_EQ(engine_->Set(999, nullptr), 0);
  EXPECT_EQ(engine_->Action(999, nullptr), 0);
}

TEST_F(EngineTest, OpenPublishesLengthAndStreamInfoAtOnce) {
  FakeStream s = Mpeg(44100 * 3);
  ASSERT_TRUE(Open(s));
  // Opening alone does not start playback.
  EXPECT_EQ(State(), 0);
  EXPECT_FLOAT_EQ(Var(pvLength), 3.0f);
  int32_t* si = StreamInfo();
  EXPECT_EQ(si[0], 1);       // MPEG audio
  EXPECT_EQ(si[1], 1);       // version
  EXPECT_EQ(si[2], 3);       // layer
  EXPECT_EQ(si[3], 128000);  // bit rate
  EXPECT_EQ(si[4], 2);       // joint stereo: not mono
  EXPECT_EQ(si[5], 44100);
  // A second open replaces the stream info of the first.
  ASSERT_TRUE(Open(Mpeg(44100, 1)));
  EXPECT_EQ(StreamInfo()[4], 1);  // mono
}

TEST_F(EngineTest, FailedOpensLeaveStateAndLengthZero) {
  struct Case {
    const char* name;
    int type;
    const char* path;
    const char* data_size;
    int rate;  // 0: the decoder refuses the data
  };
  const Case cases[] = {
      {"VQF: no decoder for it", kFileTypeVqf, "a.vqf", "", 44100},
      {"undecodable data", kFileTypeMpeg, "a.mp3", "", 0},
      {"missing file", kFileTypeMpeg, "missing.mp3", "", 44100},
      {"SH without a size", kFileTypeS6, "a.sh", "", 44100},
      {"SH with a bad size", kFileTypeS7, "a.sh", "12x", 44100},
      {"SH with size 0", kFileTypeS6, "a.sh", "0", 44100},
      {"SH whose data is not MPEG", kFileTypeS6, "a.sh", "5000", 0},
      {"a rate no device plays", kFileTypeWav, "a.wav", "", 0x4000AC44},
      {"a rate below any music", kFileTypeWav, "a.wav", "", 999},
  };
  for (const Case& c : cases) {
    // Plays a good song first, so that the failed open has a running state, a length and stream
    // info to clear. The data size from the previous case is still set here, even "12x", and must
    // not hinder an ordinary MPEG file.
    ASSERT_TRUE(Open(Mpeg(44100 * 10)));
    engine_->Action(paPlay, nullptr);
    ASSERT_EQ(State(), 1);
    FakeStream s = Mpeg(44100);
    // Replaces the rate that Mpeg gave: 0 makes the decoder factory return null, while the cases
    // with 44100 have to fail for another reason.
    s.info.sample_rate = c.rate;
    engine_->Set(psMusicDataSize, c.data_size);
    EXPECT_FALSE(Open(s, c.type, c.path)) << c.name;
    EXPECT_EQ(State(), 0) << c.name;
    EXPECT_EQ(Var(pvLength), 0.0f) << c.name;
    EXPECT_EQ(StreamInfo()[0], 0) << c.name;
    // Play must not bring back the song that was open before the failure.
    engine_->Action(paPlay, nullptr);
    EXPECT_EQ(State(), 0) << c.name << ": play after a failed open";
  }
}

TEST_F(EngineTest, ShFilesPlayOnlyTheirMusicData) {
  // The size arrives as text and the spaces around it are ignored. The decoder must then see a
  // source of 5000 bytes rather than the file's 100000.
  engine_->Set(psMusicDataSize, " 5000 ");
  ASSERT_TRUE(Open(Mpeg(44100), kFileTypeS7, "a.sh"));
  std::lock_guard<std::mutex> lock(mutex_);
  EXPECT_EQ(opened_sizes_.back(), 5000);
  EXPECT_EQ(containers_.back(), decode::Container::kMpeg);
}

TEST_F(EngineTest, PlaysEveryFrameInOrderNotifiesEachBlockAndStopsByItself) {
  ASSERT_TRUE(Open(Mpeg(30000)));
  engine_->Action(paPlay, nullptr);
  EXPECT_EQ(State(), 1);
  ASSERT_TRUE(Eventually([&] { return QueueFull(); }));
  EXPECT_EQ(State(), 1);
  EXPECT_EQ(Var(pvPosition), 0.0f);  // queued is not heard
  ASSERT_TRUE(PlayToEnd());
  EXPECT_EQ(Played(), Expected(0, 30000));
  std::lock_guard<std::mutex> lock(listener_.mutex);
  EXPECT_EQ(listener_.samples, Played());
  // The user value is the sample rate, positive for stereo; the mono test below expects it
  // negative.
  for (int32_t u : listener_.users) EXPECT_EQ(u, 44100);
  EXPECT_NEAR(Var(pvPosition), 30000 / 44100.0, 1e-4);
  EXPECT_NEAR(Var(pvProgress), 1.0, 1e-4);
}

TEST_F(EngineTest, PositionIsWhatTheListenerHasHeard) {
  ASSERT_TRUE(Open(Mpeg(44100 * 5)));
  engine_->Action(paPlay, nullptr);
  ASSERT_TRUE(Eventually([&] { return QueueFull(); }));
  // With blocks of 1764 frames, three of them are 5292 frames or 0.12 s, which is 0.024 of a
  // five-second song.
  Consume(*out_, 3);
  double block = static_cast<double>(out_->format.block_frames) / 44100;
  EXPECT_TRUE(Eventually([&] { return std::fabs(Var(pvPosition) - 3 * block) < 1e-4; }))
      << Var(pvPosition) << " vs " << 3 * block;
  EXPECT_NEAR(Var(pvProgress), 3 * block / 5, 1e-4);
}

TEST_F(EngineTest, PauseAndResume) {
  ASSERT_TRUE(Open(Mpeg(44100 * 5)));
  engine_->Action(paPause, nullptr);
  EXPECT_EQ(State(), 0);  // nothing to pause
  engine_->Action(paPlay, nullptr);
  engine_->Action(paPause, nullptr);
  EXPECT_EQ(State(), 2);
  // The state variable changes at once but the device may follow later, so only the device is
  // waited for.
  EXPECT_TRUE(test::WaitFor(*out_, [](FakeOutput::Shared& s) { return s.paused; }));
  engine_->Action(paPlay, nullptr);
  EXPECT_EQ(State(), 1);
  EXPECT_TRUE(test::WaitFor(*out_, [](FakeOutput::Shared& s) { return !s.paused; }));
  engine_->Action(paStop, nullptr);
  EXPECT_EQ(State(), 0);
  // Checked without waiting: stop must have closed the output by the time it returns.
  EXPECT_FALSE(out_->open);
}

TEST_F(EngineTest, SeekIsSampleAccurateWhilePlayingAndBeforePlay) {
  ASSERT_TRUE(Open(Mpeg(44100 * 5)));
  // A seek before play is kept and decides where playback starts: 2.0 s at 44100 Hz is frame
  // 88200.
  SetF(psSeek, 2.0f);
  EXPECT_FLOAT_EQ(Var(pvPosition), 2.0f);
  engine_->Action(paPlay, nullptr);
  ASSERT_TRUE(test::WaitFor(*out_, [](FakeOutput::Shared& s) { return !s.queued.empty(); }));
  {
    std::lock_guard<std::mutex> lock(out_->mutex);
    EXPECT_EQ(out_->queued.front()[0], FakePcm(88200, 0));
    EXPECT_EQ(out_->queued.front()[1], FakePcm(88200, 1));
  }
  ASSERT_TRUE(Eventually([&] { return QueueFull(); }));
  SetF(psSeek, 1.25f);
  // Waits for a reset as well as a block, because until then the front of the queue is still audio
  // from before the seek. The new front must be frame 1.25 x 44100 = 55125.
  ASSERT_TRUE(test::WaitFor(*out_, [](FakeOutput::Shared& s) { return s.resets >= 1 && !s.queued.empty(); }));
  {
    std::lock_guard<std::mutex> lock(out_->mutex);
    EXPECT_EQ(out_->queued.front()[0], FakePcm(55125, 0));
  }
  EXPECT_TRUE(Eventually([&] { return std::fabs(Var(pvPosition) - 1.25f) < 1e-4; }));
}

TEST_F(EngineTest, GapOfSilenceComesBeforeTheStateFalls) {
  SetF(psGap, 0.5f);
  ASSERT_TRUE(Open(Mpeg(4410)));
  engine_->Action(paPlay, nullptr);
  ASSERT_TRUE(PlayToEnd());
  std::vector<int16_t> played = Played();
  // Half a second of gap is 22050 silent frames after the 4410 of the song, and each frame has two
  // samples.
  ASSERT_EQ(played.size(), 2u * (4410 + 22050));
  EXPECT_TRUE(std::equal(played.begin(), played.begin() + 2 * 4410, Expected(0, 4410).begin()));
  EXPECT_TRUE(std::all_of(played.begin() + 2 * 4410, played.end(), [](int16_t v) { return v == 0; }));
}

TEST_F(EngineTest, LimitEndsTheSongThere) {
  SetF(psLimit, 0.5f);
  ASSERT_TRUE(Open(Mpeg(44100 * 3)));
  engine_->Action(paPlay, nullptr);
  ASSERT_TRUE(PlayToEnd());
  std::vector<int16_t> played = Played();
  ASSERT_EQ(played.size(), 2u * 22050);
  // The last 441 frames, 10 ms at 44100 Hz, are left out of the exact comparison because the fade
  // changes them. The total is still exactly 0.5 s, or 22050 frames.
  std::vector<int16_t> want = Expected(0, 22050 - 441);
  EXPECT_TRUE(std::equal(want.begin(), want.end(), played.begin()));
  EXPECT_LT(std::abs(played.back()), 200);  // faded, not cut
}

TEST_F(EngineTest, SpeedChangesTheDuration) {
  for (float speed : {50.0f, 200.0f}) {
    // The played samples would otherwise add up over both passes, as the output record is shared.
    out_->played.clear();
    SetF(psSongSpeed, speed);
    ASSERT_TRUE(Open(Mpeg(44100)));
    engine_->Action(paPlay, nullptr);
    ASSERT_TRUE(PlayToEnd());
    // Speed is a percentage: 50 stretches 44100 frames to about 88200 and 200 shrinks them to
    // about 22050. Two frames of rounding are allowed.
    EXPECT_NEAR(static_cast<double>(Played().size() / 2), 44100 * 100.0 / speed, 2.0) << speed;
  }
}

TEST_F(EngineTest, DamagedFilesEndCleanly) {
  FakeStream s = Mpeg(44100);
  // Decoding breaks off after 5000 of the 44100 frames. Those 5000 must all be heard, and the song
  // then ends as usual.
  s.fail_after = 5000;
  ASSERT_TRUE(Open(s));
  engine_->Action(paPlay, nullptr);
  ASSERT_TRUE(PlayToEnd());
  EXPECT_EQ(Played(), Expected(0, 5000));
}

TEST_F(EngineTest, AnOutputThatFailsEndsTheSong) {
  ASSERT_TRUE(Open(Mpeg(44100 * 5)));
  {
    std::lock_guard<std::mutex> lock(out_->mutex);
    out_->fail_writes = true;
  }
  engine_->Action(paPlay, nullptr);
  // No block is consumed here, so the state can fall only because the failed write ends the song.
  EXPECT_TRUE(Eventually([&] { return State() == 0; }));
  EXPECT_FALSE(out_->open);
}

TEST_F(EngineTest, EstimatedLengthIsRefinedInTheBackground) {
  FakeStream s = Mpeg(44100 * 2);
  // The stream claims 1000 frames, about 0.02 s, but holds 88200. The published length must reach
  // 2.0 s without playback being started.
  s.info.length_frames = 1000;
  s.info.length_exact = false;
  ASSERT_TRUE(Open(s));
  EXPECT_TRUE(Eventually([&] { return Var(pvLength) == 2.0f; })) << Var(pvLength);
}

TEST_F(EngineTest, MonoAndHalfRateReachTheDecoderAndTheBlocks) {
  SetI(pvChannel, 0);
  *static_cast<int32_t*>(engine_->Get(pvChannel)) = 1;
  *static_cast<int32_t*>(engine_->Get(pvQuality)) = 1;
  ASSERT_TRUE(Open(Mpeg(3000, 1)));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    EXPECT_TRUE(last_options_.mono);
    EXPECT_TRUE(last_options_.half_rate);
  }
  engine_->Action(paPlay, nullptr);
  ASSERT_TRUE(PlayToEnd());
  // The fake decoder yields its frames unchanged whatever the options, so all 3000 arrive, now
  // with one sample each.
  EXPECT_EQ(Played(), Expected(0, 3000, 1));
  std::lock_guard<std::mutex> lock(listener_.mutex);
  ASSERT_FALSE(listener_.users.empty());
  EXPECT_EQ(listener_.users[0], -44100);
}

TEST_F(EngineTest, ManyOpenPlayStopCyclesStayResponsive) {
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(Open(Mpeg(44100 * 3)));
    engine_->Action(paPlay, nullptr);
    // The different periods mix stops with and without consumed blocks and pending seeks; cycles
    // 0, 15, 30 and so on have both.
    if (i % 3 == 0) Consume(*out_, 1);
    if (i % 5 == 0) SetF(psSeek, 1.0f);
    auto t0 = std::chrono::steady_clock::now();
    engine_->Action(paStop, nullptr);
    // Stop waits for no queued audio to play out: it must return within half a second even though
    // the song lasts three.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500));
    ASSERT_EQ(State(), 0);
  }
  EXPECT_FALSE(out_->open);
}

// The buffer size is audio queued at the device: (n - 8) x 50 ms, in blocks of
// about 40 ms and never fewer than three.
TEST(BufferLayoutTest, QueuesTheSettingsDurationInBlocksOfAboutFortyMilliseconds) {
  struct Case {
    int buffer_size;
    int rate;
    int blocks;
    size_t block_frames;
  } cases[] = {
      {10, 44100, 3, 1470},  // 100 ms: three blocks of 33 ms
      {12, 44100, 5, 1764},  // the default 200 ms
      {14, 48000, 8, 1800},
      {16, 44100, 10, 1764},
      {3, 44100, 3, 1470},    // below 10 is 10
      {99, 22050, 10, 882},   // above 16 is 16
      {12, 8000, 5, 320},
      {12, 100, 5, 64},       // never a block under 64 frames
  };
  // At 14 and 48000 Hz, 6 x 50 = 300 ms is 14400 frames; 300 / 40 = 7.5 gives 8 blocks of 1800. At
  // 12 and 100 Hz, 200 ms is only 20 frames, 4 for each of 5 blocks, so the minimum of 64 applies.
  for (const Case& c : cases) {
    OutputFormat f = BufferLayout(c.buffer_size, c.rate, 2);
    EXPECT_EQ(f.blocks, c.blocks) << c.buffer_size << " at " << c.rate;
    EXPECT_EQ(f.block_frames, c.block_frames) << c.buffer_size << " at " << c.rate;
    EXPECT_EQ(f.rate, c.rate);
    EXPECT_EQ(f.channels, 2);
  }
}

// The better output gives way when it cannot open; requests reach whichever plays.
TEST(FirstOpenedOutputTest, PlaysThroughTheFirstChoiceThatOpens) {
  auto better = std::make_shared<FakeOutput::Shared>();
  auto plain = std::make_shared<FakeOutput::Shared>();
  better->refuse_open = true;
  std::vector<std::unique_ptr<AudioOutput>> choices;
  choices.push_back(std::make_unique<FakeOutput>(better));
  choices.push_back(std::make_unique<FakeOutput>(plain));
  FirstOpenedOutput out(std::move(choices));
  // Write counts frames, not samples: these four samples are two stereo frames, which is also what
  // PlayedFrames reports later.
  const int16_t pcm[4] = {1, 2, 3, 4};
  EXPECT_FALSE(out.Write(pcm, 2));  // nothing open yet
  out.Wake();                       // a stop may come before Open has chosen
  EXPECT_TRUE(plain->wake);

  ASSERT_TRUE(out.Open(OutputFormat{}));
  // chosen is the index in the list of choices, and -1 while none is open.
  EXPECT_EQ(out.chosen(), 1);
  EXPECT_TRUE(plain->open);
  ASSERT_TRUE(out.Write(pcm, 2));
  ASSERT_EQ(plain->queued.size(), 1u);
  out.Pause();
  EXPECT_TRUE(plain->paused);
  Consume(*plain);
  EXPECT_EQ(out.TakeFinished(), 1);
  EXPECT_EQ(out.PlayedFrames(), 2);
  out.Close();
  EXPECT_FALSE(plain->open);
  EXPECT_EQ(out.chosen(), -1);

  // With the better one back, it is chosen again at the next song.
  better->refuse_open = false;
  ASSERT_TRUE(out.Open(OutputFormat{}));
  EXPECT_EQ(out.chosen(), 0);
  EXPECT_FALSE(plain->open);
}

// When each choice refuses, Open reports failure and the other calls must stay harmless, with
// nothing written and nothing finished.
TEST(FirstOpenedOutputTest, NoChoiceThatOpensFailsTheSongsOutput) {
  auto only = std::make_shared<FakeOutput::Shared>();
  only->refuse_open = true;
  std::vector<std::unique_ptr<AudioOutput>> choices;
  choices.push_back(std::make_unique<FakeOutput>(only));
  FirstOpenedOutput out(std::move(choices));
  EXPECT_FALSE(out.Open(OutputFormat{}));
  const int16_t pcm[2] = {};
  EXPECT_FALSE(out.Write(pcm, 1));
  EXPECT_EQ(out.TakeFinished(), 0);
  out.Wait(0);  // returns at once with nothing open
}

TEST(DiskOutputTest, NamesTheFileAfterTheSongWithoutOverwriting) {
  // The existence check is passed in, so the naming can be tested without real files. With both of
  // these names taken, the next free number is 3.
  std::vector<std::string> taken = {"C:\\out\\song.wav", "C:\\out\\song (2).wav"};
  auto exists = [&](const std::string& p) { return std::find(taken.begin(), taken.end(), p) != taken.end(); };
  EXPECT_EQ(DiskOutputPath("C:\\out", "D:\\music\\song.mp3", exists), "C:\\out\\song (3).wav");
  // A directory that already ends in a separator does not get a second one.
  EXPECT_EQ(DiskOutputPath("C:\\out\\", "D:\\music\\other.mp3", exists), "C:\\out\\other.wav");
  // An empty directory means the song's own folder. There a WAV source would collide with its own
  // output, so the copy gets a number.
  EXPECT_EQ(DiskOutputPath("", "D:\\music\\tune.wav", [](const std::string& p) { return p == "D:\\music\\tune.wav"; }),
            "D:\\music\\tune (2).wav");
  // The separator follows the style of the directory, and only the last extension is replaced.
  EXPECT_EQ(DiskOutputPath("/tmp/x", "/m/a.b.mp3", exists), "/tmp/x/a.b.wav");
}

TEST(DiskOutputTest, WritesTheSongToAWavFileAndEndsLikePlayback) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(MELODECK_TEST_TMP_DIR) / "engine_disk";
  // Files left from an earlier run would change the numbering, and the output would no longer be
  // "tone (2).wav".
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "tone.wav") << "already here";
  RecordingListener listener;
  FakeStream stream = Mpeg(50000);
  EnginePlatform p;
  p.open_decoder = [&](std::unique_ptr<decode::ByteSource>, decode::Container, const decode::DecodeOptions&,
                       std::string*) -> std::unique_ptr<decode::AudioDecoder> {
    return std::make_unique<test::FakeDecoder>(stream);
  };
  p.open_file = [](const std::string&) -> std::unique_ptr<decode::ByteSource> { return std::make_unique<MemorySource>(10); };
  p.listener = &listener;
  // Created after stream and listener, so it is destroyed before them; it refers to both.
  Engine engine(std::move(p));
  // Device -2 sends the song to a WAV file in the output directory, so no device output has to be
  // supplied.
  int type = kFileTypeMpeg, device = -2;
  engine.Set(psFileType, &type);
  engine.Set(psOutputDevice, &device);
  engine.Set(psOutputDirectory, dir.string().c_str());
  ASSERT_NE(engine.Action(paOpen, const_cast<char*>("/music/tone.mp3")), 0);
  engine.Action(paPlay, nullptr);
  // Nothing needs consuming here: the disk output takes the blocks by itself and the state falls
  // once the song is written.
  ASSERT_TRUE(Eventually([&] { return engine.variables().state.load() == 0; }));
  EXPECT_EQ(engine.last_disk_path(), (dir / "tone (2).wav").string());
  std::ifstream old(dir / "tone.wav");
  std::string first;
  std::getline(old, first);
  EXPECT_EQ(first, "already here");
  std::ifstream f(dir / "tone (2).wav", std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The WAV header takes 44 bytes and each stereo 16-bit frame 4, so 50000 frames make a file of
  // 200044 bytes.
  ASSERT_EQ(bytes.size(), 44u + 50000 * 4);
  EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
  std::vector<int16_t> data(50000 * 2);
  std::memcpy(data.data(), bytes.data() + 44, data.size() * 2);
  std::vector<int16_t> want;
  for (int64_t i = 0; i < 50000; ++i)
    for (int c = 0; c < 2; ++c) want.push_back(FakePcm(i, c));
  EXPECT_EQ(data, want);
  std::lock_guard<std::mutex> lock(listener.mutex);
  EXPECT_FALSE(listener.users.empty());
}

// Every file of the shared FLAC set plays through the real decoder to a WAV file,
// chosen by its file type or, untold, by its first bytes.
TEST(DiskOutputTest, EveryFlacOfTheSharedSetPlaysToDisk) {
  namespace fs = std::filesystem;
  const fs::path subset = fs::path(MELODECK_SHARED_DIR) / "flac-test-files" / "subset";
  const fs::path dir = fs::path(MELODECK_TEST_TMP_DIR) / "engine_flac_disk";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(subset))
    if (e.path().extension() == ".flac") files.push_back(e.path());
  // Directory order is unspecified; sorting makes the choice between told and untold file types
  // below the same on each run.
  std::sort(files.begin(), files.end());
  // Keeps the test from passing on an empty or incomplete set.
  ASSERT_GE(files.size(), 50u);
  EnginePlatform p;
  p.open_decoder = decode::OpenDecoder;
  Engine engine(std::move(p));
  int device = -2;
  engine.Set(psOutputDevice, &device);
  engine.Set(psOutputDirectory, dir.string().c_str());
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].filename().string());
    // Odd entries are told they are FLAC, while even ones leave the engine to recognise the data.
    int type = i % 2 ? kFileTypeFlac : kFileTypeNotSet;
    engine.Set(psFileType, &type);
    ASSERT_NE(engine.Action(paOpen, const_cast<char*>(files[i].string().c_str())), 0);
    // Stream type 3 is FLAC, and it must be reported both when told and when detected.
    EXPECT_EQ(static_cast<int32_t*>(engine.Get(pvStreamInfo))[0], 3);
    const float length = engine.variables().length.load();
    EXPECT_GT(length, 1.0f);
    engine.Action(paPlay, nullptr);
    // Real decoding of a whole file can take far longer than the default five seconds, so the
    // limit is two minutes.
    ASSERT_TRUE(Eventually([&] { return engine.variables().state.load() == 0; }, 120000));
    const std::string out = engine.last_disk_path();
    ASSERT_FALSE(out.empty());
    const auto bytes = fs::file_size(out);
    const int32_t* info = static_cast<int32_t*>(engine.Get(pvStreamInfo));
    const double frame_bytes = info[4] == 1 ? 2.0 : 4.0;
    // Works the duration out from the file size: 1764044 bytes less the header, at 4 bytes a frame
    // and 44100 Hz, is 10 s. A rate of 0 falls back to 44100 to avoid dividing by zero.
    const double seconds = double(bytes - 44) / frame_bytes / (info[5] > 0 ? info[5] : 44100);
    // The tolerance grows with the song: 0.6 s for one of 10 s.
    EXPECT_NEAR(seconds, length, 0.05 * length + 0.1);
    // Removed at once, so the decoded files don't pile up over the whole set.
    fs::remove(out);
  }
}

}  // namespace
}  // namespace melodeck::engine
