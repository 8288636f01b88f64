// A test file system that fails one chosen step of a rewrite.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "songinfo/safe_write.h"

namespace melodeck::testing {

// The real file system, with one step made to fail: the n-th call of any kind
// (counting reads and writes of the files it hands out) reports failure.
class FaultyFileSystem final : public FileSystem {
 public:
  // Steps count from 0, so failAt 2 fails the third call. A negative failAt fails none, which lets
  // a trial run count the steps through Steps().
  explicit FaultyFileSystem(int failAt) : fail_at_(failAt) {}
  int Steps() const { return steps_; }
  bool Faulted() const { return faulted_; }
  std::function<void()> BeforeCreate;  // runs when a copy is made: another program at work

  std::optional<FileStamp> Stamp(const std::string& path) override {
    if (Fail()) return std::nullopt;
    return real_.Stamp(path);
  }
  // The failure answer here is true: the name is reported as taken.
  bool Exists(const std::string& path) override { return Fail() || real_.Exists(path); }
  std::unique_ptr<ByteSource> OpenForReading(const std::string& path) override {
    if (Fail()) return nullptr;
    auto inner = real_.OpenForReading(path);
    if (inner == nullptr) return nullptr;
    // The wrapper keeps a reference to this object and counts its calls in the same counter, so it
    // must not outlive the file system.
    return std::make_unique<Source>(*this, std::move(inner));
  }
  std::unique_ptr<WritableFile> CreateNew(const std::string& path) override {
    // Runs before the step is counted, so the other program's work happens even when the creation
    // then fails.
    if (BeforeCreate) BeforeCreate();
    if (Fail()) return nullptr;
    auto inner = real_.CreateNew(path);
    if (inner == nullptr) return nullptr;
    return std::make_unique<Writer>(*this, std::move(inner));
  }
  ReplaceResult Replace(const std::string& target, const std::string& replacement,
                        const std::string& backup) override {
    // The real call is not made, so target, replacement and backup stay as they were.
    if (Fail()) return ReplaceResult::kRefused;
    return real_.Replace(target, replacement, backup);
  }
  bool MoveNew(const std::string& from, const std::string& to) override { return !Fail() && real_.MoveNew(from, to); }
  bool Remove(const std::string& path) override { return !Fail() && real_.Remove(path); }
  bool MakeDirectory(const std::string& path) override { return !Fail() && real_.MakeDirectory(path); }

 private:
  bool Fail() {
    // The old value is compared and the counter moves on regardless, so one call fails and the
    // later ones go through; clean-up after the fault therefore meets a working disk.
    if (steps_++ != fail_at_) return false;
    faulted_ = true;
    return true;
  }
  class Source final : public ByteSource {
   public:
    Source(FaultyFileSystem& owner, std::unique_ptr<ByteSource> inner) : owner_(owner), inner_(std::move(inner)) {}
    int64_t Size() override { return owner_.Fail() ? -1 : inner_->Size(); }
    bool ReadAt(int64_t offset, char* buffer, size_t count) override {
      return !owner_.Fail() && inner_->ReadAt(offset, buffer, count);
    }

   private:
    FaultyFileSystem& owner_;
    std::unique_ptr<ByteSource> inner_;
  };
  class Writer final : public WritableFile {
   public:
    Writer(FaultyFileSystem& owner, std::unique_ptr<WritableFile> inner) : owner_(owner), inner_(std::move(inner)) {}
    bool Write(std::string_view bytes) override {
      if (owner_.Fail()) {
        // Of 10 bytes, 5 reach the real file, so the caller has a partial copy to deal with and
        // not an empty one.
        inner_->Write(bytes.substr(0, bytes.size() / 2));  // a disk that fills part way
        return false;
      }
      return inner_->Write(bytes);
    }
    bool Flush() override { return !owner_.Fail() && inner_->Flush(); }
    bool Close() override {
      // The real file is closed even when failure is reported; an open handle could keep the
      // caller from removing the copy on Windows.
      bool closed = inner_->Close();
      return !owner_.Fail() && closed;
    }

   private:
    FaultyFileSystem& owner_;
    std::unique_ptr<WritableFile> inner_;
  };

  SystemFileSystem real_;
  int fail_at_;
  int steps_ = 0;
  bool faulted_ = false;
};

}  // namespace melodeck::testing
