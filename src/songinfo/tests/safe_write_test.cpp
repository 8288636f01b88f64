/*
 * Checks that saving a song or a playlist either finishes or leaves the old file byte for byte as
 * it was. The same write is repeated with FaultyFileSystem, its fault one step later each time,
 * until a run meets no fault. After a fault both the contents and the names in the directory are
 * compared, so leftover temporary files show up. Other tests disturb the write differently: a
 * change by another program, a swap that stops half way, and names already taken.
 */
#include "songinfo/safe_write.h"
#include "songinfo/tests/faulty_file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "songinfo/music_information.h"
#include "songinfo/tests/tag_builder.h"

namespace melodeck {
namespace {

namespace fs = std::filesystem;
using testing::FaultyFileSystem;

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sorted because a directory is listed in no fixed order.
std::vector<std::string> NamesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The directory is emptied before each test, so the names in it show exactly what a write left
// behind.
class SafeWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(MELODECK_TEST_TMP_DIR) / "safe_write" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  std::string Make(const std::string& name, const std::string& bytes) {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  fs::path dir_;
};

// An MP3 with an ID3v2 tag in front, music, and an old lyric block and tag.
std::string SongWithEverything() {
  std::string id3v2 = tagbuild::Tag(3, tagbuild::Frame(3, "TIT2", tagbuild::Text(0, "Front")));
  std::string lyric = "{00}old words";
  // The lyric length stored in the tag, here 13, is what leads back from the tag to the lyric and
  // the zero block before it.
  return id3v2 + tagbuild::Audio(5000) + std::string(128, '\0') + lyric +
         tagbuild::V1Tag("Old", "Rock", static_cast<int>(lyric.size()));
}

tagMusicInformation Edited(const std::string& path) {
  tagMusicInformation info;
  // Clears the record and sets path and type, so it has to come before the texts. Nothing is read
  // from the song; the record holds only what is set here.
  KindFromName(info, path);
  info.Title = "New Title";
  info.Artist = "Someone";
  info.LyricText = "{0A}new\r\n{1B}words";
  return info;
}

TEST_F(SafeWriteTest, AFaultAtEveryStepLeavesTheSongByteIdentical) {
  const std::string original = SongWithEverything();
  std::string written;
  {
    std::string path = Make("reference.mp3", original);
    SystemFileSystem files;
    ASSERT_EQ(WriteInformationChecked(Edited(path), files), WriteOutcome::kWritten);
    written = Contents(path);
    fs::remove(path);
  }
  // The front tag and the music stay as they were.
  size_t kept = original.size() - 128 - 13 - 128;
  // Zero block, old lyric and tag are the last 128 + 13 + 128 = 269 bytes; what lies before them
  // must be the same after the write.
  ASSERT_EQ(written.substr(0, kept), original.substr(0, kept));

  int failures = 0;
  // The loop has no end condition of its own: the step grows until it lies past the last operation
  // of a write. That run meets no fault and must succeed.
  for (int step = 0;; ++step) {
    std::string path = Make("song.mp3", original);
    FaultyFileSystem files(step);
    WriteOutcome outcome = WriteInformationChecked(Edited(path), files);
    if (!files.Faulted()) {
      EXPECT_EQ(outcome, WriteOutcome::kWritten);
      break;
    }
    std::string now = Contents(path);
    // A fault can also come after the new song is in place, as when the backup cannot be removed.
    // The write then counts as done, so the new file must be complete.
    if (outcome == WriteOutcome::kWritten) {
      EXPECT_EQ(now, written) << "fault at step " << step;
    } else {
      ++failures;
      EXPECT_EQ(now, original) << "fault at step " << step << " outcome " << static_cast<int>(outcome);
    }
    // Only a backup that could not be removed after a finished swap may stay
    // (the old song, under its backup name).
    if (outcome == WriteOutcome::kWritten) fs::remove(path + ".mdold");
    EXPECT_EQ(NamesIn(dir_), std::vector<std::string>{"song.mp3"}) << "fault at step " << step;
    fs::remove(path);
  }
  // Guards the test itself: if the faults took no effect, the loop would end at once with nothing
  // checked.
  EXPECT_GT(failures, 8);
}

TEST_F(SafeWriteTest, AFaultAtEveryStepOfAShWriteAndAPlaylistSave) {
  const std::string music = tagbuild::Audio(3000);
  for (int step = 0;; ++step) {
    std::string path = Make("song.sh", music);
    tagMusicInformation info = Edited(path);
    FaultyFileSystem files(step);
    WriteOutcome outcome = WriteInformationChecked(info, files);
    if (!files.Faulted()) {
      fs::remove(path);
      break;
    }
    if (outcome != WriteOutcome::kWritten) {
      EXPECT_EQ(Contents(path), music) << step;
    } else {
      fs::remove(path + ".mdold");
    }
    EXPECT_EQ(NamesIn(dir_).size(), 1u) << step;
    fs::remove(path);
  }
  for (bool existing : {false, true}) {
    for (int step = 0;; ++step) {
      std::string path = (dir_ / "list.pla").string();
      // Without an old file the save creates the playlist, and a failed save must then leave no
      // file at all.
      if (existing) Make("list.pla", "VERSION 10\r\nADD    a.mp3\r\n");
      FaultyFileSystem files(step);
      WriteOutcome outcome = WriteFileSafely(files, path, "VERSION 10\r\n");
      if (!files.Faulted()) {
        EXPECT_EQ(Contents(path), "VERSION 10\r\n");
        fs::remove(path);
        break;
      }
      if (outcome == WriteOutcome::kWritten) fs::remove(path + ".mdold");
      std::vector<std::string> expected;
      if (existing || outcome == WriteOutcome::kWritten) expected.push_back("list.pla");
      EXPECT_EQ(NamesIn(dir_), expected) << step;
      if (existing && outcome != WriteOutcome::kWritten) {
        EXPECT_EQ(Contents(path), "VERSION 10\r\nADD    a.mp3\r\n") << step;
      }
      fs::remove(path);
    }
  }
}

TEST_F(SafeWriteTest, AFileChangedMeanwhileIsLeftToTheOtherProgram) {
  const std::string original = SongWithEverything();
  std::string path = Make("song.mp3", original);
  // Step -1 lies outside the steps counted from 0 in the fault tests; the hook is meant to be the
  // only disturbance.
  FaultyFileSystem files(-1);
  // Appends to the song while the write is under way, as another program might. That longer
  // version must survive, with no temporary file beside it.
  files.BeforeCreate = [&] { std::ofstream(path, std::ios::binary | std::ios::app) << "more"; };
  EXPECT_EQ(WriteInformationChecked(Edited(path), files), WriteOutcome::kChangedSinceRead);
  EXPECT_EQ(Contents(path), original + "more");
  EXPECT_EQ(NamesIn(dir_), std::vector<std::string>{"song.mp3"});

  // A stamp taken when the record was read, and the file changed after it.
  SystemFileSystem real;
  std::optional<FileStamp> seen = real.Stamp(path);
  ASSERT_TRUE(seen);
  std::ofstream(path, std::ios::binary | std::ios::app) << "x";
  // Nothing changes during this call; the earlier stamp passed in is what reveals the change.
  EXPECT_EQ(WriteInformationChecked(Edited(path), real, seen), WriteOutcome::kChangedSinceRead);
  EXPECT_EQ(Contents(path), original + "morex");
}

// A swap that fails half way, leaving the old file under the backup name.
class HalfReplacingFileSystem final : public FileSystem {
 public:
  // Calls other than Replace go straight to the real file system, so the recovery works on real
  // files.
  std::optional<FileStamp> Stamp(const std::string& p) override { return real_.Stamp(p); }
  bool Exists(const std::string& p) override { return real_.Exists(p); }
  std::unique_ptr<ByteSource> OpenForReading(const std::string& p) override { return real_.OpenForReading(p); }
  std::unique_ptr<WritableFile> CreateNew(const std::string& p) override { return real_.CreateNew(p); }
  // Moves the old file to the backup name and stops: the new file, whose name is ignored, stays
  // where it was, and the target name is free. The result tells the writer where the original is.
  // If the move itself fails, the swap is simply refused.
  ReplaceResult Replace(const std::string& target, const std::string&, const std::string& backup) override {
    return real_.MoveNew(target, backup) ? ReplaceResult::kTargetLeftAtBackup : ReplaceResult::kRefused;
  }
  bool MoveNew(const std::string& from, const std::string& to) override { return real_.MoveNew(from, to); }
  bool Remove(const std::string& p) override { return real_.Remove(p); }
  bool MakeDirectory(const std::string& p) override { return real_.MakeDirectory(p); }

 private:
  SystemFileSystem real_;
};

TEST_F(SafeWriteTest, AHalfDoneSwapPutsTheOriginalBack) {
  const std::string original = SongWithEverything();
  std::string path = Make("song.mp3", original);
  HalfReplacingFileSystem files;
  // To pass, the writer must bring the backup back to its old name and remove its own new file.
  // The outcome is then that of a refused swap.
  EXPECT_EQ(WriteInformationChecked(Edited(path), files), WriteOutcome::kReplaceRefused);
  EXPECT_EQ(Contents(path), original);
  EXPECT_EQ(NamesIn(dir_), std::vector<std::string>{"song.mp3"});
}

TEST_F(SafeWriteTest, LeftoverNamesBesideTheFileAreNotTouched) {
  std::string path = Make("song.mp3", SongWithEverything());
  Make("song.mp3.mdnew", "someone's file");
  Make("song.mp3.mdold", "another");
  SystemFileSystem files;
  // Both names are taken, so the write has to succeed without using them, and it may add none of
  // its own: three names remain.
  ASSERT_EQ(WriteInformationChecked(Edited(path), files), WriteOutcome::kWritten);
  EXPECT_EQ(Contents((dir_ / "song.mp3.mdnew").string()), "someone's file");
  EXPECT_EQ(Contents((dir_ / "song.mp3.mdold").string()), "another");
  EXPECT_EQ(NamesIn(dir_).size(), 3u);
  tagMusicInformation back;
  ASSERT_EQ(ReadInformation(back, path), 1);
  EXPECT_EQ(back.Title, "New Title");
  EXPECT_EQ(back.LyricText, "{0A}new\r\n{1B}words");
}

}  // namespace
}  // namespace melodeck
