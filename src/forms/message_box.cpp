#include "forms/message_box.h"

namespace melodeck::forms {

int ShowMessage(HWND owner, const std::string& text, const char* caption, UINT flags) {
  // A hidden owner would hide the box too; the box then stands on its own.
  if (owner && !IsWindowVisible(owner)) owner = nullptr;
  return MessageBoxA(owner, text.c_str(), caption, flags | MB_SETFOREGROUND);
}

}  // namespace melodeck::forms
