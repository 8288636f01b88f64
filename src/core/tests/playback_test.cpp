/*
 * Drives Playback through its public calls and checks what it sends to the engine, what it tells
 * the views and which playlist row becomes current. FakeEngine answers from a table of paths it
 * can open and logs each command; RecordingViews supplies the repeat, shuffle and auto-read
 * choices and records what it is shown. The fixture joins them with a Playlist, and a typical test
 * adds rows, brings the player to a state, clears the log, makes a call and compares. No song ends
 * by itself: the test sets the engine's state to stopped and then calls ApplyEndOfSongRule, as the
 * pump would.
 */
#include "core/playback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace melodeck {
namespace {

// The settings playback control hands the engine, by name, so a log reads as
// what was set.
std::string SettingName(PlayerSetting setting) {
  switch (setting) {
    case psSongVolume: return "SongVolume";
    case psSongSpeed: return "SongSpeed";
    case psFileType: return "FileType";
    case psMusicDataSize: return "MusicDataSize";
    // Other settings appear by number, as the seek does in the resume test.
    default: return "setting " + std::to_string(setting);
  }
}

// An engine that keeps pvState as the real one does: open leaves it stopped,
// play starts only what opened, and a song ends when the test says so.
class FakeEngine : public PlaybackEngine {
 public:
  int32_t State() const override { return state; }
  float Length() const override { return length; }
  float Position() const override { return position; }
  void SetInt(PlayerSetting setting, int32_t value) override {
    log.push_back("set " + SettingName(setting) + " " + std::to_string(value));
  }
  void SetFloat(PlayerSetting setting, float value) override {
    // The cast drops the fraction, so a value of 4.5 is logged as 4.
    log.push_back("set " + SettingName(setting) + " " + std::to_string(static_cast<int>(value)));
  }
  void SetText(PlayerSetting setting, const std::string& text) override {
    log.push_back("set " + SettingName(setting) + " " + text);
  }
  void Action(PlayerAction action, const std::string& text) override {
    switch (action) {
      case paOpen: {
        log.push_back("open " + text);
        // Kept even when the open fails, so a test can see which path was asked for last.
        opened = text;
        state = kStateStopped;
        // The path must match a key exactly, letter case included. An unknown path counts as a
        // file that cannot be opened and sets the length to 0.
        auto it = lengths.find(text);
        open_ok = it != lengths.end();
        length = open_ok ? it->second : 0;
        return;
      }
      case paPlay:
        log.push_back("play");
        // After a failed open, play leaves the engine stopped although Playback counts itself as
        // playing. The tests on unreadable rows and the empty playlist build on this difference.
        if (open_ok) state = kStatePlaying;
        return;
      case paPause:
        log.push_back("pause");
        if (state == kStatePlaying) state = kStatePaused;
        return;
      case paStop:
        log.push_back("stop");
        state = kStateStopped;
        return;
    }
  }
  // The files this engine can open, with their lengths.
  std::map<std::string, float> lengths;
  int32_t state = kStateStopped;
  float length = 0;
  // Nothing in the fake advances this; a test writes it when it needs a position.
  float position = 0;
  bool open_ok = false;
  std::string opened;
  std::vector<std::string> log;
};

// One object is both playback's views and the playlist's observer, so the row notices and the
// display calls of one move can be checked together.
struct RecordingViews : PlaybackViews, PlaylistObserver {
  int RepeatMode() const override { return repeat; }
  int Shuffle() const override { return shuffle; }
  bool AutoRead() const override { return auto_read; }
  void ShowSongInfo(const tagMusicInformation& song) override { shown.push_back(song.Title); }
  void ShowPosition(float seconds, bool sliders) override { positions.push_back({seconds, sliders}); }
  void RefreshStatus() override { ++status; }
  // The playlist's views are told the new current row by the playlist itself.
  void CurrentRowChanged(int row) override { current_rows_told.push_back(row); }
  void RefreshLyricViews(int mode, bool reset) override { lyric_views.push_back({mode, reset}); }
  void LyricLoaded(const tagMusicInformation& song, const LyricCuts& cuts) override {
    lyric_cuts.push_back({song.FileName, cuts.Lines});
  }
  std::vector<std::pair<int, bool>> lyric_views;
  std::vector<std::pair<std::string, bool>> lyric_cuts;  // file name, lines cut
  int repeat = 0;
  int shuffle = 0;
  bool auto_read = true;
  std::vector<std::string> shown;
  std::vector<std::pair<float, bool>> positions;
  std::vector<int> current_rows_told;
  int status = 0;
};

// A constant tick count, so whatever the playlist derives from it is the same on each run.
struct FixedTick : PlaylistPlatform {
  uint32_t TickCount() override { return 4711; }
};

class PlaybackTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the playlist gets its platform and observer
  // before a test can add rows.
  PlaybackTest() {
    list_.SetPlatform(&platform_);
    list_.Subscribe(views_);
  }

  // Rows named "song0" ... with files C:\M\0.MP3 ...; all playable unless listed.
  void AddRows(int count, std::set<int> unreadable = {}) {
    // Numbering starts at 0 on each call, so a second call without RemoveAll adds rows with the
    // same names and paths.
    for (int i = 0; i < count; ++i) {
      tagMusicInformation info;
      info.Title = "song" + std::to_string(i);
      info.FilePath = "C:\\M\\" + std::to_string(i) + ".MP3";
      info.FileName = std::to_string(i) + ".MP3";
      info.FileType = kFileTypeMpeg;
      list_.AddEntryCopy(info);
      // Row i lasts 10 + i seconds, so row 1 lasts 11. An unreadable row gets no entry and fails
      // in the engine, though its record still says MPEG.
      if (!unreadable.count(i)) engine_.lengths[info.FilePath] = 10.0f + static_cast<float>(i);
    }
  }
  static std::string PathOf(int row) { return "C:\\M\\" + std::to_string(row) + ".MP3"; }

  // Plays `row` and lets the engine end it; the log is cleared.
  void PlayToEnd(int row) {
    playback_.PlayEntry(row);
    // A fatal assertion inside a helper ends only the helper; the calling test goes on.
    ASSERT_EQ(kStatePlaying, engine_.state);
    // The state drops without a Stop call, so Playback's playing flag stays up. That combination
    // is how a song that ended is told from one that was stopped.
    engine_.state = kStateStopped;
    engine_.log.clear();
  }

  // Lists the paths opened since the log was last cleared, in order. Searching with rfind from 0
  // is a prefix test, and substr(5) cuts off "open ", so an empty path gives an empty string.
  std::vector<std::string> Opened() const {
    std::vector<std::string> paths;
    for (const std::string& line : engine_.log)
      if (line.rfind("open ", 0) == 0) paths.push_back(line.substr(5));
    return paths;
  }

  FixedTick platform_;
  FakeEngine engine_;
  Playlist list_;
  RecordingViews views_;
  // Borrows the three objects it is given, so it must stay declared after them: it is then built
  // last and destroyed first.
  Playback playback_{engine_, list_, views_};
};

TEST(SongCaptionTest, FollowsTitleArtistAndFileName) {
  struct Case {
    const char* title;
    const char* artist;
    int count;
    const char* caption;
  } cases[] = {
      {"", "Band", 3, "a.mp3"},
      {"Tune", "", 3, "Tune"},
      {"Tune", "Band", 3, "Tune - Band"},
      {"Tune", "Band", 0, "Welcome to Cantavox"},
  };
  // The first case has an artist but no title and still gives the file name, so the title is
  // looked at first. The last has both, and its count of 0 overrides them.
  for (const Case& c : cases) {
    tagMusicInformation song;
    song.Title = c.title;
    song.Artist = c.artist;
    song.FileName = "a.mp3";
    EXPECT_EQ(c.caption, SongCaption(song, c.count)) << c.title << "/" << c.artist << "/" << c.count;
  }
}

TEST_F(PlaybackTest, LoadSongHandsTheSongsOwnSettingsBeforeOpening) {
  tagMusicInformation song;
  song.Title = "x";
  song.FilePath = "C:\\M\\X.SH";
  song.FileType = kFileTypeS7;
  song.MusicDataSize = "123456";
  song.Volume = 80;
  song.Speed = 110;
  engine_.lengths[song.FilePath] = 42.5f;
  playback_.LoadSong(&song);
  // The whole log is compared, so a missing, extra or reordered command fails. The settings have
  // to come before the open.
  EXPECT_EQ((std::vector<std::string>{"set SongVolume 80", "set SongSpeed 110", "set FileType 3",
                                      "set MusicDataSize 123456", "open C:\\M\\X.SH"}),
            engine_.log);
  EXPECT_FLOAT_EQ(42.5f, song.PlayTime) << "the given record learns the length";
  EXPECT_EQ("x", playback_.CurrentSong().Title);
  EXPECT_EQ((std::vector<std::string>{"x"}), views_.shown);
  ASSERT_EQ(1u, views_.positions.size());
  EXPECT_EQ(0.0f, views_.positions[0].first);

  engine_.log.clear();
  playback_.LoadSong(nullptr);
  EXPECT_TRUE(engine_.log.empty());
}

TEST_F(PlaybackTest, WithoutAutoReadTheFileIsReadAtLoadKeepingTheRowsVolumeAndSpeed) {
  views_.auto_read = false;
  tagMusicInformation row;
  // The file must not exist: reading it at load then fails, which shows in the file type.
  row.FilePath = "C:\\NOWHERE\\GONE.MP3";
  row.FileType = kFileTypeMpeg;  // from the name only
  row.Volume = 70;
  row.Speed = 120;
  playback_.LoadSong(&row);
  EXPECT_EQ(kFileTypeUnreadable, row.FileType) << "the missing file was looked at";
  EXPECT_EQ("C:\\NOWHERE\\GONE.MP3", row.FilePath);
  // Volume 70 and speed 120 are the row's own values and survive the read. The unreadable type is
  // handed over as 0, and the open is still asked for.
  EXPECT_EQ((std::vector<std::string>{"set SongVolume 70", "set SongSpeed 120", "set FileType 0", "set MusicDataSize ",
                                      "open C:\\NOWHERE\\GONE.MP3"}),
            engine_.log);
}

TEST_F(PlaybackTest, PlayPausesResumesAndReloadsOnlyFromStopped) {
  AddRows(2);
  playback_.ApplyStartPosition();
  EXPECT_EQ(0, playback_.CurrentIndex());
  EXPECT_FALSE(playback_.IsPlaying()) << "the start position does not play";
  EXPECT_EQ(kStateStopped, engine_.state);

  // Changes the playlist's record only. The current song is a separate copy and keeps the old
  // volume until Stop takes the row again.
  list_.EntryAt(0)->Volume = 90;
  playback_.Stop();  // the row is the current song again, with its new volume
  engine_.log.clear();
  playback_.Play();
  // From stopped, Play loads the current song before playing it, so the settings and the open come
  // first. AddRows sets no speed; 100 is the record's default.
  EXPECT_EQ((std::vector<std::string>{"set SongVolume 90", "set SongSpeed 100", "set FileType 1",
                                      "set MusicDataSize ", "open " + PathOf(0), "play"}),
            engine_.log);
  EXPECT_TRUE(playback_.IsPlaying());

  engine_.log.clear();
  playback_.Play();
  EXPECT_EQ((std::vector<std::string>{"pause"}), engine_.log);
  EXPECT_FALSE(playback_.IsPlaying());
  EXPECT_EQ(kStatePaused, engine_.state);

  engine_.log.clear();
  playback_.Play();
  EXPECT_EQ((std::vector<std::string>{"play"}), engine_.log) << "resuming does not reload";
  EXPECT_TRUE(playback_.IsPlaying());
  EXPECT_EQ(kStatePlaying, engine_.state);
}

TEST_F(PlaybackTest, EndOfSongRule) {
  struct Case {
    const char* label;
    int rows;
    int playing_row;
    // 0 is none, 1 is single and 2 is all, as the labels show.
    int repeat;
    bool song_list;
    int index_after;
    bool playing_after;
    // Moving on opens the new row twice, once when the move loads it and once when Play from
    // stopped loads it again. Repeating a single song needs only the second of these.
    std::vector<std::string> opened;  // files opened by the rule
  } cases[] = {
      {"none, middle row moves on", 3, 0, 0, false, 1, true, {PathOf(1), PathOf(1)}},
      {"none, last row stops and keeps the row", 3, 2, 0, false, 2, false, {}},
      {"all, last row wraps", 3, 2, 2, false, 0, true, {PathOf(0), PathOf(0)}},
      {"single plays the song again", 3, 1, 1, false, 1, true, {PathOf(1)}},
      {"single on a one-row list", 1, 0, 1, false, 0, true, {PathOf(0)}},
      {"song list play stops", 3, 0, 2, true, 0, false, {}},
  };
  // The song list case runs with repeat all, so its stop shows that the song list flag wins over
  // the repeat state.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // AddRows numbers from 0 again, so the rows of the previous case have to go first.
    list_.RemoveAll();
    AddRows(c.rows);
    views_.repeat = c.repeat;
    PlayToEnd(c.playing_row);
    // Set only after the song has started, because Play from stopped clears the flag.
    playback_.SetSongListPlay(c.song_list);
    // Emptied so that the last title shown below can only come from the rule.
    views_.shown.clear();
    playback_.ApplyEndOfSongRule();
    EXPECT_EQ(c.index_after, playback_.CurrentIndex());
    EXPECT_EQ(c.playing_after, playback_.IsPlaying());
    EXPECT_EQ(c.playing_after ? kStatePlaying : kStateStopped, engine_.state);
    EXPECT_EQ(c.opened, Opened());
    ASSERT_FALSE(views_.shown.empty());
    EXPECT_EQ("song" + std::to_string(c.index_after), views_.shown.back());
  }
}

TEST_F(PlaybackTest, AnUnknownRepeatStateLeavesTheEndedSongShowing) {
  AddRows(3);
  // Lies outside the states 0 to 2, so neither moving on, repeating nor stopping applies.
  views_.repeat = 3;
  PlayToEnd(1);
  views_.shown.clear();
  playback_.ApplyEndOfSongRule();
  EXPECT_TRUE(engine_.log.empty());
  EXPECT_TRUE(views_.shown.empty());
  EXPECT_TRUE(playback_.IsPlaying()) << "still 'ended', checked again on the next round";
  EXPECT_EQ(1, playback_.CurrentIndex());
}

TEST_F(PlaybackTest, EmptyPlaylistPlaysNothingAndShowsTheIdleTitle) {
  playback_.Play();
  // Play does not depend on there being a row: the empty path of the current song goes to the
  // engine, the open fails, and the playing flag goes up while the engine stays stopped.
  EXPECT_EQ((std::vector<std::string>{""}), Opened()) << "an empty path is asked for";
  EXPECT_TRUE(playback_.IsPlaying());
  EXPECT_EQ(kStateStopped, engine_.state);

  // The raised flag and the stopped engine look like an ended song, so the rule runs; with no rows
  // it stops and puts the idle title in place.
  playback_.ApplyEndOfSongRule();
  EXPECT_FALSE(playback_.IsPlaying());
  EXPECT_EQ(kIdleSongTitle, playback_.CurrentSong().Title);
  // The index is 0 although the list has no rows, so an index of 0 does not prove that a row
  // exists.
  EXPECT_EQ(0, playback_.CurrentIndex());
  EXPECT_EQ("Welcome to Cantavox", SongCaption(playback_.CurrentSong(), list_.Count()));

  engine_.log.clear();
  playback_.NextSong();
  playback_.PrevSong();
  playback_.PlayEntry(0);
  EXPECT_TRUE(engine_.log.empty()) << "nothing to move to";
}

TEST_F(PlaybackTest, NextAndPrevPlayOnlyWhenSomethingWasPlaying) {
  struct Case {
    const char* label;
    bool prev;
    int from;
    int32_t engine_state;  // before the move
    int to;
    bool plays;
  } cases[] = {
      {"prev on row 0 while playing", true, 0, kStatePlaying, 4, true},
      {"prev on row 0 while stopped", true, 0, kStateStopped, 4, false},
      {"prev while paused ends stopped", true, 3, kStatePaused, 2, false},
      {"next on the last row wraps", false, 4, kStatePlaying, 0, true},
      {"next while paused ends stopped", false, 1, kStatePaused, 2, false},
  };
  // With five rows a wrap is easy to see: back from row 0 is row 4, and on from row 4 is row 0.
  AddRows(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The cases share one player, so each first plays its row and then pauses or stops to reach
    // the state it needs.
    playback_.PlayEntry(c.from);
    if (c.engine_state == kStatePaused) playback_.Pause();
    if (c.engine_state == kStateStopped) playback_.Stop();
    ASSERT_EQ(c.engine_state, engine_.state);
    // Set to zero so that the length found after the move must have been written into the
    // playlist's own record by the load; for row 4 that is 14 seconds.
    list_.EntryAt(c.to)->PlayTime = 0;
    // PlayEntry has already told the observer of a row; that notice must not count.
    views_.current_rows_told.clear();
    int status = views_.status;

    if (c.prev) {
      playback_.PrevSong();
    } else {
      playback_.NextSong();
    }
    EXPECT_EQ(c.to, playback_.CurrentIndex());
    EXPECT_EQ(c.plays, playback_.IsPlaying());
    EXPECT_EQ(c.plays ? kStatePlaying : kStateStopped, engine_.state);
    EXPECT_EQ(PathOf(c.to), engine_.opened) << "the new row is loaded either way";
    EXPECT_EQ("song" + std::to_string(c.to), playback_.CurrentSong().Title);
    EXPECT_FLOAT_EQ(10.0f + static_cast<float>(c.to), list_.EntryAt(c.to)->PlayTime);
    EXPECT_EQ(status + 1, views_.status);
    // Exactly one notice is allowed for a move, so telling the row twice fails here.
    EXPECT_EQ((std::vector<int>{c.to}), views_.current_rows_told);
  }
}

TEST_F(PlaybackTest, UnreadableRowsAreSkippedOnePerEndCheck) {
  AddRows(4, {0, 1});
  playback_.PlayEntry(0);
  EXPECT_TRUE(playback_.IsPlaying());
  EXPECT_EQ(kStateStopped, engine_.state) << "the file did not open";
  // Each call stands for one pump round. A failed open leaves the flag up and the engine stopped,
  // so the next round sees an ended song again: row 0 goes to 1, then 1 to 2, which opens.
  playback_.ApplyEndOfSongRule();
  EXPECT_EQ(1, playback_.CurrentIndex());
  EXPECT_EQ(kStateStopped, engine_.state);
  playback_.ApplyEndOfSongRule();
  EXPECT_EQ(2, playback_.CurrentIndex());
  EXPECT_EQ(kStatePlaying, engine_.state);
}

TEST_F(PlaybackTest, ShuffleVisitsEveryRowOnceAndStopsWhenTheLastRowEnds) {
  AddRows(6);
  views_.shuffle = 1;
  playback_.ApplyStartPosition();
  // The start row is drawn from the shuffle too and counts as the first of the six.
  std::vector<int> order{playback_.CurrentIndex()};
  // Five moves complete the round; a row visited twice would leave another one out of the sorted
  // list.
  for (int i = 1; i < 6; ++i) {
    playback_.NextSong();
    order.push_back(playback_.CurrentIndex());
  }
  std::vector<int> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5}), sorted) << ::testing::PrintToString(order);
  EXPECT_NE((std::vector<int>{0, 1, 2, 3, 4, 5}), order) << "the order is shuffled";

  // Repeat none stops at the end of the last row, whatever has not come yet.
  PlayToEnd(5);
  playback_.ApplyEndOfSongRule();
  EXPECT_FALSE(playback_.IsPlaying());
  EXPECT_EQ(5, playback_.CurrentIndex());
}

TEST_F(PlaybackTest, AfterRowsAreRemovedNextAndTheEndOfTheSongGoOnWithTheFollowingRow) {
  // Removing rows 1 to 3 leaves files 0, 4 and 5. If 4 was playing it is now row 1, and file 5
  // follows. If 2 was playing it is gone itself, and file 4, the first row left after it, follows.
  struct Case {
    const char* label;
    int playing_row;
    std::vector<int> removed;
    bool press_next;  // else the song ends
    std::string opened;
  } cases[] = {
      {"rows above the playing one, Next", 4, {1, 2, 3}, true, PathOf(5)},
      {"rows above the playing one, end of song", 4, {1, 2, 3}, false, PathOf(5)},
      {"the playing row and its neighbours, Next", 2, {1, 2, 3}, true, PathOf(4)},
      {"the playing row and its neighbours, end of song", 2, {1, 2, 3}, false, PathOf(4)},
  };
  // Gives the playlist's remove command its way to the player, so it can ask about and correct the
  // current song.
  list_.SetPlayback(&playback_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    list_.RemoveAll();
    AddRows(6);
    playback_.PlayEntry(c.playing_row);
    // Rows are marked first and removed together, so the numbers in the case stay valid while they
    // are used.
    for (int row : c.removed) list_.SetSelected(row, true);
    list_.RemoveSelected();
    engine_.log.clear();
    if (c.press_next) {
      playback_.NextSong();
    } else {
      // Ends the song as PlayToEnd does, without a Stop call, so the playing flag stays up for the
      // rule.
      engine_.state = kStateStopped;
      playback_.ApplyEndOfSongRule();
    }
    ASSERT_FALSE(Opened().empty());
    // Only the last path is compared, since a move during play opens the row more than once.
    EXPECT_EQ(c.opened, Opened().back());
    EXPECT_TRUE(playback_.IsPlaying());
  }
  // The fixture destroys playback_ before list_, so the list must not keep the pointer.
  list_.SetPlayback(nullptr);
}

TEST_F(PlaybackTest, StopKeepsTheIndexInsideTheList) {
  AddRows(3);
  playback_.PlayEntry(2);
  // Row 2 goes before row 1 so that the second number still fits. One row is left while the player
  // was on row 2, so Stop has to bring the index down to 0.
  list_.RemoveAt(2);
  list_.RemoveAt(1);
  playback_.Stop();
  EXPECT_EQ(0, playback_.CurrentIndex());
  EXPECT_EQ("song0", playback_.CurrentSong().Title);
  // Stop puts the displays back to 0 seconds, position sliders included.
  EXPECT_EQ(std::make_pair(0.0f, true), views_.positions.back());
}

TEST_F(PlaybackTest, PlayRowMarksAMissingFileAndRereadsAnUnreadableOne) {
  const std::string dir = ::testing::TempDir();
  const std::string present = dir + "playrow_present.wav";
  // The temporary stream closes at the end of this statement, so the file is complete before
  // PlayRow looks for it.
  std::ofstream(present, std::ios::binary) << "RIFF";
  tagMusicInformation missing;
  missing.Title = "gone";
  missing.FilePath = dir + "playrow_missing.mp3";
  missing.FileType = kFileTypeMpeg;
  list_.AddEntryCopy(missing);
  tagMusicInformation unreadable;
  unreadable.FilePath = present;
  unreadable.FileType = kFileTypeUnreadable;
  list_.AddEntryCopy(unreadable);
  engine_.lengths[present] = 3;

  playback_.PlayRow(0);
  EXPECT_TRUE(engine_.log.empty()) << "nothing is opened";
  EXPECT_EQ(kFileTypeUnreadable, list_.EntryAt(0)->FileType);
  // Marking the row unreadable also clears its title, while the path stays so the row still names
  // its file.
  EXPECT_EQ("", list_.EntryAt(0)->Title);
  EXPECT_EQ(missing.FilePath, list_.EntryAt(0)->FilePath);

  // The row says unreadable, but its file can be opened, so the record is read again and the type
  // becomes WAV before the row plays.
  playback_.PlayRow(1);
  EXPECT_EQ(kFileTypeWav, list_.EntryAt(1)->FileType) << "read again from the file";
  EXPECT_EQ(1, playback_.CurrentIndex());
  EXPECT_TRUE(playback_.IsPlaying());
  EXPECT_EQ(present, engine_.opened);
  std::remove(present.c_str());
}

TEST_F(PlaybackTest, TheEditorsRecordOrLyricReachesOnlyTheCurrentSong) {
  AddRows(2);
  PlayToEnd(1);
  // The helper let the song end, so the row is started again; the edits below must not disturb a
  // playing song.
  playback_.PlayEntry(1);
  engine_.log.clear();
  SingleByteRule rule;
  tagMusicInformation edited = *list_.EntryAt(1);
  edited.FilePath = "c:\\m\\1.mp3";  // the same file, written otherwise
  edited.Title = "Retitled";
  edited.LyricText = "{05}new words";
  // Taken before the whole record replaces the current song, which keeps its own time only in
  // whole seconds.
  float playTime = playback_.CurrentSong().PlayTime;

  views_.shown.clear();
  views_.lyric_views.clear();
  EXPECT_TRUE(playback_.ReceiveEditedSong(edited, EditedPart::kLyricOnly, rule));
  EXPECT_EQ(playback_.CurrentSong().LyricText, "{05}new words");
  EXPECT_EQ(playback_.CurrentSong().Title, "song1");
  // One refresh with reset set makes the lyric views start again, so the new codes act at once.
  EXPECT_EQ(views_.lyric_views, (std::vector<std::pair<int, bool>>{{1, true}}));

  EXPECT_TRUE(playback_.ReceiveEditedSong(edited, EditedPart::kWholeRecord, rule));
  EXPECT_EQ(playback_.CurrentSong().Title, "Retitled");
  EXPECT_EQ(playback_.CurrentSong().PlayTime, std::trunc(playTime));
  // The lyric-only edit shows the song as well, still under its old title, so two entries are
  // expected.
  EXPECT_EQ(views_.shown, (std::vector<std::string>{"song1", "Retitled"}));
  EXPECT_TRUE(playback_.IsPlaying()) << "the song plays on";
  EXPECT_TRUE(Opened().empty()) << "and is not opened again";

  tagMusicInformation other = *list_.EntryAt(0);
  other.Title = "Elsewhere";
  // This is the record of row 0, whose path does not name the current song, so even a whole record
  // is refused and nothing more is shown.
  EXPECT_FALSE(playback_.ReceiveEditedSong(other, EditedPart::kWholeRecord, rule));
  EXPECT_EQ(playback_.CurrentSong().Title, "Retitled");
  EXPECT_EQ(views_.shown.size(), 2u);
}

TEST_F(PlaybackTest, ALoadedSongWithoutLyricTakesTheLrcBesideItTimedByTheEnginesLength) {
  const std::string dir = ::testing::TempDir();
  const std::string song = dir + "lrc_beside.mp3";
  const std::string lrc = dir + "lrc_beside.lrc";
  std::ofstream(song, std::ios::binary) << std::string(400, 'U');
  std::ofstream(lrc, std::ios::binary) << "[ar:Singer]\n[00:05.00]first\n[00:10.00]second\n";
  list_.AddFile(song);
  // The fake reports this length only once the file is open, so lyric codes timed by it can only
  // be made after the open.
  engine_.lengths[song] = 20;

  playback_.PlayEntry(0);
  EXPECT_EQ(playback_.CurrentSong().LyricText, "{FV}first\r\n{V0}second");
  // The artist comes from the [ar:] line of the .lrc, so its header is used as well as its timed
  // lines.
  EXPECT_EQ(playback_.CurrentSong().Artist, "Singer");
  EXPECT_EQ(list_.EntryAt(0)->LyricText, "") << "the row keeps what its file holds";
  std::remove(song.c_str());
  std::remove(lrc.c_str());
}

TEST_F(PlaybackTest, EachLoadTellsWhetherTheSongsTimedLyricWasCut) {
  const std::string dir = ::testing::TempDir();
  const std::string song = dir + "long_lrc.mp3";
  const std::string lrc = dir + "long_lrc.lrc";
  std::ofstream(song, std::ios::binary) << std::string(400, 'U');
  {
    // The scope closes the stream, so the whole text is on disk before the song is loaded.
    std::ofstream out(lrc, std::ios::binary);
    for (int line = 0; line < 300; ++line) out << "[00:" << (10 + line / 10) << ".00]line " << line << "\r\n";
  }
  list_.AddFile(song);
  engine_.lengths[song] = 120;
  playback_.PlayEntry(0);
  ASSERT_FALSE(views_.lyric_cuts.empty());
  EXPECT_EQ(views_.lyric_cuts.back(), (std::pair<std::string, bool>{"long_lrc.mp3", true}));

  // (Playing opens the song a second time, lyric already in place: that keeps the notice.)

  const std::string other = dir + "plain.mp3";
  std::ofstream(other, std::ios::binary) << std::string(400, 'U');
  // No .lrc lies beside this file, so there is no timed lyric to cut.
  list_.AddFile(other);
  engine_.lengths[other] = 60;
  playback_.PlayEntry(1);
  EXPECT_EQ(views_.lyric_cuts.back(), (std::pair<std::string, bool>{"plain.mp3", false}))
      << "another song without a cut is told too, so the notice clears";
  std::remove(other.c_str());
  std::remove(song.c_str());
  std::remove(lrc.c_str());
}

TEST_F(PlaybackTest, DroppedFilesReplaceTheListAndPlayUnlessShiftIsHeld) {
  // These files exist only in the fake's table, so the list must not try to read them as it adds
  // them. The views' auto_read stays on, so the load does not read them either.
  list_.SetAutoRead(false);
  list_.SetPlayback(&playback_);
  engine_.lengths["C:\\D\\A.MP3"] = 5;
  engine_.lengths["C:\\D\\B.WAV"] = 5;
  AddRows(2);
  // The second argument stands for the Shift key: false replaces the two rows already there, true
  // in the later call appends to them.
  list_.AddDroppedOnSkin({"C:\\D\\A.MP3", "C:\\D\\B.WAV"}, false);
  ASSERT_EQ(2, list_.Count());
  EXPECT_EQ("C:\\D\\A.MP3", list_.EntryAt(0)->FilePath);
  EXPECT_TRUE(playback_.IsPlaying());
  EXPECT_EQ("C:\\D\\A.MP3", engine_.opened);

  list_.AddDroppedOnSkin({"C:\\D\\B.WAV"}, true);
  EXPECT_EQ(3, list_.Count());
  EXPECT_EQ("C:\\D\\A.MP3", engine_.opened) << "appending does not interrupt";
  // Unlinked for the same reason as above: playback_ is destroyed before the list.
  list_.SetPlayback(nullptr);
}

}  // namespace
}  // namespace melodeck

namespace melodeck {
namespace {

// Skins applied again: another interface's song arrives while this engine
// plays nothing; it is loaded (its own settings handed over) and then stopped.
TEST_F(PlaybackTest, ACarriedOverSongIsLoadedAndStoppedReadyToPlayAgain) {
  AddRows(3);
  tagMusicInformation carried;
  CopyInformation(&carried, list_.EntryAt(2));
  // The row keeps its own volume, so 60 in the log shows that the carried record was loaded and
  // not the row.
  carried.Volume = 60;
  playback_.SetCurrentSong(carried, 2);
  playback_.ReloadCurrentSong();
  EXPECT_EQ((std::vector<std::string>{"set SongVolume 60", "set SongSpeed 100", "set FileType 1",
                                      "set MusicDataSize ", "open " + PathOf(2), "stop"}),
            engine_.log);
  EXPECT_EQ(2, playback_.CurrentIndex());
  EXPECT_EQ("song2", playback_.CurrentSong().Title);
  EXPECT_FALSE(playback_.IsPlaying());

  engine_.log.clear();
  // The reload ended in stop, so Play loads the song once more before it starts.
  playback_.Play();
  EXPECT_EQ(PathOf(2), engine_.opened);
  EXPECT_EQ(kStatePlaying, engine_.state);
}

TEST_F(PlaybackTest, ARestartResumesTheRowStoppedWhereTheLastRunEnded) {
  AddRows(3);
  // The last run ended 4.5 s into row 1 (11 s long).
  playback_.ResumeAt(1, 4.5f);
  EXPECT_EQ(1, playback_.CurrentIndex());
  EXPECT_EQ("song1", playback_.CurrentSong().Title);
  EXPECT_EQ(kStateStopped, engine_.state);
  ASSERT_FALSE(views_.positions.empty());
  EXPECT_EQ(4.5f, views_.positions.back().first) << "the place is shown";
  EXPECT_EQ(1, playback_.PlaceToResume().row);
  EXPECT_EQ(4.5f, playback_.PlaceToResume().seconds) << "an exit before playing keeps the place";

  // Play starts there, once.
  engine_.log.clear();
  // The seek has to follow play, so the log must end with play and then the seek. The fake logs
  // 4.5 as 4.
  playback_.Play();
  EXPECT_EQ(kStatePlaying, engine_.state);
  EXPECT_EQ("play", engine_.log[engine_.log.size() - 2]);
  EXPECT_EQ("set setting " + std::to_string(psSeek) + " 4", engine_.log.back());
  // Once playing, the place comes from the engine; before that it was the waiting 4.5 seconds.
  engine_.position = 7.25f;
  EXPECT_EQ(7.25f, playback_.PlaceToResume().seconds) << "playing: the engine's position";
  playback_.Stop();
  engine_.log.clear();
  // The first Play used up the waiting place, so no seek may follow play this time.
  playback_.Play();
  EXPECT_EQ("play", engine_.log.back()) << "a later start begins at the start";

  // Another row moved to before playing does not take the place.
  playback_.Stop();
  playback_.ResumeAt(2, 3.0f);
  // Row 2 is the last of three, so Next wraps to row 0. The waiting place belongs to row 2 only
  // and must not be applied here.
  playback_.NextSong();
  engine_.log.clear();
  playback_.Play();
  EXPECT_EQ("play", engine_.log.back());
}

TEST_F(PlaybackTest, AResumePlaceThatNoLongerFitsStartsAsAFreshStart) {
  AddRows(2);
  // Rows 5 and -1 do not exist and fall back to row 0. Row 1 lasts 11 seconds, so 60 lies past its
  // end; that case and the one at 0 seconds keep the row but start from its beginning.
  struct Case {
    const char* label;
    int row;
    float seconds;
    int index;
    float place_seconds;
  } cases[] = {
      {"row past the list", 5, 3.0f, 0, 0.0f},
      {"no row", -1, 3.0f, 0, 0.0f},
      {"beyond the song's end", 1, 60.0f, 1, 0.0f},
      {"at the start", 1, 0.0f, 1, 0.0f},
  };
  for (const auto& c : cases) {
    playback_.ResumeAt(c.row, c.seconds);
    EXPECT_EQ(c.index, playback_.CurrentIndex()) << c.label;
    EXPECT_EQ(kStateStopped, engine_.state) << c.label;
    EXPECT_EQ(c.place_seconds, playback_.PlaceToResume().seconds) << c.label;
  }
  list_.RemoveAll();
  // The current index can be 0 on an empty list, so the answer must depend on whether the row
  // exists.
  EXPECT_EQ(-1, playback_.PlaceToResume().row) << "an empty list has nothing to resume";
}

}  // namespace
}  // namespace melodeck
