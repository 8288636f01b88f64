/*
 * Lists the entries that match a wildcard pattern, in the order Windows finds them, with their
 * attributes as flags. Win32SongFolderLister::List builds the pattern from a folder and hands it
 * to FindFolderEntries.
 */
#include "library/win32/song_folder.h"

#include <windows.h>

#include "forms/handles.h"
#include "library/win_path.h"

namespace melodeck {
std::vector<FolderEntry> FindFolderEntries(const std::string& pattern) {
  std::vector<FolderEntry> entries;
  WIN32_FIND_DATAA found;
  forms::UniqueFindHandle find(FindFirstFileA(pattern.c_str(), &found));
  // No match and an unreadable folder both end here with an empty list.
  if (!find) return entries;
  do {
    std::string_view name = found.cFileName;
    // In a do loop, continue still runs the FindNextFileA condition, so the search moves on.
    if (name == "." || name == "..") continue;
    FolderEntry entry;
    entry.Name.assign(name);
    DWORD attributes = found.dwFileAttributes;
    entry.IsDirectory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.IsHidden = (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    entry.IsSystem = (attributes & FILE_ATTRIBUTE_SYSTEM) != 0;
    // dwReserved0 holds a reparse tag only when the attribute is set, hence the order of the
    // tests.
    entry.IsLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                   (found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT || found.dwReserved0 == IO_REPARSE_TAG_SYMLINK);
    entries.push_back(std::move(entry));
  } while (FindNextFileA(find.Get(), &found));
  return entries;
}

std::vector<FolderEntry> Win32SongFolderLister::List(const std::string& folder, std::string_view pattern) {
  return FindFolderEntries(IncludeTrailingBackslash(folder) + std::string(pattern));
}

}  // namespace melodeck
