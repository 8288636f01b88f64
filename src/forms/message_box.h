// Message boxes. The product's boxes carry its name as the caption.
#pragma once

#include <windows.h>

#include <string>

namespace melodeck::forms {

inline constexpr const char* kProductCaption = "Melodeck";

// Shows a modal box with an OK button (or the given buttons) and returns the
// button chosen.
int ShowMessage(HWND owner, const std::string& text, const char* caption = kProductCaption,
                UINT flags = MB_OK);

}  // namespace melodeck::forms
