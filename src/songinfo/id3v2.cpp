/*
 * Finds an ID3v2 tag in a byte source and turns its text, genre and lyric frames into an Id3v2Tag.
 * ReadId3v2 tries offset 0, then a footer in front of the file's tail; both ways lead to
 * ReadTagAt, which checks the header, wraps the body as memory or file and hands it to ReadFrames.
 * That walk checks a frame's size before fetching its data and passes wanted frames to ReadFrame
 * for decoding. BytesRead in the tag grows along this path and doubles as the read budget of
 * FileBody. MpegFrameSeconds stands apart and reads one audio frame header.
 */
#include "songinfo/id3v2.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "songinfo/lrc.h"
#include "songinfo/music_information.h"
#include "songinfo/text_util.h"

namespace melodeck {
namespace {

constexpr size_t kHeaderSize = 10;
constexpr size_t kFirstWindow = 4096;  // read at once: the header and the usual text frames
constexpr size_t kMaxFieldBytes = 255;

// Callers pass 2, 3 or 4 bytes; more than four would push the first ones out of the result. The
// bytes 00 01 2C give 300.
uint32_t BigEndian(const unsigned char* bytes, size_t count) {
  uint32_t value = 0;
  for (size_t i = 0; i < count; ++i) value = (value << 8) | bytes[i];
  return value;
}

bool IsSyncSafe(const unsigned char* bytes) {
  return ((bytes[0] | bytes[1] | bytes[2] | bytes[3]) & 0x80) == 0;
}

// Seven bits count per byte, so 00 00 02 01 is 2 * 128 + 1 = 257. With the top bits clear the
// largest result is 2^28 - 1.
uint32_t SyncSafe(const unsigned char* bytes) {
  return (uint32_t{bytes[0]} << 21) | (uint32_t{bytes[1]} << 14) | (uint32_t{bytes[2]} << 7) | bytes[3];
}

// Undoes unsynchronisation: every 0xFF 0x00 loses its 0x00.
std::string Resynchronise(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    out.push_back(bytes[i]);
    // Just the one zero after 0xFF is dropped: FF 00 00 becomes FF 00. An 0xFF at the very end
    // stays as it is.
    if (static_cast<unsigned char>(bytes[i]) == 0xFF && i + 1 < bytes.size() && bytes[i + 1] == 0) ++i;
  }
  return out;
}

struct Header {
  int version = 0;
  unsigned flags = 0;
  uint32_t size = 0;  // after the 10-byte header, before a footer
};

// Serves the header ("ID3") and the footer ("3DI"), which share one layout. The caller must supply
// ten bytes; *header is written only on success.
bool ParseHeader(const unsigned char* bytes, const char* magic, Header* header) {
  if (std::memcmp(bytes, magic, 3) != 0) return false;
  if (bytes[3] < 2 || bytes[3] > 4 || bytes[4] == 0xFF || !IsSyncSafe(bytes + 6)) return false;
  header->version = bytes[3];
  header->flags = bytes[5];
  header->size = SyncSafe(bytes + 6);
  return true;
}

// The frames' bytes as the reader reaches them: from memory (a tag whose whole
// body is unsynchronised) or from the file, by a first window and then frame
// by frame, so that skipped frames are never read.
class TagBody {
 public:
  virtual ~TagBody() = default;
  virtual size_t Size() const = 0;
  // Exactly count bytes at offset, or false (past the end, out of budget, unreadable).
  virtual bool Get(size_t offset, size_t count, std::string* out) = 0;
};

// Holds bytes that are already resynchronised, so offsets count restored bytes. It needs no budget
// because ReadTagAt limits the amount before reading.
class MemoryBody final : public TagBody {
 public:
  explicit MemoryBody(std::string bytes) : bytes_(std::move(bytes)) {}
  size_t Size() const override { return bytes_.size(); }
  bool Get(size_t offset, size_t count, std::string* out) override {
    // Comparing count with what remains, instead of adding it to offset, keeps a huge count from
    // wrapping round.
    if (offset > bytes_.size() || count > bytes_.size() - offset) return false;
    out->assign(bytes_, offset, count);
    return true;
  }

 private:
  std::string bytes_;
};

// Keeps a reference to the source and a pointer to the caller's byte counter, so both must outlive
// it.
class FileBody final : public TagBody {
 public:
  // window: the first bytes of the body, already read with the header.
  FileBody(ByteSource& source, int64_t start, size_t size, std::string window, uint64_t* bytesRead)
      : source_(source), start_(start), size_(size), bytes_read_(bytesRead), window_(std::move(window)) {}
  size_t Size() const override { return size_; }
  bool Get(size_t offset, size_t count, std::string* out) override {
    if (offset > size_ || count > size_ - offset) return false;
    // The check above bounds the sum by size_, so it cannot overflow. A request that lies partly
    // outside the window is read whole from the file.
    if (offset + count <= window_.size()) {
      out->assign(window_, offset, count);
      return true;
    }
    // Tested before the buffer is sized, so a frame that claims many megabytes is refused without
    // allocating them.
    if (count > Budget()) return false;
    out->assign(count, '\0');
    *bytes_read_ += count;
    return source_.ReadAt(start_ + static_cast<int64_t>(offset), out->data(), count);
  }

 private:
  size_t Budget() const {
    // The counter includes the header window and any earlier search for a footer, so the limit
    // covers the whole lookup, not just this body. The first test keeps the subtraction from
    // wrapping.
    return *bytes_read_ >= kMaxId3v2Read ? 0 : kMaxId3v2Read - static_cast<size_t>(*bytes_read_);
  }

  ByteSource& source_;
  int64_t start_;
  size_t size_;
  uint64_t* bytes_read_;
  std::string window_;
};

// ---- text ------------------------------------------------------------------

enum Encoding : unsigned char { kLatin1 = 0, kUtf16 = 1, kUtf16Be = 2, kUtf8 = 3 };

size_t TerminatorSize(unsigned char encoding) { return encoding == kUtf16 || encoding == kUtf16Be ? 2 : 1; }

// The end of the string that starts at from (where its terminator begins), and
// where the next one starts.
void FindTerminator(std::string_view data, size_t from, unsigned char encoding, size_t* end, size_t* next) {
  size_t width = TerminatorSize(encoding);
  // Stepping by the width keeps UTF-16 units aligned: in 41 00 00 01 the two middle zeros belong
  // to different units and end nothing. Without a terminator, end and next are both the size of
  // the data.
  for (size_t i = from; i + width <= data.size(); i += width) {
    if (data[i] == 0 && (width == 1 || data[i + 1] == 0)) {
      *end = i;
      *next = i + width;
      return;
    }
  }
  *end = data.size();
  *next = data.size();
}

// Converts a frame's strings to the system code page by way of UTF-16. One instance has to decode
// the strings of a frame in their order, since the byte order learnt from one applies to the next.
class TextDecoder {
 public:
  TextDecoder(unsigned char encoding, const CodePage& codePage) : encoding_(encoding), code_page_(codePage) {}
  std::string Decode(std::string_view bytes) {
    switch (encoding_) {
      case kUtf16: return code_page_.FromUtf16(Utf16WithBom(bytes));
      case kUtf16Be: return code_page_.FromUtf16(Utf16BytesToUtf16(bytes, true));
      case kUtf8:
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
        return code_page_.FromUtf16(Utf8ToUtf16(bytes));
      // This is encoding 0; the functions that build a decoder refuse values above 3 first.
      default: return code_page_.FromUtf16(Latin1ToUtf16(bytes));
    }
  }

 private:
  // A string without its own byte-order mark keeps the order of the one before;
  // the first such string is judged by where its zero bytes stand.
  std::u16string Utf16WithBom(std::string_view bytes) {
    // A mark overrides an order already known and is removed, so it does not turn up as a
    // character in the text.
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") {
      big_endian_ = false;
      known_ = true;
      bytes.remove_prefix(2);
    } else if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF") {
      big_endian_ = true;
      known_ = true;
      bytes.remove_prefix(2);
    } else if (!known_) {
      // Latin letters have a zero high byte: 00 41 00 42 has two zeros at even places and none at
      // odd ones, so it is big-endian. A tie counts as little-endian.
      size_t evenZeros = 0, oddZeros = 0;
      for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        evenZeros += bytes[i] == 0;
        oddZeros += bytes[i + 1] == 0;
      }
      big_endian_ = evenZeros > oddZeros;
      known_ = true;
    }
    return Utf16BytesToUtf16(bytes, big_endian_);
  }

  unsigned char encoding_;
  const CodePage& code_page_;
  bool big_endian_ = false;
  bool known_ = false;
};

// One line of text for a field: controls become blanks, ends trimmed, at most
// 255 bytes without splitting a double-byte character.
std::string FieldText(std::string text, const CodePage& codePage) {
  for (char& c : text) {
    // Without the cast, bytes from 0x80 up could be negative as plain char and would be blanked as
    // controls, which would ruin double-byte characters.
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  std::string_view trimmed = TrimBlanks(text);
  return std::string(trimmed.substr(0, CharacterBoundary(trimmed, kMaxFieldBytes, codePage)));
}

// The values of a text frame (several in 2.4, separated by terminators).
std::vector<std::string> TextValues(std::string_view data, const CodePage& codePage) {
  std::vector<std::string> values;
  if (data.empty()) return values;
  unsigned char encoding = static_cast<unsigned char>(data[0]);
  if (encoding > kUtf8) return values;
  TextDecoder decoder(encoding, codePage);
  size_t at = 1;
  // A terminator that closes the data adds no empty value after it, but two in a row do give one.
  // FindTerminator moves past at on every pass, so the loop ends.
  while (at < data.size()) {
    size_t end = 0, next = 0;
    FindTerminator(data, at, encoding, &end, &next);
    values.push_back(decoder.Decode(data.substr(at, end - at)));
    at = next;
  }
  return values;
}

// Values "A" and "B" become "A/B", and an empty value leaves no stray slash. The joined text goes
// through FieldText again because several values of up to 255 bytes can exceed the limit together.
std::string JoinedField(std::string_view data, const CodePage& codePage) {
  std::string joined;
  for (const std::string& value : TextValues(data, codePage)) {
    std::string field = FieldText(value, codePage);
    if (field.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += field;
  }
  return FieldText(joined, codePage);
}

// ---- frames ----------------------------------------------------------------

enum class FrameKind { kOther, kTitle, kArtist, kAlbum, kGenre, kLyric, kSyncedLyric };

// The length of the id picks the column: three characters are looked up as 2.2 names, others as
// the four-character names of 2.3 and 2.4.
FrameKind KindOf(std::string_view id) {
  struct Name { const char* v22; const char* v23; FrameKind kind; };
  static const Name kNames[] = {{"TT2", "TIT2", FrameKind::kTitle}, {"TP1", "TPE1", FrameKind::kArtist},
                                {"TAL", "TALB", FrameKind::kAlbum}, {"TCO", "TCON", FrameKind::kGenre},
                                {"ULT", "USLT", FrameKind::kLyric}, {"SLT", "SYLT", FrameKind::kSyncedLyric}};
  for (const Name& name : kNames) {
    if (id == (id.size() == 3 ? name.v22 : name.v23)) return name.kind;
  }
  return FrameKind::kOther;
}

bool IsFrameIdCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// USLT / ULT: encoding, language, descriptor, text.
void ReadLyricFrame(std::string_view data, const CodePage& codePage, Id3v2Tag* tag) {
  // One encoding byte and three language bytes must precede the descriptor at offset 4.
  if (data.size() < 4 || static_cast<unsigned char>(data[0]) > kUtf8) return;
  unsigned char encoding = static_cast<unsigned char>(data[0]);
  size_t end = 0, next = 0;
  FindTerminator(data, 4, encoding, &end, &next);
  TextDecoder decoder(encoding, codePage);
  decoder.Decode(data.substr(4, end - 4));  // the descriptor sets the byte order for the text
  size_t textEnd = 0, after = 0;
  FindTerminator(data, next, encoding, &textEnd, &after);
  tag->Lyric = ImportedLyricText(decoder.Decode(data.substr(next, textEnd - next)));
}

// SYLT / SLT: encoding, language, stamp format, content type, descriptor, then
// pairs of text and a 32-bit stamp.
void ReadSyncedLyricFrame(std::string_view data, const CodePage& codePage, Id3v2Tag* tag) {
  // Six bytes come before the descriptor: encoding, three of language, stamp format and content
  // type. The content type is not looked at.
  if (data.size() < 6 || static_cast<unsigned char>(data[0]) > kUtf8) return;
  unsigned char encoding = static_cast<unsigned char>(data[0]);
  unsigned char format = static_cast<unsigned char>(data[4]);
  // Accepting just these two values makes the cast to StampFormat below yield a named enumerator.
  if (format != 1 && format != 2) return;
  TextDecoder decoder(encoding, codePage);
  size_t end = 0, at = 0;
  FindTerminator(data, 6, encoding, &end, &at);
  decoder.Decode(data.substr(6, end - 6));
  std::vector<SyncedText> lines;
  size_t textBytes = 0;
  // The limit is tested before a pair is read, so the last text may carry the total past it. Each
  // pair adds at least one, which bounds the number of empty texts too.
  while (at < data.size() && textBytes <= kMaxLyricText) {
    size_t next = 0;
    FindTerminator(data, at, encoding, &end, &next);
    // A text whose four stamp bytes are cut off is dropped; the pairs before it are kept.
    if (next + 4 > data.size()) break;
    SyncedText line;
    line.Text = decoder.Decode(data.substr(at, end - at));
    line.Stamp = BigEndian(reinterpret_cast<const unsigned char*>(data.data() + next), 4);
    textBytes += line.Text.size() + 1;
    lines.push_back(std::move(line));
    at = next + 4;
  }
  // Leaving the tag untouched keeps SyncedLyric empty, so Wanted still lets a later frame of this
  // kind try.
  if (lines.empty()) return;
  tag->Stamps = static_cast<StampFormat>(format);
  tag->SyncedLyric = std::move(lines);
}

void ReadFrame(FrameKind kind, std::string_view data, const CodePage& codePage, Id3v2Tag* tag) {
  switch (kind) {
    case FrameKind::kTitle: tag->Title = JoinedField(data, codePage); break;
    case FrameKind::kArtist: tag->Artist = JoinedField(data, codePage); break;
    case FrameKind::kAlbum: tag->Album = JoinedField(data, codePage); break;
    case FrameKind::kGenre:
      // The first value that yields a genre wins; the ones after it are not looked at.
      for (const std::string& value : TextValues(data, codePage)) {
        tag->Genre = FieldText(GenreFromContentType(value), codePage);
        if (!tag->Genre.empty()) break;
      }
      break;
    case FrameKind::kLyric: ReadLyricFrame(data, codePage, tag); break;
    case FrameKind::kSyncedLyric: ReadSyncedLyricFrame(data, codePage, tag); break;
    case FrameKind::kOther: break;
  }
}

// The first frame that gives a field some content wins, and one that decodes to nothing leaves the
// place open for the next. ReadFrames asks before it fetches the data, so pictures and repeated
// frames cost no more than their headers.
bool Wanted(FrameKind kind, const Id3v2Tag& tag) {
  switch (kind) {
    case FrameKind::kTitle: return tag.Title.empty();
    case FrameKind::kArtist: return tag.Artist.empty();
    case FrameKind::kAlbum: return tag.Album.empty();
    case FrameKind::kGenre: return tag.Genre.empty();
    case FrameKind::kLyric: return tag.Lyric.empty();
    case FrameKind::kSyncedLyric: return tag.SyncedLyric.empty();
    case FrameKind::kOther: return false;
  }
  return false;
}

// Walks the frames of a body; a frame whose size does not fit ends the walk.
void ReadFrames(TagBody& body, const Header& header, const CodePage& codePage, Id3v2Tag* tag) {
  const int version = header.version;
  // A 2.2 frame header is three id bytes and three size bytes; later versions have four of each
  // and two bytes of flags.
  const size_t idSize = version == 2 ? 3 : 4;
  const size_t frameHeaderSize = version == 2 ? 6 : 10;
  size_t at = 0;
  std::string bytes;

  // In a 2.2 header the same bit means compression, hence the version test.
  bool extended = version >= 3 && (header.flags & 0x40) != 0;
  if (extended) {
    if (!body.Get(0, 4, &bytes)) {
      tag->Damaged = true;
      return;
    }
    const unsigned char* size = reinterpret_cast<const unsigned char*>(bytes.data());
    // The 2.3 size leaves out its own four bytes, while the 2.4 size is sync-safe and includes
    // them: a stored 6 skips 10 bytes in 2.3 and 6 in 2.4. The sum is made in 64 bits so that
    // 0xFFFFFFFF + 4 cannot wrap.
    uint64_t skip = version == 3 ? 4 + uint64_t{BigEndian(size, 4)} : uint64_t{SyncSafe(size)};
    if (skip > body.Size()) {
      tag->Damaged = true;
      return;
    }
    at = static_cast<size_t>(skip);
  }

  // A rest too short for a frame header ends the walk without marking the tag damaged.
  while (at + frameHeaderSize <= body.Size()) {
    if (!body.Get(at, frameHeaderSize, &bytes)) {
      tag->Damaged = true;
      return;
    }
    const unsigned char* raw = reinterpret_cast<const unsigned char*>(bytes.data());
    if (raw[0] == 0) return;  // padding
    // The view points into bytes, so it is valid only until the next header is fetched into that
    // string.
    std::string_view id(bytes.data(), idSize);
    if (!std::all_of(id.begin(), id.end(), IsFrameIdCharacter)) {
      tag->Damaged = true;
      return;
    }
    uint32_t size = 0;
    unsigned flags = 0;
    if (version == 2) {
      size = BigEndian(raw + 3, 3);
    } else {
      // Some writers put plain sizes in 2.4 tags; a byte with its top bit set can only be that.
      size = version == 4 && IsSyncSafe(raw + 4) ? SyncSafe(raw + 4) : BigEndian(raw + 4, 4);
      flags = BigEndian(raw + 8, 2);
    }
    size_t dataStart = at + frameHeaderSize;
    // The loop condition guarantees that dataStart is within the body, so the subtraction cannot
    // wrap.
    if (size > body.Size() - dataStart) {
      tag->Damaged = true;
      return;
    }
    // Set before the continue statements below, which would otherwise read the same frame for
    // ever.
    at = dataStart + size;

    FrameKind kind = KindOf(id);
    if (!Wanted(kind, *tag)) continue;
    // The flag bits sit in different places in 2.3 and 2.4. Compressed or encrypted frames are
    // passed over, and a later plain frame of the same kind can still fill the field.
    bool compressed = version == 3 ? (flags & 0x0080) != 0 : version == 4 && (flags & 0x0008) != 0;
    bool encrypted = version == 3 ? (flags & 0x0040) != 0 : version == 4 && (flags & 0x0004) != 0;
    if (compressed || encrypted) continue;
    std::string data;
    // The size already fits the body, so a failure here means that the budget is spent or the
    // source could not be read.
    if (!body.Get(dataStart, size, &data)) {
      tag->Damaged = true;
      return;
    }
    // These extra bytes stand in front of the content; a 2.4 frame with both a group and a data
    // length loses 1 + 4 = 5.
    size_t skip = 0;
    if (version == 3 && (flags & 0x0020) != 0) skip += 1;  // group
    if (version == 4 && (flags & 0x0040) != 0) skip += 1;  // group
    if (version == 4 && (flags & 0x0001) != 0) skip += 4;  // data length
    // Too short a frame does not end the walk, because the start of the next one is already known.
    if (skip > data.size()) continue;
    data.erase(0, skip);
    // In 2.4 frame sizes count the stored bytes, so the zeros can go only after the frame is cut
    // out. Bodies of older versions were restored whole in ReadTagAt, and doing it again would
    // remove genuine zeros.
    if (version == 4 && ((flags & 0x0002) != 0 || (header.flags & 0x80) != 0)) data = Resynchronise(data);
    ReadFrame(kind, data, codePage, tag);
  }
}

// Reads the tag whose header is at start; false when there is none.
bool ReadTagAt(ByteSource& source, int64_t start, int64_t fileSize, const CodePage& codePage, Id3v2Tag* tag) {
  // A start worked out from a footer is negative when the footer states more bytes than precede
  // it.
  if (start < 0 || fileSize - start < static_cast<int64_t>(kHeaderSize)) return false;
  // The header and the usual text frames come with one read.
  std::string head(static_cast<size_t>(std::min<int64_t>(fileSize - start, kHeaderSize + kFirstWindow)), '\0');
  tag->BytesRead += head.size();
  if (!source.ReadAt(start, head.data(), head.size())) return false;
  Header header;
  if (!ParseHeader(reinterpret_cast<const unsigned char*>(head.data()), "ID3", &header)) return false;
  // From here on the result is true even if no frame can be read: a valid header is enough to tell
  // where the tag lies and how long it is.
  tag->Found = true;
  tag->Version = header.version;
  tag->Start = start;
  bool footer = header.version == 4 && (header.flags & 0x10) != 0;
  // A stated size of 1000 with a footer gives 10 + 1000 + 10 = 1020. This is the claimed length
  // and may reach past the end of the file.
  tag->Length = static_cast<int64_t>(kHeaderSize) + header.size + (footer ? static_cast<int64_t>(kHeaderSize) : 0);
  // 2.2 compression was never defined: such a tag is skipped.
  if (header.version == 2 && (header.flags & 0x40) != 0) return true;

  int64_t available = fileSize - start - static_cast<int64_t>(kHeaderSize);
  // For a tag found by its footer, fileSize is the end before the tail, so the lyric block and the
  // 128-byte tag are never walked as frames.
  size_t bodySize = static_cast<size_t>(std::min<int64_t>(header.size, available));
  if (bodySize < header.size) tag->Damaged = true;
  int64_t bodyStart = start + static_cast<int64_t>(kHeaderSize);
  if (header.version <= 3 && (header.flags & 0x80) != 0) {
    // The whole body is unsynchronised: frame sizes count the restored bytes.
    size_t count = std::min(bodySize, kMaxId3v2Read);
    // Once zeros are dropped, frame offsets no longer match file offsets, so the body is taken
    // into memory in one piece, up to kMaxId3v2Read.
    std::string bytes(count, '\0');
    tag->BytesRead += count;
    if (!source.ReadAt(bodyStart, bytes.data(), count)) return true;
    MemoryBody body(Resynchronise(bytes));
    ReadFrames(body, header, codePage, tag);
  } else {
    // The window stops at bodySize, so audio that was read along with a short tag is left out of
    // it.
    std::string window = head.substr(kHeaderSize, bodySize);
    FileBody body(source, bodyStart, bodySize, std::move(window), &tag->BytesRead);
    ReadFrames(body, header, codePage, tag);
  }
  return true;
}

// Where the file's own tail (128-byte tag, lyric block before it) begins.
int64_t EndBeforeTail(ByteSource& source, int64_t fileSize, uint64_t* bytesRead) {
  constexpr int64_t kTail = 128;
  char tail[kTail];
  if (fileSize < kTail) return fileSize;
  *bytesRead += kTail;
  if (!source.ReadAt(fileSize - kTail, tail, kTail) || std::memcmp(tail, "TAG", 3) != 0) return fileSize;
  int64_t end = fileSize - kTail;
  // The low byte comes first: E8 03 gives 1000. Values from 0x8000 up turn negative and fail the
  // test below.
  int lyricSize = static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned char>(tail[124]) |
                                                             (static_cast<unsigned char>(tail[125]) << 8)));
  // The block is the lyric plus 128 more bytes. In a 10000-byte file with a lyric of 1000, end
  // goes from 9872 to 8744. A block that would begin before the file is ignored.
  if (tail[121] == 0 && tail[122] == 'L' && lyricSize >= 0 && end - lyricSize - kTail >= 0) end -= lyricSize + kTail;
  return end;
}

}  // namespace

Id3v2Tag ReadId3v2(ByteSource& source, const CodePage& codePage) {
  Id3v2Tag tag;
  int64_t fileSize = source.Size();
  if (fileSize < static_cast<int64_t>(kHeaderSize)) return tag;
  // A tag here wins even when it is damaged, and no footer is looked for. A false result has
  // changed nothing but BytesRead, so tag can still be returned as "not found".
  if (ReadTagAt(source, 0, fileSize, codePage, &tag)) return tag;

  int64_t end = EndBeforeTail(source, fileSize, &tag.BytesRead);
  unsigned char footer[kHeaderSize];
  if (end < static_cast<int64_t>(2 * kHeaderSize)) return tag;
  tag.BytesRead += kHeaderSize;
  if (!source.ReadAt(end - static_cast<int64_t>(kHeaderSize), reinterpret_cast<char*>(footer), kHeaderSize)) return tag;
  Header header;
  if (!ParseHeader(footer, "3DI", &header) || header.version != 4) return tag;
  // The size covers what lies between header and footer: end 5000 and size 980 give 5000 - 20 -
  // 980 = 4000.
  int64_t start = end - static_cast<int64_t>(2 * kHeaderSize) - header.size;
  // A second tag keeps the "not found" result unfilled if the header at start turns out not to be
  // 2.4. The counter is carried over so that the budget spans both attempts.
  Id3v2Tag found;
  found.BytesRead = tag.BytesRead;
  if (ReadTagAt(source, start, end, codePage, &found) && found.Version == 4) return found;
  tag.BytesRead = found.BytesRead;
  return tag;
}

double MpegFrameSeconds(ByteSource& source, int64_t offset) {
  unsigned char raw[4];
  if (!source.ReadAt(offset, reinterpret_cast<char*>(raw), 4)) return 0;
  if (raw[0] != 0xFF || (raw[1] & 0xE0) != 0xE0) return 0;
  int version = (raw[1] >> 3) & 3;  // 0 MPEG-2.5, 2 MPEG-2, 3 MPEG-1
  int layer = (raw[1] >> 1) & 3;    // 3 Layer I, 2 Layer II, 1 Layer III
  int rateIndex = (raw[2] >> 2) & 3;
  // These bit patterns are reserved in the MPEG header; rate index 3 would also run past kRates.
  if (version == 1 || layer == 0 || rateIndex == 3) return 0;
  static const int kRates[3] = {44100, 48000, 32000};
  // MPEG-2 halves the base rate and MPEG-2.5 quarters it: 44100 becomes 22050 or 11025.
  int rate = kRates[rateIndex] / (version == 3 ? 1 : version == 2 ? 2 : 4);
  int samples = layer == 3 ? 384 : (layer == 1 && version != 3) ? 576 : 1152;
  // An MPEG-1 Layer III frame at 44100 lasts 1152 / 44100, about 0.026 seconds; without the cast
  // the integer division would give 0.
  return static_cast<double>(samples) / rate;
}

std::string_view StandardGenreName(int number) {
  // The position is the genre number, so the order must not change; the assertion below notices a
  // missing name but not two swapped ones.
  static const char* const kNames[] = {
      "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
      "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial",
      "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal",
      "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip",
      "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop",
      "Instrumental Rock", "Ethnic", "Gothic", "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk",
      "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk",
      "Jungle", "Native American", "Cabaret", "New Wave", "Psychedelic", "Rave", "Showtunes", "Trailer", "Lo-Fi",
      "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock", "Folk",
      "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebop", "Latin", "Revival", "Celtic", "Bluegrass",
      "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock", "Symphonic Rock", "Slow Rock",
      "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson", "Opera",
      "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam", "Club",
      "Tango", "Samba", "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock",
      "Drum Solo", "A capella", "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club-House", "Hardcore",
      "Terror", "Indie", "BritPop", "Afro-Punk", "Polsk Punk", "Beat", "Christian Gangsta Rap", "Heavy Metal",
      "Black Metal", "Crossover", "Contemporary Christian", "Christian Rock", "Merengue", "Salsa",
      "Thrash Metal", "Anime", "JPop", "Synthpop", "Abstract", "Art Rock", "Baroque", "Bhangra", "Big Beat",
      "Breakbeat", "Chillout", "Downtempo", "Dub", "EBM", "Eclectic", "Electro", "Electroclash", "Emo",
      "Experimental", "Garage", "Global", "IDM", "Illbient", "Industro-Goth", "Jam Band", "Krautrock",
      "Leftfield", "Lounge", "Math Rock", "New Romantic", "Nu-Breakz", "Post-Punk", "Post-Rock", "Psytrance",
      "Shoegaze", "Space Rock", "Trop Rock", "World Music", "Neoclassical", "Audiobook", "Audio Theatre",
      "Neue Deutsche Welle", "Podcast", "Indie Rock", "G-Funk", "Dubstep", "Garage Rock", "Psybient"};
  constexpr int kCount = static_cast<int>(sizeof(kNames) / sizeof(kNames[0]));
  static_assert(kCount == 192, "standard genres 0...191");
  return number >= 0 && number < kCount ? kNames[number] : std::string_view();
}

namespace {

// "(n)", "RX", "CR" or a bare number as a genre name; empty for anything else.
std::string GenreReference(std::string_view reference) {
  if (reference == "RX") return "Remix";
  if (reference == "CR") return "Cover";
  // At most three digits keeps the number below 1000 and leaves a text such as "1985" alone.
  if (reference.empty() || reference.size() > 3 ||
      !std::all_of(reference.begin(), reference.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return {};
  }
  int number = 0;
  for (char c : reference) number = number * 10 + (c - '0');
  return std::string(StandardGenreName(number));
}

}  // namespace

std::string GenreFromContentType(std::string_view value) {
  value = TrimBlanks(value);
  std::string fromReference;
  // Several references may follow one another and the last one wins: "(4)(17)" gives "Rock", while
  // "(4)Eurodisco" gives "Eurodisco".
  while (value.size() >= 2 && value[0] == '(' && value[1] != '(') {
    size_t close = value.find(')');
    if (close == std::string_view::npos) break;
    std::string name = GenreReference(value.substr(1, close - 1));
    // An unknown reference stays part of the text, so "(Live)" and "(999)" come back unchanged.
    if (name.empty()) break;
    fromReference = name;
    value.remove_prefix(close + 1);
  }
  if (value.substr(0, 2) == "((") value.remove_prefix(1);  // an escaped "("
  value = TrimBlanks(value);
  if (!value.empty()) {
    // A bare "17" becomes "Rock"; "999" has no name and is returned as written.
    std::string number = GenreReference(value);
    return number.empty() ? std::string(value) : number;
  }
  return fromReference;
}

}  // namespace melodeck
