// Rewriting a user's file without ever damaging it: the new contents go to a
// copy in the file's own folder, which is flushed to the disk and then takes
// the file's place in one step (the old file kept under a backup name until
// the swap has succeeded). Any failure on the way leaves the original exactly
// as it was and removes the copy. The file system is reached through
// FileSystem so tests can fail each step in turn.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "songinfo/file_access.h"

namespace melodeck {

// Why a rewrite did not happen.
enum class WriteOutcome {
  kWritten,
  kNotSupported,      // the kind carries no information (WAV, VQF, unset, unreadable)
  kCannotOpen,        // the file cannot be opened or read (missing, or locked by another program)
  kFieldTooLong,      // Title, Artist, Album or Genre over their limit
  kLyricTooLong,      // LyricText over its limit
  kTextTooLong,       // the whole .SH information text over its limit
  kWriteFailed,       // the copy could not be written or flushed (disk full, folder read-only)
  kChangedSinceRead,  // another program changed the file meanwhile
  kReplaceRefused,    // the system would not swap the copy in (file in use or read-only)
};

// A short English reason for a message box ("" for kWritten).
const char* WriteOutcomeReason(WriteOutcome outcome);

// What tells a file's contents apart without reading them.
struct FileStamp {
  int64_t Size = -1;
  uint64_t ModifiedTime = 0;  // system units; only compared
  bool operator==(const FileStamp&) const = default;
};

class WritableFile {
 public:
  virtual ~WritableFile() = default;
  virtual bool Write(std::string_view bytes) = 0;
  // Puts what was written on the disk.
  virtual bool Flush() = 0;
  virtual bool Close() = 0;
};

enum class ReplaceResult {
  kReplaced,
  kRefused,               // nothing moved: the target is as it was
  kTargetLeftAtBackup,    // the target was moved to the backup name, the copy did not follow
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Size and modification time; none when the file is missing or no file.
  virtual std::optional<FileStamp> Stamp(const std::string& path) = 0;
  virtual bool Exists(const std::string& path) = 0;
  // Null when the file cannot be opened for reading.
  virtual std::unique_ptr<ByteSource> OpenForReading(const std::string& path) = 0;
  // A new file; null when one of that name exists or it cannot be made.
  virtual std::unique_ptr<WritableFile> CreateNew(const std::string& path) = 0;
  // replacement takes target's name (and its attributes); the old target goes to backup.
  virtual ReplaceResult Replace(const std::string& target, const std::string& replacement,
                                const std::string& backup) = 0;
  // Renames from to to, which must not exist yet.
  virtual bool MoveNew(const std::string& from, const std::string& to) = 0;
  virtual bool Remove(const std::string& path) = 0;
  // Makes the folder and any missing parents; true when it exists afterwards.
  virtual bool MakeDirectory(const std::string& path) = 0;
};

// The real file system of the build (Win32 on Windows, the C library elsewhere).
class SystemFileSystem final : public FileSystem {
 public:
  std::optional<FileStamp> Stamp(const std::string& path) override;
  bool Exists(const std::string& path) override;
  std::unique_ptr<ByteSource> OpenForReading(const std::string& path) override;
  std::unique_ptr<WritableFile> CreateNew(const std::string& path) override;
  ReplaceResult Replace(const std::string& target, const std::string& replacement,
                        const std::string& backup) override;
  bool MoveNew(const std::string& from, const std::string& to) override;
  bool Remove(const std::string& path) override;
  bool MakeDirectory(const std::string& path) override;
};

// The new contents of a file: its first Keep bytes as they are, then Tail.
struct FileRewrite {
  int64_t Keep = 0;
  std::string Tail;
};

// Decides the rewrite from the file's present bytes; anything but kWritten
// stops before a copy is made.
using RewritePlan = std::function<WriteOutcome(ByteSource& original, FileRewrite* rewrite)>;

// Rewrites an existing file through a flushed copy beside it. expected, when
// given, is the stamp the caller saw when it read the file: a file changed
// since then is left alone.
WriteOutcome RewriteFileSafely(FileSystem& files, const std::string& path, const RewritePlan& plan,
                               const std::optional<FileStamp>& expected = std::nullopt);

// Writes text as the whole file, which need not exist yet (playlists).
WriteOutcome WriteFileSafely(FileSystem& files, const std::string& path, std::string_view text);
// The same on the system's file system.
WriteOutcome WriteFileSafely(const std::string& path, std::string_view text);

}  // namespace melodeck
