// What setup decides, without Win32: the hot zones of its picture window and
// the bands they repaint, the target folder, the uninstall entry and the
// command lines it writes or runs.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace melodeck::setup {

inline constexpr const char* kWindowClass = "INSTALL_MELODECK";
inline constexpr int kWindowWidth = 320;
inline constexpr int kWindowHeight = 240;
inline constexpr int kFontHeight = 12;
inline constexpr const char* kNormalPicture = "background_a.bmp";
inline constexpr const char* kLitPicture = "background_b.bmp";
inline constexpr const char* kDataFolder = "Data";

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

// Where the target folder is written on the picture.
inline constexpr Rect kTargetTextRect{20, 150, 280, 180};

enum class Zone { kNone = 0, kChooseFolder = 1, kInstall = 2, kExit = 3 };

// The zone under a client point (coordinates as unsigned 16-bit values, so a
// point left of or above the window counts as far right or below).
Zone ZoneAt(uint16_t x, uint16_t y);

// Which zone the pointer is over and which one the window shows lit: a move
// asks for a repaint of the bottom band only when the zone changes.
class HoverTracker {
 public:
  // True when the band must be repainted for the new zone.
  bool MoveTo(uint16_t x, uint16_t y);
  Zone Hovered() const { return hovered_; }
  // The band now shows the hovered zone.
  void Painted() { painted_ = hovered_; }

 private:
  Zone hovered_ = Zone::kNone;
  Zone painted_ = Zone::kNone;
};

// The bottom band that a hover change repaints, for a picture of width x height.
Rect HoverBand(int width, int height);
// The lit cell of a zone (empty for kNone). The last cell reaches the right edge.
Rect ZoneCell(Zone zone, int width, int height);
// The zone's name, for the plain face drawn when the pictures are missing.
const char* ZoneName(Zone zone);

// The target for a folder picked in the browser; nothing for an empty pick.
std::optional<std::string> TargetForChosenFolder(const std::string& chosen);
// The default target below the platform's program folder.
std::string DefaultTarget(const std::string& program_files_folder);

// Whether every file, at its path relative to Data (longest_relative_path
// characters at most), fits below target within the classic path limit.
bool TargetFitsFiles(const std::string& target, size_t longest_relative_path);

// A shell file list: each path followed by a zero, the list by one more.
std::string ShellFileList(const std::vector<std::string>& paths);

// setup_folder ends with "\".
std::string CopySource(const std::string& setup_folder);
std::string PlayerPath(const std::string& target);
std::string PlayerCommandLine(const std::string& target);
std::string UninstallCommandLine(const std::string& target);

struct EntryValue {
  std::string name;
  bool is_number = false;
  std::string text;
  uint32_t number = 0;
  // Bytes as the registry stores them: texts with their terminating zero.
  std::string Bytes() const;
};
// The values of the uninstall entry for an installation in target.
std::vector<EntryValue> UninstallEntryValues(const std::string& target, uint32_t size_in_kilobytes,
                                             const std::string& display_name);

// Uninstall entries, one per installation folder: the first is "Melodeck",
// further ones "Melodeck-2", "Melodeck-3", ...
std::string EntryKeyName(int number);
bool IsEntryKeyName(const std::string& name);
// What the list of installed programs shows for an entry.
std::string EntryDisplayName(const std::string& key_name, const std::string& target);
// Whether two folders are the same (letter case and a trailing backslash aside).
bool SameFolder(const std::string& a, const std::string& b);

struct RegisteredInstallation {
  std::string key_name;
  std::string location;  // InstallLocation
};
// The entry for target: the one registered for that folder, else the first free name.
std::string EntryForTarget(const std::vector<RegisteredInstallation>& registered, const std::string& target);
// The folder to propose: the first registered installation's, else the default.
std::string ProposedTarget(const std::vector<RegisteredInstallation>& registered, const std::string& default_target);

// Asked (No by default) before installing into a folder that holds files and no installation.
std::string OtherFilesQuestion(const std::string& target);

// setup.exe's command line: "/S" installs without windows; "/D=<folder>", last,
// chooses the folder as Choose Folder does (blanks allowed, no quotes needed).
struct SetupArguments {
  bool silent = false;
  std::optional<std::string> folder;
  bool valid = true;  // false for anything else: nothing is done
};
SetupArguments ReadSetupArguments(const std::string& arguments);

// Exit codes of a silent install.
inline constexpr int kExitDone = 0;
inline constexpr int kExitPlayerRunning = 2;
inline constexpr int kExitMissingData = 3;
inline constexpr int kExitBadTarget = 4;
inline constexpr int kExitTargetHoldsOtherFiles = 5;
inline constexpr int kExitCopyFailed = 6;
inline constexpr int kExitNotRegistered = 7;
inline constexpr int kExitBadArguments = 8;

// The target text in at most two lines of max_width, measured by width_of:
// broken after a backslash where one fits, and elided in the middle when the
// whole does not fit in two lines.
std::vector<std::string> TargetLines(const std::string& target, int max_width,
                                     const std::function<int(std::string_view)>& width_of);

}  // namespace melodeck::setup
