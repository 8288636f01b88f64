/*
 * Binds native windows to C++ objects and sends their messages through one shared procedure.
 * CreateWindowExA carries the object's pointer into WM_NCCREATE, where it is stored in the
 * window's user data; later messages find it there and go to the virtual HandleMessage, and
 * WM_NCDESTROY ends the binding. An application command that reaches DefaultHandler is redirected
 * to the marked window of the same thread, if the search yields one.
 */
#include "forms/window.h"

namespace melodeck::forms {
namespace {

constexpr const char* kCommandReceiverProperty = "Melodeck.ApplicationCommands";

struct ReceiverSearch {
  HWND found = nullptr;
};

// Returning FALSE ends the enumeration, so the first marked window found is the one used.
BOOL CALLBACK FindCommandReceiver(HWND window, LPARAM param) {
  if (!GetPropA(window, kCommandReceiverProperty)) return TRUE;
  reinterpret_cast<ReceiverSearch*>(param)->found = window;
  return FALSE;
}

// Where `window` hands an unhandled application command: null for a child
// (the system gives it to the parent), for the receiver itself and for the
// windows that own the receiver (the system hands its leftovers up to them).
HWND ApplicationCommandReceiver(HWND window) {
  if (GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD) return nullptr;
  ReceiverSearch search;
  EnumThreadWindows(GetWindowThreadProcessId(window, nullptr), FindCommandReceiver,
                    reinterpret_cast<LPARAM>(&search));
  // If M owns the receiver R, sending M's command to R could bring it back to M through the owner
  // chain, without end. Starting at R itself covers the receiver's own case too.
  for (HWND owner = search.found; owner; owner = GetWindow(owner, GW_OWNER)) {
    if (owner == window) return nullptr;
  }
  return search.found;
}

}  // namespace

void TakeApplicationCommands(HWND receiver, bool on) {
  if (on) {
    SetPropA(receiver, kCommandReceiverProperty, reinterpret_cast<HANDLE>(1));
  } else {
    RemovePropA(receiver, kCommandReceiverProperty);
  }
}

bool RegisterWindowClass(const char* class_name, UINT style, HICON icon, HBRUSH background) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof(existing);
  // An existing class keeps the style, icon and background of its first registration; the new
  // arguments are ignored.
  if (GetClassInfoExA(instance, class_name, &existing)) return true;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.style = style;
  wc.lpfnWndProc = &Window::Procedure;
  wc.hInstance = instance;
  wc.hIcon = icon;
  wc.hIconSm = icon;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = class_name;
  return RegisterClassExA(&wc) != 0;
}

Window::~Window() { Destroy(); }

bool Window::Create(const char* class_name, const char* caption, DWORD style, DWORD ex_style, int x, int y,
                    int width, int height, HWND parent) {
  if (window_) return false;
  // Procedure sets window_ during this call, so handlers can already use Handle() in WM_CREATE.
  HWND created = CreateWindowExA(ex_style, class_name, caption, style, x, y, width, height, parent, nullptr,
                                 GetModuleHandleA(nullptr), this);
  return created != nullptr;
}

void Window::Destroy() {
  // WM_NCDESTROY clears window_, so a second call does nothing.
  if (window_) DestroyWindow(window_);
}

LRESULT Window::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  return DefaultHandler(message, wparam, lparam);
}

LRESULT Window::DefaultHandler(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_APPCOMMAND) {
    if (HWND receiver = ApplicationCommandReceiver(window_)) return SendMessageA(receiver, message, wparam, lparam);
  }
  return DefWindowProcA(window_, message, wparam, lparam);
}

LRESULT CALLBACK Window::Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* self;
  if (message == WM_NCCREATE) {
    self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTA*>(lparam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<Window*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  }
  // Messages before WM_NCCREATE (WM_GETMINMAXINFO) and after unbinding.
  if (!self) return DefWindowProcA(window, message, wparam, lparam);
  LRESULT result = self->HandleMessage(message, wparam, lparam);
  // Unbinding waits until the handler is done, because DefaultHandler still needs window_; the
  // object must therefore outlive its own HandleMessage call.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
  }
  return result;
}

}  // namespace melodeck::forms
