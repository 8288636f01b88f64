// The central object of the player. This is its foundation: it binds the engine
// and hands it the stored audio settings, and keeps the directories, the owner
// window and the interface settings that the skin side reads.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/engine_binding.h"
#include "library/playlist.h"
#include "songinfo/music_information.h"
#include "skin/win32/skin_host.h"
#include "skin/win32/skin_set.h"

namespace melodeck {

class Playback;

// The start-up screen, while there is one: the interface shows its progress there.
class StartupScreen {
 public:
  virtual void ShowStartupText(const std::string& text) = 0;

 protected:
  ~StartupScreen() = default;
};

// Why the interface could not be built; the program shows it and ends.
struct InterfaceFailure {
  std::string text;
  std::string caption;
};

class UserInterface final : private PlaylistObserver {
 public:
  // Shown (caption "MELODECK") when no skin made a main window; the program ends.
  static constexpr const char* kNoSkinText = "Can't Find UI.TXT File!";

  // Loads the engine, applies the stored settings and builds the skins. On
  // failure returns null and fills `failure`; nothing is left loaded.
  static std::unique_ptr<UserInterface> Create(HWND owner_window, StartupScreen* startup_screen,
                                               InterfaceFailure* failure);
  ~UserInterface();
  UserInterface(const UserInterface&) = delete;
  UserInterface& operator=(const UserInterface&) = delete;

  const EngineBinding& Engine() const { return engine_; }
  HWND OwnerWindow() const { return owner_window_; }
  const std::string& ProgramDirectory() const { return program_directory_; }
  const std::string& HelpDirectory() const { return help_directory_; }
  const std::string& SkinDirectory() const { return skin_directory_; }

  int TintRed() const { return tint_red_; }
  int TintGreen() const { return tint_green_; }
  int TintBlue() const { return tint_blue_; }
  const std::string& FontName() const { return font_name_; }
  int FontSize() const { return font_size_; }

  // The main skin window receives the engine's audio block messages.
  void SetNotifyWindow(HWND window) const;

  // The settings store with the section fixed to the player's.
  int32_t ReadIntSetting(const char* name, int32_t default_value, bool store) const;
  std::string ReadTextSetting(const char* name, const std::string& default_value, bool store) const;
  void WriteIntSetting(const char* name, int32_t value) const;
  void WriteTextSetting(const char* name, const std::string& value) const;
  void ReadBlockSetting(const char* name, void* block, size_t size) const;
  void WriteBlockSetting(const char* name, const void* data, size_t size) const;

  void ShowStartupText(const std::string& text) const;
  // A box with the caption "MELODECK" and an OK button.
  void ShowInterfaceMessage(const std::string& text) const;
  // Ends the message loop.
  void Quit() const;

  // Reads the four skin slots and builds their objects; does nothing when a
  // main window exists. False when no skin made a main window (the caller
  // shows kNoSkinText and ends the program).
  bool LoadSkins();
  // Destroys every skin object (their saved values are written) and stops the engine.
  void Shutdown();
  skin::SkinSet* Skins() const { return skins_.get(); }
  skin::SkinWindow* MainWindow() const { return skins_ ? skins_->main_window() : nullptr; }
  skin::SkinObject* SlotWindow(int slot) const { return slot >= 0 && slot < skin::kSkinSlots ? slot_windows_[slot] : nullptr; }
  // The first object whose FUNCTION is `name`; null for "" or no match.
  skin::SkinObject* FindCommandObject(const std::string& name) const;
  // The command bus of menus, hot keys, buttons and sliders.
  void BroadcastCommand(bool run, const std::string& name, uint32_t value, int state);

  // The Music Manager's playlist (borrowed; null while there is none). The
  // skin's playlist views and the main window's caption follow it.
  void SetPlaylist(Playlist* playlist);
  Playlist* PlaylistModel() const { return playlist_; }

  // Text displays show the song; the main window's caption follows it.
  void ShowSongInfo(const tagMusicInformation& song);
  // The song shown last, as the text displays show it; null before any.
  const skin::SongText* ShownSong() const { return shown_song_ ? &*shown_song_ : nullptr; }
  void ShowHelpText(const std::string& text);
  // Views that follow the lyrics and the position.
  void RefreshLyricViews(int mode, bool reset);
  // Time displays and, with `sliders`, the shown POSITION sliders.
  void ShowPosition(float seconds, bool sliders);
  // Lit buttons and time displays show the engine's state; only a change reaches them.
  void ShowPlayerState(int engine_state) {
    if (skins_) skins_->ShowPlayerState(engine_state);
  }
  // Every wave display shows its idle picture.
  void RedrawWaveDisplays();
  // Every info display shows the engine's volume, pan and speed.
  void ShowSoundLevels();

  // Files dropped on a skin window: Shift appends, otherwise they replace the
  // playlist and row 0 plays. Finishes the drop.
  void DropFiles(HDROP drop);

  // Playlist row services for the skin's playlist views.
  int RowCount() const;
  bool RowSelected(int row) const;
  void SelectRow(int row);
  void UnselectRow(int row);
  void SelectAllRows();
  void ClearRowSelection();
  // Answers how many places (signed) the selected rows moved; 0 when none did.
  int MoveSelectedRows(int step);
  std::string RowCaption(int row) const;
  // Plays the first selected row as a double click in the Music Manager does.
  void PlaySelectedRow();
  using RowPlayer = std::function<void(int row)>;
  void SetRowPlayer(RowPlayer player) { row_player_ = std::move(player); }
  // Playback control, whose current song the lyric and playlist views show
  // (borrowed; null while there is none).
  void SetPlayback(Playback* playback) { playback_ = playback; }

  // Windows the interface opens but does not own; the Music Manager hands in
  // how. "show song editor": its Editor page with the current song, restored
  // and shown. "save-playlist dialog": its Save dialog for the playlist (also
  // the SAVEPLAYLIST button). Each does nothing until set; an empty one unsets.
  using WindowAction = std::function<void()>;
  void SetSongEditorOpener(WindowAction open) { song_editor_opener_ = std::move(open); }
  void ShowSongEditor() const;
  void SetPlaylistSaveDialog(WindowAction open) { playlist_save_dialog_ = std::move(open); }
  void ShowSavePlaylistDialog() const;
  // The Configuration window's "read tag information on load": stores AutoRead
  // (section MM) and the playlist follows at once.
  void SetAutoRead(bool on);

  int RepeatMode() const { return repeat_mode_; }
  int Shuffle() const { return shuffle_; }
  bool HelpMode() const { return help_mode_ != 0; }
  // The commands that skin buttons hand to the interface, each carried out by
  // the one handler the table holds for it. The interface's own (popups, the
  // repeat, shuffle and help modes, the effects) are there from the start;
  // playback control and the other windows add theirs (PLAY, MUSICMANAGER, ...).
  // A command without a handler does nothing.
  using CommandHandler = std::function<void(skin::SkinButton& button)>;
  // Replaces the command's handler; an empty one removes it.
  void SetCommandHandler(skin::Command command, CommandHandler handler);
  bool HasCommandHandler(skin::Command command) const;
  void RunSkinCommand(skin::SkinButton& button, skin::Command command);
  // Opens what a popup name names at a screen point: named skin windows here,
  // the menus through the menu handler; the owner's popup-open flag is set
  // meanwhile.
  void OpenPopup(skin::Point at, const std::string& name, skin::SkinObject* owner);
  using MenuHandler = std::function<void(skin::PopupTarget menu, skin::Point at, skin::SkinObject* owner)>;
  void SetMenuHandler(MenuHandler handler) { menu_handler_ = std::move(handler); }

 private:
  UserInterface(HWND owner_window, StartupScreen* startup_screen);
  void ApplyEngineSettings();
  void ReadInterfaceSettings();
  void SetOwnCommandHandlers();
  void OpenPopupBelowCursor(const std::string& name, skin::SkinObject* owner);
  class SkinBridge;
  friend class SkinBridge;

  // PlaylistObserver: the skin's playlist views follow every change; the
  // caption follows the row count (the welcome text of an empty list).
  void RowsInserted(int first, int count) override;
  void RowsRemoved(int first, int count) override;
  void RowsChanged(int first, int count) override;
  void CurrentRowChanged(int row) override;
  void SelectionChanged() override;
  void TellPlaylistFollowers();
  void ShowCaption();

  EngineBinding engine_;
  std::string program_directory_;
  std::string help_directory_;
  std::string skin_directory_;
  HWND owner_window_;
  StartupScreen* startup_screen_;
  int tint_red_ = 100;
  int tint_green_ = 100;
  int tint_blue_ = 100;
  std::string font_name_;
  int font_size_ = -1;
  int repeat_mode_ = 0;
  int shuffle_ = 0;
  int help_mode_ = 0;
  std::array<CommandHandler, skin::kCommandCount> command_handlers_;
  MenuHandler menu_handler_;
  Playlist* playlist_ = nullptr;
  std::vector<skin::PlaylistFollower*> playlist_followers_;
  // A skin view's mouse selection in progress: told once, when it ends.
  std::optional<Playlist::Batch> held_playlist_changes_;
  std::optional<skin::SongText> shown_song_;
  tagMusicInformation shown_record_;
  // Why a wave display's plug-in could not be loaded; the program ends.
  std::string plugin_failure_;
  RowPlayer row_player_;
  Playback* playback_ = nullptr;
  WindowAction song_editor_opener_;
  WindowAction playlist_save_dialog_;
  // Declared last: the skin objects go before what they call into.
  std::unique_ptr<SkinBridge> skin_bridge_;
  std::unique_ptr<skin::SkinSet> skins_;
  std::array<skin::SkinObject*, skin::kSkinSlots> slot_windows_{};
};

}  // namespace melodeck
