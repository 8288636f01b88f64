/*
 * Works out, on strings alone, what an uninstall run may do; disk and registry are left to the
 * callers. A command line goes through ArgumentsOf and ReadArguments to give a pass, a silent flag
 * and a folder in capitals. RemovableFolder vets that folder, and MarkerNamesFolder compares it
 * with the text MarkerText produced. SecondPassCommandLine is the writing side of the same format.
 * Refusal is an empty string or false, and comparisons ignore the case of A to Z only.
 */
#include "uninstall/uninstall_logic.h"

#include <string_view>

#include "setup/installation.h"

namespace melodeck::uninstall {

namespace {

constexpr std::string_view kConfirmSwitch = "/UNINSTALL";
constexpr std::string_view kRemoveSwitch = "/D:";
// Starts both the temporary folder's name, followed by decimal digits, and the marker file's name,
// followed by hex digits.
constexpr std::string_view kTemporaryPrefix = "Melodeck-uninstall-";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool SameLetters(std::string_view a, std::string_view b) { return UpperCase(std::string(a)) == UpperCase(std::string(b)); }

// Leaves at least one character. "C:\" shrinks to "C:", which RemovableFolder then turns down as
// it no longer has a separator after the colon.
std::string WithoutTrailingBackslashes(std::string folder) {
  while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

// The parts of a path between separators.
std::vector<std::string_view> PathParts(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Runs one step past the last character so that the final part is added too. Empty parts are
  // kept, "A\\B" giving "A", "" and "B", which is how doubled separators are noticed.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\' || path[i] == '/') {
      parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace

std::string UpperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string ArgumentsOf(const std::string& command_line) {
  std::string_view line(command_line);
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  size_t end = 0;
  if (!line.empty() && line.front() == '"') {
    size_t close = line.find('"', 1);
    // Without a closing quote the whole line counts as the program's name.
    end = close == std::string_view::npos ? line.size() : close + 1;
  } else {
    while (end < line.size() && !IsBlank(line[end])) ++end;
  }
  line.remove_prefix(end);
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  return std::string(line);
}

Arguments ReadArguments(const std::string& arguments) {
  std::string upper = UpperCase(arguments);
  std::string_view text = TrimBlanks(upper);
  Arguments result;
  constexpr std::string_view kSilentSwitch = "/S";
  // Compares one character more than the switch, so "/SX" doesn't count. The text is already
  // trimmed, so a blank here means something follows.
  if (text.substr(0, kSilentSwitch.size() + 1) == "/S " || text.substr(0, kSilentSwitch.size() + 1) == "/S\t") {
    result.silent = true;
    text = TrimBlanks(text.substr(kSilentSwitch.size()));
  } else if (text.size() > kSilentSwitch.size() && text.substr(0, kConfirmSwitch.size()) == kConfirmSwitch &&
             text.substr(text.size() - kSilentSwitch.size()) == kSilentSwitch &&
             TrimBlanks(text.substr(kConfirmSwitch.size(), text.size() - kConfirmSwitch.size() - kSilentSwitch.size()))
                 .empty() &&
             IsBlank(text[text.size() - kSilentSwitch.size() - 1])) {
    result.silent = true;
    // Reached only when nothing but blanks, and at least one, lies between the switches. In
    // "/UNINSTALL /S /S" the middle is "/S", and in "/UNINSTALL/S" no blank precedes the last
    // switch, so both stay unknown.
    text = kConfirmSwitch;
  }
  if (text == kConfirmSwitch) {
    result.pass = Pass::kConfirm;
  } else if (text.substr(0, kRemoveSwitch.size()) == kRemoveSwitch) {
    std::string_view folder = TrimBlanks(text.substr(kRemoveSwitch.size()));
    // Without the length check a lone quote would be its own partner. An unpaired quote stays and
    // makes RemovableFolder refuse the folder.
    if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"') folder = folder.substr(1, folder.size() - 2);
    result.pass = Pass::kRemove;
    // Copied, because the view points into the local upper-cased text.
    result.folder = std::string(folder);
  }
  return result;
}

// Returns the folder without trailing separators, or an empty string when it isn't a full path
// below a drive or share root. It looks at the text alone, not at whether the folder exists.
std::string RemovableFolder(const std::string& given) {
  std::string folder = WithoutTrailingBackslashes(given);
  if (folder.find_first_of("*?\"<>|") != std::string::npos) return {};
  // Windows calls that take a C string would stop at the null and act on a shorter path than the
  // one checked.
  if (folder.find('\0') != std::string::npos) return {};

  // Where the path's own parts begin: after "X:\" or after "\\server\share\".
  size_t parts_start = 0;
  if (folder.size() >= 3 && IsLetter(folder[0]) && folder[1] == ':' && (folder[2] == '\\' || folder[2] == '/')) {
    parts_start = 3;
  } else if (folder.size() >= 2 && folder[0] == '\\' && folder[1] == '\\') {
    std::vector<std::string_view> share = PathParts(std::string_view(folder).substr(2));
    // Server and share, then at least one folder of their own; "\\?\" and "\\.\" are refused.
    if (share.size() < 3 || share[0].empty() || share[1].empty() || share[0] == "?") return {};
    for (std::string_view part : {share[0], share[1]})
      if (part == "." || part == "..") return {};
    // For "\\SERVER\SHARE\APPS" this is 2 + 6 + 1 + 5 + 1 = 15, the index of the first A in APPS.
    parts_start = 2 + share[0].size() + 1 + share[1].size() + 1;
  } else {
    return {};
  }
  if (parts_start >= folder.size()) return {};
  // Starts at 2 to pass over the drive's own colon at index 1.
  if (folder.find(':', 2) != std::string::npos) return {};  // stream names
  for (std::string_view part : PathParts(std::string_view(folder).substr(parts_start))) {
    if (part.empty() || part == "." || part == "..") return {};
  }
  return folder;
}

std::string MarkerFileName(const std::string& random) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string name = std::string(kTemporaryPrefix);
  // Unsigned, so that the shift gives 0 to 15: 0xA5 becomes "a5". A negative byte would index
  // before the digits.
  for (unsigned char byte : random) {
    name += kDigits[byte >> 4];
    name += kDigits[byte & 15];
  }
  return name + ".marker";
}

bool IsMarkerFileName(const std::string& name) {
  std::string_view rest(name);
  constexpr std::string_view kSuffix = ".marker";
  if (!SameLetters(rest.substr(0, kTemporaryPrefix.size()), kTemporaryPrefix) || rest.size() < kSuffix.size())
    return false;
  rest.remove_prefix(kTemporaryPrefix.size());
  if (!SameLetters(rest.substr(rest.size() - kSuffix.size()), kSuffix)) return false;
  rest.remove_suffix(kSuffix.size());
  return rest.size() >= 32 && rest.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

// Upper-cased and cleaned in the same order as the folder the second pass receives. A refused
// folder gives an empty text, which matches nothing.
std::string MarkerText(const std::string& folder) { return RemovableFolder(UpperCase(folder)); }

bool MarkerNamesFolder(const std::string& marker_text, const std::string& removable_folder) {
  std::string named = marker_text;
  while (!named.empty() && (named.back() == '\n' || named.back() == '\r' || named.back() == '\0')) named.pop_back();
  // The empty check is needed, or a refused folder would match an empty marker.
  return !removable_folder.empty() && RemovableFolder(UpperCase(named)) == UpperCase(removable_folder);
}

bool ShortcutTargetsInstallation(const std::string& link_target, const std::string& folder) {
  if (folder.empty()) return false;
  return SameLetters(link_target, WithoutTrailingBackslashes(folder) + "\\" + installation::kPlayerFile);
}

std::string TemporaryFolder(const std::string& temp_folder, unsigned number) {
  std::string folder = temp_folder;
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder + std::string(kTemporaryPrefix) + std::to_string(number);
}

bool IsTemporaryFolder(const std::string& folder) {
  std::string_view path(folder);
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  size_t slash = path.find_last_of('\\');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // substr stops at the end of a short name, which then fails the comparison before remove_prefix
  // could run past it.
  if (!SameLetters(name.substr(0, kTemporaryPrefix.size()), kTemporaryPrefix)) return false;
  name.remove_prefix(kTemporaryPrefix.size());
  return !name.empty() && name.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string SecondPassCommandLine(const std::string& program, const std::string& folder, bool silent) {
  // /S goes first because ReadArguments takes everything after /D: as the folder.
  return "\"" + program + "\" " + (silent ? "/S " : "") + "/D:\"" + folder + "\"";
}

std::string ConfirmationText(const std::string& folder) {
  return "You are about to delete all the files in directory \"" + folder +
         "\" including all the plugins and skins that you may have installed. Please backup all the files in "
         "this directory that you don't want to delete. Do you want to uninstall now?";
}

std::string CopyFailedText(const std::string& source, const std::string& destination) {
  return "Could not copy\n" + source + "\nto\n" + destination;
}

std::string RemainsText(const std::vector<std::string>& remaining) {
  std::string text = "Uninstallation could not remove everything. These remain:";
  // The line break comes before each item, so an empty list gives the heading alone.
  for (const std::string& item : remaining) text += "\n" + item;
  return text;
}

}  // namespace melodeck::uninstall
