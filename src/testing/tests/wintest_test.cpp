#include "testing/wintest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace melodeck::wintest {
namespace {

using namespace std::chrono_literals;

struct ClickLog {
  int left_downs = 0;
  POINT last{};
};

LRESULT CALLBACK LoggingProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* log = reinterpret_cast<ClickLog*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (message == WM_LBUTTONDOWN && log) {
    ++log->left_downs;
    log->last = {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  }
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    HBRUSH red = CreateSolidBrush(RGB(200, 10, 20));
    RECT r{0, 0, 40, 30};
    FillRect(dc, &r, red);
    DeleteObject(red);
    EndPaint(window, &ps);
    return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

HWND MakeTestWindow(ClickLog* log) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = LoggingProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "WinTestProbe";
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(WS_EX_TOPMOST, "WinTestProbe", "Probe", WS_POPUP | WS_VISIBLE, 100, 100, 200,
                                150, nullptr, nullptr, wc.hInstance, nullptr);
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(log));
  UpdateWindow(window);
  return window;
}

TEST(WinTestHarness, RealMouseInputReachesTheWindowAndPixelsReadBack) {
  ClickLog log;
  HWND window = MakeTestWindow(&log);
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(window, WaitForTopWindow("WinTestProbe", "Probe", 2s, GetCurrentProcessId()));

  Click(window, {50, 60});
  ASSERT_TRUE(WaitUntil([&] { return log.left_downs == 1; }, 3s));
  EXPECT_EQ(50, log.last.x);
  EXPECT_EQ(60, log.last.y);

  PumpMessages(50ms);
  Pixels client = CaptureClient(window);
  ASSERT_EQ(200, client.width);
  EXPECT_EQ(0xC80A14u, client.At(10, 10));
  EXPECT_EQ(0xFFFFFFu, client.At(100, 100));
  Pixels screen = CaptureScreen(window);
  EXPECT_EQ(0xC80A14u, screen.At(10, 10));

  std::string path = ScratchDirectory("harness") + "\\probe.bmp";
  EXPECT_TRUE(SaveBitmap(client, path));
  EXPECT_EQ(54u + 600u * 150u, std::filesystem::file_size(path));
  DestroyWindow(window);
}

TEST(WinTestHarness, ProgramsReturnExitCodesAndAreKilledAfterTheLimit) {
  ProgramResult quick = RunProgram("cmd.exe /c exit 3", 30s);
  EXPECT_TRUE(quick.started);
  EXPECT_FALSE(quick.timed_out);
  EXPECT_EQ(3u, quick.exit_code);

  std::string sleeper = std::string(MELODECK_TEST_BIN_DIR) + "/wintest_sleeper.exe";
  auto start = std::chrono::steady_clock::now();
  ProgramResult hung = RunProgram(sleeper, 500ms);
  EXPECT_TRUE(hung.started);
  EXPECT_TRUE(hung.timed_out);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);

  EXPECT_FALSE(RunProgram("Z:/no/such/program.exe", 1s).started);
}

TEST(WinTestHarness, RegistryCleanupRemovesTheTreeBeforeAndAfter) {
  WriteRegistryValue(HKEY_CURRENT_USER, "Software\\QVT\\Probe\\Sub", "V", REG_DWORD, "\1\0\0\0", 4);
  {
    ScopedRegistryCleanup clean;
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, "Software\\QVT"));
    WriteRegistryValue(HKEY_CURRENT_USER, "Software\\QVT\\Probe", "V", REG_DWORD, "\1\0\0\0", 4);
  }
  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, "Software\\QVT"));
}

}  // namespace
}  // namespace melodeck::wintest

namespace melodeck::wintest {
namespace {

// What a program plays through wave-out lands in the session's capture file.
TEST(WinTestHarness, WaveOutPlaybackIsCaptured) {
  ClearCapture();
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 2;
  format.nSamplesPerSec = 44100;
  format.wBitsPerSample = 16;
  format.nBlockAlign = 4;
  format.nAvgBytesPerSec = 44100 * 4;
  HANDLE done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HWAVEOUT device = nullptr;
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(done), 0,
                                          CALLBACK_EVENT));
  std::vector<int16_t> samples(44100 / 2 * 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((i * 37) % 20000 - 10000);
  WAVEHDR header{};
  header.lpData = reinterpret_cast<LPSTR>(samples.data());
  header.dwBufferLength = static_cast<DWORD>(samples.size() * 2);
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutPrepareHeader(device, &header, sizeof(header)));
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutWrite(device, &header, sizeof(header)));
  EXPECT_TRUE(WaitUntil([&] { return (header.dwFlags & WHDR_DONE) != 0; }, 10s));
  waveOutUnprepareHeader(device, &header, sizeof(header));
  waveOutClose(device);
  CloseHandle(done);
  PumpMessages(200ms);

  std::vector<int16_t> captured = ReadCapturedSamples();
  ASSERT_GE(captured.size(), samples.size() / 2) << CaptureFilePath();
  // The played pattern appears in the capture, sample for sample, somewhere after
  // whatever silence the device put in front of it.
  auto found = std::search(captured.begin(), captured.end(), samples.begin() + 1000, samples.begin() + 3000);
  EXPECT_NE(captured.end(), found);
}

}  // namespace
}  // namespace melodeck::wintest
