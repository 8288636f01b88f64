/*
 * Reads window text, the cursor position and monitor work areas through Win32 calls.
 */
#include "forms/desktop.h"

namespace melodeck::forms {

std::string WindowText(HWND window) {
  // One extra byte makes room for the terminator; the resize then trims to the count actually
  // copied.
  std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

POINT CursorPosition() {
  POINT p{};
  if (!GetCursorPos(&p)) p = {};
  return p;
}

namespace {
BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM areas) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoA(monitor, &info)) reinterpret_cast<std::vector<RECT>*>(areas)->push_back(info.rcWork);
  // TRUE keeps the enumeration going, even past a monitor whose information could not be read.
  return TRUE;
}
}  // namespace

std::vector<RECT> MonitorWorkAreas() {
  std::vector<RECT> areas;
  EnumDisplayMonitors(nullptr, nullptr, AddWorkArea, reinterpret_cast<LPARAM>(&areas));
  return areas;
}

}  // namespace melodeck::forms
