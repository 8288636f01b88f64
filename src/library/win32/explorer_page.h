// The Music Manager's Explorer page: the songs of the music folder, read when
// the page is first shown, with To Playlist, Delete, Update and Folder.
#pragma once

#include <memory>
#include <string>

#include "library/playlist.h"
#include "library/song_folder.h"
#include "library/win32/music_manager_page.h"
#include "library/win32/playlist_list.h"
#include "library/win32/song_folder.h"

namespace melodeck {

class EditorPage;

class ExplorerPage final : public MusicManagerPage {
 public:
  enum Id : int { kIdSongList = 102, kIdBToPlaylist = 110, kIdBDelete, kIdBUpdate, kIdBFolder };

  // songs is the page's own list; chosen songs go to playlist.
  ExplorerPage(PageFrame& frame, Playlist& songs, Playlist& playlist, EditorPage& editor);
  ~ExplorerPage() override;

  void Create(HWND panel) override;
  void Layout() override;
  void Shown() override;
  bool Command(int id, int code) override;
  bool Notify(const NMHDR& header, LRESULT& result) override;
  std::string StatusText(int panel) const override;
  bool SetCaption(const std::string& name, const std::string& caption) override;
  void DpiChanged(UINT old_dpi) override;
  void ReadSettings() override;
  void WriteSettings() override;

  // Borrowed; null puts the system's listing back.
  void SetFolderLister(SongFolderLister* lister) { lister_ = lister ? lister : &folder_lister_; }
  const PlaylistList& List() const { return list_; }
  const std::string& MusicDirectory() const { return dir_music_; }
  // Whether the folder has been read since the window was made.
  bool Filled() const { return filled_; }
  void ReadMusicDirectory();

  // What the item menu does on this list.
  void PlaySelected();
  void SelectAll();
  void CopySelectedToPlaylist();
  // Into the recycle bin, after the shell's confirmation.
  void DeleteSelected();

 private:
  class Progress;
  class CountStatus;

  // Whether the list and the status follow each change of the model.
  void Follow(bool on);
  void ShowSelectedRecord();
  void SortBy(int column);
  void KeyDown(WORD key);
  void ChooseFolder();

  Playlist& songs_;
  Playlist& playlist_;
  EditorPage& editor_;
  std::unique_ptr<CountStatus> count_status_;
  PlaylistList list_;
  Win32SongFolderLister folder_lister_;
  SongFolderLister* lister_ = &folder_lister_;
  std::string dir_music_;
  bool filled_ = false;
  int not_listed_ = 0;
  int sort_mode_ = 0;
  std::string reading_;  // the middle panel while the folder is read
};

}  // namespace melodeck
