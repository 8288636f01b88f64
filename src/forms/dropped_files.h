// The names of files dropped on a window (WM_DROPFILES).
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

namespace melodeck::forms {

// Every dropped name of at most max_length characters, in drop order; longer
// names are left out rather than cut. Finishes the drop (the handle is freed).
std::vector<std::string> TakeDroppedNames(HDROP drop, size_t max_length);

}  // namespace melodeck::forms
