// Playback control wired into the running player: the engine binding of the
// interface, its views and modes, the Music Manager's playlist, and the skin
// buttons PLAY, STOP, NEXTSONG, PREVSONG and MUSICMANAGER.
#pragma once

#include <functional>
#include <memory>

#include "core/playback.h"
#include "core/playback_host.h"
#include "core/user_interface.h"
#include "library/playlist.h"

namespace melodeck {

class InterfacePlayback final : public PlaybackHost {
 public:
  struct Hooks {
    std::function<void()> show_music_manager;  // MUSICMANAGER button
    std::function<void()> refresh_status;      // the Music Manager's status line
  };

  // Registers with the interface (command handler, row player, playlist) and
  // with the playlist (its playback); undone by the destructor. Both must
  // outlive this object.
  InterfacePlayback(UserInterface& ui, Playlist& playlist, Hooks hooks);
  ~InterfacePlayback() override;
  InterfacePlayback(const InterfacePlayback&) = delete;
  InterfacePlayback& operator=(const InterfacePlayback&) = delete;

  Playback& Control() { return *playback_; }

  bool IsPlaying() const override { return playback_->IsPlaying(); }
  int32_t EngineState() const override { return playback_->EngineState(); }
  void RefreshLyricViews(int mode, bool reset) override { playback_->RefreshLyricViews(mode, reset); }
  void UpdatePosition() override { playback_->UpdatePosition(); }
  void ApplyEndOfSongRule() override { playback_->ApplyEndOfSongRule(); }
  void ApplyStartPosition() override { playback_->ApplyStartPosition(); }
  void PlayEntry(int index) override { playback_->PlayEntry(index); }
  void Stop() override { playback_->Stop(); }
  void RefreshPlaylistViews(int flag) override { playback_->RefreshPlaylistViews(flag); }

 private:
  class Engine;
  class Views;
  void RunCommand(skin::SkinButton& button, skin::Command command);

  UserInterface& ui_;
  Playlist& playlist_;
  Hooks hooks_;
  UserInterface::CommandHandler previous_handler_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Views> views_;
  std::unique_ptr<Playback> playback_;
};

}  // namespace melodeck
