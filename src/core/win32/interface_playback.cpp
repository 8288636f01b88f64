/*
 * Joins a Playback to the interface, the playlist and the playlist window. What the Playback asks
 * for leaves through two adapters: Engine passes it to the interface's engine binding, and Views
 * spreads it over the interface, the playlist and the window. Button clicks and chosen rows come
 * in through lambdas that call the Playback, except the MusicManager button, which goes straight
 * to the window. The constructor makes these links and the destructor takes them down while the
 * Playback still exists.
 */
#include "core/win32/interface_playback.h"

#include "skin/win32/skin_button.h"

namespace melodeck {

class InterfacePlayback::Engine final : public PlaybackEngine {
 public:
  explicit Engine(const EngineBinding& engine) : engine_(engine) {}
  int32_t State() const override { return engine_.State(); }
  float Length() const override { return *engine_.FloatVariable(pvLength); }
  float Position() const override { return *engine_.FloatVariable(pvPosition); }
  void SetInt(PlayerSetting setting, int32_t value) override { engine_.SetInt(setting, value); }
  void SetFloat(PlayerSetting setting, float value) override { engine_.SetFloat(setting, value); }
  void SetText(PlayerSetting setting, const std::string& text) override { engine_.SetText(setting, text); }
  void Action(PlayerAction action, const std::string& text) override {
    // Only paOpen carries text; other actions get null even if the caller gave some. The pointer
    // leads into the caller's string, so it holds only as long as that string does.
    engine_.Action(action, action == paOpen ? text.c_str() : nullptr);
  }

 private:
  const EngineBinding& engine_;
};

class InterfacePlayback::Views final : public PlaybackViews {
 public:
  Views(UserInterface& ui, Playlist& playlist, PlaylistWindow& window) : ui_(ui), playlist_(playlist), window_(window) {}
  int RepeatMode() const override { return ui_.RepeatMode(); }
  int Shuffle() const override { return ui_.Shuffle(); }
  bool AutoRead() const override { return playlist_.AutoRead(); }
  void ShowSongInfo(const tagMusicInformation& song) override { ui_.ShowSongInfo(song); }
  void ShowPosition(float seconds, bool sliders) override { ui_.ShowPosition(seconds, sliders); }
  void ShowWaveIdle() override { ui_.RedrawWaveDisplays(); }
  void ShowPlayerState(int32_t engine_state) override { ui_.ShowPlayerState(engine_state); }
  void RefreshLyricViews(int mode, bool reset) override { ui_.RefreshLyricViews(mode, reset); }
  void RefreshStatus() override { window_.RefreshStatus(); }
  void LyricLoaded(const tagMusicInformation& song, const LyricCuts& cuts) override {
    window_.LyricLoaded(song, cuts);
  }

 private:
  UserInterface& ui_;
  Playlist& playlist_;
  PlaylistWindow& window_;
};

// The Playback is built from both adapters, so engine_ and views_ must stay declared before
// playback_ in the class: members are built in that order and destroyed in reverse.
InterfacePlayback::InterfacePlayback(UserInterface& ui, Playlist& playlist, PlaylistWindow& window)
    : ui_(ui),
      playlist_(playlist),
      window_(window),
      engine_(std::make_unique<Engine>(ui.Engine())),
      views_(std::make_unique<Views>(ui, playlist, window)),
      playback_(std::make_unique<Playback>(*engine_, playlist, *views_)) {
  ui_.SetPlaylist(&playlist_);
  ui_.SetRowPlayer([this](int row) { playback_->PlayRow(row); });
  ui_.SetPlayback(playback_.get());
  using skin::Command;
  ui_.SetCommandHandler(Command::Play, [this](skin::SkinButton&) { playback_->Play(); });
  ui_.SetCommandHandler(Command::Stop, [this](skin::SkinButton&) { playback_->Stop(); });
  ui_.SetCommandHandler(Command::NextSong, [this](skin::SkinButton&) { playback_->NextSong(); });
  ui_.SetCommandHandler(Command::PrevSong, [this](skin::SkinButton&) { playback_->PrevSong(); });
  ui_.SetCommandHandler(Command::MusicManager, [this](skin::SkinButton&) { window_.ShowPlaylist(); });
  playlist_.SetPlayback(playback_.get());
}

InterfacePlayback::~InterfacePlayback() {
  playlist_.SetPlayback(nullptr);
  // The handlers capture this, so a command given one in the constructor must also be listed in
  // kCommands, or its handler would outlive the object.
  for (skin::Command command : kCommands) ui_.SetCommandHandler(command, nullptr);
  ui_.SetRowPlayer(nullptr);
  ui_.SetPlayback(nullptr);
  ui_.SetPlaylist(nullptr);
}

}  // namespace melodeck
