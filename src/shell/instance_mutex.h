// The name of the player's single-instance mutex. Setup and uninstall open the
// same name to tell whether the player is running.
#pragma once

#include <string>

#include "settings/product_identity.h"

namespace melodeck {

// The installed player's file title (MELODECK.EXE).
inline constexpr const char* kPlayerFileTitle = identity::kProductTitle;

// Upper-cased, so that the name does not depend on the letter case the program
// was started with.
inline std::string InstanceMutexName(std::string program_title) {
  for (char& c : program_title)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return program_title + "CheckPreviousInstance";
}

}  // namespace melodeck
