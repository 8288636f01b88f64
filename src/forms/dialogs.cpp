/*
 * Runs the system's modal file, font and folder pickers and turns their C buffers into strings,
 * lists or updated arguments. The file pickers share a filter builder, and the folder picker
 * reports selections through a callback while it is open. A cancelled or failed dialog gives an
 * empty list, nullopt or false, depending on the function, and the font pickers then leave their
 * arguments as they were. The last two functions build and show the message for text that is not
 * an integer.
 */
#include "forms/dialogs.h"

#include <commdlg.h>
#include <shlobj.h>

#include "forms/message_box.h"

namespace melodeck::forms {
namespace {

// Thousands of full names, each up to MAX_PATH.
constexpr size_t kOpenNamesRoom = 1 << 20;

// Builds the list of zero-separated pairs the file dialogs expect, closed by an extra zero. A
// filter {"Music", "*.mp3"} becomes Music, zero, *.mp3, zero, zero. The zeros are pushed one by
// one because appending a "\0" literal would add nothing.
std::string FilterText(const std::vector<FileFilter>& filters) {
  std::string text;
  for (const auto& [name, patterns] : filters) {
    text += name;
    text.push_back('\0');
    text += patterns;
    text.push_back('\0');
  }
  text.push_back('\0');
  return text;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '\\') return folder + name;
  return folder + "\\" + name;
}

// Borrows both values from ChooseFolder's frame, which outlives the modal dialog that uses them.
struct FolderBrowse {
  const std::string* start;
  const std::function<void(const std::string&)>* on_selection;
};

int CALLBACK FolderBrowseCallback(HWND dialog, UINT message, LPARAM lparam, LPARAM data) {
  const auto* browse = reinterpret_cast<const FolderBrowse*>(data);
  if (message == BFFM_INITIALIZED && !browse->start->empty()) {
    // The start folder can be selected only once the dialog exists. TRUE says the last argument is
    // a path string, not an item list.
    SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(browse->start->c_str()));
  } else if (message == BFFM_SELCHANGED && *browse->on_selection) {
    char path[MAX_PATH] = {};
    // Places such as the Control Panel have no path.
    if (SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(lparam), path) && path[0] != '\0') {
      (*browse->on_selection)(path);
    }
  }
  return 0;
}

}  // namespace

// Returns full paths: a single choice comes back as the dialog wrote it, several are joined to
// their common folder.
std::vector<std::string> ChooseFilesToOpen(HWND owner, const std::vector<FileFilter>& filters,
                                           const std::string& start_folder) {
  const std::string filter = FilterText(filters);
  std::string buffer(kOpenNamesRoom, '\0');
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = static_cast<DWORD>(buffer.size());
  dialog.lpstrInitialDir = start_folder.empty() ? nullptr : start_folder.c_str();
  // With multiple selection, OFN_EXPLORER makes the dialog separate names by zeros, which the
  // parsing below depends on.
  dialog.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameA(&dialog)) return {};
  // One name: the full path. Several: the folder, then each name, each ended by a zero.
  std::vector<std::string> parts;
  // The step skips the name just stored and its zero; an empty name ends the list. C:\Music, a.mp3
  // and b.mp3 give three parts and so two paths.
  for (const char* p = buffer.c_str(); *p != '\0'; p += parts.back().size() + 1) parts.emplace_back(p);
  if (parts.size() <= 1) return parts;
  std::vector<std::string> names;
  for (size_t i = 1; i < parts.size(); ++i) names.push_back(JoinPath(parts[0], parts[i]));
  return names;
}

std::optional<std::string> ChooseFileToOpen(HWND owner, const std::vector<FileFilter>& filters,
                                            const std::string& start_folder) {
  const std::string filter = FilterText(filters);
  char name[MAX_PATH] = {};
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = name;
  dialog.nMaxFile = sizeof(name);
  dialog.lpstrInitialDir = start_folder.empty() ? nullptr : start_folder.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameA(&dialog)) return std::nullopt;
  return std::string(name);
}

std::optional<std::string> ChooseFileToSave(HWND owner, const std::vector<FileFilter>& filters,
                                            const std::string& default_extension, const std::string& start_folder,
                                            const std::string& initial_name) {
  const std::string filter = FilterText(filters);
  char name[MAX_PATH] = {};
  // The buffer carries the suggested name in and the chosen path out. A longer suggestion is cut
  // to 259 bytes plus the terminator.
  lstrcpynA(name, initial_name.c_str(), sizeof(name));
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = name;
  dialog.nMaxFile = sizeof(name);
  dialog.lpstrDefExt = default_extension.c_str();
  dialog.lpstrInitialDir = start_folder.empty() ? nullptr : start_folder.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  if (!GetSaveFileNameA(&dialog)) return std::nullopt;
  return std::string(name);
}

bool ChooseFontWithColor(HWND owner, FontChoice& choice) {
  LOGFONTA font{};
  HDC screen = GetDC(nullptr);
  // Points become pixels at the screen's DPI: 12 points at 96 DPI give 16. The minus sign asks for
  // character height rather than cell height.
  font.lfHeight = -MulDiv(choice.Size, GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(nullptr, screen);
  font.lfCharSet = DEFAULT_CHARSET;
  lstrcpynA(font.lfFaceName, choice.Name.c_str(), LF_FACESIZE);
  CHOOSEFONTA dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpLogFont = &font;
  dialog.rgbColors = choice.Color;
  dialog.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT;
  if (!ChooseFontA(&dialog)) return false;
  choice.Name = font.lfFaceName;
  // The dialog reports tenths of a point, so 120 becomes 12; a fraction is dropped, as 105 becomes
  // 10.
  choice.Size = dialog.iPointSize / 10;
  choice.Color = dialog.rgbColors;
  return true;
}

bool ChooseFontByPixels(HWND owner, std::string& name, int& pixel_height) {
  LOGFONTA font{};
  font.lfHeight = pixel_height > 0 ? -pixel_height : 0;
  font.lfCharSet = DEFAULT_CHARSET;
  lstrcpynA(font.lfFaceName, name.c_str(), LF_FACESIZE);
  CHOOSEFONTA dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpLogFont = &font;
  // Without a name the dialog does not start from the font above, so the given pixel height is
  // ignored too.
  dialog.Flags = CF_SCREENFONTS | (name.empty() ? 0 : CF_INITTOLOGFONTSTRUCT);
  if (!ChooseFontA(&dialog)) return false;
  name = font.lfFaceName;
  // The height may come back with either sign; the caller gets its magnitude.
  pixel_height = font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
  return true;
}

std::optional<std::string> ChooseFolder(HWND owner, const std::string& title, const std::string& start_folder,
                                        const std::function<void(const std::string& folder)>& on_selection) {
  std::string start = start_folder;
  if (start.size() > 3 && start.back() == '\\') start.pop_back();
  FolderBrowse browse{&start, &on_selection};
  char display[MAX_PATH] = {};
  BROWSEINFOA info{};
  info.hwndOwner = owner;
  info.pszDisplayName = display;
  info.lpszTitle = title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  info.lpfn = &FolderBrowseCallback;
  info.lParam = reinterpret_cast<LPARAM>(&browse);
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&info);
  if (!chosen) return std::nullopt;
  char path[MAX_PATH] = {};
  const bool has_path = SHGetPathFromIDListA(chosen, path) && path[0] != '\0';
  // The caller owns the returned item list. The path is already copied, so freeing here covers
  // both returns below.
  CoTaskMemFree(chosen);
  if (!has_path) return std::nullopt;
  return std::string(path);
}

std::string ConversionErrorText(const std::string& text) { return "'" + text + "' is not a valid integer value."; }

void ShowConversionError(HWND owner, const std::string& text) {
  ShowMessage(owner, ConversionErrorText(text), kProductCaption, MB_OK | MB_ICONERROR);
}

}  // namespace melodeck::forms
