/*
 * Tests filling a playlist from one folder and preparing the names of songs to delete.
 * ReadSongFolder asks a lister for the folder's entries, keeps the songs, adds them as rows and
 * sorts them, telling a progress object about the steps. Some tests use real files through
 * PortableSongFolderLister, others FakeLister, which can give hidden and system entries and a
 * thousand names without touching the disk. BuildDeleteList turns paths into one string of
 * zero-ended names with a size limit.
 */
#include "library/song_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "songinfo/music_information.h"

namespace melodeck {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> FileNames(Playlist& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(FileNamePart(list.EntryAt(i)->FilePath));
  return names;
}

// Writes one letter per call, so a test can compare the order and number of the calls as one
// string.
struct CountingProgress : SongFolderProgress {
  void ReadingStarted() override { events += "R"; }
  void RowAdded() override { events += "+"; }
  void SortingStarted() override { events += "S"; }
  void Finished() override { events += "F"; }
  std::string events;
};

// Hands back what a test gives for each pattern, remembering what was asked.
struct FakeLister : SongFolderLister {
  // Indexing the map makes an empty list for a pattern the test gave nothing for.
  std::vector<FolderEntry> List(const std::string& folder, std::string_view pattern) override {
    asked.push_back(folder + std::string(pattern));
    return entries[std::string(pattern)];
  }
  std::map<std::string, std::vector<FolderEntry>> entries;
  std::vector<std::string> asked;
};

TEST(SongFolderTest, ReadsOnlyTheSongsOfTheFolderItself) {
  fs::path dir = fs::path(MELODECK_TEST_TMP_DIR) / "song_folder" / "music";
  fs::remove_all(dir);
  fs::create_directories(dir / "sub");
  // A folder with a song's ending and a song in a subfolder must both stay out of the list.
  fs::create_directories(dir / "folder.mp3");
  for (const char* name : {"a.mp3", "b.MP2", "c.sh", "d.wav", "e.vqf", "f.txt", "g.mp3x", "sub/h.mp3"}) {
    std::ofstream(dir / name) << "not really music";
  }
  Playlist list;
  // The old row, its selection and this setting are there to be looked for afterwards: the first
  // two must go, the setting must stay.
  list.SetAutoRead(false);
  list.AddFile((dir / "old.mp3").string());
  list.SetSelected(0, true);
  PortableSongFolderLister lister;
  CountingProgress progress;

  SongFolderReport report = ReadSongFolder(list, dir.string(), kColumnTitle, lister, &progress);

  std::vector<std::string> names = FileNames(list);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.mp3", "b.MP2", "c.sh", "d.wav", "e.vqf"}));
  EXPECT_EQ(report.Listed, 5);
  EXPECT_EQ(report.NotListed, 0);
  EXPECT_EQ(progress.events, "R+++++SF");
  EXPECT_FALSE(list.AutoRead()) << "the list's own setting comes back";
  EXPECT_EQ(list.FirstSelected(), -1);
  // Unreadable songs are listed by their path, sorted by it.
  std::vector<std::string> captions;
  for (int i = 0; i < list.Count(); ++i) captions.push_back(list.RowAt(i)->Caption);
  EXPECT_TRUE(std::is_sorted(captions.begin(), captions.end()));
}

TEST(SongFolderTest, AMissingFolderGivesAnEmptyList) {
  Playlist list;
  PortableSongFolderLister lister;
  SongFolderReport report = ReadSongFolder(list, "/no/such/folder/here", kColumnTitle, lister);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(report.Listed, 0);
}

TEST(SongFolderTest, KeepsOnlyOrdinaryFilesWhoseEndingIsThePattern) {
  FakeLister lister;
  // The flags after a name mark a folder, a hidden file and a system file in turn. A bare "mp3"
  // has no dot and so no ending.
  lister.entries["*"] = {{"a.mp3x"}, {"B.Mp3"}, {"dir.mp3", true}, {"hidden.mp3", false, true},
                         {"system.mp3", false, false, true}, {"mp3"}, {"song.sh"}, {"song.shx"}};
  Playlist list;
  ReadSongFolder(list, "C:\\Music", kColumnTitle, lister);
  std::vector<std::string> names = FileNames(list);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"B.Mp3", "song.sh"}));
  EXPECT_EQ(lister.asked, (std::vector<std::string>{"C:\\Music\\*"}));
  EXPECT_EQ(list.EntryAt(0)->FilePath.substr(0, 9), "C:\\Music\\");
}

// 1030 MP3 and 2 WAV files make 1032 songs; 1024 rows fit, which leaves 8, and z.txt is not
// counted.
TEST(SongFolderTest, StopsAt1024RowsAndCountsTheSongsLeftOut) {
  FakeLister lister;
  lister.entries["*"] = {{"x.wav"}, {"y.wav"}, {"z.txt"}};
  for (int i = 0; i < 1030; ++i) lister.entries["*"].push_back({"song" + std::to_string(i) + ".mp3"});
  Playlist list;
  SongFolderReport report = ReadSongFolder(list, "C:\\Big\\", kColumnTitle, lister);
  EXPECT_EQ(list.Count(), kMaxPlaylistRows);
  EXPECT_EQ(report.Listed, kMaxPlaylistRows);
  EXPECT_EQ(report.NotListed, 8);
  // Each pattern in turn: every .MP3 comes before the .WAV files listed ahead of them.
  for (int i = 0; i < list.Count(); ++i) EXPECT_TRUE(EndsWithNoCase(list.EntryAt(i)->FilePath, ".MP3")) << i;
  EXPECT_EQ(lister.asked.size(), 1u);
}

// Reads names up to the empty one that closes the list, so each name must be ended by a zero.
std::vector<std::string> SplitDeleteList(const std::string& names) {
  std::vector<std::string> paths;
  size_t at = 0;
  while (at < names.size() && names[at] != '\0') {
    size_t end = names.find('\0', at);
    paths.push_back(names.substr(at, end - at));
    at = end + 1;
  }
  return paths;
}

TEST(SongFolderTest, DeleteListHoldsExactly16127Bytes) {
  std::vector<std::string> paths(161, "C:\\" + std::string(96, 'x'));  // 100 bytes each with the zero
  paths.push_back("C:\\" + std::string(23, 'y'));                   // 27 more: 16127
  DeleteList full = BuildDeleteList(paths);
  EXPECT_FALSE(full.TooMany);
  EXPECT_EQ(full.Gathered, 162);
  // The one byte past the limit is the zero that closes the list.
  EXPECT_EQ(full.Names.size(), kDeleteListLimit + 1);
  EXPECT_EQ(full.Names.substr(full.Names.size() - 2), std::string(2, '\0'));
  EXPECT_EQ(SplitDeleteList(full.Names), paths);

  // Five more bytes with the zero do not fit, so the list stays as it was with 162 names.
  paths.push_back("C:\\z");
  DeleteList over = BuildDeleteList(paths);
  EXPECT_TRUE(over.TooMany);
  EXPECT_EQ(over.Gathered, 162);
  EXPECT_EQ(over.Names, full.Names);
}

TEST(SongFolderTest, DeleteListNeverOutgrowsItsBuffer) {
  // A long path arriving just under the limit does not fit any more.
  std::vector<std::string> paths(160, "C:\\" + std::string(96, 'x'));
  // With its zero this path takes 260 bytes: 16000 and 260 make 16260, above 16127.
  paths.push_back("C:\\" + std::string(256, 'l'));
  DeleteList list = BuildDeleteList(paths);
  EXPECT_TRUE(list.TooMany);
  EXPECT_EQ(list.Gathered, 160);
  EXPECT_LE(list.Names.size(), kDeleteListRoom);
}

TEST(SongFolderTest, DeleteListSkipsNamesTheShellReadsAsWildcards) {
  // The empty path is skipped with the two wildcard names, which gives 3.
  DeleteList list = BuildDeleteList({"C:\\M\\a.mp3", "C:\\M\\?.mp3", "C:\\M\\*.mp3", "", "C:\\M\\b.wav"});
  EXPECT_EQ(SplitDeleteList(list.Names), (std::vector<std::string>{"C:\\M\\a.mp3", "C:\\M\\b.wav"}));
  EXPECT_EQ(list.Skipped, 3);
  EXPECT_FALSE(list.TooMany);
  EXPECT_EQ(BuildDeleteList({}).Names, std::string(1, '\0'));
}

// The arguments are the old row and the rows left. Deleting the last of ten gives row 9 with 9
// left, so 8 is chosen; -1 stands for no row.
TEST(SongFolderTest, RowAfterDeleteStaysInsideTheList) {
  EXPECT_EQ(RowAfterDelete(3, 10), 3);
  EXPECT_EQ(RowAfterDelete(9, 9), 8);
  EXPECT_EQ(RowAfterDelete(2, 0), -1);
  EXPECT_EQ(RowAfterDelete(-1, 5), -1);
}

}  // namespace
}  // namespace melodeck
