/*
 * Pins down the text rules of the command line: cutting off the program name, the configuration
 * switch, the version stamp, the enclosing quotes and the file endings. The cases are mostly
 * tables of input and expected result, and a failing row prints its input. Quote removal and
 * classification are also run one after the other, as the program does at start-up.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

namespace melodeck::shell {
namespace {

// Blanks between the program name and the tail go, while those at the end stay. An opening quote
// without a partner takes the whole line as the program name, which leaves an empty tail.
TEST(CommandLineTail, KeepsWhatFollowsTheProgramNameUnchanged) {
  struct Case {
    const char* full;
    const char* tail;
  } cases[] = {
      {"MELODECK.EXE", ""},
      {"MELODECK.EXE C:\\MUSIC\\A.MP3", "C:\\MUSIC\\A.MP3"},
      {"\"C:\\Program Files\\Melodeck\\MELODECK.EXE\" /c", "/c"},
      {"\"C:\\Program Files\\Melodeck\\MELODECK.EXE\"", ""},
      {"MELODECK.EXE   \"C:\\My Music\\A.MP3\"  ", "\"C:\\My Music\\A.MP3\"  "},
      {"MELODECK.EXE\t/C x", "/C x"},
      {"\"C:\\unterminated quote", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.tail, CommandLineTail(c.full)) << c.full;
}

// Nothing is trimmed: one leading blank or any further text turns the switch off.
TEST(CommandLineSwitch, OnlyTheWholeLineSlashCAsksForConfiguration) {
  EXPECT_TRUE(AsksForConfiguration("/C"));
  EXPECT_TRUE(AsksForConfiguration("/c"));
  EXPECT_FALSE(AsksForConfiguration("/C x"));
  EXPECT_FALSE(AsksForConfiguration(" /C"));
  EXPECT_FALSE(AsksForConfiguration(""));
}

// Case is ignored but length is not, so a trailing blank makes the stamp foreign.
TEST(VersionStamp, ComparedAfterUpperCasing) {
  EXPECT_TRUE(IsCurrentVersionStamp("1.0BETA"));
  EXPECT_TRUE(IsCurrentVersionStamp("1.0beta"));
  EXPECT_FALSE(IsCurrentVersionStamp(""));
  EXPECT_FALSE(IsCurrentVersionStamp("0.9BETA"));
  EXPECT_FALSE(IsCurrentVersionStamp("1.0BETA "));
}

// Quotes come off only as a pair: a single quote character is no pair and stays, and a doubled
// pair loses just its outer one.
TEST(CommandLineFile, OneEnclosingPairOfQuotesComesOff) {
  struct Case {
    const char* line;
    const char* name;
  } cases[] = {
      {"\"C:\\My Music\\song.mp3\"", "C:\\My Music\\song.mp3"},
      {"C:\\MUSIC\\A.MP3", "C:\\MUSIC\\A.MP3"},
      {"\"C:\\MUSIC\\A.MP3", "\"C:\\MUSIC\\A.MP3"},
      {"C:\\MUSIC\\A.MP3\"", "C:\\MUSIC\\A.MP3\""},
      {"\"\"A.MP3\"\"", "\"A.MP3\""},
      {"\"\"", ""},
      {"\"", "\""},
      {"", ""},
      {"\"/C\"", "/C"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.name, CommandLineFileName(c.line)) << c.line;
  EXPECT_EQ(CommandLineFile::kSong, ClassifyCommandLineFile(CommandLineFileName("\"C:\\My Music\\song.mp3\"")));
  EXPECT_EQ(CommandLineFile::kPlaylist, ClassifyCommandLineFile(CommandLineFileName("\"D:\\a b\\x.PLA\"")));
  // One pair comes off and leaves "A.MP3" still in quotes; the name then ends in a quote, not in
  // .MP3.
  EXPECT_EQ(CommandLineFile::kNothing, ClassifyCommandLineFile(CommandLineFileName("\"\"A.MP3\"\"")));
}

// The last characters decide, dot included and case ignored: ".sh" alone is a song, "MP3" without
// a dot is nothing, and a trailing blank or quote spoils the match.
TEST(CommandLineFile, EndingDecidesSongPlaylistOrNothing) {
  struct Case {
    const char* name;
    CommandLineFile kind;
  } cases[] = {
      {"C:\\MUSIC\\A.MP3", CommandLineFile::kSong},
      {"c:\\music\\a.mp2", CommandLineFile::kSong},
      {"A.WAV", CommandLineFile::kSong},
      {"A.vqf", CommandLineFile::kSong},
      {"A.SH", CommandLineFile::kSong},
      {".sh", CommandLineFile::kSong},
      {"LIST.PLA", CommandLineFile::kPlaylist},
      {"list.m3u", CommandLineFile::kPlaylist},
      {"C:\\MUSIC\\party.m3u8", CommandLineFile::kPlaylist},
      {"\"C:\\MUSIC\\A.MP3\"", CommandLineFile::kNothing},
      {"/C", CommandLineFile::kNothing},
      {"", CommandLineFile::kNothing},
      {"A.MP3 ", CommandLineFile::kNothing},
      {"C:\\MUSIC\\A.FLAC", CommandLineFile::kSong},
      {"a.ogg", CommandLineFile::kSong},
      {"a.Oga", CommandLineFile::kSong},
      {"a.flac.txt", CommandLineFile::kNothing},
      {"A.OPUS", CommandLineFile::kNothing},
      {"MP3", CommandLineFile::kNothing},
  };
  for (const Case& c : cases) EXPECT_EQ(c.kind, ClassifyCommandLineFile(c.name)) << c.name;
}

}  // namespace
}  // namespace melodeck::shell
