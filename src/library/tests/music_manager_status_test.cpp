/*
 * Checks the texts the music manager shows in its status bar: song count and total time, worked
 * out from a playlist filled row by row, and the notices for skipped lines and oversized files.
 */
#include "library/music_manager_status.h"

#include <gtest/gtest.h>

#include <vector>

namespace melodeck {
namespace {

// Each time loses its fraction before it is added: 61.5 and 59.6 give 61 + 59 = 120 s, or
// 00:02:00, where the uncut sum of 121.1 would show 00:02:01.
TEST(MusicManagerStatusTest, TotalTimeCutsToWholeSecondsAfterEachRow) {
  struct Case {
    std::vector<float> times;
    const char* text;
  } cases[] = {
      {{}, "Total Time : 00:00:00"},
      {{0.9f, 0.9f, 0.9f}, "Total Time : 00:00:00"},  // each row is cut on its own
      {{61.5f, 59.6f}, "Total Time : 00:02:00"},
      {{3600.0f * 12 + 61}, "Total Time : 12:01:01"},
      {{-1.0f, 5.0f}, "Total Time : 00:00:05"},  // an unknown length adds nothing
      {{3600.0f * 123}, "Total Time : 123:00:00"},
  };
  for (const Case& c : cases) {
    Playlist list;
    for (float t : c.times) {
      tagMusicInformation info;
      info.FilePath = "C:\\A.MP3";
      info.PlayTime = t;
      list.AddEntryCopy(info);
    }
    EXPECT_EQ(c.text, PlaylistTotalTimeText(list)) << ::testing::PrintToString(c.times);
    EXPECT_EQ("Song : " + std::to_string(c.times.size()), PlaylistSongCountText(list));
  }
}

// One skipped line takes the singular, and the size notice shows the file name without its folder.
TEST(MusicManagerStatusTest, PlaylistNoticesNameWhatWasPassedOver) {
  EXPECT_EQ(PlaylistLinesSkippedText(1), "1 line of the playlist skipped");
  EXPECT_EQ(PlaylistLinesSkippedText(3), "3 lines of the playlist skipped");
  EXPECT_EQ(PlaylistTooLargeText("C:\\Lists\\huge.m3u"), "huge.m3u is too large");
}

}  // namespace
}  // namespace melodeck
