// The message loop of the user-interface thread.
#pragma once

namespace melodeck::forms {

// Runs until WM_QUIT and returns its exit code.
int RunMessageLoop();

}  // namespace melodeck::forms
