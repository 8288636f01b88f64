// What the skin objects ask of the program: settings, tint and font, the
// commands buttons run that reach beyond the skin, popups, help and drops.
// The interface implements it; the skin layer never includes the interface.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <cstddef>
#include <string>

#include "contract/player_contract.h"
#include "skin/commands.h"
#include "skin/display_logic.h"
#include "songinfo/music_information.h"
#include "skin/skin_types.h"

namespace melodeck::skin {

class SkinObject;
class SkinButton;

// A playlist view told, after the playlist changed in any way (rows, current
// row, selection), to read its rows again.
class PlaylistFollower {
 public:
  virtual void PlaylistChanged() = 0;

 protected:
  ~PlaylistFollower() = default;
};

class SkinHost {
 public:
  virtual TintPercent Tint() const = 0;
  virtual std::string InterfaceFontName() const = 0;
  virtual int InterfaceFontSize() const = 0;
  // Settings of the player's section by name; a missing value is created
  // with the default.
  virtual int ReadIntSetting(const std::string& name, int default_value) = 0;
  virtual std::string ReadTextSetting(const std::string& name, const std::string& default_value) = 0;
  virtual void WriteIntSetting(const std::string& name, int value) = 0;
  virtual void WriteTextSetting(const std::string& name, const std::string& value) = 0;
  // Progress while skins load ("Loading Skin0...").
  virtual void ShowStartupText(const std::string& /*text*/) {}
  // Commands a button runs that reach beyond the skin objects (playback,
  // engine switches, menus, other windows).
  virtual void RunCommand(SkinButton& button, Command command) = 0;
  // Help mode on: the text to show in the text displays.
  virtual bool HelpMode() const { return false; }
  virtual void ShowHelpText(const std::string& /*text*/) {}
  // A right click or POPUP command: menus and named windows.
  virtual void OpenPopup(Point /*screen*/, const std::string& /*name*/, SkinObject* /*owner*/) {}
  virtual void Quit() = 0;
  // Files dropped on an ACCEPTFILES window; the host finishes the drop.
  virtual void DropFiles(HDROP drop) { DragFinish(drop); }

  // ---- sliders and displays ----
  // The engine, one way for every skin object: its variables (pvState as an
  // int; pvLength, pvPosition, pvVolume, pvPan, pvSpeed as floats) and its
  // settings (psVolume, psPan, psSpeed, psSeek).
  virtual int EngineInt(PlayerVariable /*variable*/) const { return 0; }
  virtual float EngineFloat(PlayerVariable /*variable*/) const { return 0.0f; }
  virtual void SetEngineFloat(PlayerSetting /*setting*/, float /*value*/) {}
  // The current song as the text displays show it; null before there is one.
  virtual const SongText* CurrentSongText() const { return nullptr; }
  // The text displays (and the main window's caption) show the current song again.
  virtual void ShowCurrentSongInfo() {}
  // The lyric views follow a seek.
  virtual void FollowSeek(float /*seconds*/) {}
  // The info displays show the engine's volume, pan and speed.
  virtual void ShowSoundLevels() {}
  // A text display's double clicks: the song editor on the current song, or
  // the Music Manager's playlist page.
  virtual void OpenSongEditor() {}
  virtual void OpenMusicManager() {}
  // Where the spectrum plug-ins lie: the program directory, ending in "\".
  virtual std::string ProgramDirectory() const = 0;
  // A plug-in the wave displays cannot do without failed to load; the text is
  // shown and the program ends the orderly way.
  virtual void PluginFailure(const std::string& /*text*/) {}

  // ---- what the equalizer, playlist and lyric views ask ----
  // A block setting of the player's section; `block` stays as it is when
  // the setting is missing or of another size.
  virtual void ReadBlockSetting(const std::string& /*name*/, void* /*block*/, std::size_t /*size*/) {}
  virtual void WriteBlockSetting(const std::string& /*name*/, const void* /*data*/, std::size_t /*size*/) {}
  // The engine's equalizer: 16 band gains, then the preamplifier.
  virtual void SendEqualizer(const float* /*values*/) {}
  // The playlist's rows as the playlist views show and change them.
  virtual int PlaylistRowCount() const { return 0; }
  virtual std::string PlaylistEntryCaption(int /*row*/) const { return {}; }
  // The row's song length in seconds; 0 while it is not known.
  virtual float PlaylistEntrySeconds(int /*row*/) const { return 0.0f; }
  virtual bool PlaylistRowSelected(int /*row*/) const { return false; }
  virtual void SelectPlaylistRow(int /*row*/, bool /*selected*/) {}
  virtual void ClearPlaylistSelection() {}
  // Moves the selected rows by `step`; answers how far they moved.
  virtual int MovePlaylistSelection(int /*step*/) { return 0; }
  // The row of the current song.
  virtual int CurrentPlaylistRow() const { return -1; }
  // A view follows the playlist from its making to its end.
  virtual void FollowPlaylist(PlaylistFollower& /*follower*/) {}
  virtual void StopFollowingPlaylist(PlaylistFollower& /*follower*/) {}
  // While held, selection changes are told once, at the release.
  virtual void HoldPlaylistChanges(bool /*hold*/) {}
  // A double click on a row plays it.
  virtual void PlayPlaylistRow(int /*row*/) {}
  // The current song (title, artist, lyric), and whether the player plays it.
  virtual const tagMusicInformation* CurrentSong() const { return nullptr; }
  virtual bool IsPlaying() const { return false; }

 protected:
  ~SkinHost() = default;
};

}  // namespace melodeck::skin
