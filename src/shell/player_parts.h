// The parts of the running player as the program puts them together: the Music
// Manager with its playlist, the playback control over each interface and its
// wiring to the Music Manager, and the Configuration window.
#pragma once

#include "shell/shell_parts.h"

namespace melodeck::shell {

ShellParts MakePlayerParts();

}  // namespace melodeck::shell
