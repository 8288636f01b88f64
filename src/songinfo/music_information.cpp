/*
 * Reads title, artist, album, genre and lyric of a music file into a tagMusicInformation and
 * writes them back. ReadInformation opens the file, and ReadInformationFrom picks a reader by the
 * path's ending: the .SH trailer with its text block, the 128-byte tag topped up from ID3v2, the
 * VQF header, or Vorbis comments. Writing goes mainly by info.FileType: WriteInformationChecked
 * tests the lengths, then RewriteFileSafely is given a planner, which for .SH and tagged files
 * sets Keep, where the new bytes begin, and Tail, those bytes. A reader that fails leaves info
 * reset, with the path and kFileTypeUnreadable.
 */
#include "songinfo/music_information.h"
#include "songinfo/vorbis_comment.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "songinfo/id3v2.h"
#include "songinfo/lrc.h"
#include "songinfo/text_util.h"

namespace melodeck {
namespace {

constexpr size_t kShMagicSize = 8;
constexpr size_t kVqfHeaderSize = 1024;
constexpr int kNoGenreNumber = 255;

int32_t ReadLe32(const char* bytes) {
  uint32_t v = 0;
  // Starts at the highest byte; the cast stops bytes from 0x80 up from spreading their sign. The
  // bytes 10 01 00 00 give 0x110 = 272.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[i]);
  return static_cast<int32_t>(v);
}

void WriteLe32(char* bytes, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

int16_t ReadLe16(const char* bytes) {
  uint16_t v = static_cast<uint16_t>(static_cast<unsigned char>(bytes[0]) |
                                     (static_cast<unsigned char>(bytes[1]) << 8));
  // Signed on purpose of the callers' test: the bytes FF FF give -1, which LyricBlockFits refuses.
  return static_cast<int16_t>(v);
}

std::string CutField(std::string_view text) { return std::string(text.substr(0, kMaxFieldText)); }

// A 30- or 24-byte tag field: up to its first zero byte, without surrounding blanks.
std::string TagField(const char* bytes, size_t size) {
  std::string_view field(bytes, size);
  size_t zero = field.find('\0');
  if (zero != std::string_view::npos) field = field.substr(0, zero);
  return std::string(TrimBlanks(field));
}

// Returns 0 so that a reader can end with "return Fail(...)". Whatever it had filled in is wiped;
// only the path and the type are set, not the file name.
int Fail(tagMusicInformation& info, const std::string& path) {
  ResetInformation(&info);
  info.FilePath = path;
  info.FileType = kFileTypeUnreadable;
  return 0;
}

void SetPath(tagMusicInformation& info, const std::string& path) {
  info.FilePath = path;
  info.FileName = FileNamePart(path);
}

// Takes an optional sign and decimal digits, nothing else, and leaves *out untouched on failure.
bool ParseWholeNumber(std::string_view text, int32_t* out) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
    // Lets 2147483648 through, because "-2147483648" is valid; without a minus it is refused
    // further down. Stopping here also keeps a long run of digits from overflowing value.
    if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) return false;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

// The trailer of an .SH file: present only when it begins with the magic and its
// numbers describe this very file (M + N + 384 bytes), so that a damaged or
// foreign trailer never sends a reader or writer into the music data.
struct ShTrailer {
  bool present = false;
  int32_t textSize = 0;   // N
  int32_t musicSize = 0;  // M
  // Kept whole, since PlanShRewrite writes an existing trailer back with only the text size
  // changed.
  char bytes[kShTrailerSize] = {};
};

ShTrailer ReadShTrailer(ByteSource& source, int64_t fileSize) {
  ShTrailer trailer;
  if (fileSize < static_cast<int64_t>(kShTrailerSize)) return trailer;
  // A failed read looks the same to the caller as a file without a trailer; PlanShRewrite
  // therefore makes a test read of its own first.
  if (!source.ReadAt(fileSize - static_cast<int64_t>(kShTrailerSize), trailer.bytes, kShTrailerSize)) return trailer;
  if (std::memcmp(trailer.bytes, kShMagic, kShMagicSize) != 0) return trailer;
  trailer.textSize = ReadLe32(trailer.bytes + 8);
  trailer.musicSize = ReadLe32(trailer.bytes + 12);
  // The sum is made in 64 bits, as two large sizes would overflow 32. With M = 1000 and N = 200
  // the file must be exactly 1584 bytes long.
  trailer.present = trailer.textSize >= 0 && trailer.musicSize >= 0 &&
                    static_cast<int64_t>(trailer.musicSize) + trailer.textSize +
                            static_cast<int64_t>(kShGapSize + kShTrailerSize) ==
                        fileSize;
  return trailer;
}

struct Tag {
  bool read = false;  // the last 128 bytes could be read
  bool present = false;
  char bytes[kTagSize] = {};
  // The marker is a zero byte followed by "L"; the lyric's length stands in bytes 124 and 125, low
  // byte first.
  bool HasLyricFlag() const { return bytes[121] == 0 && bytes[122] == 'L'; }
  int LyricSize() const { return ReadLe16(bytes + 124); }
};

Tag ReadTag(ByteSource& source, int64_t fileSize) {
  Tag tag;
  if (fileSize >= static_cast<int64_t>(kTagSize) &&
      source.ReadAt(fileSize - static_cast<int64_t>(kTagSize), tag.bytes, kTagSize)) {
    // Kept apart from present, so that PlanTagRewrite can tell a file without a tag from one whose
    // end could not be read.
    tag.read = true;
    tag.present = std::memcmp(tag.bytes, "TAG", 3) == 0;
  }
  return tag;
}

// A lyric block is trusted only when its length fits in front of the tag
// together with its 128 zero bytes.
bool LyricBlockFits(const Tag& tag, int64_t fileSize) {
  // Read before the tag is known to be present, which does no harm: the bytes start out as zeros,
  // and the result counts only together with the tests below.
  int size = tag.LyricSize();
  return tag.present && tag.HasLyricFlag() && size >= 0 &&
         fileSize - static_cast<int64_t>(kTagSize) - size - static_cast<int64_t>(kShGapSize) >= 0;
}

bool FieldsFit(const tagMusicInformation& info) {
  return info.Title.size() <= kMaxFieldText && info.Artist.size() <= kMaxFieldText &&
         info.Album.size() <= kMaxFieldText && info.Genre.size() <= kMaxFieldText;
}

// The .SH block: 128 zero bytes, the text and the trailer, from the stored M on.
WriteOutcome PlanShRewrite(const tagMusicInformation& info, ByteSource& file, FileRewrite* rewrite) {
  std::string text = BuildInformationText(info);
  if (text.size() > kMaxInformationText) return WriteOutcome::kTextTooLong;
  int64_t fileSize = file.Size();
  if (fileSize < 0) return WriteOutcome::kCannotOpen;
  char probe[kShTrailerSize];
  // Makes sure the end of the file is readable. Otherwise a read error would pass for a missing
  // trailer, and a second block would be put after the first.
  if (fileSize >= static_cast<int64_t>(kShTrailerSize) &&
      !file.ReadAt(fileSize - static_cast<int64_t>(kShTrailerSize), probe, kShTrailerSize)) {
    return WriteOutcome::kCannotOpen;
  }
  ShTrailer trailer = ReadShTrailer(file, fileSize);
  int64_t start = fileSize;
  if (trailer.present) {
    // The new block starts right behind the music, so the old zero bytes, text and trailer are all
    // replaced.
    start = trailer.musicSize;
  } else {
    // M is stored in 32 bits.
    if (fileSize > std::numeric_limits<int32_t>::max()) return WriteOutcome::kWriteFailed;
    // ReadShTrailer may have filled these bytes with music data before it found no magic, so they
    // are cleared before a new trailer is built.
    std::memset(trailer.bytes, 0, kShTrailerSize);
    std::memcpy(trailer.bytes, kShMagic, kShMagicSize);
    WriteLe32(trailer.bytes + 12, static_cast<int32_t>(fileSize));
  }
  WriteLe32(trailer.bytes + 8, static_cast<int32_t>(text.size()));

  rewrite->Keep = start;
  // The order is zero bytes, text, trailer, which is what ReadShInformation counts back from the
  // end of the file. The music size stays the same on later writes, so only this block grows or
  // shrinks.
  rewrite->Tail.assign(kShGapSize, '\0');
  rewrite->Tail += text;
  rewrite->Tail.append(trailer.bytes, kShTrailerSize);
  return WriteOutcome::kWritten;
}

void PutTagField(char* tag, size_t offset, size_t width, const std::string& text) {
  // Cuts a longer text to the width. Behind a shorter one the blanks that BuildTag laid down
  // remain, and TagField trims them when reading.
  std::memcpy(tag + offset, text.data(), std::min(width, text.size()));
}

int StandardGenreNumber(std::string_view name) {
  if (name.empty()) return -1;
  // Runs until the first empty name, which marks the end of the list; -1 means that the name is
  // not in it.
  for (int number = 0; !StandardGenreName(number).empty(); ++number) {
    if (EqualsNoCase(StandardGenreName(number), name)) return number;
  }
  return -1;
}

// Our fields are the three texts, the genre text and the lyric marker. What
// other players read from an old tag (year, the comment's tail, track and
// genre numbers) is kept; a genre text that names a standard genre also sets
// the genre number, so other players show the same genre.
void BuildTag(const tagMusicInformation& info, const Tag* old, char* tag) {
  // Without an old tag, the year and the rest of the comment stay blank.
  std::memset(tag, ' ', kTagSize);
  std::memcpy(tag, "TAG", 3);
  PutTagField(tag, 3, 30, info.Title);
  PutTagField(tag, 33, 30, info.Artist);
  PutTagField(tag, 63, 30, info.Album);
  PutTagField(tag, 97, 24, info.Genre);
  // Clears the lyric marker and length; they are set again below only when there is a lyric.
  std::memset(tag + 121, 0, 5);
  tag[126] = 0;  // no track
  tag[127] = static_cast<char>(kNoGenreNumber);
  if (old != nullptr) {
    // A text that reads back as it was keeps its old bytes (padding included).
    auto keepUnchanged = [&](size_t offset, size_t width, const std::string& text) {
      if (TagField(old->bytes + offset, width) == text) std::memcpy(tag + offset, old->bytes + offset, width);
    };
    keepUnchanged(3, 30, info.Title);
    keepUnchanged(33, 30, info.Artist);
    keepUnchanged(63, 30, info.Album);
    keepUnchanged(97, 24, info.Genre);
    if (TagField(old->bytes + 97, 24).empty() &&
        info.Genre == StandardGenreName(static_cast<unsigned char>(old->bytes[127]))) {
      std::memcpy(tag + 97, old->bytes + 97, 24);  // the genre was read from its number
    }
    std::memcpy(tag + 93, old->bytes + 93, 4);
    // The old comment tail comes back only if it is no lyric marker and none is needed now.
    // Copying an old marker would announce a lyric that is no longer written.
    if (info.LyricText.empty() && !old->HasLyricFlag()) std::memcpy(tag + 121, old->bytes + 121, 5);
    tag[126] = old->bytes[126];
    int oldGenre = static_cast<unsigned char>(old->bytes[127]);
    // An empty genre read back as the old number's name: emptied by the user.
    bool cleared = info.Genre.empty() && !StandardGenreName(oldGenre).empty();
    // After a cleared genre the byte keeps kNoGenreNumber; with the old number, the genre would
    // reappear at the next read.
    if (!cleared) tag[127] = old->bytes[127];
  }
  const std::string& lyric = info.LyricText;
  if (!lyric.empty()) {
    tag[122] = 'L';
    // Low byte first: a length of 300 is stored as 2C 01, which ReadLe16 puts together again.
    tag[124] = static_cast<char>(lyric.size() & 0xFF);
    tag[125] = static_cast<char>((lyric.size() >> 8) & 0xFF);
  }
  // Only the 24 bytes that fit the field are compared. This comes last, so a standard name wins
  // over the number taken from the old tag.
  int genre = StandardGenreNumber(TrimBlanks(std::string_view(info.Genre).substr(0, 24)));
  if (genre >= 0) tag[127] = static_cast<char>(genre);
}

// The tag (and lyric block) from where the old ones began; what lies before,
// an ID3v2 tag and the music, is kept as it is.
WriteOutcome PlanTagRewrite(const tagMusicInformation& info, ByteSource& file, FileRewrite* rewrite) {
  int64_t fileSize = file.Size();
  if (fileSize < 0) return WriteOutcome::kCannotOpen;
  Tag old = ReadTag(file, fileSize);
  // Stops when the end of the file cannot be read, rather than taking it for untagged and
  // appending a second tag.
  if (fileSize >= static_cast<int64_t>(kTagSize) && !old.read) return WriteOutcome::kCannotOpen;
  // Without an old tag the new one is simply added at the end.
  int64_t position = fileSize;
  if (old.present) {
    position = fileSize - static_cast<int64_t>(kTagSize);
    if (LyricBlockFits(old, fileSize)) {
      // Only an intact block (its 128 zero bytes in place) is replaced; anything
      // else in front of the tag may be music and stays.
      int64_t blockStart = position - old.LyricSize() - static_cast<int64_t>(kShGapSize);
      char gap[kShGapSize];
      if (!file.ReadAt(blockStart, gap, kShGapSize)) return WriteOutcome::kCannotOpen;
      if (std::all_of(gap, gap + kShGapSize, [](char c) { return c == 0; })) position = blockStart;
    }
  }

  char tag[kTagSize];
  BuildTag(info, old.present ? &old : nullptr, tag);
  const std::string& lyric = info.LyricText;

  rewrite->Keep = position;
  // An empty lyric leaves just the tag, so an old block that was recognised above disappears with
  // this write.
  rewrite->Tail.clear();
  if (!lyric.empty()) {
    rewrite->Tail.assign(kShGapSize, '\0');
    rewrite->Tail += lyric;
  }
  rewrite->Tail.append(tag, kTagSize);
  return WriteOutcome::kWritten;
}

}  // namespace

void ResetInformation(tagMusicInformation* info) {
  if (info != nullptr) *info = tagMusicInformation();
}

void CopyInformation(tagMusicInformation* target, const tagMusicInformation* source) {
  // Null on either side, or copying onto itself, does nothing.
  if (target != nullptr && source != nullptr && target != source) *target = *source;
}

std::string FileNamePart(std::string_view path) {
  size_t cut = path.find_last_of("\\/");
  if (cut == std::string_view::npos) {
    // A path without slashes may still carry a drive: "C:song.mp3" is cut after the colon and
    // gives "song.mp3".
    cut = (path.size() >= 2 && path[1] == ':') ? 1 : std::string_view::npos;
  }
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

bool EndsWithNoCase(std::string_view path, std::string_view ending) {
  return path.size() >= ending.size() && EqualsNoCase(path.substr(path.size() - ending.size()), ending);
}

// Judges by the name alone and opens nothing. An unknown ending leaves the type at its reset
// value, and the result is still 1.
int KindFromName(tagMusicInformation& info, const std::string& path) {
  ResetInformation(&info);
  info.Version = kInformationVersion;
  SetPath(info, path);
  if (EndsWithNoCase(path, ".SH")) {
    info.FileType = kFileTypeS6;
  } else if (EndsWithNoCase(path, ".MP3") || EndsWithNoCase(path, ".MP2")) {
    info.FileType = kFileTypeMpeg;
  } else if (EndsWithNoCase(path, ".WAV")) {
    info.FileType = kFileTypeWav;
  } else if (EndsWithNoCase(path, ".VQF")) {
    info.FileType = kFileTypeVqf;
  } else if (EndsWithNoCase(path, ".FLAC")) {
    info.FileType = kFileTypeFlac;
  } else if (EndsWithNoCase(path, ".OGG") || EndsWithNoCase(path, ".OGA")) {
    info.FileType = kFileTypeOggVorbis;
  }
  return 1;
}

// Writes the layout that ParseInformationText reads; markers and keys have to stay the same in
// both. Types other than the three below get no MUSICFILETYPE line.
std::string BuildInformationText(const tagMusicInformation& info) {
  std::string text;
  text.reserve(128 + info.Title.size() + info.Artist.size() + info.Album.size() + info.Genre.size() +
               info.LyricText.size());
  text += "VERSION 10\r\n\r\n";
  text += "TITLE  " + info.Title + "\r\n";
  text += "ARTIST " + info.Artist + "\r\n";
  text += "ALBUM  " + info.Album + "\r\n";
  text += "GENRE  " + info.Genre + "\r\n\r\n";
  switch (info.FileType) {
    case kFileTypeMpeg: text += "MUSICFILETYPE MP3\r\n"; break;
    case kFileTypeS6: text += "MUSICFILETYPE S6\r\n"; break;
    case kFileTypeS7: text += "MUSICFILETYPE S7\r\n"; break;
    default: break;
  }
  text += "\r\nLYRICBEGIN\r\n";
  text += info.LyricText;
  // The line end before the marker is not part of the lyric, and ParseInformationText takes it off
  // again.
  text += "\r\nLYRICEND\r\n";
  return text;
}

// Fields may come in any order, and a repeated one overwrites the earlier. False is returned only
// for a VERSION that is no number; what was read before it stays in info.
bool ParseInformationText(std::string_view text, tagMusicInformation& info, ReadProblem* problem) {
  text = text.substr(0, kMaxInformationText);
  KeyValueLines lines(text);
  std::string_view key, value;
  while (lines.Next(&key, &value)) {
    if (key == "//") continue;
    if (EqualsNoCase(key, "VERSION")) {
      if (!ParseWholeNumber(value, &info.Version)) {
        if (problem != nullptr) {
          problem->BadNumber = true;
          problem->Text = std::string(value);
        }
        return false;
      }
    } else if (EqualsNoCase(key, "TITLE")) {
      info.Title = CutField(value);
    } else if (EqualsNoCase(key, "ARTIST")) {
      info.Artist = CutField(value);
    } else if (EqualsNoCase(key, "ALBUM")) {
      info.Album = CutField(value);
    } else if (EqualsNoCase(key, "GENRE")) {
      info.Genre = CutField(value);
    } else if (EqualsNoCase(key, "MUSICFILETYPE")) {
      // The values are compared with their case, unlike the keys, and an unknown one leaves the
      // type unchanged.
      if (value == "MP3") info.FileType = kFileTypeMpeg;
      else if (value == "S6") info.FileType = kFileTypeS6;
      else if (value == "S7") info.FileType = kFileTypeS7;
    } else if (value == "LYRICBEGIN") {
      size_t pos = lines.Position();
      // The first LYRICEND after the marker ends the lyric, wherever in a line it stands.
      size_t end = text.find("LYRICEND", pos);
      if (end == std::string_view::npos) {
        // Without its end the rest is all lyric, and none of it is trusted.
        info.LyricText.clear();
        break;
      }
      std::string_view lyric = text.substr(pos, end - pos);
      if (lyric.size() >= 2 && lyric.substr(lyric.size() - 2) == "\r\n") lyric.remove_suffix(2);
      info.LyricText = std::string(lyric.substr(0, kMaxLyricText));
      // Moves past the 8 letters of LYRICEND, so that fields after the lyric are read as well.
      lines.MoveTo(end + 8);
    }
  }
  return true;
}

int ReadShInformation(tagMusicInformation& info, const std::string& path, ByteSource* source, ReadProblem* problem) {
  ResetInformation(&info);
  if (source == nullptr) return Fail(info, path);
  int64_t fileSize = source->Size();
  if (fileSize < 0) return Fail(info, path);
  ShTrailer trailer = ReadShTrailer(*source, fileSize);
  // Without a valid trailer the whole file counts as music, and the file name serves as the title;
  // this is a success, not a failure.
  if (!trailer.present) {
    info.Version = kInformationVersion;
    info.FileType = kFileTypeS6;
    SetPath(info, path);
    info.Title = info.FileName;
    info.MusicDataSize = std::to_string(fileSize);
    return 1;
  }
  size_t textSize = std::min(static_cast<size_t>(trailer.textSize), kMaxInformationText);
  std::string text(textSize, '\0');
  // Goes back by the full stored size, not the capped one, so that a text over the limit is still
  // read from its beginning.
  int64_t textStart = fileSize - static_cast<int64_t>(kShTrailerSize) - trailer.textSize;
  if (!source->ReadAt(textStart, text.data(), textSize)) return Fail(info, path);
  // The result is not used: a bad version number reaches the caller through problem, while the
  // fields read so far are kept.
  ParseInformationText(text, info, problem);
  SetPath(info, path);
  if (info.FileType == kFileTypeS6) {
    info.MusicDataSize = std::to_string(trailer.musicSize);
  } else if (info.FileType == kFileTypeMpeg || info.FileType == kFileTypeS7) {
    info.MusicDataSize.clear();
  }
  if (info.Title.empty()) info.Title = info.FileName;
  return 1;
}

int ReadTagInformation(tagMusicInformation& info, const std::string& path, ByteSource* source) {
  return ReadTagInformation(info, path, source, SystemCodePage());
}

int ReadTagInformation(tagMusicInformation& info, const std::string& path, ByteSource* source,
                       const CodePage& codePage) {
  ResetInformation(&info);
  if (source == nullptr) return Fail(info, path);
  int64_t fileSize = source->Size();
  if (fileSize < 0) return Fail(info, path);
  Tag tag = ReadTag(*source, fileSize);
  info.Version = kInformationVersion;
  SetPath(info, path);
  info.FileType = kFileTypeMpeg;
  if (tag.present) {
    info.Title = TagField(tag.bytes + 3, 30);
    info.Artist = TagField(tag.bytes + 33, 30);
    info.Album = TagField(tag.bytes + 63, 30);
    info.Genre = TagField(tag.bytes + 97, 24);
    // The genre text in the tag goes before the number, which is consulted only when the text is
    // empty.
    if (info.Genre.empty()) info.Genre = std::string(StandardGenreName(static_cast<unsigned char>(tag.bytes[127])));
  }
  if (LyricBlockFits(tag, fileSize) && tag.LyricSize() > 0) {
    int size = tag.LyricSize();
    std::string lyric(std::min(static_cast<size_t>(size), kMaxLyricText), '\0');
    // The start is counted with the full size, so a lyric over the limit loses its end and not its
    // beginning. A failed read merely leaves the lyric empty.
    if (source->ReadAt(fileSize - static_cast<int64_t>(kTagSize) - size, lyric.data(), lyric.size())) {
      info.LyricText = std::move(lyric);
    }
  }
  // Has to come before the file name is used as title: only empty fields are filled, so the name
  // would keep the ID3v2 title out.
  FillFromId3v2(info, *source, codePage);
  if (info.Title.empty()) info.Title = info.FileName;
  return 1;
}

void FillFromId3v2(tagMusicInformation& info, ByteSource& source, const CodePage& codePage) {
  // With all five fields filled, the ID3v2 tag has nothing to add and is not read.
  if (!info.Title.empty() && !info.Artist.empty() && !info.Album.empty() && !info.Genre.empty() &&
      !info.LyricText.empty()) {
    return;
  }
  Id3v2Tag tag = ReadId3v2(source, codePage);
  if (!tag.Found) return;
  if (info.Title.empty()) info.Title = tag.Title;
  if (info.Artist.empty()) info.Artist = tag.Artist;
  if (info.Album.empty()) info.Album = tag.Album;
  if (info.Genre.empty()) info.Genre = tag.Genre;
  if (info.LyricText.empty()) {
    // Without the song's length the synchronised lyric is shown as plain text;
    // its time codes are made when the song is loaded.
    info.LyricText = tag.SyncedLyric.empty() ? tag.Lyric : SyncedLyricPlainText(tag.SyncedLyric);
    FitLyricToLimits(&info.LyricText, codePage);
  }
}

int ReadVqfInformation(tagMusicInformation& info, const std::string& path, ByteSource* source) {
  ResetInformation(&info);
  if (source == nullptr) return Fail(info, path);
  int64_t fileSize = source->Size();
  if (fileSize < 0) return Fail(info, path);
  info.Version = kInformationVersion;
  info.FileType = kFileTypeVqf;
  SetPath(info, path);
  // A file shorter than the header size is read as far as it goes, and size then bounds the
  // searches below.
  size_t size = static_cast<size_t>(std::min<int64_t>(fileSize, kVqfHeaderSize));
  char header[kVqfHeaderSize];
  if (!source->ReadAt(0, header, size)) return Fail(info, path);
  std::string_view bytes(header, size);
  // Chunk: four-character name, 32-bit big-endian length (only its low byte is
  // used), then the text. The text is taken only as far as the header read.
  auto chunkText = [&](std::string_view name) -> std::string {
    // Finds the name wherever it stands in the header bytes instead of walking from chunk to
    // chunk. "NAME" 00 00 00 05 "Hello" has the length in byte at + 7 and the text from at + 8.
    size_t at = bytes.find(name);
    if (at == std::string_view::npos || at > kVqfHeaderSize - 5 || at + 8 > size) return {};
    size_t length = static_cast<unsigned char>(bytes[at + 7]);
    std::string_view text = bytes.substr(at + 8, length);
    size_t zero = text.find('\0');
    if (zero != std::string_view::npos) text = text.substr(0, zero);
    return std::string(text);
  };
  info.Title = chunkText("NAME");
  info.Artist = chunkText("AUTH");
  return 1;
}

int ReadVorbisTaggedInformation(tagMusicInformation& info, const std::string& path, ByteSource* source, int32_t kind,
                                const CodePage& codePage) {
  ResetInformation(&info);
  if (source == nullptr) return Fail(info, path);
  // Only kFileTypeFlac selects the FLAC reader; any other kind is read as Ogg Vorbis.
  const VorbisFileTags tags = kind == kFileTypeFlac ? ReadFlacTags(*source) : ReadOggVorbisTags(*source);
  if (!tags.Valid) return Fail(info, path);
  info.Version = kInformationVersion;
  info.FileType = kind;
  SetPath(info, path);
  info.PlayTime = static_cast<float>(tags.Seconds);
  FillFromVorbisComments(info, tags.Comments, tags.Seconds, codePage);
  // Comes after the comments were taken over, so the file name stands in only when they gave no
  // title.
  if (info.Title.empty()) info.Title = info.FileName;
  return 1;
}

// The ending alone decides, not the content, and an unknown one fails. A null source is passed on,
// since each branch turns it into a failure.
int ReadInformationFrom(tagMusicInformation& info, const std::string& path, ByteSource* source, ReadProblem* problem) {
  if (EndsWithNoCase(path, ".SH")) return ReadShInformation(info, path, source, problem);
  if (EndsWithNoCase(path, ".MP3") || EndsWithNoCase(path, ".MP2")) return ReadTagInformation(info, path, source);
  if (EndsWithNoCase(path, ".VQF")) return ReadVqfInformation(info, path, source);
  if (EndsWithNoCase(path, ".FLAC"))
    return ReadVorbisTaggedInformation(info, path, source, kFileTypeFlac, SystemCodePage());
  if (EndsWithNoCase(path, ".OGG") || EndsWithNoCase(path, ".OGA"))
    return ReadVorbisTaggedInformation(info, path, source, kFileTypeOggVorbis, SystemCodePage());
  if (EndsWithNoCase(path, ".WAV")) {
    if (source == nullptr) return Fail(info, path);
    // Nothing is read from a WAV file; it is enough that it could be opened.
    ResetInformation(&info);
    info.Version = kInformationVersion;
    info.FileType = kFileTypeWav;
    SetPath(info, path);
    return 1;
  }
  return Fail(info, path);
}

int ReadInformation(tagMusicInformation& info, const std::string& path, ReadProblem* problem) {
  FileHandle file;
  // The null source takes a file that cannot be opened through the same failure path as one that
  // cannot be read.
  if (!file.Open(path, FileHandle::kRead)) return ReadInformationFrom(info, path, nullptr, problem);
  // A page's worth holds the tag or trailer and most lyric blocks.
  TailCachedSource source(file, 4096);
  return ReadInformationFrom(info, path, &source, problem);
}

WriteOutcome WriteInformationChecked(const tagMusicInformation& info) {
  SystemFileSystem files;
  return WriteInformationChecked(info, files);
}

WriteOutcome WriteInformationChecked(const tagMusicInformation& info, FileSystem& files,
                                     const std::optional<FileStamp>& expected) {
  if (info.FileType == kFileTypeFlac || info.FileType == kFileTypeOggVorbis) {
    // Texts that are too long are refused before the file is touched, not shortened, so the caller
    // can report them.
    if (!FieldsFit(info)) return WriteOutcome::kFieldTooLong;
    if (info.LyricText.size() > kMaxLyricText) return WriteOutcome::kLyricTooLong;
    const bool flac = info.FileType == kFileTypeFlac;
    return RewriteFileSafely(
        files, info.FilePath,
        [&](ByteSource& file, FileRewrite* rewrite) {
          return flac ? PlanFlacRewrite(info, file, rewrite, SystemCodePage())
                      : PlanOggVorbisRewrite(info, file, rewrite, SystemCodePage());
        },
        expected);
  }
  if (info.FileType != kFileTypeMpeg && info.FileType != kFileTypeS6 && info.FileType != kFileTypeS7) {
    // WAV, VQF and unreadable entries end here without any file access.
    return WriteOutcome::kNotSupported;
  }
  // An .SH file holding MP3 data keeps its trailer.
  bool sh = info.FileType != kFileTypeMpeg || EndsWithNoCase(info.FilePath, ".SH");
  if (!FieldsFit(info)) return WriteOutcome::kFieldTooLong;
  if (info.LyricText.size() > kMaxLyricText) return WriteOutcome::kLyricTooLong;
  return RewriteFileSafely(
      files, info.FilePath,
      [&](ByteSource& file, FileRewrite* rewrite) {
        return sh ? PlanShRewrite(info, file, rewrite) : PlanTagRewrite(info, file, rewrite);
      },
      expected);
}

int WriteInformation(const tagMusicInformation& info) {
  // Folds every reason for failure into 0; a caller that has to tell them apart uses
  // WriteInformationChecked.
  return WriteInformationChecked(info) == WriteOutcome::kWritten ? 1 : 0;
}

bool CanOpenFile(const std::string& path) { return CanOpenForReading(path); }

}  // namespace melodeck
