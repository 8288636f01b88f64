// What skin windows take from the desktop: the shell's desktop-bar messages,
// display modes, the cursor and the auto-hide tick. Wine answers neither the
// bar messages nor display-mode changes faithfully, and a test should not wait
// for real ticks, so tests hand the skin set a fake.
#pragma once

#include <windows.h>

#include <memory>

#include "skin/skin_types.h"
#include "skin/window_geometry.h"

namespace melodeck::skin {

// The message the shell sends a desktop bar its notifications with.
inline constexpr UINT kBarNotifyMessage = 1345;
// The auto-hide tick: a WM_TIMER with this id, every period.
inline constexpr UINT_PTR kAutoHideTimer = 1;
inline constexpr UINT kAutoHidePeriodMs = 300;

class WindowModeServices {
 public:
  virtual ~WindowModeServices() = default;

  // Registers the window as a desktop bar that is told of changes through
  // callback_message; false when the shell refuses.
  virtual bool RegisterBar(HWND window, UINT callback_message) = 0;
  virtual void RemoveBar(HWND window) = 0;
  // The shell's answer to a proposed rectangle at an edge.
  virtual Rect QueryBarPosition(HWND window, BarEdge edge, const Rect& proposal) = 0;
  // Claims the rectangle.
  virtual void SetBarPosition(HWND window, BarEdge edge, const Rect& bar) = 0;
  virtual Rect TaskbarRect() = 0;
  // Switches the display to width x height; not checked for success.
  virtual void ChangeDisplayMode(int width, int height) = 0;
  // The cursor in screen coordinates.
  virtual Point CursorPosition() = 0;
  // The auto-hide tick: WM_TIMER with kAutoHideTimer to the window until stopped.
  virtual void StartAutoHideTicks(HWND window) = 0;
  virtual void StopAutoHideTicks(HWND window) = 0;
};

// The real shell, display, cursor and window timer.
std::unique_ptr<WindowModeServices> MakeDesktopServices();

}  // namespace melodeck::skin
