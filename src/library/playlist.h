// The playlist: up to 1024 rows, each owning its song information record,
// with selection flags, the texts and icon the list views show, every editing
// operation, the .PLA/.M3U/HISTORY.PLA files and the shuffle order.
// It knows no list control: views subscribe as PlaylistObserver and are told
// what changed, its owner hears prompts through PlaylistListener, the playback
// control answers through PlaybackControl, and what only Windows can do
// (current directory, folder listing, locale rules) sits behind PlaylistPlatform.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "library/playlist_files.h"
#include "songinfo/file_access.h"
#include "songinfo/music_information.h"

namespace melodeck {

constexpr int kMaxPlaylistRows = 1024;
// Far more than 1024 rows of either format take; a larger file is not read.
constexpr size_t kMaxPlaylistFileBytes = 4 << 20;
constexpr size_t kMaxDroppedName = 255;

// Columns of the list: 0 is the caption, the rest are sub-columns 0...5.
enum PlaylistColumn : int {
  kColumnTitle = 0,
  kColumnArtist = 1,
  kColumnAlbum = 2,
  kColumnGenre = 3,
  kColumnTime = 4,
  kColumnVolume = 5,
  kColumnSpeed = 6,
};
constexpr int kSubColumnCount = 6;

struct PlaylistRow {
  std::unique_ptr<tagMusicInformation> Entry;
  bool Selected = false;
  std::string Caption;
  std::array<std::string, kSubColumnCount> SubItems;  // Artist, Album, Genre, Time, Vol, Spd
  int Icon = -1;                                      // -1 until a kind is known
};

// What changed, told to every subscriber once the operation that changed it
// has ended (nested operations end with the outermost), in the order it
// happened: row changes first, then the current row, then the selection.
// Every call has an empty default.
class PlaylistObserver {
 public:
  virtual void RowsInserted(int /*first*/, int /*count*/) {}
  virtual void RowsRemoved(int /*first*/, int /*count*/) {}
  // Texts, records or order of rows that stayed in the list.
  virtual void RowsChanged(int /*first*/, int /*count*/) {}
  virtual void CurrentRowChanged(int /*row*/) {}
  virtual void SelectionChanged() {}

 protected:
  ~PlaylistObserver() = default;
};

// The owner's prompts: what the list asks of the window that shows it beyond
// redrawing. Every call has an empty default.
class PlaylistListener {
 public:
  virtual ~PlaylistListener() = default;
  virtual void StatusChanged() {}         // the song count of the status bar
  virtual void RefreshLyricViews() {}     // after sorting
  virtual void ScrollIntoView(int /*row*/) {}
  virtual void ScrollByPage(int /*direction*/) {}  // -1 up, +1 down: the list's height less one line
  // A number in a file did not convert: the platform's conversion error box.
  virtual void ConversionError(const std::string& /*text*/) {}
  // The list was full: count files of the last operation were not added
  // (told once, when that operation ends).
  virtual void RowsLeftOut(int /*count*/) {}
  // A playlist load passed over count lines it could not read (told once, at its end).
  virtual void PlaylistLinesSkipped(int /*count*/) {}
  // A playlist file over kMaxPlaylistFileBytes was not read.
  virtual void PlaylistTooLarge(const std::string& /*path*/) {}
};

// The playback control as the add and remove commands need it.
class PlaybackControl {
 public:
  virtual ~PlaybackControl() = default;
  virtual bool IsStopped() = 0;
  virtual void Stop() = 0;
  virtual void ResetCurrentSong() = 0;
  virtual void SetCurrentIndex(int index) = 0;
  virtual void NextSong() = 0;
  virtual void PlayEntry(int index) = 0;
};

struct DirectoryEntry {
  std::string Name;
  bool IsDirectory = false;
  bool IsLink = false;  // a folder link (junction, symbolic link): not followed
};

// How the locale writes dates and times, for sorting a column.
struct SortDateRules {
  enum DateOrder { kDayMonthYear, kMonthDayYear, kYearMonthDay };
  char DateSeparator = '/';
  char TimeSeparator = ':';
  DateOrder Order = kDayMonthYear;
};

// A date, a time of day, or both (date first) as one orderable number; none
// when the text holds neither separator or does not convert.
std::optional<double> SortDateValueWith(const std::string& text, const SortDateRules& rules);

// What the Windows build does with the system; the defaults are portable.
class PlaylistPlatform {
 public:
  virtual ~PlaylistPlatform() = default;
  // Playlist readers make the playlist's folder the current one (it stays so).
  // The default only remembers it. (Not named SetCurrentDirectory: windows.h
  // would rename that to SetCurrentDirectoryA in some files and not others.)
  virtual void ChangeCurrentDirectory(const std::string& directory) { current_directory_ = directory; }
  const std::string& LastCurrentDirectory() const { return current_directory_; }
  // Every entry of the folder in the order the file system gives, "." and ".." included or not.
  virtual std::vector<DirectoryEntry> ListDirectory(const std::string& directory);
  virtual bool IsDirectory(const std::string& path);
  // Milliseconds since start; seeds the shuffle order.
  virtual uint32_t TickCount();
  // The locale's rules for sorting a column: a date/time value when the text
  // holds the date or time separator and converts, a number when it converts,
  // else a case-sensitive text comparison (<0, 0, >0).
  virtual std::optional<double> SortDateValue(const std::string& text);
  virtual std::optional<double> SortNumberValue(const std::string& text);
  virtual int CompareSortText(const std::string& a, const std::string& b);
  virtual char DecimalSeparator() { return '.'; }
  // The user's own folder for HISTORY.PLA when the program's folder cannot be
  // written ("%APPDATA%\Melodeck" on Windows); "" for none.
  virtual std::string UserDataDirectory() { return {}; }
  virtual WholeFileRead ReadPlaylistFile(const std::string& path, std::string* text) {
    return ReadWholeFile(path, kMaxPlaylistFileBytes, text);
  }

 private:
  std::string current_directory_;
};

// "--:--" for an unknown length, else MM:SS.
std::string FormatPlayTime(float seconds);

class Playlist {
 public:
  Playlist();
  ~Playlist();
  Playlist(const Playlist&) = delete;
  Playlist& operator=(const Playlist&) = delete;

  // Borrowed; null restores the portable platform / no listener / no playback.
  void SetPlatform(PlaylistPlatform* platform);
  void SetListener(PlaylistListener* listener) { listener_ = listener; }
  // Borrowed until unsubscribed; subscribing twice tells twice.
  void Subscribe(PlaylistObserver& observer);
  void Unsubscribe(PlaylistObserver& observer);
  void SetPlayback(PlaybackControl* playback) { playback_ = playback; }
  PlaylistPlatform& Platform() { return *platform_; }

  // AutoRead on: added files have their information read at once; off: only
  // their kind is set from the name.
  void SetAutoRead(bool on) { auto_read_ = on; }
  bool AutoRead() const { return auto_read_; }
  // The explorer's list has no Vol and Spd columns.
  void SetShowVolumeAndSpeed(bool on) { show_volume_speed_ = on; }

  int Count() const { return static_cast<int>(rows_.size()); }
  tagMusicInformation* EntryAt(int index);
  const PlaylistRow* RowAt(int index) const;

  // Null, and the file counted as left out, when the list holds kMaxPlaylistRows.
  tagMusicInformation* AddFile(const std::string& path);
  tagMusicInformation* AddEntryCopy(const tagMusicInformation& source);
  void RemoveAt(int index);
  void RemoveAll();
  void RemoveSelected();
  void RemoveDeadLinks();
  // Exchanges rows a and a+b: -1 with no row selected, 0 when a+b is outside or b is 0, 1 done.
  int SwapWith(int a, int b);
  // step +1 / -1: one row; any other step: by a page (or the skin's step)
  // of |step| rows, followed by a page scroll when scroll is set. Answers how
  // many places (signed) the selected rows moved; 0 when nothing moved.
  int MoveSelected(int step, bool scroll = true);
  // Ascending unless told otherwise; equal rows keep their order.
  void SortBy(int column, bool descending = false);
  // A header click: ascending, or descending when the list is already in
  // that column's ascending order.
  void SortByHeader(int column);
  // The column the rows are in order of: -1 for none (the order of the file
  // or of adding, or rows moved by hand).
  int SortedColumn() const { return sorted_column_; }
  bool SortedDescending() const { return sorted_descending_; }
  void SetVolumeOfSelected(float percent);
  void SetSpeedOfSelected(float percent);
  void ShowEntry(int row);

  void SetSelected(int row, bool selected);
  bool IsSelected(int row) const;
  void ClearSelection();
  void SelectAll();
  int FirstSelected() const;

  // The row of the song the player has loaded (-1 before the first, or while
  // moving on). Removing, sorting and moving rows keep it on that song; when
  // the song's row is removed while it plays on, it names the row that
  // followed, and NextRow is that row.
  int CurrentRow() const { return current_row_; }
  void SetCurrentRow(int row);
  // The row "next song" plays without shuffle (may be Count(): past the end).
  int NextRow() const { return current_row_removed_ ? current_row_ : current_row_ + 1; }

  // Changes made while a batch lives are told once, when the outermost ends.
  class Batch {
   public:
    explicit Batch(Playlist& list);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    Playlist& list_;
  };

  // Empties, then reads as PLA when the upper-cased path contains ".PLA" and
  // as M3U when it contains ".M3U".
  void LoadPlaylistFile(const std::string& path);
  // Writes as PLA and/or M3U by the same rule, replacing an old file only once
  // the new one is complete; false when nothing was written.
  bool SavePlaylistFile(const std::string& path);
  // The same, saying why it failed: kNotSupported for a name that is neither
  // PLA nor M3U, else as WriteFileSafely.
  WriteOutcome SavePlaylistFileChecked(const std::string& path);
  // Append what a playlist file holds (no emptying).
  void AppendPla(const std::string& path);
  void AppendM3u(const std::string& path);
  // The same for a file's text already in memory; playlistPath gives its folder.
  void AppendPlaText(std::string_view text, const std::string& playlistPath);
  void AppendM3uText(std::string_view text, const std::string& playlistPath);
  // HISTORY.PLA lives in the program's folder; when that cannot be written it
  // goes to the platform's UserDataDirectory, which is then read first, and
  // is removed there once the program's folder takes the history again.
  void LoadHistory(const std::string& programDirectory);
  bool SaveHistory(const std::string& programDirectory);
  WriteOutcome SaveHistory(const std::string& programDirectory, FileSystem& files);

  void AddDirectory(const std::string& directory);

  // The add commands after their dialog or drop has gathered the names.
  // AddChosenNames returns the folder to remember as DirOpenFile ("" when none).
  std::string AddChosenNames(const std::vector<std::string>& names, bool play, bool clear);
  void AddChosenDirectory(const std::string& directory, bool play, bool clear);
  void AddDroppedNames(const std::vector<std::string>& names, bool clear);
  // Dropped on a skin window: Shift appends; otherwise the list is replaced and row 0 plays.
  void AddDroppedOnSkin(const std::vector<std::string>& names, bool shiftHeld);
  // The "Remove All" command: also resets the current song when stopped.
  void RemoveAllCommand();

  int NextShuffleIndex();

 private:
  using ChangeScope = Batch;
  class LoadScope;
  bool ReadPlaylistText(const std::string& path, std::string* text);
  enum class ChangeKind { kInserted, kRemoved, kChanged };
  struct Change {
    ChangeKind kind;
    int first;
    int count;
  };
  void Note(ChangeKind kind, int first, int count);
  void TellObservers();
  void AddName(const std::string& name);
  void AfterAdding(int countBefore);
  void StopWhenStoppedOrEmpty();
  void AddDirectoryLevel(const std::string& directory, int depth);
  int MoveByOne(int step);
  int MoveByPage(int step, bool scroll);
  void EraseRows(int first, int count);
  void FollowMovedRows(const std::vector<size_t>& oldRowOfNewRow);
  void MakeShuffleOrder();
  std::vector<PlaylistFileRow> RowsForFile(const std::string& playlistPath) const;

  std::vector<PlaylistRow> rows_;
  std::unique_ptr<PlaylistPlatform> own_platform_;
  PlaylistPlatform* platform_;
  PlaylistListener* listener_ = nullptr;
  PlaybackControl* playback_ = nullptr;
  bool auto_read_ = true;
  bool show_volume_speed_ = true;
  // One load of a playlist file and the playlists it lists.
  struct PlaylistLoad {
    int Depth = 0;          // nested reads under way
    int ListedNesting = 0;  // listed playlists being read
    int SkippedLines = 0;
    std::set<std::string> Read;  // upper-cased paths
  };
  PlaylistLoad load_;
  int change_depth_ = 0;
  bool changed_ = false;  // any operation that may change rows: the status is told
  std::vector<PlaylistObserver*> observers_;
  std::vector<Change> pending_;
  bool selection_changed_ = false;
  bool current_changed_ = false;
  int current_row_ = 0;
  int sorted_column_ = -1;
  bool sorted_descending_ = false;
  bool current_row_removed_ = false;
  int left_out_ = 0;

  std::array<int, kMaxPlaylistRows> shuffle_{};
  int shuffle_position_ = kMaxPlaylistRows + 1;
  int shuffle_count_ = 0;
  uint32_t random_state_ = 0;
};

}  // namespace melodeck
