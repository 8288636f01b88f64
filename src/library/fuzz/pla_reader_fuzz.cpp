// The .PLA reader on arbitrary file text: the playlist it builds must hold only
// safe paths, and every path and number must survive being written again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "library/playlist.h"
#include "library/win_path.h"
#include "songinfo/text_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string kPlaylist = "C:\\Lists\\fuzz.pla";
  melodeck::Playlist list;
  list.SetAutoRead(false);
  list.AppendPlaText(std::string_view(reinterpret_cast<const char*>(data), size), kPlaylist);
  if (list.Count() > melodeck::kMaxPlaylistRows) __builtin_trap();
  for (int i = 0; i < list.Count(); ++i) {
    const melodeck::tagMusicInformation& entry = *list.EntryAt(i);
    if (!melodeck::IsSafeSongPath(entry.FilePath)) __builtin_trap();
    std::string relative = melodeck::MakeRelativePath(entry.FilePath, kPlaylist);
    // Letters may come back in the playlist folder's case: the same file on Windows.
    if (!melodeck::EqualsNoCase(melodeck::ExpandPlaylistPath(relative, "C:\\Lists"), entry.FilePath)) __builtin_trap();
    float back = 0;
    if (!melodeck::ParseFloatText(melodeck::FormatGeneralFloat(entry.Volume), '.', &back) || back != entry.Volume) {
      __builtin_trap();
    }
  }
  return 0;
}
