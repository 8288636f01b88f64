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
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/player_contract.h"

namespace {

using namespace melodeck;

std::string TmpDir(const char* name) {
  std::string dir = std::string(MELODECK_TEST_TMP_DIR) + "/wine_player_" + name;
  CreateDirectoryA((std::string(MELODECK_TEST_TMP_DIR)).c_str(), nullptr);
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir;
}

std::vector<int16_t> TestSamples(int frames, int channels) {
  std::vector<int16_t> v(static_cast<size_t>(frames) * channels);
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      v[static_cast<size_t>(f) * channels + c] =
          static_cast<int16_t>(12000 * std::sin(2 * 3.14159265 * (440 + 220 * c) * f / 44100.0) + (f % 7));
  return v;
}

void WriteWav(const std::string& path, const std::vector<int16_t>& samples, int channels, int rate = 44100) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  auto u32 = [&](uint32_t x) { f.write(reinterpret_cast<const char*>(&x), 4); };
  auto u16 = [&](uint16_t x) { f.write(reinterpret_cast<const char*>(&x), 2); };
  uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
  f.write("RIFF", 4);
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * channels * 2));
  u16(static_cast<uint16_t>(channels * 2));
  u16(16);
  f.write("data", 4);
  u32(bytes);
  f.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

std::vector<int16_t> ReadWavData(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (b.size() < 44) return {};
  std::vector<int16_t> v((b.size() - 44) / 2);
  std::memcpy(v.data(), b.data() + 44, v.size() * 2);
  return v;
}

bool Contains(const std::vector<int16_t>& hay, const std::vector<int16_t>& needle) {
  if (needle.empty() || hay.size() < needle.size()) return false;
  for (size_t i = 0; i + needle.size() <= hay.size(); ++i)
    if (hay[i] == needle[0] && std::memcmp(&hay[i], needle.data(), needle.size() * 2) == 0) return true;
  return false;
}

// Blocks received as the audio block message.
struct Received {
  std::vector<int16_t> samples;
  std::vector<int32_t> users;
  int messages = 0;
};
Received g_received;

LRESULT CALLBACK NotifyProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kAudioBlockMessage) {
    ++g_received.messages;
    auto* h = reinterpret_cast<WAVEHDR*>(lp);
    if (h && h->lpData && h->dwBufferLength) {
      auto* s = reinterpret_cast<int16_t*>(h->lpData);
      g_received.samples.insert(g_received.samples.end(), s, s + h->dwBufferLength / 2);
      g_received.users.push_back(static_cast<int32_t>(static_cast<INT_PTR>(h->dwUser)));
    }
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

class Player {
 public:
  explicit Player(const std::string& path) {
    module_ = LoadLibraryA(path.c_str());
    if (!module_) return;
    get_ = reinterpret_cast<PlayerGetFn>(reinterpret_cast<void*>(GetProcAddress(module_, "Player_Get")));
    set_ = reinterpret_cast<PlayerSetFn>(reinterpret_cast<void*>(GetProcAddress(module_, "Player_Set")));
    action_ = reinterpret_cast<PlayerActionFn>(reinterpret_cast<void*>(GetProcAddress(module_, "Player_Action")));
  }
  ~Player() {
    if (module_) {
      if (action_) action_(paStop, nullptr);
      FreeLibrary(module_);
    }
  }
  bool ok() const { return module_ && get_ && set_ && action_; }
  int32_t State() { return *static_cast<int32_t*>(get_(pvState)); }
  float F(int n) { return *static_cast<float*>(get_(n)); }
  void SetF(int n, float v) { set_(n, &v); }
  void SetI(int n, int v) { set_(n, &v); }
  void SetText(int n, const std::string& s) { set_(n, const_cast<char*>(s.c_str())); }
  void Do(int n, const std::string& text = std::string()) { action_(n, text.empty() ? nullptr : const_cast<char*>(text.c_str())); }
  void* Get(int n) { return get_(n); }
  void SetRaw(int n, void* v) { set_(n, v); }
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

bool PumpUntil(const std::function<bool()>& cond, int timeout_ms) {
  DWORD start = GetTickCount();
  while (true) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    if (cond()) return true;
    if (GetTickCount() - start > static_cast<DWORD>(timeout_ms)) return false;
    Sleep(1);
  }
}

void PumpAll() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

HWND NotifyWindow() {
  static HWND w = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = NotifyProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "EngineTestNotify";
    RegisterClassA(&wc);
    return CreateWindowA("EngineTestNotify", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  }();
  return w;
}

int ThreadCount() {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snap == INVALID_HANDLE_VALUE) return -1;
  THREADENTRY32 te{};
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
  v.push_back(ENGINE_PLAYER_DLL);
#endif
  return v;
}

class WinePlayerTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    g_received = Received{};
    player_ = std::make_unique<Player>(GetParam());
    ASSERT_TRUE(player_->ok()) << GetParam();
    HWND w = NotifyWindow();
    player_->SetRaw(psNotifyWindow, &w);
  }
  std::unique_ptr<Player> player_;
};

}  // namespace

TEST_P(WinePlayerTest, ExportsAndVariablesStayPut) {
  std::vector<void*> vars;
  for (int n : {50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66}) {
    vars.push_back(player_->Get(n));
    EXPECT_NE(vars.back(), nullptr) << n;
  }
  std::string dir = TmpDir("vars");
  WriteWav(dir + "/a.wav", TestSamples(4410, 2), 2);
  player_->Open(dir + "/a.wav");
  player_->Do(paPlay);
  player_->Do(paStop);
  size_t i = 0;
  for (int n : {50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66})
    EXPECT_EQ(player_->Get(n), vars[i++]) << n;
}

TEST_P(WinePlayerTest, FailedOpenLeavesStateAndLengthZero) {
  std::string dir = TmpDir("fail");
  WriteWav(dir + "/good.wav", TestSamples(44100, 2), 2);
  player_->Open(dir + "/good.wav");
  EXPECT_NEAR(player_->F(pvLength), 1.0, 1e-4);
  player_->Do(paPlay);
  EXPECT_EQ(player_->State(), 1);
  player_->Open(dir + "/does-not-exist.wav");
  EXPECT_EQ(player_->State(), 0);
  EXPECT_EQ(player_->F(pvLength), 0.0f);
  player_->Open(dir + "/good.wav", kFileTypeVqf);
  EXPECT_EQ(player_->State(), 0);
  EXPECT_EQ(player_->F(pvLength), 0.0f);
  player_->Do(paPlay);
  EXPECT_EQ(player_->State(), 0);
}

TEST_P(WinePlayerTest, DiskOutputIsTheSongSampleForSample) {
  std::string dir = TmpDir("disk");
  std::string out = TmpDir("disk_out");
  DeleteFileA((out + "/song.wav").c_str());
  std::vector<int16_t> samples = TestSamples(44100 * 2, 2);
  WriteWav(dir + "/song.wav", samples, 2);
  player_->SetI(psOutputDevice, -2);
  player_->SetText(psOutputDirectory, out);
  player_->Open(dir + "/song.wav");
  player_->Do(paPlay);
  ASSERT_TRUE(PumpUntil([&] { return player_->State() == 0; }, 20000));
  PumpAll();
  EXPECT_EQ(ReadWavData(out + "/song.wav"), samples);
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
  WriteWav(dir + "/seek.wav", samples, 2);
  player_->SetI(psOutputDevice, -2);
  player_->SetText(psOutputDirectory, out);
  player_->Open(dir + "/seek.wav");
  player_->SetF(psSeek, 0.25f);
  EXPECT_FLOAT_EQ(player_->F(pvPosition), 0.25f);
  player_->Do(paPlay);
  ASSERT_TRUE(PumpUntil([&] { return player_->State() == 0; }, 20000));
  EXPECT_EQ(ReadWavData(out + "/seek.wav"), std::vector<int16_t>(samples.begin() + 2 * 11025, samples.end()));
  DeleteFileA((out + "/seek.wav").c_str());
}

TEST_P(WinePlayerTest, SpeedChangesTheDurationOnDisk) {
  std::string dir = TmpDir("speed");
  std::string out = TmpDir("speed_out");
  WriteWav(dir + "/fast.wav", TestSamples(44100, 2), 2);
  for (float speed : {50.0f, 200.0f}) {
    DeleteFileA((out + "/fast.wav").c_str());
    player_->SetI(psOutputDevice, -2);
    player_->SetText(psOutputDirectory, out);
    player_->SetI(psFileType, kFileTypeWav);
    player_->SetF(psSongVolume, 100);
    player_->SetF(psSongSpeed, speed);
    player_->Do(paOpen, dir + "/fast.wav");
    player_->Do(paPlay);
    ASSERT_TRUE(PumpUntil([&] { return player_->State() == 0; }, 20000));
    double frames = ReadWavData(out + "/fast.wav").size() / 2.0;
    EXPECT_NEAR(frames, 44100 * 100.0 / speed, 4) << speed;
  }
  DeleteFileA((out + "/fast.wav").c_str());
}

TEST_P(WinePlayerTest, WaveOutPlaysTheSongAndPostsExactlyThePlayedBlocks) {
  std::string dir = TmpDir("waveout");
  std::vector<int16_t> samples = TestSamples(22050, 2);
  WriteWav(dir + "/short.wav", samples, 2);
  player_->SetI(psOutputDevice, -1);
  player_->SetI(psBufferSize, 12);
  player_->Open(dir + "/short.wav");
  player_->Do(paPlay);
  EXPECT_EQ(player_->State(), 1);
  ASSERT_TRUE(PumpUntil([&] { return player_->State() == 0; }, 10000));
  PumpAll();
  EXPECT_EQ(g_received.samples, samples);
  for (int32_t u : g_received.users) EXPECT_EQ(u, 44100);
  // What the device received: the capture file of the session holds the same samples.
  std::string program = MELODECK_PROGRAM_DIR;
  std::string capture = program.substr(0, program.rfind('/')) + "/wine/capture/played.raw";
  std::ifstream f(capture, std::ios::binary);
  if (f) {
    std::vector<char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<int16_t> raw(b.size() / 2);
    std::memcpy(raw.data(), b.data(), raw.size() * 2);
    std::vector<int16_t> middle(samples.begin() + 2 * 5000, samples.begin() + 2 * 6000);
    EXPECT_TRUE(Contains(raw, middle)) << "capture file " << capture << " (" << raw.size() << " samples)";
  }
}

// The same sound settings give the same samples on disk, in the audio block messages
// and at the sound device.
TEST_P(WinePlayerTest, WaveOutAndDiskOutputAgreeWithSoundSettingsOn) {
  std::string dir = TmpDir("agree");
  std::string out = TmpDir("agree_out");
  DeleteFileA((out + "/agree.wav").c_str());
  WriteWav(dir + "/agree.wav", TestSamples(44100, 2), 2);
  float eq[17] = {1.2f, 1.1f, 1.0f, 0.9f, 0.8f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.3f, 1.2f, 1.1f, 0.9f};
  player_->SetRaw(psEqualizer, eq);
  player_->SetI(psEQState, 1);
  player_->SetI(psCRState, 1);
  player_->SetF(psVolume, 70);
  player_->SetF(psPan, 30);
  player_->SetI(psOutputDevice, -2);
  player_->SetText(psOutputDirectory, out);
  player_->Open(dir + "/agree.wav");
  player_->Do(paPlay);
  ASSERT_TRUE(PumpUntil([&] { return player_->State() == 0; }, 20000));
  std::vector<int16_t> disk = ReadWavData(out + "/agree.wav");
  ASSERT_EQ(disk.size(), 2u * 44100);
  PumpAll();
  g_received = Received{};
  player_->SetI(psOutputDevice, -1);
  player_->Open(dir + "/agree.wav");
  player_->Do(paPlay);
  ASSERT_TRUE(PumpUntil([&] { return player_->State() == 0; }, 20000));
  PumpAll();
  EXPECT_EQ(g_received.samples, disk);
  std::string program = MELODECK_PROGRAM_DIR;
  std::ifstream f(program.substr(0, program.rfind('/')) + "/wine/capture/played.raw", std::ios::binary);
  if (f) {
    std::vector<char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<int16_t> raw(b.size() / 2);
    std::memcpy(raw.data(), b.data(), raw.size() * 2);
    EXPECT_TRUE(Contains(raw, std::vector<int16_t>(disk.begin() + 20000, disk.begin() + 22000)));
  }
  for (int n : {psEQState, psCRState}) player_->SetI(n, 0);
  player_->SetF(psVolume, 100);
  player_->SetF(psPan, 0);
  DeleteFileA((out + "/agree.wav").c_str());
}

TEST_P(WinePlayerTest, MonoBlocksCarryANegativeRate) {
  std::string dir = TmpDir("mono");
  std::vector<int16_t> samples = TestSamples(8000, 1);
  WriteWav(dir + "/mono.wav", samples, 1);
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
  WriteWav(dir + "/long.wav", TestSamples(44100 * 4, 2), 2);
  player_->SetI(psOutputDevice, -1);
  player_->Open(dir + "/long.wav");
  player_->Do(paPlay);
  ASSERT_TRUE(PumpUntil([&] { return player_->F(pvPosition) > 0.2f; }, 5000));
  player_->Do(paPause);
  EXPECT_EQ(player_->State(), 2);
  PumpUntil([] { return false; }, 100);
  float held = player_->F(pvPosition);
  PumpUntil([] { return false; }, 200);
  EXPECT_NEAR(player_->F(pvPosition), held, 0.02);
  player_->Do(paPlay);
  EXPECT_EQ(player_->State(), 1);
  player_->SetF(psSeek, 3.0f);
  EXPECT_TRUE(PumpUntil([&] { return player_->F(pvPosition) >= 3.0f; }, 150)) << player_->F(pvPosition);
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
  WriteWav(dir + "/g.wav", samples, 2);
  player_->SetI(psOutputDevice, -1);
  player_->SetF(psLimit, 0.4f);
  player_->SetF(psGap, 0.5f);
  player_->Open(dir + "/g.wav");
  player_->Do(paPlay);
  size_t at_fall = 0;
  ASSERT_TRUE(PumpUntil([&] {
    at_fall = g_received.samples.size();
    return player_->State() == 0;
  }, 10000));
  PumpAll();
  const size_t limit = 2 * 17640, gap = 2 * 22050;
  ASSERT_EQ(g_received.samples.size(), limit + gap);
  EXPECT_GE(at_fall, limit + gap - 2 * 4410) << "the state fell before the gap was played";
  EXPECT_TRUE(std::equal(samples.begin(), samples.begin() + limit - 2 * 441, g_received.samples.begin()));
  EXPECT_TRUE(std::all_of(g_received.samples.begin() + limit, g_received.samples.end(), [](int16_t v) { return v == 0; }));
  EXPECT_NEAR(player_->F(pvPosition), 0.4f, 0.02);
  player_->SetF(psLimit, 0);
  player_->SetF(psGap, 0);
}

TEST_P(WinePlayerTest, ManyOpenPlayStopCyclesLeaveNoThreadOrHandle) {
  if (GetParam() != Dlls().back()) GTEST_SKIP() << "run once, on the product library when there is one";
  std::string dir = TmpDir("cycles");
  WriteWav(dir + "/c.wav", TestSamples(44100, 2), 2);
  player_->SetI(psOutputDevice, -1);
  // Warm up whatever the system keeps for the device.
  player_->Open(dir + "/c.wav");
  player_->Do(paPlay);
  PumpUntil([] { return false; }, 50);
  player_->Do(paStop);
  PumpAll();
  int threads = ThreadCount();
  DWORD handles = 0;
  GetProcessHandleCount(GetCurrentProcess(), &handles);
  for (int i = 0; i < 1000; ++i) {
    player_->Open(dir + "/c.wav");
    player_->Do(paPlay);
    if (i % 100 == 0) PumpUntil([] { return false; }, 20);
    player_->Do(paStop);
    PumpAll();
    ASSERT_EQ(player_->State(), 0) << i;
  }
  Sleep(100);
  EXPECT_EQ(ThreadCount(), threads);
  DWORD after = 0;
  GetProcessHandleCount(GetCurrentProcess(), &after);
  EXPECT_LE(after, handles + 4);
}

INSTANTIATE_TEST_SUITE_P(Dlls, WinePlayerTest, ::testing::ValuesIn(Dlls()),
                         [](const ::testing::TestParamInfo<std::string>& p) {
                           return p.param.find("PLAYERPCM") != std::string::npos ? std::string("pcm") : std::string("product");
                         });
