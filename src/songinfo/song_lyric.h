// The lyric of a song just opened for playing, once its exact length is known:
// the file's own lyric block stays; else a synchronised ID3v2 lyric is turned
// into time codes; else an unsynchronised one stays as read; else an .lrc file
// of the same name beside the song is read.
#pragma once

#include <optional>
#include <string>

#include "songinfo/code_page.h"
#include "songinfo/lrc.h"
#include "songinfo/music_information.h"
#include "songinfo/safe_write.h"

namespace melodeck {

constexpr size_t kMaxLrcFileBytes = 1 << 20;  // a larger .lrc beside a song is not read

// Sets song.LyricText when a time-coded lyric was found (and fills a missing
// title, artist and album from the .lrc's tags); reports what had to be cut.
LyricCuts CompleteLoadedSong(tagMusicInformation& song, double songSeconds, const CodePage& codePage);

// The editor's "Import LRC…": the file's lyric timed for a song of songSeconds;
// nothing when the file cannot be read or is over kMaxLrcFileBytes.
std::optional<LrcLyric> ImportLrcFile(const std::string& path, double songSeconds, const CodePage& codePage);
// The editor's "Export LRC…": the song's lyric, title, artist and album as
// Enhanced LRC, written through a flushed copy; why it was not written otherwise.
WriteOutcome ExportLrcFile(const std::string& path, const tagMusicInformation& song, double songSeconds);

// The .lrc beside a song: the song's path with its ending replaced.
std::string LrcPathBeside(const std::string& songPath);

}  // namespace melodeck
