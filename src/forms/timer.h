// A window timer that delivers WM_TIMER with its id to its window; killed when
// disabled or destroyed.
#pragma once

#include <windows.h>

namespace melodeck::forms {

class Timer {
 public:
  Timer(HWND window, UINT_PTR id, UINT interval_ms) : window_(window), id_(id), interval_(interval_ms) {}
  ~Timer() { Disable(); }
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void Enable() {
    if (!enabled_) enabled_ = SetTimer(window_, id_, interval_, nullptr) != 0;
  }
  void Disable() {
    if (enabled_) KillTimer(window_, id_);
    enabled_ = false;
  }
  bool Enabled() const { return enabled_; }
  UINT_PTR Id() const { return id_; }

 private:
  HWND window_;
  UINT_PTR id_;
  UINT interval_;
  bool enabled_ = false;
};

}  // namespace melodeck::forms
