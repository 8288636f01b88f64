// setup.exe: installs Melodeck from the folder it lies in.
#include <windows.h>
#include <objbase.h>

#include "setup/installer_win.h"
#include "setup/setup_window.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  melodeck::installation::RestrictDllSearch();
  // The folder browser needs COM on this thread.
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  int exit_code = 0;
  {
    melodeck::setup::SetupWindow window(melodeck::installation::ProgramFolder());
    if (window.Create()) {
      MSG message;
      while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
      if (message.message == WM_QUIT) exit_code = static_cast<int>(message.wParam);
    }
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return exit_code;
}
