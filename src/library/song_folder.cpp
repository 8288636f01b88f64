/*
 * Reads one folder's songs into a list and packs paths into the zero-separated form the shell
 * deletes from. ReadSongFolder takes a single listing from the lister, filters it pattern by
 * pattern, adds the matches and sorts at the end, reporting progress when asked to.
 * BuildDeleteList copies paths until one would pass the limit, and RowAfterDelete picks the
 * selection for the reread list.
 */
#include "library/song_folder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "library/win_path.h"
#include "songinfo/file_access.h"

namespace melodeck {

std::vector<FolderEntry> PortableSongFolderLister::List(const std::string& folder, std::string_view /*pattern*/) {
  std::vector<FolderEntry> entries;
  std::error_code error;
  std::filesystem::directory_iterator it(NativePath(folder), error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    // Kept apart from error, so an entry whose type cannot be read is still listed, as no
    // directory, and the walk goes on.
    std::error_code typeError;
    FolderEntry entry;
    entry.Name = it->path().filename().string();
    entry.IsDirectory = it->is_directory(typeError);
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool MatchesSongPattern(std::string_view name, std::string_view pattern) {
  if (pattern.empty() || pattern.front() != '*') return false;
  return EndsWithNoCase(name, pattern.substr(1));
}

SongFolderReport ReadSongFolder(Playlist& list, const std::string& folder, int sortColumn, SongFolderLister& lister,
                                SongFolderProgress* progress) {
  SongFolderReport report;
  if (progress != nullptr) progress->ReadingStarted();
  list.RemoveAll();
  std::string directory = IncludeTrailingBackslash(folder);
  bool autoRead = list.AutoRead();
  list.SetAutoRead(true);
  // One listing serves every pattern: each pattern's songs still come in the
  // file system's order, and the folder is read once instead of five times.
  std::vector<FolderEntry> entries = lister.List(directory, kAllEntriesPattern);
  for (std::string_view pattern : kSongPatterns) {
    for (const FolderEntry& entry : entries) {
      if (entry.IsDirectory || entry.IsHidden || entry.IsSystem || !MatchesSongPattern(entry.Name, pattern)) continue;
      if (list.Count() >= kMaxPlaylistRows) {
        // The loop runs on past a full list so that the report counts the songs left out.
        ++report.NotListed;
        continue;
      }
      list.AddFile(directory + entry.Name);
      ++report.Listed;
      if (progress != nullptr) progress->RowAdded();
    }
  }
  // Puts back the setting saved above; it was forced on for the AddFile calls.
  list.SetAutoRead(autoRead);
  if (progress != nullptr) progress->SortingStarted();
  list.ClearSelection();
  list.SortBy(sortColumn);
  if (progress != nullptr) progress->Finished();
  return report;
}

bool IsSafeToDelete(std::string_view path) {
  return !path.empty() && path.find_first_of("?*") == std::string_view::npos;
}

DeleteList BuildDeleteList(const std::vector<std::string>& paths) {
  DeleteList list;
  for (const std::string& path : paths) {
    // A zero byte inside a path would split it into two names in the finished list.
    if (!IsSafeToDelete(path) || path.find('\0') != std::string::npos) {
      ++list.Skipped;
      continue;
    }
    // Checked before the copy, so the buffer never overflows.
    if (list.Names.size() + path.size() + 1 > kDeleteListLimit) {
      list.TooMany = true;
      break;
    }
    list.Names.append(path);
    list.Names.push_back('\0');
    ++list.Gathered;
  }
  // Not counted in the limit check, so Names can reach 16128 bytes, still within kDeleteListRoom.
  // With no paths gathered it is the only byte.
  list.Names.push_back('\0');
  return list;
}

int RowAfterDelete(int rememberedRow, int count) {
  if (rememberedRow < 0 || count <= 0) return -1;
  return std::min(rememberedRow, count - 1);
}

}  // namespace melodeck
