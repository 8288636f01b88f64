// Byte sources over files for the decoders.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "engine/decode/audio_decoder.h"

namespace melodeck::engine {

class FileByteSource : public decode::ByteSource {
 public:
  // Null when the file cannot be opened for reading.
  static std::unique_ptr<FileByteSource> Open(const std::string& path);
  ~FileByteSource() override;
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;

  int64_t Size() const override { return size_; }
  size_t ReadAt(int64_t offset, void* dst, size_t n) override;

 private:
  explicit FileByteSource(std::FILE* f);
  std::FILE* file_;
  int64_t size_ = 0;
};

// The first `limit` bytes of another source (the music data of an .SH file).
class RegionByteSource : public decode::ByteSource {
 public:
  RegionByteSource(std::unique_ptr<decode::ByteSource> inner, int64_t limit)
      : inner_(std::move(inner)), limit_(limit) {}
  int64_t Size() const override;
  size_t ReadAt(int64_t offset, void* dst, size_t n) override;

 private:
  std::unique_ptr<decode::ByteSource> inner_;
  int64_t limit_;
};

// The music data size as the player sends it: decimal digits, surrounding blanks
// allowed. Nothing for anything else, zero or a negative number.
std::optional<int64_t> ParseMusicDataSize(const std::string& text);

}  // namespace melodeck::engine
