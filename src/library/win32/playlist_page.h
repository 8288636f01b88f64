// The Music Manager's Playlist page: the playlist's list, its Add, Remove and
// Save toolbar with their menus, the move buttons and the volume and speed panel.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "library/playlist.h"
#include "library/win32/music_manager_page.h"
#include "library/win32/playlist_list.h"

namespace melodeck {

class EditorPage;

class PlaylistPage final : public MusicManagerPage {
 public:
  enum Id : int {
    kIdPlayList = 101, kIdPlaylistBar = 103, kIdBUp = 104, kIdBDown, kIdBPageUp, kIdBPageDown,
    kIdEVolume = 108, kIdESpeed = 109, kIdBAdd = 127, kIdBRemove = 128, kIdBSave = 129,
    // The Add and Remove menus (what their choice answers).
    kIdPMOpenFile = 300, kIdPMOpenDirectory, kIdPMAddFile, kIdPMAddDirectory, kIdPMRemoveSelected, kIdPMRemoveAll,
    kIdPMRemoveDeadLinks,
  };
  // Posted to the window when a field of the volume and speed panel lost the focus.
  static constexpr UINT kCheckPanelFocus = WM_APP + 0x311;

  PlaylistPage(PageFrame& frame, Playlist& model, EditorPage& editor);
  ~PlaylistPage() override;

  void Create(HWND panel) override;
  void Layout() override;
  bool Command(int id, int code) override;
  bool Notify(const NMHDR& header, LRESULT& result) override;
  bool DrawItem(const DRAWITEMSTRUCT& item) override;
  bool AccessKey(char key) override;
  std::string StatusText(int panel) const override;
  bool SetCaption(const std::string& name, const std::string& caption) override;
  void FontsChanged() override;
  void DpiChanged(UINT old_dpi) override;
  void ReadSettings() override;
  void WriteSettings() override;

  PlaylistList& List() { return list_; }
  const PlaylistList& List() const { return list_; }
  // Empties the list and reads a playlist file into it.
  void LoadPlaylistFile(const std::string& path);
  // The Add and Remove menus (the toolbar's, also opened from a skin).
  void OpenAddMenu(POINT screen_point);
  void OpenRemoveMenu(POINT screen_point);
  // The "Save" dialog (also the skin's save-playlist command).
  void SavePlaylistDialog();
  // An Add or Remove menu choice; false for an id of no such menu.
  bool RunMenuCommand(int id);

  // What the item menu does on this list.
  void PlaySelected();
  void SelectAll();
  // A header click sorts descending when the list is in that column's ascending order.
  void SortBy(int column, bool from_header = false);
  void SetVolumeOfSelected(float percent);
  void SetSpeedOfSelected(float percent);
  void ShowVolumeSpeedPanel(bool speed_field);
  // kCheckPanelFocus: the panel hides once neither of its fields has the focus.
  void CheckPanelFocus();

 private:
  class Prompts;

  void UseBarGlyphs();
  void ShowSelectedRecord();
  void Clicked();
  void KeyDown(WORD key);
  void Move(int id);
  void AddFromDialog(bool play, bool clear);
  void AddDirectoryFromDialog(bool play, bool clear);
  void VolumeSpeedPanelEnter();
  void HideVolumeSpeedPanel();
  UINT OpenMenu(const std::vector<std::pair<int, std::string>>& items, POINT at);

  Playlist& model_;
  EditorPage& editor_;
  std::unique_ptr<Prompts> prompts_;
  PlaylistList list_;
  forms::ToolBar bar_;
  HWND volume_panel_ = nullptr;
  std::string dir_open_file_;      // MM
  std::string dir_save_playlist_;  // PL
  std::string notice_;             // the middle panel: what the last load passed over
};

}  // namespace melodeck
