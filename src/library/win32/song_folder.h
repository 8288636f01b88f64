// The explorer's folder listing on Windows: FindFirstFileA, in the order the
// file system gives.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "library/song_folder.h"

namespace melodeck {

// Every entry FindFirstFileA finds for pattern ("C:\Music\*.MP3", "C:\Music\*"),
// "." and ".." left out. Short names match too; callers filter.
std::vector<FolderEntry> FindFolderEntries(const std::string& pattern);

class Win32SongFolderLister final : public SongFolderLister {
 public:
  std::vector<FolderEntry> List(const std::string& folder, std::string_view pattern) override;
};

}  // namespace melodeck
