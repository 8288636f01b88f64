/*
 * Checks the pure text side of playlists: PLA and M3U text is parsed from literals, M3U names
 * become Windows paths, rows become text again, and floats are written and read. No file is opened
 * and no list is involved. Expected texts are spelled out byte for byte, so line ends and number
 * forms count, and written PLA text and floats are also read back.
 */
#include "library/playlist_files.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace melodeck {
namespace {

TEST(PlaylistFiles, ReadsPlaLines) {
  PlaReadResult read = ParsePlaText(
      "VERSION 10\r\n"
      "VOLUME 50\r\n"           // before any entry: ignored
      "ADD    a.mp3\r\n"
      "VOLUME 120\r\n"
      "SPEED  98\r\n"
      "  add b.mp3  \r\n"       // lower-case key, blanks around
      "// ADD skipped.mp3\r\n"
      "ADD PLAY\r\n"            // the value PLAY is ignored
      "PLAY c.mp3\r\n"
      "UNKNOWN d.mp3\r\n"
      "ADDnoblank\r\n"
      "\r\n"
      "SPEED 1e3\r\n"
      "ADD lost.mp3");          // no CR LF: lost
  ASSERT_EQ(read.Entries.size(), 3u);
  // Only numbers that do not read are counted; unknown keys, comments, blank lines and the lost
  // tail are not.
  EXPECT_EQ(read.SkippedLines, 0);
  EXPECT_EQ(read.Entries[0].Path, "a.mp3");
  EXPECT_EQ(read.Entries[0].Volume, 120.0f);
  EXPECT_EQ(read.Entries[0].Speed, 98.0f);
  EXPECT_EQ(read.Entries[1].Path, "b.mp3");
  EXPECT_FALSE(read.Entries[1].Volume.has_value());
  EXPECT_EQ(read.Entries[2].Path, "c.mp3");
  // A number belongs to the last entry added, even with ignored lines between: 1e3 comes after
  // UNKNOWN and ADDnoblank and still lands on c.mp3.
  EXPECT_EQ(read.Entries[2].Speed, 1000.0f);
}

TEST(PlaylistFiles, LfOnlyPlaYieldsNothingAndBadNumbersAreSkipped) {
  // PLA lines end at CR LF only, so this text is one unterminated line and is lost.
  EXPECT_TRUE(ParsePlaText("VERSION 10\nADD a.mp3\n").Entries.empty());
  PlaReadResult read =
      ParsePlaText("ADD a.mp3\r\nVOLUME loud\r\nSPEED 90\r\nADD b.mp3\r\nVOLUME 1e400\r\nADD c.mp3\r\n");
  ASSERT_EQ(read.Entries.size(), 3u);
  // "loud" is no number and 1e400 overflows a float. Each costs its own line only, so SPEED 90
  // still reaches a.mp3.
  EXPECT_EQ(read.SkippedLines, 2);
  EXPECT_FALSE(read.Entries[0].Volume.has_value());
  EXPECT_EQ(read.Entries[0].Speed, 90.0f);
  EXPECT_FALSE(read.Entries[1].Volume.has_value());
}

TEST(PlaylistFiles, ReadsM3uLines) {
  std::vector<std::string> names = ParseM3uText("#EXTM3U\na.mp3\r\n\r\n   \n  b c.mp3\r\r\nlast.mp3");
  EXPECT_EQ(names, (std::vector<std::string>{"a.mp3", "b c.mp3", "last.mp3"}));
  int skipped = 0;
  names = ParseM3uText(std::string(256, 'x') + "\r\nok.mp3\r\n" + std::string(255, 'y'), &skipped);
  // The limit is 255 characters: 256 are skipped and counted, 255 are kept.
  EXPECT_EQ(names, (std::vector<std::string>{"ok.mp3", std::string(255, 'y')}));
  EXPECT_EQ(skipped, 1);
}

TEST(PlaylistFiles, M3uNamesAsPaths) {
  struct Case { const char* name; const char* path; };
  // The scheme matches in either case, a host other than localhost gives a UNC path, and a %
  // without two hex digits stays. %C3%A9%E2%82%AC is read as UTF-8 and becomes the Windows-1252
  // bytes E9 and 80.
  for (const Case& c : {Case{"a.mp3", "a.mp3"}, Case{"C:\\x.mp3", "C:\\x.mp3"}, Case{"c:/x.mp3", "c:/x.mp3"},
                        Case{"file:///C:/a%20b/c.mp3", "C:\\a b\\c.mp3"}, Case{"FILE:///c|/x.mp3", "\\c|\\x.mp3"},
                        Case{"file://localhost/C:/x.mp3", "C:\\x.mp3"}, Case{"file:/C:/x.mp3", "C:\\x.mp3"},
                        Case{"file://host/share/x.mp3", "\\\\host\\share\\x.mp3"},
                        Case{"file:///C:/100%25.mp3", "C:\\100%.mp3"}, Case{"file:///C:/50%.mp3", "C:\\50%.mp3"},
                        Case{"file:///C:/%C3%A9%E2%82%AC.mp3", "C:\\\xE9\x80.mp3"}}) {
    std::optional<std::string> path = M3uNameAsPath(c.name, Windows1252Table());
    ASSERT_TRUE(path.has_value()) << c.name;
    EXPECT_EQ(*path, c.path) << c.name;
  }
  for (const char* url : {"http://host/a.mp3", "https://x/y.m3u", "rtsp://s/t", "file://"}) {
    EXPECT_FALSE(M3uNameAsPath(url, Windows1252Table()).has_value()) << url;
  }
}

TEST(PlaylistFiles, WritesPlaAndM3u) {
  EXPECT_EQ(BuildPlaText({}), "VERSION 10\r\n");
  EXPECT_EQ(BuildM3uText({}), "");
  std::vector<PlaylistFileRow> rows = {{"a.mp3", 100, 100}, {"..\\b.sh", 95.5f, 105}};
  EXPECT_EQ(BuildPlaText(rows),
            "VERSION 10\r\nADD    a.mp3\r\nVOLUME 100\r\nSPEED  100\r\nADD    ..\\b.sh\r\nVOLUME 95.5\r\nSPEED  105\r\n");
  // The second argument is the decimal separator, so 95.5 is written as 95,5.
  EXPECT_EQ(BuildPlaText({{"x", 95.5f, 100}}, ','), "VERSION 10\r\nADD    x\r\nVOLUME 95,5\r\nSPEED  100\r\n");
  EXPECT_EQ(BuildM3uText(rows), "a.mp3\r\n..\\b.sh\r\n");
  PlaReadResult back = ParsePlaText(BuildPlaText(rows));
  ASSERT_EQ(back.Entries.size(), 2u);
  EXPECT_EQ(back.Entries[1].Path, "..\\b.sh");
  EXPECT_EQ(back.Entries[1].Volume, 95.5f);
}

TEST(PlaylistFiles, GeneralNumberForm) {
  struct Case { float value; const char* text; };
  // 123456789 is held as the float 123456792; eight digits identify it, and a zero fills the last
  // place.
  for (const Case& c : {Case{100, "100"}, Case{95, "95"}, Case{98.7f, "98.7"}, Case{0.5f, "0.5"}, Case{-3, "-3"},
                        Case{0, "0"}, Case{1e20f, "1E+20"}, Case{0.000001f, "1E-06"}, Case{0.0001f, "0.0001"},
                        Case{123456789.0f, "123456790"}}) {
    EXPECT_EQ(FormatGeneralFloat(c.value), c.text) << c.value;
  }
  struct Parse { const char* text; bool ok; float value; };
  // 3.4028237E+38 lies nearer to 2^128 than to FLT_MAX, so it overflows and is refused instead of
  // being clamped.
  for (const Parse& p : {Parse{"120", true, 120}, Parse{" -2.5 ", true, -2.5f}, Parse{"5.", true, 5}, Parse{".5", true, 0.5f},
                         Parse{"1E2", true, 100}, Parse{"", false, 0}, Parse{"1,5", false, 0}, Parse{"inf", false, 0},
                         Parse{"nan", false, 0}, Parse{"1e99", false, 0},
                         Parse{"3.4028235E+38", true, FLT_MAX}, Parse{"3.4028237E+38", false, 0}, Parse{"0x10", false, 0}, Parse{"1e", false, 0}}) {
    float value = -1;
    EXPECT_EQ(ParseFloatText(p.text, '.', &value), p.ok) << p.text;
    if (p.ok) {
      EXPECT_EQ(value, p.value) << p.text;
    }
  }
}

// Every finite float the writer writes reads back as the same float: the
// extremes, and a spread of bit patterns over the whole range.
TEST(PlaylistFiles, EveryFiniteFloatRoundTrips) {
  std::vector<float> values = {FLT_MAX, -FLT_MAX, FLT_MIN, -FLT_MIN, std::numeric_limits<float>::denorm_min(),
                               3.4028234e38f, 1e-45f, 1.17549421e-38f, 0.1f, 1e15f, 9.99999e14f, 1e-5f, 9.9999e-6f};
  // The odd step varies the exponent and the mantissa together, giving about 65,000 patterns. The
  // bound lies more than one step below 2^32, so bits cannot wrap and the loop ends.
  for (uint32_t bits = 0; bits < 0xFF000000u; bits += 0x00010101u) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    // Infinities and NaNs are left out because the reader refuses them.
    if (std::isfinite(value)) values.push_back(value);
  }
  for (float value : values) {
    for (char separator : {'.', ','}) {
      std::string text = FormatGeneralFloat(value, separator);
      float back = 0;
      ASSERT_TRUE(ParseFloatText(text, separator, &back)) << text;
      ASSERT_EQ(back, value) << text;
    }
  }
}

}  // namespace
}  // namespace melodeck
