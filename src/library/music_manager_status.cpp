/*
 * Builds status texts from a playlist's rows, a count or a path, without changing the list. The
 * total time is summed afresh from the rows on each call.
 */
#include "library/music_manager_status.h"

#include <cmath>
#include <cstdint>

namespace melodeck {
namespace {

// Needs a value from 0 to 99, since a larger one would give a first character beyond '9'.
std::string TwoDigits(int64_t value) {
  std::string text;
  text += static_cast<char>('0' + value / 10);
  text += static_cast<char>('0' + value % 10);
  return text;
}

}  // namespace

std::string PlaylistSongCountText(const Playlist& playlist) {
  return "Song : " + std::to_string(playlist.Count());
}

std::string PlaylistTotalTimeText(const Playlist& playlist) {
  int64_t total = 0;
  for (int row = 0; row < playlist.Count(); ++row) {
    const PlaylistRow* entry = playlist.RowAt(row);
    // A row without an entry counts as zero seconds.
    const double seconds = entry && entry->Entry ? entry->Entry->PlayTime : 0.0;
    // Unknown (negative, not a number) or absurd lengths add nothing.
    if (!(seconds > 0) || seconds > 1e9) continue;
    // Cutting at each step matters: 1.6 and 1.6 give 1, then 2.6 cut to 2, not 3.
    total = static_cast<int64_t>(std::trunc(static_cast<double>(total) + seconds));
  }
  // For 360000 seconds hours is 100, printed as "10" and then '0', giving "100:00:00".
  const int64_t hours = total / 3600;
  // A hundred hours or more keeps every digit rather than running past '9'.
  return "Total Time : " + std::to_string(hours / 10) + static_cast<char>('0' + hours % 10) + ":" +
         TwoDigits(total / 60 % 60) + ":" + TwoDigits(total % 60);
}

std::string PlaylistLinesSkippedText(int count) {
  return std::to_string(count) + (count == 1 ? " line" : " lines") + " of the playlist skipped";
}

std::string PlaylistTooLargeText(const std::string& path) {
  size_t name = path.find_last_of("\\/");
  return path.substr(name == std::string::npos ? 0 : name + 1) + " is too large";
}

}  // namespace melodeck
