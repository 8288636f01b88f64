// The texts of the Music Manager's status bar on its Playlist page.
#pragma once

#include <string>

#include "library/playlist.h"

namespace melodeck {

// "Song : " and the row count.
std::string PlaylistSongCountText(const Playlist& playlist);
// "Total Time : HH:MM:SS" of the rows' play times, each added to the running
// whole-second total and cut to whole seconds.
std::string PlaylistTotalTimeText(const Playlist& playlist);

// The notice after a playlist load: lines it could not read and skipped.
std::string PlaylistLinesSkippedText(int count);
// The notice for a playlist file too large to be read: its name "is too large".
std::string PlaylistTooLargeText(const std::string& path);

}  // namespace melodeck
