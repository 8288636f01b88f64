/*
 * Gives readers one way to fetch exact byte ranges, whether from memory, from a file or through a
 * cache of a source's last bytes. A ReadAt succeeds when the whole range was delivered; a short
 * read counts as failure. FileHandle seeks before each transfer, so calls do not depend on a
 * shared position, and it remembers the file size until a write or resize may have changed it.
 * ReadWholeFile builds on it and checks the size before allocating.
 */
#include "songinfo/file_access.h"

#include <algorithm>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace melodeck {

std::string NativePath(const std::string& path) {
#ifdef _WIN32
  return path;
#else
  std::string native = path;
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  return native;
#endif
}

bool MemorySource::ReadAt(int64_t offset, char* buffer, size_t count) {
  // Comparing count with the bytes left, instead of adding it to offset, avoids overflow; the
  // subtraction is valid because offset was checked first.
  if (offset < 0 || static_cast<uint64_t>(offset) > size_ || count > size_ - static_cast<size_t>(offset)) {
    return false;
  }
  if (count != 0) std::memcpy(buffer, data_ + offset, count);
  return true;
}

bool TailCachedSource::ReadAt(int64_t offset, char* buffer, size_t count) {
  int64_t size = source_.Size();
  if (offset < 0 || size < 0 || offset > size || static_cast<uint64_t>(size - offset) < count) return false;
  // With 1000 bytes and a tail of 128, start is 872. A read at 870 goes to the source even if it
  // runs into the tail; one at 872 loads the tail. A source shorter than the tail is cached whole.
  int64_t start = size - static_cast<int64_t>(std::min<uint64_t>(tail_size_, static_cast<uint64_t>(size)));
  if (offset < start) return source_.ReadAt(offset, buffer, count);
  if (tail_start_ < 0) {
    tail_.assign(static_cast<size_t>(size - start), '\0');
    if (!source_.ReadAt(start, tail_.data(), tail_.size())) return false;
    // Set after the read succeeded, so a failed load is tried again next time. Once loaded, the
    // tail is not refreshed.
    tail_start_ = start;
  }
  if (count != 0) std::memcpy(buffer, tail_.data() + (offset - tail_start_), count);
  return true;
}

bool FileHandle::Open(const std::string& path, Mode mode) {
  Close();
  // Neither mode creates a missing file or empties an existing one.
  std::FILE* file = std::fopen(NativePath(path).c_str(), mode == kRead ? "rb" : "r+b");
#ifndef _WIN32
  // Windows refuses to open a folder as a file; match that here.
  struct stat info;
  if (file != nullptr && (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode))) {
    std::fclose(file);
    file = nullptr;
  }
  size_ = file != nullptr ? static_cast<int64_t>(info.st_size) : -1;
#endif
  // Reads and writes are whole blocks at known offsets: without a stdio buffer
  // the system reads exactly those bytes (a file's end, not a page before it).
  if (file != nullptr) std::setvbuf(file, nullptr, _IONBF, 0);
  file_ = file;
  return file_ != nullptr;
}

void FileHandle::Close() {
  std::FILE* file = file_;
  file_ = nullptr;
  // A remembered size must not outlive its file, since the handle can be opened again.
  size_ = -1;
  if (file != nullptr) std::fclose(file);
}

bool FileHandle::Seek(int64_t offset) {
#ifdef _WIN32
  return _fseeki64(file_, offset, SEEK_SET) == 0;
#else
  return fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

int64_t FileHandle::Size() {
  if (file_ == nullptr) return -1;
  if (size_ >= 0) return size_;
#ifdef _WIN32
  // This moves the file position, which does no harm because reads and writes seek first.
  if (_fseeki64(file_, 0, SEEK_END) != 0) return -1;
  size_ = _ftelli64(file_);
#else
  if (fseeko(file_, 0, SEEK_END) != 0) return -1;
  size_ = static_cast<int64_t>(ftello(file_));
#endif
  return size_;
}

bool FileHandle::ReadAt(int64_t offset, char* buffer, size_t count) {
  if (file_ == nullptr || offset < 0 || !Seek(offset)) return false;
  size_t got = std::fread(buffer, 1, count, file_);
  // Bytes of a short read count too, and the total runs on across reopened files.
  bytes_read_ += got;
  return got == count;
}

bool FileHandle::WriteAt(int64_t offset, const char* data, size_t count) {
  // Forgotten before the checks, so that even a partly failed write makes Size() ask the system
  // again.
  size_ = -1;
  if (file_ == nullptr || offset < 0 || !Seek(offset)) return false;
  return std::fwrite(data, 1, count, file_) == count;
}

bool FileHandle::Resize(int64_t size) {
  size_ = -1;
  // The size is changed through the descriptor, beneath stdio, so anything stdio holds must be
  // written out first.
  if (file_ == nullptr || size < 0 || std::fflush(file_) != 0) return false;
#ifdef _WIN32
  return _chsize_s(_fileno(file_), size) == 0;
#else
  return ftruncate(fileno(file_), static_cast<off_t>(size)) == 0;
#endif
}

bool CanOpenForReading(const std::string& path) {
  FileHandle file;
  return file.Open(path, FileHandle::kRead);
}

WholeFileRead ReadWholeFile(const std::string& path, size_t maxBytes, std::string* contents) {
  FileHandle file;
  if (!file.Open(path, FileHandle::kRead)) return WholeFileRead::kCannotRead;
  int64_t size = file.Size();
  if (size < 0) return WholeFileRead::kCannotRead;
  if (static_cast<uint64_t>(size) > maxBytes) return WholeFileRead::kTooLarge;
  // On kTooLarge or a failed open the caller's string is left as it was; after a failed read it
  // has already been overwritten.
  contents->assign(static_cast<size_t>(size), '\0');
  if (size != 0 && !file.ReadAt(0, contents->data(), contents->size())) return WholeFileRead::kCannotRead;
  return WholeFileRead::kRead;
}

}  // namespace melodeck
