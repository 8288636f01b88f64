#include "setup/setup_logic.h"

#include "setup/installation.h"

namespace melodeck::setup {

namespace {

constexpr uint16_t kBandTop = 180;     // zones lie below this line
constexpr uint16_t kSecondCell = 106;  // left edges of the second and third zones
constexpr uint16_t kThirdCell = 212;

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
  return hovered_ != painted_;
}

Rect HoverBand(int width, int height) { return {0, (height / 4) * 3, width, height}; }

Rect ZoneCell(Zone zone, int width, int height) {
  if (zone == Zone::kNone) return {};
  int index = static_cast<int>(zone) - 1;
  int cell = width / 3;
  int left = index * cell;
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
  return WithBackslash(chosen) + installation::kFolderName + "\\";
}

std::string DefaultTarget(const std::string& program_files_folder) {
  if (program_files_folder.empty()) return std::string("C:\\Program Files\\") + installation::kFolderName + "\\";
  return *TargetForChosenFolder(program_files_folder);
}

bool TargetFitsFiles(const std::string& target, size_t longest_relative_path) {
  // The terminating zero must fit as well.
  return target.size() + longest_relative_path < installation::kMaxPath;
}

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
  return WithBackslash(setup_folder) + kDataFolder + "\\*.*";
}

std::string PlayerPath(const std::string& target) { return WithBackslash(target) + installation::kPlayerFile; }

std::string PlayerCommandLine(const std::string& target) { return "\"" + PlayerPath(target) + "\" /c"; }

std::string UninstallCommandLine(const std::string& target) {
  return "\"" + WithBackslash(target) + installation::kUninstallFile + "\" /uninstall";
}

std::string EntryValue::Bytes() const {
  if (is_number) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
    return bytes;
  }
  return text + '\0';
}

std::vector<EntryValue> UninstallEntryValues(const std::string& target, uint32_t size_in_kilobytes) {
  auto text = [](const char* name, std::string value) { return EntryValue{name, false, std::move(value), 0}; };
  auto number = [](const char* name, uint32_t value) { return EntryValue{name, true, {}, value}; };
  return {
      text("DisplayName", installation::kProductName),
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

std::vector<std::string> TargetLines(const std::string& target, int max_width,
                                     const std::function<int(std::string_view)>& width_of) {
  std::string_view all(target);
  if (all.empty() || width_of(all) <= max_width) return {target};

  // The longest head that fits, cut after its last backslash when it has one.
  size_t head = 1;
  while (head < all.size() && width_of(all.substr(0, head + 1)) <= max_width) ++head;
  size_t slash = all.substr(0, head).find_last_of('\\');
  if (slash != std::string_view::npos && slash + 1 < head && slash > 0) head = slash + 1;

  std::string_view rest = all.substr(head);
  if (width_of(rest) <= max_width) return {std::string(all.substr(0, head)), std::string(rest)};

  // Keep the end (the folder being made) and elide what lies between.
  static constexpr std::string_view kEllipsis = "...";
  size_t tail = 1;
  auto with_ellipsis = [&](size_t n) { return std::string(kEllipsis) + std::string(rest.substr(rest.size() - n)); };
  while (tail < rest.size() && width_of(with_ellipsis(tail + 1)) <= max_width) ++tail;
  return {std::string(all.substr(0, head)), with_ellipsis(tail)};
}

}  // namespace melodeck::setup
