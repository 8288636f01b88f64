/*
 * Keeps an ordered list of songs with their display texts, selection and current row, and fills it
 * from files, folders and playlist files. Methods that alter rows open a scope and record what
 * they did through Note; when the outermost scope closes, observers get the merged changes and the
 * listener gets a status call. Loading has a second nested scope that remembers which playlist
 * files were read and adds up skipped lines. Directory listing, clock, locale and sort comparisons
 * go through a replaceable platform object. Sorting, moving and erasing also keep the current
 * row's index in step with its song.
 */
#include "library/playlist.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "library/win_path.h"
#include "settings/product_identity.h"
#include "songinfo/file_access.h"
#include "songinfo/text_util.h"

namespace melodeck {
namespace {

constexpr int kMaxDirectoryDepth = 64;  // guards against folder links that loop

// Takes one to four digits, so the result is at most 9999 and can't overflow. On failure *value is
// left alone.
bool ParseUnsigned(std::string_view text, int* value) {
  if (text.empty() || text.size() > 4) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

// "H:MM" or "H:MM:SS" as a fraction of a day.
std::optional<double> ParseTimeOfDay(std::string_view text, char separator) {
  int parts[3] = {0, 0, 0};
  int count = 0;
  size_t start = 0;
  // The loop runs one step past the last character so that the final part is stored without a
  // separator after it. An empty part, as in "3::5", fails in ParseUnsigned.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == separator) {
      // The count is tested first, so a fourth part is refused before it could be written past the
      // array.
      if (count == 3 || !ParseUnsigned(text.substr(start, i - start), &parts[count])) return std::nullopt;
      ++count;
      start = i + 1;
    }
  }
  // Missing seconds stay 0: "3:45" becomes 13500 / 86400 = 0.15625.
  if (count < 2 || parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return std::nullopt;
  return (parts[0] * 3600 + parts[1] * 60 + parts[2]) / 86400.0;
}

// Three numbers in the locale's order as a day count that orders dates.
std::optional<double> ParseDate(std::string_view text, const SortDateRules& rules) {
  int parts[3];
  int count = 0;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == rules.DateSeparator) {
      if (count == 3 || !ParseUnsigned(text.substr(start, i - start), &parts[count])) return std::nullopt;
      ++count;
      start = i + 1;
    }
  }
  if (count != 3) return std::nullopt;
  int day = parts[0], month = parts[1], year = parts[2];
  if (rules.Order == SortDateRules::kMonthDayYear) {
    month = parts[0];
    day = parts[1];
  } else if (rules.Order == SortDateRules::kYearMonthDay) {
    year = parts[0];
    month = parts[1];
    day = parts[2];
  }
  if (day < 1 || day > 31 || month < 1 || month > 12) return std::nullopt;
  // Every month gets 31 places and a year 12 * 31 = 372, so dates order correctly but differences
  // aren't real day counts. 31 January 2000 gives 744030 and 1 February 744031.
  return year * 372.0 + (month - 1) * 31.0 + (day - 1);
}

}  // namespace

// ---- portable platform -------------------------------------------------

std::vector<DirectoryEntry> PlaylistPlatform::ListDirectory(const std::string& directory) {
  std::vector<DirectoryEntry> entries;
  std::error_code error;
  // With the error_code forms nothing is thrown: a folder that can't be opened gives an empty
  // list, and an error midway ends the list with the names found so far.
  std::filesystem::directory_iterator it(NativePath(directory), error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    std::error_code typeError;
    DirectoryEntry entry{it->path().filename().string(), it->is_directory(typeError)};
    // is_directory follows links, so a link to a folder sets both flags; AddDirectoryLevel relies
    // on IsLink to stay out of it.
    entry.IsLink = it->is_symlink(typeError);
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool PlaylistPlatform::IsDirectory(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(NativePath(path), error);
}

uint32_t PlaylistPlatform::TickCount() {
  // The cast keeps the low 32 bits, so the count wraps after about 49.7 days. MakeShuffleOrder
  // uses it as its seed.
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

std::optional<double> SortDateValueWith(const std::string& text, const SortDateRules& rules) {
  std::string_view t = TrimBlanks(text);
  // Text with neither separator is turned away here, so a plain number such as "128" can be
  // compared as a number by SortBy.
  if (t.find(rules.TimeSeparator) == std::string_view::npos && t.find(rules.DateSeparator) == std::string_view::npos) {
    return std::nullopt;
  }
  // A blank means date and time, and both halves must parse. Without one the text is tried as a
  // time first, then as a date.
  size_t blank = t.find(' ');
  if (blank != std::string_view::npos) {
    auto date = ParseDate(t.substr(0, blank), rules);
    auto time = ParseTimeOfDay(TrimBlanks(t.substr(blank + 1)), rules.TimeSeparator);
    if (date && time) return *date + *time;
    return std::nullopt;
  }
  if (auto time = ParseTimeOfDay(t, rules.TimeSeparator)) return time;
  return ParseDate(t, rules);
}

std::optional<double> PlaylistPlatform::SortDateValue(const std::string& text) {
  return SortDateValueWith(text, SortDateRules{});
}

std::optional<double> PlaylistPlatform::SortNumberValue(const std::string& text) {
  float value = 0;
  if (!ParseFloatText(text, DecimalSeparator(), &value)) return std::nullopt;
  return value;
}

int PlaylistPlatform::CompareSortText(const std::string& a, const std::string& b) { return a.compare(b); }

std::string FormatPlayTime(float seconds) {
  // Written as a negated comparison so that a NaN, for which every comparison is false, also ends
  // up here along with zero and negative lengths.
  if (!(seconds > 0)) return "--:--";
  // The cap keeps the conversion to long in range even where long has 32 bits. 75.5 seconds give 1
  // minute and 15 seconds, shown as "01:15".
  double clamped = std::min<double>(seconds, 1e9);
  long minutes = static_cast<long>(clamped / 60);
  long secs = static_cast<long>(clamped - 60.0 * minutes);
  // Two digits for the minutes; longer songs show all of theirs.
  std::string text;
  if (minutes < 10) text.push_back('0');
  text.append(std::to_string(minutes));
  text += ':';
  text += static_cast<char>('0' + secs / 10);
  text += static_cast<char>('0' + secs % 10);
  return text;
}

// ---- change notification -----------------------------------------------

Playlist::Batch::Batch(Playlist& list) : list_(list) { ++list_.change_depth_; }

Playlist::Batch::~Batch() {
  // Inner scopes only lower the depth. Everything gathered since the outermost one opened is told
  // once, here.
  if (--list_.change_depth_ != 0) return;
  list_.TellObservers();
  // Each flag or count is cleared before its callback runs, so a listener that changes the list in
  // the call starts a fresh round and isn't told the old one again.
  if (std::exchange(list_.changed_, false) && list_.listener_ != nullptr) list_.listener_->StatusChanged();
  int leftOut = std::exchange(list_.left_out_, 0);
  if (leftOut > 0 && list_.listener_ != nullptr) list_.listener_->RowsLeftOut(leftOut);
}

void Playlist::Subscribe(PlaylistObserver& observer) { observers_.push_back(&observer); }

void Playlist::Unsubscribe(PlaylistObserver& observer) {
  auto found = std::find(observers_.begin(), observers_.end(), &observer);
  if (found != observers_.end()) observers_.erase(found);
}

// Runs of the same change are told as one: a thousand added files are one insertion.
void Playlist::Note(ChangeKind kind, int first, int count) {
  // Set before the count is looked at, so clearing an already empty list still leads to a
  // StatusChanged call.
  changed_ = true;
  // New rows go in unsorted, so the list no longer counts as ordered by a column.
  if (kind == ChangeKind::kInserted && count > 0) sorted_column_ = -1;
  if (count <= 0) return;
  if (!pending_.empty()) {
    Change& last = pending_.back();
    const int end = last.first + last.count;
    // With rows 5 to 7 already noted as inserted, row 8 starts at their end and the run grows to
    // four.
    if (kind == ChangeKind::kInserted && last.kind == kind && first == end) {
      last.count += count;
      return;
    }
    // Two patterns merge: erasing again at the same index, because the next row slid into it, and
    // erasing a run that ends just where the last one began. After 5 to 6 went, removing 3 to 4
    // gives one removal of four rows from 3.
    if (kind == ChangeKind::kRemoved && last.kind == kind && (first == last.first || first + count == last.first)) {
      last.first = first;
      last.count += count;
      return;
    }
    if (kind == ChangeKind::kChanged && (last.kind == ChangeKind::kChanged || last.kind == ChangeKind::kInserted) &&
        first >= last.first && first + count <= end) {
      return;  // already told as inserted or changed
    }
    // Overlapping or touching ranges join: rows 2 to 4 and then 5 to 6 become five rows from 2.
    if (kind == ChangeKind::kChanged && last.kind == kind && first <= end && first + count >= last.first) {
      const int merged_end = std::max(end, first + count);
      last.first = std::min(last.first, first);
      last.count = merged_end - last.first;
      return;
    }
  }
  // Only the newest entry is ever merged into. A change's row numbers hold for the list as the
  // earlier changes left it, so the order must be kept.
  pending_.push_back(Change{kind, first, count});
}

void Playlist::TellObservers() {
  // The gathered state is taken out before anyone is called, so changes an observer makes are
  // collected separately. By now the list is in its final state, not the state after each single
  // change.
  std::vector<Change> changes = std::exchange(pending_, {});
  const bool current = std::exchange(current_changed_, false);
  const bool selection = std::exchange(selection_changed_, false);
  if (changes.empty() && !current && !selection) return;
  // A copy: an observer may unsubscribe while it is told.
  const std::vector<PlaylistObserver*> observers = observers_;
  for (const Change& change : changes) {
    for (PlaylistObserver* observer : observers) {
      switch (change.kind) {
        case ChangeKind::kInserted:
          observer->RowsInserted(change.first, change.count);
          break;
        case ChangeKind::kRemoved:
          observer->RowsRemoved(change.first, change.count);
          break;
        case ChangeKind::kChanged:
          observer->RowsChanged(change.first, change.count);
          break;
      }
    }
  }
  // The current row is told after the row changes, so observers have already adjusted their rows
  // when the index arrives.
  if (current) {
    for (PlaylistObserver* observer : observers) observer->CurrentRowChanged(current_row_);
  }
  if (selection) {
    for (PlaylistObserver* observer : observers) observer->SelectionChanged();
  }
}

// One load reads each playlist file once, however often it is listed, and
// tells the lines it skipped once, when the outermost read ends.
class Playlist::LoadScope {
 public:
  explicit LoadScope(Playlist& list) : list_(list) { ++list_.load_.Depth; }
  ~LoadScope() {
    if (--list_.load_.Depth != 0) return;
    // Forgetting the paths lets the next load read the same files again. FirstRead stores them in
    // upper case, so spellings that differ only in case count as one file.
    list_.load_.Read.clear();
    int skipped = std::exchange(list_.load_.SkippedLines, 0);
    if (skipped > 0 && list_.listener_ != nullptr) list_.listener_->PlaylistLinesSkipped(skipped);
  }
  LoadScope(const LoadScope&) = delete;
  LoadScope& operator=(const LoadScope&) = delete;
  // False when this load has read the file already.
  bool FirstRead(const std::string& path) { return list_.load_.Read.insert(UpperCopy(path)).second; }
  void Skipped(int lines) { list_.load_.SkippedLines += lines; }

 private:
  Playlist& list_;
};

// Listed playlists are read one level deep.
constexpr int kMaxListedPlaylistNesting = 1;

// platform_ takes its pointer from own_platform_, so own_platform_ has to be declared before it in
// the class.
Playlist::Playlist() : own_platform_(std::make_unique<PlaylistPlatform>()), platform_(own_platform_.get()) {}
Playlist::~Playlist() = default;

void Playlist::SetPlatform(PlaylistPlatform* platform) {
  // Null returns to the built-in platform. A platform passed in isn't owned, so it must stay alive
  // while it is set.
  platform_ = platform != nullptr ? platform : own_platform_.get();
}

tagMusicInformation* Playlist::EntryAt(int index) {
  if (index < 0 || index >= Count()) return nullptr;
  // The entry is its own heap object, so this pointer survives sorting and added rows, until its
  // row is removed.
  return rows_[static_cast<size_t>(index)].Entry.get();
}

const PlaylistRow* Playlist::RowAt(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  // Points into the row vector itself, so adding, removing or sorting rows makes it unusable.
  return &rows_[static_cast<size_t>(index)];
}

// ---- adding ------------------------------------------------------------

tagMusicInformation* Playlist::AddFile(const std::string& path) {
  ChangeScope scope(*this);
  if (Count() >= kMaxPlaylistRows) {
    // A full list refuses the song but counts it, and the total is reported once through
    // RowsLeftOut. Callers must expect null.
    ++left_out_;
    return nullptr;
  }
  PlaylistRow row;
  row.Entry = std::make_unique<tagMusicInformation>();
  tagMusicInformation* entry = row.Entry.get();
  rows_.push_back(std::move(row));
  // Noted as inserted before the row has its texts; the change ShowEntry notes afterwards falls
  // inside this insertion and isn't told separately.
  Note(ChangeKind::kInserted, Count() - 1, 1);
  // With automatic reading off, only the name decides the kind and the file's information isn't
  // read.
  if (auto_read_) {
    ReadProblem problem;
    ReadInformation(*entry, path, &problem);
    if (problem.BadNumber && listener_ != nullptr) listener_->ConversionError(problem.Text);
  } else {
    KindFromName(*entry, path);
  }
  ShowEntry(Count() - 1);
  return entry;
}

tagMusicInformation* Playlist::AddEntryCopy(const tagMusicInformation& source) {
  ChangeScope scope(*this);
  if (Count() >= kMaxPlaylistRows) {
    ++left_out_;
    return nullptr;
  }
  PlaylistRow row;
  row.Entry = std::make_unique<tagMusicInformation>(source);
  tagMusicInformation* entry = row.Entry.get();
  rows_.push_back(std::move(row));
  Note(ChangeKind::kInserted, Count() - 1, 1);
  ShowEntry(Count() - 1);
  return entry;
}

// Copies an entry's data into the row's display texts. Code that changes an entry must call this
// afterwards, or the old texts stay on show and SortBy, which reads these texts, sorts by them.
void Playlist::ShowEntry(int index) {
  if (index < 0 || index >= Count()) return;
  ChangeScope scope(*this);
  PlaylistRow& row = rows_[static_cast<size_t>(index)];
  const tagMusicInformation& info = *row.Entry;
  // A type outside the known range leaves the icon as it was.
  if (info.FileType >= kFileTypeUnreadable && info.FileType <= kFileTypeOggVorbis) row.Icon = info.FileType;
  // An unreadable song shows its path as caption, and its other columns keep what they held.
  if (info.FileType == kFileTypeUnreadable) {
    row.Caption = info.FilePath;
  } else {
    row.Caption = info.Title.empty() ? info.FileName : info.Title;
    row.SubItems[0] = info.Artist;
    row.SubItems[1] = info.Album;
    row.SubItems[2] = info.Genre;
    row.SubItems[3] = FormatPlayTime(info.PlayTime);
    if (show_volume_speed_) {
      char separator = platform_->DecimalSeparator();
      row.SubItems[4] = FormatGeneralFloat(info.Volume, separator);
      row.SubItems[5] = FormatGeneralFloat(info.Speed, separator);
    }
  }
  Note(ChangeKind::kChanged, index, 1);
}

void Playlist::AddName(const std::string& name) {
  // Folders are tested first, so one whose name ends like a song or playlist file is still walked.
  // A name that fits no case is ignored.
  if (platform_->IsDirectory(name)) {
    AddDirectory(name);
  } else if (IsSongFile(name)) {
    AddFile(name);
  } else if (EndsWithNoCase(name, ".PLA")) {
    AppendPla(name);
  } else if (EndsWithNoCase(name, ".M3U") || EndsWithNoCase(name, ".M3U8")) {
    AppendM3u(name);
  }
}

void Playlist::AfterAdding(int countBefore) {
  if (playback_ == nullptr) return;
  // A list that already had rows leaves a playing song alone. One that was empty stops the player
  // and sets its index to -1 before asking for the next song.
  if (countBefore > 0) {
    if (playback_->IsStopped()) playback_->Stop();
  } else {
    playback_->Stop();
    playback_->SetCurrentIndex(-1);
    playback_->NextSong();
  }
}

std::string Playlist::AddChosenNames(const std::vector<std::string>& names, bool play, bool clear) {
  {
    ChangeScope scope(*this);
    if (clear) RemoveAll();
    // Taken after clearing, so it is the index of the first added row: 0 in a cleared list, 12
    // when 12 rows were kept. That row is played if anything was added.
    int before = Count();
    for (const std::string& name : names) AddName(name);
    AfterAdding(before);
    if (play && Count() != before && playback_ != nullptr) playback_->PlayEntry(before);
  }
  return names.empty() ? std::string() : ExtractFileDir(names.front());
}

void Playlist::AddChosenDirectory(const std::string& directory, bool play, bool clear) {
  {
    ChangeScope scope(*this);
    if (clear) RemoveAll();
    int before = Count();
    AddDirectory(directory);
    AfterAdding(before);
    if (play && Count() != before && playback_ != nullptr) playback_->PlayEntry(before);
  }
}

void Playlist::AddDroppedNames(const std::vector<std::string>& names, bool clear) {
  if (names.empty()) return;
  {
    ChangeScope scope(*this);
    if (clear) RemoveAll();
    int before = Count();
    for (const std::string& name : names) {
      // Overlong names are passed over, and the rest of the drop still goes in.
      if (name.size() <= kMaxDroppedName) AddName(name);
    }
    AfterAdding(before);
  }
}

void Playlist::AddDroppedOnSkin(const std::vector<std::string>& names, bool shiftHeld) {
  if (names.empty()) return;
  // Without Shift the drop replaces the list and plays its first row; with Shift it is added to
  // the end.
  AddDroppedNames(names, !shiftHeld);
  if (!shiftHeld && Count() > 0 && playback_ != nullptr) playback_->PlayEntry(0);
}

void Playlist::AddDirectory(const std::string& directory) {
  ChangeScope scope(*this);
  AddDirectoryLevel(directory, 0);
}

void Playlist::AddDirectoryLevel(const std::string& directory, int depth) {
  std::string folder = IncludeTrailingBackslash(directory);
  for (const DirectoryEntry& entry : platform_->ListDirectory(folder)) {
    if (entry.Name == "." || entry.Name == "..") continue;
    std::string path = folder + entry.Name;
    if (entry.IsDirectory) {
      // A folder link may lead anywhere, back up the tree included.
      if (!entry.IsLink && depth < kMaxDirectoryDepth) AddDirectoryLevel(path, depth + 1);
    } else if (IsSongFile(path)) {
      AddFile(path);
      // Called for each song, though the surrounding scope is still open, so the listener hears of
      // progress during a long folder walk.
      if (listener_ != nullptr) listener_->StatusChanged();
    }
  }
}

// ---- removing ----------------------------------------------------------

// The current row keeps to its song: rows above it shift it up; when its own
// row goes, the row that followed takes its place. A stopped player then
// loads that row; a playing one goes on with the removed song, and the
// follower is what plays next.
void Playlist::EraseRows(int first, int count) {
  Note(ChangeKind::kRemoved, first, count);
  if (count <= 0) return;
  rows_.erase(rows_.begin() + first, rows_.begin() + first + count);
  if (rows_.empty()) sorted_column_ = -1;
  // Rows removed below the current one don't move it, and -1 is below every row.
  if (current_row_ < first) return;
  const int before = current_row_;
  if (current_row_ >= first + count) {
    // With row 7 current, removing rows 2 to 4 leaves its song at row 4. If row 3 is current
    // instead, the index becomes 2, where the old row 5 now stands.
    current_row_ -= count;
  } else {
    current_row_ = first;
    if (playback_ != nullptr && !playback_->IsStopped()) current_row_removed_ = true;
  }
  if (current_row_ != before) current_changed_ = true;
}

// oldRowOfNewRow[n] is where row n stood before the rows were reordered.
void Playlist::FollowMovedRows(const std::vector<size_t>& oldRowOfNewRow) {
  for (size_t row = 0; row < oldRowOfNewRow.size(); ++row) {
    // For an order of {2, 0, 1} and current row 2, the match is at new row 0. A current row of -1
    // matches nothing, and a song that kept its place needs no notice.
    if (oldRowOfNewRow[row] != static_cast<size_t>(current_row_) || current_row_ == static_cast<int>(row)) continue;
    current_row_ = static_cast<int>(row);
    current_changed_ = true;
    return;
  }
}

void Playlist::RemoveAt(int index) {
  if (index < 0 || index >= Count()) return;
  ChangeScope scope(*this);
  EraseRows(index, 1);
}

void Playlist::RemoveAll() {
  ChangeScope scope(*this);
  EraseRows(0, Count());
}

void Playlist::RemoveAllCommand() {
  RemoveAll();
  // A playing song goes on after the list is emptied; the player is reset only if it was already
  // stopped.
  if (playback_ != nullptr && playback_->IsStopped()) {
    playback_->ResetCurrentSong();
    playback_->Stop();
  }
}

void Playlist::StopWhenStoppedOrEmpty() {
  if (playback_ != nullptr && (playback_->IsStopped() || Count() == 0)) playback_->Stop();
}

void Playlist::RemoveSelected() {
  if (rows_.empty()) return;
  {
    ChangeScope scope(*this);
    // Remembered before anything goes, because it decides which row is selected afterwards.
    int first = FirstSelected();
    // From the end, so each run's place is where it stood when it went.
    for (int end = Count(); end > 0;) {
      if (!rows_[static_cast<size_t>(end - 1)].Selected) {
        --end;
        continue;
      }
      // Each run of neighbouring selected rows is erased in one step. With 1, 2 and 5 chosen out
      // of 7, row 5 goes first, then 1 to 2, whose numbers are still right because only later rows
      // have moved.
      int start = end - 1;
      while (start > 0 && rows_[static_cast<size_t>(start - 1)].Selected) --start;
      EraseRows(start, end - start);
      end = start;
    }
    changed_ = true;
    if (!rows_.empty() && first >= 0) {
      // In that example row 1, formerly row 3, is selected next. If the end of the list went, the
      // new last row is taken.
      rows_[static_cast<size_t>(std::min(first, Count() - 1))].Selected = true;
      selection_changed_ = true;
    }
    StopWhenStoppedOrEmpty();
  }
}

void Playlist::RemoveDeadLinks() {
  {
    ChangeScope scope(*this);
    for (int i = 0; i < Count();) {
      if (!CanOpenFile(rows_[static_cast<size_t>(i)].Entry->FilePath)) {
        // The index isn't advanced after a removal, since the following row now has this number.
        RemoveAt(i);
      } else {
        ++i;
      }
    }
    StopWhenStoppedOrEmpty();
  }
}

// ---- selection and moving ----------------------------------------------

void Playlist::SetSelected(int row, bool selected) {
  // A row already in the wanted state opens no scope and notes nothing, so observers hear only of
  // real selection changes.
  if (row < 0 || row >= Count() || rows_[static_cast<size_t>(row)].Selected == selected) return;
  ChangeScope scope(*this);
  rows_[static_cast<size_t>(row)].Selected = selected;
  selection_changed_ = true;
}

bool Playlist::IsSelected(int row) const { return row >= 0 && row < Count() && rows_[static_cast<size_t>(row)].Selected; }

void Playlist::ClearSelection() {
  ChangeScope scope(*this);
  for (int row = 0; row < Count(); ++row) SetSelected(row, false);
}

void Playlist::SelectAll() {
  ChangeScope scope(*this);
  for (int row = 0; row < Count(); ++row) SetSelected(row, true);
}

void Playlist::SetCurrentRow(int row) {
  // Cleared before the equality test: after an erase the follower can have the same index as the
  // removed song, and choosing it must still end that state.
  current_row_removed_ = false;
  if (row == current_row_) return;
  ChangeScope scope(*this);
  current_row_ = row;
  current_changed_ = true;
}

int Playlist::FirstSelected() const {
  for (int i = 0; i < Count(); ++i) {
    if (rows_[static_cast<size_t>(i)].Selected) return i;
  }
  return -1;
}

// Swaps row a with the row b places away. Returns 1 when swapped, 0 when the offset is zero or a
// row is out of range, and -1 when nothing is selected.
int Playlist::SwapWith(int a, int b) {
  if (FirstSelected() < 0) return -1;
  int target = a + b;
  if (b == 0 || a < 0 || a >= Count() || target < 0 || target >= Count()) return 0;
  ChangeScope scope(*this);
  std::swap(rows_[static_cast<size_t>(a)], rows_[static_cast<size_t>(target)]);
  sorted_column_ = -1;
  if (current_row_ == a || current_row_ == target) {
    // The current row follows its song to whichever side it moved.
    current_row_ = current_row_ == a ? target : a;
    current_changed_ = true;
  }
  // The selection is set outright, not swapped: the target ends up selected and the row left
  // behind doesn't, whatever they were before.
  rows_[static_cast<size_t>(target)].Selected = true;
  rows_[static_cast<size_t>(a)].Selected = false;
  // Covers the rows between the two as well: a = 6 and b = -2 note three rows from 4.
  Note(ChangeKind::kChanged, std::min(a, target), std::abs(b) + 1);
  selection_changed_ = true;
  return 1;
}

int Playlist::MoveSelected(int step, bool scroll) {
  // The result of a move is the distance really covered, with 0 meaning nothing moved.
  if (step == 0 || FirstSelected() < 0) return 0;
  ChangeScope scope(*this);
  if (step == 1 || step == -1) return MoveByOne(step);
  return MoveByPage(step, scroll);
}

// The selected rows move all or none: the one nearest the edge goes first.
int Playlist::MoveByOne(int step) {
  bool moved = false;
  auto visit = [&](int i) {
    if (!IsSelected(i)) return true;
    // A selected row at the edge is visited first and can't move, which ends the loop before any
    // other row has moved.
    if (SwapWith(i, step) != 1) return false;
    moved = true;
    if (listener_ != nullptr) listener_->ScrollIntoView(i);
    return true;
  };
  if (step < 0) {
    // Going up, the lowest index must come first. With rows 2 and 3 chosen, 2 moves to 1 and then
    // 3 to 2; the other way round, 3 would swap with a selected row and one selection would be
    // lost.
    for (int i = 0; i < Count(); ++i) {
      if (!visit(i)) break;
    }
  } else {
    for (int i = Count() - 1; i >= 0; --i) {
      if (!visit(i)) break;
    }
  }
  return moved ? step : 0;
}

int Playlist::MoveByPage(int step, bool scroll) {
  bool moved = false;
  if (step < 0) {
    for (int i = 0; i < Count(); ++i) {
      if (!IsSelected(i)) continue;
      // The step is shortened to what the first selected row can do and stays so for the others,
      // which keeps their spacing. With rows 4 and 7 and a step of -10 it becomes -4, and they
      // land on 0 and 3.
      if (i + step < 0) step = -i;
      if (SwapWith(i, step) != 1) break;
      moved = true;
    }
  } else {
    for (int i = Count() - 1; i >= 0; --i) {
      if (!IsSelected(i)) continue;
      // The same limit at the bottom: in a list of 20, row 15 with a step of 10 moves by 4 to row
      // 19.
      if (i + step > Count() - 1) step = Count() - 1 - i;
      if (SwapWith(i, step) != 1) break;
      moved = true;
    }
  }
  if (scroll && listener_ != nullptr) listener_->ScrollByPage(step < 0 ? -1 : 1);
  return moved ? step : 0;
}

// ---- sorting, volume, speed --------------------------------------------

void Playlist::SortByHeader(int column) {
  // A second click on a column sorted upwards turns it downwards, and any other click sorts
  // upwards. Insertions and swaps reset sorted_column_, so the next click then starts upwards
  // again.
  SortBy(column, sorted_column_ == column && !sorted_descending_);
}

void Playlist::SortBy(int column, bool descending) {
  if (column < kColumnTitle || column > kColumnSpeed) return;
  struct Key {
    std::string text;
    std::optional<double> date, number;
  };
  std::vector<Key> keys;
  std::vector<size_t> order(rows_.size());
  for (size_t i = 0; i < rows_.size(); ++i) {
    const PlaylistRow& row = rows_[i];
    const std::string& text = column == kColumnTitle ? row.Caption : row.SubItems[static_cast<size_t>(column - 1)];
    // Dates and numbers are parsed once per row here, because the comparison below runs many times
    // for each row.
    keys.push_back(Key{text, platform_->SortDateValue(text), platform_->SortNumberValue(text)});
    order[i] = i;
  }
  std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
    // Swapping the operands, not negating the result, keeps equal rows unordered as stable_sort
    // requires, so they keep their earlier order when descending too.
    if (descending) std::swap(x, y);
    const Key& a = keys[x];
    const Key& b = keys[y];
    // A date or number comparison is used only when both texts convert; otherwise the two are
    // compared as text.
    if (a.date && b.date) return *a.date < *b.date;
    if (a.number && b.number) return *a.number < *b.number;
    return platform_->CompareSortText(a.text, b.text) < 0;
  });
  {
    ChangeScope scope(*this);
    std::vector<PlaylistRow> sorted;
    sorted.reserve(rows_.size());
    // order holds each index exactly once, so every row, which owns its entry, is moved out a
    // single time.
    for (size_t i : order) sorted.push_back(std::move(rows_[i]));
    rows_ = std::move(sorted);
    // order[n] is the old index of new row n, just what FollowMovedRows expects.
    FollowMovedRows(order);
    Note(ChangeKind::kChanged, 0, Count());
    sorted_column_ = column;
    sorted_descending_ = descending;
    selection_changed_ = true;
  }
  // Comes after the scope above has closed, so unless a caller holds another one open, observers
  // have the new order first.
  if (listener_ != nullptr) listener_->RefreshLyricViews();
}

void Playlist::SetVolumeOfSelected(float percent) {
  ChangeScope scope(*this);
  for (int i = 0; i < Count(); ++i) {
    if (!IsSelected(i)) continue;
    // The value is stored whether or not its column is shown; ShowEntry writes the text only when
    // show_volume_speed_ is set.
    rows_[static_cast<size_t>(i)].Entry->Volume = percent;
    ShowEntry(i);
  }
}

void Playlist::SetSpeedOfSelected(float percent) {
  ChangeScope scope(*this);
  for (int i = 0; i < Count(); ++i) {
    if (!IsSelected(i)) continue;
    rows_[static_cast<size_t>(i)].Entry->Speed = percent;
    ShowEntry(i);
  }
}

// ---- files -------------------------------------------------------------

bool Playlist::ReadPlaylistText(const std::string& path, std::string* text) {
  WholeFileRead read = platform_->ReadPlaylistFile(path, text);
  // Only a file that is too large gets a notice. Other failures just return false, and the caller
  // adds nothing.
  if (read == WholeFileRead::kTooLarge && listener_ != nullptr) listener_->PlaylistTooLarge(path);
  return read == WholeFileRead::kRead;
}

void Playlist::AppendPla(const std::string& path) {
  LoadScope load(*this);
  std::string text;
  // A file already read during this load is passed over before its content is fetched, which also
  // stops playlists that list each other.
  if (load.FirstRead(path) && ReadPlaylistText(path, &text)) AppendPlaText(text, path);
}

void Playlist::AppendM3u(const std::string& path) {
  LoadScope load(*this);
  std::string text;
  if (load.FirstRead(path) && ReadPlaylistText(path, &text)) AppendM3uText(text, path);
}

void Playlist::AppendPlaText(std::string_view text, const std::string& playlistPath) {
  LoadScope load(*this);
  // Registers the path for callers that come straight here with text. After AppendPla it is known
  // already and this changes nothing.
  load.FirstRead(playlistPath);
  std::string directory = ExtractFileDir(playlistPath);
  platform_->ChangeCurrentDirectory(directory);
  PlaReadResult read = ParsePlaText(text, platform_->DecimalSeparator());
  ChangeScope scope(*this);
  for (const PlaylistFileEntry& item : read.Entries) {
    std::string full = ExpandPlaylistPath(item.Path, directory);
    // Refused paths are left out without being added to the skipped lines.
    if (!IsSafeSongPath(full)) continue;
    tagMusicInformation* entry = AddFile(full);
    // A full list doesn't end the loop, so each remaining song is still counted as left out.
    if (entry == nullptr) continue;
    // Stored volume and speed are applied after AddFile so that they win over what it set. The
    // second ShowEntry then brings the row's texts up to date.
    if (item.Volume) entry->Volume = *item.Volume;
    if (item.Speed) entry->Speed = *item.Speed;
    ShowEntry(Count() - 1);
  }
  load.Skipped(read.SkippedLines);
}

void Playlist::AppendM3uText(std::string_view text, const std::string& playlistPath) {
  LoadScope load(*this);
  load.FirstRead(playlistPath);
  std::string directory = ExtractFileDir(playlistPath);
  platform_->ChangeCurrentDirectory(directory);
  ChangeScope scope(*this);
  const CodePage& codePage = SystemCodePage();
  std::string converted = M3uTextInCodePage(text, EndsWithNoCase(playlistPath, ".M3U8"), codePage);
  int skipped = 0;
  for (const std::string& name : ParseM3uText(converted, &skipped)) {
    std::optional<std::string> path = M3uNameAsPath(name, codePage);
    if (!path) {
      ++skipped;
      continue;
    }
    std::string full = ExpandPlaylistPath(*path, directory);
    if (!IsSafeSongPath(full)) continue;
    if (IsSongFile(full)) {
      AddFile(full);
    } else if (IsPlaylistFile(full) && load_.ListedNesting < kMaxListedPlaylistNesting && Count() < kMaxPlaylistRows) {
      // Raised only while a listed playlist is read. Inside it the count is 1, so the test against
      // the limit of 1 fails and playlists listed there aren't opened.
      ++load_.ListedNesting;
      if (EndsWithNoCase(full, ".PLA")) {
        AppendPla(full);
      } else {
        AppendM3u(full);
      }
      --load_.ListedNesting;
      // Reading the listed playlist switched to its own folder, so this one's is set again for the
      // names that follow.
      platform_->ChangeCurrentDirectory(directory);
    }
  }
  load.Skipped(skipped);
}

void Playlist::LoadPlaylistFile(const std::string& path) {
  ChangeScope scope(*this);
  // The old rows go before the file is opened, so one that can't be read leaves the list empty.
  RemoveAll();
  std::string upper = UpperCopy(path);
  if (upper.find(".PLA") != std::string::npos) AppendPla(path);
  if (upper.find(".M3U") != std::string::npos) AppendM3u(path);
}

std::vector<PlaylistFileRow> Playlist::RowsForFile(const std::string& playlistPath) const {
  std::vector<PlaylistFileRow> rows;
  rows.reserve(rows_.size());
  for (const PlaylistRow& row : rows_) {
    // Paths are made relative to the file being written, so rows built for one destination can't
    // be reused for another folder.
    rows.push_back(PlaylistFileRow{MakeRelativePath(row.Entry->FilePath, playlistPath), row.Entry->Volume,
                                   row.Entry->Speed});
  }
  return rows;
}

bool Playlist::SavePlaylistFile(const std::string& path) {
  return SavePlaylistFileChecked(path) == WriteOutcome::kWritten;
}

WriteOutcome Playlist::SavePlaylistFileChecked(const std::string& path) {
  std::string upper = UpperCopy(path);
  // Stays the result when the path has neither extension, and then nothing is written.
  WriteOutcome outcome = WriteOutcome::kNotSupported;
  if (upper.find(".PLA") != std::string::npos) {
    outcome = WriteFileSafely(path, BuildPlaText(RowsForFile(path), platform_->DecimalSeparator()));
  }
  if (upper.find(".M3U") != std::string::npos) {
    WriteOutcome m3u = WriteFileSafely(path, BuildM3uText(RowsForFile(path)));
    // A failure from the first write is kept, so a later success can't hide it.
    if (outcome == WriteOutcome::kNotSupported || outcome == WriteOutcome::kWritten) outcome = m3u;
  }
  return outcome;
}

void Playlist::LoadHistory(const std::string& programDirectory) {
  ChangeScope scope(*this);
  RemoveAll();
  // A history kept in the user's folder is the newer one: it is there only
  // because the program's folder could not be written at the last exit.
  std::string userDirectory = platform_->UserDataDirectory();
  std::string userHistory =
      userDirectory.empty() ? std::string() : IncludeTrailingBackslash(userDirectory) + identity::kHistoryFile;
  if (!userHistory.empty() && CanOpenFile(userHistory)) {
    AppendPla(userHistory);
  } else {
    AppendPla(IncludeTrailingBackslash(programDirectory) + identity::kHistoryFile);
  }
}

bool Playlist::SaveHistory(const std::string& programDirectory) {
  SystemFileSystem files;
  return SaveHistory(programDirectory, files) == WriteOutcome::kWritten;
}

WriteOutcome Playlist::SaveHistory(const std::string& programDirectory, FileSystem& files) {
  std::string programHistory = IncludeTrailingBackslash(programDirectory) + identity::kHistoryFile;
  std::string text = BuildPlaText(RowsForFile(programHistory), platform_->DecimalSeparator());
  WriteOutcome outcome = WriteFileSafely(files, programHistory, text);
  std::string userDirectory = platform_->UserDataDirectory();
  // With no user folder to fall back on, the first attempt's outcome is final, success or not.
  if (userDirectory.empty()) return outcome;
  std::string userHistory = IncludeTrailingBackslash(userDirectory) + identity::kHistoryFile;
  if (outcome == WriteOutcome::kWritten) {
    // LoadHistory prefers the copy in the user's folder, so one left behind would hide the history
    // just saved.
    if (files.Exists(userHistory)) files.Remove(userHistory);
    return outcome;
  }
  files.MakeDirectory(userDirectory);
  // The text is built again because its relative paths start from a different folder. This write's
  // outcome is what the caller gets, even if making the folder failed.
  return WriteFileSafely(files, userHistory, BuildPlaText(RowsForFile(userHistory), platform_->DecimalSeparator()));
}

// ---- shuffle -----------------------------------------------------------

void Playlist::MakeShuffleOrder() {
  int count = Count();
  if (count == 0) return;
  shuffle_.fill(-1);
  random_state_ = platform_->TickCount();
  // Sized for a full list; the adding methods refuse rows beyond kMaxPlaylistRows, so every index
  // below count fits.
  std::array<bool, kMaxPlaylistRows> used{};
  for (int i = 0; i < count; ++i) {
    int r;
    do {
      // Unsigned arithmetic wraps here by design, giving the next state modulo 2^32.
      random_state_ = random_state_ * 22695477u + 1u;
      // Bits 16 to 30 give a number from 0 to 32767, cut to a row by the remainder. Rows already
      // drawn are drawn again, so count must not exceed 32768, or some rows would never come up
      // and the loop wouldn't end.
      r = static_cast<int>((random_state_ >> 16) & 0x7FFF) % count;
    } while (used[static_cast<size_t>(r)]);
    used[static_cast<size_t>(r)] = true;
    shuffle_[static_cast<size_t>(i)] = r;
  }
  shuffle_position_ = 0;
  shuffle_count_ = count;
}

int Playlist::NextShuffleIndex() {
  // A new order is made once every row has been handed out, so with three rows the fourth call
  // reshuffles, and also when the row count differs from the one shuffled.
  if (shuffle_position_ >= Count() || Count() != shuffle_count_) MakeShuffleOrder();
  // An empty list has no order to read from, so 0 is returned without touching the array; callers
  // can't take it as proof that row 0 exists.
  if (Count() == 0) return 0;
  return shuffle_[static_cast<size_t>(shuffle_position_++)];
}

}  // namespace melodeck
