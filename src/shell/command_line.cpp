/*
 * Stateless string rules for the command line. CommandLineTail cuts off the program name; its
 * result can go to AsksForConfiguration, or through CommandLineFileName to
 * ClassifyCommandLineFile.
 */
#include "shell/command_line.h"

#include <cctype>

#include "library/win_path.h"
#include "settings/settings_table.h"

namespace melodeck::shell {
namespace {

std::string Upper(std::string text) {
  // toupper is undefined for negative values, which a plain char above 127 can be.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// For example, "C:\My Music\m.exe" /c gives /c.
std::string CommandLineTail(const std::string& full) {
  size_t at = 0;
  if (at < full.size() && full[at] == '"') {
    size_t close = full.find('"', at + 1);
    // Without a closing quote the whole line counts as program name and the tail is empty.
    at = close == std::string::npos ? full.size() : close + 1;
  }
  while (at < full.size() && !IsBlank(full[at])) ++at;
  while (at < full.size() && IsBlank(full[at])) ++at;
  return full.substr(at);
}

bool AsksForConfiguration(const std::string& command_line) { return Upper(command_line) == "/C"; }

bool IsCurrentVersionStamp(const std::string& stored) { return Upper(stored) == settings::kVersionStamp; }

std::string CommandLineFileName(const std::string& command_line) {
  // The size check keeps a single quote mark from counting as a pair.
  if (command_line.size() >= 2 && command_line.front() == '"' && command_line.back() == '"')
    return command_line.substr(1, command_line.size() - 2);
  return command_line;
}

CommandLineFile ClassifyCommandLineFile(const std::string& name) {
  if (IsSongFile(name)) return CommandLineFile::kSong;
  if (IsPlaylistFile(name)) return CommandLineFile::kPlaylist;
  return CommandLineFile::kNothing;
}

}  // namespace melodeck::shell
