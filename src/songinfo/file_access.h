// Small portable file layer for the song information readers and writers and the
// playlist files. Paths are the player's 8-bit Windows paths; on other hosts
// NativePath maps them so the same code runs in native tests and fuzzing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace melodeck {

// The path handed to the C library. Windows builds use it unchanged; elsewhere
// backslashes become slashes so that "dir\song.mp3" names the same file.
std::string NativePath(const std::string& path);

// Random-access reading, so a reader can run over a file or a block of memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual int64_t Size() = 0;
  // Reads exactly count bytes at offset; false when they are not all there.
  virtual bool ReadAt(int64_t offset, char* buffer, size_t count) = 0;
};

class MemorySource : public ByteSource {
 public:
  MemorySource(const void* data, size_t size) : data_(static_cast<const char*>(data)), size_(size) {}
  int64_t Size() override { return static_cast<int64_t>(size_); }
  bool ReadAt(int64_t offset, char* buffer, size_t count) override;

 private:
  const char* data_;
  size_t size_;
};

// A source whose last bytes are read once, with one read, when a read first
// falls among them: a tag, its lyric block or a trailer then costs one system
// call instead of several. Reads elsewhere go to the source as they are.
class TailCachedSource final : public ByteSource {
 public:
  TailCachedSource(ByteSource& source, size_t tailSize) : source_(source), tail_size_(tailSize) {}
  int64_t Size() override { return source_.Size(); }
  bool ReadAt(int64_t offset, char* buffer, size_t count) override;

 private:
  ByteSource& source_;
  size_t tail_size_;
  int64_t tail_start_ = -1;  // -1 until the tail has been read
  std::string tail_;
};

// One open file, closed when the object goes. Not copyable.
class FileHandle : public ByteSource {
 public:
  enum Mode { kRead, kReadWrite };
  FileHandle() = default;
  ~FileHandle() override { Close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  bool Open(const std::string& path, Mode mode);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

  int64_t Size() override;
  bool ReadAt(int64_t offset, char* buffer, size_t count) override;
  bool WriteAt(int64_t offset, const char* data, size_t count);
  // Cuts or extends the file to exactly size bytes.
  bool Resize(int64_t size);

  // Bytes read through this handle, for the benchmarks.
  uint64_t BytesRead() const { return bytes_read_; }

 private:
  bool Seek(int64_t offset);
  std::FILE* file_ = nullptr;
  int64_t size_ = -1;  // known size, -1 until asked or after a change
  uint64_t bytes_read_ = 0;
};

bool CanOpenForReading(const std::string& path);
enum class WholeFileRead { kRead, kCannotRead, kTooLarge };
// The whole file as bytes, when it holds at most maxBytes.
WholeFileRead ReadWholeFile(const std::string& path, size_t maxBytes, std::string* contents);

}  // namespace melodeck
