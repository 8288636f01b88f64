/*
 * Reads the tags and the exact length of FLAC and Ogg Vorbis files, and plans new files in which a
 * record's own fields take the place of the old tags. Both readers end in ParseVorbisComments,
 * whose result FillFromVorbisComments copies into a record. Both planners run the matching reader
 * first, merge with CommentsForRecord, serialise with BuildVorbisComments and answer with a count
 * of leading bytes to keep plus everything that follows them. They turn away a file the reader
 * marks as damaged, since a rewrite would drop what could not be read. *rewrite is filled only on
 * success.
 */
#include "songinfo/vorbis_comment.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "songinfo/lrc.h"
#include "songinfo/music_information.h"
#include "songinfo/text_util.h"

namespace melodeck {
namespace {

uint32_t Le32(const char* p) {
  // The bytes go through unsigned char because a plain char may be signed: 0x80 would otherwise
  // widen to 0xFFFFFF80 and set the higher bits as well.
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}

void PutLe32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Control characters turn into blanks before the trimming, so a line feed at either end can go
// with the blanks. The cut to kMaxFieldText comes last, at a boundary chosen for the code page, so
// that a multi-byte character is not split.
std::string FieldFromUtf8(std::string_view utf8, const CodePage& codePage) {
  std::string text = codePage.FromUtf16(Utf8ToUtf16(utf8));
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  std::string_view trimmed = TrimBlanks(text);
  return std::string(trimmed.substr(0, CharacterBoundary(trimmed, kMaxFieldText, codePage)));
}

// FLAC metadata block types.
constexpr int kStreamInfo = 0;
constexpr int kVorbisComment = 4;
constexpr size_t kOggHeader = 27;
// 65307 is 27 header bytes, 255 lacing values and 255 * 255 body bytes.
constexpr size_t kLastPageSearch = 65536 + 65307;  // a page is at most 65307 bytes

// Skips an ID3v2 tag some programs put before a FLAC stream.
int64_t AfterId3v2(ByteSource& source) {
  char h[10];
  if (!source.ReadAt(0, h, 10) || std::memcmp(h, "ID3", 3) != 0) return 0;
  int64_t size = 0;
  // The four size bytes carry seven bits each, highest first: 00 00 02 01 gives 2 * 128 + 1 = 257,
  // so the stream starts at 267. Flag 0x10 tells of a footer, ten more bytes that the size leaves
  // out.
  for (int i = 6; i < 10; ++i) size = (size << 7) | (h[i] & 0x7F);
  return 10 + size + ((h[5] & 0x10) ? 10 : 0);
}

// size covers header, lacing values and body, so offset + size is where the next page starts. A
// granule of -1 means that no packet ends on the page.
struct OggPageHead {
  int64_t offset = 0;
  int64_t size = 0;
  unsigned char flags = 0;
  int64_t granule = -1;
  uint32_t serial = 0;
  std::string lacing;
};

// Answers false when no version 0 page header can be read at offset; *page may then be half
// filled. The body is measured but not read, and the checksum is not compared, so size may reach
// past the end of the source and callers must check the range before they use the body.
bool ReadOggPageHead(ByteSource& source, int64_t offset, OggPageHead* page) {
  char h[kOggHeader];
  if (!source.ReadAt(offset, h, kOggHeader) || std::memcmp(h, "OggS", 4) != 0 || h[4] != 0) return false;
  page->lacing.assign(static_cast<unsigned char>(h[26]), '\0');
  if (!page->lacing.empty() && !source.ReadAt(offset + int64_t(kOggHeader), page->lacing.data(), page->lacing.size()))
    return false;
  int64_t body = 0;
  // The header does not state the body's length; it is the sum of the lacing values, so 255, 255,
  // 90 means 600 bytes.
  for (char c : page->lacing) body += static_cast<unsigned char>(c);
  page->offset = offset;
  page->size = int64_t(kOggHeader + page->lacing.size()) + body;
  page->flags = static_cast<unsigned char>(h[5]);
  page->granule = int64_t(uint64_t(Le32(h + 6)) | uint64_t(Le32(h + 10)) << 32);
  page->serial = Le32(h + 14);
  return true;
}

}  // namespace

// CRC-32 with the highest bit first, starting from 0 and without a final inversion, so zlib's
// crc32 gives other values. Bytes 22 to 25, the checksum's own place, count as zero; the same call
// therefore checks a stored page and computes the value for a new one.
uint32_t OggPageCrc(const char* page, size_t size) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int b = 0; b < 8; ++b) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    const unsigned char byte = (i >= 22 && i < 26) ? 0 : static_cast<unsigned char>(page[i]);
    crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xFF];
  }
  return crc;
}

bool ParseVorbisComments(std::string_view block, VorbisComments* comments) {
  *comments = {};
  size_t at = 0;
  // Takes one length-prefixed string: 05 00 00 00 and five bytes move at by 9. at never passes
  // block.size(), so the subtractions cannot wrap, and a huge length is refused before it is added
  // to at.
  auto take = [&](std::string* out) {
    if (block.size() - at < 4) return false;
    const uint32_t length = Le32(block.data() + at);
    at += 4;
    if (block.size() - at < length) return false;
    out->assign(block.substr(at, length));
    at += length;
    return true;
  };
  if (!take(&comments->Vendor) || block.size() - at < 4) return false;
  uint32_t count = Le32(block.data() + at);
  at += 4;
  // The count is not used to reserve memory: one of four billion just ends at the first entry that
  // does not fit. Bytes after the last entry are ignored, which lets Ogg's closing framing byte
  // through.
  for (; count > 0; --count) {
    std::string entry;
    if (!take(&entry)) return false;
    comments->Entries.push_back(std::move(entry));
  }
  return true;
}

// Adds no framing byte, as FLAC has none; PlanOggVorbisRewrite appends it.
std::string BuildVorbisComments(const VorbisComments& comments) {
  std::string out;
  PutLe32(out, uint32_t(comments.Vendor.size()));
  out += comments.Vendor;
  PutLe32(out, uint32_t(comments.Entries.size()));
  for (const std::string& e : comments.Entries) {
    PutLe32(out, uint32_t(e.size()));
    out += e;
  }
  return out;
}

// The result points to *storage, not into comments, so the next successful call with the same
// string overwrites it. Entries without "=" are passed over, and an empty value still counts as
// found.
const std::string* FirstValue(const VorbisComments& comments, std::string_view name, std::string* storage) {
  for (const std::string& e : comments.Entries) {
    const size_t eq = e.find('=');
    if (eq != std::string::npos && EqualsNoCase(std::string_view(e).substr(0, eq), name)) {
      *storage = e.substr(eq + 1);
      return storage;
    }
  }
  return nullptr;
}

// A field the comments lack leaves info as it was.
void FillFromVorbisComments(tagMusicInformation& info, const VorbisComments& comments, double songSeconds,
                            const CodePage& codePage) {
  std::string value;
  if (FirstValue(comments, "TITLE", &value)) info.Title = FieldFromUtf8(value, codePage);
  if (FirstValue(comments, "ARTIST", &value)) info.Artist = FieldFromUtf8(value, codePage);
  if (FirstValue(comments, "ALBUM", &value)) info.Album = FieldFromUtf8(value, codePage);
  if (FirstValue(comments, "GENRE", &value)) info.Genre = FieldFromUtf8(value, codePage);
  // UNSYNCEDLYRICS is looked up only when there is no LYRICS entry at all; an empty LYRICS still
  // wins.
  if (!FirstValue(comments, "LYRICS", &value) && !FirstValue(comments, "UNSYNCEDLYRICS", &value)) return;
  // Time codes are fractions of the song, so the times of LRC text can be turned into them only
  // when the length is known.
  if (songSeconds > 0) {
    LrcLyric lrc = ReadLrc(value, songSeconds, codePage);
    if (!lrc.Lyric.empty()) {
      info.LyricText = std::move(lrc.Lyric);
      return;
    }
  }
  info.LyricText = ImportedLyricText(codePage.FromUtf16(Utf8ToUtf16(value)));
  FitLyricToLimits(&info.LyricText, codePage);
}

VorbisFileTags ReadFlacTags(ByteSource& source) {
  VorbisFileTags tags;
  int64_t at = AfterId3v2(source);
  char magic[4];
  if (!source.ReadAt(at, magic, 4) || std::memcmp(magic, "fLaC", 4) != 0) return tags;
  tags.Valid = true;
  at += 4;
  for (bool last = false; !last;) {
    char h[4];
    if (!source.ReadAt(at, h, 4)) {
      tags.Damaged = true;
      break;
    }
    // The top bit marks the last block, the other seven give the type, and the next three bytes
    // hold the body's length, big-endian.
    last = (h[0] & 0x80) != 0;
    const int type = h[0] & 0x7F;
    const uint32_t length = uint32_t(static_cast<unsigned char>(h[1])) << 16 |
                            uint32_t(static_cast<unsigned char>(h[2])) << 8 | static_cast<unsigned char>(h[3]);
    at += 4;
    if (type == kStreamInfo && length >= 18) {
      unsigned char s[18];
      if (!source.ReadAt(at, reinterpret_cast<char*>(s), 18)) {
        tags.Damaged = true;
        break;
      }
      // The rate takes 20 bits: 0A C4 and a high half of 4 give 40960 + 3136 + 4 = 44100. The
      // sample count takes the 36 bits after the low half of s[13] begins; a count of 0 leaves
      // Seconds at 0, the mark for unknown.
      const uint32_t rate = uint32_t(s[10]) << 12 | uint32_t(s[11]) << 4 | s[12] >> 4;
      const uint64_t samples = uint64_t(s[13] & 0x0F) << 32 | uint64_t(s[14]) << 24 | uint64_t(s[15]) << 16 |
                               uint64_t(s[16]) << 8 | s[17];
      if (rate > 0) tags.Seconds = double(samples) / rate;
    } else if (type == kVorbisComment && tags.Comments.Entries.empty() && tags.Comments.Vendor.empty()) {
      std::string block(std::min<size_t>(length, kMaxVorbisCommentRead), '\0');
      // The length test stands first, so an oversized block is refused without a read.
      if (length > kMaxVorbisCommentRead || !source.ReadAt(at, block.data(), block.size()) ||
          !ParseVorbisComments(block, &tags.Comments)) {
        tags.Damaged = true;
        break;
      }
    }
    at += length;
  }
  return tags;
}

VorbisFileTags ReadOggVorbisTags(ByteSource& source) {
  VorbisFileTags tags;
  OggPageHead page;
  // The first page must open a stream (flag 2) and hold a single segment, as the 30-byte
  // identification packet has the page to itself. Leaving here keeps Valid false: another kind of
  // file, not a damaged one.
  if (!ReadOggPageHead(source, 0, &page) || !(page.flags & 2) || page.lacing.size() != 1) return tags;
  char id[30];
  if (static_cast<unsigned char>(page.lacing[0]) < 30 || !source.ReadAt(kOggHeader + 1, id, 30) || id[0] != 1 ||
      std::memcmp(id + 1, "vorbis", 6) != 0)
    return tags;
  tags.Valid = true;
  const uint32_t serial = page.serial;
  // Seven bytes of packet type and "vorbis", four of version and one of channel count come before
  // the rate.
  const uint32_t rate = Le32(id + 12);

  // The comment packet: the next packet of the stream, over as many pages as it takes.
  std::string packet;
  bool complete = false;
  // The size limit is tested between pages, so the packet can pass it by up to one page's body.
  // Pages of other streams are stepped over.
  for (int64_t at = page.size; !complete && packet.size() < kMaxVorbisCommentRead;) {
    OggPageHead next;
    if (!ReadOggPageHead(source, at, &next)) break;
    at += next.size;
    if (next.serial != serial) continue;
    int64_t body = next.offset + int64_t(kOggHeader + next.lacing.size());
    for (char lace : next.lacing) {
      const size_t n = static_cast<unsigned char>(lace);
      std::string segment(n, '\0');
      if (n && !source.ReadAt(body, segment.data(), n)) break;
      packet += segment;
      body += int64_t(n);
      // A segment under 255 bytes ends the packet. One of 510 bytes is laced 255, 255, 0, so the
      // ending segment can be empty.
      if (n < 255) {
        complete = true;
        break;
      }
    }
  }
  if (!complete || packet.size() <= 7 || packet[0] != 3 || packet.compare(1, 6, "vorbis") != 0 ||
      !ParseVorbisComments(std::string_view(packet).substr(7), &tags.Comments))
    tags.Damaged = true;

  // The length: the granule position of the stream's last page.
  const int64_t size = source.Size();
  const int64_t from = std::max<int64_t>(0, size - int64_t(kLastPageSearch));
  std::string tail(size_t(std::max<int64_t>(0, size - from)), '\0');
  if (tail.empty() || !source.ReadAt(from, tail.data(), tail.size())) {
    tags.Damaged = true;
  } else if (rate > 0) {
    // Searches backwards. A hit at 0 has to end the loop by hand: p - 1 would wrap to npos, and
    // rfind would start again from the end.
    for (size_t p = tail.rfind("OggS"); p != std::string::npos; p = p ? tail.rfind("OggS", p - 1) : std::string::npos) {
      OggPageHead last;
      MemorySource in_tail(tail.data(), tail.size());
      // Audio bytes may spell "OggS" by chance, so serial, range and checksum must fit as well.
      // The range test also keeps OggPageCrc inside tail.
      if (!ReadOggPageHead(in_tail, int64_t(p), &last) || last.serial != serial || last.granule < 0 ||
          from + int64_t(p) + last.size > size)
        continue;
      if (OggPageCrc(tail.data() + p, size_t(last.size)) != Le32(tail.data() + p + 22)) continue;
      // A granule of 132300 at a rate of 44100 is 3 seconds.
      tags.Seconds = double(last.granule) / rate;
      break;
    }
  }
  return tags;
}

}  // namespace melodeck

namespace melodeck {
namespace {

constexpr size_t kNewFlacPadding = 4096;
// The largest length that 24 bits can state.
constexpr uint32_t kMaxFlacBlock = (1u << 24) - 1;
constexpr int kPadding = 1;

std::string ToUtf8(std::string_view text, const CodePage& codePage) { return Utf16ToUtf8(codePage.ToUtf16(text)); }

// Callers get count by subtraction, so a negative one is answered with false. A count of 0
// succeeds without touching the source.
bool ReadRange(ByteSource& source, int64_t offset, int64_t count, std::string* out) {
  if (count < 0) return false;
  out->assign(size_t(count), '\0');
  return count == 0 || source.ReadAt(offset, out->data(), size_t(count));
}

// FLAC block headers are big-endian, unlike the lengths inside the comment block. Bits above the
// 24th are dropped, so v must not exceed kMaxFlacBlock.
void PutBe24(std::string& out, uint32_t v) {
  out += char((v >> 16) & 0xFF);
  out += char((v >> 8) & 0xFF);
  out += char(v & 0xFF);
}

}  // namespace

VorbisComments CommentsForRecord(const VorbisComments& old, const tagMusicInformation& info, double songSeconds,
                                 const CodePage& codePage) {
  static constexpr std::string_view kOurs[] = {"TITLE", "ARTIST", "ALBUM", "GENRE", "LYRICS", "UNSYNCEDLYRICS"};
  VorbisComments out;
  out.Vendor = old.Vendor;
  for (const std::string& e : old.Entries) {
    // An entry without "=" is compared as a whole. Repeated names all go, so two ARTIST entries
    // give way to the record's single one, and a field that is empty in the record vanishes from
    // the file.
    const std::string_view name = std::string_view(e).substr(0, e.find('='));
    bool ours = false;
    for (std::string_view n : kOurs) ours = ours || EqualsNoCase(name, n);
    if (!ours) out.Entries.push_back(e);
  }
  // A record titled by its file name has no title of its own.
  const std::string& title = info.Title == info.FileName ? std::string() : info.Title;
  // The pointer to title stays valid: the const reference keeps the conditional's temporary alive
  // until the function ends.
  const std::pair<const char*, const std::string*> fields[] = {
      {"TITLE", &title}, {"ARTIST", &info.Artist}, {"ALBUM", &info.Album}, {"GENRE", &info.Genre}};
  for (const auto& [name, value] : fields) {
    if (!value->empty()) out.Entries.push_back(std::string(name) + "=" + ToUtf8(*value, codePage));
  }
  if (!info.LyricText.empty()) {
    // Imported plain text has its braces turned round, so a brace is a time code.
    const bool timed = info.LyricText.find('{') != std::string::npos && songSeconds > 0;
    std::string lyric = timed ? WriteLrc(info.LyricText, songSeconds) : info.LyricText;
    // Line ends become bare line feeds and trailing ones go: "a\r\nb\r\n" is stored as "a\nb".
    std::string lines;
    for (char c : lyric) {
      if (c != '\r') lines += c;
    }
    while (!lines.empty() && lines.back() == '\n') lines.pop_back();
    out.Entries.push_back("LYRICS=" + ToUtf8(lines, codePage));
  }
  return out;
}

WriteOutcome PlanFlacRewrite(const tagMusicInformation& info, ByteSource& file, FileRewrite* rewrite,
                             const CodePage& codePage) {
  const VorbisFileTags tags = ReadFlacTags(file);
  if (!tags.Valid || tags.Damaged) return WriteOutcome::kCannotOpen;
  const int64_t size = file.Size();
  const int64_t first_block = AfterId3v2(file) + 4;
  struct Block {
    int type;
    int64_t offset;  // of its header
    uint32_t length;
  };
  std::vector<Block> blocks;
  int64_t at = first_block;
  for (bool last = false; !last;) {
    char h[4];
    if (!file.ReadAt(at, h, 4)) return WriteOutcome::kCannotOpen;
    last = (h[0] & 0x80) != 0;
    const uint32_t length = uint32_t(static_cast<unsigned char>(h[1])) << 16 |
                            uint32_t(static_cast<unsigned char>(h[2])) << 8 | static_cast<unsigned char>(h[3]);
    blocks.push_back({h[0] & 0x7F, at, length});
    at += 4 + int64_t(length);
    // Tested for each block, so audio cannot lie past size and the length of the tail read below
    // is not negative.
    if (at > size) return WriteOutcome::kCannotOpen;
  }
  const int64_t audio = at;

  const std::string comments = BuildVorbisComments(CommentsForRecord(tags.Comments, info, tags.Seconds, codePage));
  if (comments.size() > kMaxFlacBlock) return WriteOutcome::kLyricTooLong;
  // The room the old comment and padding blocks took, headers included.
  int64_t room = 0;
  std::string layout;
  bool placed = false;
  for (const Block& b : blocks) {
    if (b.type == kVorbisComment || b.type == kPadding) {
      room += 4 + int64_t(b.length);
      if (b.type == kPadding) continue;
    }
    // The stored type lacks the top bit, so no copied block claims to be the last; the padding
    // written at the end carries that mark.
    std::string header(1, char(b.type));
    if (b.type == kVorbisComment) {
      if (placed) continue;  // a second comment block goes
      placed = true;
      PutBe24(header, uint32_t(comments.size()));
      layout += header + comments;
      continue;
    }
    std::string body;
    if (!ReadRange(file, b.offset + 4, b.length, &body)) return WriteOutcome::kCannotOpen;
    PutBe24(header, b.length);
    layout += header + body;
    // Without an old comment block the new one goes right after STREAMINFO, which has to stay
    // first.
    if (b.type == kStreamInfo && !placed && std::none_of(blocks.begin(), blocks.end(), [](const Block& x) {
          return x.type == kVorbisComment;
        })) {
      placed = true;
      std::string ch(1, char(kVorbisComment));
      PutBe24(ch, uint32_t(comments.size()));
      layout += ch + comments;
    }
  }
  if (!placed) return WriteOutcome::kCannotOpen;
  const int64_t needed = 4 + int64_t(comments.size());
  // Padding fills what the comments leave, else a fresh allowance follows them.
  const int64_t padding = room - needed >= 4 ? room - needed - 4 : int64_t(kNewFlacPadding);
  std::string pad(1, char(kPadding | 0x80));
  PutBe24(pad, uint32_t(padding));
  layout += pad + std::string(size_t(padding), '\0');

  std::string tail;
  if (!ReadRange(file, audio, size - audio, &tail)) return WriteOutcome::kCannotOpen;
  // The kept bytes are any ID3v2 tag and the "fLaC" mark.
  rewrite->Keep = first_block;
  rewrite->Tail = layout + tail;
  return WriteOutcome::kWritten;
}

WriteOutcome PlanOggVorbisRewrite(const tagMusicInformation& info, ByteSource& file, FileRewrite* rewrite,
                                  const CodePage& codePage) {
  const VorbisFileTags tags = ReadOggVorbisTags(file);
  if (!tags.Valid || tags.Damaged) return WriteOutcome::kCannotOpen;
  const int64_t size = file.Size();
  OggPageHead first;
  if (!ReadOggPageHead(file, 0, &first)) return WriteOutcome::kCannotOpen;
  const uint32_t serial = first.serial;

  // The setup packet, from the pages after the first, past the comment packet;
  // it must end its page, as the first audio packet starts a page of its own.
  std::string setup, current;
  int64_t at = first.size;
  uint32_t header_pages = 0;
  // ended counts finished packets: the first is the old comment, dropped by the clear below, the
  // second is the setup packet, kept byte for byte. A page of another stream in between gives
  // kNotSupported, because these pages are replaced as one run.
  for (int ended = 0; ended < 2;) {
    OggPageHead page;
    if (!ReadOggPageHead(file, at, &page) || page.serial != serial || at + page.size > size)
      return WriteOutcome::kNotSupported;
    const int64_t body_at = at + int64_t(kOggHeader + page.lacing.size());
    std::string body;
    if (!ReadRange(file, body_at, at + page.size - body_at, &body)) return WriteOutcome::kCannotOpen;
    at += page.size;
    ++header_pages;
    size_t offset = 0;
    for (size_t i = 0; i < page.lacing.size() && ended < 2; ++i) {
      const size_t n = static_cast<unsigned char>(page.lacing[i]);
      current.append(body, offset, n);
      offset += n;
      if (n == 255) continue;
      if (++ended == 2) {
        if (i + 1 != page.lacing.size()) return WriteOutcome::kNotSupported;
        setup = std::move(current);
      }
      current.clear();
    }
    if (current.size() > (64u << 20)) return WriteOutcome::kNotSupported;
  }
  std::string comment_packet = "\x03vorbis";
  comment_packet += BuildVorbisComments(CommentsForRecord(tags.Comments, info, tags.Seconds, codePage));
  // The framing bit that ends a comment packet in Ogg Vorbis.
  comment_packet += '\x01';

  // Lays the two packets on fresh pages, at most 255 segments each.
  std::string laid;
  // Page 0 is the identification page, which is kept.
  uint32_t sequence = 1;
  std::string lacing, body;
  bool continued = false;
  // Writes the gathered segments as one page. The checksum covers the whole page, so it is
  // computed last and then put in at byte 22. Header packets hold no samples, hence granule 0 when
  // one ends here and -1 when none does.
  auto emit = [&](bool packet_ended) {
    std::string page = "OggS";
    page += '\0';
    page += char(continued ? 1 : 0);
    const int64_t granule = packet_ended ? 0 : -1;
    for (int i = 0; i < 8; ++i) page += char((uint64_t(granule) >> (8 * i)) & 0xFF);
    for (uint32_t v : {serial, sequence, 0u})
      for (int i = 0; i < 4; ++i) page += char((v >> (8 * i)) & 0xFF);
    page += char(lacing.size());
    page += lacing + body;
    const uint32_t crc = OggPageCrc(page.data(), page.size());
    for (int i = 0; i < 4; ++i) page[22 + size_t(i)] = char((crc >> (8 * i)) & 0xFF);
    laid += page;
    ++sequence;
    lacing.clear();
    body.clear();
  };
  bool ended_on_page = false;
  for (const std::string* packet : {&comment_packet, &setup}) {
    for (size_t done = 0;;) {
      // After a packet whose size is a multiple of 255 the loop runs once more with n = 0, because
      // only a lacing value under 255 can end it.
      const size_t n = std::min<size_t>(255, packet->size() - done);
      lacing += char(n);
      body.append(*packet, done, n);
      done += n;
      const bool ends = n < 255;
      ended_on_page = ended_on_page || ends;
      if (lacing.size() == 255) {
        emit(ended_on_page);
        // A page can hold the end of one packet and the start of the next; its last segment alone
        // decides whether the following page continues a packet.
        continued = !ends;
        ended_on_page = false;
      }
      if (ends) break;
    }
  }
  if (!lacing.empty()) emit(true);

  // The rest of the file: this stream's pages renumbered and checked anew.
  const int64_t shift = int64_t(sequence - 1) - int64_t(header_pages);
  std::string rest;
  if (!ReadRange(file, at, size - at, &rest)) return WriteOutcome::kCannotOpen;
  bool in_stream = true;
  MemorySource in_rest(rest.data(), rest.size());
  for (size_t p = 0; p + kOggHeader <= rest.size();) {
    OggPageHead page;
    if (rest.compare(p, 4, "OggS") != 0 || !ReadOggPageHead(in_rest, int64_t(p), &page) ||
        p + size_t(page.size) > rest.size()) {
      // Bytes that form no whole page stay in the file and are stepped over one at a time.
      ++p;
      continue;
    }
    if (page.flags & 2) in_stream = false;  // a new link begins: its pages stay as they are
    if (in_stream && page.serial == serial && shift != 0) {
      // The new number must be in place before the checksum, which covers it. shift may be
      // negative, hence the signed 64-bit sum.
      const uint32_t renumbered = uint32_t(int64_t(Le32(rest.data() + p + 18)) + shift);
      for (int i = 0; i < 4; ++i) rest[p + 18 + size_t(i)] = char((renumbered >> (8 * i)) & 0xFF);
      const uint32_t crc = OggPageCrc(rest.data() + p, size_t(page.size));
      for (int i = 0; i < 4; ++i) rest[p + 22 + size_t(i)] = char((crc >> (8 * i)) & 0xFF);
    }
    p += size_t(page.size);
  }
  rewrite->Keep = first.size;
  rewrite->Tail = laid + rest;
  return WriteOutcome::kWritten;
}

}  // namespace melodeck
