/*
 * Checks how song information is read from and written to music files: a text block with a trailer
 * at the end of .sh files, a 128-byte tag with an optional lyric block before it in .mp3 files,
 * and chunks in .vqf headers that are only read. File tests build exact bytes, call
 * ReadInformation or WriteInformation and compare what is then in the file, the music in front
 * included. KindFromName prepares a record by clearing it and taking the type from the name. The
 * building and parsing of the text are also checked on their own, without files.
 */
#include "songinfo/music_information.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "songinfo/tests/tag_builder.h"

namespace melodeck {
namespace {

namespace fs = std::filesystem;

// Gives each test a directory named after it and empties that directory before the test starts.
// Nothing is removed afterwards, so the files of the last run stay.
class InformationFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(MELODECK_TEST_TMP_DIR) / "songinfo" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  // Replaces a file of the same name, so a loop can start afresh with each case. The temporary
  // stream closes at the end of its statement, so the bytes are written out before the path is
  // returned.
  std::string Make(const std::string& name, const std::string& bytes) {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Binary mode keeps CR LF and other control bytes as they are; the sizes and offsets in the
  // tests depend on it.
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir_;
};

std::string Music(size_t size) {
  std::string bytes(size, '\0');
  // Each byte is 7 below the one before or 193 above it, and the values stay within 56 to 255. So
  // no zero byte can pass for padding, and the pattern repeats only after 200 bytes, which makes
  // shifted data show up.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(0xFF - (i * 7) % 200);  // no "TAG"
  return bytes;
}

std::string Le32(int32_t v) {
  std::string s(4, '\0');
  // The cast to unsigned gives a negative value a well-defined shift: -5 becomes FB FF FF FF,
  // lowest byte first.
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return s;
}

std::string ShBlock(const std::string& text, int32_t n, int32_t m) {
  // Besides the text a block takes 128 + 8 + 4 + 4 + 240 = 384 bytes. In a sound block n is the
  // length of the text and m the length of the music before it; they are passed separately so that
  // a test can store numbers that do not fit.
  return std::string(128, '\0') + text + "LIRAKORI" + Le32(n) + Le32(m) + std::string(240, '\0');
}

std::string Tag(const std::string& title, const std::string& genre, int lyricSize) {
  return tagbuild::V1Tag(title, genre, lyricSize);
}

tagMusicInformation Record(const std::string& path, int32_t type) {
  tagMusicInformation info;
  // This call must come first: it clears the record and sets the type from the extension, which
  // the next line then overrides.
  KindFromName(info, path);
  info.FileType = type;
  info.Title = "Title";
  info.Artist = "Artist";
  info.Album = "Album";
  info.Genre = "Pop";
  return info;
}

TEST(MusicInformation, ResetCopyAndKind) {
  tagMusicInformation info;
  info.Title = "x";
  info.Volume = 50;
  ResetInformation(&info);
  EXPECT_EQ(info.Version, 0);
  EXPECT_EQ(info.FileType, -1);
  EXPECT_EQ(info.Volume, 100);
  EXPECT_EQ(info.Title, "");

  tagMusicInformation source;
  source.Title = "Song";
  source.Speed = 95;
  CopyInformation(&info, &source);
  EXPECT_EQ(info.Title, "Song");
  EXPECT_EQ(info.Speed, 95);
  // A null pointer on either side makes the copy do nothing, so the title copied before must still
  // be there.
  CopyInformation(&info, nullptr);
  CopyInformation(nullptr, &source);
  EXPECT_EQ(info.Title, "Song");

  struct Case { const char* path; int type; const char* name; };
  // The extension is matched without regard to case and only in the last part of the path, so the
  // dot in dir.sh does not count. Backslash, slash and the colon of a drive all end the directory
  // part. An unknown extension still returns 1, with type -1.
  for (const Case& c : {Case{"C:\\Music\\a.sh", 2, "a.sh"}, Case{"C:\\Music\\B.Mp3", 1, "B.Mp3"},
                        Case{"x.mp2", 1, "x.mp2"}, Case{"D:song.WAV", 4, "song.WAV"},
                        Case{"\\\\srv\\share\\v.vqf", 5, "v.vqf"}, Case{"C:\\a.ogg", 7, "a.ogg"}, Case{"C:\\a.FLAC", 6, "a.FLAC"}, Case{"C:\\a.opus", -1, "a.opus"},
                        Case{"C:\\dir.sh\\file", -1, "file"}, Case{"/tmp/n.mp3", 1, "n.mp3"}}) {
    EXPECT_EQ(KindFromName(info, c.path), 1);
    EXPECT_EQ(info.FileType, c.type) << c.path;
    EXPECT_EQ(info.FileName, c.name) << c.path;
    EXPECT_EQ(info.FilePath, c.path);
    EXPECT_EQ(info.Version, 10);
    // The record enters the loop with the title "Song", so this also shows that old fields are
    // cleared.
    EXPECT_EQ(info.Title, "");
  }
}

TEST(MusicInformation, InformationTextIsWrittenExactly) {
  tagMusicInformation info = Record("a.sh", 3);
  info.LyricText = "la\r\nla";
  // The short keys are padded so that their values start in the eighth column, and type 3 is
  // written as S7. A CR LF is added after the lyric to put LYRICEND on a line of its own.
  EXPECT_EQ(BuildInformationText(info),
            "VERSION 10\r\n\r\nTITLE  Title\r\nARTIST Artist\r\nALBUM  Album\r\nGENRE  Pop\r\n\r\n"
            "MUSICFILETYPE S7\r\n\r\nLYRICBEGIN\r\nla\r\nla\r\nLYRICEND\r\n");
  info.FileType = 4;
  // Type 4 has no word in this text, so the whole line is left out.
  EXPECT_EQ(BuildInformationText(info).find("MUSICFILETYPE"), std::string::npos);
}

TEST(MusicInformation, ParsesInformationTexts) {
  struct Case {
    const char* label;
    std::string text;
    const char* title;
    int type;
    const char* lyric;
  };
  // Type -1 means that no MUSICFILETYPE line was recognised. A last line without CR LF is not
  // read, so "first" stands. A lyric without LYRICEND is dropped with all that follows LYRICBEGIN,
  // so "TITLE inside" does not replace "t".
  const Case cases[] = {
      {"lower-case keys", "version 10\r\ntitle  T\r\nmusicfiletype S7\r\nLYRICBEGIN\r\nx\r\nLYRICEND\r\n", "T", 3, "x"},
      {"blanks and controls trimmed", "  TITLE   padded \t\r\n", "padded", -1, ""},
      {"comment and unknown keys", "// TITLE no\r\nFOO bar\r\nTITLE yes\r\n", "yes", -1, ""},
      {"last line without CR LF", "TITLE first\r\nTITLE second", "first", -1, ""},
      {"file type is exact", "MUSICFILETYPE mp3\r\nMUSICFILETYPE MP3\r\n", "", 1, ""},
      {"LYRICEND inside a line", "LYRICBEGIN\r\none\r\ntwoLYRICEND three\r\nTITLE after\r\n", "after", -1,
       "one\r\ntwo"},
      {"only one CR LF dropped", "LYRICBEGIN\r\nx\r\n\r\nLYRICEND\r\n", "", -1, "x\r\n"},
      {"no LYRICEND", "TITLE t\r\nLYRICBEGIN\r\nwords\r\nTITLE inside\r\n", "t", -1, ""},
  };
  for (const Case& c : cases) {
    tagMusicInformation info;
    // Unknown keys and a missing LYRICEND are not errors; the result is true for them too.
    EXPECT_TRUE(ParseInformationText(c.text, info)) << c.label;
    EXPECT_EQ(info.Title, c.title) << c.label;
    EXPECT_EQ(info.FileType, c.type) << c.label;
    EXPECT_EQ(info.LyricText, c.lyric) << c.label;
  }
}

TEST(MusicInformation, BadVersionStopsReadingAndKeepsEarlierFields) {
  tagMusicInformation info;
  ReadProblem problem;
  // Lines are applied one after the other: the title is already stored when VERSION fails, and the
  // artist behind it is not reached.
  EXPECT_FALSE(ParseInformationText("TITLE kept\r\nVERSION ten\r\nARTIST lost\r\n", info, &problem));
  EXPECT_TRUE(problem.BadNumber);
  EXPECT_EQ(problem.Text, "ten");
  EXPECT_EQ(info.Title, "kept");
  EXPECT_EQ(info.Artist, "");
}

TEST(MusicInformation, OverlongTextsAreCutOnReading) {
  tagMusicInformation info;
  std::string text = "TITLE " + std::string(300, 't') + "\r\nLYRICBEGIN\r\n" + std::string(9000, 'l') + "\r\nLYRICEND\r\n";
  ParseInformationText(text, info);
  // The title stands before the place of the cut, so it is read and then shortened to the field
  // limit.
  EXPECT_EQ(info.Title.size(), kMaxFieldText);
  // The text is cut at 8191 bytes, so this lyric loses its end and stays empty.
  EXPECT_EQ(info.LyricText, "");
}

TEST_F(InformationFileTest, ShWithoutTrailerIsS6DataAndGetsOneAppended) {
  std::string music = Music(1000);
  std::string path = Make("plain.sh", music);
  tagMusicInformation info;
  ASSERT_EQ(ReadInformation(info, path), 1);
  EXPECT_EQ(info.FileType, 2);
  // Without a trailer the whole file is music. The file name, extension included, stands in for
  // the title, and the size is all 1000 bytes, given as text.
  EXPECT_EQ(info.Title, "plain.sh");
  EXPECT_EQ(info.MusicDataSize, "1000");
  EXPECT_EQ(info.Version, 10);

  info.Title = "Song";
  info.LyricText = "{05}la la";
  ASSERT_EQ(WriteInformation(info), 1);
  std::string text = BuildInformationText(info);
  // The two numbers are the lengths of the text and of the music. The text starts 128 zero bytes
  // after the music, at offset 1128.
  std::string expected = music + ShBlock(text, static_cast<int32_t>(text.size()), 1000);
  EXPECT_EQ(Contents(path), expected);

  // Rewriting keeps one block, M stays, the trailer's tail bytes stay as found.
  std::string withMark = Contents(path);
  // This is the last of the 240 bytes after the two numbers, written as zero before. A trailer
  // built anew would lose the Z.
  withMark[withMark.size() - 1] = 'Z';
  std::ofstream(path, std::ios::binary) << withMark;
  info.LyricText = "short";
  ASSERT_EQ(WriteInformation(info), 1);
  // The second write must find the block of the first and replace it; a further block would make
  // the file longer than the size checked below.
  ASSERT_EQ(WriteInformation(info), 1);
  text = BuildInformationText(info);
  std::string again = Contents(path);
  EXPECT_EQ(again.size(), 1000 + text.size() + 384);
  EXPECT_EQ(again.substr(0, 1000), music);
  EXPECT_EQ(again.back(), 'Z');

  tagMusicInformation back;
  ASSERT_EQ(ReadInformation(back, path), 1);
  EXPECT_EQ(back.Title, "Song");
  EXPECT_EQ(back.LyricText, "short");
  EXPECT_EQ(back.FileType, 2);
  EXPECT_EQ(back.MusicDataSize, "1000");
}

TEST_F(InformationFileTest, ShRoundTripsEveryKindAndLyric) {
  for (int type : {1, 2, 3}) {
    std::string path = Make("song" + std::to_string(type) + ".SH", Music(300));
    tagMusicInformation info = Record(path, type);
    // The lyric ends in CR LF itself. Writing adds one more before LYRICEND and reading drops
    // exactly one, so the end comes back unchanged.
    info.LyricText = "{00}line one\r\n{V0}line two\r\n";
    ASSERT_EQ(WriteInformation(info), 1);
    tagMusicInformation back;
    ASSERT_EQ(ReadInformation(back, path), 1);
    // The extension alone gives type 2, so types 1 and 3 can only come back from the MUSICFILETYPE
    // line.
    EXPECT_EQ(back.FileType, type);
    EXPECT_EQ(back.Title, "Title");
    EXPECT_EQ(back.Artist, "Artist");
    EXPECT_EQ(back.Album, "Album");
    EXPECT_EQ(back.Genre, "Pop");
    EXPECT_EQ(back.LyricText, info.LyricText);
    EXPECT_EQ(back.MusicDataSize, type == 2 ? "300" : "");
  }
}

TEST_F(InformationFileTest, ShTrailerPointingOutsideTheFileIsAbsent) {
  std::string music = Music(500);
  std::string text = "TITLE x\r\n";
  struct Case { const char* label; int32_t n; int32_t m; };
  // For this file 9 and 500 would be right, as 500 + 128 + 9 = 637 is where the trailer starts.
  // Each case spoils one of the two numbers.
  for (const Case& c : {Case{"M too large", 9, 100000}, Case{"M too small", 9, 100},
                        Case{"N negative", -5, 500}, Case{"N too large", 5000, 500}}) {
    std::string file = music + ShBlock(text, c.n, c.m);
    std::string path = Make("bad.sh", file);
    tagMusicInformation info;
    ASSERT_EQ(ReadInformation(info, path), 1) << c.label;
    EXPECT_EQ(info.FileType, 2) << c.label;
    EXPECT_EQ(info.Title, "bad.sh") << c.label;
    // The rejected block counts as music, so the size is that of the whole file: 500 + 9 + 384 =
    // 893.
    EXPECT_EQ(info.MusicDataSize, std::to_string(file.size())) << c.label;

    // The writer appends instead of cutting into the data.
    info.Title = "new";
    ASSERT_EQ(WriteInformation(info), 1) << c.label;
    std::string after = Contents(path);
    EXPECT_EQ(after.substr(0, file.size()), file) << c.label;
  }
}

TEST_F(InformationFileTest, ShorterThanATrailerOrTag) {
  for (const char* name : {"tiny.sh", "tiny.mp3"}) {
    // Three bytes are fewer than a tag or a trailer takes, so a position counted back from the end
    // would lie before the start of the file.
    std::string path = Make(name, "abc");
    tagMusicInformation info;
    ASSERT_EQ(ReadInformation(info, path), 1) << name;
    EXPECT_EQ(info.Title, name);
    info.Title = "t";
    ASSERT_EQ(WriteInformation(info), 1) << name;
    EXPECT_EQ(Contents(path).substr(0, 3), "abc");
  }
}

TEST_F(InformationFileTest, TagIsAppendedReplacedAndLyricBlockRemoved) {
  std::string music = Music(700);
  std::string path = Make("a.mp3", music);
  tagMusicInformation info = Record(path, 1);
  // The title field holds 30 characters, so ten of these 40 are lost in the file.
  info.Title = std::string(40, 'T');
  info.Artist = "Artist   ";
  ASSERT_EQ(WriteInformation(info), 1);
  std::string file = Contents(path);
  ASSERT_EQ(file.size(), 828u);
  EXPECT_EQ(file.substr(0, 700), music);
  std::string tag = file.substr(700);
  EXPECT_EQ(tag.substr(0, 33), "TAG" + std::string(30, 'T'));
  EXPECT_EQ(tag.substr(93, 4), "    ");
  EXPECT_EQ(tag.substr(97, 24), "Pop" + std::string(21, ' '));
  // No track; "Pop" is standard genre 13.
  EXPECT_EQ(tag.substr(121, 7), std::string("\0\0\0\0\0\0\x0D", 7));

  tagMusicInformation back;
  ASSERT_EQ(ReadInformation(back, path), 1);
  EXPECT_EQ(back.Title, std::string(30, 'T'));
  // Blanks at the end of the artist look the same as the padding of the field, so they do not come
  // back.
  EXPECT_EQ(back.Artist, "Artist");
  EXPECT_EQ(back.Genre, "Pop");
  EXPECT_EQ(back.FileType, 1);
  EXPECT_EQ(back.MusicDataSize, "");

  info.LyricText = "{00}sing\r\nalong";
  ASSERT_EQ(WriteInformation(info), 1);
  file = Contents(path);
  // Zero block, lyric and tag follow the music. The tag has to stay last, since readers look for
  // it in the last 128 bytes.
  ASSERT_EQ(file.size(), 700 + 128 + info.LyricText.size() + 128);
  EXPECT_EQ(file.substr(700, 128), std::string(128, '\0'));
  EXPECT_EQ(file.substr(828, info.LyricText.size()), info.LyricText);
  ASSERT_EQ(ReadInformation(back, path), 1);
  EXPECT_EQ(back.LyricText, info.LyricText);

  info.LyricText.clear();
  ASSERT_EQ(WriteInformation(info), 1);
  file = Contents(path);
  // Clearing the lyric takes its zero block away as well: the size is back to 700 + 128.
  EXPECT_EQ(file.size(), 828u);
  EXPECT_EQ(file.substr(0, 700), music);
}

TEST_F(InformationFileTest, TagWithoutTagReadsFileNameAndNoText) {
  std::string path = Make("Plain Song.mp2", Music(400));
  tagMusicInformation info;
  ASSERT_EQ(ReadInformation(info, path), 1);
  EXPECT_EQ(info.Title, "Plain Song.mp2");
  EXPECT_EQ(info.Artist, "");
  EXPECT_EQ(info.FileType, 1);
}

TEST_F(InformationFileTest, LyricLengthOutsideTheFileIsNoLyric) {
  std::string music = Music(300);
  // The file is 428 bytes long. 2000 would reach back before its start and -3 is no length. 100
  // would put the lyric at 200 to 299 and its zero block at 72 to 199, all inside the music.
  for (int size : {2000, -3, 100}) {
    // 100 fits in the file, but its 128 "zero" bytes are music, so the writer keeps them.
    std::string path = Make("l.mp3", music + Tag("Name", "Rock", size));
    tagMusicInformation info;
    ASSERT_EQ(ReadInformation(info, path), 1);
    EXPECT_EQ(info.Title, "Name");
    // The lyric read for 100 is left open here; for that size the rewritten file is what counts.
    if (size != 100) {
      EXPECT_EQ(info.LyricText, "") << size;
    }
    info.LyricText.clear();
    ASSERT_EQ(WriteInformation(info), 1);
    std::string after = Contents(path);
    // Music and tag alone are 300 + 128. Removing a lyric by a wrong length would cut into the
    // music.
    ASSERT_EQ(after.size(), 428u) << size;
    EXPECT_EQ(after.substr(0, 300), music) << size;
  }
}

TEST_F(InformationFileTest, ReadsTagWrittenByAnotherTool) {
#ifdef _WIN32
  GTEST_SKIP() << "the other tool runs on the build host";
#endif
  std::string path = Make("other.mp3", Music(2000));
  // The comment is longer than the 24 bytes that are read as genre text, so its first 24
  // characters come back as the genre.
  std::string command = "id3v2 -1 -t 'Song Title' -a 'Some Artist' -A 'The Album' -y 1999 "
                        "-c 'A comment that is longer than 24' '" + path + "' > /dev/null 2>&1";
  // A host without the tool skips this test, whereas the next test fails there.
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "id3v2 is not installed";
  tagMusicInformation info;
  ASSERT_EQ(ReadInformation(info, path), 1);
  EXPECT_EQ(info.Title, "Song Title");
  EXPECT_EQ(info.Artist, "Some Artist");
  EXPECT_EQ(info.Album, "The Album");
  EXPECT_EQ(info.Genre, "A comment that is longer");
  EXPECT_EQ(info.LyricText, "");
}

// Other players read the year, track and genre numbers and the comment's tail:
// a change of our fields leaves every other byte of their tag as it was.
TEST_F(InformationFileTest, ChangeKeepsTheBytesOfAnotherToolsTag) {
#ifdef _WIN32
  GTEST_SKIP() << "the other tool runs on the build host";
#endif
  std::string music = Music(2000);
  std::string path = Make("other.mp3", music);
  std::string command = "id3v2 -1 -t 'Old Title' -a 'Some Artist' -A 'The Album' -y 1999 -T 7 -g 17 '" +
                        path + "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << "id3v2 (tools/packages.txt) must be installed";
  std::string before = Contents(path);
  // The size shows that the tool added only the 128 bytes at the end and nothing in front, so the
  // offset 2000 used below holds.
  ASSERT_EQ(before.size(), 2128u);
  std::string oldTag = before.substr(2000);

  tagMusicInformation info;
  ASSERT_EQ(ReadInformation(info, path), 1);
  EXPECT_EQ(info.Genre, "Rock");  // from the genre number: the comment is empty
  info.Title = "New Title";
  ASSERT_EQ(WriteInformation(info), 1);
  std::string after = Contents(path);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.substr(0, 2000), music);
  std::string newTag = after.substr(2000);
  EXPECT_EQ(newTag.substr(3, 30), "New Title" + std::string(21, ' '));
  // Bytes 3 to 32 are the title field. The rest must match, comment included: the record carries
  // "Rock" from the number, and that must not be written into the empty comment.
  for (size_t i = 0; i < 128; ++i) {
    if (i >= 3 && i < 33) continue;
    EXPECT_EQ(newTag[i], oldTag[i]) << "tag byte " << i;
  }

  // A lyric takes the comment's tail; year, track and genre number stay.
  info.LyricText = "{00}la la";
  ASSERT_EQ(WriteInformation(info), 1);
  // The lyric has moved the tag, so it is taken from the end of the file, not from offset 2000.
  newTag = Contents(path).substr(Contents(path).size() - 128);
  EXPECT_EQ(newTag.substr(93, 4), "1999");
  EXPECT_EQ(newTag[126], 7);
  EXPECT_EQ(newTag[127], 17);
  tagMusicInformation back;
  ASSERT_EQ(ReadInformation(back, path), 1);
  EXPECT_EQ(back.LyricText, info.LyricText);
  EXPECT_EQ(back.Genre, "Rock");
}

TEST_F(InformationFileTest, GenreTextAndGenreNumber) {
  struct Case {
    const char* label;
    int oldNumber;  // -1: no tag before
    const char* genre;
    int expectedNumber;
    const char* readBack;
  } cases[] = {
      {"standard name sets the number", 17, "Jazz", 8, "Jazz"},
      {"names match without regard to case", 255, "hip-hop", 7, "hip-hop"},
      {"free text keeps the old number", 17, "Garage Punk Revival", 17, "Garage Punk Revival"},
      {"an emptied genre clears the number", 17, "", 255, ""},
      {"an unknown number stays", 200, "", 200, ""},
      {"a new tag without a genre", -1, "", 255, ""},
  };
  // Number 17 is Rock and 255 means no genre. If an emptied genre left 17 in place, reading would
  // bring Rock back. Free text wins over the number when read, so the old number can stay beside
  // it. 200 has no name and reads as empty, so writing an empty genre is no change.
  for (const Case& c : cases) {
    std::string path = Make("g.mp3", Music(300));
    if (c.oldNumber >= 0) {
      std::string tag = tagbuild::V1Tag("Name", "", 0);
      tag[127] = static_cast<char>(c.oldNumber);
      path = Make("g.mp3", Music(300) + tag);
    }
    tagMusicInformation info = Record(path, 1);
    info.Genre = c.genre;
    ASSERT_EQ(WriteInformation(info), 1) << c.label;
    std::string file = Contents(path);
    // Without the cast, 200 and 255 would compare as negative numbers where char is signed.
    EXPECT_EQ(static_cast<unsigned char>(file.back()), c.expectedNumber) << c.label;
    tagMusicInformation back;
    ASSERT_EQ(ReadInformation(back, path), 1) << c.label;
    EXPECT_EQ(back.Genre, c.readBack) << c.label;
  }
}

TEST_F(InformationFileTest, VqfChunksWavAndUnreadableFiles) {
  // The length bytes of NAME end in 01 05, which as a full number is 261 and runs past this
  // header. The low byte alone gives 5.
  std::string header = "TWIN97012000" + std::string(20, '\0') + "NAME" + std::string("\0\0\x01\x05", 4) +
                       "HelloAUTH" + std::string("\0\0\0\x03", 4) + "Bob" + std::string(100, '\0');
  std::string path = Make("v.vqf", header);
  tagMusicInformation info;
  ASSERT_EQ(ReadInformation(info, path), 1);
  EXPECT_EQ(info.FileType, 5);
  EXPECT_EQ(info.Title, "Hello");  // only the low byte of the length counts
  EXPECT_EQ(info.Artist, "Bob");
  EXPECT_EQ(WriteInformation(info), 0);

  // A chunk whose text runs past the header read is cut there.
  path = Make("edge.vqf", std::string(1010, 'x') + "NAME" + std::string("\0\0\0\xFF", 4) + "abcdefghij");
  ASSERT_EQ(ReadInformation(info, path), 1);
  // The text starts at 1010 + 4 + 4 = 1018, and six characters reach 1024, the end of the header
  // read, although the length byte says 255.
  EXPECT_EQ(info.Title, "abcdef");
  path = Make("noname.VQF", "short");
  ASSERT_EQ(ReadInformation(info, path), 1);
  // Unlike with .sh and .mp3 files, the file name does not stand in for a missing title.
  EXPECT_EQ(info.Title, "");

  path = Make("w.wav", "RIFF");
  ASSERT_EQ(ReadInformation(info, path), 1);
  EXPECT_EQ(info.FileType, 4);
  EXPECT_EQ(info.Title, "");
  EXPECT_EQ(info.FileName, "w.wav");
  EXPECT_EQ(WriteInformation(info), 0);

  // song.ogg exists, but its kind is not read, so it ends like a missing file: result 0, type 0,
  // the old title cleared and the path set.
  for (const std::string& missing : {(dir_ / "gone.mp3").string(), (dir_ / "gone.sh").string(),
                                     (dir_ / "gone.vqf").string(), (dir_ / "gone.wav").string(),
                                     Make("song.ogg", "x")}) {
    info.Title = "old";
    EXPECT_EQ(ReadInformation(info, missing), 0) << missing;
    EXPECT_EQ(info.FileType, 0);
    EXPECT_EQ(info.FilePath, missing);
    EXPECT_EQ(info.Title, "");
  }
  EXPECT_FALSE(CanOpenFile((dir_ / "gone.mp3").string()));
  // A directory exists but does not count as a file that can be opened.
  EXPECT_FALSE(CanOpenFile(dir_.string()));
  EXPECT_TRUE(CanOpenFile(path));
}

TEST_F(InformationFileTest, WriterRefusesWhatItCannotStore) {
  std::string music = Music(100);
  std::string path = Make("r.sh", music);
  tagMusicInformation info = Record(path, 2);
  info.Title = std::string(256, 'x');
  EXPECT_EQ(WriteInformationChecked(info), WriteOutcome::kFieldTooLong);
  info.Title = "ok";
  info.LyricText = std::string(8192, 'l');
  EXPECT_EQ(WriteInformationChecked(info), WriteOutcome::kLyricTooLong);
  info.LyricText = std::string(8150, 'l');  // fits alone, not with the rest of the text
  EXPECT_EQ(WriteInformationChecked(info), WriteOutcome::kTextTooLong);
  // None of the three refusals may have touched the file.
  EXPECT_EQ(Contents(path), music);

  info.LyricText = "x";
  // The texts are short enough now, so the type is what causes the refusal.
  for (int type : {-1, 0, 4, 5}) {
    info.FileType = type;
    EXPECT_EQ(WriteInformationChecked(info), WriteOutcome::kNotSupported) << type;
  }
  info.FileType = 1;
  info.FilePath = (dir_ / "missing.mp3").string();
  EXPECT_EQ(WriteInformationChecked(info), WriteOutcome::kCannotOpen);
  // The write needs an existing file and must not leave a new one behind when there is none.
  EXPECT_FALSE(fs::exists(info.FilePath));

  // An .SH file with MP3 data keeps its trailer and says so.
  info.FilePath = path;
  ASSERT_EQ(WriteInformation(info), 1);
  tagMusicInformation back;
  ASSERT_EQ(ReadInformation(back, path), 1);
  EXPECT_EQ(back.FileType, 1);
  EXPECT_EQ(back.MusicDataSize, "");
  EXPECT_EQ(Contents(path).substr(0, 100), music);
}

TEST(MusicInformation, LongestLyricRoundTripsThroughTag) {
  std::string lyric(kMaxLyricText, 'a');
  // The parts lie as in a written file, zero block, lyric and tag after the music, but in memory.
  // The name passed below only gives the kind.
  std::string file = Music(50) + std::string(128, '\0') + lyric + Tag("t", "", static_cast<int>(lyric.size()));
  MemorySource source(file.data(), file.size());
  tagMusicInformation info;
  ASSERT_EQ(ReadTagInformation(info, "m.mp3", &source), 1);
  EXPECT_EQ(info.LyricText, lyric);
}

}  // namespace
}  // namespace melodeck
