// The system's common dialogs as the forms use them, with 8-bit texts of the
// system code page.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace melodeck::forms {

// Filter name and its patterns ("*.MP3;*.MP2").
using FileFilter = std::pair<std::string, std::string>;

// Chosen files as full paths in the dialog's order; empty when cancelled.
// There is room for thousands of names.
std::vector<std::string> ChooseFilesToOpen(HWND owner, const std::vector<FileFilter>& filters,
                                           const std::string& start_folder);
// One existing file to read; none when cancelled.
std::optional<std::string> ChooseFileToOpen(HWND owner, const std::vector<FileFilter>& filters,
                                            const std::string& start_folder);
// The file to write, preset with initial_name; a name that exists is confirmed first.
std::optional<std::string> ChooseFileToSave(HWND owner, const std::vector<FileFilter>& filters,
                                            const std::string& default_extension, const std::string& start_folder,
                                            const std::string& initial_name = {});

struct FontChoice {
  std::string Name;
  int Size = 10;  // points
  COLORREF Color = RGB(0, 0, 0);
};
// Preset with choice; true and the new choice on OK.
bool ChooseFontWithColor(HWND owner, FontChoice& choice);

// A font by face and height in pixels (the height's absolute value), preset
// with name and pixel_height; true and the choice on OK.
bool ChooseFontByPixels(HWND owner, std::string& name, int& pixel_height);

// A folder browser that tells on_selection about each folder the user moves
// to while it is open (places that are no folder are not told). The chosen
// folder on OK.
std::optional<std::string> ChooseFolder(HWND owner, const std::string& title, const std::string& start_folder,
                                        const std::function<void(const std::string& folder)>& on_selection = {});

// The platform's message for text that does not convert to a number.
std::string ConversionErrorText(const std::string& text);
void ShowConversionError(HWND owner, const std::string& text);

}  // namespace melodeck::forms
