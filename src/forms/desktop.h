// Small readers of what the desktop shows: a window's text and where the
// cursor is. The one copy for the whole program and its tests.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace melodeck::forms {

// The window's text (caption, or a control's text) at any length.
std::string WindowText(HWND window);

// The cursor in screen coordinates; 0, 0 when the desktop cannot say.
POINT CursorPosition();

// Every monitor's work area (the screen less the task bar), in screen coordinates.
std::vector<RECT> MonitorWorkAreas();

}  // namespace melodeck::forms
