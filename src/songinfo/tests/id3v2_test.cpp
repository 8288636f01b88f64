/*
 * Checks the ID3v2 reader against tags put together byte by byte in memory and, outside Windows,
 * against files tagged by command-line tools. The in-memory tests join frames into a tag, add
 * filler audio, and compare what ReadId3v2 finds; ReadTagInformation takes over where that tag has
 * to be merged with the 128-byte tag and lyric block at the end of the file. Expected texts are
 * Windows-1252 bytes unless a test passes the double-byte table. The tool tests share a fixture
 * that makes a short tone first, since each of them encodes that tone before reading it back.
 */
#include "songinfo/id3v2.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#ifdef _WIN32
#include <windows.h>
#endif

#include "songinfo/music_information.h"
#include "songinfo/tests/tag_builder.h"

namespace melodeck {
namespace {

namespace fs = std::filesystem;
using namespace tagbuild;

// A code page with double-byte characters, as the Far-East systems have.
const TableCodePage& DoubleByteTable() {
  // The three kanji have their Shift_JIS bytes, and the accented letter is a single byte. The
  // second byte of U+672C is 0x7B, the same value as "{", so code that looks at bytes one by one
  // could take it for a brace.
  static const TableCodePage table({{u'\u00E9', "\xE9"},
                                    {u'\u65E5', "\x93\xFA"},
                                    {u'\u672C', "\x96\x7B"},
                                    {u'\u8A9E', "\x8C\xEA"}});
  return table;
}

// A field left empty means that the reader must find nothing for it, and damaged is set where it
// must stop early yet keep what it read before that point.
struct TagCase {
  const char* label;
  std::string file;
  std::string title, artist, album, genre;
  bool damaged = false;
};

// The text cases depend on the code page: the euro sign is the single byte 0x80 in Windows-1252,
// while U+65E5 has no place there and becomes "?". Strings with a null inside are given an
// explicit length, as in "One\0Two" with 7, because a plain literal would stop at the null.
TEST(Id3v2, ReadsHandBuiltTags) {
  const std::string audio = Audio(64);
  // With its encoding byte this text is 6 bytes long, the number that the 2.4 case puts in its
  // data length indicator; a title of another length needs another number there.
  std::string unsyncTitle = Text(0, "Y\xFF\xE0nd");  // the 0xFF needs a 0x00 after it
  // 2^28-1 is the largest size that four bytes of seven bits can state, so the tag claims about
  // 256 MB while the file ends shortly after one frame.
  std::string bigTag = Header(4, 0, (1u << 28) - 1) + Frame(4, "TIT2", Text(3, "Huge")) + audio;
  // The two extended headers count differently: the 2.3 size leaves out its own four bytes, so 6
  // is followed by 6 bytes, while the 2.4 size includes them, so 6 is followed by only 2. The
  // frame that runs past its tag has a 10-byte header promising 4 bytes; cut to 12, it leaves 2.
  // In the padding case the frame behind the zeros must stay unread, and since padding is normal
  // the tag is not damaged.
  std::vector<TagCase> cases = {
      {"2.2 names, Latin-1, (n) genre",
       Tag(2, Frame(2, "TT2", Text(0, "Caf\xE9")) + Frame(2, "TP1", Text(0, "Band")) + Frame(2, "TAL", Text(0, "LP")) +
                  Frame(2, "TCO", Text(0, "(17)"))) + audio,
       "Caf\xE9", "Band", "LP", "Rock"},
      {"2.3 UTF-16 little-endian with BOM",
       Tag(3, Frame(3, "TIT2", Text(1, Utf16(u"Caf\u00E9 \u20AC", false, true))) +
                  Frame(3, "TPE1", Text(1, Utf16(u"Ann", false, true)))) + audio,
       "Caf\xE9 \x80", "Ann", "", ""},
      {"2.3 UTF-16 big-endian with BOM, text genre",
       Tag(3, Frame(3, "TALB", Text(1, Utf16(u"Album", true, true))) + Frame(3, "TCON", Text(0, "Trip-Hop"))) + audio,
       "", "", "Album", "Trip-Hop"},
      {"2.4 UTF-16BE and UTF-8, numeric genre, a character the code page lacks",
       Tag(4, Frame(4, "TIT2", Text(2, Utf16(u"Zo\u00EB", true, false))) +
                  Frame(4, "TPE1", Text(3, "\xE6\x97\xA5 x \xC3\xA9")) + Frame(4, "TCON", Text(3, "52"))) + audio,
       "Zo\xEB", "? x \xE9", "", "Electronic"},
      {"2.4 several values in one frame",
       Tag(4, Frame(4, "TPE1", Text(3, std::string("One\0Two", 7)))) + audio, "", "One/Two", "", ""},
      {"BOM-less UTF-16 in either order",
       Tag(3, Frame(3, "TIT2", Text(1, Utf16(u"Plain", false, false))) +
                  Frame(3, "TPE1", Text(1, Utf16(u"Other", true, false)))) + audio,
       "Plain", "Other", "", ""},
      {"2.3 whole tag unsynchronised",
       Tag(3, Unsynchronise(Frame(3, "TIT2", unsyncTitle) + Frame(3, "TPE1", Text(0, "\xFF\xFF"))), 0x80) + audio,
       "Y\xFF\xE0nd", "\xFF\xFF", "", ""},
      {"2.4 frame unsynchronised, with data length indicator",
       Tag(4, Frame(4, "TIT2", SyncSafe(6) + Unsynchronise(unsyncTitle),
                    0x0003)) + audio,
       "Y\xFF\xE0nd", "", "", ""},
      {"2.3 extended header",
       Tag(3, Be32(6) + std::string(6, '\0') + Frame(3, "TIT2", Text(0, "Ext")), 0x40) + audio, "Ext", "", "", ""},
      {"2.4 extended header",
       Tag(4, SyncSafe(6) + std::string("\x01\x00", 2) + Frame(4, "TIT2", Text(3, "Ext4")), 0x40) + audio,
       "Ext4", "", "", ""},
      {"compressed and encrypted frames skipped, pictures and unknown frames passed over",
       Tag(3, Frame(3, "TIT2", "xxxx", 0x0080) + Frame(3, "APIC", std::string(5000, 'P')) +
                  Frame(3, "TPE1", "yyyy", 0x0040) + Frame(3, "TXXX", Text(0, "desc")) +
                  Frame(3, "TIT2", Text(0, "Second"))) + audio,
       "Second", "", "", ""},
      {"padding ends the frames",
       Tag(3, Frame(3, "TIT2", Text(0, "Padded")) + std::string(300, '\0') + Frame(3, "TPE1", Text(0, "Lost"))) + audio,
       "Padded", "", "", ""},
      {"an empty frame, then the next",
       Tag(3, Frame(3, "TIT2", "") + Frame(3, "TIT2", Text(0, "")) + Frame(3, "TPE1", Text(0, "After"))) + audio,
       "", "After", "", ""},
      {"a frame running past the tag keeps what came before",
       Tag(3, Frame(3, "TIT2", Text(0, "Kept")) + Frame(3, "TPE1", Text(0, "Far")).substr(0, 12)) + audio, "Kept", "",
       "", "", true},
      {"a tag size of 2^28-1 in a small file", bigTag, "Huge", "", "", "", true},
      {"an invalid frame name ends the tag",
       Tag(3, Frame(3, "TIT2", Text(0, "Good")) + Frame(3, "t\x01!x", Text(0, "x")) + Frame(3, "TPE1", Text(0, "No"))) +
           audio,
       "Good", "", "", "", true},
      {"2.2 tag marked compressed is passed over", Tag(2, Frame(2, "TT2", Text(0, "No")), 0x40) + audio, "", "", "", ""},
      {"no tag at all", audio, "", "", "", ""},
  };
  for (const TagCase& c : cases) {
    MemorySource source(c.file.data(), c.file.size());
    Id3v2Tag tag = ReadId3v2(source, Windows1252Table());
    EXPECT_EQ(tag.Title, c.title) << c.label;
    EXPECT_EQ(tag.Artist, c.artist) << c.label;
    EXPECT_EQ(tag.Album, c.album) << c.label;
    EXPECT_EQ(tag.Genre, c.genre) << c.label;
    // Checked for each case, so a reader that reports damage on padding, skipped frames or a file
    // without a tag fails as well.
    EXPECT_EQ(tag.Damaged, c.damaged) << c.label;
  }
}

TEST(Id3v2, FooterFoundTagBeforeTheTagAndLyricBlock) {
  // Flag 0x10 gives the 2.4 tag a footer, which is what a reader working back from the end of the
  // file can recognise.
  std::string appended = Tag(4, Frame(4, "TIT2", Text(3, "From the end")) + Frame(4, "TPE1", Text(3, "Foot")), 0x10);
  std::string v1 = V1Tag("", "", 0);
  std::string file = Audio(500) + appended + v1;
  MemorySource source(file.data(), file.size());
  Id3v2Tag tag = ReadId3v2(source, Windows1252Table());
  EXPECT_TRUE(tag.Found);
  // Start is the offset of the tag's header, right after the 500 bytes of audio, and not that of
  // its footer.
  EXPECT_EQ(tag.Start, 500);
  EXPECT_EQ(tag.Title, "From the end");

  // Behind the player's own lyric block too; the block's lyric stays the lyric.
  std::string lyric = "{00}la la";
  // The reader has to step back over the end tag, the lyric and the 128 bytes in front of it: 128
  // + 9 + 128 = 265 bytes lie between the ID3v2 footer and the end of the file.
  file = Audio(500) + appended + std::string(128, '\0') + lyric + V1Tag("", "", static_cast<int>(lyric.size()));
  MemorySource withLyric(file.data(), file.size());
  tagMusicInformation info;
  ASSERT_EQ(ReadTagInformation(info, "C:\\m\\song.mp3", &withLyric, Windows1252Table()), 1);
  EXPECT_EQ(info.Title, "From the end");
  EXPECT_EQ(info.Artist, "Foot");
  EXPECT_EQ(info.LyricText, lyric);
}

TEST(Id3v2, TagFieldsWinAndEmptyOnesAreFilled) {
  // The lyric frame holds a language of three letters, an empty description ended by a null, and
  // the text. Its 24 bytes are the 23 written out plus the literal's closing null, which must not
  // show up in the lyric.
  std::string id3 = Tag(3, Frame(3, "TIT2", Text(0, "V2 title")) + Frame(3, "TPE1", Text(0, "V2 artist")) +
                               Frame(3, "TALB", Text(0, "V2 album")) + Frame(3, "TCON", Text(0, "(8)")) +
                               Frame(3, "USLT", Text(0, std::string("eng\0line one\nline {two}", 24))));
  std::string file = id3 + Audio(300) + V1Tag("Own title", "", 0);
  MemorySource source(file.data(), file.size());
  tagMusicInformation info;
  ASSERT_EQ(ReadTagInformation(info, "C:\\m\\song.mp3", &source, Windows1252Table()), 1);
  EXPECT_EQ(info.Title, "Own title");
  EXPECT_EQ(info.Artist, "V2 artist");
  EXPECT_EQ(info.Album, "V2 album");
  EXPECT_EQ(info.Genre, "Jazz");
  // Line ends become CR LF, and braces become parentheses because "{" would open a time code.
  EXPECT_EQ(info.LyricText, "line one\r\nline (two)");

  // Neither tag titles it: the file name does.
  file = Tag(3, Frame(3, "TPE1", Text(0, "A"))) + Audio(300);
  MemorySource untitled(file.data(), file.size());
  // The record still holds "Own title" from the read above, so this also shows that a new read
  // leaves no old title behind.
  ASSERT_EQ(ReadTagInformation(info, "C:\\m\\song.mp3", &untitled, Windows1252Table()), 1);
  EXPECT_EQ(info.Title, "song.mp3");
}

TEST(Id3v2, PicturesAreNeverRead) {
  std::string file = Tag(3, Frame(3, "TIT2", Text(0, "T")) + Frame(3, "APIC", std::string(200 * 1024, 'P')) +
                                Frame(3, "TPE1", Text(0, "After the picture"))) + Audio(100);
  MemorySource source(file.data(), file.size());
  Id3v2Tag tag = ReadId3v2(source, Windows1252Table());
  EXPECT_EQ(tag.Artist, "After the picture");
  // The picture alone is 204800 bytes. The bound leaves room for reading ahead around the frame
  // headers but not for the picture.
  EXPECT_LT(tag.BytesRead, 8000u);
}

TEST(Id3v2, LongFieldsKeepDoubleByteCharactersWhole) {
  // The text converts to 2 + 200 * 2 = 402 bytes. 126 pairs end at byte 254, and the next pair
  // would need bytes up to 256, so the cut has to fall one byte short of 255.
  std::u16string text = u"ab";
  for (int i = 0; i < 200; ++i) text += u'\u65E5';
  std::string file = Tag(3, Frame(3, "TIT2", Text(1, Utf16(text, false, true))) +
                                Frame(3, "TPE1", Text(3, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xF0\x9F\x8E\xB5!")));
  MemorySource source(file.data(), file.size());
  Id3v2Tag tag = ReadId3v2(source, DoubleByteTable());
  ASSERT_EQ(tag.Title.size(), 254u);  // 255 would end inside a pair
  EXPECT_EQ(tag.Title.substr(0, 4), "ab\x93\xFA");
  EXPECT_EQ(tag.Title.substr(252), "\x93\xFA");
  EXPECT_EQ(tag.Artist, "\x93\xFA\x96\x7B\x8C\xEA?!");  // the note beyond the table is one "?"
  // Offset 2 falls between the two bytes of the pair and moves back to 1; offset 3 is the end of
  // the text and stays.
  EXPECT_EQ(CharacterBoundary("a\x93\xFA", 2, DoubleByteTable()), 1u);
  EXPECT_EQ(CharacterBoundary("a\x93\xFA", 3, DoubleByteTable()), 3u);
}

TEST(Id3v2, SynchronisedLyricFrames) {
  // After the encoding byte come the language, the stamp format (2 for milliseconds), the content
  // type and a description; then each entry is a text, its null and a four-byte stamp.
  std::string sylt = Text(0, std::string("eng\x02\x01", 5)) + std::string("desc\0", 5) + std::string("first\0", 6) +
                     Be32(0) + std::string("second\0", 7) + Be32(1500);
  std::string file = Tag(3, Frame(3, "SYLT", sylt)) + Audio(100);
  MemorySource source(file.data(), file.size());
  Id3v2Tag tag = ReadId3v2(source, Windows1252Table());
  ASSERT_EQ(tag.SyncedLyric.size(), 2u);
  EXPECT_EQ(tag.Stamps, StampFormat::kMilliseconds);
  EXPECT_EQ(tag.SyncedLyric[1].Text, "second");
  EXPECT_EQ(tag.SyncedLyric[1].Stamp, 1500u);

  // 2.2 SLT in UTF-16: the first text's byte-order mark holds for the rest.
  std::string slt = std::string("\x01" "eng\x01\x01", 6) + Utf16(u"", false, true) + std::string(2, '\0') +
                    Utf16(u"\nw\u00E9", false, true) + std::string(2, '\0') + Be32(10) +
                    Utf16(u"rd", false, false) + std::string(2, '\0') + Be32(20);
  file = Tag(2, Frame(2, "SLT", slt)) + Audio(100);
  MemorySource v22(file.data(), file.size());
  tag = ReadId3v2(v22, Windows1252Table());
  ASSERT_EQ(tag.SyncedLyric.size(), 2u);
  EXPECT_EQ(tag.Stamps, StampFormat::kMpegFrames);
  // The leading line break must survive, because SyncedLyricToText uses such breaks to tell words
  // from whole lines.
  EXPECT_EQ(tag.SyncedLyric[0].Text, "\nw\xE9");
  EXPECT_EQ(tag.SyncedLyric[1].Text, "rd");
}

TEST(Id3v2, GenreNames) {
  struct Case { const char* value; const char* genre; };
  // Text after a reference wins over the number, and a doubled "(" stands for a plain one. 191
  // still has a name and 192 does not, so numbers from there on stay as text, as do "(999)" with
  // its brackets and the unclosed "(0".
  for (const Case& c : {Case{"(17)", "Rock"}, Case{"17", "Rock"}, Case{"(4)Eurodisco", "Eurodisco"},
                        Case{"(RX)", "Remix"}, Case{"(CR)(17)", "Rock"}, Case{"((Hmm)", "(Hmm)"},
                        Case{"(999)", "(999)"}, Case{"Trip-Hop", "Trip-Hop"}, Case{"191", "Psybient"},
                        Case{"192", "192"}, Case{"1984", "1984"}, Case{"", ""}, Case{"(0", "(0"}}) {
    EXPECT_EQ(GenreFromContentType(c.value), c.genre) << c.value;
  }
  EXPECT_EQ(StandardGenreName(0), "Blues");
  EXPECT_EQ(StandardGenreName(147), "Synthpop");
  EXPECT_EQ(StandardGenreName(-1), "");
}

TEST(Id3v2, MpegFrameLength) {
  struct Case { const char* header; double seconds; };
  // The four headers are MPEG-1 Layer III, MPEG-2 Layer III, Layer II and Layer I, whose frames
  // hold 1152, 576, 1152 and 384 samples; 1152 / 44100 is about 26 ms. Bytes without a frame sync
  // give 0, which CompleteLoadedSong takes as its cue to use a default.
  for (const Case& c : {Case{"\xFF\xFB\x90\x00", 1152.0 / 44100}, Case{"\xFF\xF3\x84\x00", 576.0 / 24000},
                        Case{"\xFF\xFD\x94\x00", 1152.0 / 48000}, Case{"\xFF\xFF\x98\x00", 384.0 / 32000},
                        Case{"ID3\x04", 0}}) {
    // The length is passed as 4 because the headers contain null bytes.
    MemorySource source(c.header, 4);
    EXPECT_DOUBLE_EQ(MpegFrameSeconds(source, 0), c.seconds) << c.seconds;
  }
}

#ifdef _WIN32
TEST(Id3v2, TheSystemConversionNeverGuessesALookAlike) {
  // The expected bytes hold for this code page alone, so a machine set to another one skips the
  // test.
  if (GetACP() != 1252) GTEST_SKIP() << "the case is written for Windows-1252";
  // A division slash must not become "/" inside a path.
  EXPECT_EQ(SystemCodePage().FromUtf16(u"Caf\u00E9 \u20AC \u65E5 \u2215"), "Caf\xE9 \x80 ? ?");
  // 0x93 is a quotation mark in Windows-1252, although it leads a pair in the double-byte table
  // above.
  EXPECT_FALSE(SystemCodePage().IsLeadByte(0x93));
}
#endif

// Files tagged by the tools people use, read back.
class ToolTaggedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "the tools run on the build host";
#endif
    // A folder per test, emptied first, keeps files of an earlier run from being read as this
    // run's result.
    dir_ = fs::path(MELODECK_TEST_TMP_DIR) / "id3v2" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    wav_ = (dir_ / "tone.wav").string();
    // A missing sox skips the test; the other tools are run inside assertions, so without them the
    // test fails.
    if (!Run("sox -n -r 44100 -c 2 -b 16 '" + wav_ + "' synth 1.5 sine 440")) GTEST_SKIP() << "sox is missing";
  }
  static bool Run(const std::string& command) { return std::system((command + " > /dev/null 2>&1").c_str()) == 0; }
  // A file that cannot be opened gives an empty string, so callers that compare contents must
  // first make sure there are some.
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir_;
  std::string wav_;
};

TEST_F(ToolTaggedFiles, LameAndId3v2) {
  std::string lamed = (dir_ / "lame.mp3").string();
  // Without an ID3v1 tag in the file, the values can come only from the ID3v2 one.
  ASSERT_TRUE(Run("lame --quiet --id3v2-only --tt 'Lame Title' --ta 'Lame Artist' --tl 'Lame Album' --tg Jazz '" +
                  wav_ + "' '" + lamed + "'"));
  tagMusicInformation info;
  ASSERT_EQ(ReadInformation(info, lamed), 1);
  EXPECT_EQ(info.Title, "Lame Title");
  EXPECT_EQ(info.Artist, "Lame Artist");
  EXPECT_EQ(info.Album, "Lame Album");
  EXPECT_EQ(info.Genre, "Jazz");

  std::string tagged = (dir_ / "id3v2.mp3").string();
  ASSERT_TRUE(Run("lame --quiet '" + wav_ + "' '" + tagged + "'"));
  // The genre goes in as a number, so "Rock" shows that it was looked up by name.
  ASSERT_TRUE(Run("id3v2 -2 -t 'Tool Title' -a 'Tool Artist' -A 'Tool Album' -g 17 '" + tagged + "'"));
  ASSERT_EQ(ReadInformation(info, tagged), 1);
  EXPECT_EQ(info.Title, "Tool Title");
  EXPECT_EQ(info.Artist, "Tool Artist");
  EXPECT_EQ(info.Album, "Tool Album");
  EXPECT_EQ(info.Genre, "Rock");
}

TEST_F(ToolTaggedFiles, WritingLeavesTheId3v2TagAndTheAudioAlone) {
  std::string path = (dir_ / "song.mp3").string();
  ASSERT_TRUE(Run("lame --quiet --id3v2-only --tt 'Before' --ta 'Someone' '" + wav_ + "' '" + path + "'"));
  // Comparing decoded samples shows that a player still hears the same audio. The check inside is
  // an EXPECT because a fatal assertion cannot be used in a function that returns a value.
  auto decode = [&] {
    std::string raw = (dir_ / "decoded.raw").string();
    EXPECT_EQ(std::system(("mpg123 -q -s '" + path + "' > '" + raw + "' 2>/dev/null").c_str()), 0);
    return Contents(raw);
  };
  std::string before = Contents(path);
  std::string audioBefore = decode();
  MemorySource source(before.data(), before.size());
  Id3v2Tag tag = ReadId3v2(source, Windows1252Table());
  ASSERT_TRUE(tag.Found);
  // The header takes 10 bytes, so a greater length means that there are frames to preserve.
  ASSERT_GT(tag.Length, 10);
  ASSERT_FALSE(audioBefore.empty());

  tagMusicInformation info;
  ASSERT_EQ(ReadInformation(info, path), 1);
  info.Title = "After";
  info.LyricText = "{00}sung\r\n{V0}words";
  ASSERT_EQ(WriteInformation(info), 1);
  std::string after = Contents(path);
  // Only the front is compared as bytes, since the write is expected to change the end of the
  // file.
  EXPECT_EQ(after.substr(0, static_cast<size_t>(tag.Length)), before.substr(0, static_cast<size_t>(tag.Length)));
  EXPECT_EQ(decode(), audioBefore);

  tagMusicInformation back;
  ASSERT_EQ(ReadInformation(back, path), 1);
  EXPECT_EQ(back.Title, "After");      // the written tag wins
  EXPECT_EQ(back.Artist, "Someone");   // it holds the artist as well now
  EXPECT_EQ(back.LyricText, info.LyricText);
}

}  // namespace
}  // namespace melodeck
