#include "setup/installer_win.h"

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "forms/handles.h"
#include "setup/installation.h"
#include "setup/setup_logic.h"
#include "shell/instance_mutex.h"

namespace melodeck::installation {

void RestrictDllSearch() { SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32); }

int ShowBox(HWND owner, const std::string& text, UINT flags) {
  return MessageBoxA(owner, text.c_str(), kProductName, flags | MB_TOPMOST | MB_SETFOREGROUND);
}

bool PlayerIsRunning() {
  forms::UniqueKernelHandle mutex(OpenMutexA(SYNCHRONIZE, FALSE, InstanceMutexName(kPlayerFileTitle).c_str()));
  return static_cast<bool>(mutex);
}

bool WaitForPlayerToClose(HWND owner) {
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
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ProgramFolder() {
  std::vector<char> path(MAX_PATH);
  for (;;) {
    DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      std::string full(path.data(), length);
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
  std::string list = setup::ShellFileList({path});
  SHFILEOPSTRUCTA operation{};
  operation.hwnd = owner;
  operation.wFunc = FO_DELETE;
  operation.pFrom = list.c_str();
  operation.fFlags = FOF_NOCONFIRMATION | (show_errors ? 0 : FOF_SILENT | FOF_NOERRORUI);
  return SHFileOperationA(&operation) == 0 && !operation.fAnyOperationsAborted;
}

FolderSize MeasureFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  FolderSize size;
  std::error_code error;
  const fs::path root(folder);
  const size_t prefix = root.native().size() + 1;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    size.longest_relative_path = std::max(size.longest_relative_path, it->path().native().size() - prefix);
    std::error_code size_error;
    if (it->is_regular_file(size_error)) {
      uintmax_t bytes = it->file_size(size_error);
      if (!size_error) size.bytes += bytes;
    }
  }
  return size;
}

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
  return !error;
}

bool StartProgram(const std::string& program, const std::string& command_line, const std::string& folder) {
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  std::string line = command_line;
  if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace melodeck::installation
