/*
 * Gives decoders random access to the bytes of a file, or of the leading part of another source,
 * and parses the text that says how long that part is. FileByteSource owns its FILE and seeks
 * before every read, so no position is carried between calls. RegionByteSource owns the source it
 * wraps and cuts both size and reads down to its limit.
 */
#include "engine/core/file_source.h"

#include <algorithm>
#include <cctype>

#ifdef _WIN32
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#endif

namespace melodeck::engine {
namespace {

// Uses the 64-bit seek of each platform, since a plain fseek takes a long, which is 32 bits on
// Windows.
bool SeekTo(std::FILE* f, int64_t offset, int whence) {
#ifdef _WIN32
  return _fseeki64(f, offset, whence) == 0;
#else
  return fseeko(f, static_cast<off_t>(offset), whence) == 0;
#endif
}

int64_t Tell(std::FILE* f) {
#ifdef _WIN32
  return _ftelli64(f);
#else
  return static_cast<int64_t>(ftello(f));
#endif
}

}  // namespace

std::unique_ptr<FileByteSource> FileByteSource::Open(const std::string& path) {
  if (path.empty()) return nullptr;
#ifdef _WIN32
  // Shared for deleting too, so the player can replace the playing song's file
  // with an edited copy (the open file keeps reading the old contents).
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  // From here on the descriptor owns the handle, and after _fdopen the FILE owns the descriptor.
  // Each failure path therefore closes just the outermost owner.
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (descriptor < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* f = _fdopen(descriptor, "rb");
  if (!f) {
    _close(descriptor);
    return nullptr;
  }
#else
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return nullptr;
#endif
  return std::unique_ptr<FileByteSource>(new FileByteSource(f));
}

// The size is measured once, and stays 0 if the seek to the end fails.
FileByteSource::FileByteSource(std::FILE* f) : file_(f) {
  if (SeekTo(file_, 0, SEEK_END)) size_ = std::max<int64_t>(0, Tell(file_));
}

FileByteSource::~FileByteSource() { std::fclose(file_); }

// Returns fewer bytes than asked at the end of the file, and 0 for a negative offset. The seek and
// the read share one file position, so a source must not be read by two threads at once.
size_t FileByteSource::ReadAt(int64_t offset, void* dst, size_t n) {
  if (offset < 0 || n == 0) return 0;
  if (!SeekTo(file_, offset, SEEK_SET)) {
    std::clearerr(file_);
    return 0;
  }
  size_t got = std::fread(dst, 1, n, file_);
  if (got < n) std::clearerr(file_);
  return got;
}

// A limit of 1000 over a 600-byte file gives 600.
int64_t RegionByteSource::Size() const { return std::min(limit_, inner_->Size()); }

size_t RegionByteSource::ReadAt(int64_t offset, void* dst, size_t n) {
  if (offset < 0 || offset >= limit_) return 0;
  // With a limit of 1000, a read of 200 bytes at offset 900 is cut to 100.
  n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), limit_ - offset));
  return inner_->ReadAt(offset, dst, n);
}

std::optional<int64_t> ParseMusicDataSize(const std::string& text) {
  size_t i = 0, end = text.size();
  while (i < end && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  while (end > i && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  // Eighteen digits always fit into int64_t, so the sum below cannot overflow.
  if (i == end || end - i > 18) return std::nullopt;
  int64_t v = 0;
  for (; i < end; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    v = v * 10 + (text[i] - '0');
  }
  // A minus sign has already failed the digit test, so this turns away zero.
  if (v <= 0) return std::nullopt;
  return v;
}

}  // namespace melodeck::engine
