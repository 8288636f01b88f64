// Sizes of the native forms follow the monitor's DPI (the program declares
// itself per-monitor aware); skin windows keep the system's scaling by being
// made in an unaware context. The calls are looked up at run time, so older
// systems fall back to the screen's DPI and the system's scaling.
#pragma once

#include <windows.h>

#include "forms/handles.h"

namespace melodeck::forms {

inline constexpr UINT kDesignDpi = 96;

// The DPI of the window's monitor (or the screen's when the system cannot say).
UINT WindowDpi(HWND window);
// A design size at 96 DPI in pixels at dpi.
inline int ScaleForDpi(int design, UINT dpi) { return MulDiv(design, static_cast<int>(dpi), kDesignDpi); }
// Pixels at dpi back to design units.
inline int UnscaleForDpi(int pixels, UINT dpi) { return MulDiv(pixels, kDesignDpi, static_cast<int>(dpi)); }

// The system's message font at dpi (the font of native dialogs).
UniqueGdiObject MessageFont(UINT dpi);
// A font of the given face, point size and dpi.
UniqueGdiObject PointFont(const char* face, int points, UINT dpi, bool bold = false);

// Windows a thread makes are scaled by the system from now on (the player's
// skin windows); the native forms opt out with ScopedPerMonitorDpi.
void UseSystemScalingForThread();

// Windows made while this lives follow each monitor's DPI themselves (the
// program's ordinary forms). Their handlers then run in that mode too.
class ScopedPerMonitorDpi {
 public:
  ScopedPerMonitorDpi();
  ~ScopedPerMonitorDpi();
  ScopedPerMonitorDpi(const ScopedPerMonitorDpi&) = delete;
  ScopedPerMonitorDpi& operator=(const ScopedPerMonitorDpi&) = delete;

 private:
  void* previous_ = nullptr;
};

}  // namespace melodeck::forms
