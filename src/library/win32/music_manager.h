// The Music Manager window: an ordinary, normally hidden window that owns the
// playlist for the whole run. At creation it fills the playlist from
// HISTORY.PLA, or hands the program's command line on instead; at destruction
// it writes HISTORY.PLA and its settings. The window itself holds only the
// tabs, the status bar, its placement and DPI; its three pages (the playlist,
// the explorer's song list of the music folder, and the song and lyric
// editor) each own their controls and handlers.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <map>
#include <string>

#include "forms/controls.h"
#include "forms/handles.h"
#include "forms/window.h"
#include "library/music_manager_host.h"
#include "library/music_manager_logic.h"
#include "library/playlist.h"
#include "library/win32/editor_page.h"
#include "library/win32/explorer_page.h"
#include "library/win32/item_menu.h"
#include "library/win32/manager_pictures.h"
#include "library/win32/music_manager_page.h"
#include "library/win32/playlist_page.h"
#include "library/win32/playlist_platform.h"
#include "songinfo/lrc.h"

namespace melodeck {

class MusicManager final : public forms::Window, private PageFrame {
 public:
  static constexpr const char* kClassName = "TFormMusicManager";
  static constexpr const char* kCaption = "Music Manager";
  static constexpr int kMinimumSize = 360;

  // The controls and menu entries by id, as tests and the item menu's choices know them.
  enum Id : int { kIdTabs = 100 };
  using enum PlaylistPage::Id;
  using enum ExplorerPage::Id;
  using enum EditorPage::Id;
  using enum ItemMenu::Id;

  using StartupText = std::function<void(const std::string& text)>;
  // Takes the program's command line, which then opens in place of the history.
  using CommandLineHandOver = std::function<void(const std::string& command_line)>;
  // An empty startup_command_line reads the history; any other is handed over.
  MusicManager(const std::string& startup_command_line, CommandLineHandOver hand_over, StartupText startup_text);
  ~MusicManager() override;

  Playlist& PlaylistModel() { return playlist_; }
  Playlist& SongListModel() { return songs_; }
  PlaylistPage& PlaylistTab() { return playlist_page_; }
  ExplorerPage& ExplorerTab() { return explorer_page_; }
  EditorPage& EditorTab() { return editor_page_; }

  // Borrowed; null puts the defaults back.
  void SetHost(MusicManagerHost* host);

  // Restored when minimised, then shown on that page.
  void ShowPlaylistPage();
  // The editor page filled with the player's current song.
  void ShowSongEditor();
  void ShowPage(ManagerPage page) override;
  ManagerPage CurrentPage() const override;
  // The item menu at a screen point; from a skin it acts on the playlist.
  void OpenItemMenu(POINT screen_point, bool from_skin);
  // The Add and Remove menus (the toolbar's, also opened from a skin).
  void OpenAddMenu(POINT screen_point) { playlist_page_.OpenAddMenu(screen_point); }
  void OpenRemoveMenu(POINT screen_point) { playlist_page_.OpenRemoveMenu(screen_point); }
  // The "Save" dialog (also the skin's save-playlist command).
  void SavePlaylistDialog() { playlist_page_.SavePlaylistDialog(); }
  // The Configuration window's "AutoRead" option.
  void SetAutoRead(bool on);
  // After the player loaded a song: a timed lyric cut to the limits is told in the editor's status.
  void ReportLoadedLyric(const tagMusicInformation& song, const LyricCuts& cuts) {
    editor_page_.ReportLoadedLyric(song, cuts);
  }

  // The language applier: the caption of the control, tab, toolbar button or
  // menu item of that name ("PagePlaylist", "BAdd", "LTitle", "PMSortByTitle"),
  // or of a list column as "PlayList:5" / "SongList:0". An "&" marks the access
  // key. A name no control has yet is kept for the control made under it later;
  // false then.
  bool SetControlCaption(const std::string& name, const std::string& caption);
  std::string Caption(const std::string& name) const override;
  // The face of every control's text, at the system's message size; the classic
  // dialog faces ("MS Sans Serif", "MS Shell Dlg") mean the system's own font.
  void SetFormFontName(const std::string& font_name);

  void RefreshStatus() override;
  std::string StatusText(int panel) const;

  // What tests and the language applier reach by name.
  HWND ControlHandle(const std::string& name) const;
  const forms::ReportList& PlayListView() const { return playlist_page_.List(); }
  const forms::ReportList& SongListView() const { return explorer_page_.List(); }
  // The item menu's state as it would open now.
  ItemMenuState ItemMenuNow(bool from_skin) const { return item_menu_.Now(from_skin); }
  // Carries out an item-menu or add/remove-menu choice as if it was picked.
  void RunMenuCommand(int id);
  UINT Dpi() const override { return dpi_; }

 private:
  // PageFrame
  HWND Window() const override { return Handle(); }
  MusicManagerHost& Host() const override { return *host_; }
  const ManagerPictures& Pictures() const override { return pictures_; }

  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  LRESULT Notify(const NMHDR& header);
  void Resize();
  void ChangeDpi(UINT dpi, const RECT* suggested);
  void PageChanged();
  void ApplyFonts();
  bool AccessKey(char key);

  // Both lists list folders, sort and keep the history the Windows way.
  Win32PlaylistPlatform platform_;
  Playlist playlist_;
  Playlist songs_;
  std::string program_directory_;
  std::map<std::string, std::string> captions_;
  MusicManagerHost default_host_;
  MusicManagerHost* host_ = &default_host_;
  UINT dpi_ = 96;
  ManagerPictures pictures_;
  std::string form_font_name_;
  forms::UniqueGdiObject font_;
  forms::StatusBar status_;
  forms::TabPages tabs_;

  EditorPage editor_page_;
  PlaylistPage playlist_page_;
  ExplorerPage explorer_page_;
  // In the order of the tabs.
  const std::array<MusicManagerPage*, 3> pages_;
  ItemMenu item_menu_;
};

}  // namespace melodeck
