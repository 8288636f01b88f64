// PLAYER.DLL as the player uses it: loaded by LoadLibrary, driven through its three
// entry points, under Wine with a capture sound device.
#include <windows.h>
#include <mmsystem.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "contract/player_contract.h"
#include "engine/decode/wav_writer.h"
#include "testing/wintest.h"

namespace {

using namespace melodeck;

std::string TmpDir(const std::string& name) { return wintest::ScratchDirectory("wine_player_" + name); }

// The samples are interleaved: a 440 Hz sine in channel 0 and 660 Hz in channel 1, so swapped
// channels would show. The amplitude of 12000 plus a ramp of 0 to 6 stays well inside 16 bits. The
// pitches assume 44100 Hz. The pattern repeats about every 2205 frames, which hold 22 periods of
// 440 Hz, 33 of 660 Hz and 315 of the ramp.
std::vector<int16_t> TestSamples(int frames, int channels) {
  std::vector<int16_t> v(static_cast<size_t>(frames) * channels);
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      v[static_cast<size_t>(f) * channels + c] =
          static_cast<int16_t>(12000 * std::sin(2 * 3.14159265 * (440 + 220 * c) * f / 44100.0) + (f % 7));
  return v;
}

// Takes everything after a 44-byte header as 16-bit samples and does not look at the header
// itself. A missing file reads as no bytes and so gives an empty vector, the same as a file with a
// header and no samples.
std::vector<int16_t> ReadWavData(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // Without this check the unsigned subtraction below would wrap for a short file and ask for a
  // huge vector.
  if (b.size() < 44) return {};
  std::vector<int16_t> v((b.size() - 44) / 2);
  std::memcpy(v.data(), b.data() + 44, v.size() * 2);
  return v;
}

// Compares the first sample before the costlier memcmp. An empty needle counts as not found, so a
// check whose expected samples came out empty fails instead of passing.
bool Contains(const std::vector<int16_t>& hay, const std::vector<int16_t>& needle) {
  if (needle.empty() || hay.size() < needle.size()) return false;
  for (size_t i = 0; i + needle.size() <= hay.size(); ++i)
    if (hay[i] == needle[0] && std::memcmp(&hay[i], needle.data(), needle.size() * 2) == 0) return true;
  return false;
}

// Blocks received as the audio block message.
struct Received {
  // Interleaved samples of all the blocks, joined in the order the messages arrived.
  std::vector<int16_t> samples;
  // One entry for each block that carried data, so it can be shorter than the message count.
  std::vector<int32_t> users;
  int messages = 0;
};
// Global because the window procedure has no other way to reach the running test. It changes while
// messages are pumped, so a test must pump before it reads the totals, and must drain the queue
// before it clears them.
Received g_received;

// Runs inside the pump calls, on the thread that created the window. The samples are copied out
// here, so later checks do not depend on how long the sender keeps the header and its buffer.
LRESULT CALLBACK NotifyProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kAudioBlockMessage) {
    ++g_received.messages;
    auto* h = reinterpret_cast<WAVEHDR*>(lp);
    // A message without a header or data still counts as a message but adds no samples and no user
    // value.
    if (h && h->lpData && h->dwBufferLength) {
      auto* s = reinterpret_cast<int16_t*>(h->lpData);
      g_received.samples.insert(g_received.samples.end(), s, s + h->dwBufferLength / 2);
      // Narrowing through a signed type keeps the sign: mono blocks arrive with a negative rate
      // such as -44100, which would otherwise read as a large positive number.
      g_received.users.push_back(static_cast<int32_t>(static_cast<INT_PTR>(h->dwUser)));
    }
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// Holds the loaded library and its three entry points for as long as the object lives. The
// wrappers call through the pointers without checking them, so ok() must be true before any of
// them is used.
class Player {
 public:
  // A failed load or a missing export leaves null pointers, which ok() reports; nothing is thrown.
  // The step through void* lets the generic FARPROC be cast to the real signature without a
  // warning about mismatched function types.
  explicit Player(const std::string& path) {
    module_ = LoadLibraryA(path.c_str());
    if (!module_) return;
    get_ = reinterpret_cast<PlayerGetFn>(reinterpret_cast<void*>(GetProcAddress(module_, "Player_Get")));
    set_ = reinterpret_cast<PlayerSetFn>(reinterpret_cast<void*>(GetProcAddress(module_, "Player_Set")));
    action_ = reinterpret_cast<PlayerActionFn>(reinterpret_cast<void*>(GetProcAddress(module_, "Player_Action")));
  }
  ~Player() {
    if (module_) {
      // The stop has to come before FreeLibrary: a thread still playing would otherwise run on in
      // code that is no longer mapped.
      if (action_) action_(paStop, nullptr);
      FreeLibrary(module_);
    }
  }
  bool ok() const { return module_ && get_ && set_ && action_; }
  // Reads the library's own variable through the pointer on each call, so a loop sees changes made
  // by the playing thread. The tests read 0 as stopped, 1 as playing and 2 as paused.
  int32_t State() { return *static_cast<int32_t*>(get_(pvState)); }
  float F(int n) { return *static_cast<float*>(get_(n)); }
  // The library is handed the address of this parameter, which is gone when the call returns; the
  // same holds for SetI.
  void SetF(int n, float v) { set_(n, &v); }
  void SetI(int n, int v) { set_(n, &v); }
  void SetText(int n, const std::string& s) { set_(n, const_cast<char*>(s.c_str())); }
  // Empty text is passed as a null pointer, so an action cannot be given an empty string through
  // this helper.
  void Do(int n, const std::string& text = std::string()) { action_(n, text.empty() ? nullptr : const_cast<char*>(text.c_str())); }
  void* Get(int n) { return get_(n); }
  // Passes the pointer through unchanged, for values that are not a single number or a text: the
  // address of a window handle, or the array of equalizer factors.
  void SetRaw(int n, void* v) { set_(n, v); }
  // Puts the settings that belong to one song back to plain values before the open: volume and
  // speed 100, the given type, data size "0". Device, directory, limit and gap stay as they were.
  // A test that needs another speed or data size must make these calls itself, since this would
  // overwrite its value.
  void Open(const std::string& path, int type = kFileTypeWav) {
    SetF(psSongVolume, 100);
    SetF(psSongSpeed, 100);
    SetI(psFileType, type);
    SetText(psMusicDataSize, "0");
    Do(paOpen, path);
  }

 private:
  HMODULE module_ = nullptr;
  PlayerGetFn get_ = nullptr;
  PlayerSetFn set_ = nullptr;
  PlayerActionFn action_ = nullptr;
};

// Pumps this thread's messages (the audio block messages) until cond holds.
bool PumpUntil(const std::function<bool()>& cond, int timeout_ms) {
  return wintest::WaitUntil(cond, std::chrono::milliseconds(timeout_ms));
}

// Waits like Sleep but keeps delivering the audio block messages meanwhile.
void PumpFor(int ms) { wintest::PumpMessages(std::chrono::milliseconds(ms)); }

void PumpAll() { wintest::PumpPendingMessages(); }

// Registers the class and creates the window on the first call and then returns the same window
// for the rest of the run. Its messages go to the thread that made that first call, so the pumping
// has to happen there too.
HWND NotifyWindow() {
  static HWND w = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = NotifyProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "EngineTestNotify";
    RegisterClassA(&wc);
    // HWND_MESSAGE makes a message-only window: it is not shown and gets no broadcasts, so what
    // reaches it was sent to it.
    return CreateWindowA("EngineTestNotify", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  }();
  return w;
}

// Gives -1 when the snapshot cannot be taken.
int ThreadCount() {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snap == INVALID_HANDLE_VALUE) return -1;
  THREADENTRY32 te{};
  // Thread32First fails unless the structure's size is filled in beforehand.
  te.dwSize = sizeof te;
  int n = 0;
  DWORD pid = GetCurrentProcessId();
  for (BOOL ok = Thread32First(snap, &te); ok; ok = Thread32Next(snap, &te))
    if (te.th32OwnerProcessID == pid) ++n;
  CloseHandle(snap);
  return n;
}

// Every DLL built here: the one over the PCM WAV reader always, the product when the
// decoders are part of the build.
std::vector<std::string> Dlls() {
  std::vector<std::string> v = {ENGINE_PCM_DLL};
#ifdef ENGINE_PLAYER_DLL
  // Must stay last: the test of many cycles takes the last entry as the one library to run on.
  v.push_back(ENGINE_PLAYER_DLL);
#endif
  return v;
}

// The parameter is the path of the library under test. Each test gets its own fixture object, so
// the library is loaded in SetUp and stopped and released when the fixture is destroyed.
class WinePlayerTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    PumpAll();  // blocks the last test's player posted before it stopped
    // Cleared after the pump, not before, or the late blocks of the previous test would be counted
    // in this one.
    g_received = Received{};
    player_ = std::make_unique<Player>(GetParam());
    ASSERT_TRUE(player_->ok()) << GetParam();
    HWND w = NotifyWindow();
    player_->SetRaw(psNotifyWindow, &w);
  }
  std::unique_ptr<Player> player_;
};

}  // namespace

// Callers may fetch a variable's address once and keep it, so the seventeen addresses taken before
// an open, play and stop must be the same ones afterwards.
TEST_P(WinePlayerTest, ExportsAndVariablesStayPut) {
  std::vector<void*> vars;
  for (int n : {50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66}) {
    vars.push_back(player_->Get(n));
    EXPECT_NE(vars.back(), nullptr) << n;
  }
  std::string dir = TmpDir("vars");
  ASSERT_TRUE(decode::WriteWavFile(dir + "/a.wav", 44100, 2, TestSamples(4410, 2)));
  player_->Open(dir + "/a.wav");
  player_->Do(paPlay);
  player_->Do(paStop);
  size_t i = 0;
  for (int n : {50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66})
    EXPECT_EQ(player_->Get(n), vars[i++]) << n;
}

TEST_P(WinePlayerTest, FailedOpenLeavesStateAndLengthZero) {
  std::string dir = TmpDir("fail");
  ASSERT_TRUE(decode::WriteWavFile(dir + "/good.wav", 44100, 2, TestSamples(44100, 2)));
  player_->Open(dir + "/good.wav");
  EXPECT_NEAR(player_->F(pvLength), 1.0, 1e-4);
  player_->Do(paPlay);
  EXPECT_EQ(player_->State(), 1);
  // Opened while the first song is playing: the failed open must also end that song, not leave it
  // running.
  player_->Open(dir + "/does-not-exist.wav");
  EXPECT_EQ(player_->State(), 0);
  EXPECT_EQ(player_->F(pvLength), 0.0f);
  // The same good file under a type it does not have, so the failure comes from the type and not
  // from a missing file.
  player_->Open(dir + "/good.wav", kFileTypeVqf);
  EXPECT_EQ(player_->State(), 0);
  EXPECT_EQ(player_->F(pvLength), 0.0f);
  // A play after a failed open must not bring back the song that was open before it.
  player_->Do(paPlay);
  EXPECT_EQ(player_->State(), 0);
}

TEST_P(WinePlayerTest, DiskOutputIsTheSongSampleForSample) {
  std::string dir = TmpDir("disk");
  std::string out = TmpDir("disk_out");
  // A file left by an earlier run would make this play write "song (2).wav", as the second play
  // below does, and the comparison would then read the old file.
  DeleteFileA((out + "/song.wav").c_str());
  std::vector<int16_t> samples = TestSamples(44100 * 2, 2);
  ASSERT_TRUE(decode::WriteWavFile(dir + "/song.wav", 44100, 2, samples));
  // Device -2 writes a WAV file named after the song into the output directory; -1, used by the
  // device tests, plays on the sound device.
  player_->SetI(psOutputDevice, -2);
  player_->SetText(psOutputDirectory, out);
  player_->Open(dir + "/song.wav");
  player_->Do(paPlay);
  ASSERT_TRUE(PumpUntil([&] { return player_->State() == 0; }, 20000));
  PumpAll();
  EXPECT_EQ(ReadWavData(out + "/song.wav"), samples);
  // The audio block messages are posted for disk output as well, not just when a device plays.
  EXPECT_GT(g_received.messages, 0);
  // Played again: a new file next to the first.
  player_->Open(dir + "/song.wav");
  player_->Do(paPlay);
  ASSERT_TRUE(PumpUntil([&] { return player_->State() == 0; }, 20000));
  EXPECT_EQ(ReadWavData(out + "/song (2).wav"), samples);
  DeleteFileA((out + "/song.wav").c_str());
  DeleteFileA((out + "/song (2).wav").c_str());
}

TEST_P(WinePlayerTest, SeekBeforePlayStartsOnThatSample) {
  std::string dir = TmpDir("seek");
  std::string out = TmpDir("seek_out");
  DeleteFileA((out + "/seek.wav").c_str());
  std::vector<int16_t> samples = TestSamples(44100, 2);
  ASSERT_TRUE(decode::WriteWavFile(dir + "/seek.wav", 44100, 2, samples));
  player_->SetI(psOutputDevice, -2);
  player_->SetText(psOutputDirectory, out);
  player_->Open(dir + "/seek.wav");
  player_->SetF(psSeek, 0.25f);
  EXPECT_FLOAT_EQ(player_->F(pvPosition), 0.25f);
  player_->Do(paPlay);
  ASSERT_TRUE(PumpUntil([&] { return player_->State() == 0; }, 20000));
  // 0.25 s at 44100 Hz is frame 11025, and with two samples a frame the file must start at sample
  // 22050 of the song.
  EXPECT_EQ(ReadWavData(out + "/seek.wav"), std::vector<int16_t>(samples.begin() + 2 * 11025, samples.end()));
  DeleteFileA((out + "/seek.wav").c_str());
}

// Half speed must give 88200 frames from the 44100 of the song and double speed 22050. Four frames
// of difference are allowed.
TEST_P(WinePlayerTest, SpeedChangesTheDurationOnDisk) {
  std::string dir = TmpDir("speed");
  std::string out = TmpDir("speed_out");
  ASSERT_TRUE(decode::WriteWavFile(dir + "/fast.wav", 44100, 2, TestSamples(44100, 2)));
  for (float speed : {50.0f, 200.0f}) {
    DeleteFileA((out + "/fast.wav").c_str());
    player_->SetI(psOutputDevice, -2);
    player_->SetText(psOutputDirectory, out);
    player_->SetI(psFileType, kFileTypeWav);
    player_->SetF(psSongVolume, 100);
    player_->SetF(psSongSpeed, speed);
    // Opened step by step, because Player::Open would set the speed back to 100.
    player_->Do(paOpen, dir + "/fast.wav");
    player_->Do(paPlay);
    ASSERT_TRUE(PumpUntil([&] { return player_->State() == 0; }, 20000));
    double frames = ReadWavData(out + "/fast.wav").size() / 2.0;
    EXPECT_NEAR(frames, 44100 * 100.0 / speed, 4) << speed;
  }
  DeleteFileA((out + "/fast.wav").c_str());
}

TEST_P(WinePlayerTest, TheDevicePlaysTheSongAndPostsExactlyThePlayedBlocks) {
  std::string dir = TmpDir("waveout");
  std::vector<int16_t> samples = TestSamples(22050, 2);
  ASSERT_TRUE(decode::WriteWavFile(dir + "/short.wav", 44100, 2, samples));
  player_->SetI(psOutputDevice, -1);
  player_->SetI(psBufferSize, 12);
  player_->Open(dir + "/short.wav");
  player_->Do(paPlay);
  EXPECT_EQ(player_->State(), 1);
  ASSERT_TRUE(PumpUntil([&] { return player_->State() == 0; }, 10000));
  PumpAll();
  // Equality over the whole song means that no block is lost or posted twice and that no padding
  // is posted after the last sample.
  EXPECT_EQ(g_received.samples, samples);
  for (int32_t u : g_received.users) EXPECT_EQ(u, 44100);
  // What the device received: the capture file of the session holds the same samples.
  const std::vector<int16_t> raw = wintest::ReadCapturedSamples();
  ASSERT_FALSE(raw.empty()) << "nothing captured in " << wintest::CaptureFilePath();
  // 1000 frames from the middle are searched for, because the capture may hold other sound before
  // and after the song.
  std::vector<int16_t> middle(samples.begin() + 2 * 5000, samples.begin() + 2 * 6000);
  EXPECT_TRUE(Contains(raw, middle)) << "capture file " << wintest::CaptureFilePath() << " (" << raw.size() << " samples)";
}

// The same sound settings give the same samples on disk, in the audio block messages
// and at the sound device.
TEST_P(WinePlayerTest, TheDeviceAndDiskOutputAgreeWithSoundSettingsOn) {
  std::string dir = TmpDir("agree");
  std::string out = TmpDir("agree_out");
  DeleteFileA((out + "/agree.wav").c_str());
  ASSERT_TRUE(decode::WriteWavFile(dir + "/agree.wav", 44100, 2, TestSamples(44100, 2)));
  float eq[17] = {1.2f, 1.1f, 1.0f, 0.9f, 0.8f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.3f, 1.2f, 1.1f, 0.9f};
  player_->SetRaw(psEqualizer, eq);
  player_->SetI(psEQState, 1);
  player_->SetI(psCRState, 1);
  player_->SetF(psVolume, 70);
  player_->SetF(psPan, 30);
  // The disk run comes first and its file becomes the reference for the device run further down.
  player_->SetI(psOutputDevice, -2);
  player_->SetText(psOutputDirectory, out);
  player_->Open(dir + "/agree.wav");
  player_->Do(paPlay);
  ASSERT_TRUE(PumpUntil([&] { return player_->State() == 0; }, 20000));
  std::vector<int16_t> disk = ReadWavData(out + "/agree.wav");
  ASSERT_EQ(disk.size(), 2u * 44100);
  // The disk run posts blocks too. They have to be taken off the queue before the record is
  // cleared, or they would be mixed with the device's blocks.
  PumpAll();
  g_received = Received{};
  player_->SetI(psOutputDevice, -1);
  player_->Open(dir + "/agree.wav");
  player_->Do(paPlay);
  ASSERT_TRUE(PumpUntil([&] { return player_->State() == 0; }, 20000));
  PumpAll();
  EXPECT_EQ(g_received.samples, disk);
  const std::vector<int16_t> raw = wintest::ReadCapturedSamples();
  ASSERT_FALSE(raw.empty()) << "nothing captured in " << wintest::CaptureFilePath();
  EXPECT_TRUE(Contains(raw, std::vector<int16_t>(disk.begin() + 20000, disk.begin() + 22000)));
  for (int n : {psEQState, psCRState}) player_->SetI(n, 0);
  player_->SetF(psVolume, 100);
  player_->SetF(psPan, 0);
  DeleteFileA((out + "/agree.wav").c_str());
}

// The user value of a block carries the sample rate, and its sign tells the layout: 44100 for
// stereo, -44100 for mono.
TEST_P(WinePlayerTest, MonoBlocksCarryANegativeRate) {
  std::string dir = TmpDir("mono");
  std::vector<int16_t> samples = TestSamples(8000, 1);
  ASSERT_TRUE(decode::WriteWavFile(dir + "/mono.wav", 44100, 1, samples));
  player_->SetI(psOutputDevice, -1);
  player_->Open(dir + "/mono.wav");
  player_->Do(paPlay);
  ASSERT_TRUE(PumpUntil([&] { return player_->State() == 0; }, 10000));
  PumpAll();
  EXPECT_EQ(g_received.samples, samples);
  ASSERT_FALSE(g_received.users.empty());
  EXPECT_EQ(g_received.users[0], -44100);
}

TEST_P(WinePlayerTest, PauseResumeAndSeek) {
  std::string dir = TmpDir("pause");
  ASSERT_TRUE(decode::WriteWavFile(dir + "/long.wav", 44100, 2, TestSamples(44100 * 4, 2)));
  player_->SetI(psOutputDevice, -1);
  player_->Open(dir + "/long.wav");
  player_->Do(paPlay);
  ASSERT_TRUE(PumpUntil([&] { return player_->F(pvPosition) > 0.2f; }, 5000));
  player_->Do(paPause);
  EXPECT_EQ(player_->State(), 2);
  // Gives the position a moment to settle after the pause before it is taken as the held one.
  PumpFor(100);
  float held = player_->F(pvPosition);
  PumpFor(200);
  EXPECT_NEAR(player_->F(pvPosition), held, 0.02);
  player_->Do(paPlay);
  EXPECT_EQ(player_->State(), 1);
  player_->SetF(psSeek, 3.0f);
  // The new position has to show within 100 ms of the seek; the next check then makes sure that
  // playing goes on from there.
  EXPECT_TRUE(PumpUntil([&] { return player_->F(pvPosition) >= 3.0f; }, 100)) << player_->F(pvPosition);
  EXPECT_TRUE(PumpUntil([&] { return player_->F(pvPosition) > 3.05f; }, 1000));
  EXPECT_NEAR(player_->F(pvProgress), player_->F(pvPosition) / 4.0f, 0.05);
  player_->Do(paStop);
  EXPECT_EQ(player_->State(), 0);
}

// The capture device under Wine plays faster than real time, so the gap and the limit
// are checked in played samples: the limit's worth of the song, then the gap's worth of
// silence, all played before the state falls.
TEST_P(WinePlayerTest, GapAndLimitArePlayedBeforeTheStateFalls) {
  std::string dir = TmpDir("gap");
  std::vector<int16_t> samples = TestSamples(44100 * 3, 2);
  ASSERT_TRUE(decode::WriteWavFile(dir + "/g.wav", 44100, 2, samples));
  player_->SetI(psOutputDevice, -1);
  player_->SetF(psLimit, 0.4f);
  player_->SetF(psGap, 0.5f);
  player_->Open(dir + "/g.wav");
  player_->Do(paPlay);
  size_t at_fall = 0;
  ASSERT_TRUE(PumpUntil([&] {
    // Noted at every poll, so after the wait it holds the number of samples that had arrived when
    // the state was first seen at 0.
    at_fall = g_received.samples.size();
    return player_->State() == 0;
  }, 10000));
  PumpAll();
  // In samples: 0.4 s is 17640 frames and 0.5 s is 22050 frames, each with two channels, which
  // makes 79380 samples together.
  const size_t limit = 2 * 17640, gap = 2 * 22050;
  ASSERT_EQ(g_received.samples.size(), limit + gap);
  // Up to 4410 frames, a tenth of a second, may still be on their way as messages when the state
  // falls. So at least 70560 of the 79380 samples must have arrived by then.
  EXPECT_GE(at_fall, limit + gap - 2 * 4410) << "the state fell before the gap was played";
  // The last 441 frames (10 ms) before the limit are left out of the exact comparison; they count
  // only towards the length.
  EXPECT_TRUE(std::equal(samples.begin(), samples.begin() + limit - 2 * 441, g_received.samples.begin()));
  EXPECT_TRUE(std::all_of(g_received.samples.begin() + limit, g_received.samples.end(), [](int16_t v) { return v == 0; }));
  // The gap does not move the position: it stays at the limit.
  EXPECT_NEAR(player_->F(pvPosition), 0.4f, 0.02);
  player_->SetF(psLimit, 0);
  player_->SetF(psGap, 0);
}

TEST_P(WinePlayerTest, ManyOpenPlayStopCyclesLeaveNoThreadOrHandle) {
  if (GetParam() != Dlls().back()) GTEST_SKIP() << "run once, on the product library when there is one";
  std::string dir = TmpDir("cycles");
  ASSERT_TRUE(decode::WriteWavFile(dir + "/c.wav", 44100, 2, TestSamples(44100, 2)));
  player_->SetI(psOutputDevice, -1);
  // Warm up whatever the system keeps for the device.
  player_->Open(dir + "/c.wav");
  player_->Do(paPlay);
  PumpFor(50);
  player_->Do(paStop);
  PumpAll();
  // Counted after one full cycle, so that what the first use of the device creates is part of the
  // baseline and not taken for a leak.
  int threads = ThreadCount();
  DWORD handles = 0;
  GetProcessHandleCount(GetCurrentProcess(), &handles);
  for (int i = 0; i < 1000; ++i) {
    player_->Open(dir + "/c.wav");
    player_->Do(paPlay);
    // Most cycles stop right after the play; every hundredth gets 20 ms to run, so a stop of a
    // song already under way is covered too.
    if (i % 100 == 0) PumpFor(20);
    player_->Do(paStop);
    PumpAll();
    ASSERT_EQ(player_->State(), 0) << i;
  }
  Sleep(100);
  // The system may end a helper thread of its own meanwhile; none may be added.
  EXPECT_LE(ThreadCount(), threads);
  DWORD after = 0;
  GetProcessHandleCount(GetCurrentProcess(), &after);
  // A small allowance for handles the system itself opens; a leak of one handle per cycle would
  // add about 1000.
  EXPECT_LE(after, handles + 4);
}

INSTANTIATE_TEST_SUITE_P(Dlls, WinePlayerTest, ::testing::ValuesIn(Dlls()),
                         [](const ::testing::TestParamInfo<std::string>& p) {
                           // Test names may hold only letters, digits and underscores and must
                           // differ, so the path is turned into a short word.
                           return p.param.find("PLAYERPCM") != std::string::npos ? std::string("pcm") : std::string("product");
                         });

#ifdef ENGINE_MP3_TOOLS_MISSING
// A configuration without the tools shows up as a failed test and not as a run with fewer tests.
TEST(WineMp3Test, FixturesCanBeMade) { FAIL() << "sox or lame was missing at configure time (tools/packages.txt)"; }
#endif

#ifdef ENGINE_MP3_DIR
// The product library on real MPEG files (made at build time by lame), against the
// decoder tool run on the same file.
namespace {

std::vector<char> ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Mp3(const char* name) { return std::string(ENGINE_MP3_DIR) + "/" + name; }

// Runs melodeck-decode (the Windows build, in this Wine session) and returns its samples.
std::vector<int16_t> DecodeWithTool(const std::string& in, const std::string& flags) {
  // Gives each call its own output name, so one run cannot read the samples of another.
  static int serial = 0;
  std::string out = TmpDir("tool") + "/ref" + std::to_string(++serial) + ".wav";
  DeleteFileA(out.c_str());
  std::string cmd;
  cmd.append(1, '"').append(ENGINE_DECODE_TOOL).append("\" ");
  cmd.append(flags).append(" \"").append(in).append("\" \"").append(out).append(1, '"');
  const wintest::ProgramResult run = wintest::RunProgram(cmd, std::chrono::seconds(60));
  // Any failure gives an empty vector, so callers check the size of the reference before comparing
  // with it.
  if (!run.started || run.timed_out || run.exit_code != 0) return {};
  std::vector<int16_t> v = ReadWavData(out);
  DeleteFileA(out.c_str());
  return v;
}

class WineMp3Test : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef ENGINE_PLAYER_DLL
    // A skip here leaves player_ null, which is why TearDown tests for it.
    GTEST_SKIP() << "the product library is not part of this build";
#else
    PumpAll();  // blocks the last test's player posted before it stopped
    g_received = Received{};
    player_ = std::make_unique<Player>(ENGINE_PLAYER_DLL);
    ASSERT_TRUE(player_->ok());
    HWND w = NotifyWindow();
    player_->SetRaw(psNotifyWindow, &w);
    out_ = TmpDir("mp3_out");
#endif
  }
  void TearDown() override {
    if (!player_) return;
    SetDirect(pvQuality, 0);
    SetDirect(pvChannel, 0);
  }
  // pvQuality and pvChannel are written by the player straight into the variables.
  void SetDirect(int n, int32_t v) { *static_cast<int32_t*>(player_->Get(n)) = v; }

  // Plays path to disk and returns the samples written (empty when nothing was).
  std::vector<int16_t> PlayToDisk(const std::string& path, int type = kFileTypeMpeg, const std::string& region = "0",
                                  float seek = 0) {
    std::string name = path.substr(path.find_last_of("/\\") + 1);
    // Follows the player's own naming: "cbr.mp3" is expected as "cbr.wav" in the output directory.
    // An old file of that name is removed first so that the player does not pick a numbered one.
    std::string wav = out_ + "/" + name.substr(0, name.rfind('.')) + ".wav";
    DeleteFileA(wav.c_str());
    player_->SetI(psOutputDevice, -2);
    player_->SetText(psOutputDirectory, out_);
    player_->SetF(psSongVolume, 100);
    player_->SetF(psSongSpeed, 100);
    player_->SetI(psFileType, type);
    player_->SetText(psMusicDataSize, region);
    player_->Do(paOpen, path);
    // A seek applies to the open song, so it comes after the open, and before the play so that the
    // file begins at that position.
    if (seek > 0) player_->SetF(psSeek, seek);
    player_->Do(paPlay);
    // Kept apart from the returned samples, because an empty result alone would not tell a song
    // that wrote nothing from one that did not end in time.
    finished_ = PumpUntil([&] { return player_->State() == 0; }, 30000);
    PumpAll();
    std::vector<int16_t> v = ReadWavData(wav);
    DeleteFileA(wav.c_str());
    return v;
  }

  std::unique_ptr<Player> player_;
  std::string out_;
  bool finished_ = false;
};

}  // namespace

TEST_F(WineMp3Test, DiskOutputMatchesTheDecoderTool) {
  struct Case {
    const char* file;
    int quality, channel;
    const char* flags;
  } cases[] = {
      {"cbr.mp3", 0, 0, ""},
      {"vbr.mp3", 0, 0, ""},
      {"cbr.mp3", 0, 1, "--mono"},
      {"vbr.mp3", 1, 0, "--half"},
      {"cbr.mp3", 1, 1, "--half --mono"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.flags);
    std::vector<int16_t> ref = DecodeWithTool(Mp3(c.file), c.flags);
    ASSERT_GT(ref.size(), 44100u);
    // Set before the open in PlayToDisk, to match the flags the tool was given: quality 1 goes
    // with --half and channel 1 with --mono.
    SetDirect(pvQuality, c.quality);
    SetDirect(pvChannel, c.channel);
    std::vector<int16_t> disk = PlayToDisk(Mp3(c.file));
    ASSERT_TRUE(finished_);
    ASSERT_EQ(disk.size(), ref.size());
    // Finds the first differing index, so a failure names one position and does not print two
    // whole songs. The sizes were asserted equal, so the index is valid in both.
    size_t first_diff = 0;
    while (first_diff < ref.size() && disk[first_diff] == ref[first_diff]) ++first_diff;
    EXPECT_EQ(first_diff, ref.size()) << "first difference at sample " << first_diff;
  }
}

TEST_F(WineMp3Test, SeekLandsOnTheExactSample) {
  for (const char* file : {"cbr.mp3", "vbr.mp3"}) {
    std::vector<int16_t> ref = DecodeWithTool(Mp3(file), "");
    ASSERT_GT(ref.size(), 2u * 44100 * 3);
    // 0.5 s and 3.25 s fall inside a frame, 1.5 s near the start of one.
    for (float at : {0.5f, 1.5f, 3.25f}) {
      SCOPED_TRACE(std::string(file) + " at " + std::to_string(at));
      std::vector<int16_t> disk = PlayToDisk(Mp3(file), kFileTypeMpeg, "0", at);
      ASSERT_TRUE(finished_);
      // Converted to whole frames before doubling, so the offset falls on a left sample: 3.25 s is
      // frame 143325 and sample 286650.
      size_t skip = static_cast<size_t>(at * 44100) * 2;
      EXPECT_TRUE(disk == std::vector<int16_t>(ref.begin() + static_cast<ptrdiff_t>(skip), ref.end()))
          << disk.size() << " samples against " << ref.size() - skip;
    }
  }
}

// A seek during a play (here while paused, so that no block is in flight) goes on with
// exactly the samples from the new position, in the blocks the player is sent.
TEST_F(WineMp3Test, SeekWhilePlayingGoesOnFromTheExactSample) {
  std::vector<int16_t> ref = DecodeWithTool(Mp3("vbr.mp3"), "");
  ASSERT_GT(ref.size(), 2u * 44100 * 3);
  player_->SetI(psOutputDevice, -1);
  player_->Open(Mp3("vbr.mp3"), kFileTypeMpeg);
  player_->Do(paPlay);
  ASSERT_TRUE(PumpUntil([&] { return player_->F(pvPosition) > 0.3f; }, 5000));
  player_->Do(paPause);
  PumpFor(200);
  // Cleared after the pause has settled and its blocks have been delivered, so what is collected
  // from here on comes from after the seek.
  g_received = Received{};
  player_->SetF(psSeek, 2.5f);
  player_->Do(paPlay);
  // Half a second of stereo, 44100 samples.
  const size_t want = 2 * 44100 / 2;
  ASSERT_TRUE(PumpUntil([&] { return g_received.samples.size() >= want; }, 5000));
  const size_t from = 2 * static_cast<size_t>(2.5 * 44100);
  EXPECT_TRUE(std::equal(g_received.samples.begin(), g_received.samples.begin() + static_cast<ptrdiff_t>(want),
                         ref.begin() + static_cast<ptrdiff_t>(from)));
  EXPECT_GE(player_->F(pvPosition), 2.5f);
  player_->Do(paStop);
}

TEST_F(WineMp3Test, LengthAndStreamInfoAreKnownRightAfterOpen) {
  struct Case {
    // In the table, 0 is the bit rate expected for a variable-rate file with a header, and -1
    // marks the file without one, for which the rate is not checked.
    const char* file;
    int bit_rate;
  } cases[] = {{"cbr.mp3", 128000}, {"vbr.mp3", 0}, {"vbr_untagged.mp3", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<int16_t> ref = DecodeWithTool(Mp3(c.file), "");
    ASSERT_FALSE(ref.empty());
    // The integer division by 2 turns samples into frames before the division by the rate.
    const double seconds = ref.size() / 2 / 44100.0;
    player_->Open(Mp3(c.file), kFileTypeMpeg);
    if (c.bit_rate >= 0) {
      EXPECT_NEAR(player_->F(pvLength), seconds, 0.002);
    } else {
      // Without a header the open only estimates the length (within a few percent)
      // and a scan in the background makes it exact soon after.
      EXPECT_NEAR(player_->F(pvLength), seconds, seconds * 0.1);
      EXPECT_TRUE(PumpUntil([&] { return std::abs(player_->F(pvLength) - seconds) < 0.002; }, 10000))
          << player_->F(pvLength);
    }
    const auto* si = static_cast<const PlayerStreamInfo*>(player_->Get(pvStreamInfo));
    EXPECT_EQ(si->Kind, 1);
    EXPECT_EQ(si->MpegVersion, 1);
    EXPECT_EQ(si->Layer, 3);
    EXPECT_EQ(si->SampleRate, 44100);
    EXPECT_NE(si->ChannelMode, 1);
    // Without a header the first frame's rate is all that is known at once.
    if (c.bit_rate >= 0) {
      EXPECT_EQ(si->BitRate, c.bit_rate);
    }
    player_->Do(paStop);
  }
}

TEST_F(WineMp3Test, ShFilePlaysOnlyItsMusicData) {
  std::string dir = TmpDir("sh");
  std::vector<char> cbr = ReadBytes(Mp3("cbr.mp3"));
  std::vector<char> vbr = ReadBytes(Mp3("vbr.mp3"));
  ASSERT_FALSE(cbr.empty());
  std::vector<int16_t> ref = DecodeWithTool(Mp3("cbr.mp3"), "");
  // The music data, then more MPEG audio (which must not play) and a text block.
  std::vector<char> sh = cbr;
  sh.insert(sh.end(), vbr.begin(), vbr.end());
  std::string text = "Title=Not music\r\nArtist=Nobody\r\n";
  sh.insert(sh.end(), text.begin(), text.end());
  sh.resize(sh.size() + 384, 'x');
  WriteBytes(dir + "/song.sh", sh);
  for (int type : {kFileTypeS6, kFileTypeS7}) {
    SCOPED_TRACE(type);
    // The size given is that of the first part alone, so the output must equal that song exactly
    // even though playable audio follows it directly.
    std::vector<int16_t> disk = PlayToDisk(dir + "/song.sh", type, std::to_string(cbr.size()));
    ASSERT_TRUE(finished_);
    EXPECT_TRUE(disk == ref) << disk.size() << " samples against " << ref.size();
  }
  // Music data that is not MPEG audio, or no usable size: the open fails.
  std::vector<char> other(20000);
  // The text has 14 characters, so the modulo repeats it without its closing null.
  for (size_t i = 0; i < other.size(); ++i) other[i] = static_cast<char>("S6 music data "[i % 14]);
  // Real MPEG audio follows the 20000 bytes, so a search that ran past the given size would find a
  // song and the open would wrongly succeed.
  other.insert(other.end(), cbr.begin(), cbr.end());
  WriteBytes(dir + "/other.sh", other);
  struct Fail {
    const char* file;
    std::string size;
  } fails[] = {{"/other.sh", "20000"}, {"/song.sh", ""}, {"/song.sh", "many"}};
  for (const Fail& f : fails) {
    SCOPED_TRACE(std::string(f.file) + " size '" + f.size + "'");
    player_->Open(dir + "/song.sh");  // something open before
    // These follow the helper's open because it sets type and size itself and would replace the
    // values under test.
    player_->SetI(psFileType, kFileTypeS6);
    player_->SetText(psMusicDataSize, f.size);
    player_->Do(paOpen, dir + f.file);
    EXPECT_EQ(player_->State(), 0);
    EXPECT_EQ(player_->F(pvLength), 0.0f);
    player_->Do(paPlay);
    EXPECT_EQ(player_->State(), 0);
  }
}

TEST_F(WineMp3Test, DamagedFilesEndCleanly) {
  std::string dir = TmpDir("damaged");
  std::vector<char> cbr = ReadBytes(Mp3("cbr.mp3"));
  // Large enough for the fixed damage ranges: at 40000 bytes the noise would cover 16000 to 19000
  // and the false headers 20000 to 24000.
  ASSERT_GT(cbr.size(), 40000u);
  std::vector<int16_t> ref = DecodeWithTool(Mp3("cbr.mp3"), "");
  ASSERT_FALSE(ref.empty());
  struct Case {
    const char* name;
    std::function<void(std::vector<char>&)> damage;
    // Set a little below the point where the damage begins, for example 0.35 for noise starting at
    // 40%, as the frames next to the damage may suffer too.
    double keeps;  // the fraction of the song at least played, undamaged, from the start
  } cases[] = {
      {"cut", [](std::vector<char>& b) { b.resize(b.size() * 55 / 100 + 7); }, 0.5},
      {"noise", [](std::vector<char>& b) {
         // A fixed seed makes the noise the same on every run, so a failure can be repeated.
         uint32_t x = 12345;
         for (size_t i = b.size() * 4 / 10; i < b.size() * 4 / 10 + 3000; ++i) b[i] = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
       }, 0.35},
      {"zeros", [](std::vector<char>& b) { std::fill(b.begin() + static_cast<ptrdiff_t>(b.size() * 3 / 10), b.begin() + static_cast<ptrdiff_t>(b.size() * 3 / 10 + 5000), 0); }, 0.25},
      {"sync_storm", [](std::vector<char>& b) {
         // FF FB is how an MPEG-1 Layer III frame without a checksum begins, so the decoder meets
         // 2000 false frame starts in a row.
         for (size_t i = b.size() / 2; i < b.size() / 2 + 4000; i += 2) { b[i] = '\xff'; b[i + 1] = '\xfb'; }
       }, 0.45},
      {"half_a_frame", [](std::vector<char>& b) { b.resize(200); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<char> bytes = cbr;
    c.damage(bytes);
    std::string path = dir + "/" + c.name + ".mp3";
    WriteBytes(path, bytes);
    std::vector<int16_t> disk = PlayToDisk(path);
    ASSERT_TRUE(finished_) << "the song did not end";
    // Damage may add at most one second of stereo to the length of the whole song.
    EXPECT_LE(disk.size(), ref.size() + 2 * 44100);
    // Clearing the lowest bit rounds down to an even count, so that whole stereo frames are
    // compared.
    size_t keep = static_cast<size_t>(c.keeps * static_cast<double>(ref.size())) & ~size_t{1};
    // Has to stop the test when it fails, since the comparison below reads that many samples from
    // the output.
    ASSERT_GE(disk.size(), keep);
    EXPECT_TRUE(std::equal(ref.begin(), ref.begin() + static_cast<ptrdiff_t>(keep), disk.begin()));
  }
  // Through the sound device as well: the cut file plays out and the state falls.
  std::vector<char> bytes = cbr;
  bytes.resize(bytes.size() / 3 + 5);
  WriteBytes(dir + "/cut_live.mp3", bytes);
  player_->SetI(psOutputDevice, -1);
  player_->Open(dir + "/cut_live.mp3", kFileTypeMpeg);
  player_->Do(paPlay);
  EXPECT_TRUE(PumpUntil([&] { return player_->State() == 0; }, 15000));
  PumpAll();
  // A third of a constant-rate file is about a third of the song, so a quarter leaves room for
  // what is lost at the cut.
  EXPECT_GE(g_received.samples.size(), ref.size() / 4);
}

// The file is cut short, then deleted, while the song plays: the song ends by
// itself and the engine goes on working.
TEST_F(WineMp3Test, FileCutAndDeletedWhilePlayingEndsTheSong) {
  std::string dir = TmpDir("vanishing");
  std::vector<char> cbr = ReadBytes(Mp3("cbr.mp3"));
  ASSERT_GT(cbr.size(), 40000u);
  std::string path = dir + "/live.mp3";
  WriteBytes(path, cbr);
  player_->SetI(psOutputDevice, -1);
  player_->Open(path, kFileTypeMpeg);
  player_->Do(paPlay);
  // Paused at once, so that the song cannot reach its end before the file is changed.
  player_->Do(paPause);
  EXPECT_TRUE(PumpUntil([&] { return player_->State() == 2; }, 5000));
  std::error_code ignored;
  // This form reports failure in the error code and does not throw, so a refused resize does not
  // end the test.
  std::filesystem::resize_file(path, cbr.size() / 5, ignored);
  DeleteFileA(path.c_str());  // may be refused while the file is open; either way the song must end
  player_->Do(paPlay);
  EXPECT_TRUE(PumpUntil([&] { return player_->State() == 0; }, 15000));
  player_->Do(paStop);

  // Still working: the next song opens and plays to its end.
  WriteBytes(dir + "/next.mp3", cbr);
  player_->Open(dir + "/next.mp3", kFileTypeMpeg);
  EXPECT_GT(player_->F(pvLength), 1.0f);
  player_->Do(paPlay);
  EXPECT_TRUE(PumpUntil([&] { return player_->State() == 0; }, 15000));
}
#endif  // ENGINE_MP3_DIR
