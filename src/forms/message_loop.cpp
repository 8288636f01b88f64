/*
 * Pumps the thread's messages until WM_QUIT, giving TranslateDialogMessage first claim on each
 * before ordinary translation and dispatch.
 */
#include "forms/message_loop.h"

#include <windows.h>

#include "forms/controls.h"

namespace melodeck::forms {

int RunMessageLoop() {
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (TranslateDialogMessage(message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace melodeck::forms
