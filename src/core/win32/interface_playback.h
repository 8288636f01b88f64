// Playback control wired into the running player: the engine binding of the
// interface, its views and modes, the Music Manager's playlist, and the skin
// buttons PLAY, STOP, NEXTSONG, PREVSONG and MUSICMANAGER.
#pragma once

#include <memory>

#include "core/playback.h"
#include "core/user_interface.h"
#include "library/playlist.h"

namespace melodeck {

// What the playback asks of the window that shows the playlist (the Music Manager).
class PlaylistWindow {
 public:
  // The MUSICMANAGER button.
  virtual void ShowPlaylist() = 0;
  // Its status line (song count, total time).
  virtual void RefreshStatus() = 0;
  // A song was loaded; cuts tells what of its lyric had to go (nothing mostly).
  virtual void LyricLoaded(const tagMusicInformation& song, const LyricCuts& cuts) = 0;

 protected:
  ~PlaylistWindow() = default;
};

class InterfacePlayback final {
 public:
  // Registers with the interface (command handlers, row player, playlist) and
  // with the playlist (its playback); undone by the destructor. All three
  // must outlive this object.
  InterfacePlayback(UserInterface& ui, Playlist& playlist, PlaylistWindow& window);
  ~InterfacePlayback();
  InterfacePlayback(const InterfacePlayback&) = delete;
  InterfacePlayback& operator=(const InterfacePlayback&) = delete;

  // What the main form's pump and command-line handler drive.
  Playback& Control() { return *playback_; }

 private:
  class Engine;
  class Views;
  // The buttons this object carries out.
  static constexpr skin::Command kCommands[] = {skin::Command::Play, skin::Command::Stop, skin::Command::NextSong,
                                                skin::Command::PrevSong, skin::Command::MusicManager};

  UserInterface& ui_;
  Playlist& playlist_;
  PlaylistWindow& window_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Views> views_;
  std::unique_ptr<Playback> playback_;
};

}  // namespace melodeck
