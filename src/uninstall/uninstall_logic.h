// What uninstall decides, without Win32: which pass the command line asks for,
// which folder may be removed, what happens to a file extension key, the
// command line of the second pass and the texts shown to the user.
#pragma once

#include <string>
#include <vector>

namespace melodeck::uninstall {

// Letters a-z become A-Z; nothing else changes.
std::string UpperCase(std::string text);

// The arguments after the program name of a whole command line (the name may
// be quoted), without the blanks that separate them from it.
std::string ArgumentsOf(const std::string& command_line);

enum class Pass { kNothing, kConfirm, kRemove };

struct Arguments {
  Pass pass = Pass::kNothing;
  std::string folder;  // kRemove: the folder named after /D:, upper-cased, unquoted
  bool silent = false;  // /S: no questions and no messages; the exit code tells
};

// Reads the arguments (after the program name); they are upper-cased first.
// "/UNINSTALL", "/D:<folder>", each optionally with "/S" (before /D:, on
// either side of /UNINSTALL).
Arguments ReadArguments(const std::string& arguments);

// The folder a second pass is allowed to remove: a full path (drive or network
// share), no wildcards, no "." or ".." parts, not a root. Returns the folder
// without a trailing backslash, or an empty text when it must not be touched.
std::string RemovableFolder(const std::string& folder);

// The one-time marker the first pass leaves beside its temporary copy: the
// second pass removes only the folder a marker there names, and only once.
// random: 16 bytes or more from the system's random source.
std::string MarkerFileName(const std::string& random);
bool IsMarkerFileName(const std::string& name);
// The marker's contents: the folder as the second pass will be given it.
std::string MarkerText(const std::string& folder);
// Whether a marker's contents name exactly this folder (as RemovableFolder gives it).
bool MarkerNamesFolder(const std::string& marker_text, const std::string& removable_folder);

// Whether a shortcut's target is the player of the installation in folder.
bool ShortcutTargetsInstallation(const std::string& link_target, const std::string& folder);

// Whether a folder is one that TemporaryFolder names.
bool IsTemporaryFolder(const std::string& folder);
// Full path of the temporary copy's folder: temp_folder + "Melodeck-uninstall-" + the number.
std::string TemporaryFolder(const std::string& temp_folder, unsigned number);
// The second pass, program quoted, folder quoted.
std::string SecondPassCommandLine(const std::string& program, const std::string& folder, bool silent);

std::string ConfirmationText(const std::string& folder);
inline constexpr const char* kCanceledText = "Uninstallation canceled.";
inline constexpr const char* kFailedText = "Uninstallation failed!";
// Exit codes of a silent run besides 0 and -1.
inline constexpr int kExitPlayerRunning = 2;
inline constexpr int kExitIncomplete = 3;
inline constexpr const char* kCompletedText = "Uninstallation completed. Thank you for using Melodeck.";
std::string CopyFailedText(const std::string& source, const std::string& destination);
// The closing message when parts of the installation could not be removed.
std::string RemainsText(const std::vector<std::string>& remaining);

}  // namespace melodeck::uninstall
