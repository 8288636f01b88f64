// setup.exe: installs Melodeck from the folder it lies in.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "setup/installer_win.h"
#include "setup/setup_logic.h"
#include "setup/setup_window.h"

// A silent run returns InstallInto's code; a run with the window returns the value that WM_QUIT
// carries, the 0 posted on WM_DESTROY.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR arguments, int) {
  using namespace melodeck::setup;
  melodeck::installation::RestrictDllSearch();
  const SetupArguments read = ReadSetupArguments(arguments ? arguments : "");
  if (!read.valid) return kExitBadArguments;
  // The folder browser and the shell's file operations need COM on this thread.
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  int exit_code = 0;
  if (read.silent) {
    std::string chosen;
    if (read.folder) {
      char full[MAX_PATH * 2] = {};
      // Turns a relative folder into a full path. The result is 0 on failure and the size needed
      // when the buffer is too small; in both cases the folder stays as typed.
      DWORD length = GetFullPathNameA(read.folder->c_str(), sizeof(full), full, nullptr);
      chosen = length > 0 && length < sizeof(full) ? full : *read.folder;
    }
    // "/S /D=D:\Music" gives "D:\Music\Melodeck\"; without a folder, a registered installation
    // goes before Program Files.
    const std::string target =
        read.folder ? TargetForChosenFolder(chosen).value_or("")
                    : ProposedTarget(melodeck::installation::RegisteredInstallations(),
                                     DefaultTarget(melodeck::installation::ShellFolder(CSIDL_PROGRAM_FILES)));
    exit_code = InstallInto(melodeck::installation::ProgramFolder(), target, nullptr, true);
  } else {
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
  // S_FALSE counts as success too and needs its matching call; a failed CoInitializeEx must not
  // get one.
  if (SUCCEEDED(com)) CoUninitialize();
  return exit_code;
}
