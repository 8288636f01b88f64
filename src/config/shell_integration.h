// The System page's shell integration: the user's own file types (below
// HKEY_CURRENT_USER\Software\Classes, so no administrator rights are needed), the
// icon of those files, shortcuts to the player and Clean. Each operation asks
// and tells through ShellPrompts, so the Configuration window only calls them
// and tests answer for the user.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "config/shell_integration_logic.h"
#include "forms/handles.h"

namespace melodeck::config {

class ShellPrompts {
 public:
  // "Are you sure?" with OK and Cancel; true for OK.
  virtual bool Confirm() = 0;
  // A failure the user should know about.
  virtual void Tell(const std::string& text) = 0;
  // Windows' own page where the user picks default programs.
  virtual void OpenDefaultApps();

 protected:
  ~ShellPrompts() = default;
};

// Message boxes owned by a window, with the product's name as caption.
class MessageBoxPrompts final : public ShellPrompts {
 public:
  explicit MessageBoxPrompts(HWND owner) : owner_(owner) {}
  bool Confirm() override;
  void Tell(const std::string& text) override;

 private:
  HWND owner_;
};

// CF\IconFile; its default, program directory + "LIRA.ICO", is stored when missing.
std::string StoredIconFile();

// Writes the user's MELODECK.FILE, its DefaultIcon (the stored icon file) and
// its open command for `program_path`; returns the keys that could not be written.
std::vector<std::string> RegisterFileClass(const std::string& program_path);

// An association button: confirm, register the class and the program's
// capabilities, then point each of the group's extension keys at the class
// (keeping the default each replaces, so Clean and uninstall can put it back),
// tell the shell, and name in one message whatever was not written. Where
// Windows keeps the user's own choice, says so and opens Default apps.
// False when cancelled.
bool AssociateFileTypes(FileTypeGroup group, const std::string& program_path, ShellPrompts& prompts);

// A 32 x 32 icon from a file; empty when the file is no icon.
forms::UniqueIcon LoadIconFile(const std::string& path);

// Change Icon with a chosen file: the icon is loaded first; only a file that
// loads is stored as CF\IconFile and registered again. Returns the icon for the
// page's image (empty, with the user told, when the file is no icon).
forms::UniqueIcon ChangeFileIcon(const std::string& icon_path, const std::string& program_path,
                                 ShellPrompts& prompts);

enum class ShortcutFolder { kDesktop, kStartMenu };

// A shortcut button: confirm, then MELODECK.lnk in the user's desktop or start
// menu folder, pointing at the program directory's MELODECK.EXE. Tells why
// when none was made. False when cancelled or not made.
bool MakeShortcut(ShortcutFolder folder, HWND owner, ShellPrompts& prompts);

// Writes one shell link: the target and the description, nothing else; an
// existing file is overwritten. On failure says why.
bool WriteShortcut(const std::string& link_path, const std::string& target_path, std::string* why_not);

// Clean: confirm, then the settings store stops writing, the associations of
// this program are undone, the player's keys are removed and the program is
// asked to quit (exit code 0), so nothing is written back on the way out.
// False when cancelled.
bool CleanRegistry(ShellPrompts& prompts, const std::string& program_path);

}  // namespace melodeck::config
