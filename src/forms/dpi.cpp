/*
 * Finds DPI calls in user32 at run time and builds fonts sized for a given DPI. Where a lookup
 * gives null, WindowDpi and MessageFont fall back to the screen's DPI, and the thread-context
 * functions leave the thread as it is. Each lookup sits in a function-local static, so it is made
 * once, on first use.
 */
#include "forms/dpi.h"

namespace melodeck::forms {
namespace {

template <typename Function>
Function UserFunction(const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), name)));
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using SystemParametersInfoForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
using SetThreadDpiAwarenessContextFn = void*(WINAPI*)(void*);

// DPI_AWARENESS_CONTEXT_UNAWARE, _PER_MONITOR_AWARE and _PER_MONITOR_AWARE_V2.
void* const kUnawareContext = reinterpret_cast<void*>(static_cast<intptr_t>(-1));
void* const kPerMonitorContext = reinterpret_cast<void*>(static_cast<intptr_t>(-3));
void* const kPerMonitorV2Context = reinterpret_cast<void*>(static_cast<intptr_t>(-4));

UINT ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  // Falling back to 96 keeps the result above zero, so MessageFont can divide by it.
  return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

}  // namespace

UINT WindowDpi(HWND window) {
  static const auto get_dpi = UserFunction<GetDpiForWindowFn>("GetDpiForWindow");
  if (get_dpi && window) {
    const UINT dpi = get_dpi(window);
    // GetDpiForWindow answers 0 for an invalid window, which then gets the screen's DPI.
    if (dpi > 0) return dpi;
  }
  return ScreenDpi();
}

UniqueGdiObject MessageFont(UINT dpi) {
  // The DPI-aware call exists only in its wide form.
  static const auto for_dpi = UserFunction<SystemParametersInfoForDpiFn>("SystemParametersInfoForDpi");
  NONCLIENTMETRICSW wide{};
  wide.cbSize = sizeof(wide);
  if (for_dpi && for_dpi(SPI_GETNONCLIENTMETRICS, sizeof(wide), &wide, 0, dpi)) {
    return UniqueGdiObject(CreateFontIndirectW(&wide.lfMessageFont));
  }
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof(metrics);
  if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    return PointFont("Tahoma", 8, dpi);
  }
  // The height is rescaled from the screen's DPI: -12 at 96 becomes -18 at 144.
  LOGFONTA font = metrics.lfMessageFont;
  // The plain call answers at the system's DPI.
  font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(ScreenDpi()));
  return UniqueGdiObject(CreateFontIndirectA(&font));
}

UniqueGdiObject PointFont(const char* face, int points, UINT dpi, bool bold) {
  LOGFONTA font{};
  // A negative height asks for character height without internal leading: 8 points at 96 DPI gives
  // -11.
  font.lfHeight = -MulDiv(points, static_cast<int>(dpi), 72);
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = CLEARTYPE_QUALITY;
  // Copies at most LF_FACESIZE - 1 characters and ends the name with a null.
  lstrcpynA(font.lfFaceName, face, LF_FACESIZE);
  return UniqueGdiObject(CreateFontIndirectA(&font));
}

void UseSystemScalingForThread() {
  static const auto set_context = UserFunction<SetThreadDpiAwarenessContextFn>("SetThreadDpiAwarenessContext");
  if (set_context) set_context(kUnawareContext);
}

ScopedPerMonitorDpi::ScopedPerMonitorDpi() {
  static const auto set_context = UserFunction<SetThreadDpiAwarenessContextFn>("SetThreadDpiAwarenessContext");
  if (!set_context) return;
  previous_ = set_context(kPerMonitorV2Context);
  // The first call returns null where V2 is unknown, so the older per-monitor context is tried. If
  // both fail, previous_ stays null and the destructor restores nothing.
  if (!previous_) previous_ = set_context(kPerMonitorContext);
}

// The context belongs to the thread, so the object must end on the thread that made it, and nested
// ones in reverse order.
ScopedPerMonitorDpi::~ScopedPerMonitorDpi() {
  static const auto set_context = UserFunction<SetThreadDpiAwarenessContextFn>("SetThreadDpiAwarenessContext");
  if (set_context && previous_) set_context(previous_);
}

}  // namespace melodeck::forms
