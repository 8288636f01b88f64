// The player's command line: what follows the program name, the /C switch, the
// version stamp rule and which files the main form opens.
#pragma once

#include <string>

namespace melodeck::shell {

inline constexpr unsigned kCommandLineMessage = 1147;  // WM_USER + 123
inline constexpr unsigned kCommandLineParam = 123;     // wParam and lParam of the hand-over

// The text after the program name (quoted or not) and the blanks that follow
// it, otherwise unchanged: not trimmed at the end and not unquoted.
std::string CommandLineTail(const std::string& full_command_line);

// Only the whole command line "/C", in any letter case, asks for the Configuration window.
bool AsksForConfiguration(const std::string& command_line);

// A stored stamp is current when it equals "1.0BETA" after upper-casing.
bool IsCurrentVersionStamp(const std::string& stored);

// The file name a command line holds: the line without one pair of quote marks
// around it (the shell quotes a path with blanks), otherwise as it stands.
std::string CommandLineFileName(const std::string& command_line);

enum class CommandLineFile { kNothing, kSong, kPlaylist };

// By the name's extension: song files and playlist files as the playlist takes
// them (library/win_path.h); anything else, an empty name or a quoted one opens
// nothing (take the quotes off with CommandLineFileName first).
CommandLineFile ClassifyCommandLineFile(const std::string& name);

}  // namespace melodeck::shell
