/*
 * Checks the Windows path rules for songs and playlists on paths that need not exist.
 * MakeRelativePath shortens a song's path against the playlist that names it, and
 * ExpandPlaylistPath brings it back to a full path. IsSafeSongPath turns away device names and
 * overlong paths, and the last test tells songs from playlists by extension.
 */
#include "library/win_path.h"

#include <gtest/gtest.h>

namespace melodeck {
namespace {

// The directory of a file in the root keeps its backslash, since "C:" alone would mean the current
// directory of that drive.
TEST(WinPath, DrivesAndDirectories) {
  EXPECT_EQ(ExtractFileDrive("C:\\Music\\a.mp3"), "C:");
  EXPECT_EQ(ExtractFileDrive("\\\\server\\share\\dir\\a.mp3"), "\\\\server\\share");
  EXPECT_EQ(ExtractFileDrive("\\rooted\\a.mp3"), "");
  EXPECT_EQ(ExtractFileDir("C:\\Music\\a.mp3"), "C:\\Music");
  EXPECT_EQ(ExtractFileDir("C:\\a.mp3"), "C:\\");
  EXPECT_EQ(ExtractFileDir("a.mp3"), "");
  EXPECT_EQ(ExtractFilePath("C:\\Music\\a.mp3"), "C:\\Music\\");
  EXPECT_EQ(IncludeTrailingBackslash("C:\\Music"), "C:\\Music\\");
  EXPECT_EQ(IncludeTrailingBackslash("C:\\"), "C:\\");
}

// Folders are compared whole and without case: MusicBox is not inside Music, so the way leads up
// one folder first. Another drive or share has no relative way, and the path stays full.
TEST(WinPath, RelativeToThePlaylist) {
  struct Case { const char* song; const char* playlist; const char* relative; };
  const Case cases[] = {
      {"C:\\Music\\a.mp3", "C:\\Music\\list.pla", "a.mp3"},
      {"C:\\Music\\Rock\\a.mp3", "C:\\Music\\list.pla", "Rock\\a.mp3"},
      {"c:\\MUSIC\\rock\\a.mp3", "C:\\Music\\list.pla", "rock\\a.mp3"},
      {"C:\\Music\\a.mp3", "C:\\Lists\\Mine\\list.pla", "..\\..\\Music\\a.mp3"},
      {"C:\\Music\\Pop\\a.mp3", "C:\\Music\\Rock\\list.pla", "..\\Pop\\a.mp3"},
      {"D:\\Music\\a.mp3", "C:\\Music\\list.pla", "D:\\Music\\a.mp3"},
      {"d:\\a.mp3", "D:\\list.m3u", "a.mp3"},
      {"\\\\srv\\share\\x\\a.mp3", "\\\\srv\\share\\list.pla", "x\\a.mp3"},
      {"\\\\srv\\other\\a.mp3", "\\\\srv\\share\\list.pla", "\\\\srv\\other\\a.mp3"},
      {"C:\\MusicBox\\a.mp3", "C:\\Music\\list.pla", "..\\MusicBox\\a.mp3"},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeRelativePath(c.song, c.playlist), c.relative) << c.song;
}

// Steps up stop at the root, which is the share for a network path: three of them from C:\Music
// still give C:\a.mp3. A leading backslash takes the base's drive, and slashes become backslashes.
TEST(WinPath, ExpandsAgainstTheDirectory) {
  struct Case { const char* name; const char* base; const char* full; };
  const Case cases[] = {
      {"a.mp3", "C:\\Music", "C:\\Music\\a.mp3"},
      {"..\\Pop\\a.mp3", "C:\\Music\\Rock", "C:\\Music\\Pop\\a.mp3"},
      {"..\\..\\..\\a.mp3", "C:\\Music", "C:\\a.mp3"},
      {".\\x/y.mp3", "C:\\", "C:\\x\\y.mp3"},
      {"D:\\b.mp3", "C:\\Music", "D:\\b.mp3"},
      {"\\top.mp3", "C:\\Music", "C:\\top.mp3"},
      {"\\\\srv\\share\\a.mp3", "C:\\Music", "\\\\srv\\share\\a.mp3"},
      {"..\\a.mp3", "\\\\srv\\share\\dir", "\\\\srv\\share\\a.mp3"},
      {"sub\\a.mp3", "/tmp/lists", "\\tmp\\lists\\sub\\a.mp3"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandPlaylistPath(c.name, c.base), c.full) << c.name;
}

// C:\b.sh becomes ..\..\b.sh on the way, while the song on E: keeps its full path.
TEST(WinPath, RelativePathsRoundTrip) {
  for (const char* song : {"C:\\Music\\Rock\\a.mp3", "C:\\b.sh", "E:\\x\\y\\z.wav", "C:\\Lists\\Mine\\c.vqf"}) {
    const char* playlist = "C:\\Lists\\Mine\\list.pla";
    EXPECT_EQ(ExpandPlaylistPath(MakeRelativePath(song, playlist), "C:\\Lists\\Mine"), song);
  }
}

// A device name counts as a folder and before an extension, with a space after it too; com10 and
// Console merely begin like one. A colon is refused anywhere but after the drive letter.
TEST(WinPath, DeviceNamesAndOverlongPathsAreRefused) {
  for (const char* bad : {"\\\\.\\COM1", "\\\\?\\C:\\a.mp3", "C:\\Music\\CON", "C:\\nul.mp3", "C:\\Music\\com3.mp3",
                          "C:\\LPT1\\a.mp3", "C:\\aux .mp3", "C:\\conin$", "C:\\a\tb.mp3", "",
                          "C:\\a.mp3:stream", "C:\\x\\D:y.mp3", "C:\\what?.mp3", "C:\\a|b.mp3"}) {
    EXPECT_FALSE(IsSafeSongPath(bad)) << bad;
  }
  for (const char* good : {"C:\\Music\\a.mp3", "\\\\srv\\share\\a.mp3", "C:\\Console.mp3", "C:\\com10.mp3",
                           "C:\\nulls\\a.mp3", "\\tmp\\x.sh"}) {
    EXPECT_TRUE(IsSafeSongPath(good)) << good;
  }
  EXPECT_TRUE(IsSafeSongPath("C:\\" + std::string(252, 'a') + ".mp3"));  // 259 characters
  // 3 + 253 + 4 makes 260 characters, one too many.
  EXPECT_FALSE(IsSafeSongPath("C:\\" + std::string(253, 'a') + ".mp3"));
}

TEST(WinPath, SongAndPlaylistNames) {
  // By the extension after the last dot of the name: five letters count as three do.
  for (const char* song : {"a.mp3", "A.MP2", "x.Wav", "y.vqf", "z.sh", "C:\\d\\e.SH", ".mp3", "a.b.mp3", "x.FLAC",
                           "x.flac", "C:\\m.v2\\s.Ogg", "t.oga"})
    EXPECT_TRUE(IsSongFile(song)) << song;
  for (const char* other : {"a.mp4", "sh", "a.pla", "a.shx", "a.m3u", "aflac", "a.flacx", "a.ogg.txt",
                            "C:\\d.mp3\\file", "d.flac/", "mp3", ""})
    EXPECT_FALSE(IsSongFile(other)) << other;
  EXPECT_EQ(FileExtension("C:\\a.b\\Song.FlAc"), "FLAC");
  EXPECT_EQ(FileExtension("C:\\a.b\\Song"), "");
  EXPECT_TRUE(IsPlaylistFile("x.PLA"));
  EXPECT_TRUE(IsPlaylistFile("x.m3u"));
  EXPECT_TRUE(IsPlaylistFile("x.m3u8"));
  // m3u8 is taken as an extension of its own, not as m3u with any last character.
  EXPECT_FALSE(IsPlaylistFile("x.m3u9"));
}

}  // namespace
}  // namespace melodeck
