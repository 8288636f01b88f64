// Win32 services shared by setup and uninstall: safe DLL search, message
// boxes in the product's name, the running-player check and shell file work.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "setup/setup_logic.h"

namespace melodeck::installation {

// DLLs are looked for in System32 only: a program started from a download or
// temporary folder must not pick up a library planted beside it.
void RestrictDllSearch();

// A topmost box captioned "Melodeck".
int ShowBox(HWND owner, const std::string& text, UINT flags);

// Whether a Melodeck player holds its single-instance mutex.
bool PlayerIsRunning();
// While the player runs, asks to close it (Retry/Cancel); false on Cancel.
bool WaitForPlayerToClose(HWND owner);

bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
// The running program's folder, ending with "\".
std::string ProgramFolder();
// A shell folder (CSIDL_*) of the current user, or "" when the shell has none.
std::string ShellFolder(int csidl);

// Deletes a file or a folder with everything in it, asking nothing; with
// show_errors, the shell reports what it could not delete.
bool ShellDelete(HWND owner, const std::string& path, bool show_errors = false);

struct FolderSize {
  uint64_t bytes = 0;
  size_t longest_relative_path = 0;  // characters, below the folder
};
FolderSize MeasureFolder(const std::string& folder);

// Whether every file below `from` is below `to` too, with the same size.
bool HoldsCopiesOf(const std::string& to, const std::string& from);

// Starts a program by its full name, quoted on its command line, in a folder.
// With exit_code, waits for it to end and gives its exit code.
bool StartProgram(const std::string& program, const std::string& command_line, const std::string& folder,
                  DWORD* exit_code = nullptr);

// The installations the list of installed programs holds (one entry per folder).
std::vector<setup::RegisteredInstallation> RegisteredInstallations();

// Whether this process runs with administrator rights it was raised to.
bool RunsElevated();

// Starts a program as the user of the desktop, without this process's raised
// rights: through the desktop shell's own ShellExecute. A process that is not
// raised starts it itself. False when neither could.
bool StartAsDesktopUser(const std::string& program, const std::string& arguments, const std::string& folder);

}  // namespace melodeck::installation
