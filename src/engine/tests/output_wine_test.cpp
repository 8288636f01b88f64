// The engine's two sound device outputs on the system's real sound stack: the same
// promises (blocks finish in order, the heard position only grows, pause holds it,
// reset drops the queue) from the shared-mode endpoint and from wave-out.
#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/output.h"
#include "engine/win32/audio_client_output.h"
#include "engine/win32/waveout_output.h"
#include "testing/wintest.h"

namespace melodeck::engine {
namespace {

struct OutputKind {
  const char* name;
  std::function<std::unique_ptr<AudioOutput>(int device)> make;
};

const OutputKind kKinds[] = {
    {"SharedEndpoint", [](int device) { return std::make_unique<AudioClientOutput>(device); }},
    {"WaveOut", [](int device) { return std::make_unique<WaveOutOutput>(device); }},
};

// A block of frames whose samples tell their frame number, so order shows in the capture.
std::vector<int16_t> NumberedBlock(int64_t first, size_t frames) {
  std::vector<int16_t> pcm(frames * 2);
  for (size_t f = 0; f < frames; ++f) {
    pcm[2 * f] = static_cast<int16_t>((first + static_cast<int64_t>(f)) % 30000);
    pcm[2 * f + 1] = static_cast<int16_t>(-pcm[2 * f]);
  }
  return pcm;
}

bool Contains(const std::vector<int16_t>& haystack, const std::vector<int16_t>& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

class OutputWineTest : public ::testing::TestWithParam<OutputKind> {
 protected:
  void SetUp() override { format_ = BufferLayout(12, 44100, 2); }

  // Writes `count` numbered blocks from frame `first`.
  void WriteBlocks(AudioOutput& out, int64_t first, int count) {
    for (int i = 0; i < count; ++i) {
      std::vector<int16_t> pcm = NumberedBlock(first + i * static_cast<int64_t>(format_.block_frames), format_.block_frames);
      ASSERT_TRUE(out.Write(pcm.data(), format_.block_frames));
    }
  }
  // Collects finished blocks until `count` have finished or 5 s pass; checks the
  // heard position never runs backwards on the way.
  int FinishBlocks(AudioOutput& out, int count) {
    int finished = 0;
    int64_t heard = 0;
    const ULONGLONG end = GetTickCount64() + 5000;
    while (finished < count && GetTickCount64() < end) {
      out.Wait(100);
      finished += out.TakeFinished();
      const int64_t now = out.PlayedFrames();
      EXPECT_GE(now, heard);
      heard = now;
    }
    return finished;
  }

  OutputFormat format_;
};

TEST_P(OutputWineTest, PlaysEveryBlockInOrderAndHearsThemAll) {
  wintest::ClearCapture();
  std::unique_ptr<AudioOutput> out = GetParam().make(-1);
  ASSERT_TRUE(out->Open(format_));
  WriteBlocks(*out, 0, format_.blocks);
  ASSERT_EQ(FinishBlocks(*out, format_.blocks), format_.blocks);
  EXPECT_EQ(out->PlayedFrames(), static_cast<int64_t>(format_.block_frames) * format_.blocks);
  // More than the queue holds goes through as blocks finish.
  WriteBlocks(*out, format_.blocks * static_cast<int64_t>(format_.block_frames), format_.blocks);
  ASSERT_EQ(FinishBlocks(*out, format_.blocks), format_.blocks);
  out->Close();
  const std::vector<int16_t> captured = wintest::ReadCapturedSamples();
  const std::vector<int16_t> middle = NumberedBlock(format_.block_frames * 3 + 100, 500);
  EXPECT_TRUE(Contains(captured, middle)) << captured.size() << " samples captured";
}

TEST_P(OutputWineTest, PauseHoldsThePositionAndResumePlaysOn) {
  std::unique_ptr<AudioOutput> out = GetParam().make(-1);
  ASSERT_TRUE(out->Open(format_));
  out->Pause();
  WriteBlocks(*out, 0, format_.blocks);
  out->Wait(150);
  Sleep(100);
  EXPECT_EQ(out->TakeFinished(), 0);
  EXPECT_EQ(out->PlayedFrames(), 0);
  out->Resume();
  EXPECT_EQ(FinishBlocks(*out, format_.blocks), format_.blocks);
}

TEST_P(OutputWineTest, ResetDropsTheQueueUnheardAndStartsTheCountAgain) {
  std::unique_ptr<AudioOutput> out = GetParam().make(-1);
  ASSERT_TRUE(out->Open(format_));
  out->Pause();
  WriteBlocks(*out, 0, format_.blocks);
  out->Reset();
  EXPECT_EQ(out->TakeFinished(), 0);
  EXPECT_EQ(out->PlayedFrames(), 0);
  // Reset plays again, as after a seek: two new blocks, and only those finish.
  WriteBlocks(*out, 0, 2);
  EXPECT_EQ(FinishBlocks(*out, 2), 2);
  Sleep(50);
  EXPECT_EQ(out->TakeFinished(), 0);
  EXPECT_EQ(out->PlayedFrames(), 2 * static_cast<int64_t>(format_.block_frames));
}

TEST_P(OutputWineTest, WakeEndsAWaitAtOnce) {
  std::unique_ptr<AudioOutput> out = GetParam().make(-1);
  ASSERT_TRUE(out->Open(format_));
  out->Pause();  // nothing finishes: only the wake can end the wait
  out->Wake();
  const ULONGLONG started = GetTickCount64();
  out->Wait(3000);
  EXPECT_LT(GetTickCount64() - started, 1000u);
}

TEST_P(OutputWineTest, ADeviceThatIsNotThereDoesNotOpen) {
  std::unique_ptr<AudioOutput> out = GetParam().make(static_cast<int>(waveOutGetNumDevs()) + 5);
  EXPECT_FALSE(out->Open(format_));
  const int16_t pcm[2] = {};
  EXPECT_FALSE(out->Write(pcm, 1));
}

INSTANTIATE_TEST_SUITE_P(Outputs, OutputWineTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<OutputKind>& kind) { return std::string(kind.param.name); });

// Wave-out device numbers name the same endpoints: the shared-mode output opens each of
// them, and the player's output prefers it to wave-out.
TEST(OutputChoiceWineTest, EveryWaveOutDeviceOpensAsASharedEndpoint) {
  const UINT devices = waveOutGetNumDevs();
  ASSERT_GT(devices, 0u) << "the session has no sound device";
  const OutputFormat format = BufferLayout(12, 44100, 2);
  for (UINT d = 0; d < devices; ++d) {
    AudioClientOutput out(static_cast<int>(d));
    EXPECT_TRUE(out.Open(format)) << "wave-out device " << d;
  }
  for (int device : {-1, 0}) {
    std::vector<std::unique_ptr<AudioOutput>> choices;
    choices.push_back(std::make_unique<AudioClientOutput>(device));
    choices.push_back(std::make_unique<WaveOutOutput>(device));
    FirstOpenedOutput out(std::move(choices));
    ASSERT_TRUE(out.Open(format)) << device;
    EXPECT_EQ(out.chosen(), 0) << device;
  }
}

// A song at a rate and layout the endpoint does not mix at still opens (the system
// converts it), as wave-out always did.
TEST(OutputChoiceWineTest, OddRatesAndMonoOpen) {
  for (int rate : {8000, 11025, 22050, 32000, 48000}) {
    for (int channels : {1, 2}) {
      AudioClientOutput out(-1);
      EXPECT_TRUE(out.Open(BufferLayout(12, rate, channels))) << rate << " Hz, " << channels << " channel(s)";
    }
  }
}

// The engine opens on its playing thread; an output closed elsewhere (destroyed by
// another thread) must not end that other thread's COM.
TEST(OutputChoiceWineTest, ClosingOnAnotherThreadLeavesThatThreadsComAlone) {
  const HRESULT first = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  ASSERT_TRUE(first == S_OK || first == S_FALSE) << std::hex << first;
  auto out = std::make_unique<AudioClientOutput>(-1);
  bool opened = false;
  std::thread([&] { opened = out->Open(BufferLayout(12, 44100, 2)); }).join();
  ASSERT_TRUE(opened);
  out.reset();  // closed here, on the test's thread
  EXPECT_EQ(S_FALSE, CoInitializeEx(nullptr, COINIT_MULTITHREADED)) << "this thread's COM was ended by the close";
  CoUninitialize();
  CoUninitialize();
}

}  // namespace
}  // namespace melodeck::engine
