// The song information record and how it is kept inside music files:
// the information text and trailer of .SH files, the 128-byte tag and lyric
// block of .MP3/.MP2 files, the NAME/AUTH chunks of .VQF files.
// Texts are bytes in the system code page; only what comes from ID3v2 tags is
// converted into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "contract/player_contract.h"
#include "songinfo/code_page.h"
#include "songinfo/file_access.h"
#include "songinfo/safe_write.h"

namespace melodeck {

constexpr int32_t kInformationVersion = 10;
constexpr size_t kMaxInformationText = 8191;  // whole .SH information text
constexpr size_t kMaxLyricText = 8191;
constexpr size_t kMaxFieldText = 255;         // Title, Artist, Album, Genre

constexpr size_t kShTrailerSize = 256;
constexpr size_t kShGapSize = 128;
constexpr size_t kTagSize = 128;
constexpr char kShMagic[] = "LIRAKORI";

struct tagMusicInformation {
  int32_t Version = 0;
  std::string Title;
  std::string Artist;
  std::string Album;
  std::string Genre;
  int32_t FileType = kFileTypeNotSet;
  std::string FilePath;
  std::string LyricText;
  std::string MusicDataSize;  // decimal byte count of S6 data in an .SH file
  float PlayTime = 0;         // seconds, set when the song is loaded
  std::string FileName;
  float Volume = 100;         // percent
  float Speed = 100;          // percent
};

// Set when reading stopped early at a value that is not a number
// (the caller shows the platform's conversion error for Text).
struct ReadProblem {
  bool BadNumber = false;
  std::string Text;
};

void ResetInformation(tagMusicInformation* info);
// Copies every field; does nothing when either record is absent.
void CopyInformation(tagMusicInformation* target, const tagMusicInformation* source);
// Sets the kind from the file's ending without opening it. Returns 1.
int KindFromName(tagMusicInformation& info, const std::string& path);
// Fills the record from the file by its ending. 1 on success; on failure the
// record holds only FilePath and FileType ftUnreadable, and 0 is returned.
int ReadInformation(tagMusicInformation& info, const std::string& path, ReadProblem* problem = nullptr);
// Writes the record back into info.FilePath through a copy that replaces the
// file (see safe_write.h): 1 when written, 0 otherwise; the file is unchanged
// whenever the write fails.
int WriteInformation(const tagMusicInformation& info);
// The same, saying why it failed. expected: the stamp seen when the record was
// read; a file changed since is not written.
WriteOutcome WriteInformationChecked(const tagMusicInformation& info);
WriteOutcome WriteInformationChecked(const tagMusicInformation& info, FileSystem& files,
                                     const std::optional<FileStamp>& expected = std::nullopt);
bool CanOpenFile(const std::string& path);

// The name part of a Windows or native path (after the last \ / or drive colon).
std::string FileNamePart(std::string_view path);
// True when path ends, upper-cased, in ending (which is given in upper case).
bool EndsWithNoCase(std::string_view path, std::string_view ending);

// The readers over any byte source (a file, or memory in tests and fuzzing).
// source is the file named path; a null source means it could not be opened.
int ReadShInformation(tagMusicInformation& info, const std::string& path, ByteSource* source,
                      ReadProblem* problem = nullptr);
// The 128-byte tag and lyric block; fields they leave empty are filled from an
// ID3v2 tag (texts converted into codePage).
int ReadTagInformation(tagMusicInformation& info, const std::string& path, ByteSource* source);
int ReadTagInformation(tagMusicInformation& info, const std::string& path, ByteSource* source,
                       const CodePage& codePage);
// Fills the empty fields and an empty lyric from the file's ID3v2 tag.
void FillFromId3v2(tagMusicInformation& info, ByteSource& source, const CodePage& codePage);
int ReadVqfInformation(tagMusicInformation& info, const std::string& path, ByteSource* source);
// FLAC (kind ftFlac) and Ogg Vorbis (ftOggVorbis): their Vorbis comments, and
// PlayTime from the exact length the file states.
int ReadVorbisTaggedInformation(tagMusicInformation& info, const std::string& path, ByteSource* source, int32_t kind,
                                const CodePage& codePage);
// Chooses the reader by the path's ending, as ReadInformation does.
int ReadInformationFrom(tagMusicInformation& info, const std::string& path, ByteSource* source,
                        ReadProblem* problem = nullptr);

// The .SH information text, exactly as written into the file.
std::string BuildInformationText(const tagMusicInformation& info);
// Reads the keys of an information text into info (no path fields). False
// when a VERSION value is not a whole number; the fields read so far stay.
bool ParseInformationText(std::string_view text, tagMusicInformation& info, ReadProblem* problem = nullptr);

}  // namespace melodeck
