/*
 * Builds the set of callbacks with which the start-up makes the Music Manager, the Configuration
 * window and the playback, and with which the menus reach them. The callbacks share three heap
 * cells, each holding a plain pointer that is null until the matching part is made. Making the
 * Music Manager fills two cells, which the playback, Configuration and menu callbacks read later,
 * so it has to be made first. Ownership of each part goes to the caller, and the cells only
 * borrow. Adapters carry the Music Manager's requests to the playback and the interface.
 */
#include "shell/player_parts.h"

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

// The Music Manager as the main form reaches it.
class MusicManagerForShell final : public MusicManagerPart {
 public:
  // The manager must not be null, since it is dereferenced at once to build language_.
  explicit MusicManagerForShell(std::unique_ptr<MusicManager> manager)
      : manager_(std::move(manager)), language_(*manager_) {}
  MusicManager& Manager() { return *manager_; }
  config::LanguageTarget& Language() { return language_; }

  int PlaylistCount() const override { return manager_->PlaylistModel().Count(); }
  void RemoveAll() override { manager_->PlaylistModel().RemoveAll(); }
  void AddFile(const std::string& path) override { manager_->PlaylistModel().AddFile(path); }
  void LoadPlaylistFile(const std::string& path) override { manager_->PlaylistTab().LoadPlaylistFile(path); }
  void RefreshStatus() override { manager_->RefreshStatus(); }
  HWND WindowHandle() const override { return manager_->Handle(); }

 private:
  // Must stay declared before language_, so that it is constructed first and destroyed last.
  std::unique_ptr<MusicManager> manager_;
  config::MusicManagerLanguage language_;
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
  // The address of the playback's own record, valid only while that playback lives.
  const tagMusicInformation* CurrentSong() override { return &playback_.CurrentSong(); }
  void CurrentSongEdited(const tagMusicInformation& record, bool lyric_only) override {
    playback_.ReceiveEditedSong(record, lyric_only ? EditedPart::kLyricOnly : EditedPart::kWholeRecord,
                                CodePageLeadByteRule());
  }
  // A whole new drawing: an update draws only lines whose state moved, which
  // a new lyric on a song that is not playing does not do.
  void RefreshLyricViews(bool from_first_line) override { ui_.RefreshLyricViews(1, from_first_line); }
  // Gives 0.0 when the engine is not loaded or hands back no value, so callers need no test of
  // their own.
  double PlayPosition() override {
    if (!ui_.Engine().Loaded()) return 0.0;
    const float* progress = ui_.Engine().FloatVariable(pvProgress);
    return progress ? *progress : 0.0;
  }
  double SongLength() override {
    // An empty file path means no current song, and the engine is then not asked for a length.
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

// The Configuration window over the player it configures.
class ConfigurationForShell final : public ConfigurationPart {
 public:
  // Takes functions instead of pointers, so each call gets what the cells hold at that moment,
  // null included.
  ConfigurationForShell(MainForm& main_form, std::function<MusicManager*()> music_manager,
                        std::function<config::LanguageTarget*()> music_manager_language)
      : wiring_(main_form, std::move(music_manager), std::move(music_manager_language)),
        form_(std::make_unique<config::TFormConfiguration>(wiring_)) {}

  void ShowSystemPage() override { form_->ShowSystemPage(); }
  void InterfaceBuilt() override { form_->InterfaceBuilt(); }
  HWND WindowHandle() const override { return form_->Handle(); }
  // The system menu's item: a minimised window comes back.
  void Show() { form_->ShowWindowPage(); }

 private:
  // form_ is constructed from this, so it has to be declared first and destroyed last.
  ConfigurationWiring wiring_;
  std::unique_ptr<config::TFormConfiguration> form_;
};

}  // namespace

ShellParts MakePlayerParts() {
  // The Music Manager is made before the Configuration window and the
  // interface, and the playback made with the interface uses its playlist;
  // the start-up keeps it alive until after the interface.
  auto music_manager = std::make_shared<MusicManager*>(nullptr);
  // Cells are shared because the callbacks are created here, before any part exists. A plain
  // pointer captured now would stay null, while a copy of the shared_ptr sees what the maker
  // stores later.
  auto music_manager_language = std::make_shared<config::LanguageTarget*>(nullptr);
  auto configuration = std::make_shared<ConfigurationForShell*>(nullptr);
  ShellParts parts;
  parts.make_music_manager = [music_manager, music_manager_language](MainForm& main_form,
                                                                     const std::string& command_line) {
    // The form must already have its window, because the handle is copied here for the hand-over
    // callback. The start-up text callback refers to the form itself, which therefore has to
    // outlive its use.
    const HWND form = main_form.Handle();
    auto made = std::make_unique<MusicManagerForShell>(std::make_unique<MusicManager>(
        command_line, [form](const std::string& line) { HandCommandLineTo(form, line); },
        [&main_form](const std::string& text) { main_form.ShowStartupText(text); }));
    *music_manager = &made->Manager();
    *music_manager_language = &made->Language();
    // Only ownership moves. The wrapper and the Music Manager stay where they are on the heap, so
    // the addresses just stored in the cells remain good.
    return std::unique_ptr<MusicManagerPart>(std::move(made));
  };
  parts.make_playback = [music_manager](UserInterface& ui) -> std::shared_ptr<PlaybackHost> {
    // Read from the cell once and then captured by value, so this interface's hooks stay bound to
    // the same Music Manager. Without one there is no playback, and null is returned.
    MusicManager* manager = *music_manager;
    if (!manager) return nullptr;
    ui.SetSongEditorOpener([manager] { manager->ShowSongEditor(); });
    ui.SetPlaylistSaveDialog([manager] { manager->SavePlaylistDialog(); });
    InterfacePlayback::Hooks hooks;
    hooks.show_music_manager = [manager] { manager->ShowPlaylistPage(); };
    hooks.refresh_status = [manager] { manager->RefreshStatus(); };
    hooks.lyric_loaded = [manager](const tagMusicInformation& song, const LyricCuts& cuts) {
      manager->ReportLoadedLyric(song, cuts);
    };
    // The host is given the playback's control, so it is declared after playback and destroyed
    // before it. The pointer returned below addresses that control but owns the whole Wiring, so
    // both members go when its last copy is released.
    struct Wiring {
      std::unique_ptr<InterfacePlayback> playback;
      std::unique_ptr<PlayerForMusicManager> manager_host;
    };
    auto wired = std::make_shared<Wiring>();
    wired->playback = std::make_unique<InterfacePlayback>(ui, manager->PlaylistModel(), std::move(hooks));
    wired->manager_host = std::make_unique<PlayerForMusicManager>(ui, wired->playback->Control());
    // The Music Manager gets a plain pointer and does not own the host. It has to be taken back
    // through before_interface_destroyed before the Wiring goes.
    manager->SetHost(wired->manager_host.get());
    // The main form drives the playback control; its wiring lives as long as the form holds it.
    return std::shared_ptr<PlaybackHost>(wired, &wired->playback->Control());
  };
  // The wrapper's address goes into its cell before ownership passes to the caller, which is how
  // the menu callback below finds the window.
  parts.make_configuration = [music_manager, music_manager_language, configuration](MainForm& main_form) {
    auto made = std::make_unique<ConfigurationForShell>(main_form, [music_manager] { return *music_manager; },
                                                        [music_manager_language] { return *music_manager_language; });
    *configuration = made.get();
    return std::unique_ptr<ConfigurationPart>(std::move(made));
  };
  // Choosing the menu item before the Configuration window has been made does nothing.
  parts.menu_hooks.show_configuration = [configuration] {
    if (*configuration) (*configuration)->Show();
  };
  parts.menu_hooks.show_music_manager = [music_manager] {
    if (*music_manager) (*music_manager)->ShowPlaylistPage();
  };
  parts.menu_hooks.open_music_manager_menu = [music_manager](skin::PopupTarget menu,
                                                              skin::Point at) {
    MusicManager* manager = *music_manager;
    if (!manager) return;
    const POINT point{at.x, at.y};
    // The three targets exclude each other, so at most one menu opens, and another target opens
    // none.
    if (menu == skin::PopupTarget::AddMenu) manager->OpenAddMenu(point);
    if (menu == skin::PopupTarget::RemoveMenu) manager->OpenRemoveMenu(point);
    if (menu == skin::PopupTarget::ItemMenu) manager->OpenItemMenu(point, true);
  };
  // Runs at the start of the main form's DetachInterface, while the playback and interface behind
  // the host still exist. The next make_playback sets a new host.
  parts.before_interface_destroyed = [music_manager] {
    if (*music_manager) {
      (*music_manager)->SetHost(nullptr);
    }
  };
  // The main form keeps a reference to the parts it is given, so the caller must hold this result
  // for as long as the form lives.
  return parts;
}

}  // namespace melodeck::shell
