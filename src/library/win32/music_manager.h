// The Music Manager window: an ordinary, normally hidden window that owns the
// playlist for the whole run. At creation it fills the playlist from
// HISTORY.PLA, or hands the program's command line on instead; at destruction
// it writes HISTORY.PLA and its settings. Three pages: the playlist, the
// explorer's song list of the music folder, and the song and lyric editor.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "forms/controls.h"
#include "forms/handles.h"
#include "forms/window.h"
#include "library/music_manager_host.h"
#include "library/music_manager_logic.h"
#include "library/playlist.h"
#include "library/win32/playlist_platform.h"
#include "library/song_folder.h"
#include "library/win32/song_folder.h"
#include "songinfo/lrc.h"

namespace melodeck {

class MusicManager final : public forms::Window, private PlaylistListener {
 public:
  static constexpr const char* kClassName = "TFormMusicManager";
  static constexpr const char* kCaption = "Music Manager";
  static constexpr int kMinimumSize = 360;
  static constexpr const char* kConfirmationText = "Save the changed information?";

  using StartupText = std::function<void(const std::string& text)>;
  // Takes the program's command line, which then opens in place of the history.
  using CommandLineHandOver = std::function<void(const std::string& command_line)>;
  // An empty startup_command_line reads the history; any other is handed over.
  MusicManager(const std::string& startup_command_line, CommandLineHandOver hand_over, StartupText startup_text);
  ~MusicManager() override;

  Playlist& PlaylistModel() { return playlist_; }
  Playlist& SongListModel() { return songs_; }
  const std::string& ProgramDirectory() const { return program_directory_; }

  // Borrowed; null puts the defaults back.
  void SetHost(MusicManagerHost* host);
  void SetSongWriter(SongWriter* writer) { writer_ = writer; }
  void SetFolderLister(SongFolderLister* lister) { lister_ = lister; }

  // Restored when minimised, then shown on that page.
  void ShowPlaylistPage();
  // The editor page filled with the player's current song.
  void ShowSongEditor();
  void ShowPage(ManagerPage page);
  ManagerPage CurrentPage() const;
  // The item menu at a screen point; from a skin it acts on the playlist.
  void OpenItemMenu(POINT screen_point, bool from_skin);
  // The Add and Remove menus (the toolbar's, also opened from a skin).
  void OpenAddMenu(POINT screen_point);
  void OpenRemoveMenu(POINT screen_point);
  // The "Save" dialog (also the skin's save-playlist command).
  void SavePlaylistDialog();
  // The Configuration window's "AutoRead" option.
  void SetAutoRead(bool on);

  // The language applier: the caption of the control, tab, toolbar button or
  // menu item of that name ("PagePlaylist", "BAdd", "LTitle", "PMSortByTitle"),
  // or of a list column as "PlayList:5" / "SongList:0". An "&" marks the access
  // key. A name no control has yet is kept for the control made under it later;
  // false then.
  bool SetControlCaption(const std::string& name, const std::string& caption);
  // The face of every control's text, at the system's message size; the classic
  // dialog faces ("MS Sans Serif", "MS Shell Dlg") mean the system's own font.
  void SetFormFontName(const std::string& font_name);

  // "Import LRC…" once its file is chosen: the file's lyric, timed against the
  // exact length of the song in the editor, goes into the editable lyric box and
  // fills empty fields; the song's file is written only by "Change". A lyric cut
  // to the limits is told in the status. False, after a message saying why, when
  // nothing was taken.
  bool ImportLrc(const std::string& path);
  // "Export LRC…" once its file is chosen: the editable box's lyric as Enhanced
  // LRC. False, after a message saying why, when nothing was written.
  bool ExportLrc(const std::string& path);
  // After the player loaded a song: a timed lyric cut to the limits is told in
  // the status (a song loaded uncut clears an earlier notice).
  void ReportLoadedLyric(const tagMusicInformation& song, const LyricCuts& cuts);

  int PlaylistCount() const { return playlist_.Count(); }
  void RemoveAll() { playlist_.RemoveAll(); }
  void AddFile(const std::string& path) { playlist_.AddFile(path); }
  void LoadPlaylistFile(const std::string& path) {
    playlist_notice_.clear();
    playlist_.LoadPlaylistFile(path);
  }
  void RefreshStatus();
  std::string StatusText(int panel) const;

  // What tests and the language applier reach by name.
  HWND ControlHandle(const std::string& name) const;
  const forms::ReportList& PlayListView() const { return play_list_; }
  const forms::ReportList& SongListView() const { return song_list_; }
  std::string MenuCaption(const std::string& name) const;
  // The item menu's state as it would open now.
  ItemMenuState ItemMenuNow(bool from_skin) const;
  const tagMusicInformation& EditorRecord() const { return record_; }
  const std::string& MusicDirectory() const { return dir_music_; }
  bool ExplorerFilled() const { return explorer_filled_; }
  UINT Dpi() const { return dpi_; }

  // Menu and control ids (the item menu's ids are what its choice answers).
  enum Id : int {
    kIdTabs = 100, kIdPlayList, kIdSongList, kIdPlaylistBar, kIdBUp, kIdBDown, kIdBPageUp, kIdBPageDown,
    kIdEVolume, kIdESpeed, kIdBToPlaylist, kIdBDelete, kIdBUpdate, kIdBFolder, kIdBCurrentSong, kIdBChange,
    kIdBFont, kIdCWordWrap, kIdCEditMode, kIdETitle, kIdEArtist, kIdEAlbum, kIdEGenre, kIdEFile, kIdLyric,
    kIdLyricRO, kIdLyricBar, kIdBAdd, kIdBRemove, kIdBSave, kIdBImportLrc, kIdBExportLrc,
    kIdWtc = 200, kIdCtc, kIdClearTc, kIdUpdate, kIdPrevWord, kIdPrevChar, kIdNextChar, kIdNextWord,
    kIdPMOpenFile = 300, kIdPMOpenDirectory, kIdPMAddFile, kIdPMAddDirectory, kIdPMRemoveSelected, kIdPMRemoveAll,
    kIdPMRemoveDeadLinks, kIdPMPlay, kIdPMEdit, kIdPMSelectAll, kIdPMToPlaylist, kIdPMSortByTitle,
    kIdPMSortByArtist, kIdPMSortByAlbum, kIdPMSortByGenre, kIdPMSortByTime, kIdPMItemRemoveSelected,
    kIdPMItemRemoveDeadLinks, kIdPMDeleteItem, kIdPMVolumeReset, kIdPMVolumeSet, kIdPMSpeedReset, kIdPMSpeedSet,
    kIdPMVolumeValue = 400,  // + percent
    kIdPMSpeedValue = 800,   // + percent
  };
  // Carries out an item-menu or add/remove-menu choice as if it was picked.
  void RunMenuCommand(int id);

 private:
  class ListFollower;
  class SongListStatus;
  class ExplorerProgress;

  // PlaylistListener (the playlist page's prompts)
  void StatusChanged() override { RefreshStatus(); }
  void RefreshLyricViews() override;
  void ScrollIntoView(int row) override;
  void ScrollByPage(int direction) override;
  void ConversionError(const std::string& text) override;
  void RowsLeftOut(int count) override;
  void PlaylistLinesSkipped(int count) override;
  void PlaylistTooLarge(const std::string& path) override;

  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  LRESULT FormNotify(NMHDR* header);
  void FormCommand(int id, int code, HWND control);
  void FormDropFiles(HDROP drop);
  void FormResize();
  void FormDpiChanged(UINT dpi, const RECT* suggested);
  void PagesChange();

  // Creation in parts.
  void CreateControls();
  void CreatePlaylistPage(HWND page);
  void CreateExplorerPage(HWND page);
  void CreateEditorPage(HWND page);
  void CreateLyricBoxes();
  void ApplyFonts();
  void UseBarGlyphs();
  void LayoutPlaylistPage();
  void LayoutExplorerPage();
  void LayoutEditorPage();
  void ReadSettings();
  void WriteSettings();
  void ApplyColumnLayout(forms::ReportList& list, const ColumnLayout& layout, bool limit);
  ColumnLayout CurrentColumnLayout(const forms::ReportList& list) const;
  int Scale(int design) const;

  // Both lists.
  void SyncListFromModel(forms::ReportList& view, const Playlist& model);
  void SyncSelection(forms::ReportList& view, const Playlist& model);
  void ListSelectionChanged(forms::ReportList& view, Playlist& model, int first, int last, bool all);
  // What each list shows selected, kept from its notifications: asking an
  // owner-data list row by row costs far too much with a thousand rows.
  std::vector<bool>& ShownSelection(const forms::ReportList& view);
  void NoteShownSelection(const forms::ReportList& view, int first, int last, bool selected);
  void FillCell(const Playlist& model, NMLVDISPINFOA* info) const;
  bool ListKeyDown(bool explorer, WORD key);

  // Playlist page.
  void PlayListClick();
  void PlayListDblClick();
  void PlayListMouseUp();
  void PlayListColumnClick(int column);
  void BAddClick();
  void BRemoveClick();
  void BSaveClick() { SavePlaylistDialog(); }
  void BMoveClick(int id);
  void AddFromDialog(bool play, bool clear);
  void AddDirectoryFromDialog(bool play, bool clear);
  void ShowVolumeSpeedPanel(bool speed_field);
  void VolumeSpeedPanelEnter();
  void HideVolumeSpeedPanel();
  void SetVolumeOfSelected(float percent);
  void SetSpeedOfSelected(float percent);
  void SelectAll(bool explorer);
  UINT OpenMenu(const std::vector<std::pair<int, std::string>>& items, POINT at);

  // Explorer page.
  void SongListClick();
  void SongListDblClick();
  void SongListColumnClick(int column);
  void ReadMusicDirectory();
  // Whether the explorer's list follows each change of its model.
  void FollowSongList(bool on);
  void BToPlaylistClick();
  void BDeleteClick();
  void BUpdateClick() { ReadMusicDirectory(); }
  void BFolderClick();

  // Editor page.
  void ShowRecord(const tagMusicInformation* record);
  void BCurrentSongClick();
  void BChangeClick();
  void BFontClick();
  void CWordWrapClick();
  void CEditModeClick();
  void BImportLrcClick();
  void BExportLrcClick();
  // The exact length of the editor's song, once the player has decoded it; 0 before.
  double EditorSongSeconds();
  void ShowEditorError(const std::string& text);
  void SetLyricNotice(const std::string& text);
  bool AccessKey(char key);
  void RunLyricCommand(int id);
  bool LyricKey(UINT message, WPARAM key);
  std::string LyricText() const;

  std::string Caption(const std::string& name) const;

  // Both lists list folders, sort and keep the history the Windows way.
  Win32PlaylistPlatform platform_;
  Playlist playlist_;
  Playlist songs_;
  std::unique_ptr<ListFollower> play_list_follower_;
  std::unique_ptr<ListFollower> song_list_follower_;
  std::unique_ptr<SongListStatus> song_status_;
  std::string program_directory_;
  std::string dir_music_;
  std::string dir_open_file_;       // MM
  std::string dir_save_playlist_;   // PL
  tagMusicInformation record_;
  bool explorer_filled_ = false;
  int explorer_not_listed_ = 0;
  int sort_mode_ = 0;
  int playlist_sort_column_ = -1;
  bool menu_from_skin_ = false;
  bool mirroring_ = false;
  bool word_wrap_ = false;
  bool edit_mode_ = false;
  bool volume_panel_for_speed_ = false;
  std::string status_reading_;  // panel 2 while the explorer reads
  std::string playlist_notice_;  // the Playlist page's middle panel: what the last load passed over
  std::string lyric_notice_;    // the Editor page's last panel: what of a lyric was cut

  MusicManagerHost default_host_;
  MusicManagerHost* host_ = &default_host_;
  SongWriter* writer_ = nullptr;
  Win32SongFolderLister folder_lister_;
  SongFolderLister* lister_ = &folder_lister_;

  UINT dpi_ = 96;
  std::string form_font_name_;
  forms::UniqueGdiObject font_;
  forms::UniqueGdiObject lyric_font_;
  forms::UniqueGdiObject arrow_font_;
  std::string lyric_font_name_ = "Courier New";
  int lyric_font_size_ = 10;
  COLORREF lyric_font_color_ = RGB(0, 0, 128);
  HIMAGELIST icons_ = nullptr;   // file kinds
  HIMAGELIST glyphs_ = nullptr;  // toolbar and move buttons

  forms::StatusBar status_;
  forms::TabPages pages_;
  forms::ToolBar playlist_bar_;
  forms::ToolBar lyric_bar_;
  forms::ReportList play_list_;
  forms::ReportList song_list_;
  HWND volume_panel_ = nullptr;
  HWND info_panel_ = nullptr;
  HWND lyric_ = nullptr;
  HWND lyric_ro_ = nullptr;
  std::map<std::string, HWND> controls_;
  std::vector<bool> play_list_shown_;
  std::vector<bool> song_list_shown_;
  std::map<std::string, std::string> captions_;
};

}  // namespace melodeck
