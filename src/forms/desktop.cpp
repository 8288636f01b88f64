#include "forms/desktop.h"

namespace melodeck::forms {

std::string WindowText(HWND window) {
  std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

POINT CursorPosition() {
  POINT p{};
  if (!GetCursorPos(&p)) p = {};
  return p;
}

}  // namespace melodeck::forms
