// The product's names as Windows and the user see them: one place for the
// settings key, the program file, the file class, the uninstall entry, the
// user's data folder and the shortcut, shared by the player, setup and uninstall.
#pragma once

namespace melodeck::identity {

inline constexpr const char* kProductName = "Melodeck";
// The program file's title, the settings key's name and the shortcut's description.
inline constexpr const char* kProductTitle = "MELODECK";
inline constexpr const char* kVendorName = "QVT";

// Below HKEY_CURRENT_USER.
inline constexpr const char* kVendorKeyPath = "Software\\QVT";
inline constexpr const char* kProductKeyPath = "Software\\QVT\\MELODECK";

inline constexpr const char* kPlayerFile = "MELODECK.EXE";
inline constexpr const char* kUninstallFile = "uninstall.exe";
inline constexpr const char* kShortcutFile = "MELODECK.lnk";
// Below %APPDATA%: where the player keeps HISTORY.PLA when its own folder is not writable.
inline constexpr const char* kUserDataFolder = "Melodeck";
inline constexpr const char* kHistoryFile = "HISTORY.PLA";

// The file class, and the value beside an extension's default that keeps what
// the default named before we took it over.
inline constexpr const char* kFileClass = "MELODECK.FILE";
inline constexpr const char* kBackupValueName = "Melodeck.Backup";
// Per user, what HKEY_CLASSES_ROOT shows that user.
inline constexpr const char* kUserClassesKeyPath = "Software\\Classes";
// Where Windows learns that we can open these types.
inline constexpr const char* kCapabilitiesKeyPath = "Software\\QVT\\MELODECK\\Capabilities";
inline constexpr const char* kRegisteredApplicationsKeyPath = "Software\\RegisteredApplications";
inline constexpr const char* kRegisteredApplicationName = "Melodeck";

// The uninstall entry's key name for the first installation; others add their number.
inline constexpr const char* kEntryName = "Melodeck";

}  // namespace melodeck::identity
