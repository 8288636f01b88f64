// Buffered random access over a ByteSource, for the container parsers.
#pragma once

#include <cstring>
#include <vector>

#include "engine/decode/audio_decoder.h"

namespace melodeck::decode {

class ByteReader {
 public:
  explicit ByteReader(ByteSource* source, size_t buffer = 8192) : source_(source), buffer_(buffer) {}
  // Copies up to n bytes at pos into dst; returns how many were available.
  size_t Read(int64_t pos, void* dst, size_t n) {
    if (pos < 0) return 0;
    if (n > buffer_.size()) return source_->ReadAt(pos, dst, n);
    if (pos < start_ || pos + int64_t(n) > start_ + int64_t(valid_)) {
      start_ = pos;
      valid_ = source_->ReadAt(pos, buffer_.data(), buffer_.size());
    }
    const size_t off = size_t(pos - start_);
    const size_t avail = off < valid_ ? valid_ - off : 0;
    if (n > avail) n = avail;
    std::memcpy(dst, buffer_.data() + off, n);
    return n;
  }

 private:
  ByteSource* source_;
  std::vector<uint8_t> buffer_;
  int64_t start_ = 0;
  size_t valid_ = 0;
};

}  // namespace melodeck::decode
