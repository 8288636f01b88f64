#include <windows.h>

#include <memory>

#include "core/interface_playback.h"
#include "forms/dpi.h"
#include "library/music_manager.h"
#include "library/music_manager_host.h"
#include "shell/command_line.h"
#include "shell/main_form.h"
#include "shell/shell_parts.h"
#include "shell/startup.h"

namespace {

using melodeck::InterfacePlayback;
using melodeck::MusicManager;
using melodeck::shell::MainForm;

// The Music Manager as the main form reaches it.
class MusicManagerForShell final : public melodeck::shell::MusicManagerPart {
 public:
  explicit MusicManagerForShell(std::unique_ptr<MusicManager> manager) : manager_(std::move(manager)) {}
  MusicManager& Manager() { return *manager_; }

  int PlaylistCount() const override { return manager_->PlaylistCount(); }
  void RemoveAll() override { manager_->RemoveAll(); }
  void AddFile(const std::string& path) override { manager_->AddFile(path); }
  void LoadPlaylistFile(const std::string& path) override { manager_->LoadPlaylistFile(path); }
  void RefreshStatus() override { manager_->RefreshStatus(); }
  HWND WindowHandle() const override { return manager_->Handle(); }

 private:
  std::unique_ptr<MusicManager> manager_;
};

// What the Music Manager asks of the playback control and the interface.
class PlayerForMusicManager final : public melodeck::MusicManagerHost {
 public:
  PlayerForMusicManager(melodeck::UserInterface& ui, melodeck::Playback& playback) : ui_(ui), playback_(playback) {}

  void PlayRow(int row) override { playback_.PlayRow(row); }
  void PlaySongFile(melodeck::tagMusicInformation& song) override {
    playback_.LoadSong(&song);
    playback_.Play();
    // After Play, which clears it when starting from stopped.
    playback_.SetSongListPlay(true);
  }
  melodeck::tagMusicInformation* CurrentSong() override {
    // The editor hands an edited record or lyric to the current song in place.
    return const_cast<melodeck::tagMusicInformation*>(&playback_.CurrentSong());
  }
  void CurrentSongChanged() override { ui_.ShowSongInfo(playback_.CurrentSong()); }
  void RefreshLyricViews(bool from_first_line) override { ui_.RefreshLyricViews(0, from_first_line); }
  double PlayPosition() override {
    if (!ui_.Engine().Loaded()) return 0.0;
    const float* progress = ui_.Engine().FloatVariable(melodeck::pvProgress);
    return progress ? *progress : 0.0;
  }
  double SongLength() override {
    if (!ui_.Engine().Loaded() || playback_.CurrentSong().FilePath.empty()) return 0.0;
    const float* length = ui_.Engine().FloatVariable(melodeck::pvLength);
    return length ? *length : 0.0;
  }
  bool IsStopped() override { return playback_.IsStopped(); }
  void Stop() override { playback_.Stop(); }

 private:
  melodeck::UserInterface& ui_;
  melodeck::Playback& playback_;
};

melodeck::shell::ShellParts PlayerParts() {
  // The Music Manager is made before the Configuration window and the
  // interface, and the playback made with the interface uses its playlist;
  // the start-up keeps it alive until after the interface.
  auto music_manager = std::make_shared<MusicManager*>(nullptr);
  melodeck::shell::ShellParts parts;
  parts.make_music_manager = [music_manager](MainForm& main_form, const std::string& command_line) {
    const HWND form = main_form.Handle();
    auto made = std::make_unique<MusicManagerForShell>(std::make_unique<MusicManager>(
        command_line, [form](const std::string& line) { melodeck::shell::HandCommandLineTo(form, line); },
        [&main_form](const std::string& text) { main_form.ShowStartupText(text); }));
    *music_manager = &made->Manager();
    return std::unique_ptr<melodeck::shell::MusicManagerPart>(std::move(made));
  };
  parts.make_playback = [music_manager](melodeck::UserInterface& ui) -> std::shared_ptr<melodeck::PlaybackHost> {
    MusicManager* manager = *music_manager;
    if (!manager) return nullptr;
    manager->SetPlaylistViewsRefresher([&ui] { ui.RefreshPlaylistViews(0); });
    ui.SetSongEditorOpener([manager] { manager->ShowSongEditor(); });
    ui.SetPlaylistSaveDialog([manager] { manager->SavePlaylistDialog(); });
    InterfacePlayback::Hooks hooks;
    hooks.show_music_manager = [manager] { manager->ShowPlaylistPage(); };
    hooks.refresh_status = [manager] { manager->RefreshStatus(); };
    hooks.lyric_loaded = [manager](const melodeck::tagMusicInformation& song, const melodeck::LyricCuts& cuts) {
      manager->ReportLoadedLyric(song, cuts);
    };
    struct Wiring {
      std::unique_ptr<InterfacePlayback> playback;
      std::unique_ptr<PlayerForMusicManager> manager_host;
    };
    auto wired = std::make_shared<Wiring>();
    wired->playback = std::make_unique<InterfacePlayback>(ui, manager->PlaylistModel(), std::move(hooks));
    wired->manager_host = std::make_unique<PlayerForMusicManager>(ui, wired->playback->Control());
    manager->SetHost(wired->manager_host.get());
    // The main form drives the playback control; its wiring lives as long as the form holds it.
    return std::shared_ptr<melodeck::PlaybackHost>(wired, &wired->playback->Control());
  };
  parts.menu_hooks.show_music_manager = [music_manager] {
    if (*music_manager) (*music_manager)->ShowPlaylistPage();
  };
  parts.menu_hooks.open_music_manager_menu = [music_manager](melodeck::skin::PopupTarget menu,
                                                              melodeck::skin::Point at) {
    MusicManager* manager = *music_manager;
    if (!manager) return;
    const POINT point{at.x, at.y};
    if (menu == melodeck::skin::PopupTarget::AddMenu) manager->OpenAddMenu(point);
    if (menu == melodeck::skin::PopupTarget::RemoveMenu) manager->OpenRemoveMenu(point);
    if (menu == melodeck::skin::PopupTarget::ItemMenu) manager->OpenItemMenu(point, true);
  };
  parts.before_interface_destroyed = [music_manager] {
    if (*music_manager) {
      (*music_manager)->SetPlaylistViewsRefresher(nullptr);
      (*music_manager)->SetHost(nullptr);
    }
  };
  return parts;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Skin windows are pictures the system scales; the Music Manager scales itself.
  melodeck::forms::UseSystemScalingForThread();
  const melodeck::shell::ShellParts parts = PlayerParts();
  return melodeck::shell::RunPlayer(melodeck::shell::CommandLineTail(GetCommandLineA()), parts);
}
