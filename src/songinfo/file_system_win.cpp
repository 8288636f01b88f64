// The file system of the Windows build: the copy is written with CreateFile and
// flushed with FlushFileBuffers, and ReplaceFile swaps it in, which works on a
// song the engine has open (it shares delete) and keeps the file's attributes.
#include <windows.h>

#include <algorithm>

#include "songinfo/safe_write.h"

namespace melodeck {
namespace {

// Owns the handle, with INVALID_HANDLE_VALUE marking it closed. As the destructor ignores the
// result of closing, callers who need it must call Close themselves.
class Win32WritableFile final : public WritableFile {
 public:
  explicit Win32WritableFile(HANDLE file) : file_(file) {}
  ~Win32WritableFile() override { Close(); }
  Win32WritableFile(const Win32WritableFile&) = delete;
  Win32WritableFile& operator=(const Win32WritableFile&) = delete;

  bool Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      // WriteFile takes a 32-bit count, so large data goes out in steps of at most 1 GiB; 2.5 GiB
      // takes three. An empty write succeeds without touching the handle.
      DWORD step = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
      DWORD written = 0;
      if (file_ == INVALID_HANDLE_VALUE || !WriteFile(file_, bytes.data(), step, &written, nullptr) ||
          written != step) {
        return false;
      }
      bytes.remove_prefix(step);
    }
    return true;
  }
  bool Flush() override { return file_ != INVALID_HANDLE_VALUE && FlushFileBuffers(file_) != 0; }
  bool Close() override {
    HANDLE file = file_;
    // Cleared before closing, so the destructor cannot close the same handle again.
    file_ = INVALID_HANDLE_VALUE;
    return file != INVALID_HANDLE_VALUE && CloseHandle(file) != 0;
  }

 private:
  HANDLE file_;
};

}  // namespace

std::optional<FileStamp> SystemFileSystem::Stamp(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::nullopt;
  }
  FileStamp stamp;
  // The high half is widened before the shift, which would not fit in 32 bits: high 1 and low 5
  // give 4294967301.
  stamp.Size = static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  // Counted in steps of 100 nanoseconds, as Windows keeps file times.
  stamp.ModifiedTime = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                       data.ftLastWriteTime.dwLowDateTime;
  return stamp;
}

bool SystemFileSystem::Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::unique_ptr<ByteSource> SystemFileSystem::OpenForReading(const std::string& path) {
  auto file = std::make_unique<FileHandle>();
  if (!file->Open(path, FileHandle::kRead)) return nullptr;
  return file;
}

std::unique_ptr<WritableFile> SystemFileSystem::CreateNew(const std::string& path) {
  // CREATE_NEW fails on an existing name. Share mode 0 keeps others from opening the file until
  // this handle is closed.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<Win32WritableFile>(file);
}

ReplaceResult SystemFileSystem::Replace(const std::string& target, const std::string& replacement,
                                        const std::string& backup) {
  // On success the old file remains under the backup name. The flag lets the swap go through even
  // if attributes or access lists cannot be carried over to the new file.
  if (ReplaceFileA(target.c_str(), replacement.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                   nullptr)) {
    return ReplaceResult::kReplaced;
  }
  // Some failures leave the old file under the backup name; look rather than trust the code.
  if (!Exists(target) && Exists(backup)) return ReplaceResult::kTargetLeftAtBackup;
  // Reached when the target still exists, or when neither the target nor a backup is found.
  return ReplaceResult::kRefused;
}

bool SystemFileSystem::MoveNew(const std::string& from, const std::string& to) {
  // Without the flag for replacing, an existing destination makes the move fail; without the one
  // for copying, so does another volume. Write-through delays the return until the move is on
  // disk.
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

bool SystemFileSystem::Remove(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }

bool SystemFileSystem::MakeDirectory(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  size_t parent = path.find_last_of("\\/");
  // Creates missing parents first, outermost before innermost. For "C:\Music\Lists" it recurses to
  // "C:\Music" and stops there, because the next separator follows the drive's colon. The result
  // of the recursion can be ignored: with a parent missing, the creation below fails.
  if (parent != std::string::npos && parent > 0 && path[parent - 1] != ':') MakeDirectory(path.substr(0, parent));
  // The folder may have appeared since the check above, for instance made by another process or,
  // for a path ending in a separator, by the recursion itself.
  return CreateDirectoryA(path.c_str(), nullptr) != 0 || GetLastError() == ERROR_ALREADY_EXISTS;
}

}  // namespace melodeck
