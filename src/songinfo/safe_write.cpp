/*
 * Builds a file's new contents in a neighbouring copy and then moves that copy into place.
 * RewriteFileSafely serves existing files: it stamps the file, lets the plan choose how many
 * leading bytes to keep and what follows them, has WriteCopy produce the copy, and stamps again
 * before the swap. WriteFileSafely uses the same path with nothing kept, or a plain rename when
 * there is no file yet. Once a copy exists, each failing exit removes it.
 */
#include "songinfo/safe_write.h"

#include <algorithm>
#include <vector>

namespace melodeck {
namespace {

constexpr size_t kCopyChunk = 1 << 20;
constexpr int kNameAttempts = 100;

// A name beside path that nothing uses yet: "song.mp3.mdnew", "song.mp3.mdnew2", ...
std::string FreeNameBeside(FileSystem& files, const std::string& path, const char* suffix) {
  // The last name tried ends in 100; if that is taken too, the empty result makes the callers give
  // up.
  for (int attempt = 1; attempt <= kNameAttempts; ++attempt) {
    std::string name = path + suffix;
    if (attempt > 1) name += std::to_string(attempt);
    if (!files.Exists(name)) return name;
  }
  return {};
}

bool CopyPrefix(ByteSource& source, int64_t count, WritableFile& out) {
  // The buffer is no larger than count, so a short prefix costs little memory. Keeping 2,500,000
  // bytes takes steps of 1,048,576, 1,048,576 and 402,848.
  std::vector<char> buffer(static_cast<size_t>(std::min<int64_t>(count, kCopyChunk)));
  for (int64_t done = 0; done < count;) {
    size_t step = static_cast<size_t>(std::min<int64_t>(count - done, kCopyChunk));
    if (!source.ReadAt(done, buffer.data(), step) || !out.Write(std::string_view(buffer.data(), step))) return false;
    done += static_cast<int64_t>(step);
  }
  return true;
}

// Writes the copy; on any failure it is gone again and the result is empty.
std::string WriteCopy(FileSystem& files, const std::string& path, ByteSource* source, const FileRewrite& rewrite) {
  std::string copy = FreeNameBeside(files, path, ".mdnew");
  if (copy.empty()) return {};
  // Exists was only a probe: a name taken since then yields null here instead of overwriting that
  // file.
  std::unique_ptr<WritableFile> out = files.CreateNew(copy);
  if (out == nullptr) return {};
  // With Keep 0 the source is not touched, so it may be null for a new file. The chain stops at
  // the first failure, so Flush runs only after complete writes.
  bool ok = (rewrite.Keep == 0 || (source != nullptr && CopyPrefix(*source, rewrite.Keep, *out))) &&
            (rewrite.Tail.empty() || out->Write(rewrite.Tail)) && out->Flush();
  // Close stands first so that it also runs after a failed write; its own failure counts as well.
  ok = out->Close() && ok;
  out.reset();
  if (!ok) {
    files.Remove(copy);
    return {};
  }
  return copy;
}

}  // namespace

const char* WriteOutcomeReason(WriteOutcome outcome) {
  switch (outcome) {
    case WriteOutcome::kWritten: return "";
    case WriteOutcome::kNotSupported: return "This kind of file keeps no song information.";
    case WriteOutcome::kCannotOpen: return "The file cannot be opened. It may be missing or in use by another program.";
    case WriteOutcome::kFieldTooLong: return "A field is longer than 255 bytes.";
    case WriteOutcome::kLyricTooLong: return "The lyric is longer than 8191 bytes.";
    case WriteOutcome::kTextTooLong: return "The song information is longer than 8191 bytes.";
    case WriteOutcome::kWriteFailed: return "The file's folder cannot be written to, or the disk is full.";
    case WriteOutcome::kChangedSinceRead: return "Another program changed the file meanwhile.";
    case WriteOutcome::kReplaceRefused: return "The file is in use by another program or read-only.";
  }
  return "The file could not be written.";
}

WriteOutcome RewriteFileSafely(FileSystem& files, const std::string& path, const RewritePlan& plan,
                               const std::optional<FileStamp>& expected) {
  // Taken before the file is opened, so a change made while it is being read shows up in the
  // second stamp.
  std::optional<FileStamp> before = files.Stamp(path);
  if (!before) return WriteOutcome::kCannotOpen;
  if (expected && *expected != *before) return WriteOutcome::kChangedSinceRead;

  std::string copy;
  {
    std::unique_ptr<ByteSource> source = files.OpenForReading(path);
    if (source == nullptr) return WriteOutcome::kCannotOpen;
    FileRewrite rewrite;
    WriteOutcome planned = plan(*source, &rewrite);
    // From a plan, kWritten means go ahead; nothing has been written at this point.
    if (planned != WriteOutcome::kWritten) return planned;
    // A 1000-byte file can keep 0 to 1000 bytes.
    if (rewrite.Keep < 0 || rewrite.Keep > before->Size) return WriteOutcome::kWriteFailed;
    copy = WriteCopy(files, path, source.get(), rewrite);
    if (copy.empty()) return WriteOutcome::kWriteFailed;
  }  // the original is closed before it is swapped out

  std::optional<FileStamp> after = files.Stamp(path);
  if (!after || *after != *before) {
    files.Remove(copy);
    return WriteOutcome::kChangedSinceRead;
  }
  std::string backup = FreeNameBeside(files, path, ".mdold");
  if (backup.empty()) {
    files.Remove(copy);
    return WriteOutcome::kWriteFailed;
  }
  switch (files.Replace(path, copy, backup)) {
    case ReplaceResult::kReplaced:
      // The backup may stay open elsewhere (the engine shares delete); it goes when closed.
      files.Remove(backup);
      return WriteOutcome::kWritten;
    // Here path has no file, so the old one gets its name back; the new contents are not in place,
    // hence the refusal below.
    case ReplaceResult::kTargetLeftAtBackup:
      files.MoveNew(backup, path);
      break;
    case ReplaceResult::kRefused:
      break;
  }
  files.Remove(copy);
  return WriteOutcome::kReplaceRefused;
}

WriteOutcome WriteFileSafely(FileSystem& files, const std::string& path, std::string_view text) {
  FileRewrite whole;
  whole.Tail.assign(text);
  if (files.Exists(path)) {
    return RewriteFileSafely(files, path, [&](ByteSource&, FileRewrite* rewrite) {
      *rewrite = std::move(whole);
      return WriteOutcome::kWritten;
    });
  }
  std::string copy = WriteCopy(files, path, nullptr, whole);
  if (copy.empty()) return WriteOutcome::kWriteFailed;
  // Fails if a file of that name has appeared since the Exists check, leaving that file alone.
  if (!files.MoveNew(copy, path)) {
    files.Remove(copy);
    return WriteOutcome::kReplaceRefused;
  }
  return WriteOutcome::kWritten;
}

WriteOutcome WriteFileSafely(const std::string& path, std::string_view text) {
  SystemFileSystem files;
  return WriteFileSafely(files, path, text);
}

}  // namespace melodeck
