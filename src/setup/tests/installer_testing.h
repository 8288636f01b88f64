// Test helpers shared by the setup and uninstall tests: Windows paths of
// scratch folders, message boxes of a program, files and registry keys.
#pragma once

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/wintest.h"

namespace melodeck::installer_testing {

using namespace std::chrono_literals;

inline std::string WindowsPath(const std::filesystem::path& path) {
  std::filesystem::path copy = path;
  return copy.make_preferred().string();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file below a folder with its contents, to show that nothing changed.
inline std::vector<std::pair<std::string, std::string>> Snapshot(const std::filesystem::path& folder) {
  std::vector<std::pair<std::string, std::string>> files;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_regular_file()) files.emplace_back(it->path().string(), ReadFile(it->path()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The message box ("Melodeck") a program shows, or null.
inline HWND WaitForBox(DWORD process_id, std::chrono::milliseconds limit = 15s) {
  return wintest::WaitForTopWindow("#32770", "Melodeck", limit, process_id);
}

inline std::string BoxText(HWND box) {
  HWND text = GetDlgItem(box, 0xFFFF);
  return text ? wintest::WindowText(text) : std::string();
}

// Answers a box as its button would, and waits until it has gone.
inline void Answer(HWND box, int button) {
  PostMessageA(box, WM_COMMAND, button, 0);
  wintest::WaitUntil([&] { return !IsWindow(box); }, 10s);
}

inline std::string RegistryText(HKEY root, const std::string& path, const std::string& name) {
  DWORD type = 0;
  std::vector<uint8_t> data;
  if (!wintest::ReadRegistryValue(root, path, name, &type, &data)) return "<missing>";
  std::string text(data.begin(), data.end());
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

inline void SetRegistryText(HKEY root, const std::string& path, const std::string& name, const std::string& text) {
  wintest::WriteRegistryValue(root, path, name, REG_SZ, text.c_str(), text.size() + 1);
}

inline constexpr char kEntryPath[] = "software\\microsoft\\windows\\currentversion\\uninstall\\Melodeck";

}  // namespace melodeck::installer_testing
