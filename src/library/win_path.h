// Windows paths handled as text, the same on every host: drive letters, UNC
// shares, "\" and "/" as separators, letters compared without regard to case.
// Playlist files keep Windows paths whatever system reads them.
#pragma once

#include <string>
#include <string_view>

namespace melodeck {

constexpr size_t kMaxPathLength = 259;  // MAX_PATH less its terminating zero

inline bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// "C:" for "C:\x", "\\server\share" for a UNC path, otherwise empty.
std::string ExtractFileDrive(std::string_view path);
// The directory part with its trailing backslash ("C:\Music\" for "C:\Music\a.mp3").
std::string ExtractFilePath(std::string_view path);
// The directory part without a trailing backslash, except for a drive root ("C:\").
std::string ExtractFileDir(std::string_view path);
std::string IncludeTrailingBackslash(std::string_view path);

// The song's path as written into a playlist file: relative to the playlist's
// directory ("..\" per level left, shared leading directories compared without
// case), or the full path when the song lies on another drive or share.
std::string MakeRelativePath(std::string_view songPath, std::string_view playlistPath);
// A name read from a playlist made into a full path against baseDir, with "."
// and ".." resolved and "/" written as "\".
std::string ExpandPlaylistPath(std::string_view name, std::string_view baseDir);
// False for names a playlist file must not make the player open: device names
// (CON, NUL, COM1 ... in any part, the \\.\ and \\?\ forms), characters no file
// name holds (controls, < > " | ? *, a colon past the drive) and paths longer
// than kMaxPathLength.
bool IsSafeSongPath(std::string_view fullPath);

// The upper-cased text after the last dot of the name part; empty without one.
std::string FileExtension(std::string_view path);
// Song files: the extension WAV, VQF, MP3, MP2, SH, FLAC, OGG or OGA.
// Playlist files end in .PLA, .M3U or .M3U8.
bool IsSongFile(std::string_view path);
bool IsPlaylistFile(std::string_view path);

}  // namespace melodeck
