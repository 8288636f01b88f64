/*
 * Serves bytes at any offset from a file, a region of a file or a block of memory, and names the
 * container from the first bytes. A file source keeps a single stream position that both Size and
 * ReadAt move, so every read seeks first and calls on one source must not overlap. Reads are cut
 * to what the region or block holds, and failures come back as a short or zero count.
 */
#include <cstring>
#include <filesystem>

#include "engine/decode/audio_decoder.h"
#include "engine/decode/ogg_vorbis_decoder.h"

namespace melodeck::decode {

namespace {
bool SeekTo(std::FILE* f, int64_t pos) {
#ifdef _WIN32
  return _fseeki64(f, pos, SEEK_SET) == 0;
#else
  return fseeko(f, off_t(pos), SEEK_SET) == 0;
#endif
}
int64_t Tell(std::FILE* f) {
#ifdef _WIN32
  return _ftelli64(f);
#else
  return int64_t(ftello(f));
#endif
}
}  // namespace

std::unique_ptr<FileByteSource> FileByteSource::Open(const std::string& path, int64_t offset, int64_t length) {
  // Some systems open a folder as a file that reads nothing.
  std::error_code code;
  if (std::filesystem::is_directory(path, code)) return nullptr;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return nullptr;
  std::unique_ptr<FileByteSource> s(new FileByteSource());
  s->file_ = f;
  // A negative offset becomes the file's start, while a negative length is kept as the mark for
  // "no limit".
  s->offset_ = offset < 0 ? 0 : offset;
  s->length_ = length;
  return s;
}

FileByteSource::~FileByteSource() {
  if (file_) std::fclose(file_);
}

int64_t FileByteSource::Size() const {
  // Measured anew on each call. With a file of 1000 bytes, offset_ 200 and length_ 500, the 800
  // bytes left are capped to 500.
  if (!SeekTo(file_, 0) || std::fseek(file_, 0, SEEK_END) != 0) return 0;
  const int64_t total = Tell(file_);
  int64_t size = total > offset_ ? total - offset_ : 0;
  if (length_ >= 0 && size > length_) size = length_;
  return size;
}

size_t FileByteSource::ReadAt(int64_t offset, void* dst, size_t n) {
  if (offset < 0) return 0;
  if (length_ >= 0) {
    if (offset >= length_) return 0;
    if (int64_t(n) > length_ - offset) n = size_t(length_ - offset);
  }
  if (!SeekTo(file_, offset_ + offset)) return 0;
  return std::fread(dst, 1, n, file_);
}

size_t MemoryByteSource::ReadAt(int64_t offset, void* dst, size_t n) {
  if (offset < 0 || uint64_t(offset) >= size_) return 0;
  const size_t avail = size_ - size_t(offset);
  if (n > avail) n = avail;
  std::memcpy(dst, data_ + offset, n);
  return n;
}

Container SniffContainer(ByteSource& source) {
  uint8_t head[512] = {};
  const size_t n = source.ReadAt(0, head, sizeof head);
  // The first four bytes, and where given the four at offset 8.
  struct Magic {
    const char* at0;
    const char* at8;
    Container container;
  };
  static constexpr Magic kMagics[] = {
      {"RIFF", "WAVE", Container::kWav},
      {"fLaC", nullptr, Container::kFlac},
  };
  // Both entries need 12 bytes, even the one that compares only four.
  for (const Magic& m : kMagics)
    if (n >= 12 && std::memcmp(head, m.at0, 4) == 0 && (!m.at8 || std::memcmp(head + 8, m.at8, 4) == 0))
      return m.container;
  if (StartsOggVorbis(head, n)) return Container::kOggVorbis;
  return Container::kMpeg;
}

}  // namespace melodeck::decode
