#include <windows.h>

#include <memory>

#include "core/interface_playback.h"
#include "library/music_manager.h"
#include "shell/command_line.h"
#include "shell/main_form.h"
#include "shell/startup.h"

namespace {

using melodeck::InterfacePlayback;
using melodeck::MusicManager;
using melodeck::shell::MainForm;

// The Music Manager the parts made, for the playback part made after it.
MusicManager* music_manager = nullptr;

melodeck::shell::ShellParts PlayerParts() {
  melodeck::shell::ShellParts parts;
  parts.make_music_manager = [](MainForm& main_form, const std::string& command_line) {
    auto made = std::make_unique<MusicManager>(main_form.Handle(), command_line,
                                               [&main_form](const std::string& text) { main_form.ShowStartupText(text); });
    music_manager = made.get();
    return std::unique_ptr<melodeck::shell::MusicManagerPart>(std::move(made));
  };
  parts.make_playback = [](melodeck::UserInterface& ui) -> std::unique_ptr<melodeck::PlaybackHost> {
    if (!music_manager) return nullptr;
    MusicManager* manager = music_manager;
    manager->SetPlaylistViewsRefresher([&ui] { ui.RefreshPlaylistViews(0); });
    InterfacePlayback::Hooks hooks;
    hooks.show_music_manager = [manager] { manager->ShowPlaylistPage(); };
    hooks.refresh_status = [manager] { manager->RefreshStatus(); };
    return std::make_unique<InterfacePlayback>(ui, manager->PlaylistModel(), std::move(hooks));
  };
  parts.before_interface_destroyed = [] {
    if (music_manager) music_manager->SetPlaylistViewsRefresher(nullptr);
  };
  return parts;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const melodeck::shell::ShellParts parts = PlayerParts();
  const int exit_code = melodeck::shell::RunPlayer(melodeck::shell::CommandLineTail(GetCommandLineA()), parts);
  music_manager = nullptr;
  return exit_code;
}
