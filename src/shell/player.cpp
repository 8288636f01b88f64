/*
 * Connects the Music Manager, the Configuration window and the playback through the callbacks in
 * parts_, each part being made when its callback is run. Player keeps plain pointers to the first
 * two; their wrappers set them on construction and clear them on destruction, so a menu callback
 * that finds null does nothing. The Music Manager has to come first, because the Configuration
 * window and the playback take it from that pointer when they are made. Small adapters then carry
 * calls both ways between the Music Manager and the playback, and the link back is cut before an
 * interface goes.
 */
#include "shell/player.h"

#include <memory>

#include "config/configuration_form.h"
#include "config/music_manager_language.h"
#include "core/win32/interface_playback.h"
#include "library/win32/lead_bytes.h"
#include "library/win32/music_manager.h"
#include "library/music_manager_host.h"
#include "shell/command_line.h"
#include "shell/configuration_wiring.h"
#include "shell/main_form.h"

namespace melodeck::shell {
namespace {

// The Music Manager as the playback control reaches it.
class MusicManagerForPlayback final : public PlaylistWindow {
 public:
  explicit MusicManagerForPlayback(MusicManager& manager) : manager_(manager) {}
  void ShowPlaylist() override { manager_.ShowPlaylistPage(); }
  void RefreshStatus() override { manager_.RefreshStatus(); }
  void LyricLoaded(const tagMusicInformation& song, const LyricCuts& cuts) override {
    manager_.ReportLoadedLyric(song, cuts);
  }

 private:
  // Borrowed, so the Music Manager must outlive the playback that calls through this adapter.
  MusicManager& manager_;
};

// What the Music Manager asks of the playback control and the interface.
class PlayerForMusicManager final : public MusicManagerHost {
 public:
  PlayerForMusicManager(UserInterface& ui, Playback& playback) : ui_(ui), playback_(playback) {}

  void PlayRow(int row) override { playback_.PlayRow(row); }
  void PlaySongFile(tagMusicInformation& song) override {
    playback_.LoadSong(&song);
    playback_.Play();
    // After Play, which clears it when starting from stopped.
    playback_.SetSongListPlay(true);
  }
  // Points at the playback's own record, not a copy, so it must not be kept beyond the playback.
  const tagMusicInformation* CurrentSong() override { return &playback_.CurrentSong(); }
  void CurrentSongEdited(const tagMusicInformation& record, bool lyric_only) override {
    playback_.ReceiveEditedSong(record, lyric_only ? EditedPart::kLyricOnly : EditedPart::kWholeRecord,
                                CodePageLeadByteRule());
  }
  // A whole new drawing: an update draws only lines whose state moved, which
  // a new lyric on a song that is not playing does not do.
  void RefreshLyricViews(bool from_first_line) override { ui_.RefreshLyricViews(1, from_first_line); }
  // 0.0 stands for no position, either because the engine is not loaded or because it has no such
  // variable to give.
  double PlayPosition() override {
    if (!ui_.Engine().Loaded()) return 0.0;
    const float* progress = ui_.Engine().FloatVariable(pvProgress);
    return progress ? *progress : 0.0;
  }
  double SongLength() override {
    // Without a file path there is no current song, so the length is 0.0 whatever the engine
    // holds.
    if (!ui_.Engine().Loaded() || playback_.CurrentSong().FilePath.empty()) return 0.0;
    const float* length = ui_.Engine().FloatVariable(pvLength);
    return length ? *length : 0.0;
  }
  bool IsStopped() override { return playback_.IsStopped(); }
  void Stop() override { playback_.Stop(); }

 private:
  UserInterface& ui_;
  Playback& playback_;
};

}  // namespace

// The Music Manager as the main form reaches it.
class MusicManagerForShell final : public MusicManagerPart {
 public:
  MusicManagerForShell(Player& player, std::unique_ptr<MusicManager> manager)
      : player_(player), manager_(std::move(manager)), language_(*manager_) {
    player_.music_manager_ = this;
  }
  // The body runs before the members are destroyed, so callbacks already find null while the Music
  // Manager is being taken down.
  ~MusicManagerForShell() override { player_.music_manager_ = nullptr; }
  MusicManager& Manager() { return *manager_; }
  config::LanguageTarget& Language() { return language_; }

  int PlaylistCount() const override { return manager_->PlaylistModel().Count(); }
  void RemoveAll() override { manager_->PlaylistModel().RemoveAll(); }
  void AddFile(const std::string& path) override { manager_->PlaylistModel().AddFile(path); }
  void LoadPlaylistFile(const std::string& path) override { manager_->PlaylistTab().LoadPlaylistFile(path); }
  void RefreshStatus() override { manager_->RefreshStatus(); }
  HWND WindowHandle() const override { return manager_->Handle(); }

 private:
  Player& player_;
  // Must stay declared before language_, which is built from *manager_: members are constructed in
  // this order and destroyed in reverse.
  std::unique_ptr<MusicManager> manager_;
  config::MusicManagerLanguage language_;
};

// The Configuration window over the player it configures.
class ConfigurationForShell final : public ConfigurationPart {
 public:
  // music_manager, made before, outlives the window; null without one.
  ConfigurationForShell(Player& player, MainForm& main_form, MusicManagerForShell* music_manager)
      : player_(player),
        wiring_(main_form, music_manager ? &music_manager->Manager() : nullptr,
                music_manager ? &music_manager->Language() : nullptr),
        form_(std::make_unique<config::TFormConfiguration>(wiring_)) {
    player_.configuration_ = this;
  }
  ~ConfigurationForShell() override { player_.configuration_ = nullptr; }

  void ShowSystemPage() override { form_->ShowSystemPage(); }
  void InterfaceBuilt() override { form_->InterfaceBuilt(); }
  HWND WindowHandle() const override { return form_->Handle(); }
  // The system menu's item: a minimised window comes back.
  void Show() { form_->ShowWindowPage(); }

 private:
  Player& player_;
  // Declared before form_, which is constructed from it and so has to be destroyed first.
  ConfigurationWiring wiring_;
  std::unique_ptr<config::TFormConfiguration> form_;
};

// The callbacks capture this, so the Player has to stay at one address and outlive the parts made
// through them. A copy would hold callbacks that still point at the first Player, hence the
// deleted copy operations.
Player::Player() {
  parts_.make_music_manager = [this](MainForm& main_form, const std::string& command_line) {
    return MakeMusicManager(main_form, command_line);
  };
  parts_.make_configuration = [this](MainForm& main_form) { return MakeConfiguration(main_form); };
  parts_.make_playback = [this](UserInterface& ui) { return MakePlayback(ui); };
  parts_.menu_hooks.show_configuration = [this] {
    if (configuration_) configuration_->Show();
  };
  parts_.menu_hooks.show_music_manager = [this] {
    if (music_manager_) music_manager_->Manager().ShowPlaylistPage();
  };
  parts_.menu_hooks.open_music_manager_menu = [this](skin::PopupTarget menu, skin::Point at) {
    OpenMusicManagerMenu(menu, at);
  };
  // The host set in MakePlayback refers to the interface and playback that are about to go, so the
  // Music Manager must drop it first. A rebuilt interface gets a new host from the next
  // MakePlayback.
  parts_.before_interface_destroyed = [this] {
    if (music_manager_) music_manager_->Manager().SetHost(nullptr);
  };
}

Player::~Player() = default;

// Made before the Configuration window and the interface; the playback made
// with the interface uses its playlist.
std::unique_ptr<MusicManagerPart> Player::MakeMusicManager(MainForm& main_form, const std::string& command_line) {
  // Taken now, so the form must already have its window. The hand-over callback needs only this
  // handle, while the start-up text callback keeps a reference to the form itself.
  const HWND form = main_form.Handle();
  return std::make_unique<MusicManagerForShell>(
      *this, std::make_unique<MusicManager>(
                 command_line, [form](const std::string& line) { HandCommandLineTo(form, line); },
                 [&main_form](const std::string& text) { main_form.ShowStartupText(text); }));
}

std::unique_ptr<ConfigurationPart> Player::MakeConfiguration(MainForm& main_form) {
  // The pointer is read once, here: a Music Manager made after this call would stay unknown to the
  // window.
  return std::make_unique<ConfigurationForShell>(*this, main_form, music_manager_);
}

std::shared_ptr<PlaybackHost> Player::MakePlayback(UserInterface& ui) {
  // With no playlist to play from there is no playback, and the main form then makes no remote
  // controls either.
  if (!music_manager_) return nullptr;
  MusicManager& manager = music_manager_->Manager();
  ui.SetSongEditorOpener([&manager] { manager.ShowSongEditor(); });
  ui.SetPlaylistSaveDialog([&manager] { manager.SavePlaylistDialog(); });
  // The member order matters: playback is given window, and manager_host is given the playback's
  // control. Destruction runs in reverse, so each goes before what it refers to.
  struct Wiring {
    explicit Wiring(MusicManager& manager) : window(manager) {}
    MusicManagerForPlayback window;
    std::unique_ptr<InterfacePlayback> playback;
    std::unique_ptr<PlayerForMusicManager> manager_host;
  };
  auto wired = std::make_shared<Wiring>(manager);
  wired->playback = std::make_unique<InterfacePlayback>(ui, manager.PlaylistModel(), wired->window);
  wired->manager_host = std::make_unique<PlayerForMusicManager>(ui, wired->playback->Control());
  manager.SetHost(wired->manager_host.get());
  // The main form drives the playback control; its wiring lives as long as the form holds it.
  return std::shared_ptr<PlaybackHost>(wired, &wired->playback->Control());
}

// The point is passed on unchanged, and a target other than these three opens nothing.
void Player::OpenMusicManagerMenu(skin::PopupTarget menu, skin::Point at) {
  if (!music_manager_) return;
  MusicManager& manager = music_manager_->Manager();
  const POINT point{at.x, at.y};
  if (menu == skin::PopupTarget::AddMenu) manager.OpenAddMenu(point);
  if (menu == skin::PopupTarget::RemoveMenu) manager.OpenRemoveMenu(point);
  if (menu == skin::PopupTarget::ItemMenu) manager.OpenItemMenu(point, true);
}

}  // namespace melodeck::shell
