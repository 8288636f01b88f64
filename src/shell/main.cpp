#include <windows.h>

#include <memory>

#include "core/interface_playback.h"
#include "library/music_manager.h"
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
    InterfacePlayback::Hooks hooks;
    hooks.show_music_manager = [manager] { manager->ShowPlaylistPage(); };
    hooks.refresh_status = [manager] { manager->RefreshStatus(); };
    auto wired = std::make_shared<InterfacePlayback>(ui, manager->PlaylistModel(), std::move(hooks));
    // The main form drives the playback control; its wiring lives as long as the form holds it.
    return std::shared_ptr<melodeck::PlaybackHost>(wired, &wired->Control());
  };
  parts.menu_hooks.show_music_manager = [music_manager] {
    if (*music_manager) (*music_manager)->ShowPlaylistPage();
  };
  parts.before_interface_destroyed = [music_manager] {
    if (*music_manager) (*music_manager)->SetPlaylistViewsRefresher(nullptr);
  };
  return parts;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const melodeck::shell::ShellParts parts = PlayerParts();
  return melodeck::shell::RunPlayer(melodeck::shell::CommandLineTail(GetCommandLineA()), parts);
}
