#include "config/shell_integration_logic.h"

namespace melodeck::config {

std::vector<std::string> ExtensionKeys(FileTypeGroup group) {
  switch (group) {
    case FileTypeGroup::kMp3Mp2M3u: return {".MP3", ".MP2", ".M3u"};
    case FileTypeGroup::kWav: return {".WAV"};
    case FileTypeGroup::kShPla: return {".SH", ".PLA"};
    case FileTypeGroup::kVqf: return {".VQF"};
  }
  return {};
}

std::string OpenCommand(const std::string& program_path) { return "\"" + program_path + "\" \"%1\""; }

std::optional<std::string> ShortcutPath(const std::string& folder, const std::string& folder_title,
                                        std::string* why_not) {
  if (folder.empty()) {
    *why_not = "No shortcut was made: Windows did not name the " + folder_title + " folder.";
    return std::nullopt;
  }
  std::string path = folder;
  if (path.back() != '\\') path += '\\';
  path += kShortcutName;
  if (path.size() >= kMaxPathChars) {
    *why_not = "No shortcut was made: its path is longer than Windows allows:\n" + path;
    return std::nullopt;
  }
  return path;
}

std::string NotWrittenMessage(const std::vector<std::string>& keys) {
  if (keys.empty()) return {};
  std::string text = "These registry keys could not be written:\n";
  for (const std::string& key : keys) text += "\nHKEY_CLASSES_ROOT\\" + key;
  text += "\n\nFile types are shared by all users; writing them may need administrator rights.";
  return text;
}

}  // namespace melodeck::config
