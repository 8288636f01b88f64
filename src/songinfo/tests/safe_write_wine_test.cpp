// The song writer against the real Windows file system: a song held open the
// way the engine holds it is rewritten; one locked by another program is not.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "songinfo/music_information.h"
#include "songinfo/tests/tag_builder.h"

namespace melodeck {
namespace {

namespace fs = std::filesystem;

// Keeps a file open from construction to the end of the scope, so its share mode stays in force
// while the writer runs. Copying is deleted because two owners would close one handle twice.
class OpenSong {
 public:
  // CreateFileA reports failure as INVALID_HANDLE_VALUE, not null, hence the comparisons in IsOpen
  // and the destructor.
  OpenSong(const std::string& path, DWORD share)
      : handle_(CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~OpenSong() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  OpenSong(const OpenSong&) = delete;
  OpenSong& operator=(const OpenSong&) = delete;
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

class SafeWriteWineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(MELODECK_TEST_TMP_DIR) / "safe_write_wine" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Leftovers of an earlier run would upset FilesInFolder, which must count the song alone.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "song.mp3").string();
    original_ = tagbuild::Audio(4000) + tagbuild::V1Tag("Old", "Pop", 0);
    // The temporary stream closes at the end of this statement, so the bytes are on disk and no
    // handle of the fixture stands in the writer's way.
    std::ofstream(path_, std::ios::binary) << original_;
  }
  std::string Contents() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  size_t FilesInFolder() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {})); }
  tagMusicInformation Edited() const {
    tagMusicInformation info;
    KindFromName(info, path_);
    info.Title = "New";
    info.LyricText = "{05}la";
    return info;
  }
  fs::path dir_;
  std::string path_;
  std::string original_;
};

TEST_F(SafeWriteWineTest, APlayingSongIsRewritten) {
  // FILE_SHARE_DELETE lets others rename or delete the file while it is open. Without
  // FILE_SHARE_WRITE they cannot open it for writing, so the new song has to replace the old one
  // by name.
  OpenSong playing(path_, FILE_SHARE_READ | FILE_SHARE_DELETE);
  ASSERT_TRUE(playing.IsOpen());
  EXPECT_EQ(WriteInformationChecked(Edited()), WriteOutcome::kWritten);
  tagMusicInformation back;
  ASSERT_EQ(ReadInformation(back, path_), 1);
  EXPECT_EQ(back.Title, "New");
  EXPECT_EQ(back.LyricText, "{05}la");
  EXPECT_EQ(Contents().substr(0, 4000), original_.substr(0, 4000));
}

TEST_F(SafeWriteWineTest, ALockedSongIsLeftAsItWasWithNoCopyBeside) {
  // None of these modes shares delete access, so the song cannot be renamed away. The last one
  // does admit writers, and the song must still not be overwritten in place.
  for (DWORD share : {DWORD{0}, DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
    {
      OpenSong locked(path_, share);
      ASSERT_TRUE(locked.IsOpen());
      WriteOutcome outcome = WriteInformationChecked(Edited());
      EXPECT_NE(outcome, WriteOutcome::kWritten) << share;
      EXPECT_NE(WriteOutcomeReason(outcome)[0], '\0');
    }
    // Checked after the inner scope has closed the handle: with share mode 0 the song could not
    // even be opened for reading before that.
    EXPECT_EQ(Contents(), original_) << share;
    EXPECT_EQ(FilesInFolder(), 1u) << share;
  }
}

TEST_F(SafeWriteWineTest, AReadOnlySongIsRefused) {
  ASSERT_TRUE(SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_NE(WriteInformationChecked(Edited()), WriteOutcome::kWritten);
  SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(Contents(), original_);
  EXPECT_EQ(FilesInFolder(), 1u);
}

}  // namespace
}  // namespace melodeck
