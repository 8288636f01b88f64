// The playlist's and the explorer's Windows side against the real system.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "library/win32/lead_bytes.h"
#include "library/win32/playlist_platform.h"
#include "library/win32/song_folder.h"
#include "library/tests/code_page_tables.h"
#include "songinfo/music_information.h"
#include "songinfo/safe_write.h"

namespace melodeck {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own, named after the test. It is emptied at the start and not at
// the end, so a failed test's files stay there to look at until the next run.
class LibraryPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(MELODECK_TEST_TMP_DIR) / "library_platform" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  std::string Make(const std::string& name) {
    fs::path path = dir_ / name;
    // Lets a name carry a subfolder, as "sub\\h.mp3" does.
    fs::create_directories(path.parent_path());
    // The content is no real music, so the tests can rest on names and paths but not on tags or
    // play times.
    std::ofstream(path, std::ios::binary) << "not really music";
    return path.string();
  }
  std::string Dir() const { return dir_.string(); }
  fs::path dir_;
};

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// Five of the files may be listed. The others each break one rule: f.txt and g.mp3x have the wrong
// ending, h.mp3 lies in a subfolder, folder.mp3 is a folder and i.mp3 is hidden.
TEST_F(LibraryPlatformTest, ExplorerListsTheFolderSongsByTheSongRule) {
  for (const char* name : {"a.mp3", "b.MP2", "c.sh", "d.wav", "e.vqf", "f.txt", "g.mp3x", "sub\\h.mp3", "i.mp3"}) {
    Make(name);
  }
  fs::create_directories(dir_ / "folder.mp3");
  ASSERT_TRUE(SetFileAttributesA((dir_ / "i.mp3").string().c_str(), FILE_ATTRIBUTE_HIDDEN));
  Playlist list;
  Win32SongFolderLister lister;
  SongFolderReport report = ReadSongFolder(list, Dir(), kColumnTitle, lister);
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list.EntryAt(i)->FileName);
  // Compared in sorted order, because this test is about which songs are listed and not about
  // their sequence.
  EXPECT_EQ(Sorted(names), (std::vector<std::string>{"a.mp3", "b.MP2", "c.sh", "d.wav", "e.vqf"}));
  EXPECT_EQ(report.Listed, 5);
  EXPECT_EQ(report.NotListed, 0);
}

// Checks the platform's directory listing against a direct search of the same folder, then that
// adding a folder goes down into real subfolders but not into links.
TEST_F(LibraryPlatformTest, ListsInFindFileOrderAndAddDirectorySkipsFolderLinks) {
  Make("one.mp3");
  Make("inner\\two.mp3");
  Win32PlaylistPlatform platform;
  std::vector<std::string> listed;
  for (const DirectoryEntry& entry : platform.ListDirectory(Dir())) {
    listed.push_back(entry.Name);
    EXPECT_EQ(entry.IsDirectory, entry.Name == "inner") << entry.Name;
  }
  std::vector<std::string> found;
  for (const FolderEntry& entry : FindFolderEntries(Dir() + "\\*")) found.push_back(entry.Name);
  // Left unsorted on purpose: the two listings must agree in order as well as in content.
  EXPECT_EQ(listed, found);
  EXPECT_EQ(Sorted(listed), (std::vector<std::string>{"inner", "one.mp3"}));

  // A link back to the folder itself would add its songs again and again.
  std::string link = (dir_ / "loop").string();
  // Making a link can be refused for lack of rights. The expected songs are the same either way,
  // so the result is only kept for the failure message and the clean-up.
  bool linked = CreateSymbolicLinkA(link.c_str(), Dir().c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) != 0;
  Playlist list;
  list.SetPlatform(&platform);
  // Only the file names matter here, so the entries are added without reading the files.
  list.SetAutoRead(false);
  list.AddDirectory(Dir());
  std::vector<std::string> added;
  for (int i = 0; i < list.Count(); ++i) added.push_back(list.EntryAt(i)->FileName);
  EXPECT_EQ(Sorted(added), (std::vector<std::string>{"one.mp3", "two.mp3"})) << "link made: " << linked;
  // Removes the link itself; the folder it points to keeps its files.
  if (linked) RemoveDirectoryA(link.c_str());
}

TEST_F(LibraryPlatformTest, CurrentFolderTickCountAndLocale) {
  Win32PlaylistPlatform platform;
  // The current directory belongs to the whole process, so it is saved here and put back before
  // the checks, or later tests would start in this test's folder.
  char before[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, before);
  platform.ChangeCurrentDirectory(Dir());
  char now[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, now);
  SetCurrentDirectoryA(before);
  // Compares the folders themselves, since the system may spell the path differently from dir_.
  EXPECT_TRUE(fs::equivalent(fs::path(now), dir_));
  EXPECT_EQ(platform.LastCurrentDirectory(), Dir());

  uint32_t tick = GetTickCount();
  // The platform is asked after tick was taken, so the difference is the short time between the
  // two calls, in milliseconds.
  EXPECT_LE(platform.TickCount() - tick, 1000u);

  char decimal[8] = {};
  GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal, sizeof decimal);
  EXPECT_EQ(platform.DecimalSeparator(), decimal[0]);

  // Locale order puts "a" before "B", which bytes would not.
  EXPECT_LT(platform.CompareSortText("a", "B"), 0);
  EXPECT_GT(platform.CompareSortText("B", "a"), 0);
  EXPECT_EQ(platform.CompareSortText("Same", "Same"), 0);
  // Names that differ only in case still need a fixed order, so they must not compare as equal.
  EXPECT_NE(platform.CompareSortText("abc", "ABC"), 0);

  // The texts are built with the separator of the user's own settings, giving "03:07" where that
  // is a colon; a fixed one would fail under other locales.
  std::string sep(1, platform.DateRules().TimeSeparator);
  auto early = platform.SortDateValue("03" + sep + "07");
  auto late = platform.SortDateValue("10" + sep + "00");
  // Stops the test here when either value is empty, because the next line dereferences both.
  ASSERT_TRUE(early && late);
  EXPECT_LT(*early, *late);
  EXPECT_FALSE(platform.SortDateValue("--" + sep + "--"));
}

// The real file system, except that nothing new can be made in the program's
// folder: Program Files for a program started without administrator rights.
class ProgramFolderReadOnly final : public FileSystem {
 public:
  explicit ProgramFolderReadOnly(std::string folder) : folder_(std::move(folder)) {}
  // Switched on in the middle of a test to let the program folder take new files from then on.
  bool writable = false;
  std::optional<FileStamp> Stamp(const std::string& p) override { return real_.Stamp(p); }
  bool Exists(const std::string& p) override { return real_.Exists(p); }
  std::unique_ptr<ByteSource> OpenForReading(const std::string& p) override { return real_.OpenForReading(p); }
  std::unique_ptr<WritableFile> CreateNew(const std::string& p) override {
    // Asking rfind for position 0 makes this a "starts with" test. It compares the text as
    // spelled, so the folder must be given the way the tested code spells its paths. The other
    // operations go through to the real system even inside the folder.
    if (!writable && p.rfind(folder_, 0) == 0) {
      // A caller that asks for the last error finds the one a real refusal would leave.
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    return real_.CreateNew(p);
  }
  ReplaceResult Replace(const std::string& t, const std::string& r, const std::string& b) override {
    return real_.Replace(t, r, b);
  }
  bool MoveNew(const std::string& f, const std::string& t) override { return real_.MoveNew(f, t); }
  bool Remove(const std::string& p) override { return real_.Remove(p); }
  bool MakeDirectory(const std::string& p) override { return real_.MakeDirectory(p); }

 private:
  std::string folder_;
  SystemFileSystem real_;
};

// Saves the history twice. While the program folder refuses new files it must land in the user's
// folder; once files can be made there it must move back, leaving no second copy behind.
TEST_F(LibraryPlatformTest, HistorySurvivesAReadOnlyProgramFolder) {
  std::string song = Make("music\\a.mp3");
  std::string program = (dir_ / "program").string();
  fs::create_directories(program);
  std::string user = (dir_ / "AppData" / "Melodeck").string();
  Win32PlaylistPlatform platform(user);
  ProgramFolderReadOnly files(program);
  {
    Playlist list;
    list.SetPlatform(&platform);
    list.SetAutoRead(false);
    list.AddFile(song);
    EXPECT_EQ(list.SaveHistory(program, files), WriteOutcome::kWritten);
  }
  EXPECT_FALSE(fs::exists(dir_ / "program" / "HISTORY.PLA"));
  EXPECT_TRUE(fs::exists(dir_ / "AppData" / "Melodeck" / "HISTORY.PLA"));
  {
    Playlist list;
    list.SetPlatform(&platform);
    list.SetAutoRead(false);
    // The list is new and is told only the program folder, so the row can come only from the file
    // that the platform's user folder holds.
    list.LoadHistory(program);
    ASSERT_EQ(list.Count(), 1);
    // The test folder's path may contain forward slashes, while the loaded path is expected with
    // backslashes throughout.
    std::replace(song.begin(), song.end(), '/', '\\');
    EXPECT_EQ(list.EntryAt(0)->FilePath, song);
    files.writable = true;
    EXPECT_EQ(list.SaveHistory(program, files), WriteOutcome::kWritten);
  }
  EXPECT_TRUE(fs::exists(dir_ / "program" / "HISTORY.PLA"));
  // A copy left here would be a second, ageing history beside the one in the program folder.
  EXPECT_FALSE(fs::exists(dir_ / "AppData" / "Melodeck" / "HISTORY.PLA"));

  // Without a folder of its own the platform names the user's application data.
  char appData[MAX_PATH] = {};
  // Zero means that the variable is not set, and the comparison below would then have nothing to
  // go by.
  ASSERT_GT(GetEnvironmentVariableA("APPDATA", appData, MAX_PATH), 0u);
  EXPECT_EQ(Win32PlaylistPlatform().UserDataDirectory(), std::string(appData) + "\\Melodeck");
}

// Checks single bytes first, then both test tables over the full byte range. In the table 0xA0
// lies in the gap between the two lead ranges of 932, and 1252 has no lead bytes at all.
TEST(LeadByteRuleWine, AsksTheCodePage) {
  struct Case {
    unsigned codePage;
    uint8_t byte;
    bool lead;
  } cases[] = {{949, 0x81, true}, {949, 0xB0, true}, {949, 0x41, false}, {932, 0x81, true},
               {932, 0xA0, false}, {932, 0xE0, true}, {1252, 0x81, false}, {1252, 0xE0, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(CodePageLeadByteRule(c.codePage).IsLeadByte(c.byte), c.lead) << c.codePage << " " << int{c.byte};
  }
  // The tables the native lyric tests use are the code pages' own.
  code_pages::KoreanLeadBytes korean;
  code_pages::JapaneseLeadBytes japanese;
  // Counted in an int, since a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int byte = 0; byte < 256; ++byte) {
    uint8_t b = static_cast<uint8_t>(byte);
    EXPECT_EQ(korean.IsLeadByte(b), CodePageLeadByteRule(949).IsLeadByte(b)) << byte;
    EXPECT_EQ(japanese.IsLeadByte(b), CodePageLeadByteRule(932).IsLeadByte(b)) << byte;
  }
  // The system code page agrees with the system's own test.
  CodePageLeadByteRule system;
  for (int byte = 0; byte < 256; ++byte) {
    // The system call returns an int where any nonzero value means yes, hence the comparison with
    // 0.
    EXPECT_EQ(system.IsLeadByte(static_cast<uint8_t>(byte)), IsDBCSLeadByte(static_cast<BYTE>(byte)) != 0);
  }
}

}  // namespace
}  // namespace melodeck
