/*
 * Drives a Playlist through adding, removing, moving, sorting, shuffling, loading and saving, and
 * checks both its rows and what it tells its surroundings. Recorders act as listener, view and
 * player and turn calls into counters and vectors, so a test can compare a whole sequence, order
 * included. PlaylistTest connects them to a new list for each test; PlaylistFileTest adds a folder
 * on disk for tests that need real files. Small platforms replace folder listings, the tick count,
 * the user folder or playlist reading where a test must control them.
 */
#include "library/playlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <utility>

#include "library/win_path.h"
#include "songinfo/text_util.h"

namespace melodeck {
namespace {

namespace fs = std::filesystem;

// Counts are kept as separate elements, so one report of 6 differs from six reports of 1.
// Assigning a new RecordingListener over this object clears the record while the list goes on
// using the same address.
struct RecordingListener : PlaylistListener {
  void StatusChanged() override { ++status; }
  void RefreshLyricViews() override { ++lyrics; }
  void ScrollIntoView(int row) override { scrolled.push_back(row); }
  void ScrollByPage(int direction) override { pages.push_back(direction); }
  void ConversionError(const std::string& text) override { errors.push_back(text); }
  void RowsLeftOut(int count) override { leftOut.push_back(count); }
  void PlaylistLinesSkipped(int count) override { skipped.push_back(count); }
  void PlaylistTooLarge(const std::string& path) override { tooLarge.push_back(path); }
  std::vector<int> leftOut, skipped;
  std::vector<std::string> tooLarge;
  int status = 0, lyrics = 0;
  std::vector<int> scrolled, pages;
  std::vector<std::string> errors;
};

// What a view is told, one text per call.
struct RecordingObserver : PlaylistObserver {
  void RowsInserted(int first, int count) override { Add("inserted", first, count); }
  void RowsRemoved(int first, int count) override { Add("removed", first, count); }
  void RowsChanged(int first, int count) override { Add("changed", first, count); }
  void CurrentRowChanged(int row) override { told.push_back("current " + std::to_string(row)); }
  void SelectionChanged() override { told.push_back("selection"); }
  // The text is the first row and a count, not a range: "inserted 5+3" means rows 5, 6 and 7.
  void Add(const char* what, int first, int count) {
    told.push_back(std::string(what) + " " + std::to_string(first) + "+" + std::to_string(count));
  }
  // Empties the record as it returns it, so the next call yields only what was told in between.
  std::vector<std::string> Take() { return std::exchange(told, {}); }
  std::vector<std::string> told;
};

// Calls are recorded but have no effect: Stop() leaves stopped as it was. A test chooses between a
// playing and a stopped player by setting the field, and the value holds until the test sets it
// again.
struct RecordingPlayback : PlaybackControl {
  bool IsStopped() override { return stopped; }
  void Stop() override { calls.push_back("Stop"); }
  void ResetCurrentSong() override { calls.push_back("Reset"); }
  void SetCurrentIndex(int index) override { calls.push_back("Index " + std::to_string(index)); }
  void NextSong() override { calls.push_back("Next"); }
  void PlayEntry(int index) override { calls.push_back("Play " + std::to_string(index)); }
  bool stopped = true;
  std::vector<std::string> calls;
};

// Folder listings in a chosen order, as Windows may return them.
struct FakePlatform : PlaylistPlatform {
  std::vector<DirectoryEntry> ListDirectory(const std::string& directory) override {
    listed.push_back(directory);
    // The lookup takes the path as given, so callers must pass the closing backslash that the keys
    // carry. An unknown folder lists as empty.
    auto it = folders.find(directory);
    return it == folders.end() ? std::vector<DirectoryEntry>{} : it->second;
  }
  // The keys end in a backslash, so one is added before the lookup: "C:\Music" is found as
  // "C:\Music\". A path without a key counts as no folder.
  bool IsDirectory(const std::string& path) override { return folders.count(IncludeTrailingBackslash(path)) != 0; }
  uint32_t TickCount() override { return tick; }
  std::map<std::string, std::vector<DirectoryEntry>> folders;
  std::vector<std::string> listed;
  // A fixed tick makes the shuffle order repeatable, since the shuffle takes its seed from it.
  uint32_t tick = 12345;
};

class PlaylistTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Most names in these tests stand for no file on disk. With reading switched on, such a row
    // would be marked unreadable and would show its full path as caption.
    list_.SetAutoRead(false);
    list_.SetListener(&listener_);
    list_.SetPlayback(&playback_);
    list_.Subscribe(observer_);
  }
  // Each name goes in through its own AddFile call, so count names mean count separate
  // notifications. Numbering starts at 0 on each call, so calling it twice on the same list gives
  // repeated names.
  void AddNames(int count, const char* prefix = "C:\\Music\\song") {
    for (int i = 0; i < count; ++i) list_.AddFile(prefix + std::to_string(i) + ".mp3");
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int i = 0; i < list_.Count(); ++i) names.push_back(list_.RowAt(i)->Entry->FileName);
    return names;
  }
  std::vector<int> Selected() const {
    std::vector<int> rows;
    for (int i = 0; i < list_.Count(); ++i) {
      if (list_.IsSelected(i)) rows.push_back(i);
    }
    return rows;
  }
  Playlist list_;
  RecordingListener listener_;
  RecordingObserver observer_;
  RecordingPlayback playback_;
};

TEST_F(PlaylistTest, RowsShowTheirEntry) {
  tagMusicInformation info;
  KindFromName(info, "C:\\Music\\a.mp3");
  info.Title = "Song";
  info.Artist = "Band";
  info.PlayTime = 187.9f;
  info.Volume = 95.5f;
  list_.AddEntryCopy(info);
  // The pointer is kept through the ShowEntry calls below, which therefore have to rewrite this
  // row in place.
  const PlaylistRow* row = list_.RowAt(0);
  EXPECT_EQ(row->Caption, "Song");
  // The time drops its fraction: 187.9 seconds become 187, which is 3 * 60 + 7. The speed was not
  // set and shows its default of 100.
  EXPECT_EQ(row->SubItems, (std::array<std::string, 6>{"Band", "", "", "03:07", "95.5", "100"}));
  EXPECT_EQ(row->Icon, 1);

  tagMusicInformation* entry = list_.EntryAt(0);
  // The row holds its own copies of the texts, so a changed entry shows only after ShowEntry.
  // Without a title the caption falls back to the file name, and a time of 0 shows as unknown.
  entry->Title.clear();
  entry->PlayTime = 0;
  list_.ShowEntry(0);
  EXPECT_EQ(row->Caption, "a.mp3");
  EXPECT_EQ(row->SubItems[3], "--:--");

  entry->FileType = kFileTypeNotSet;  // the icon stays
  list_.ShowEntry(0);
  EXPECT_EQ(row->Icon, 1);
  entry->FileType = kFileTypeUnreadable;
  list_.ShowEntry(0);
  // An unreadable entry shows its whole path instead of the bare name, and picture 0.
  EXPECT_EQ(row->Caption, "C:\\Music\\a.mp3");
  EXPECT_EQ(row->Icon, 0);
  for (int kind : {kFileTypeFlac, kFileTypeOggVorbis}) {  // each kind its own picture
    entry->FileType = kind;
    list_.ShowEntry(0);
    EXPECT_EQ(row->Icon, kind);
  }
  EXPECT_EQ(list_.EntryAt(1), nullptr);
  EXPECT_EQ(list_.EntryAt(-1), nullptr);

  // Minutes are not carried into hours: 6005 seconds are 100 * 60 + 5. A negative time shows as
  // unknown, like 0.
  for (auto [seconds, text] : {std::pair{59.99f, "00:59"}, std::pair{600.0f, "10:00"}, std::pair{6005.0f, "100:05"},
                               std::pair{-1.0f, "--:--"}}) {
    EXPECT_EQ(FormatPlayTime(seconds), text) << seconds;
  }
}

TEST_F(PlaylistTest, AFullListKeepsItsRowsAndTellsHowManyWereLeftOut) {
  AddNames(1020);
  std::vector<std::string> names;
  for (int i = 0; i < 10; ++i) names.push_back("C:\\x\\more" + std::to_string(i) + ".wav");
  list_.AddDroppedNames(names, false);
  // 1020 rows leave room for four of the ten names, more0 to more3. The other six are reported
  // once for the whole drop, not once per name.
  EXPECT_EQ(list_.Count(), 1024);
  EXPECT_EQ(list_.EntryAt(0)->FileName, "song0.mp3");
  EXPECT_EQ(list_.EntryAt(1023)->FileName, "more3.wav");
  EXPECT_EQ(listener_.leftOut, (std::vector<int>{6}));

  // A refused single add returns null and reports 1, so callers must check the pointer before they
  // use the entry.
  EXPECT_EQ(list_.AddFile("C:\\x\\last.wav"), nullptr);
  EXPECT_EQ(list_.AddEntryCopy(*list_.EntryAt(0)), nullptr);
  EXPECT_EQ(list_.Count(), 1024);
  EXPECT_EQ(listener_.leftOut, (std::vector<int>{6, 1, 1}));
}

TEST_F(PlaylistTest, NotifiesOncePerOperation) {
  AddNames(3);
  EXPECT_EQ(observer_.told, (std::vector<std::string>{"inserted 0+1", "inserted 1+1", "inserted 2+1"}));
  EXPECT_EQ(listener_.status, 3);
  listener_ = RecordingListener();
  // The file does not exist, yet the list is emptied. Clearing and loading count as one operation
  // with one status change.
  list_.LoadPlaylistFile("nothing-here.pla");
  EXPECT_EQ(listener_.status, 1);
  EXPECT_EQ(list_.Count(), 0);
}

TEST_F(PlaylistTest, ObserversAreToldWhatChangedOnceTheOperationEnds) {
  RecordingObserver second;
  list_.Subscribe(second);
  struct Case {
    const char* label;
    std::function<void()> change;
    std::vector<std::string> told;
  };
  // The cases share one list and run in this order, each starting from the state the one before
  // left: 5 rows grow to 8, three are removed, and the last case removes the remaining 5.
  // Inserting or reordering a case changes the row numbers expected after it.
  const std::vector<Case> cases = {
      {"a dropped folder's files are one insertion",
       [&] { list_.AddDroppedNames({"C:\\x\\a.mp3", "C:\\x\\b.mp3", "C:\\x\\c.mp3"}, false); },
       {"inserted 5+3"}},
      {"a re-texted row", [&] { list_.ShowEntry(1); }, {"changed 1+1"}},
      {"selection alone", [&] { list_.SetSelected(2, true); }, {"selection"}},
      {"selecting a selected row tells nothing", [&] { list_.SetSelected(2, true); }, {}},
      {"moving the selection changes the rows it passes",
       [&] { list_.MoveSelected(1); },
       {"changed 2+2", "selection"}},
      {"removed runs are told from the end, each where it stood",
       [&] {
         // The batch holds all notices until it goes out of scope at the end of the lambda. The
         // view then hears of row 5 before rows 1 and 2, so it can apply each removal in turn
         // without correcting the later numbers.
         Playlist::Batch batch(list_);
         list_.ClearSelection();
         for (int row : {1, 2, 5}) list_.SetSelected(row, true);
         list_.RemoveSelected();
       },
       {"removed 5+1", "removed 1+2", "selection"}},
      {"the current row", [&] { list_.SetCurrentRow(3); }, {"current 3"}},
      {"the same current row tells nothing", [&] { list_.SetCurrentRow(3); }, {}},
      {"a batch tells once", [&] {
         // Notices are merged by kind and not replayed in call order: two selections give one
         // "selection", and the changed row is told first although ShowEntry ran last.
         Playlist::Batch batch(list_);
         list_.SetSelected(0, true);
         list_.SetSelected(1, true);
         list_.SetCurrentRow(0);
         list_.ShowEntry(0);
       },
       {"changed 0+1", "current 0", "selection"}},
      {"removing everything", [&] { list_.RemoveAll(); }, {"removed 0+5"}},
  };
  AddNames(5);
  observer_.Take();
  second.Take();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    c.change();
    EXPECT_EQ(observer_.Take(), c.told);
    EXPECT_EQ(second.Take(), c.told) << "every subscriber is told";
  }
  list_.Unsubscribe(second);
  AddNames(1);
  EXPECT_TRUE(second.told.empty());
  EXPECT_EQ(observer_.Take(), (std::vector<std::string>{"inserted 0+1"}));
}

TEST_F(PlaylistTest, AnObserverMayUnsubscribeWhileItIsTold) {
  // Leaves the list of observers from inside a callback, so the list must bear that change while
  // it is telling them. Of two additions this one hears the first, and observer_, subscribed
  // earlier, hears both.
  struct Leaving : PlaylistObserver {
    Playlist* list = nullptr;
    int told = 0;
    void RowsInserted(int, int) override {
      ++told;
      list->Unsubscribe(*this);
    }
  } leaving;
  leaving.list = &list_;
  list_.Subscribe(leaving);
  AddNames(2);
  EXPECT_EQ(leaving.told, 1);
  EXPECT_EQ(observer_.Take().size(), 2u);
}

TEST_F(PlaylistTest, RemoveSelectedSelectsARowAgain) {
  AddNames(5);
  list_.SetSelected(3, true);
  list_.SetSelected(4, true);
  playback_.stopped = false;
  list_.RemoveSelected();
  EXPECT_EQ(Names(), (std::vector<std::string>{"song0.mp3", "song1.mp3", "song2.mp3"}));
  // Rows 3 and 4 were the last, so no row moved up into their place and the new last row is
  // selected. The player is running and is left alone.
  EXPECT_EQ(Selected(), (std::vector<int>{2}));
  EXPECT_TRUE(playback_.calls.empty());

  list_.ClearSelection();
  list_.SetSelected(0, true);
  list_.SetSelected(1, true);
  playback_.stopped = true;
  list_.RemoveSelected();
  EXPECT_EQ(Names(), (std::vector<std::string>{"song2.mp3"}));
  EXPECT_EQ(Selected(), (std::vector<int>{0}));
  // With a stopped player, RemoveSelected calls Stop once, even though it removed two rows.
  EXPECT_EQ(playback_.calls, (std::vector<std::string>{"Stop"}));

  // Only one row is left, so row 7 is out of range and nothing is removed.
  list_.RemoveAt(7);
  list_.RemoveAt(0);
  EXPECT_EQ(list_.Count(), 0);
  list_.RemoveSelected();  // empty: nothing happens
  // Still one call: neither RemoveAt nor RemoveSelected on an empty list has called Stop.
  EXPECT_EQ(playback_.calls.size(), 1u);
}

// The current row stays on the loaded song whatever is removed; when its own
// row goes, "next" is the row that followed it.
TEST_F(PlaylistTest, RemovingRowsKeepsTheCurrentRowOnItsSong) {
  struct Case {
    const char* label;
    int current;
    std::vector<int> selected;
    bool playing;
    const char* currentAfter;  // the song at CurrentRow(), "" for past the end
    const char* nextAfter;     // the song at NextRow(), "" for past the end
  };
  // Removing rows 1 to 3 around the playing song 2 leaves songs 0, 4 and 5. Current and next are
  // then both song4, because the playing song has no row any more and its follower has not been
  // played. With a stopped player the follower counts as loaded, so next lies one row further.
  const Case cases[] = {
      {"rows above the playing song", 4, {1, 2, 3}, true, "song4.mp3", "song5.mp3"},
      {"rows below", 1, {3, 4}, true, "song1.mp3", "song2.mp3"},
      {"the playing song with its neighbours", 2, {1, 2, 3}, true, "song4.mp3", "song4.mp3"},
      {"the playing song, rows apart", 2, {0, 2, 4}, true, "song3.mp3", "song3.mp3"},
      {"the playing song at the end", 5, {4, 5}, true, "", ""},
      {"the stopped song: the follower is loaded", 2, {2}, false, "song3.mp3", "song4.mp3"},
  };
  // A row past the end yields an empty text, so the expected "" also covers a removal that leaves
  // no follower.
  auto songAt = [this](int row) { return row < list_.Count() ? list_.RowAt(row)->Entry->FileName : ""; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    list_.RemoveAll();
    AddNames(6);
    list_.SetCurrentRow(c.current);
    playback_.stopped = !c.playing;
    for (int row : c.selected) list_.SetSelected(row, true);
    observer_.Take();
    list_.RemoveSelected();
    EXPECT_EQ(songAt(list_.CurrentRow()), c.currentAfter);
    EXPECT_EQ(songAt(list_.NextRow()), c.nextAfter);
    // A notice is due only when the row number changes, as from 4 to 1 in the first case. When
    // stopped song 2 goes, song3 moves up into row 2 and the number stays the same.
    if (list_.CurrentRow() != c.current) {
      EXPECT_NE(std::find(observer_.told.begin(), observer_.told.end(), "current " + std::to_string(list_.CurrentRow())),
              observer_.told.end())
          << "views hear the current row";
    }
  }
}

TEST_F(PlaylistTest, ChoosingACurrentRowAfterARemovalMeansThatRowAgain) {
  AddNames(4);
  list_.SetCurrentRow(1);
  playback_.stopped = false;
  list_.RemoveAt(1);
  // Row 1 now holds the song that followed the removed one, so next is 1 and not 2.
  EXPECT_EQ(list_.NextRow(), 1);
  // The number is the one already set, yet the call matters: it ends the state in which the
  // current song has no row, and next moves on to 2.
  list_.SetCurrentRow(1);  // the follower was loaded
  EXPECT_EQ(list_.NextRow(), 2);

  list_.SetCurrentRow(0);
  list_.RemoveAll();
  AddNames(2);
  EXPECT_EQ(list_.NextRow(), 0) << "a list replaced while playing starts at its first row";
}

TEST_F(PlaylistTest, SortingAndMovingKeepTheCurrentRowOnItsSong) {
  const char* titles[] = {"d", "b", "a", "c"};
  for (int i = 0; i < 4; ++i) {
    tagMusicInformation info;
    KindFromName(info, "C:\\s" + std::to_string(i) + ".mp3");
    info.Title = titles[i];
    list_.AddEntryCopy(info);
  }
  // The titles sort to a, b, c, d, so "b" is at row 1 before and after the sort. The moves below
  // are what change its row number.
  list_.SetCurrentRow(1);  // "b"
  list_.SortBy(kColumnTitle);
  EXPECT_EQ(list_.RowAt(list_.CurrentRow())->Caption, "b");

  list_.SetSelected(list_.CurrentRow(), true);
  list_.MoveSelected(+1);  // the current row itself moves
  EXPECT_EQ(list_.RowAt(list_.CurrentRow())->Caption, "b");
  list_.ClearSelection();
  list_.SetSelected(list_.CurrentRow() + 1, true);
  list_.MoveSelected(-1);  // another row moves over it
  EXPECT_EQ(list_.RowAt(list_.CurrentRow())->Caption, "b");
  list_.ClearSelection();
  // After the two moves the order is a, c, d, b, so row 3 is "b" itself. The step of -10 shrinks
  // to -3 and takes it to row 0.
  list_.SetSelected(3, true);
  list_.MoveSelected(-10);  // by a page, to the top
  EXPECT_EQ(list_.RowAt(list_.CurrentRow())->Caption, "b");
  EXPECT_EQ(list_.NextRow(), list_.CurrentRow() + 1);

  // A removed current row's follower is followed too.
  playback_.stopped = false;
  const int current = list_.CurrentRow();
  // The caption is read before the removal, because the row number means another song afterwards.
  // Removing "b" from b, c, d, a leaves c, d, a; the sort puts "c" at row 1, and next has to
  // follow it there.
  const std::string follower = list_.RowAt(current + 1)->Caption;
  list_.RemoveAt(current);
  list_.SortBy(kColumnTitle);
  EXPECT_EQ(list_.RowAt(list_.NextRow())->Caption, follower);
}

TEST_F(PlaylistTest, RemoveAllCommandResetsTheStoppedPlayer) {
  AddNames(2);
  playback_.stopped = false;
  list_.RemoveAllCommand();
  EXPECT_TRUE(playback_.calls.empty());
  AddNames(2);
  playback_.stopped = true;
  list_.RemoveAllCommand();
  // Reset comes before Stop, and both are called only for a stopped player; the running one above
  // received no call.
  EXPECT_EQ(playback_.calls, (std::vector<std::string>{"Reset", "Stop"}));
  EXPECT_EQ(list_.Count(), 0);
}

TEST_F(PlaylistTest, SwapWithResults) {
  AddNames(3);
  // The result is -1 for a row that is not selected, 0 for a step of 0 or a target outside the
  // list, and 1 for a swap.
  EXPECT_EQ(list_.SwapWith(0, 1), -1);
  list_.SetSelected(0, true);
  EXPECT_EQ(list_.SwapWith(0, 0), 0);
  EXPECT_EQ(list_.SwapWith(0, 3), 0);
  // Row 2 is not selected either, yet the result is 0 and not -1: the target row -1 is checked
  // before the selection.
  EXPECT_EQ(list_.SwapWith(2, -3), 0);
  EXPECT_EQ(list_.SwapWith(0, 2), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"song2.mp3", "song1.mp3", "song0.mp3"}));
  // The selection travels with the song, so song0 is still selected at its new row.
  EXPECT_EQ(Selected(), (std::vector<int>{2}));
  EXPECT_EQ(list_.RowAt(2)->Caption, "song0.mp3");
}

TEST_F(PlaylistTest, MovingByOne) {
  AddNames(5);
  list_.SetSelected(1, true);
  list_.SetSelected(3, true);
  // The result is the step really taken. Each selected row changes places with its neighbour, and
  // the rows scrolled to are 1 and 3, where the selected rows stood before the move.
  EXPECT_EQ(list_.MoveSelected(-1), -1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"song1.mp3", "song0.mp3", "song3.mp3", "song2.mp3", "song4.mp3"}));
  EXPECT_EQ(Selected(), (std::vector<int>{0, 2}));
  EXPECT_EQ(listener_.scrolled, (std::vector<int>{1, 3}));

  std::vector<std::string> before = Names();
  // One selected row at the edge stops the whole move. Row 2 could go up, but moving it alone
  // would close the gap between the selected rows.
  EXPECT_EQ(list_.MoveSelected(-1), 0);  // row 0 is selected: nothing moves
  EXPECT_EQ(Names(), before);
  EXPECT_EQ(Selected(), (std::vector<int>{0, 2}));

  EXPECT_EQ(list_.MoveSelected(+1), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"song0.mp3", "song1.mp3", "song2.mp3", "song3.mp3", "song4.mp3"}));
  EXPECT_EQ(Selected(), (std::vector<int>{1, 3}));

  list_.ClearSelection();
  list_.SetSelected(4, true);
  list_.MoveSelected(+1);
  EXPECT_EQ(Selected(), (std::vector<int>{4}));
}

TEST_F(PlaylistTest, MovingByPage) {
  AddNames(20);
  list_.SetSelected(17, true);  // two rows above the last
  // Row 17 plus 10 would pass the last row, 19, so the step becomes 2. The two rows change places,
  // which puts song19 at row 17.
  EXPECT_EQ(list_.MoveSelected(+10), 2) << "the step shrinks to reach the end";
  EXPECT_EQ(list_.RowAt(19)->Entry->FileName, "song17.mp3");
  EXPECT_EQ(list_.RowAt(17)->Entry->FileName, "song19.mp3");
  EXPECT_EQ(Selected(), (std::vector<int>{19}));
  EXPECT_EQ(listener_.pages, (std::vector<int>{1}));

  std::vector<std::string> before = Names();
  EXPECT_EQ(list_.MoveSelected(+10), 0);  // last row selected: nothing moves
  EXPECT_EQ(Names(), before);

  list_.ClearSelection();
  list_.SetSelected(12, true);
  list_.SetSelected(13, true);
  EXPECT_EQ(list_.MoveSelected(-10), -10);
  EXPECT_EQ(Selected(), (std::vector<int>{2, 3}));
  // The topmost selected row decides the step: rows 2 and 3 can rise by 2 only. Both use that step
  // and so keep their distance.
  EXPECT_EQ(list_.MoveSelected(-10, false), -2);  // the step shrinks to reach the top
  EXPECT_EQ(Selected(), (std::vector<int>{0, 1}));
  EXPECT_EQ(list_.RowAt(0)->Entry->FileName, "song12.mp3");
  EXPECT_EQ(list_.RowAt(1)->Entry->FileName, "song13.mp3");
  // The second 1 comes from the move that was blocked at the last row, so the view scrolls by a
  // page even then. The call with false as its second argument adds no entry.
  EXPECT_EQ(listener_.pages, (std::vector<int>{1, 1, -1}));
}

TEST_F(PlaylistTest, SortsByDateNumberOrText) {
  const char* titles[] = {"b", "10", "9", "A", "a"};
  float times[] = {0, 65, 600, 7, 3599};
  for (int i = 0; i < 5; ++i) {
    tagMusicInformation info;
    KindFromName(info, "C:\\s" + std::to_string(i) + ".mp3");
    info.Title = titles[i];
    info.Artist = i % 2 ? "same" : "Same";
    info.PlayTime = times[i];
    list_.AddEntryCopy(info);
  }
  list_.SortBy(kColumnTitle);
  std::vector<std::string> captions;
  for (int i = 0; i < 5; ++i) captions.push_back(list_.RowAt(i)->Caption);
  // 9 comes before 10 because they compare as numbers, while as texts "10" would be first. Numbers
  // precede words, and "A" and "a" are equal without regard to case, so they keep the order in
  // which they were added.
  EXPECT_EQ(captions, (std::vector<std::string>{"9", "10", "A", "a", "b"}));
  EXPECT_EQ(listener_.lyrics, 1);

  list_.SortBy(kColumnTime);
  std::vector<std::string> timesShown;
  for (int i = 0; i < 5; ++i) timesShown.push_back(list_.RowAt(i)->SubItems[3]);
  EXPECT_EQ(timesShown, (std::vector<std::string>{"--:--", "00:07", "01:05", "10:00", "59:59"}));

  // Equal texts keep their order.
  list_.SortBy(kColumnArtist);
  // The artists differ only in case and so are all equal. The sort must be stable: the order left
  // by the sort on time remains, with the unknown time first.
  EXPECT_EQ(list_.RowAt(0)->SubItems[0], "Same");
  EXPECT_EQ(list_.RowAt(0)->SubItems[3], "--:--");
}

TEST_F(PlaylistTest, AHeaderClickedAgainSortsDescendingAndTheOrderIsKnownUntilRowsComeOrMove) {
  for (const char* title : {"b", "c", "a"}) {
    tagMusicInformation info;
    KindFromName(info, std::string("C:\\") + title + ".mp3");
    info.Title = title;
    list_.AddEntryCopy(info);
  }
  auto captions = [this] {
    std::string text;
    for (int i = 0; i < list_.Count(); ++i) text += list_.RowAt(i)->Caption;
    return text;
  };
  // -1 means that no column describes the present order.
  EXPECT_EQ(-1, list_.SortedColumn()) << "the order of adding";
  list_.SortByHeader(kColumnTitle);
  EXPECT_EQ("abc", captions());
  EXPECT_EQ(kColumnTitle, list_.SortedColumn());
  EXPECT_FALSE(list_.SortedDescending());
  list_.SortByHeader(kColumnTitle);
  EXPECT_EQ("cba", captions());
  EXPECT_TRUE(list_.SortedDescending());
  list_.SortByHeader(kColumnTitle);
  EXPECT_EQ("abc", captions()) << "a third click sorts ascending again";
  list_.SortByHeader(kColumnArtist);
  EXPECT_FALSE(list_.SortedDescending()) << "another column starts ascending";

  list_.RemoveAt(0);
  EXPECT_EQ(kColumnArtist, list_.SortedColumn()) << "a removal keeps the order";
  list_.SetSelected(0, true);
  // Moving by hand makes the list forget the sorted column, even here, where the artists are all
  // empty and any order would be a sorted one.
  list_.MoveSelected(+1);
  EXPECT_EQ(-1, list_.SortedColumn()) << "rows moved by hand";
  list_.SortBy(kColumnTitle);
  list_.AddFile("C:\\d.mp3");
  // d.mp3 lands behind b and c, where the title order would put it as well. The addition drops the
  // known order without comparing.
  EXPECT_EQ(-1, list_.SortedColumn()) << "rows added";
  list_.SortBy(kColumnTitle);
  list_.LoadPlaylistFile("C:\\none.pla");
  EXPECT_EQ(-1, list_.SortedColumn()) << "a list opened anew";
}

TEST_F(PlaylistTest, VolumeAndSpeedOfSelected) {
  AddNames(3);
  list_.SetSelected(0, true);
  list_.SetSelected(2, true);
  list_.SetVolumeOfSelected(150);
  list_.SetSpeedOfSelected(95);
  EXPECT_EQ(list_.EntryAt(0)->Volume, 150);
  EXPECT_EQ(list_.EntryAt(1)->Volume, 100);
  // The row texts follow the entries at once, with no ShowEntry call by the test. Row 1 is not
  // selected and keeps its volume of 100.
  EXPECT_EQ(list_.RowAt(2)->SubItems[4], "150");
  EXPECT_EQ(list_.RowAt(2)->SubItems[5], "95");
}

TEST_F(PlaylistTest, ShuffleVisitsEveryRowOnce) {
  FakePlatform platform;
  list_.SetPlatform(&platform);
  EXPECT_EQ(list_.NextShuffleIndex(), 0);  // empty
  AddNames(5);
  std::set<int> seen;
  for (int i = 0; i < 5; ++i) seen.insert(list_.NextShuffleIndex());
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4}));

  // The generator: state * 22695477 + 1, output bits 16...30.
  uint32_t state = platform.tick;
  std::vector<int> expected;
  std::vector<bool> used(5);
  while (expected.size() < 5) {
    // The multiplication has to wrap at 32 bits, which unsigned arithmetic guarantees. From 12345
    // the first state is 1002789326; shifted right by 16 it is 15301, and modulo 5 this gives row
    // 1.
    state = state * 22695477u + 1u;
    int r = static_cast<int>((state >> 16) & 0x7FFF) % 5;
    // A row drawn before is thrown away and another number is drawn, so the loop runs until each
    // row has appeared once.
    if (!used[r]) {
      used[r] = true;
      expected.push_back(r);
    }
  }
  std::vector<int> order;
  for (int i = 0; i < 5; ++i) order.push_back(list_.NextShuffleIndex());
  EXPECT_EQ(order, expected);

  list_.NextShuffleIndex();
  list_.NextShuffleIndex();
  list_.AddFile("C:\\new.mp3");  // a new length starts a fresh permutation
  seen.clear();
  // Two rows of the third permutation were already handed out. Six different rows in six calls
  // show that the rest of it was dropped and the new row was included.
  for (int i = 0; i < 6; ++i) seen.insert(list_.NextShuffleIndex());
  EXPECT_EQ(seen.size(), 6u);
}

TEST_F(PlaylistTest, PlaTextResolvesPathsAndSkipsDevices) {
  list_.AppendPlaText(
      "VERSION 10\r\n"
      "ADD    a.mp3\r\nVOLUME 120\r\nSPEED  98\r\n"
      "ADD    ..\\Other\\b.sh\r\n"
      "ADD    \\\\.\\COM1\r\nVOLUME 7\r\n"
      "ADD    D:\\Songs\\c.wav\r\n"
      "ADD    CON\r\n"
      "ADD    " + std::string(300, 'x') + ".mp3\r\n"
      "ADD    \\\\server\\share\\d.vqf\r\n",
      "C:\\Lists\\My.pla");
  EXPECT_EQ(list_.Platform().LastCurrentDirectory(), "C:\\Lists");
  // Relative names start from the playlist's folder, so ..\Other\b.sh becomes C:\Other\b.sh. Both
  // device names and the path of more than 300 characters give no row.
  ASSERT_EQ(list_.Count(), 4);
  EXPECT_EQ(list_.EntryAt(0)->FilePath, "C:\\Lists\\a.mp3");
  EXPECT_EQ(list_.EntryAt(0)->Volume, 120);
  EXPECT_EQ(list_.EntryAt(0)->Speed, 98);
  EXPECT_EQ(list_.RowAt(0)->SubItems[4], "120");
  EXPECT_EQ(list_.EntryAt(1)->FilePath, "C:\\Other\\b.sh");
  // The VOLUME 7 line goes with the refused device name before it. It must not fall back on b.sh,
  // the last row that was really added.
  EXPECT_EQ(list_.EntryAt(1)->Volume, 100);
  EXPECT_EQ(list_.EntryAt(2)->FilePath, "D:\\Songs\\c.wav");
  EXPECT_EQ(list_.EntryAt(3)->FilePath, "\\\\server\\share\\d.vqf");

  // A number that does not read is skipped and counted; the rows after it still come.
  list_.AppendPlaText("ADD x.mp3\r\nVOLUME high\r\nADD y.mp3\r\n", "C:\\Lists\\My.pla");
  EXPECT_EQ(list_.Count(), 6);
  EXPECT_EQ(listener_.errors, std::vector<std::string>{});
  // The single report comes from "high". The devices and the over-long path in the first text were
  // left out without being counted.
  EXPECT_EQ(listener_.skipped, std::vector<int>{1});
  list_.RemoveAll();
  AddNames(5);

  // Extended M3U: comments add nothing, nor do names of no song or playlist.
  list_.AppendM3uText("#EXTM3U\r\n#EXTINF:61,Band - Song\nsub\\e.mp3\nNUL\nnotes.txt\nhttp://radio/live.mp3\n"
                      "file:///D:/My%20Music/%C3%A9t%C3%A9.mp3\nfile://server/share/f.wav\nfile:///C:/Lists/%E9.mp3\n\n",
                      "C:\\Lists\\x.m3u");
  // Four songs join the five rows. NUL and notes.txt are dropped silently, while the web address
  // is reported as a skipped line.
  ASSERT_EQ(list_.Count(), 9);
  EXPECT_EQ(listener_.skipped, (std::vector<int>{1, 1}));  // the web address
  EXPECT_EQ(list_.EntryAt(5)->FilePath, "C:\\Lists\\sub\\e.mp3");
  EXPECT_EQ(list_.EntryAt(6)->FilePath, "D:\\My Music\\\xE9t\xE9.mp3");
  EXPECT_EQ(list_.EntryAt(7)->FilePath, "\\\\server\\share\\f.wav");
  EXPECT_EQ(list_.EntryAt(8)->FilePath, "C:\\Lists\\\xE9.mp3");  // escapes that are no UTF-8 stay bytes

  // UTF-8 by the .M3U8 ending or by a byte-order mark.
  list_.RemoveAll();
  list_.AppendM3uText("caf\xC3\xA9.mp3\n", "C:\\Lists\\x.m3u8");
  list_.AppendM3uText("\xEF\xBB\xBF\xE2\x82\xAC.mp3\n", "C:\\Lists\\x.m3u");
  list_.AppendM3uText("caf\xE9.mp3\n", "C:\\Lists\\x.m3u");
  ASSERT_EQ(list_.Count(), 3);
  // Paths are held in Windows-1252: the UTF-8 pair C3 A9 becomes the single byte E9, and E2 82 AC
  // becomes 80. The third text has neither the ending nor the mark, so its E9 byte is taken as it
  // stands.
  EXPECT_EQ(list_.EntryAt(0)->FilePath, "C:\\Lists\\caf\xE9.mp3");
  EXPECT_EQ(list_.EntryAt(1)->FilePath, "C:\\Lists\\\x80.mp3");
  EXPECT_EQ(list_.EntryAt(2)->FilePath, "C:\\Lists\\caf\xE9.mp3");
}

TEST_F(PlaylistTest, AddingChosenNames) {
  FakePlatform platform;
  platform.folders["C:\\Music\\"] = {{"b.mp3", false}, {"Sub", true}, {"notes.txt", false}, {"list.pla", false},
                                     {"a.WAV", false}, {".", true}, {"..", true}};
  platform.folders["C:\\Music\\Sub\\"] = {{"c.sh", false}};
  list_.SetPlatform(&platform);

  // Empty list: Stop, index -1, NextSong; play starts at the first added row.
  std::string folder = list_.AddChosenNames({"C:\\Music\\x.mp3", "C:\\Music", "C:\\Music\\y.opus"}, true, true);
  // The folder's songs take the place of its name, in the order listed, with Sub's song where Sub
  // stands. The playlist in the folder is not opened, and "." and ".." must be passed over or the
  // walk would not end.
  EXPECT_EQ(Names(), (std::vector<std::string>{"x.mp3", "b.mp3", "c.sh", "a.WAV"}));
  EXPECT_EQ(playback_.calls, (std::vector<std::string>{"Stop", "Index -1", "Next", "Play 0"}));
  EXPECT_EQ(folder, "C:\\Music");
  // The folder of a file in the root keeps its backslash, since "D:" alone would mean the current
  // folder of that drive.
  EXPECT_EQ(list_.AddChosenNames({"D:\\top.mp3"}, false, false), "D:\\");

  // A list that already had rows: Stop only when stopped; play starts at row N.
  playback_.calls.clear();
  playback_.stopped = false;
  list_.AddChosenDirectory("C:\\Music\\Sub", true, false);
  // Four rows and top.mp3 make five, so the added song is row 5. The running player is not stopped
  // first.
  EXPECT_EQ(playback_.calls, (std::vector<std::string>{"Play 5"}));
  EXPECT_EQ(list_.Count(), 6);

  playback_.calls.clear();
  list_.AddDroppedOnSkin({"C:\\Music\\z.mp3"}, false);
  EXPECT_EQ(Names(), (std::vector<std::string>{"z.mp3"}));
  // With false the drop replaces the list, and the player is stopped although it was running. With
  // true, as below, the songs are appended and the player receives no call.
  EXPECT_EQ(playback_.calls, (std::vector<std::string>{"Stop", "Index -1", "Next", "Play 0"}));
  playback_.calls.clear();
  list_.AddDroppedOnSkin({"C:\\Music\\w.mp3", "C:\\" + std::string(260, 'l') + ".mp3"}, true);
  // The second name is longer than 260 characters and is left out without harm to the first.
  EXPECT_EQ(Names(), (std::vector<std::string>{"z.mp3", "w.mp3"}));
  EXPECT_EQ(playback_.calls, std::vector<std::string>{});
  list_.AddDroppedNames({}, true);
  EXPECT_EQ(list_.Count(), 2);
}

class PlaylistFileTest : public PlaylistTest {
 protected:
  void SetUp() override {
    PlaylistTest::SetUp();
    // Each test works in a folder named after itself, so tests do not see each other's files.
    // Whatever an earlier run left there is deleted first.
    dir_ = fs::path(MELODECK_TEST_TMP_DIR) / "playlist" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "music" / "rock");
    fs::create_directories(dir_ / "lists");
  }
  std::string Make(const std::string& relative, const std::string& bytes) {
    std::string path = (dir_ / relative).string();
    // Binary mode keeps CR LF exactly as given. The stream is a temporary that closes at the end
    // of the statement, so the file is complete before its path is returned. The folder must exist
    // already.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Entries store their paths with backslashes, while the test folder's path may contain slashes,
  // so expected paths are converted before they are compared.
  static std::string Backslashed(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
  }
  fs::path dir_;
};

TEST_F(PlaylistFileTest, SavesAndLoadsPlaAndM3u) {
  std::string a = Make("music/a.mp3", std::string(300, 'x'));
  std::string b = Make("music/rock/b.sh", std::string(300, 'y'));
  list_.AddFile(a);
  list_.AddFile(b);
  list_.SetSelected(1, true);
  list_.SetVolumeOfSelected(120);

  std::string pla = (dir_ / "lists" / "mine.pla").string();
  ASSERT_TRUE(list_.SavePlaylistFile(pla));
  // Names are written relative to the playlist's own folder: from lists, the song is one level up
  // and then down into music.
  EXPECT_EQ(Contents(pla),
            "VERSION 10\r\nADD    ..\\music\\a.mp3\r\nVOLUME 100\r\nSPEED  100\r\n"
            "ADD    ..\\music\\rock\\b.sh\r\nVOLUME 120\r\nSPEED  100\r\n");
  std::string m3u = (dir_ / "lists" / "mine.M3U").string();
  ASSERT_TRUE(list_.SavePlaylistFile(m3u));
  EXPECT_EQ(Contents(m3u), "..\\music\\a.mp3\r\n..\\music\\rock\\b.sh\r\n");
  EXPECT_FALSE(list_.SavePlaylistFile((dir_ / "lists" / "mine.txt").string()));

  // Reading is switched on only for the loads, so that the type and the size of 300 bytes below
  // come from the files themselves.
  list_.SetAutoRead(true);
  for (const std::string& file : {pla, m3u}) {
    list_.LoadPlaylistFile(file);
    ASSERT_EQ(list_.Count(), 2) << file;
    EXPECT_EQ(list_.EntryAt(0)->FilePath, Backslashed(a));
    EXPECT_EQ(list_.EntryAt(1)->FilePath, Backslashed(b));
    EXPECT_EQ(list_.EntryAt(1)->FileType, kFileTypeS6);  // read from the file
    EXPECT_EQ(list_.EntryAt(1)->MusicDataSize, "300");
    EXPECT_EQ(list_.Platform().LastCurrentDirectory(), (dir_ / "lists").string());
  }
  // The loop ended with the M3U file, so these are its rows; loading the PLA file again brings
  // back 120.
  EXPECT_EQ(list_.EntryAt(1)->Volume, 100);  // M3U keeps no volume
  list_.LoadPlaylistFile(pla);
  EXPECT_EQ(list_.EntryAt(1)->Volume, 120);

  // Saving an empty playlist.
  list_.RemoveAll();
  ASSERT_TRUE(list_.SavePlaylistFile(pla));
  EXPECT_EQ(Contents(pla), "VERSION 10\r\n");
  ASSERT_TRUE(list_.SavePlaylistFile(m3u));
  EXPECT_EQ(Contents(m3u), "");
}

TEST_F(PlaylistFileTest, AnM3uNamingPlaylistsReadsThemOneLevelDeep) {
  std::string a = Make("music/a.mp3", "x");
  Make("lists/inner.m3u", "../music/a.mp3\nouter.m3u\n");
  Make("lists/more.pla", "VERSION 10\r\nADD    ..\\music\\b.mp3\r\n");
  std::string outer = Make("lists/outer.m3u", "#EXTM3U\ninner.m3u\nmore.pla\n");
  list_.LoadPlaylistFile(outer);
  // inner.m3u is read because outer.m3u names it, but the outer.m3u line inside it is not
  // followed, which keeps the two from calling each other without end. b.mp3 was never created and
  // still gets a row, since reading is off.
  ASSERT_EQ(list_.Count(), 2);
  EXPECT_EQ(list_.EntryAt(0)->FilePath, Backslashed(a));
  EXPECT_EQ(list_.EntryAt(1)->FilePath, Backslashed((dir_ / "music" / "b.mp3").string()));
  EXPECT_EQ(list_.Platform().LastCurrentDirectory(), (dir_ / "lists").string());
}

TEST_F(PlaylistFileTest, HistoryAndDeadLinks) {
  std::string a = Make("music/a.mp3", "data");
  list_.AddFile(a);
  list_.AddFile((dir_ / "music" / "gone.mp3").string());
  std::string program = (dir_ / "program").string();
  fs::create_directories(program);
  ASSERT_TRUE(list_.SaveHistory(program));
  EXPECT_TRUE(fs::exists(dir_ / "program" / "HISTORY.PLA"));

  list_.RemoveAll();
  list_.SetAutoRead(true);
  list_.LoadHistory(program);
  ASSERT_EQ(list_.Count(), 2);
  // gone.mp3 was never created. The load keeps its row and marks it, and the mark gives it the
  // full path as caption.
  EXPECT_EQ(list_.EntryAt(1)->FileType, kFileTypeUnreadable);
  EXPECT_EQ(list_.RowAt(1)->Caption, list_.EntryAt(1)->FilePath);

  list_.AddFile(a);
  // The dead row 1 lies above the current row 2, so its removal has to bring the current row down
  // to 1.
  list_.SetCurrentRow(2);
  list_.RemoveDeadLinks();
  ASSERT_EQ(list_.Count(), 2);
  EXPECT_EQ(list_.EntryAt(0)->FileName, "a.mp3");
  EXPECT_EQ(list_.CurrentRow(), 1) << "the current row follows its song up";
  EXPECT_EQ(playback_.calls, (std::vector<std::string>{"Stop"}));
}

// The real file system, except that nothing new can be made in one folder
// (a program folder under Program Files).
class ReadOnlyFolderFileSystem final : public FileSystem {
 public:
  explicit ReadOnlyFolderFileSystem(std::string folder) : folder_(std::move(folder)) {}
  bool writable = false;
  std::optional<FileStamp> Stamp(const std::string& p) override { return real_.Stamp(p); }
  bool Exists(const std::string& p) override { return real_.Exists(p); }
  std::unique_ptr<ByteSource> OpenForReading(const std::string& p) override { return real_.OpenForReading(p); }
  std::unique_ptr<WritableFile> CreateNew(const std::string& p) override {
    // rfind with start 0 tests whether the path begins with the folder's text, so files in
    // subfolders are refused too. Only the creation of new files is blocked; reading, replacing
    // and removing go to the real system.
    return !writable && p.rfind(folder_, 0) == 0 ? nullptr : real_.CreateNew(p);
  }
  ReplaceResult Replace(const std::string& t, const std::string& r, const std::string& b) override {
    return real_.Replace(t, r, b);
  }
  bool MoveNew(const std::string& f, const std::string& t) override { return real_.MoveNew(f, t); }
  bool Remove(const std::string& p) override { return real_.Remove(p); }
  bool MakeDirectory(const std::string& p) override { return real_.MakeDirectory(p); }

 private:
  std::string folder_;
  SystemFileSystem real_;
};

struct UserFolderPlatform : PlaylistPlatform {
  std::string UserDataDirectory() override { return user; }
  std::string user;
};

TEST_F(PlaylistFileTest, HistoryMovesToTheUserFolderWhileTheProgramFolderIsReadOnly) {
  std::string a = Make("music/a.mp3", "data");
  std::string b = Make("music/b.mp3", "data");
  std::string program = (dir_ / "program").string();
  fs::create_directories(program);
  // The older history names b.mp3 and the list to be saved holds a.mp3, so the names loaded later
  // show which of the two files was read.
  Make("program/HISTORY.PLA", "VERSION 10\r\nADD    ..\\music\\b.mp3\r\n");
  UserFolderPlatform platform;
  platform.user = (dir_ / "user" / "Melodeck").string();
  list_.SetPlatform(&platform);
  ReadOnlyFolderFileSystem files(program);

  list_.AddFile(a);
  // The save counts as written although the program folder refused it. The test creates no user
  // folder, so the save has to make it.
  EXPECT_EQ(list_.SaveHistory(program, files), WriteOutcome::kWritten);
  std::string userHistory = (dir_ / "user" / "Melodeck" / "HISTORY.PLA").string();
  // The same song needs two steps up from user\Melodeck, since names are relative to the folder
  // that really receives the file.
  EXPECT_EQ(Contents(userHistory), "VERSION 10\r\nADD    ..\\..\\music\\a.mp3\r\nVOLUME 100\r\nSPEED  100\r\n");
  EXPECT_EQ(Contents((dir_ / "program" / "HISTORY.PLA").string()), "VERSION 10\r\nADD    ..\\music\\b.mp3\r\n");

  // The user's copy is the newer one and is read first.
  list_.LoadHistory(program);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.mp3"}));

  // Once the program folder takes the history again, the user's copy goes.
  files.writable = true;
  list_.AddFile(b);
  EXPECT_EQ(list_.SaveHistory(program, files), WriteOutcome::kWritten);
  // The user's copy is read first, so if it stayed it would hide the newer history in the program
  // folder.
  EXPECT_FALSE(fs::exists(userHistory));
  list_.LoadHistory(program);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.mp3", "b.mp3"}));
  // The platform is a local and the list outlives it, so the list is detached before the function
  // ends.
  list_.SetPlatform(nullptr);
}

TEST_F(PlaylistFileTest, ABadNumberInTheHistoryKeepsTheRowsReadSoFar) {
  std::string program = (dir_ / "program").string();
  fs::create_directories(program);
  Make("program/HISTORY.PLA",
       "VERSION 10\r\nADD    a.mp3\r\nVOLUME 90\r\nADD    b.mp3\r\nVOLUME loud\r\nADD    c.mp3\r\n");
  list_.LoadHistory(program);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.mp3", "b.mp3", "c.mp3"}));
  EXPECT_EQ(list_.EntryAt(0)->Volume, 90);
  // The volume that did not read leaves b.mp3 at the default of 100, and c.mp3 after it still
  // arrives. The bad line is counted as skipped and not told as an error.
  EXPECT_EQ(list_.EntryAt(1)->Volume, 100);
  EXPECT_EQ(listener_.errors, std::vector<std::string>{});
  EXPECT_EQ(listener_.skipped, std::vector<int>{1});
}

TEST_F(PlaylistFileTest, APlaylistFileTooLargeIsNotRead) {
  // The text is one byte over the limit. A line of '#' would give no rows even if it were read, so
  // it is the report below that shows the refusal.
  std::string big = Make("lists/big.m3u", std::string(kMaxPlaylistFileBytes + 1, '#'));
  list_.LoadPlaylistFile(big);
  EXPECT_EQ(list_.Count(), 0);
  EXPECT_EQ(listener_.tooLarge, std::vector<std::string>{big});
}

// Playlist files served from memory (names without regard to case), counting reads.
struct MemoryPlaylistPlatform : PlaylistPlatform {
  WholeFileRead ReadPlaylistFile(const std::string& path, std::string* text) override {
    // The path is noted before the lookup, so an attempt to read a file that is not there counts
    // as well.
    reads.push_back(path);
    auto found = files.find(UpperCopy(path));
    if (found == files.end()) return WholeFileRead::kCannotRead;
    *text = found->second;
    return WholeFileRead::kRead;
  }
  std::map<std::string, std::string> files;  // by upper-cased full path
  std::vector<std::string> reads;
};

TEST_F(PlaylistTest, ListedPlaylistsAreReadOncePerLoadAndOneLevelDeep) {
  MemoryPlaylistPlatform files;
  list_.SetPlatform(&files);
  std::string selfListing;
  // The two spellings name the same file, one relative and one absolute in upper case. A single
  // read in spite of 4000 lines shows that full paths are compared without regard to case.
  for (int i = 0; i < 4000; ++i) selfListing += i % 2 ? "self.m3u\r\n" : "C:\\LISTS\\SELF.M3U\r\n";
  files.files["C:\\LISTS\\SELF.M3U"] = selfListing;
  list_.LoadPlaylistFile("C:\\Lists\\self.m3u");
  EXPECT_EQ(list_.Count(), 0);
  EXPECT_EQ(files.reads, std::vector<std::string>{"C:\\Lists\\self.m3u"});

  files.reads.clear();
  files.files["C:\\LISTS\\INNER.M3U"] = "a.mp3\r\ndeeper.m3u\r\nouter.m3u\r\n";
  files.files["C:\\LISTS\\DEEPER.M3U"] = "never.mp3\r\n";
  files.files["C:\\LISTS\\OUTER.M3U"] = "inner.m3u\r\nINNER.M3U\r\nb.mp3\r\nmissing.m3u\r\ninner.M3U\r\n";
  list_.LoadPlaylistFile("C:\\Lists\\outer.m3u");
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.mp3", "b.mp3"}));
  // inner.m3u is read for its first mention and its two other spellings are ignored. deeper.m3u
  // lies a level too deep and is never opened, and missing.m3u is tried once.
  EXPECT_EQ(files.reads, (std::vector<std::string>{"C:\\Lists\\outer.m3u", "C:\\Lists\\inner.m3u",
                                                  "C:\\Lists\\missing.m3u"}));
  // A new load reads them again.
  files.reads.clear();
  list_.LoadPlaylistFile("C:\\Lists\\outer.m3u");
  // The memory of files already read lasts for one load only; otherwise a playlist changed in
  // between would not be read again.
  EXPECT_EQ(files.reads.size(), 3u);
  list_.SetPlatform(nullptr);
}

TEST_F(PlaylistTest, AFullListReadsNoMoreListedPlaylists) {
  MemoryPlaylistPlatform files;
  list_.SetPlatform(&files);
  std::string songs;
  for (int i = 0; i < kMaxPlaylistRows + 2; ++i) songs += "s" + std::to_string(i) + ".mp3\r\n";
  files.files["C:\\LISTS\\MORE.M3U"] = "x.mp3\r\n";
  files.files["C:\\LISTS\\FULL.M3U"] = songs + "more.m3u\r\n" + std::string(300, 'u') + "\r\nhttp://radio/\r\n";
  list_.LoadPlaylistFile("C:\\Lists\\full.m3u");
  EXPECT_EQ(list_.Count(), kMaxPlaylistRows);
  // The songs fill the list before more.m3u is reached, so opening it could add nothing. Its song
  // is not among the two left out, because nothing is known of it.
  EXPECT_EQ(files.reads, std::vector<std::string>{"C:\\Lists\\full.m3u"});
  EXPECT_EQ(listener_.leftOut, std::vector<int>{2});
  EXPECT_EQ(listener_.skipped, std::vector<int>{2});  // the over-long line and the web address
  list_.SetPlatform(nullptr);
}

TEST_F(PlaylistFileTest, AFailedSaveLeavesTheOldPlaylistAndSaysWhy) {
  std::string a = Make("music/a.mp3", "data");
  std::string pla = Make("lists/old.pla", "VERSION 10\r\nADD    x.mp3\r\n");
  list_.AddFile(a);
  ReadOnlyFolderFileSystem files((dir_ / "lists").string());
  // Writing begins with a new file, which this file system refuses in lists. The old playlist is
  // therefore still whole when the failure is returned.
  EXPECT_EQ(WriteFileSafely(files, pla, "VERSION 10\r\n"), WriteOutcome::kWriteFailed);
  EXPECT_EQ(Contents(pla), "VERSION 10\r\nADD    x.mp3\r\n");
  // An unknown ending gives its own result, so a caller can tell it from a folder that cannot be
  // written.
  EXPECT_EQ(list_.SavePlaylistFileChecked((dir_ / "lists" / "new.txt").string()), WriteOutcome::kNotSupported);
  EXPECT_EQ(list_.SavePlaylistFileChecked((dir_ / "missing" / "new.pla").string()), WriteOutcome::kWriteFailed);
}

TEST_F(PlaylistFileTest, AddDirectoryReadsTheRealFolder) {
  Make("music/one.mp3", "");
  Make("music/rock/two.wav", "");
  Make("music/rock/skip.txt", "");
  Make("music/rock/list.pla", "VERSION 10\r\nADD one.mp3\r\n");
  list_.AddDirectory((dir_ / "music").string());
  std::vector<std::string> names = Names();
  // The system promises no order for a folder's contents, so the names are sorted before they are
  // compared. The text file and the playlist in rock add nothing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"one.mp3", "two.wav"}));
  EXPECT_GE(listener_.status, 2);
}

}  // namespace
}  // namespace melodeck
