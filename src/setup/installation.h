// Facts about an installed Melodeck that setup writes and uninstall removes:
// file names, the uninstall entry, the file class and its extensions.
#pragma once

#include <cstddef>

namespace melodeck::installation {

inline constexpr const char* kProductName = "Melodeck";
inline constexpr const char* kPublisher = "QVT";
inline constexpr const char* kDisplayVersion = "1.0BETA";
inline constexpr const char* kPlayerFile = "MELODECK.EXE";
inline constexpr const char* kUninstallFile = "uninstall.exe";
inline constexpr const char* kShortcutFile = "MELODECK.lnk";
inline constexpr const char* kFolderName = "Melodeck";
// Under the user's application data: where the player keeps its history when
// the program folder is not writable.
inline constexpr const char* kUserDataFolder = "Melodeck";

// Under HKEY_LOCAL_MACHINE.
inline constexpr const char* kUninstallKeyPath = "software\\microsoft\\windows\\currentversion\\uninstall";
inline constexpr const char* kEntryName = "Melodeck";
inline constexpr const char* kEntryKeyPath = "software\\microsoft\\windows\\currentversion\\uninstall\\Melodeck";
inline constexpr const char* kKeyClass = "QVT";

// The file class under HKEY_CLASSES_ROOT and the extension keys that may name it.
inline constexpr const char* kFileClass = "MELODECK.FILE";
inline constexpr const char* kExtensionKeys[] = {".MP3", ".MP2", ".M3u", ".WAV", ".SH", ".PLA", ".VQF"};

// Asked, with Retry and Cancel, while the player runs.
inline constexpr const char* kPlayerRunningText = "Melodeck is running. Please close it, then choose Retry.";

// Windows' classic limit on a full path, terminating zero included.
inline constexpr size_t kMaxPath = 260;

}  // namespace melodeck::installation
