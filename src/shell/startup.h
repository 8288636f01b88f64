// The player's start: version stamp, one running copy, the start-up order, the
// message loop and the tear-down.
#pragma once

#include <string>

#include "shell/shell_parts.h"

namespace melodeck::shell {

// Runs the player with the command line that followed the program name and
// returns the process exit code (always 0).
int RunPlayer(const std::string& command_line, const ShellParts& parts);

}  // namespace melodeck::shell
