// Vorbis comments, the tags of FLAC and Ogg Vorbis files: the comment block
// itself, and the readers that find it (and the song's exact length) in each
// kind of file. Every size in them is untrusted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "songinfo/code_page.h"
#include "songinfo/file_access.h"
#include "songinfo/safe_write.h"

namespace melodeck {

struct tagMusicInformation;

constexpr size_t kMaxVorbisCommentRead = 1 << 20;  // bytes of one comment block read

struct VorbisComments {
  std::string Vendor;
  std::vector<std::string> Entries;  // "NAME=value", UTF-8, in the file's order
};

// The block as FLAC stores it (and Ogg after the "\3vorbis" packet type):
// vendor, count, entries, little-endian lengths. False when it is cut short;
// the entries read before stay.
bool ParseVorbisComments(std::string_view block, VorbisComments* comments);
std::string BuildVorbisComments(const VorbisComments& comments);
// The value of the first entry named name (without regard to case), if any.
const std::string* FirstValue(const VorbisComments& comments, std::string_view name, std::string* storage);

// Title, artist, album and genre (the first of each, converted into codePage)
// and the lyric: LYRICS or UNSYNCEDLYRICS, time-coded by songSeconds when it
// is LRC text, else kept as plain text.
void FillFromVorbisComments(tagMusicInformation& info, const VorbisComments& comments, double songSeconds,
                            const CodePage& codePage);

// What a FLAC or Ogg Vorbis file says of itself.
struct VorbisFileTags {
  bool Valid = false;        // the file is of the kind
  VorbisComments Comments;   // empty when the file has none
  double Seconds = 0;        // exact length; 0 when unknown
  bool Damaged = false;      // a part the file announces could not be read whole
};

// FLAC: STREAMINFO's rate and sample count, the VORBIS_COMMENT block.
VorbisFileTags ReadFlacTags(ByteSource& source);
// Ogg Vorbis: the identification and comment packets of the first stream, the
// length from the last page's granule position.
VorbisFileTags ReadOggVorbisTags(ByteSource& source);

// The comments after a Change: the record's title, artist, album, genre and
// lyric (as LRC timed by songSeconds when it carries time codes) in place of
// the file's own; every other comment kept, in its order.
VorbisComments CommentsForRecord(const VorbisComments& old, const tagMusicInformation& info, double songSeconds,
                                 const CodePage& codePage);

// The new file for RewriteFileSafely. FLAC: the comment block replaced, taking
// its room from PADDING when that holds it, so the audio stays where it was.
// Ogg Vorbis: the comment packet replaced and the header pages laid anew, the
// stream's later pages renumbered with fresh checksums. Audio bytes never change.
WriteOutcome PlanFlacRewrite(const tagMusicInformation& info, ByteSource& file, FileRewrite* rewrite,
                             const CodePage& codePage);
WriteOutcome PlanOggVorbisRewrite(const tagMusicInformation& info, ByteSource& file, FileRewrite* rewrite,
                                  const CodePage& codePage);

// Ogg pages, also for rewriting them.
uint32_t OggPageCrc(const char* page, size_t size);

}  // namespace melodeck
