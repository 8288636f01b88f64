// Base of every window object: one window procedure for all of them. The object
// is bound to its window at WM_NCCREATE (passed through lpCreateParams) and each
// message is handed to the object's HandleMessage, which calls small named
// handlers. Window objects own their window and cannot be copied.
#pragma once

#include <windows.h>

namespace melodeck::forms {

// One message as the window procedure received it, for handlers that take it
// whole and may hand it on.
struct Message {
  UINT id;
  WPARAM wparam;
  LPARAM lparam;
};

// Registers a window class served by Window's procedure; registering an existing
// class again is harmless.
bool RegisterWindowClass(const char* class_name, UINT style = 0, HICON icon = nullptr,
                         HBRUSH background = nullptr);

// Application commands (the keyboard's media keys) that a top-level window of
// ours leaves unhandled go to the one window of its thread marked here, so they
// act wherever our focus is; a window that receives them passes on what it does
// not handle itself the usual way. The mark is a property of the window: take it
// off before the window is destroyed.
void TakeApplicationCommands(HWND receiver, bool on);

class Window {
 public:
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  virtual ~Window();

  HWND Handle() const { return window_; }

 protected:
  Window() = default;

  // Creates the window of a class registered with RegisterWindowClass.
  bool Create(const char* class_name, const char* caption, DWORD style, DWORD ex_style, int x, int y,
              int width, int height, HWND parent = nullptr);
  // Destroys the window now; a derived class calls it from its own destructor
  // when its handlers must still see WM_DESTROY.
  void Destroy();

  // Messages not handled go to DefaultHandler.
  virtual LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT DefaultHandler(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT DefaultHandler(const Message& m) { return DefaultHandler(m.id, m.wparam, m.lparam); }

 private:
  friend bool RegisterWindowClass(const char*, UINT, HICON, HBRUSH);
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  HWND window_ = nullptr;
};

}  // namespace melodeck::forms
