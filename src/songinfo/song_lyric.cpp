/*
 * Settles which lyric a loaded song shows and carries lyrics to and from .lrc files.
 * CompleteLoadedSong expects a song record that the tag reader has already filled, because it
 * tests the lyric, title, artist and album found there before it replaces them. Import and the
 * search beside a song read through the same helper, so one size limit holds for both.
 */
#include "songinfo/song_lyric.h"

#include "songinfo/file_access.h"

namespace melodeck {
namespace {

bool HasOwnLyricBlock(ByteSource& source) {
  int64_t size = source.Size();
  char tag[kTagSize];
  // The size test comes first because a shorter file would give a negative offset.
  if (size < static_cast<int64_t>(kTagSize) || !source.ReadAt(size - static_cast<int64_t>(kTagSize), tag, kTagSize)) {
    return false;
  }
  // With the mark in place but bytes 124 and 125 both zero there is no block, and the other lyric
  // sources get their turn.
  return tag[0] == 'T' && tag[1] == 'A' && tag[2] == 'G' && tag[121] == 0 && tag[122] == 'L' &&
         (tag[124] != 0 || tag[125] != 0);
}

bool ReadLrcFile(FileHandle& file, std::string* bytes) {
  int64_t size = file.Size();
  if (size <= 0 || size > static_cast<int64_t>(kMaxLrcFileBytes)) return false;
  bytes->assign(static_cast<size_t>(size), '\0');
  return file.ReadAt(0, bytes->data(), bytes->size());
}

bool ReadLrcBeside(const std::string& songPath, std::string* bytes) {
  std::string path = LrcPathBeside(songPath);
  FileHandle file;
  bool open = file.Open(path, FileHandle::kRead);
#ifndef _WIN32
  // Windows finds "song.LRC" by either spelling; other systems are asked for both.
  if (!open) open = file.Open(path.substr(0, path.size() - 3) + "LRC", FileHandle::kRead);
#endif
  return open && ReadLrcFile(file, bytes);
}

}  // namespace

std::optional<LrcLyric> ImportLrcFile(const std::string& path, double songSeconds, const CodePage& codePage) {
  FileHandle file;
  std::string bytes;
  if (!file.Open(path, FileHandle::kRead) || !ReadLrcFile(file, &bytes)) return std::nullopt;
  return ReadLrc(bytes, songSeconds, codePage);
}

WriteOutcome ExportLrcFile(const std::string& path, const tagMusicInformation& song, double songSeconds) {
  LrcHeader header{song.Title == song.FileName ? std::string() : song.Title, song.Artist, song.Album};
  return WriteFileSafely(path, WriteLrc(song.LyricText, songSeconds, header));
}

std::string LrcPathBeside(const std::string& songPath) {
  size_t name = songPath.find_last_of("\\/");
  size_t dot = songPath.rfind('.');
  if (dot == std::string::npos || (name != std::string::npos && dot < name)) return songPath + ".lrc";
  return songPath.substr(0, dot) + ".lrc";
}

LyricCuts CompleteLoadedSong(tagMusicInformation& song, double songSeconds, const CodePage& codePage) {
  LyricCuts cuts;
  // Written as a negation so that a NaN length is turned away along with zero and negative ones.
  if (!(songSeconds > 0) || song.FilePath.empty()) return cuts;
  if (song.FileType == kFileTypeMpeg && !EndsWithNoCase(song.FilePath, ".SH")) {
    FileHandle file;
    if (file.Open(song.FilePath, FileHandle::kRead)) {
      if (HasOwnLyricBlock(file)) return cuts;
      Id3v2Tag tag = ReadId3v2(file, codePage);
      if (!tag.SyncedLyric.empty()) {
        double perStamp = 0.001;
        if (tag.Stamps == StampFormat::kMpegFrames) {
          // A tag at the front pushes the audio back by its length; one found at the end leaves
          // the audio at offset 0.
          perStamp = MpegFrameSeconds(file, tag.Start == 0 ? tag.Length : 0);
          if (perStamp == 0) perStamp = 1152.0 / 44100;
        }
        std::string lyric = SyncedLyricToText(tag.SyncedLyric, perStamp, songSeconds, codePage, &cuts);
        // An empty conversion leaves the lyric as the reader set it, and the return below still
        // keeps the .lrc from being tried.
        if (!lyric.empty()) song.LyricText = std::move(lyric);
        return cuts;
      }
    }
  }
  if (!song.LyricText.empty()) return cuts;
  std::string bytes;
  if (!ReadLrcBeside(song.FilePath, &bytes)) return cuts;
  LrcLyric lrc = ReadLrc(bytes, songSeconds, codePage);
  // Without a stamped line the .lrc adds nothing, not even its title.
  if (lrc.Lyric.empty()) return cuts;
  song.LyricText = std::move(lrc.Lyric);
  // The reader titles a song by its file name when it has no title of its own.
  if ((song.Title.empty() || song.Title == song.FileName) && !lrc.Title.empty()) song.Title = lrc.Title;
  if (song.Artist.empty()) song.Artist = lrc.Artist;
  if (song.Album.empty()) song.Album = lrc.Album;
  return lrc.Cuts;
}

}  // namespace melodeck
