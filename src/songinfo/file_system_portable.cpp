// The file system of the native builds, for tests, fuzzing and benchmarks.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "songinfo/safe_write.h"

namespace melodeck {
namespace {

// Owns the stdio file. Once closed, file_ is null and Write, Flush and a second Close all return
// false. The destructor drops the result of closing, so a caller who must know that the last bytes
// arrived has to call Close itself.
class StdioWritableFile final : public WritableFile {
 public:
  explicit StdioWritableFile(std::FILE* file) : file_(file) {}
  ~StdioWritableFile() override { Close(); }
  StdioWritableFile(const StdioWritableFile&) = delete;
  StdioWritableFile& operator=(const StdioWritableFile&) = delete;

  bool Write(std::string_view bytes) override {
    return file_ != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
  }
  // The order matters: fflush hands stdio's buffer to the system, and fsync then pushes the
  // system's copy to the device.
  bool Flush() override { return file_ != nullptr && std::fflush(file_) == 0 && fsync(fileno(file_)) == 0; }
  bool Close() override {
    std::FILE* file = file_;
    file_ = nullptr;
    return file != nullptr && std::fclose(file) == 0;
  }

 private:
  std::FILE* file_;
};

}  // namespace

std::optional<FileStamp> SystemFileSystem::Stamp(const std::string& path) {
  struct stat info;
  // stat follows symbolic links, so a link to a regular file gets the stamp of that file; folders
  // and devices get none.
  if (stat(NativePath(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  FileStamp stamp;
  stamp.Size = static_cast<int64_t>(info.st_size);
  // Nanoseconds in one number: 2 s and 5 ns give 2000000005. The Windows build counts in other
  // units, so stamps compare only within one system.
  stamp.ModifiedTime = static_cast<uint64_t>(info.st_mtim.tv_sec) * 1000000000u +
                       static_cast<uint64_t>(info.st_mtim.tv_nsec);
  return stamp;
}

bool SystemFileSystem::Exists(const std::string& path) {
  struct stat info;
  // lstat looks at the name itself, so a link whose target is gone still counts as taken.
  return lstat(NativePath(path).c_str(), &info) == 0;
}

std::unique_ptr<ByteSource> SystemFileSystem::OpenForReading(const std::string& path) {
  auto file = std::make_unique<FileHandle>();
  if (!file->Open(path, FileHandle::kRead)) return nullptr;
  return file;
}

std::unique_ptr<WritableFile> SystemFileSystem::CreateNew(const std::string& path) {
  // The "x" makes creation fail when the name exists, so an existing file is not emptied.
  std::FILE* file = std::fopen(NativePath(path).c_str(), "wbx");
  if (file == nullptr) return nullptr;
  return std::make_unique<StdioWritableFile>(file);
}

// A failed rename leaves the target in place, so kTargetLeftAtBackup does not occur here. Both
// paths must lie on the same file system.
ReplaceResult SystemFileSystem::Replace(const std::string& target, const std::string& replacement,
                                        const std::string& /*backup*/) {
  // rename() swaps the name over in one step; the old file needs no backup name.
  return std::rename(NativePath(replacement).c_str(), NativePath(target).c_str()) == 0 ? ReplaceResult::kReplaced
                                                                                      : ReplaceResult::kRefused;
}

bool SystemFileSystem::MoveNew(const std::string& from, const std::string& to) {
  // link() refuses an existing name, which rename() would overwrite.
  if (link(NativePath(from).c_str(), NativePath(to).c_str()) != 0) return false;
  // Between the two calls both names lead to the same file, so an interruption here does not lose
  // it.
  unlink(NativePath(from).c_str());
  return true;
}

bool SystemFileSystem::Remove(const std::string& path) { return std::remove(NativePath(path).c_str()) == 0; }

bool SystemFileSystem::MakeDirectory(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(NativePath(path), error);
  // create_directories returns false for a folder that is already there, so the answer comes from
  // looking at the path afterwards.
  return std::filesystem::is_directory(NativePath(path), error);
}

}  // namespace melodeck
