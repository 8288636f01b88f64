/*
 * Turns a button into its extension keys, a folder into a link path and lists of keys into message
 * texts. It works on strings and the file type table alone; an empty result means there is nothing
 * to do or say, and why_not carries the reason for a refused path.
 */
#include "config/shell_integration_logic.h"

namespace melodeck::config {

std::vector<std::string> ExtensionKeys(FileTypeGroup group) {
  const auto& kinds = associations::FileTypeKinds();
  // The group's position is the row number: kWav is 1 and takes the second row. A value past the
  // table gives no keys.
  const size_t index = static_cast<size_t>(group);
  if (index >= kinds.size()) return {};
  return {kinds[index].extensions.begin(), kinds[index].extensions.end()};
}

std::optional<std::string> ShortcutPath(const std::string& folder, const std::string& folder_title,
                                        std::string* why_not) {
  if (folder.empty()) {
    *why_not = "No shortcut was made: Windows did not name the " + folder_title + " folder.";
    return std::nullopt;
  }
  std::string path = folder;
  if (path.back() != '\\') path += '\\';
  path += kShortcutName;
  // The limit counts the terminator: 259 characters pass, 260 do not.
  if (path.size() >= kMaxPathChars) {
    *why_not = "No shortcut was made: its path is longer than Windows allows:\n" + path;
    return std::nullopt;
  }
  return path;
}

std::string NotWrittenMessage(const std::vector<std::string>& keys) {
  if (keys.empty()) return {};
  std::string text = "These registry keys could not be written:\n";
  for (const std::string& key : keys) text += "\nHKEY_CURRENT_USER\\Software\\Classes\\" + key;
  return text;
}

std::string ChosenElsewhereMessage(const std::vector<std::string>& extensions) {
  if (extensions.empty()) return {};
  std::string list;
  for (const std::string& extension : extensions) list += (list.empty() ? "" : ", ") + extension;
  return "Windows keeps your own choice of program for " + list +
         ". Melodeck is now offered for these files; to open them with Melodeck, choose it in Windows' "
         "Default apps, which opens now.";
}

}  // namespace melodeck::config
