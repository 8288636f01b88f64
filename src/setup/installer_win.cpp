/*
 * Turns Win32, registry and shell calls into strings, bools and small structs, with failure
 * reported as false, an empty string or a shorter list. The functions share no state, so what ties
 * them together is how they call each other. WaitForPlayerToClose polls PlayerIsRunning between
 * message boxes, and StartAsDesktopUser asks RunsElevated before choosing StartProgram or a walk
 * through COM to the desktop's shell object. RegisteredInstallations supplies the list that the
 * functions of setup_logic.cpp choose a folder and an entry name from.
 */
#include "setup/installer_win.h"

#include <exdisp.h>
#include <shellapi.h>
#include <shldisp.h>
#include <shlobj.h>
#include <servprov.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "forms/handles.h"
#include "setup/installation.h"
#include "setup/setup_logic.h"
#include "shell/instance_mutex.h"

namespace melodeck::installation {

// This covers the whole process but only loads made after the call, so it belongs at the very
// start of the program.
void RestrictDllSearch() { SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32); }

int ShowBox(HWND owner, const std::string& text, UINT flags) {
  return MessageBoxA(owner, text.c_str(), kProductName, flags | MB_TOPMOST | MB_SETFOREGROUND);
}

bool PlayerIsRunning() {
  // Opening, unlike creating, makes no mutex of its own that a starting player could take for
  // another instance.
  forms::UniqueKernelHandle mutex(OpenMutexA(SYNCHRONIZE, FALSE, InstanceMutexName(kPlayerFileTitle).c_str()));
  return static_cast<bool>(mutex);
}

bool WaitForPlayerToClose(HWND owner) {
  // The mutex is tested again after each Retry, so choosing it with the player still open brings
  // the box back. With no player running, no box appears.
  while (PlayerIsRunning()) {
    if (ShowBox(owner, kPlayerRunningText, MB_RETRYCANCEL | MB_ICONWARNING) != IDRETRY)
      return false;
  }
  return true;
}

bool FileExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  // A missing path gives INVALID_FILE_ATTRIBUTES, which has every bit set; the directory bit alone
  // would report it as a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ProgramFolder() {
  std::vector<char> path(MAX_PATH);
  for (;;) {
    DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A truncated name returns the full buffer size, so only a smaller length proves that the
    // whole path fitted. Otherwise the buffer doubles, from 260 to 520 and on.
    if (length < path.size()) {
      std::string full(path.data(), length);
      // Keeps the backslash: "C:\Temp\setup.exe" has its last one at index 7, and the first 8
      // characters are "C:\Temp\".
      return full.substr(0, full.find_last_of('\\') + 1);
    }
    path.resize(path.size() * 2);
  }
}

std::string ShellFolder(int csidl) {
  char path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  return path;
}

bool ShellDelete(HWND owner, const std::string& path, bool show_errors) {
  // The shell reads paths until an empty one, hence the doubly terminated list. It needs a
  // variable of its own because pFrom points into it during the call.
  std::string list = setup::ShellFileList({path});
  SHFILEOPSTRUCTA operation{};
  operation.hwnd = owner;
  operation.wFunc = FO_DELETE;
  operation.pFrom = list.c_str();
  // Without FOF_ALLOWUNDO the files are not sent to the Recycle Bin.
  operation.fFlags = FOF_NOCONFIRMATION | (show_errors ? 0 : FOF_SILENT | FOF_NOERRORUI);
  // The call can return 0 although parts were skipped or cancelled, so the abort flag counts as
  // failure too.
  return SHFileOperationA(&operation) == 0 && !operation.fAnyOperationsAborted;
}

FolderSize MeasureFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  FolderSize size;
  std::error_code error;
  const fs::path root(folder);
  // The extra 1 is the separator, so folder must come without a trailing backslash. For
  // "C:\Setup\Data" the prefix is 14, and "C:\Setup\Data\a\b.txt", 21 long, counts as 7.
  const size_t prefix = root.native().size() + 1;
  // An error ends the walk and leaves the totals reached so far; a missing folder gives zeros.
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    size.longest_relative_path = std::max(size.longest_relative_path, it->path().native().size() - prefix);
    // A separate error code, so a file whose size can't be read is left out of the sum without
    // ending the walk.
    std::error_code size_error;
    if (it->is_regular_file(size_error)) {
      uintmax_t bytes = it->file_size(size_error);
      if (!size_error) size.bytes += bytes;
    }
  }
  return size;
}

// Walks the source and looks up each relative path in the copy, stopping at the first mismatch.
// Contents are not compared, extra files in the copy don't matter, and an empty source folder
// gives true.
bool HoldsCopiesOf(const std::string& to, const std::string& from) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path source(from);
  const fs::path copy(to);
  for (fs::recursive_directory_iterator it(source, error), end; !error && it != end; it.increment(error)) {
    std::error_code file_error;
    if (!it->is_regular_file(file_error)) continue;
    fs::path copied = copy / fs::relative(it->path(), source, file_error);
    if (file_error || !fs::is_regular_file(copied, file_error) ||
        fs::file_size(copied, file_error) != it->file_size(file_error) || file_error)
      return false;
  }
  // An error also ends the loop, and a walk cut short must not pass as a complete match.
  return !error;
}

bool StartProgram(const std::string& program, const std::string& command_line, const std::string& folder,
                  DWORD* exit_code) {
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  // CreateProcess takes a writable command line, so it gets a copy.
  std::string line = command_line;
  // An empty folder becomes null, which lets the new process inherit the current directory.
  if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &process))
    return false;
  forms::UniqueKernelHandle thread(process.hThread);
  forms::UniqueKernelHandle running(process.hProcess);
  // Without exit_code, true means only that the process was created. With it, the calling thread
  // blocks for as long as the program runs.
  if (exit_code) {
    WaitForSingleObject(running.Get(), INFINITE);
    if (!GetExitCodeProcess(running.Get(), exit_code)) return false;
  }
  return true;
}

std::vector<setup::RegisteredInstallation> RegisteredInstallations() {
  std::vector<setup::RegisteredInstallation> found;
  forms::UniqueRegistryKey list;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKeyPath, 0, KEY_READ, list.Receive()) != ERROR_SUCCESS) return found;
  char name[256];
  for (DWORD i = 0;; ++i) {
    // Reset on each round, because the call overwrites it with the length of the name it found.
    DWORD size = sizeof(name);
    if (RegEnumKeyExA(list.Get(), i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    if (!setup::IsEntryKeyName(name)) continue;
    char location[MAX_PATH * 2] = {};
    // One byte is held back so that the zeroed buffer stays terminated even if the stored text has
    // no terminating zero.
    DWORD location_size = sizeof(location) - 1;
    DWORD type = 0;
    forms::UniqueRegistryKey entry;
    if (RegOpenKeyExA(list.Get(), name, 0, KEY_READ, entry.Receive()) == ERROR_SUCCESS)
      RegQueryValueExA(entry.Get(), "InstallLocation", nullptr, &type, reinterpret_cast<BYTE*>(location),
                       &location_size);
    // An entry without a text location is still listed: its key name is taken, though SameFolder
    // will match it to no folder.
    found.push_back({name, type == REG_SZ ? location : ""});
  }
  return found;
}

bool RunsElevated() {
  forms::UniqueKernelHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive())) return false;
  TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
  DWORD size = 0;
  if (!GetTokenInformation(token.Get(), TokenElevationType, &type, sizeof(type), &size)) return false;
  // Full means a token raised from a limited one. An administrator account without such a split
  // reports Default, and so counts as not raised.
  return type == TokenElevationTypeFull;
}

namespace {

class Bstr {
 public:
  explicit Bstr(const std::string& text) {
    // Length -1 makes the count include the terminating zero; a result of 0 means failure and
    // leads to an empty BSTR.
    int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(length > 0 ? length : 1, L'\0');
    if (length > 0) MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), length);
    text_ = SysAllocString(wide.c_str());
  }
  ~Bstr() { SysFreeString(text_); }
  // Two copies would free the same BSTR.
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR Get() const { return text_; }

 private:
  BSTR text_ = nullptr;
};

// The variant borrows the string: the Bstr must outlive it, and VariantClear must not be called on
// it.
VARIANT TextVariant(const Bstr& text) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  value.bstrVal = text.Get();
  return value;
}

// The desktop shell's ShellExecute: the program runs as the shell does.
bool ShellExecuteThroughDesktop(const std::string& program, const std::string& arguments, const std::string& folder) {
  // Declared first so that it is destroyed last, after the interface pointers below.
  forms::ComScope com;
  forms::ComPointer<IShellWindows> windows;
  if (FAILED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows, windows.Receive())) ||
      !windows)
    return false;
  VARIANT location;
  VariantInit(&location);
  location.vt = VT_I4;
  location.lVal = CSIDL_DESKTOP;
  VARIANT empty;
  VariantInit(&empty);
  long desktop_window = 0;
  forms::ComPointer<IDispatch> desktop;
  // S_FALSE is a success code as well, so only S_OK is taken as a window found.
  if (windows->FindWindowSW(&location, &empty, SWC_DESKTOP, &desktop_window, SWFO_NEEDDISPATCH,
                            reinterpret_cast<IDispatch**>(desktop.Receive())) != S_OK || !desktop)
    return false;
  forms::ComPointer<IServiceProvider> services;
  forms::ComPointer<IShellBrowser> browser;
  forms::ComPointer<IShellView> view;
  forms::ComPointer<IDispatch> background;
  forms::ComPointer<IShellFolderViewDual> folder_view;
  forms::ComPointer<IDispatch> application;
  forms::ComPointer<IShellDispatch2> shell;
  // Each step needs the one before: desktop window, its browser, the active view, the view's
  // background object, and the shell's Application object. That object lives in the desktop
  // shell's process, which is why its ShellExecute doesn't use this process's rights.
  if (FAILED(desktop->QueryInterface(IID_IServiceProvider, services.Receive())) || !services ||
      FAILED(services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.Receive())) || !browser ||
      FAILED(browser->QueryActiveShellView(reinterpret_cast<IShellView**>(view.Receive()))) || !view ||
      FAILED(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.Receive())) || !background ||
      FAILED(background->QueryInterface(IID_IShellFolderViewDual, folder_view.Receive())) || !folder_view ||
      FAILED(folder_view->get_Application(reinterpret_cast<IDispatch**>(application.Receive()))) || !application ||
      FAILED(application->QueryInterface(IID_IShellDispatch2, shell.Receive())) || !shell)
    return false;
  // Named variables, because the variants passed below only borrow their strings.
  Bstr file(program), parameters(arguments), directory(folder), operation("open");
  VARIANT show;
  VariantInit(&show);
  show.vt = VT_I4;
  show.lVal = SW_SHOWNORMAL;
  return SUCCEEDED(shell->ShellExecute(file.Get(), TextVariant(parameters), TextVariant(directory),
                                       TextVariant(operation), show));
}

}  // namespace

bool StartAsDesktopUser(const std::string& program, const std::string& arguments, const std::string& folder) {
  if (!RunsElevated()) return StartProgram(program, "\"" + program + "\" " + arguments, folder);
  // There is no fallback to StartProgram here, since that would hand the raised rights to the new
  // program.
  return ShellExecuteThroughDesktop(program, arguments, folder);
}

}  // namespace melodeck::installation
