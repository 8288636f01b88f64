/*
 * Starts programs, drives their windows with injected input, and reads back what they leave in the
 * registry, on the screen and in the sound capture file. Most waiting comes down to WaitUntil,
 * which runs PumpMessages between checks so that windows owned by the calling thread keep working
 * meanwhile. Mouse helpers at screen points go through SendMouse, which builds on MouseInput and
 * then waits for the receiving window, while MoveMouse, Click and PressKey pump messages for a
 * fixed time instead. Both screenshot functions share CaptureFromDc. The sound helpers share one
 * capture path, and a ScopedAudioDevice must exist before the program it should affect opens its
 * device.
 */
#include "testing/wintest.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <thread>

#include "forms/handles.h"

namespace melodeck::wintest {

ScopedRegistryCleanup::ScopedRegistryCleanup(std::string path, HKEY root) : root_(root), path_(std::move(path)) {
  // Uses path_, since the parameter has been moved from by now.
  RegDeleteTreeA(root_, path_.c_str());
}

ScopedRegistryCleanup::~ScopedRegistryCleanup() { RegDeleteTreeA(root_, path_.c_str()); }

bool RegistryKeyExists(HKEY root, const std::string& path) {
  forms::UniqueRegistryKey key;
  return RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, key.Receive()) == ERROR_SUCCESS;
}

// Asks for the size first, then fetches the bytes into a buffer of that size. When the key or
// value is missing, data keeps its old contents.
bool ReadRegistryValue(HKEY root, const std::string& path, const std::string& name, DWORD* type,
                       std::vector<uint8_t>* data) {
  forms::UniqueRegistryKey key;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS) return false;
  DWORD size = 0;
  if (RegQueryValueExA(key.Get(), name.c_str(), nullptr, type, nullptr, &size) != ERROR_SUCCESS) return false;
  data->assign(size, 0);
  return RegQueryValueExA(key.Get(), name.c_str(), nullptr, type, data->data(), &size) == ERROR_SUCCESS;
}

// Creates the key, with any missing parents, or opens the existing one. The size is in bytes, so
// for string types it should count the terminating zero.
void WriteRegistryValue(HKEY root, const std::string& path, const std::string& name, DWORD type,
                        const void* data, size_t size) {
  forms::UniqueRegistryKey key;
  if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Receive(), nullptr) ==
      ERROR_SUCCESS) {
    RegSetValueExA(key.Get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size));
  }
}

// With no separate application name, Windows takes the program from the start of the command line,
// so a path with spaces needs quotes there. An empty working directory means the child inherits
// ours. If the start fails, process_ stays null and the other methods treat that as nothing to do.
RunningProgram::RunningProgram(const std::string& command_line, const std::string& working_directory) {
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  // CreateProcessA takes a writable command line, so it gets a private copy.
  std::string mutable_line = command_line;
  if (CreateProcessA(nullptr, mutable_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                     working_directory.empty() ? nullptr : working_directory.c_str(), &startup, &info)) {
    // The thread handle is not needed; the process handle is kept for waiting and killing, and the
    // destructor closes it.
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    process_id_ = info.dwProcessId;
  }
}

RunningProgram::~RunningProgram() {
  // Must come before CloseHandle, because Kill needs the handle.
  Kill();
  if (process_) CloseHandle(process_);
}

// Blocks without pumping messages, so windows of the calling thread stand still until the program
// ends or the limit passes.
ProgramResult RunningProgram::Wait(std::chrono::milliseconds limit) {
  ProgramResult result;
  if (!process_) return result;
  result.started = true;
  if (WaitForSingleObject(process_, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) {
    result.timed_out = true;
    Kill();
  }
  // Read after Kill, so a program that had to be stopped normally reports 124, the code Kill
  // passes to TerminateProcess.
  GetExitCodeProcess(process_, &result.exit_code);
  return result;
}

void RunningProgram::Kill() {
  if (!process_) return;
  DWORD code = 0;
  // Leaves the exit code of a program that has already ended untouched.
  if (GetExitCodeProcess(process_, &code) && code == STILL_ACTIVE) {
    TerminateProcess(process_, 124);
    // Termination finishes asynchronously. Waiting for it, up to five seconds, lets Wait read the
    // final exit code instead of STILL_ACTIVE.
    WaitForSingleObject(process_, 5000);
  }
}

ProgramResult RunProgram(const std::string& command_line, std::chrono::milliseconds limit,
                         const std::string& working_directory) {
  RunningProgram program(command_line, working_directory);
  return program.Wait(limit);
}

void PumpPendingMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Pumps at least once, even for a zero duration. The short sleep between rounds keeps the loop
// from using a whole core.
void PumpMessages(std::chrono::milliseconds duration) {
  auto end = std::chrono::steady_clock::now() + duration;
  do {
    PumpPendingMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < end);
}

// The condition is tested before the clock, so it runs at least once, and once more after the last
// pump. With a limit of 0 it is tested exactly once. Handlers dispatched between tests run on this
// thread and may change what the condition looks at.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    PumpMessages(std::chrono::milliseconds(10));
  }
  return true;
}

std::string WindowClass(HWND window) {
  // Zero-filled, so a failed call, for instance on a window that is already gone, gives an empty
  // name.
  char name[256] = {};
  GetClassNameA(window, name, sizeof(name));
  return name;
}

namespace {

// Carries the filters into the EnumWindows callback and the result back out. The strings are
// borrowed, which works because EnumWindows returns before the caller's strings go away.
struct WindowSearch {
  const std::string* window_class;
  const std::string* title;
  DWORD process_id;
  HWND found;
  bool visible_only = false;
};

// The system's own window class for popup menus.
const std::string kPopupMenuClass = "#32768";
const std::string kAnyTitle;

// Returning TRUE moves on to the next window and FALSE ends the enumeration, so the first match
// wins. A process id of 0 or an empty class or title switches that filter off.
BOOL CALLBACK MatchWindow(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  if (search->visible_only && !IsWindowVisible(window)) return TRUE;
  if (search->process_id) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != search->process_id) return TRUE;
  }
  if (!search->window_class->empty() && WindowClass(window) != *search->window_class) return TRUE;
  if (!search->title->empty() && WindowText(window) != *search->title) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

HWND FindTopWindow(const std::string& window_class, const std::string& title, DWORD process_id) {
  WindowSearch search{&window_class, &title, process_id, nullptr};
  EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
  // EnumWindows also returns FALSE when the callback stops it early, so the answer is taken from
  // the search, not from the return value.
  return search.found;
}

HWND OpenPopupMenu(DWORD process_id) {
  // Asks for visible windows, so a hidden menu window does not count as an open menu.
  WindowSearch search{&kPopupMenuClass, &kAnyTitle, process_id, nullptr, true};
  EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WaitForTopWindow(const std::string& window_class, const std::string& title, std::chrono::milliseconds limit,
                      DWORD process_id) {
  HWND found = nullptr;
  // The lambda stores each lookup in found, so after a time-out it holds null from the last try.
  WaitUntil([&] { return (found = FindTopWindow(window_class, title, process_id)) != nullptr; }, limit);
  return found;
}

namespace {

// Absolute input is given in 0..65535 over the virtual screen.
INPUT MouseInput(DWORD flags, POINT screen, DWORD data = 0) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  // Dividing by width - 1 puts the last pixel at exactly 65535. With left -1280 and width 3200,
  // screen x 0 becomes 1280 * 65535 / 3199 = 26222 and x 1919 becomes 65535. The lower bound of 1
  // avoids a zero divisor.
  input.mi.dx = MulDiv(screen.x - left, 65535, width > 1 ? width - 1 : 1);
  input.mi.dy = MulDiv(screen.y - top, 65535, height > 1 ? height - 1 : 1);
  input.mi.mouseData = data;
  // Without MOUSEEVENTF_VIRTUALDESK the coordinates would be mapped to the primary monitor alone.
  input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
  return input;
}

DWORD DownFlag(MouseButton button) {
  return button == MouseButton::kRight ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
}
DWORD UpFlag(MouseButton button) { return button == MouseButton::kRight ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP; }

void BringToFront(HWND window) {
  // Foreground activation applies to top-level windows, so a child control is first traced to its
  // root.
  HWND top = GetAncestor(window, GA_ROOT);
  SetForegroundWindow(top);
  PumpMessages(std::chrono::milliseconds(30));
}

// Returns once the window that takes mouse input at `screen` (the capture
// holder, else the window under the point) has handled what is queued for it.
// On this thread: until no input is left in the queue. On another: two message
// round trips, as the first may be answered before the input is fetched.
void WaitForMouseInputHandled(POINT screen) {
  GUITHREADINFO gui{};
  gui.cbSize = sizeof(gui);
  HWND target = nullptr;
  // Thread id 0 asks about the foreground thread, which may belong to another program. Capture
  // comes first because during a drag the holder gets the mouse input even when the pointer is
  // over another window.
  if (GetGUIThreadInfo(0, &gui) && gui.hwndCapture) target = gui.hwndCapture;
  if (!target) target = WindowFromPoint(screen);
  // A message sent to a window of our own thread calls its procedure directly, past the queue, and
  // would prove nothing about queued input. The queue state is polled instead, also when no target
  // is found.
  if (!target || GetWindowThreadProcessId(target, nullptr) == GetCurrentThreadId()) {
    // The high word tells which kinds of input are in the queue now; the low word tells what
    // arrived since the last query. WaitUntil does the pumping that empties it.
    WaitUntil([] { return (HIWORD(GetQueueStatus(QS_INPUT)) & QS_INPUT) == 0; }, std::chrono::seconds(2));
    // Dispatches messages that handling the input may itself have posted.
    PumpPendingMessages();
    return;
  }
  for (int round = 0; round < 2; ++round) {
    DWORD_PTR ignored = 0;
    // The time limit and the hung-window flag keep a stuck program from blocking the test: two
    // rounds take about four seconds at worst.
    SendMessageTimeoutA(target, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &ignored);
    PumpPendingMessages();
  }
}

void SendMouse(std::initializer_list<INPUT> inputs, POINT screen) {
  // SendInput takes a non-const array, but initializer_list elements are const. Passing the whole
  // list in one call keeps other input from slipping in between its events.
  std::vector<INPUT> list(inputs);
  SendInput(static_cast<UINT>(list.size()), list.data(), sizeof(INPUT));
  WaitForMouseInputHandled(screen);
}

}  // namespace

void MoveMouse(HWND window, POINT client_point) {
  BringToFront(window);
  POINT screen = client_point;
  ClientToScreen(window, &screen);
  INPUT move = MouseInput(MOUSEEVENTF_MOVE, screen);
  SendInput(1, &move, sizeof(INPUT));
  PumpMessages(std::chrono::milliseconds(30));
}

void Click(HWND window, POINT client_point, bool right_button) {
  MoveMouse(window, client_point);
  // Converted again because the window may have moved while MoveMouse pumped messages.
  POINT screen = client_point;
  ClientToScreen(window, &screen);
  // These events lack the move flag, so the click lands where MoveMouse left the pointer.
  INPUT clicks[2] = {MouseInput(right_button ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN, screen),
                     MouseInput(right_button ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP, screen)};
  SendInput(2, clicks, sizeof(INPUT));
  PumpMessages(std::chrono::milliseconds(50));
}

POINT ScreenPoint(HWND window, POINT client_point) {
  ClientToScreen(window, &client_point);
  return client_point;
}

void MoveCursorTo(POINT screen) { SendMouse({MouseInput(MOUSEEVENTF_MOVE, screen)}, screen); }

void PressButton(POINT screen, MouseButton button) {
  // The move comes first in the same batch, so the button goes down at this point wherever the
  // pointer was before.
  SendMouse({MouseInput(MOUSEEVENTF_MOVE, screen), MouseInput(DownFlag(button), screen)}, screen);
}

void ReleaseButton(POINT screen, MouseButton button) {
  SendMouse({MouseInput(MOUSEEVENTF_MOVE, screen), MouseInput(UpFlag(button), screen)}, screen);
}

void ClickAt(POINT screen, MouseButton button) {
  SendMouse({MouseInput(MOUSEEVENTF_MOVE, screen), MouseInput(DownFlag(button), screen),
             MouseInput(UpFlag(button), screen)},
            screen);
}

void DoubleClickAt(POINT screen, MouseButton button) {
  // One batch keeps both clicks at the same spot and close enough in time to count as a double
  // click.
  SendMouse({MouseInput(MOUSEEVENTF_MOVE, screen), MouseInput(DownFlag(button), screen),
             MouseInput(UpFlag(button), screen), MouseInput(DownFlag(button), screen),
             MouseInput(UpFlag(button), screen)},
            screen);
}

void ClickInWindow(HWND window, POINT client_point, MouseButton button) {
  BringToFront(window);
  ClickAt(ScreenPoint(window, client_point), button);
}

void DoubleClickInWindow(HWND window, POINT client_point) {
  BringToFront(window);
  DoubleClickAt(ScreenPoint(window, client_point));
}

// A step_done wait that runs out does not stop the drag: the remaining moves and the release still
// follow, so the button is not left down for the next test.
bool Drag(POINT from, POINT to, int steps, MouseButton button, const std::function<bool(int step)>& step_done) {
  bool all_done = true;
  PressButton(from, button);
  steps = steps < 1 ? 1 : steps;
  for (int step = 1; step <= steps; ++step) {
    // Computed from the start each time, so rounding does not add up. From x 0 to 10 in 3 steps
    // gives 3, 7 and 10; the last step lands exactly on the end point.
    POINT at{from.x + MulDiv(to.x - from.x, step, steps), from.y + MulDiv(to.y - from.y, step, steps)};
    MoveCursorTo(at);
    if (step_done && !WaitUntil([&] { return step_done(step); }, std::chrono::seconds(3))) all_done = false;
  }
  ReleaseButton(to, button);
  return all_done;
}

bool DragInWindow(HWND window, POINT from, POINT to, int steps, const std::function<bool(int step)>& step_done) {
  BringToFront(window);
  // Both ends are taken before the drag starts: the window may move with it.
  POINT screen_from = ScreenPoint(window, from), screen_to = ScreenPoint(window, to);
  return Drag(screen_from, screen_to, steps, MouseButton::kLeft, step_done);
}

// Takes no window: the keys go to whatever has the keyboard focus, so the right window must be in
// front already.
void PressKey(WORD virtual_key, bool with_control) {
  std::vector<INPUT> inputs;
  auto key = [&](WORD vk, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(input);
  };
  // Control goes down first and up last, so the key's press and release both happen while it is
  // held.
  if (with_control) key(VK_LCONTROL, false);
  key(virtual_key, false);
  key(virtual_key, true);
  if (with_control) key(VK_LCONTROL, true);
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  PumpMessages(std::chrono::milliseconds(50));
}

namespace {

// Copies an area into a 32-bit bitmap whose memory can be read directly. A failure or an empty
// area gives Pixels of size 0 by 0, which SaveBitmap refuses.
Pixels CaptureFromDc(HDC source, int x, int y, int width, int height) {
  Pixels pixels;
  if (width <= 0 || height <= 0) return pixels;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  forms::UniqueGdiObject bitmap(CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  forms::UniqueMemoryDc memory(CreateCompatibleDC(source));
  if (!bitmap || !memory || !bits) return pixels;
  {
    forms::SelectedObject selected(memory.Get(), bitmap.Get());
    BitBlt(memory.Get(), 0, 0, width, height, source, x, y, SRCCOPY);
    // GDI may batch drawing calls; the flush makes sure the copy has reached the bitmap memory
    // before it is read.
    GdiFlush();
  }
  pixels.width = width;
  pixels.height = height;
  const auto* data = static_cast<const uint32_t*>(bits);
  // At 32 bits per pixel rows have no padding, so the image is one run of width * height values.
  // It must be copied here, since the memory goes away with the bitmap.
  pixels.data.assign(data, data + static_cast<size_t>(width) * height);
  // The top byte carries no colour; clearing it lets pixels be compared as plain 0x00RRGGBB
  // values.
  for (auto& p : pixels.data) p &= 0x00FFFFFF;
  return pixels;
}

}  // namespace

Pixels CaptureClient(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  forms::WindowDc dc(window);
  // A client rectangle starts at 0,0, so right and bottom are its width and height.
  return CaptureFromDc(dc.Get(), 0, 0, client.right, client.bottom);
}

Pixels CaptureScreen(HWND window) {
  forms::WindowDc screen(nullptr);
  if (window) {
    RECT r{};
    // Screen coordinates including the frame. The copy comes from the screen, so anything covering
    // the window appears in it.
    GetWindowRect(window, &r);
    return CaptureFromDc(screen.Get(), r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  return CaptureFromDc(screen.Get(), 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

bool SaveBitmap(const Pixels& pixels, const std::string& path) {
  if (pixels.width <= 0 || pixels.height <= 0) return false;
  // Bitmap rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16, a
  // width of 4 needs 12 and takes 12.
  const uint32_t row_bytes = (static_cast<uint32_t>(pixels.width) * 3 + 3) & ~3u;
  const uint32_t image_bytes = row_bytes * static_cast<uint32_t>(pixels.height);
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER header{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(file) + sizeof(header);
  file.bfSize = file.bfOffBits + image_bytes;
  header.biSize = sizeof(header);
  header.biWidth = pixels.width;
  header.biHeight = pixels.height;  // bottom-up
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biSizeImage = image_bytes;
  std::ofstream out(path, std::ios::binary);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(&file), sizeof(file));
  out.write(reinterpret_cast<const char*>(&header), sizeof(header));
  std::vector<uint8_t> row(row_bytes, 0);
  // Pixels run from the top but the file from the bottom, so the last row is written first.
  // Padding bytes keep their initial zeros, as the inner loop does not reach them.
  for (int y = pixels.height - 1; y >= 0; --y) {
    for (int x = 0; x < pixels.width; ++x) {
      uint32_t p = pixels.At(x, y);
      // The file stores blue, green, red, which is the pixel value from its low byte up.
      row[x * 3 + 0] = static_cast<uint8_t>(p);
      row[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(p >> 16);
    }
    out.write(reinterpret_cast<const char*>(row.data()), row_bytes);
  }
  return static_cast<bool>(out);
}

std::string CaptureFilePath() { return MELODECK_CAPTURE_FILE; }

std::vector<int16_t> ReadCapturedSamples() {
  std::ifstream in(CaptureFilePath(), std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration. A missing file
  // simply gives no bytes.
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Rounds down, so a sample caught half-written is dropped: 7 bytes give 3 samples.
  std::vector<int16_t> samples(bytes.size() / 2);
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// Counts bytes, two to a sample, and gives 0 while there is no file. Reading the attributes avoids
// opening the file, so it suits polling in WaitUntil.
uint64_t CapturedByteCount() {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(CaptureFilePath().c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

void ClearCapture() { DeleteFileA(CaptureFilePath().c_str()); }

namespace {

// The session's sound configuration reads a device choice from this file,
// beside the capture, whenever a program opens the device.
std::filesystem::path AudioDeviceChoicePath() {
  return std::filesystem::path(CaptureFilePath()).parent_path() / "device.conf";
}

// A missing file reads as empty text, which ~ScopedAudioDevice takes to mean there was no choice
// to restore.
std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// The old text is read in the initializer list, before the body truncates the file. The temporary
// stream closes at the end of its statement, so the choice is on file when the constructor
// returns. Nested scopes must end in reverse order, as each puts back the text it found.
ScopedAudioDevice::ScopedAudioDevice(AudioDevice device) : previous_(ReadWholeFile(AudioDeviceChoicePath())) {
  std::ofstream(AudioDeviceChoicePath(), std::ios::binary | std::ios::trunc)
      << "pcm.!default \"" << (device == AudioDevice::kPaced ? "melodeck_paced" : "melodeck_fast") << "\"\n";
}

ScopedAudioDevice::~ScopedAudioDevice() {
  if (previous_.empty()) {
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which matters in a destructor.
    std::filesystem::remove(AudioDeviceChoicePath(), ignored);
  } else {
    std::ofstream(AudioDeviceChoicePath(), std::ios::binary | std::ios::trunc) << previous_;
  }
}

// Removes what an earlier run left under this name before creating it again, so two tests sharing
// a name would delete each other's files. Errors are ignored and the path is returned either way.
std::string ScratchDirectory(const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(MELODECK_TEST_TMP_DIR) / name;
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  std::filesystem::create_directories(dir, ignored);
  return dir.string();
}

}  // namespace melodeck::wintest
