// The Music Manager's Explorer page: the songs of the music folder.
#include <windows.h>
#include <shellapi.h>

#include "forms/dialogs.h"
#include "forms/message_box.h"
#include "library/win32/music_manager.h"

namespace melodeck {

// Turns the folder reader's stages into status text for the owning window. As a nested class it
// may touch the owner's private status members, and it holds only a reference, so it must not
// outlive the manager; ReadMusicDirectory keeps it on the stack for one read.
class MusicManager::ExplorerProgress final : public SongFolderProgress {
 public:
  explicit ExplorerProgress(MusicManager& owner) : owner_(owner) {}
  void ReadingStarted() override { Show("Reading Files"); }
  void RowAdded() override {
    // The count grows on screen while a big folder is read.
    if (++rows_ % 64 == 0) owner_.RefreshStatus();
  }
  void SortingStarted() override { Show("Sorting Files"); }
  void Finished() override { Show(""); }

 private:
  // UpdateWindow paints the status bar at once instead of leaving it to the message loop, so the
  // stage shows while the read is still running.
  void Show(const char* text) {
    owner_.status_reading_ = text;
    owner_.RefreshStatus();
    UpdateWindow(owner_.status_.Handle());
  }
  MusicManager& owner_;
  int rows_ = 0;
};

void MusicManager::ReadMusicDirectory() {
  explorer_filled_ = true;
  ExplorerProgress progress(*this);
  // Hiding the list takes the focus from it; it gets it back when shown again.
  const bool had_focus = GetFocus() == song_list_.Handle();
  ShowWindow(song_list_.Handle(), SW_HIDE);
  // The hidden list catches up once at the end, not once a row; the progress keeps the count growing.
  FollowSongList(false);
  const SongFolderReport report = ReadSongFolder(songs_, dir_music_, sort_mode_, *lister_, &progress);
  FollowSongList(true);
  explorer_not_listed_ = report.NotListed;
  song_list_.SetSortArrow(sort_mode_, true);
  SyncListFromModel(song_list_, songs_);
  ShowWindow(song_list_.Handle(), SW_SHOW);
  if (had_focus) SetFocus(song_list_.Handle());
  RefreshStatus();
}

void MusicManager::SongListClick() {
  if (const tagMusicInformation* entry = songs_.EntryAt(songs_.FirstSelected())) ShowRecord(entry);
}

void MusicManager::SongListDblClick() {
  const int row = songs_.FirstSelected();
  tagMusicInformation* entry = songs_.EntryAt(row);
  if (!entry) return;
  host_->PlaySongFile(*entry);
  songs_.ShowEntry(row);
  song_list_.RedrawRows(row, row);
  host_->RefreshLyricViews(true);
}

// The column is kept in sort_mode_ as well as applied, because ReadMusicDirectory passes it on and
// the next folder read then comes back in the same order.
void MusicManager::SongListColumnClick(int column) {
  sort_mode_ = column;
  songs_.SortBy(column);
  song_list_.SetSortArrow(column, true);
  SyncListFromModel(song_list_, songs_);
}

void MusicManager::BToPlaylistClick() {
  for (int row : SelectedRows(songs_)) {
    if (const tagMusicInformation* entry = songs_.EntryAt(row)) playlist_.AddEntryCopy(*entry);
  }
}

void MusicManager::BDeleteClick() {
  const std::vector<int> rows = SelectedRows(songs_);
  if (rows.empty()) return;
  // The first selected row is noted now because the folder is read again after the delete, which
  // replaces the rows and their selection.
  const int remembered = rows.front();
  std::vector<std::string> paths;
  for (int row : rows) paths.push_back(songs_.EntryAt(row)->FilePath);
  const DeleteList list = BuildDeleteList(paths);
  // The message does not end the command: names that were gathered are still deleted, and only an
  // empty list returns below.
  if (list.TooMany) forms::ShowMessage(Handle(), "Too Many Files.", forms::kProductCaption, MB_OK);
  if (list.Gathered == 0) return;
  SHFILEOPSTRUCTA operation{};
  operation.hwnd = Handle();
  operation.wFunc = FO_DELETE;
  // The shell expects names that each end in a null, with one more null after the last. The
  // pointer is borrowed from list, which must stay alive until the call returns.
  operation.pFrom = list.Names.c_str();
  // Lets the shell put the files in the Recycle Bin where it can, rather than erase them outright.
  operation.fFlags = FOF_ALLOWUNDO;
  if (SHFileOperationA(&operation) != 0 || operation.fAnyOperationsAborted) return;
  ShowRecord(nullptr);
  RefreshStatus();
  if (host_->IsStopped() || playlist_.Count() == 0) host_->Stop();
  ReadMusicDirectory();
  const int row = RowAfterDelete(remembered, songs_.Count());
  // A negative row means there is nothing left to select.
  if (row >= 0) {
    songs_.SetSelected(row, true);
    SyncListFromModel(song_list_, songs_);
    song_list_.EnsureVisible(row);
  }
}

void MusicManager::BFolderClick() {
  const std::string before = dir_music_;
  // Runs for folders picked while the dialog is open and once more for the accepted one. An
  // unchanged folder returns early, so accepting a folder already followed does not read it twice.
  // The trailing backslash is added first so that both sides of the comparison have the same form.
  auto follow = [this](const std::string& folder) {
    const std::string chosen = WithTrailingBackslash(folder);
    if (chosen == dir_music_) return;
    dir_music_ = chosen;
    ReadMusicDirectory();
  };
  const std::optional<std::string> chosen = forms::ChooseFolder(Handle(), "", dir_music_, follow);
  if (chosen) {
    follow(*chosen);
  } else if (dir_music_ != before) {
    dir_music_ = before;
    ReadMusicDirectory();
  }
}

}  // namespace melodeck
