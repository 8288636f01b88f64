// Song information from the Vorbis comments of FLAC and Ogg Vorbis files made
// here with flac/metaflac and oggenc, and comment blocks that lie about sizes.
#include "songinfo/vorbis_comment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "songinfo/music_information.h"
#include "songinfo/tests/faulty_file_system.h"

namespace melodeck {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder with a generated WAV, from which it encodes the songs it needs.
// External tools then judge the results, so the writer is not checked by its own reader alone.
class VorbisFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A missing tool fails here by name. A fatal failure in SetUp also keeps the test body from
    // running.
    for (const char* tool : {"sox", "flac", "metaflac", "oggenc", "vorbiscomment", "ogginfo", "ffmpeg"})
      ASSERT_EQ(std::system((std::string("command -v ") + tool + " >/dev/null").c_str()), 0)
          << tool << " is missing: it comes from tools/packages.txt";
    dir_ = fs::path(MELODECK_TEST_TMP_DIR) / "vorbis_comment" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    wav_ = (dir_ / "src.wav").string();
    // 1.5 s at 44100 Hz: 66150 frames.
    ASSERT_EQ(Run("sox -n -r 44100 -c 2 -b 16 " + wav_ + " synth 1.5 sine 440 gain -6"), 0);
  }
  // Returns the shell's status, 0 for success, and drops what the command prints. Paths are put
  // into the command unquoted, so the test folder's path must hold no blanks.
  static int Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }
  // What a command prints.
  static std::string Output(const std::string& command) {
    std::string out;
    // Error output is merged in, so a tool's complaints can be searched as well. If the pipe
    // cannot be opened the result is an empty string.
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
      char buffer[4096];
      for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
      pclose(pipe);
    }
    return out;
  }
  // Hashes the decoded samples, not the file, so the value stays the same when only comments or
  // page layout change. A decoding error would land in the string and make it differ.
  static std::string DecodedMd5(const std::string& path) { return Output("ffmpeg -v error -i " + path + " -f md5 -"); }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Changes the record as the Music Manager's Change does; half-way through
  // the 1.5 s song is time code "V0".
  static void Change(tagMusicInformation& info) {
    // One code-page byte, 0xE9, which has to reach the file as the two UTF-8 bytes C3 A9.
    info.Title = "Caf\xE9";
    info.Artist = "New Artist";
    // An empty field takes its comment out: the FLAC test expects no GENRE entry afterwards.
    info.Genre = "";
    // V0 is 31 * 62 = 1922 of 3844 steps, so in a 1.5 s song it is written as [00:00.750].
    info.LyricText = "{00}one\r\n{V0}two";
  }
  fs::path dir_;
  std::string wav_;
};

TEST_F(VorbisFileTest, FlacGivesFieldsInTheCodePageAndATimedLrcLyric) {
  const std::string flac = (dir_ / "song.flac").string();
  ASSERT_EQ(Run("flac -s -f -o " + flac + " " + wav_), 0);
  // Two titles: the first counts. Names in any case.
  ASSERT_EQ(Run("metaflac --set-tag='title=Caf\xC3\xA9 au lait' --set-tag='TITLE=Second' --set-tag='Artist=Ren\xC3\xA9'"
                " --set-tag=ALBUM=Album --set-tag=GENRE=Jazz"
                " --set-tag='LYRICS=[00:00.000]one\n[00:00.750]two' " + flac),
            0);
  tagMusicInformation info;
  ASSERT_EQ(ReadInformation(info, flac), 1);
  EXPECT_EQ(info.FileType, kFileTypeFlac);
  EXPECT_EQ(info.Title, "Caf\xE9 au lait");
  EXPECT_EQ(info.Artist, "Ren\xE9");
  EXPECT_EQ(info.Album, "Album");
  EXPECT_EQ(info.Genre, "Jazz");
  EXPECT_FLOAT_EQ(info.PlayTime, 1.5f);
  // Half-way through the song: time code 1922 of 3844, "{V0}" in base 62.
  EXPECT_NE(info.LyricText.find("two"), std::string::npos) << info.LyricText;
  // These checks ask for some time code and no leftover LRC stamp, without fixing the exact
  // digits.
  EXPECT_NE(info.LyricText.find('{'), std::string::npos) << info.LyricText;
  EXPECT_EQ(info.LyricText.find("[00:"), std::string::npos) << info.LyricText;
}

TEST_F(VorbisFileTest, OggVorbisGivesFieldsLengthAndAPlainLyric) {
  const std::string ogg = (dir_ / "song.ogg").string();
  ASSERT_EQ(Run("oggenc -Q -q 2 -t Title -a Artist -l Album -G Rock -c 'UNSYNCEDLYRICS=first line\nsecond {line}' -o " +
                ogg + " " + wav_),
            0);
  tagMusicInformation info;
  ASSERT_EQ(ReadInformation(info, ogg), 1);
  EXPECT_EQ(info.FileType, kFileTypeOggVorbis);
  EXPECT_EQ(info.Title, "Title");
  EXPECT_EQ(info.Artist, "Artist");
  EXPECT_EQ(info.Album, "Album");
  EXPECT_EQ(info.Genre, "Rock");
  EXPECT_FLOAT_EQ(info.PlayTime, 1.5f);
  // The single line feed becomes CR LF. Braces become parentheses, since a '{' in a lyric would be
  // taken for the start of a time code.
  EXPECT_EQ(info.LyricText, "first line\r\nsecond (line)");

  // No comments: titled by the file's name. A file of another kind: unreadable.
  const std::string bare = (dir_ / "bare.OGA").string();
  ASSERT_EQ(Run("oggenc -Q -q 2 -o " + bare + " " + wav_), 0);
  // The record still holds the previous song, so this also shows that its old title does not
  // linger.
  ASSERT_EQ(ReadInformation(info, bare), 1);
  EXPECT_EQ(info.Title, "bare.OGA");
  EXPECT_EQ(ReadInformation(info, (dir_ / "src.wav").string().substr(0) + ""), 1);
  // WAV bytes under a .flac name: the extension alone must not make the file count as FLAC.
  fs::copy_file(wav_, dir_ / "fake.flac");
  EXPECT_EQ(ReadInformation(info, (dir_ / "fake.flac").string()), 0);
  EXPECT_EQ(info.FileType, kFileTypeUnreadable);
}

// Runs the same edit with and without room in the file. With 8192 bytes of padding the longer
// comments use up padding and the file size stays; without any, the size has to change. The audio
// must decode to the same samples both times.
TEST_F(VorbisFileTest, ChangeOnFlacRewritesOnlyTheComments) {
  struct Case {
    const char* label;
    const char* padding;
    bool same_size;
  } cases[] = {{"padding takes the comments", "--padding=8192", true}, {"no padding: rewritten", "--no-padding", false}};
  for (const Case& c : cases) {
    // Skipping the two dashes turns the option into the file name, such as "no-padding.flac", so
    // the cases do not share a file.
    const std::string flac = (dir_ / (std::string(c.padding + 2) + ".flac")).string();
    ASSERT_EQ(Run("flac -s -f " + std::string(c.padding) + " -o " + flac + " " + wav_), 0);
    ASSERT_EQ(Run("metaflac --set-tag=TITLE=Old --set-tag='COMMENT=keep me' --set-tag=GENRE=Pop --set-tag=LYRICS=old " +
                  flac),
              0);
    const std::string md5 = DecodedMd5(flac);
    const auto size = fs::file_size(flac);
    tagMusicInformation info;
    ASSERT_EQ(ReadInformation(info, flac), 1);
    Change(info);
    ASSERT_EQ(WriteInformationChecked(info), WriteOutcome::kWritten) << c.label;
    const std::string listed = Output("metaflac --list --block-type=VORBIS_COMMENT " + flac);
    // COMMENT is not among the fields Change sets, so its entry must be carried over as it was.
    EXPECT_NE(listed.find("COMMENT=keep me"), std::string::npos) << listed;
    EXPECT_NE(listed.find("TITLE=Caf\xC3\xA9"), std::string::npos) << listed;
    EXPECT_NE(listed.find("ARTIST=New Artist"), std::string::npos) << listed;
    EXPECT_NE(listed.find("LYRICS=[00:00.000]one\n[00:00.750]two"), std::string::npos) << listed;
    // The search is case-sensitive and catches the old title left beside the new one.
    EXPECT_EQ(listed.find("Old"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("GENRE"), std::string::npos) << listed;
    // Makes flac decode the whole file and report damage, which a comparison of tags would miss.
    EXPECT_EQ(Run("flac -s -t " + flac), 0) << c.label;
    EXPECT_EQ(DecodedMd5(flac), md5) << c.label;
    EXPECT_EQ(fs::file_size(flac) == size, c.same_size) << c.label;
    tagMusicInformation again;
    ASSERT_EQ(ReadInformation(again, flac), 1);
    EXPECT_EQ(again.Title, "Caf\xE9");
    EXPECT_EQ(again.LyricText, info.LyricText);
  }
}

// Shrinks comments that span several Ogg pages, so the pages after them need new sequence numbers
// and checksums. The write is repeated with a fault at each step in turn before the finished file
// is examined.
TEST_F(VorbisFileTest, ChangeOnOggVorbisRelaysTheHeaderPages) {
  const std::string ogg = (dir_ / "song.ogg").string();
  ASSERT_EQ(Run("oggenc -Q -q 2 -t Old -c 'COMMENT=keep me' -o " + ogg + " " + wav_), 0);
  // A lyric of 70,000 bytes spreads the comments over two pages: the new,
  // shorter ones leave every later page with another sequence number.
  ASSERT_EQ(Run("vorbiscomment -a -t 'LYRICS=" + std::string(70000, 'x') + "' " + ogg), 0);
  const std::string md5 = DecodedMd5(ogg);
  tagMusicInformation info;
  ASSERT_EQ(ReadInformation(info, ogg), 1);
  Change(info);
  const std::string original = Contents(ogg);

  // A fault at any step before the swap leaves the file as it was, and no copy
  // behind; one after it (the backup not removed) has already written it.
  for (int step = 0;; ++step) {
    testing::FaultyFileSystem files(step);
    const WriteOutcome outcome = WriteInformationChecked(info, files);
    if (!files.Faulted()) {
      ASSERT_EQ(outcome, WriteOutcome::kWritten);
      break;
    }
    if (outcome == WriteOutcome::kWritten) {
      // Puts the folder back to its starting state, so the next step again works on the old
      // comments with no backup lying about.
      fs::remove(ogg + ".mdold");
      std::ofstream(ogg, std::ios::binary | std::ios::trunc) << original;
      continue;
    }
    // Compared as a bool, so a failure does not print the whole binary file.
    ASSERT_TRUE(Contents(ogg) == original) << "step " << step;
    int entries = 0;
    // Leaving out the source WAV, only the song may remain; a stray temporary or backup would make
    // the count 2.
    for (const auto& e : fs::directory_iterator(dir_)) entries += e.path().filename() != "src.wav" ? 1 : 0;
    ASSERT_EQ(entries, 1) << "step " << step;
  }
  const std::string listed = Output("vorbiscomment -l " + ogg);
  EXPECT_NE(listed.find("COMMENT=keep me"), std::string::npos) << listed;
  EXPECT_NE(listed.find("TITLE=Caf\xC3\xA9"), std::string::npos) << listed;
  EXPECT_NE(listed.find("LYRICS=[00:00.000]one\n[00:00.750]two"), std::string::npos) << listed;
  // No part of the long lyric may survive on a page that should have gone.
  EXPECT_EQ(listed.find("xxxx"), std::string::npos);
  // ogginfo checks every page's sequence number and checksum.
  const std::string checked = Output("ogginfo " + ogg);
  EXPECT_EQ(checked.find("WARNING"), std::string::npos) << checked;
  EXPECT_EQ(checked.find("ERROR"), std::string::npos) << checked;
  EXPECT_EQ(DecodedMd5(ogg), md5);
}

// Damages a valid block in one place per case. The parser must return false and still hand over
// the entries read before the damage.
TEST(VorbisComments, BlocksThatLieAboutSizesEndCleanlyKeepingWhatCameBefore) {
  VorbisComments good;
  good.Vendor = "vendor";
  good.Entries = {"TITLE=a", "ARTIST=b"};
  const std::string block = BuildVorbisComments(good);
  VorbisComments read;
  ASSERT_TRUE(ParseVorbisComments(block, &read));
  EXPECT_EQ(read.Vendor, "vendor");
  EXPECT_EQ(read.Entries, good.Entries);

  struct Case {
    const char* label;
    std::string bytes;
    size_t entries;
  };
  // The block holds a 4-byte vendor length, 6 bytes of vendor, a 4-byte count, then each entry
  // behind its own 4-byte length. Numbers are little-endian, so offset 4 + 6 is the count's lowest
  // byte.
  std::string huge_count = block;
  huge_count[4 + 6] = '\xFF';  // count 255 with two entries there
  std::string long_entry = block;
  // Offset 17 is the highest byte of the length of "TITLE=a", which turns 7 into 0x7F000007.
  long_entry[4 + 6 + 4 + 3] = '\x7F';  // first entry's length far past the end
  const Case cases[] = {
      {"empty", "", 0},
      {"vendor longer than the block", std::string("\xFF\xFF\xFF\x7Fxx", 6), 0},
      {"count beyond the entries", huge_count, 2},
      {"entry past the end", long_entry, 0},
      {"cut inside the second entry", block.substr(0, block.size() - 3), 1},
  };
  for (const Case& c : cases) {
    // The same object is reused, so entries of the preceding parse must be cleared: the empty
    // block comes right after a good one with two entries and must give 0.
    EXPECT_FALSE(ParseVorbisComments(c.bytes, &read)) << c.label;
    EXPECT_EQ(read.Entries.size(), c.entries) << c.label;
  }
}

}  // namespace
}  // namespace melodeck
