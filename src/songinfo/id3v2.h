// ID3v2 tags (versions 2.2, 2.3 and 2.4) as today's rippers and shops write
// them: the few frames the player shows (title, artist, album, genre, lyrics),
// read from untrusted sizes. A tag sits at the start of the file; a 2.4 tag may
// instead end just before the 128-byte tag and lyric block, found by its footer.
// Nothing here writes a tag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "songinfo/code_page.h"
#include "songinfo/file_access.h"

namespace melodeck {

constexpr size_t kMaxId3v2Read = 1 << 20;  // bytes of one tag read for its frames

enum class StampFormat : int { kMpegFrames = 1, kMilliseconds = 2 };

struct SyncedText {
  uint32_t Stamp = 0;  // milliseconds or MPEG frames from the start
  std::string Text;    // system code page, CR LF line ends
};

struct Id3v2Tag {
  bool Found = false;
  int Version = 0;      // 2, 3 or 4
  int64_t Start = 0;    // where the tag begins in the file
  int64_t Length = 0;   // header, frames, padding and footer as the header states them
  bool Damaged = false; // a size that did not fit ended the frames early
  // Fields in the system code page; blanks and controls trimmed, at most 255 bytes.
  std::string Title;
  std::string Artist;
  std::string Album;
  std::string Genre;
  std::string Lyric;                   // the first unsynchronised lyric, CR LF line ends
  std::vector<SyncedText> SyncedLyric; // the first synchronised lyric, in the tag's order
  StampFormat Stamps = StampFormat::kMilliseconds;
  uint64_t BytesRead = 0;              // bytes asked of the source for this tag
};

// The tag at the start of the file, else a 2.4 tag found by its footer at the
// end (before a 128-byte tag and the lyric block in front of it). Found stays
// false when neither is there; a damaged tag keeps what was read before the damage.
Id3v2Tag ReadId3v2(ByteSource& source, const CodePage& codePage);

// Seconds of one MPEG audio frame, from the frame header at offset; 0 when none is there.
double MpegFrameSeconds(ByteSource& source, int64_t offset);

// The standard genre names, 0...191; empty outside.
std::string_view StandardGenreName(int number);
// A TCON value: "(n)" references and bare numbers become names, "(RX)" Remix,
// "(CR)" Cover; a text after the references (its refinement) wins over them.
std::string GenreFromContentType(std::string_view value);

}  // namespace melodeck
