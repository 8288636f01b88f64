/*
 * Checks the test harness against the real desktop: mouse input, pixel capture, child processes,
 * registry cleanup and wave-out capture. The windows belong to the test's own thread, so posted
 * messages reach them only while that thread dispatches messages, within the harness calls. The
 * window procedures find their log through GWLP_USERDATA, and the tests compare it with fixed
 * points. A run needs an interactive session with an idle mouse and a wave-out device, and it
 * deletes the Software\QVT key of the user who starts it.
 */
#include "testing/wintest.h"

#include <gmock/gmock.h>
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
  // Still null for messages sent while CreateWindowExA runs, as MakeTestWindow sets it only
  // afterwards.
  auto* log = reinterpret_cast<ClickLog*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (message == WM_LBUTTONDOWN && log) {
    ++log->left_downs;
    log->last = {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  }
  if (message == WM_PAINT) {
    // BeginPaint has the background erased to white and marks the window as painted; without it
    // WM_PAINT would keep coming. The red patch then gives a capture a second known colour.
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

// *log must outlive the window. WS_POPUP without a border makes the client area the full 200 by
// 150 pixels, and WS_EX_TOPMOST keeps ordinary windows from covering the point that is clicked.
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
  // left_downs can change only if this thread's messages are dispatched during the wait.
  ASSERT_TRUE(WaitUntil([&] { return log.left_downs == 1; }, 3s));
  EXPECT_EQ(50, log.last.x);
  EXPECT_EQ(60, log.last.y);

  PumpMessages(50ms);
  Pixels client = CaptureClient(window);
  ASSERT_EQ(200, client.width);
  // RGB(200, 10, 20) is C8, 0A, 14 in hex, red in the high byte. (10, 10) lies in the patch, (100,
  // 100) on the white background.
  EXPECT_EQ(0xC80A14u, client.At(10, 10));
  EXPECT_EQ(0xFFFFFFu, client.At(100, 100));
  Pixels screen = CaptureScreen(window);
  EXPECT_EQ(0xC80A14u, screen.At(10, 10));

  std::string path = ScratchDirectory("harness") + "\\probe.bmp";
  EXPECT_TRUE(SaveBitmap(client, path));
  // 54 bytes of headers, then 150 rows of 200 * 3 = 600 bytes. 600 divides by 4, so the rows need
  // no filling bytes.
  EXPECT_EQ(54u + 600u * 150u, std::filesystem::file_size(path));
  DestroyWindow(window);
}

// Records the mouse messages it gets, in client coordinates, and holds the
// mouse capture while a button is down, as skin sliders and windows do.
struct MouseEvent {
  UINT message;
  POINT at;
};

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* events = reinterpret_cast<std::vector<MouseEvent>*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // The capture keeps moves and the release coming once the cursor has left the window, which
      // the drag past the right edge depends on.
      SetCapture(window);
      [[fallthrough]];
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_LBUTTONDBLCLK:
      if (message == WM_LBUTTONUP || message == WM_RBUTTONUP) ReleaseCapture();
      // The casts to short matter under capture: a point 5 pixels left of the window arrives as
      // 65531 and has to be read as -5.
      if (events) events->push_back({message, {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))}});
      return 0;
    default:
      return DefWindowProcA(window, message, wparam, lparam);
  }
}

// The window holds the address of events_, so a recorder has to stay where it was built and must
// not be copied. Events pile up until a test clears them.
class MouseRecorder {
 public:
  MouseRecorder() {
    WNDCLASSA wc{};
    // Without CS_DBLCLKS the second press of a double click would arrive as another
    // WM_LBUTTONDOWN.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "WinTestMouseRecorder";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    // For a second recorder in the same process the class is already registered; this call then
    // fails and the window is made from the existing class.
    RegisterClassA(&wc);
    window_ = CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "Recorder", WS_POPUP | WS_VISIBLE, 300, 200, 240,
                              160, nullptr, nullptr, wc.hInstance, nullptr);
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&events_));
    UpdateWindow(window_);
  }
  ~MouseRecorder() { DestroyWindow(window_); }
  HWND window() const { return window_; }
  std::vector<MouseEvent>& events() { return events_; }
  // The events of one kind, in order, with moves to the point already reached dropped.
  std::vector<POINT> PointsOf(UINT message) const {
    // Windows can send WM_MOUSEMOVE again without any movement, which would upset the exact lists.
    // Neighbouring equals are dropped for buttons too, so two releases at one point come out as
    // one; Count gives their true number.
    std::vector<POINT> points;
    for (const auto& e : events_) {
      if (e.message != message) continue;
      if (!points.empty() && points.back().x == e.at.x && points.back().y == e.at.y) continue;
      points.push_back(e.at);
    }
    return points;
  }
  size_t Count(UINT message) const {
    return static_cast<size_t>(std::count_if(events_.begin(), events_.end(), [&](auto& e) { return e.message == message; }));
  }

 private:
  HWND window_ = nullptr;
  std::vector<MouseEvent> events_;
};

MATCHER_P2(IsPoint, x, y, "") { return arg.x == x && arg.y == y; }

TEST(WinTestHarness, MouseMovesLandOnTheScreenPointAsked) {
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  // The virtual screen may start at negative coordinates, and its last column is left + width - 1:
  // 1919 for a width of 1920 from 0.
  const int right = left + GetSystemMetrics(SM_CXVIRTUALSCREEN) - 1;
  const int bottom = top + GetSystemMetrics(SM_CYVIRTUALSCREEN) - 1;
  for (POINT target : {POINT{left, top}, POINT{right, bottom}, POINT{17, 503}, POINT{right - 1, top + 1}}) {
    MoveCursorTo(target);
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(target.x, cursor.x);
    EXPECT_EQ(target.y, cursor.y);
  }
}

TEST(WinTestHarness, DragsPressMoveInStepsAndReleaseWhereAsked) {
  MouseRecorder recorder;
  ASSERT_NE(nullptr, recorder.window());
  // Every move is seen before the next one is sent, also past the window's edge
  // while it holds the capture.
  int seen_by_step = 0;
  // Four steps over 240 by 100 pixels are 60 by 25 each. At step n the start point and n moves
  // must have been seen, hence step + 1. The window is 240 wide, so x = 260 lies outside it.
  EXPECT_TRUE(DragInWindow(recorder.window(), {20, 30}, {260, 130}, 4, [&](int step) {
    seen_by_step = step;
    return recorder.PointsOf(WM_MOUSEMOVE).size() >= static_cast<size_t>(step + 1);
  }));
  EXPECT_EQ(4, seen_by_step);
  EXPECT_THAT(recorder.PointsOf(WM_LBUTTONDOWN), testing::ElementsAre(IsPoint(20, 30)));
  EXPECT_THAT(recorder.PointsOf(WM_MOUSEMOVE),
              testing::ElementsAre(IsPoint(20, 30), IsPoint(80, 55), IsPoint(140, 80), IsPoint(200, 105),
                                   IsPoint(260, 130)));
  EXPECT_THAT(recorder.PointsOf(WM_LBUTTONUP), testing::ElementsAre(IsPoint(260, 130)));
  EXPECT_EQ(nullptr, GetCapture());

  // Without a condition each step still reaches the window before the next.
  recorder.events().clear();
  // Drag takes screen points: the recorder sits at (300, 200), so (200, 100) becomes (500, 300).
  // Three steps of (-50, -30) follow.
  POINT from = ScreenPoint(recorder.window(), {200, 100});
  EXPECT_TRUE(Drag(from, {from.x - 150, from.y - 90}, 3));
  EXPECT_THAT(recorder.PointsOf(WM_MOUSEMOVE),
              testing::ElementsAre(IsPoint(200, 100), IsPoint(150, 70), IsPoint(100, 40), IsPoint(50, 10)));
  EXPECT_EQ(1u, recorder.Count(WM_LBUTTONUP));

  // A condition that never holds makes the drag answer false, after its wait.
  recorder.events().clear();
  EXPECT_FALSE(DragInWindow(recorder.window(), {10, 10}, {12, 10}, 1, [](int) { return false; }));
  // The button must come up after a failed drag too, or later input would start with it held down.
  EXPECT_EQ(1u, recorder.Count(WM_LBUTTONUP));
}

TEST(WinTestHarness, ClicksAndDoubleClicksAtWindowPoints) {
  MouseRecorder recorder;
  ClickInWindow(recorder.window(), {33, 44});
  EXPECT_THAT(recorder.PointsOf(WM_LBUTTONDOWN), testing::ElementsAre(IsPoint(33, 44)));
  EXPECT_THAT(recorder.PointsOf(WM_LBUTTONUP), testing::ElementsAre(IsPoint(33, 44)));

  recorder.events().clear();
  ClickInWindow(recorder.window(), {70, 80}, MouseButton::kRight);
  EXPECT_THAT(recorder.PointsOf(WM_RBUTTONDOWN), testing::ElementsAre(IsPoint(70, 80)));
  EXPECT_THAT(recorder.PointsOf(WM_RBUTTONUP), testing::ElementsAre(IsPoint(70, 80)));
  EXPECT_EQ(0u, recorder.Count(WM_LBUTTONDOWN));

  recorder.events().clear();
  DoubleClickInWindow(recorder.window(), {120, 60});
  // The second press arrives as WM_LBUTTONDBLCLK, while both releases are plain WM_LBUTTONUP.
  EXPECT_THAT(recorder.PointsOf(WM_LBUTTONDBLCLK), testing::ElementsAre(IsPoint(120, 60)));
  EXPECT_EQ(2u, recorder.Count(WM_LBUTTONUP));

  // Pressing and releasing apart from each other, as a long press does.
  recorder.events().clear();
  // Far enough from the double click that this press counts as a new WM_LBUTTONDOWN. The counts
  // below are read without a wait, so PressButton must not return before the window has its
  // message.
  POINT at = ScreenPoint(recorder.window(), {5, 150});
  PressButton(at);
  EXPECT_EQ(1u, recorder.Count(WM_LBUTTONDOWN));
  EXPECT_EQ(0u, recorder.Count(WM_LBUTTONUP));
  ReleaseButton(at);
  EXPECT_THAT(recorder.PointsOf(WM_LBUTTONUP), testing::ElementsAre(IsPoint(5, 150)));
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
  // The sleeper would run for ever, so returning at all shows that the limit ended it; 10 s leaves
  // slack above the 500 ms.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);

  EXPECT_FALSE(RunProgram("Z:/no/such/program.exe", 1s).started);
}

TEST(WinTestHarness, RegistryCleanupRemovesTheTreeBeforeAndAfter) {
  // The four bytes are the DWORD 1, little-endian; the size is passed because the text holds zero
  // bytes.
  WriteRegistryValue(HKEY_CURRENT_USER, "Software\\QVT\\Probe\\Sub", "V", REG_DWORD, "\1\0\0\0", 4);
  {
    // The constructor has to clear what the line above left, the destructor what the block itself
    // writes.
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
  // Two channels of two bytes make a frame of 4 bytes, and the byte rate must agree with it.
  format.nBlockAlign = 4;
  format.nAvgBytesPerSec = 44100 * 4;
  HANDLE done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HWAVEOUT device = nullptr;
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(done), 0,
                                          CALLBACK_EVENT));
  // Half a second: 22050 frames of two samples.
  std::vector<int16_t> samples(44100 / 2 * 2);
  // The subtraction wraps in size_t, but the cast brings the negative value back: i = 0 gives
  // -10000. The values repeat only after 20000 samples, so a stretch of 2000 is distinctive.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((i * 37) % 20000 - 10000);
  WAVEHDR header{};
  header.lpData = reinterpret_cast<LPSTR>(samples.data());
  header.dwBufferLength = static_cast<DWORD>(samples.size() * 2);
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutPrepareHeader(device, &header, sizeof(header)));
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutWrite(device, &header, sizeof(header)));
  // The device reads header and samples until WHDR_DONE is set, so both must stay alive and
  // unchanged up to here.
  EXPECT_TRUE(WaitUntil([&] { return (header.dwFlags & WHDR_DONE) != 0; }, 10s));
  // The order matters: a buffer is unprepared before its device closes, and the event goes last
  // because the device signals it.
  waveOutUnprepareHeader(device, &header, sizeof(header));
  waveOutClose(device);
  CloseHandle(done);
  PumpMessages(200ms);

  std::vector<int16_t> captured = ReadCapturedSamples();
  ASSERT_GE(captured.size(), samples.size() / 2) << CaptureFilePath();
  // The played pattern appears in the capture, sample for sample, somewhere after
  // whatever silence the device put in front of it.
  auto found = std::search(captured.begin(), captured.end(), samples.begin() + 1000, samples.begin() + 3000);
  // The 2000 samples must match exactly, so any resampling or volume change on the way would fail
  // the test.
  EXPECT_NE(captured.end(), found);
}

}  // namespace
}  // namespace melodeck::wintest
