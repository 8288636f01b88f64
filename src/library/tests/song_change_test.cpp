/*
 * Tests how an edited song record gets into its file and into the lists. FindChangeTargets finds
 * the rows and the current song that name a path, ApplyChangedRecord puts the record there,
 * ChangeReachesLists decides from the write's outcome whether that may happen, and
 * WriteEditedRecord does the write. The path tests work on lists held in memory, while the last
 * test writes real files below MELODECK_TEST_TMP_DIR.
 */
#include "library/song_change.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "library/tests/code_page_tables.h"

namespace melodeck {
namespace {

enum class CodePage { kSingleByte, k932 };

// expected holds row numbers counted from 0: the playlist's, the explorer's, then whether the
// current song is the file.
struct ChangeCase {
  const char* label;
  CodePage codePage;
  std::string path;
  std::vector<std::string> playlist;
  std::vector<std::string> explorer;
  std::string current;
  ChangeTargets expected;
};

// Gives the rows a path and the MPEG kind but no title, so a title seen later must come from the
// applied record.
void Fill(Playlist& list, const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    tagMusicInformation entry;
    entry.FilePath = path;
    entry.FileType = kFileTypeMpeg;
    list.AddEntryCopy(entry);
  }
}

const ChangeCase kCases[] = {
    {"a song standing twice, once in other case", CodePage::kSingleByte, "C:\\Music\\a.mp3",
     {"C:\\Music\\a.mp3", "C:\\Music\\b.mp3", "c:\\MUSIC\\A.MP3"}, {"C:\\Music\\b.mp3", "C:\\Music\\a.mp3"},
     "C:\\Music\\A.mp3", {{0, 2}, {1}, true}},
    {"no row names the file", CodePage::kSingleByte, "C:\\Music\\z.mp3", {"C:\\Music\\a.mp3"},
     {"C:\\Music\\a.mp3"}, "C:\\Music\\a.mp3", {{}, {}, false}},
    {"a longer or shorter path is another file", CodePage::kSingleByte, "C:\\Music\\a.mp3",
     {"C:\\Music\\a.mp3x", "C:\\Music\\a.mp", "D:\\Music\\a.mp3"}, {}, "", {{}, {}, false}},
    {"an empty path matches nothing", CodePage::kSingleByte, "", {"", "C:\\a.mp3"}, {""}, "", {{}, {}, false}},
    // 0x8361 and 0x8341 are two characters whose second bytes are "a" and "A".
    {"932: second bytes are compared exactly", CodePage::k932, "C:\\\x83\x61.mp3",
     {"C:\\\x83\x41.mp3", "c:\\\x83\x61.MP3"}, {"C:\\\x83\x61.mp3"}, "C:\\\x83\x41.mp3", {{1}, {0}, false}},
};

TEST(SongChangeTest, FindsEveryRowNamingTheFile) {
  static const SingleByteRule single;
  static const code_pages::JapaneseLeadBytes japanese;
  for (const ChangeCase& c : kCases) {
    SCOPED_TRACE(c.label);
    Playlist playlist, explorer;
    Fill(playlist, c.playlist);
    Fill(explorer, c.explorer);
    tagMusicInformation current;
    current.FilePath = c.current;
    // The cast gives both arms of the choice one base type; the two rule classes have no common
    // type without it.
    const LeadByteRule& rule = c.codePage == CodePage::k932 ? static_cast<const LeadByteRule&>(japanese) : single;
    ChangeTargets targets = FindChangeTargets(playlist, explorer, &current, c.path, rule);
    EXPECT_EQ(targets.PlaylistRows, c.expected.PlaylistRows);
    EXPECT_EQ(targets.ExplorerRows, c.expected.ExplorerRows);
    EXPECT_EQ(targets.CurrentSong, c.expected.CurrentSong);
  }
}

// Play times keep their own whole seconds, 61.8 giving 61 and 12.5 giving 12, and the record's 999
// is not taken. Volume 150 and Speed 95 give way to the record's 100.
TEST(SongChangeTest, RowsTakeTheRecordButKeepTheirWholeSecondsOfPlayTime) {
  SingleByteRule rule;
  Playlist playlist, explorer;
  Fill(playlist, {"C:\\a.mp3", "C:\\b.mp3", "C:\\A.MP3"});
  Fill(explorer, {"C:\\a.mp3"});
  playlist.EntryAt(0)->PlayTime = 61.8f;
  playlist.EntryAt(0)->Volume = 150;
  playlist.EntryAt(2)->Speed = 95;
  tagMusicInformation current;
  current.FilePath = "C:\\a.mp3";
  current.PlayTime = 12.5f;

  tagMusicInformation record;
  record.FilePath = "C:\\a.mp3";
  record.FileType = kFileTypeMpeg;
  record.Title = "New Title";
  record.LyricText = "{V0}la";
  record.PlayTime = 999;
  // Rows 0 and 2 differ in case alone, so both take the record, and row 2 even takes its spelling
  // of the path.
  ChangeTargets targets = ApplyChangedRecord(playlist, explorer, &current, record, rule);

  EXPECT_EQ(targets, (ChangeTargets{{0, 2}, {0}, true}));
  EXPECT_EQ(playlist.EntryAt(0)->Title, "New Title");
  EXPECT_EQ(playlist.EntryAt(0)->PlayTime, 61.0f);
  EXPECT_EQ(playlist.EntryAt(0)->Volume, 100.0f);
  EXPECT_EQ(playlist.EntryAt(2)->Speed, 100.0f);
  EXPECT_EQ(playlist.EntryAt(2)->FilePath, "C:\\a.mp3");
  EXPECT_EQ(playlist.RowAt(0)->Caption, "New Title");
  EXPECT_EQ(playlist.EntryAt(1)->Title, "");
  EXPECT_EQ(explorer.RowAt(0)->Caption, "New Title");
  EXPECT_EQ(current.LyricText, "{V0}la");
  EXPECT_EQ(current.PlayTime, 12.0f);
}

// kNotSupported lets a change through for WAV and VQF, but not for a file that could not be read.
TEST(SongChangeTest, OnlyAWriteOrAKindWithoutInformationReachesTheLists) {
  EXPECT_TRUE(ChangeReachesLists(WriteOutcome::kWritten, kFileTypeMpeg));
  EXPECT_TRUE(ChangeReachesLists(WriteOutcome::kNotSupported, kFileTypeWav));
  EXPECT_TRUE(ChangeReachesLists(WriteOutcome::kNotSupported, kFileTypeVqf));
  EXPECT_FALSE(ChangeReachesLists(WriteOutcome::kNotSupported, kFileTypeUnreadable));
  EXPECT_FALSE(ChangeReachesLists(WriteOutcome::kCannotOpen, kFileTypeMpeg));
  EXPECT_FALSE(ChangeReachesLists(WriteOutcome::kWriteFailed, kFileTypeS7));
  EXPECT_FALSE(ChangeReachesLists(WriteOutcome::kFieldTooLong, kFileTypeMpeg));
  EXPECT_FALSE(ChangeReachesLists(WriteOutcome::kChangedSinceRead, kFileTypeMpeg));
  EXPECT_FALSE(ChangeReachesLists(WriteOutcome::kReplaceRefused, kFileTypeMpeg));
}

TEST(SongChangeTest, TheWritingStepReadsAnewTakesTheFieldsAndSaysWhyItFailed) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(MELODECK_TEST_TMP_DIR) / "song_change";
  // Files left by an earlier run could change what is read, so the folder starts empty.
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string mp3 = (dir / "a.mp3").string();
  std::string wav = (dir / "b.wav").string();
  std::ofstream(mp3, std::ios::binary) << std::string(2000, 'U');
  std::ofstream(wav, std::ios::binary) << "RIFF";
  EditorFields fields{"Title", "Artist", "Album", "Pop", "{05}la la"};
  SystemFileSystem files;

  tagMusicInformation record;
  // A volume of 80 that comes back as 100 shows that the record passed in is overwritten by the
  // fresh read.
  record.Volume = 80;
  EXPECT_EQ(WriteEditedRecord(mp3, fields, &record, files), WriteOutcome::kWritten);
  EXPECT_EQ(record.Volume, 100) << "read anew";
  tagMusicInformation back;
  ASSERT_EQ(ReadInformation(back, mp3), 1);
  EXPECT_EQ(back.Title, "Title");
  EXPECT_EQ(back.Genre, "Pop");
  EXPECT_EQ(back.LyricText, "{05}la la");

  // The file takes nothing, yet the record still carries the new fields, so the lists can show
  // them.
  EXPECT_EQ(WriteEditedRecord(wav, fields, &record, files), WriteOutcome::kNotSupported);
  EXPECT_EQ(record.Title, "Title");
  EXPECT_EQ(record.FileType, kFileTypeWav);
  EXPECT_TRUE(ChangeReachesLists(WriteOutcome::kNotSupported, record.FileType));

  EXPECT_EQ(WriteEditedRecord((dir / "gone.mp3").string(), fields, &record, files), WriteOutcome::kCannotOpen);
  // 300 characters are more than a field may hold; the title read back afterwards shows that the
  // refused write left the earlier one in place.
  fields.Title.assign(300, 'x');
  EXPECT_EQ(WriteEditedRecord(mp3, fields, &record, files), WriteOutcome::kFieldTooLong);
  ASSERT_EQ(ReadInformation(back, mp3), 1);
  EXPECT_EQ(back.Title, "Title");
}

}  // namespace
}  // namespace melodeck
