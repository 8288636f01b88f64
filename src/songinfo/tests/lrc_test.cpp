/*
 * Checks how lyrics turn from LRC text or ID3v2 frames into the player's time codes, how they turn
 * back, and how they are cut to fit the lyric view. A time code is a share of the song's length
 * and not a number of seconds, so a length goes into each conversion: "{V0}" is half way, be it 50
 * of 100 seconds or 5 of 10. The fixture at the end writes real songs and .lrc files and follows
 * them through ReadInformation and CompleteLoadedSong, in that order, because the second call
 * needs the record that the first one fills.
 */
#include "songinfo/lrc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "songinfo/music_information.h"
#include "songinfo/song_lyric.h"
#include "songinfo/tests/tag_builder.h"
#include "songinfo/time_code.h"

namespace melodeck {
namespace {

namespace fs = std::filesystem;

// A fixed table keeps the expected bytes the same whatever code page the machine uses.
const CodePage& Ansi() { return Windows1252Table(); }

TEST(Lrc, LineStampsBecomeTimeCodes) {
  struct Case { const char* label; std::string lrc; std::string lyric; };
  // The expected codes are two base-62 digits in the order 0-9, A-Z, a-z, which makes 3844 steps,
  // with the fraction dropped. 10 of 100 seconds is 384.4 steps, so 384 = 6 * 62 + 12, written
  // "6C"; 30 seconds is 1153 = 18 * 62 + 37, written "Ib". "{~0}" marks the end. An offset is
  // subtracted, so 10.50 with +500 ms becomes 10.00.
  const Case cases[] = {
      {"three stamp forms, LF and CR LF", "[00:10.00]Hello\n[00:50.000]World\r\n[01:40]End",
       "{6C}Hello\r\n{V0}World\r\n{~0}End"},
      {"several stamps repeat the line in time order", "[00:50.00][00:10.00]Again\n[00:30.00]Mid",
       "{6C}Again\r\n{Ib}Mid\r\n{V0}Again"},
      {"positive offset shows lines sooner", "[offset:+500]\n[00:10.50]x", "{6C}x"},
      {"negative offset later", "[offset:-500]\n[00:09.50]x", "{6C}x"},
      {"word stamps become word codes", "[00:10.00]<00:10.00>Hel <00:50.00>lo", "{6C}Hel {V0}lo"},
      {"lines without a stamp and unknown tags add nothing", "[by:me]\nloose text\n\n[00:10.00]kept",
       "{6C}kept"},
      {"braces cannot start a code", "[00:10.00]a {b} c", "{6C}a (b) c"},
      {"a bracket that is no tag stays text", "[00:10.00][chorus] la", "{6C}[chorus] la"},
      {"stamps past the end hold at the end", "[99:00.00]late", "{~0}late"},
      {"no stamped line at all", "[ti:Only a title]\njust words", ""},
      {"a CR alone ends a line", "[00:10.00]a\r[00:50.00]b", "{6C}a\r\n{V0}b"},
      {"an unclosed word stamp stays text", "[00:10.00]a <00:50.00 b", "{6C}a <00:50.00 b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadLrc(c.lrc, 100, Ansi()).Lyric, c.lyric) << c.label;
  }
}

TEST(Lrc, TagsAndTextEncodings) {
  LrcLyric lrc = ReadLrc("[ti: The Title ]\r\n[ar:Artist]\r\n[al:Album]\r\n[00:00.00]x", 10, Ansi());
  EXPECT_EQ(lrc.Title, "The Title");
  EXPECT_EQ(lrc.Artist, "Artist");
  EXPECT_EQ(lrc.Album, "Album");
  // The encoding is found from the bytes: a mark settles it, valid UTF-8 is accepted without one,
  // and a lone 0xE9, which is not valid UTF-8, makes the text count as code page bytes.
  EXPECT_EQ(ReadLrc("\xEF\xBB\xBF[00:00.00]caf\xC3\xA9", 10, Ansi()).Lyric, "{00}caf\xE9");
  EXPECT_EQ(ReadLrc("[00:00.00]caf\xC3\xA9 \xE2\x82\xAC \xE6\x97\xA5", 10, Ansi()).Lyric, "{00}caf\xE9 \x80 ?");
  EXPECT_EQ(ReadLrc("[00:00.00]caf\xE9", 10, Ansi()).Lyric, "{00}caf\xE9");  // already the code page
  EXPECT_EQ(ReadLrc(tagbuild::Utf16(u"[00:00.00]w\u00E9", false, true), 10, Ansi()).Lyric, "{00}w\xE9");
}

TEST(Lrc, CutsToTheLimitsOfTheLyricView) {
  std::string many;
  // Adding 10 keeps the seconds at two digits, from 10 to 59.
  for (int i = 0; i < 300; ++i) many += "[00:" + std::to_string(10 + i % 50) + ".00]l\n";
  LrcLyric lrc = ReadLrc(many, 100, Ansi());
  EXPECT_TRUE(lrc.Cuts.Lines);
  EXPECT_FALSE(lrc.Cuts.LineBytes);
  // The table has one entry more than there are lines.
  EXPECT_EQ(LineTable(lrc.Lyric, 1000).size(), kMaxLyricLines + 1);
  EXPECT_NE(lrc.Lyric.back(), '\n');
  EXPECT_EQ(LyricCutMessage(lrc.Cuts), "Lyric shortened: only the first 255 lines kept.");

  lrc = ReadLrc("[00:00.00]" + std::string(400, 'x') + "\n[00:01.00]next", 100, Ansi());
  EXPECT_TRUE(lrc.Cuts.LineBytes);
  // The line limit is 253 bytes and the time code counts towards it: 4 + 249. The line after a cut
  // one is kept.
  EXPECT_EQ(lrc.Lyric, "{00}" + std::string(249, 'x') + "\r\n{0c}next");

  EXPECT_FALSE(ReadLrc("[00:00.00]a\n", 100, Ansi()).Cuts.Any());
  std::string exact;
  for (size_t i = 0; i < kMaxLyricLines; ++i) exact += "line\r\n";
  EXPECT_FALSE(FitLyricToLimits(&exact, Ansi()).Any());  // the empty 256th line is no loss
}

// Files made to cost time and memory: the lyric comes out as the limits say.
TEST(Lrc, HostileFilesStayWithinTheLimits) {
  // Every stamp repeats the line, so copying it in full before cutting would take 5000 * 200000
  // bytes, about 1 GB. The limits have to apply while the lyric is being built.
  std::string stampedOften;
  for (int i = 0; i < 5000; ++i) stampedOften += "[00:01.00]";
  stampedOften += std::string(200000, 'x');
  LrcLyric lrc = ReadLrc(stampedOften, 100, Ansi());
  EXPECT_TRUE(lrc.Cuts.LineBytes);
  EXPECT_TRUE(lrc.Cuts.TotalBytes);
  // As many whole lines of 253 bytes and their line ends as 8191 bytes hold.
  EXPECT_EQ(LineTable(lrc.Lyric, 1000).size(), 32u + 1);
  EXPECT_EQ(lrc.Lyric.substr(0, 260), "{0c}" + std::string(249, 'x') + "\r\n{0c}x");
  EXPECT_LE(lrc.Lyric.size(), kMaxLyricText);

  // Each "<" might open a word stamp, so looking for its ">" anew each time would take time that
  // grows with the square of the line's length.
  lrc = ReadLrc("[00:01.00]" + std::string(1000000, '<') + "\n[00:02.00]<00:03.00>word <00:04.00>next", 100,
                Ansi());
  EXPECT_TRUE(lrc.Cuts.LineBytes);
  // The second line starts with a word stamp of its own, but the line stamp holds there: 2 seconds
  // is "1E", and the 3 seconds are dropped.
  EXPECT_EQ(lrc.Lyric, "{0c}" + std::string(249, '<') + "\r\n{1E}word {2T}next");

  std::string manyLines;
  for (int i = 0; i < 60000; ++i) manyLines += "[00:0" + std::to_string(i % 10) + ".00]" + std::string(10, 'a') + "\n";
  lrc = ReadLrc(manyLines, 100, Ansi());
  EXPECT_TRUE(lrc.Cuts.Lines);
  // Lines are sorted by time before the limit applies, and 6000 of them are stamped 0, so the
  // start is made of those.
  EXPECT_EQ(lrc.Lyric.substr(0, 16), "{00}aaaaaaaaaa\r\n");
}

TEST(Lrc, CutsKeepDoubleBytePairsAndTimeCodesWhole) {
  TableCodePage doubleByte({{u'\u65E5', "\x93\xFA"}});
  std::string line = "ab";
  for (int i = 0; i < 200; ++i) line += "\x93\xFA";
  std::string lyric = line + "\r\nnext";
  EXPECT_TRUE(FitLyricToLimits(&lyric, doubleByte).LineBytes);
  // Byte 253 would be the first half of a pair, since pairs start at even offsets here, so the
  // line ends at 252.
  EXPECT_EQ(lyric, line.substr(0, 252) + "\r\nnext");

  // One byte is left on the line, and a cut there would leave a lone "{"; the whole code goes
  // instead.
  lyric = std::string(252, 'x') + "{AB}tail";
  FitLyricToLimits(&lyric, Ansi());
  EXPECT_EQ(lyric, std::string(252, 'x'));

  std::string big;
  for (int i = 0; i < 100; ++i) big += std::string(99, 'w') + "\r\n";
  LyricCuts cuts = FitLyricToLimits(&big, Ansi());
  EXPECT_TRUE(cuts.TotalBytes);
  EXPECT_LE(big.size(), kMaxLyricText);
  // Each line is 99 bytes plus 2 for its end, and the last one kept has lost its line end, hence
  // the remainder of 99.
  EXPECT_EQ(big.size() % 101, 99u);  // whole lines only
}

// Seconds of each line stamp of an LRC text.
std::vector<double> StampSeconds(const std::string& lrc) {
  std::vector<double> seconds;
  size_t at = 0;
  while ((at = lrc.find('[', at)) != std::string::npos) {
    int m = 0, s = 0, ms = 0;
    // All three parts must match, so tags such as "[ti:...]" are passed over. The last part is
    // read as whole milliseconds, which fits the three digits that WriteLrc puts out.
    if (std::sscanf(lrc.c_str() + at, "[%d:%d.%d]", &m, &s, &ms) == 3) seconds.push_back(m * 60 + s + ms / 1000.0);
    ++at;
  }
  return seconds;
}

TEST(Lrc, RoundTripStaysWithinOneTimeCodeStep) {
  // The fixed seed gives the same stamps on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (double length : {1.7, 37.3, 185.23, 3599.9}) {
    std::vector<double> original;
    std::string lrc;
    for (int i = 0; i < 40; ++i) {
      int ms = static_cast<int>(random() % static_cast<unsigned>(length * 1000));
      original.push_back(ms / 1000.0);
    }
    // ReadLrc puts lines in time order, so the originals must be sorted for the comparison by
    // index to pair the right ones.
    std::sort(original.begin(), original.end());
    for (double t : original) {
      char stamp[32];
      // Adding 0.5 keeps a product such as 1000.9999 from being cut down to the millisecond
      // before.
      int ms = static_cast<int>(t * 1000 + 0.5);
      std::snprintf(stamp, sizeof stamp, "[%02d:%02d.%03d]", ms / 60000, ms / 1000 % 60, ms % 1000);
      lrc += std::string(stamp) + "words\r\n";
    }
    std::string lyric = ReadLrc(lrc, length, Ansi()).Lyric;
    std::string back = WriteLrc(lyric, length);
    std::vector<double> again = StampSeconds(back);
    ASSERT_EQ(again.size(), original.size()) << length;
    double step = length / kTimeCodeSteps;
    for (size_t i = 0; i < original.size(); ++i) {
      EXPECT_LE(std::abs(again[i] - original[i]), step + 1e-9) << length << " line " << i;
    }
    // Where a step is at least a millisecond, the written stamps read back as the same codes.
    if (step >= 0.001) {
      EXPECT_EQ(ReadLrc(back, length, Ansi()).Lyric, lyric) << length;
    }
  }
}

TEST(Lrc, ExportsEnhancedLrc) {
  LrcHeader header{"T", "A", ""};
  // "Xz" is 33 * 62 + 61 = 2107 of 3844 steps, or 54.813 of 100 seconds. The line without a code
  // takes the stamp of the line before it, not that of the later word in it. The empty album gets
  // no tag, and the final line end adds no empty line.
  EXPECT_EQ(WriteLrc("{00}first\r\n{V0}sec{Xz}ond\r\nno code\r\n", 100, header),
            "[ti:T]\r\n[ar:A]\r\n"
            "[00:00.000]first\r\n"
            "[00:50.000]sec<00:54.813>ond\r\n"
            "[00:50.000]no code\r\n");
  // Text in front of a line's first code takes that code's time, as there is no earlier one to
  // use.
  EXPECT_EQ(WriteLrc("x{V0}y", 100), "[00:50.000]x<00:50.000>y\r\n");
}

TEST(Lrc, SynchronisedFramesBecomeTimeCodes) {
  std::vector<SyncedText> lines = {{0, "first"}, {1500, "second"}};
  LyricCuts cuts;
  EXPECT_EQ(SyncedLyricToText(lines, 0.001, 3, Ansi(), &cuts), "{00}first\r\n{V0}second");
  EXPECT_EQ(SyncedLyricPlainText(lines), "first\r\nsecond");
  // Entries with their own line breaks are words; stamps in MPEG frames.
  std::vector<SyncedText> words = {{10, "\nw\xE9"}, {20, "rd"}, {40, "\n{x}"}};
  // Stamp 10 is 0.26 seconds, one hundredth of 26, hence "0c". The first entry begins with a line
  // break, which leaves an empty line at the top.
  EXPECT_EQ(SyncedLyricToText(words, 0.026, 26, Ansi(), &cuts), "\r\n{0c}w\xE9{1E}rd\r\n{2T}(x)");
  EXPECT_EQ(SyncedLyricToText(words, 0.026, 0, Ansi(), &cuts), "");
}

class LoadedSongLyric : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(MELODECK_TEST_TMP_DIR) / "lrc" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  std::string Make(const std::string& name, const std::string& bytes) {
    std::string path = (dir_ / name).string();
    // Binary mode keeps "\n" as one byte on Windows, and the temporary stream is closed at the end
    // of the statement, so the file is complete before a test reads it.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  fs::path dir_;
};

TEST_F(LoadedSongLyric, LyricOrder) {
  using namespace tagbuild;
  std::string sylt = Text(0, std::string("eng\x02\x01\0", 6)) + std::string("one\0", 4) + Be32(0) +
                     std::string("two\0", 4) + Be32(5000);
  std::string uslt = Text(0, std::string("eng\0plain words", 15));
  std::string lrc = "[ti:Lrc title]\n[ar:Lrc artist]\n[00:05.00]from lrc\n";

  // The file's own lyric block wins over everything.
  std::string own = "{00}own";
  // The song carries a SYLT frame and gets an .lrc beside it as well, so that its own block has
  // something to win over.
  std::string path = Make("block.mp3", Tag(3, Frame(3, "SYLT", sylt)) + Audio(300) + std::string(128, '\0') + own +
                                           V1Tag("Block", "", static_cast<int>(own.size())));
  Make("block.lrc", lrc);
  tagMusicInformation song;
  ASSERT_EQ(ReadInformation(song, path), 1);
  CompleteLoadedSong(song, 10, Ansi());
  EXPECT_EQ(song.LyricText, own);

  // Then SYLT, timed by the song's length.
  path = Make("sylt.mp3", Tag(3, Frame(3, "USLT", uslt) + Frame(3, "SYLT", sylt)) + Audio(300));
  Make("sylt.lrc", lrc);
  ASSERT_EQ(ReadInformation(song, path), 1);
  EXPECT_EQ(song.LyricText, "one\r\ntwo");  // plain until the length is known
  CompleteLoadedSong(song, 10, Ansi());
  // The second stamp is 5000 ms, half of the 10 seconds.
  EXPECT_EQ(song.LyricText, "{00}one\r\n{V0}two");

  // Then USLT as it stands.
  path = Make("uslt.mp3", Tag(3, Frame(3, "USLT", uslt)) + Audio(300));
  Make("uslt.lrc", lrc);
  ASSERT_EQ(ReadInformation(song, path), 1);
  CompleteLoadedSong(song, 10, Ansi());
  EXPECT_EQ(song.LyricText, "plain words");

  // Then the .lrc beside the song, for any kind of song; its tags fill what is missing.
  for (const char* name : {"bare.mp3", "bare.wav"}) {
    path = Make(name, Audio(300));
    Make(fs::path(name).replace_extension(".lrc").string(), lrc);
    ASSERT_EQ(ReadInformation(song, path), 1);
    CompleteLoadedSong(song, 10, Ansi());
    EXPECT_EQ(song.LyricText, "{V0}from lrc") << name;
    EXPECT_EQ(song.Title, "Lrc title") << name;
    EXPECT_EQ(song.Artist, "Lrc artist") << name;
  }
  // Without a length nothing can be timed.
  path = Make("nolength.mp3", Audio(300));
  Make("nolength.lrc", lrc);
  ASSERT_EQ(ReadInformation(song, path), 1);
  CompleteLoadedSong(song, 0, Ansi());
  EXPECT_EQ(song.LyricText, "");
  EXPECT_EQ(LrcPathBeside("C:\\a.b\\song.mp3"), "C:\\a.b\\song.lrc");
  EXPECT_EQ(LrcPathBeside("C:\\a.b\\song"), "C:\\a.b\\song.lrc");
}

TEST_F(LoadedSongLyric, ImportAndExportFiles) {
  tagMusicInformation song;
  song.Title = "Song";
  song.Artist = "Band";
  song.FileName = "song.mp3";
  song.LyricText = "{00}one\r\n{V0}two";
  std::string path = (dir_ / "out.lrc").string();
  ASSERT_EQ(WriteOutcome::kWritten, ExportLrcFile(path, song, 10));
  // The length must be the one used for the export, because the stamps turn back into the same
  // codes only for that length.
  std::optional<LrcLyric> back = ImportLrcFile(path, 10, Ansi());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->Lyric, song.LyricText);
  EXPECT_EQ(back->Title, "Song");
  EXPECT_EQ(back->Artist, "Band");
  EXPECT_FALSE(ImportLrcFile((dir_ / "missing.lrc").string(), 10, Ansi()).has_value());
  // The parent folder does not exist, so the copy cannot be created.
  EXPECT_EQ(WriteOutcome::kWriteFailed, ExportLrcFile((dir_ / "no such folder" / "x.lrc").string(), song, 10));
}

}  // namespace
}  // namespace melodeck
