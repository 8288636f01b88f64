/*
 * Works out setup's choices from plain values, so the results depend only on the arguments;
 * HoverTracker alone keeps state between calls. Folders pass through WithBackslash before a name
 * is appended, and entry names and folders are compared through Upper. For an install, the
 * registered entries feed ProposedTarget for the folder and EntryForTarget for the key name, which
 * EntryDisplayName and UninstallEntryValues turn into the entry's contents. The InstallLocation
 * written there is what a later run matches against.
 */
#include "setup/setup_logic.h"

#include "setup/installation.h"

namespace melodeck::setup {

namespace {

// These agree with ZoneCell for the 320 x 240 window: 240 / 4 * 3 is 180, 320 / 3 is 106 and twice
// that is 212. A new window size needs new values here.
constexpr uint16_t kBandTop = 180;     // zones lie below this line
constexpr uint16_t kSecondCell = 106;  // left edges of the second and third zones
constexpr uint16_t kThirdCell = 212;

// Changes ASCII letters only, whatever the locale; other characters must match exactly.
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string WithBackslash(std::string folder) {
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

}  // namespace

Zone ZoneAt(uint16_t x, uint16_t y) {
  if (y <= kBandTop) return Zone::kNone;
  if (x < kSecondCell) return Zone::kChooseFolder;
  if (x < kThirdCell) return Zone::kInstall;
  return Zone::kExit;
}

bool HoverTracker::MoveTo(uint16_t x, uint16_t y) {
  hovered_ = ZoneAt(x, y);
  // Compared with what is painted, not with the last move: leaving a zone and returning before a
  // repaint asks for nothing, while true repeats until Painted is called.
  return hovered_ != painted_;
}

// Dividing before multiplying gives the same top as ZoneCell, also for heights that 4 doesn't
// divide.
Rect HoverBand(int width, int height) { return {0, (height / 4) * 3, width, height}; }

Rect ZoneCell(Zone zone, int width, int height) {
  if (zone == Zone::kNone) return {};
  // Relies on the zones being numbered 1 to 3 from left to right.
  int index = static_cast<int>(zone) - 1;
  int cell = width / 3;
  int left = index * cell;
  // The last cell takes the remainder of the division: at width 320 it runs from 212 to 320, 108
  // wide instead of 106.
  int right = zone == Zone::kExit ? width : left + cell;
  int top = (height / 4) * 3;
  return {left, top, right, top + height / 4};
}

const char* ZoneName(Zone zone) {
  switch (zone) {
    case Zone::kChooseFolder: return "Choose Folder";
    case Zone::kInstall: return "Install";
    case Zone::kExit: return "Exit";
    case Zone::kNone: break;
  }
  return "";
}

std::optional<std::string> TargetForChosenFolder(const std::string& chosen) {
  if (chosen.empty()) return std::nullopt;
  // The product folder is added even when the pick already ends in it.
  return WithBackslash(chosen) + installation::kFolderName + "\\";
}

std::string DefaultTarget(const std::string& program_files_folder) {
  if (program_files_folder.empty()) return std::string("C:\\Program Files\\") + installation::kFolderName + "\\";
  // The optional holds a value here, since only an empty folder gives none and that case has
  // returned.
  return *TargetForChosenFolder(program_files_folder);
}

// The target must already end with its backslash, as no separator is counted. A target of 60
// characters takes relative paths of up to 199.
bool TargetFitsFiles(const std::string& target, size_t longest_relative_path) {
  // The terminating zero must fit as well.
  return target.size() + longest_relative_path < installation::kMaxPath;
}

// The zeros are appended as characters, since a C string would end at the first one. One path "a"
// gives "a" and two zeros.
std::string ShellFileList(const std::vector<std::string>& paths) {
  std::string list;
  for (const std::string& path : paths) {
    list += path;
    list += '\0';
  }
  list += '\0';
  return list;
}

std::string CopySource(const std::string& setup_folder) {
  // The wildcard copies what is in the data folder rather than the folder itself.
  return WithBackslash(setup_folder) + kDataFolder + "\\*.*";
}

std::string PlayerPath(const std::string& target) { return WithBackslash(target) + installation::kPlayerFile; }

// The quotes keep a target with blanks in one argument.
std::string PlayerCommandLine(const std::string& target) { return "\"" + PlayerPath(target) + "\" /c"; }

std::string UninstallCommandLine(const std::string& target) {
  return "\"" + WithBackslash(target) + installation::kUninstallFile + "\" /uninstall";
}

std::string EntryValue::Bytes() const {
  if (is_number) {
    std::string bytes(4, '\0');
    // Lowest byte first, as a REG_DWORD is stored: 1000 (0x3E8) becomes E8 03 00 00.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
    return bytes;
  }
  return text + '\0';
}

// Windows reads these names, so their spelling is fixed. InstallLocation is also read back by
// RegisteredInstallations, and without it a reinstall could not find its own entry.
std::vector<EntryValue> UninstallEntryValues(const std::string& target, uint32_t size_in_kilobytes,
                                             const std::string& display_name) {
  auto text = [](const char* name, std::string value) { return EntryValue{name, false, std::move(value), 0}; };
  auto number = [](const char* name, uint32_t value) { return EntryValue{name, true, {}, value}; };
  return {
      text("DisplayName", display_name),
      text("UninstallString", UninstallCommandLine(target)),
      text("DisplayIcon", PlayerPath(target) + ",0"),
      text("DisplayVersion", installation::kDisplayVersion),
      text("Publisher", installation::kPublisher),
      text("InstallLocation", target),
      number("EstimatedSize", size_in_kilobytes),
      number("NoModify", 1),
      number("NoRepair", 1),
  };
}

std::string EntryKeyName(int number) {
  std::string name = installation::kEntryName;
  return number <= 1 ? name : name + "-" + std::to_string(number);
}

// Keeps other programs' keys out of the list. After the name comes nothing, or a dash and one to
// five digits without a leading zero: "Melodeck-12" passes, "Melodeck-02" and "Melodeck Tools"
// don't.
bool IsEntryKeyName(const std::string& name) {
  const std::string first = installation::kEntryName;
  if (name.size() < first.size() || Upper(name.substr(0, first.size())) != Upper(first)) return false;
  std::string rest = name.substr(first.size());
  if (rest.empty()) return true;
  return rest.size() >= 2 && rest.size() <= 6 && rest[0] == '-' && rest[1] != '0' &&
         rest.find_first_not_of("0123456789", 1) == std::string::npos;
}

std::string EntryDisplayName(const std::string& key_name, const std::string& target) {
  if (Upper(key_name) == Upper(installation::kEntryName)) return installation::kProductName;
  std::string folder = target;
  // A drive root such as "D:\" has 3 characters and keeps its backslash, because "D:" means
  // something else.
  if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  return std::string(installation::kProductName) + " (" + folder + ")";
}

bool SameFolder(const std::string& a, const std::string& b) {
  // An empty location matches nothing. Only the text is compared, so a short name or a link to the
  // same folder counts as different.
  return !a.empty() && Upper(WithBackslash(a)) == Upper(WithBackslash(b));
}

std::string EntryForTarget(const std::vector<RegisteredInstallation>& registered, const std::string& target) {
  // Reusing the folder's entry keeps a reinstall from adding a second one.
  for (const RegisteredInstallation& entry : registered)
    if (SameFolder(entry.location, target)) return entry.key_name;
  // Ends by the number of entries plus one at the latest. With "Melodeck" and "Melodeck-3"
  // registered, the result is "Melodeck-2".
  for (int number = 1;; ++number) {
    std::string name = EntryKeyName(number);
    bool taken = false;
    for (const RegisteredInstallation& entry : registered) taken = taken || Upper(entry.key_name) == Upper(name);
    if (!taken) return name;
  }
}

std::string ProposedTarget(const std::vector<RegisteredInstallation>& registered, const std::string& default_target) {
  // The unnumbered entry wins wherever it stands in the list; after it, the first entry with a
  // location does.
  for (const RegisteredInstallation& entry : registered)
    if (Upper(entry.key_name) == Upper(installation::kEntryName) && !entry.location.empty())
      return WithBackslash(entry.location);
  for (const RegisteredInstallation& entry : registered)
    if (!entry.location.empty()) return WithBackslash(entry.location);
  return default_target;
}

std::string OtherFilesQuestion(const std::string& target) {
  std::string folder = target;
  if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  return "\"" + folder + "\" holds other files. Install into it anyway?";
}

SetupArguments ReadSetupArguments(const std::string& arguments) {
  SetupArguments read;
  std::string_view text(arguments);
  auto skip_blanks = [&text] {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  };
  skip_blanks();
  while (!text.empty()) {
    // Tested before the line is split into words, since the folder takes all that remains, blanks
    // included. "/D=C:\X /S" therefore names the folder "C:\X /S", leaves silent unset and is
    // refused.
    if (Upper(std::string(text.substr(0, 3))) == "/D=") {
      std::string_view folder = text.substr(3);
      while (!folder.empty() && (folder.back() == ' ' || folder.back() == '\t')) folder.remove_suffix(1);
      // Strips one pair of quotes. A quote still left is refused below, as it would break the
      // quoted command lines built from the target.
      if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"') folder = folder.substr(1, folder.size() - 2);
      if (folder.empty() || folder.find('"') != std::string_view::npos) read.valid = false;
      else read.folder = std::string(folder);
      break;
    }
    size_t end = text.find_first_of(" \t");
    std::string_view word = text.substr(0, end);
    // A second /S is refused. Reading goes on after a bad word, so folder can be set while valid
    // is false; check valid first.
    if (Upper(std::string(word)) == "/S" && !read.silent) read.silent = true;
    else read.valid = false;
    text.remove_prefix(word.size());
    skip_blanks();
  }
  // A folder without /S would be a window that was told where to go; keep it simple and refuse.
  if (read.folder && !read.silent) read.valid = false;
  return read;
}

std::vector<std::string> TargetLines(const std::string& target, int max_width,
                                     const std::function<int(std::string_view)>& width_of) {
  std::string_view all(target);
  if (all.empty() || width_of(all) <= max_width) return {target};

  // The longest head that fits, cut after its last backslash when it has one.
  size_t head = 1;
  while (head < all.size() && width_of(all.substr(0, head + 1)) <= max_width) ++head;
  // With one unit per character and a width of 20, "C:\Program Files\Melodeck\" first gives a head
  // of 20; its last backslash, at index 16, cuts that to "C:\Program Files\" and leaves
  // "Melodeck\". A backslash at index 0 is no place to break.
  size_t slash = all.substr(0, head).find_last_of('\\');
  if (slash != std::string_view::npos && slash + 1 < head && slash > 0) head = slash + 1;

  std::string_view rest = all.substr(head);
  if (width_of(rest) <= max_width) return {std::string(all.substr(0, head)), std::string(rest)};

  // Keep the end (the folder being made) and elide what lies between.
  static constexpr std::string_view kEllipsis = "...";
  // At least the last character stays, even where it doesn't fit. In a width of 12,
  // "C:\Games\Music Players\Melodeck\" becomes "C:\Games\" and "...Melodeck\", with a tail of 9.
  size_t tail = 1;
  auto with_ellipsis = [&](size_t n) { return std::string(kEllipsis) + std::string(rest.substr(rest.size() - n)); };
  while (tail < rest.size() && width_of(with_ellipsis(tail + 1)) <= max_width) ++tail;
  return {std::string(all.substr(0, head)), with_ellipsis(tail)};
}

}  // namespace melodeck::setup
