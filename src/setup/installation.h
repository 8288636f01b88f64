// Facts about an installed Melodeck that setup writes and uninstall removes:
// file names, the uninstall entry, the file class and its extensions.
#pragma once

#include <cstddef>

#include "settings/product_identity.h"

namespace melodeck::installation {

inline constexpr const char* kProductName = identity::kProductName;
inline constexpr const char* kPublisher = identity::kVendorName;
inline constexpr const char* kDisplayVersion = "1.0BETA";
inline constexpr const char* kPlayerFile = identity::kPlayerFile;
inline constexpr const char* kUninstallFile = identity::kUninstallFile;
inline constexpr const char* kShortcutFile = identity::kShortcutFile;
inline constexpr const char* kFolderName = identity::kProductName;
inline constexpr const char* kUserDataFolder = identity::kUserDataFolder;

// Under HKEY_LOCAL_MACHINE: one entry per installation folder (setup_logic.h names them).
inline constexpr const char* kUninstallKeyPath = "software\\microsoft\\windows\\currentversion\\uninstall";
inline constexpr const char* kEntryName = identity::kEntryName;
inline constexpr const char* kKeyClass = identity::kVendorName;

inline constexpr const char* kFileClass = identity::kFileClass;

// Asked, with Retry and Cancel, while the player runs.
inline constexpr const char* kPlayerRunningText = "Melodeck is running. Please close it, then choose Retry.";

// Windows' classic limit on a full path, terminating zero included.
inline constexpr size_t kMaxPath = 260;

}  // namespace melodeck::installation
