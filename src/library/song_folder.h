// The explorer's song list: one folder's songs read into a list of rows,
// and the file list the shell deletes from it. The folder is listed through
// SongFolderLister, so the Windows build can ask FindFirstFile while tests and
// the portable build use the file system library.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "library/playlist.h"

namespace melodeck {

// Listed in this order, each in the order the file system gives.
constexpr std::array<std::string_view, 8> kSongPatterns = {"*.MP3", "*.MP2",  "*.SH",  "*.WAV",
                                                           "*.VQF", "*.FLAC", "*.OGG", "*.OGA"};
constexpr std::string_view kAllEntriesPattern = "*";

struct FolderEntry {
  std::string Name;
  bool IsDirectory = false;
  bool IsHidden = false;
  bool IsSystem = false;
  bool IsLink = false;  // a folder link (junction, symbolic link)
};

class SongFolderLister {
 public:
  virtual ~SongFolderLister() = default;
  // The folder's entries for a pattern ("*" or "*.EXT"). The system may hand
  // back more than the pattern means (a short name "A~1.MP3" for "a.mp3x");
  // the reader filters them.
  virtual std::vector<FolderEntry> List(const std::string& folder, std::string_view pattern) = 0;
};

// Every entry of the folder (the pattern is left to the reader's filter).
class PortableSongFolderLister final : public SongFolderLister {
 public:
  std::vector<FolderEntry> List(const std::string& folder, std::string_view pattern) override;
};

// The name's upper-cased ending is the pattern's ("*.MP3" takes "a.mp3", not "a.mp3x").
bool MatchesSongPattern(std::string_view name, std::string_view pattern);

// Told as the folder is read, so the window can show "Reading Files" and
// "Sorting Files" and keep its status bar current.
class SongFolderProgress {
 public:
  virtual ~SongFolderProgress() = default;
  virtual void ReadingStarted() {}
  virtual void RowAdded() {}
  virtual void SortingStarted() {}
  virtual void Finished() {}
};

struct SongFolderReport {
  int Listed = 0;
  int NotListed = 0;  // songs of the folder past the list's 1024 rows
};

// Empties list and fills it with the songs of folder (not its subfolders;
// no folders, hidden or system files), reading each one's information
// whatever the list's AutoRead says, then clears the selection and sorts by
// sortColumn. A folder that cannot be listed gives an empty list.
SongFolderReport ReadSongFolder(Playlist& list, const std::string& folder, int sortColumn, SongFolderLister& lister,
                                SongFolderProgress* progress = nullptr);

// The shell's delete list: each path followed by a zero byte, then one more.
// The buffer handed to the shell has room for kDeleteListRoom bytes; the
// paths gathered never take more than kDeleteListLimit of them.
constexpr size_t kDeleteListRoom = 16384;
constexpr size_t kDeleteListLimit = 16127;

struct DeleteList {
  std::string Names;      // ready for the shell, closing zero included
  int Gathered = 0;
  bool TooMany = false;   // a path did not fit: "Too Many Files."
  int Skipped = 0;        // names the shell would read as wildcards
};

// The shell reads "?" and "*" as wildcards, and the 8-bit API writes "?" for
// a character it cannot show: such a name could delete other files.
bool IsSafeToDelete(std::string_view path);
DeleteList BuildDeleteList(const std::vector<std::string>& paths);

// The row to select once the folder is read again after a delete: the
// remembered one, or the last when the list is now shorter; -1 for none.
int RowAfterDelete(int rememberedRow, int count);

}  // namespace melodeck
