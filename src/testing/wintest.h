// Helpers for Windows tests that run under Wine: registry clean state, running
// programs with a time limit, finding windows, real mouse and keyboard input,
// screenshots, and the played-audio capture.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "forms/desktop.h"

namespace melodeck::wintest {

// Deletes a registry key tree now and again when the scope ends, so every test
// starts from, and leaves, a clean registry state.
class ScopedRegistryCleanup {
 public:
  explicit ScopedRegistryCleanup(std::string path = "Software\\QVT", HKEY root = HKEY_CURRENT_USER);
  ~ScopedRegistryCleanup();
  ScopedRegistryCleanup(const ScopedRegistryCleanup&) = delete;
  ScopedRegistryCleanup& operator=(const ScopedRegistryCleanup&) = delete;

 private:
  HKEY root_;
  std::string path_;
};

bool RegistryKeyExists(HKEY root, const std::string& path);
// Raw value: type and bytes; false when the key or value is missing.
bool ReadRegistryValue(HKEY root, const std::string& path, const std::string& name, DWORD* type,
                       std::vector<uint8_t>* data);
void WriteRegistryValue(HKEY root, const std::string& path, const std::string& name, DWORD type,
                        const void* data, size_t size);

struct ProgramResult {
  bool started = false;
  bool timed_out = false;  // killed after the time limit
  DWORD exit_code = 0;
};

// A program started in the background; killed when the object goes away.
class RunningProgram {
 public:
  RunningProgram(const std::string& command_line, const std::string& working_directory = {});
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  bool Started() const { return process_ != nullptr; }
  DWORD ProcessId() const { return process_id_; }
  // Waits for the program to end; on time-out kills it.
  ProgramResult Wait(std::chrono::milliseconds limit);
  void Kill();

 private:
  HANDLE process_ = nullptr;
  DWORD process_id_ = 0;
};

ProgramResult RunProgram(const std::string& command_line, std::chrono::milliseconds limit,
                         const std::string& working_directory = {});

// Polls condition (pumping this thread's messages) until it holds or time runs out.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);
void PumpMessages(std::chrono::milliseconds duration);
// Dispatches the messages already queued for this thread, without waiting.
void PumpPendingMessages();

// A top-level window by class and/or title (either may be empty), optionally of one process.
HWND FindTopWindow(const std::string& window_class, const std::string& title, DWORD process_id = 0);
HWND WaitForTopWindow(const std::string& window_class, const std::string& title, std::chrono::milliseconds limit,
                      DWORD process_id = 0);
using forms::WindowText;
std::string WindowClass(HWND window);
// The popup menu a process shows, or null when none is open.
HWND OpenPopupMenu(DWORD process_id);

// Real input through SendInput: the window is brought to the front first.
// Points are in the window's client coordinates.
void MoveMouse(HWND window, POINT client_point);
void Click(HWND window, POINT client_point, bool right_button = false);
void PressKey(WORD virtual_key, bool with_control = false);

// Real mouse input at screen points (absolute, over the whole virtual screen).
// Each call returns once the window under the point (or the one holding the
// mouse capture) has taken the input, so a later check sees its effect.
enum class MouseButton { kLeft, kRight };
POINT ScreenPoint(HWND window, POINT client_point);
void MoveCursorTo(POINT screen);
void PressButton(POINT screen, MouseButton button = MouseButton::kLeft);
void ReleaseButton(POINT screen, MouseButton button = MouseButton::kLeft);
void ClickAt(POINT screen, MouseButton button = MouseButton::kLeft);
void DoubleClickAt(POINT screen, MouseButton button = MouseButton::kLeft);
// A click inside a window, at a point of its client area; the window comes to the front first.
void ClickInWindow(HWND window, POINT client_point, MouseButton button = MouseButton::kLeft);
void DoubleClickInWindow(HWND window, POINT client_point);

// Presses at from, moves to `to` in `steps` even moves and releases there. After
// every move the target has handled it; when `step_done` is given, the drag also
// waits (up to a few seconds) until it answers true for that step (1..steps).
// Answers false when a step_done wait ran out.
bool Drag(POINT from, POINT to, int steps, MouseButton button = MouseButton::kLeft,
          const std::function<bool(int step)>& step_done = {});
// The same between two points of a window's client area.
bool DragInWindow(HWND window, POINT from, POINT to, int steps,
                  const std::function<bool(int step)>& step_done = {});

// Pixels of a window's client area as 0x00RRGGBB, row by row from the top.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> data;
  uint32_t At(int x, int y) const { return data[static_cast<size_t>(y) * width + x]; }
};
Pixels CaptureClient(HWND window);
// What the screen shows (the whole virtual screen, or one window's area).
Pixels CaptureScreen(HWND window = nullptr);
bool SaveBitmap(const Pixels& pixels, const std::string& path);

// The file the session's audio device writes what is played to (16-bit PCM as
// the player opened the device, no header). It starts afresh each time a
// program opens the device.
std::string CaptureFilePath();
std::vector<int16_t> ReadCapturedSamples();
// How much has been played so far (the capture file's size), read cheaply.
uint64_t CapturedByteCount();
void ClearCapture();

// The session's two sound devices. Both write to the capture file. The fast one
// takes samples as fast as a program gives them (a song ends in a moment); the
// paced one plays them at the pace of a real sound card.
enum class AudioDevice { kFast, kPaced };
// Programs started while this lives play through `device`; the test program
// itself keeps the device it started with (MELODECK_AUDIO_DEVICE=paced in its
// environment makes that the paced one).
class ScopedAudioDevice {
 public:
  explicit ScopedAudioDevice(AudioDevice device);
  ~ScopedAudioDevice();
  ScopedAudioDevice(const ScopedAudioDevice&) = delete;
  ScopedAudioDevice& operator=(const ScopedAudioDevice&) = delete;

 private:
  std::string previous_;
};

// A fresh scratch directory below the build's test directory, named for a test.
std::string ScratchDirectory(const std::string& name);

}  // namespace melodeck::wintest
