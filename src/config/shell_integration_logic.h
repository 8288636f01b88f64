// What the shell integration writes, without Win32: the extension keys of
// each association button, the shortcut's
// path and the message that names what could not be written.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "settings/file_associations.h"
#include "settings/product_identity.h"

namespace melodeck::config {

inline constexpr const char* kFileClass = identity::kFileClass;
inline constexpr const char* kShortcutName = identity::kShortcutFile;
inline constexpr const char* kShortcutDescription = identity::kProductTitle;
inline constexpr const char* kProgramFileName = identity::kPlayerFile;
inline constexpr const char* kDefaultIconFileName = "LIRA.ICO";
inline constexpr const char* kConfirmationText = "Are you sure?";
inline constexpr size_t kMaxPathChars = 260;  // terminator included

// The association buttons of the System page, in the order of associations::FileTypeKinds().
enum class FileTypeGroup { kMp3Mp2M3u, kWav, kShPla, kVqf, kFlacOgg };

// The extension keys of a button, in order and in exactly these letters.
std::vector<std::string> ExtensionKeys(FileTypeGroup group);

using associations::OpenCommand;

// The shortcut's file in a special folder; nullopt with the reason when there
// is no folder or the path would not fit.
std::optional<std::string> ShortcutPath(const std::string& folder, const std::string& folder_title,
                                        std::string* why_not);

// One message naming every key that was not written; empty when all were.
std::string NotWrittenMessage(const std::vector<std::string>& keys);

// The message when Windows keeps the user's own choice for some extensions.
std::string ChosenElsewhereMessage(const std::vector<std::string>& extensions);

}  // namespace melodeck::config
