// Playback control wired into the running player: the engine binding of the
// interface, its views and modes, the Music Manager's playlist, and the skin
// buttons PLAY, STOP, NEXTSONG, PREVSONG and MUSICMANAGER.
#pragma once

#include <functional>
#include <memory>

#include "core/playback.h"
#include "core/user_interface.h"
#include "library/playlist.h"

namespace melodeck {

class InterfacePlayback final {
 public:
  struct Hooks {
    std::function<void()> show_music_manager;  // MUSICMANAGER button
    std::function<void()> refresh_status;      // the Music Manager's status line
    // A song was loaded; cuts tells what of its lyric had to go (nothing mostly).
    std::function<void(const tagMusicInformation& song, const LyricCuts& cuts)> lyric_loaded;
  };

  // Registers with the interface (command handlers, row player, playlist) and
  // with the playlist (its playback); undone by the destructor. Both must
  // outlive this object.
  InterfacePlayback(UserInterface& ui, Playlist& playlist, Hooks hooks);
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
  Hooks hooks_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Views> views_;
  std::unique_ptr<Playback> playback_;
};

}  // namespace melodeck
