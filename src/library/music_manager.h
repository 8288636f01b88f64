// The Music Manager window: an ordinary, normally hidden window that owns the
// playlist for the whole run. At creation it fills the playlist from
// HISTORY.PLA, or hands the program's command line on instead; at destruction
// it writes HISTORY.PLA. Its pages come later; now it shows the
// status bar and takes dropped files.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "forms/window.h"
#include "library/playlist.h"

namespace melodeck {

class MusicManager final : public forms::Window, private PlaylistListener {
 public:
  static constexpr const char* kClassName = "TFormMusicManager";
  static constexpr const char* kCaption = "Music Manager";
  static constexpr int kMinimumSize = 360;

  using StartupText = std::function<void(const std::string& text)>;
  // Takes the program's command line, which then opens in place of the history.
  using CommandLineHandOver = std::function<void(const std::string& command_line)>;
  // An empty startup_command_line reads the history; any other is handed over.
  MusicManager(const std::string& startup_command_line, CommandLineHandOver hand_over, StartupText startup_text);
  ~MusicManager() override;

  Playlist& PlaylistModel() { return playlist_; }
  const std::string& ProgramDirectory() const { return program_directory_; }

  // Restored when minimised, then shown.
  void ShowPlaylistPage();
  // The skin's views that follow the playlist (set while the interface exists).
  void SetPlaylistViewsRefresher(std::function<void()> refresh) { refresh_views_ = std::move(refresh); }

  int PlaylistCount() const { return playlist_.Count(); }
  void RemoveAll() { playlist_.RemoveAll(); }
  void AddFile(const std::string& path) { playlist_.AddFile(path); }
  void LoadPlaylistFile(const std::string& path) { playlist_.LoadPlaylistFile(path); }
  void RefreshStatus();

  std::string StatusText(int panel) const;

 private:
  // PlaylistListener
  void StatusChanged() override { RefreshStatus(); }
  void RefreshPlaylistViews() override {
    if (refresh_views_) refresh_views_();
  }

  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  void FormDropFiles(HDROP drop);
  void FormResize();

  Playlist playlist_;
  std::string program_directory_;
  HWND status_bar_ = nullptr;
  std::function<void()> refresh_views_;
};

}  // namespace melodeck
