/*
 * Takes Windows paths apart and rebuilds them as text alone, without asking the file system.
 * ExtractFileDrive cuts off the drive or share and SplitParts breaks the remainder into names;
 * MakeRelativePath, ExpandPlaylistPath and IsSafeSongPath are built on those two. The parts are
 * views into the text they came from, so that text must outlive them and stay unchanged.
 */
#include "library/win_path.h"

#include <vector>

#include "songinfo/music_information.h"
#include "songinfo/text_util.h"

namespace melodeck {
namespace {

bool IsDriveLetterPath(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// Runs of separators and those at either end give no empty parts: "\Music\\Rock\" yields Music and
// Rock.
std::vector<std::string_view> SplitParts(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Goes one past the end so that a last part with no separator after it is closed too.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || IsPathSeparator(path[i])) {
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// Falls back to the drive's colon, so "C:a.mp3" gives 1 and its directory part is "C:".
size_t LastSeparatorOrDrive(std::string_view path) {
  for (size_t i = path.size(); i-- > 0;) {
    if (IsPathSeparator(path[i])) return i;
  }
  return IsDriveLetterPath(path) ? 1 : std::string_view::npos;
}

// Only the text before the first dot or colon counts, less its trailing spaces and without regard
// to case, so "nul .txt" is reserved.
bool IsReservedDeviceName(std::string_view part) {
  size_t cut = part.find_first_of(".:");
  std::string_view base = part.substr(0, cut);
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  std::string upper = UpperCopy(base);
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL" || upper == "CONIN$" ||
      upper == "CONOUT$" || upper == "CLOCK$") {
    return true;
  }
  return upper.size() == 4 && (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0) &&
         upper[3] >= '1' && upper[3] <= '9';
}

}  // namespace

std::string ExtractFileDrive(std::string_view path) {
  if (IsDriveLetterPath(path)) return std::string(path.substr(0, 2));
  if (path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1])) {
    // \\server\share
    size_t separators = 0;
    // Skips the two leading separators and stops at the second one after them: in
    // "\\server\share\a.mp3" that is index 14, so "\\server\share" is kept. With fewer separators
    // the whole path is the drive.
    size_t i = 2;
    for (; i < path.size(); ++i) {
      if (IsPathSeparator(path[i]) && ++separators == 2) break;
    }
    return std::string(path.substr(0, i));
  }
  return {};
}

std::string ExtractFilePath(std::string_view path) {
  size_t cut = LastSeparatorOrDrive(path);
  return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
}

std::string ExtractFileDir(std::string_view path) {
  size_t cut = LastSeparatorOrDrive(path);
  if (cut == std::string_view::npos) return {};
  // "C:\Music\a.mp3" gives "C:\Music", but "C:\a.mp3" keeps "C:\", because a bare "C:" means the
  // drive's current directory.
  if (cut > 0 && IsPathSeparator(path[cut]) && !IsPathSeparator(path[cut - 1]) && path[cut - 1] != ':') {
    return std::string(path.substr(0, cut));
  }
  return std::string(path.substr(0, cut + 1));
}

std::string IncludeTrailingBackslash(std::string_view path) {
  std::string out(path);
  if (out.empty() || !IsPathSeparator(out.back())) out += '\\';
  return out;
}

// For the song "C:\Music\Rock\b.mp3" and the playlist "C:\Music\Lists\a.m3u" the parts are Music,
// Rock and Music, Lists. One is common, so one "..\" leaves Lists and the result is
// "..\Rock\b.mp3".
std::string MakeRelativePath(std::string_view songPath, std::string_view playlistPath) {
  std::string baseDir = ExtractFilePath(playlistPath);
  std::string songDrive = ExtractFileDrive(songPath);
  if (!EqualsNoCase(ExtractFileDrive(baseDir), songDrive)) return std::string(songPath);
  std::vector<std::string_view> base = SplitParts(std::string_view(baseDir).substr(songDrive.size()));
  std::string_view songRest = songPath.substr(songDrive.size());
  // Held in a named string because the views in song point into it.
  std::string songDir = ExtractFilePath(songRest);
  std::vector<std::string_view> song = SplitParts(songDir);
  size_t common = 0;
  while (common < base.size() && common < song.size() && EqualsNoCase(base[common], song[common])) ++common;
  std::string relative;
  for (size_t i = common; i < base.size(); ++i) relative += "..\\";
  for (size_t i = common; i < song.size(); ++i) {
    relative += song[i];
    relative += '\\';
  }
  relative += FileNamePart(songRest);
  return relative;
}

std::string ExpandPlaylistPath(std::string_view name, std::string_view baseDir) {
  std::string full;
  std::string baseDrive = ExtractFileDrive(baseDir);
  if (name.size() >= 2 && IsPathSeparator(name[0]) && IsPathSeparator(name[1])) {
    full = name;
  } else if (IsDriveLetterPath(name)) {
    if (name.size() >= 3 && IsPathSeparator(name[2])) {
      // "C:a.mp3" on the base's own drive is taken relative to baseDir; on another drive it starts
      // at that drive's root, so "D:a.mp3" becomes "D:\a.mp3".
      full = name;
    } else if (EqualsNoCase(name.substr(0, 2), baseDrive)) {
      full = IncludeTrailingBackslash(baseDir) + std::string(name.substr(2));
    } else {
      full = std::string(name.substr(0, 2)) + "\\" + std::string(name.substr(2));
    }
  } else if (!name.empty() && IsPathSeparator(name[0])) {
    full = baseDrive + std::string(name);
  } else {
    full = IncludeTrailingBackslash(baseDir) + std::string(name);
  }

  // The drive or share is set aside first, so that no ".." can remove it.
  std::string drive = ExtractFileDrive(full);
  std::string_view rest = std::string_view(full).substr(drive.size());
  bool rooted = !rest.empty() && IsPathSeparator(rest[0]);
  std::vector<std::string_view> parts;
  for (std::string_view part : SplitParts(rest)) {
    if (part == ".") continue;
    if (part == "..") {
      // A ".." removes the part before it. At a root the surplus ones are dropped, so
      // "C:\Music\..\..\a.mp3" ends as "C:\a.mp3"; without a root they are kept.
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(part);
      }
      continue;
    }
    parts.push_back(part);
  }
  std::string out = drive;
  if (rooted) out += '\\';
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '\\';
    out += parts[i];
  }
  return out;
}

bool IsSafeSongPath(std::string_view fullPath) {
  if (fullPath.empty() || fullPath.size() > kMaxPathLength) return false;
  // Characters no Windows file name holds; a colon past the drive would name a
  // file's alternate data stream.
  for (size_t i = 0; i < fullPath.size(); ++i) {
    char c = fullPath[i];
    if (static_cast<unsigned char>(c) < 0x20 || std::string_view("<>\"|?*").find(c) != std::string_view::npos ||
        (c == ':' && !(i == 1 && IsDriveLetterPath(fullPath)))) {
      return false;
    }
  }
  if (fullPath.size() >= 4 && IsPathSeparator(fullPath[0]) && IsPathSeparator(fullPath[1]) &&
      (fullPath[2] == '.' || fullPath[2] == '?') && IsPathSeparator(fullPath[3])) {
    return false;
  }
  std::string drive = ExtractFileDrive(fullPath);
  // Directories are tested as well as the file name, so "C:\aux\a.mp3" is refused.
  for (std::string_view part : SplitParts(fullPath.substr(drive.size()))) {
    if (IsReservedDeviceName(part)) return false;
  }
  return true;
}

std::string FileExtension(std::string_view path) {
  const size_t name = path.find_last_of("\\/:");
  const size_t dot = path.rfind('.');
  // A dot before the last separator belongs to a directory: "C:\my.songs\track" has no extension.
  if (dot == std::string_view::npos || (name != std::string_view::npos && dot < name)) return {};
  return UpperCopy(path.substr(dot + 1));
}

bool IsSongFile(std::string_view path) {
  const std::string extension = FileExtension(path);
  for (std::string_view song : {"WAV", "VQF", "MP3", "MP2", "SH", "FLAC", "OGG", "OGA"}) {
    if (extension == song) return true;
  }
  return false;
}

bool IsPlaylistFile(std::string_view path) {
  // ".M3U8" needs its own test, since a name with that ending does not end in ".M3U".
  return EndsWithNoCase(path, ".PLA") || EndsWithNoCase(path, ".M3U") || EndsWithNoCase(path, ".M3U8");
}

}  // namespace melodeck
