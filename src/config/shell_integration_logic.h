// What the shell integration writes, without Win32: the file class, the
// extension keys of each association button, the open command, the shortcut's
// path and the message that names what could not be written.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace melodeck::config {

inline constexpr const char* kFileClass = "MELODECK.FILE";
inline constexpr const char* kFileClassIconKey = "MELODECK.FILE\\DefaultIcon";
inline constexpr const char* kFileClassCommandKey = "MELODECK.FILE\\Shell\\Open\\Command";
// The class string of every key the associations create.
inline constexpr const char* kAssociationKeyClass = "QVT";
inline constexpr const char* kShortcutName = "MELODECK.lnk";
inline constexpr const char* kShortcutDescription = "MELODECK";
inline constexpr const char* kProgramFileName = "MELODECK.EXE";
inline constexpr const char* kDefaultIconFileName = "LIRA.ICO";
inline constexpr const char* kConfirmationText = "Are you sure?";
inline constexpr size_t kMaxPathChars = 260;  // terminator included

// The association buttons of the System page.
enum class FileTypeGroup { kMp3Mp2M3u, kWav, kShPla, kVqf };

// The extension keys of a button, in order and in exactly these letters.
std::vector<std::string> ExtensionKeys(FileTypeGroup group);

// The open command: the program in quotation marks, then the file in quotation
// marks, so that paths with blanks reach the player whole.
std::string OpenCommand(const std::string& program_path);

// The shortcut's file in a special folder; nullopt with the reason when there
// is no folder or the path would not fit.
std::optional<std::string> ShortcutPath(const std::string& folder, const std::string& folder_title,
                                        std::string* why_not);

// One message naming every key that was not written; empty when all were.
std::string NotWrittenMessage(const std::vector<std::string>& keys);

}  // namespace melodeck::config
