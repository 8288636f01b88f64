/*
 * Asks Windows for the running program's path and cuts the directory and the bare name out of it.
 */
#include "forms/program_files.h"

#include <windows.h>

namespace melodeck::forms {
std::string ProgramPath() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A result that fills the buffer was cut: 260 of 260 doubles it to 520 and asks again.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::string ProgramDirectory() {
  std::string path = ProgramPath();
  // Without a separator, npos + 1 wraps to 0 and the result is empty.
  return path.substr(0, path.find_last_of("\\/") + 1);
}

std::string ProgramFileTitle() {
  std::string path = ProgramPath();
  std::string name = path.substr(path.find_last_of("\\/") + 1);
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace melodeck::forms
