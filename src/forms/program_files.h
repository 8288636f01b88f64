// Where the running program lives.
#pragma once

#include <string>

namespace melodeck::forms {

// The program file's full path.
std::string ProgramPath();
// The directory of the program file, ending in "\".
std::string ProgramDirectory();
// The program file's name without its directory and extension ("MELODECK").
std::string ProgramFileTitle();

}  // namespace melodeck::forms
