// The Music Manager window: an ordinary, normally hidden window that owns the
// playlist for the whole run. At creation it fills the playlist from
// HISTORY.PLA, or hands the program's command line to the main form; at
// destruction it writes HISTORY.PLA. Its pages come later; now it shows the
// status bar and takes dropped files.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "forms/window.h"
#include "library/playlist.h"
#include "shell/shell_parts.h"

namespace melodeck {

class MusicManager final : public forms::Window, public shell::MusicManagerPart, private PlaylistListener {
 public:
  static constexpr const char* kClassName = "TFormMusicManager";
  static constexpr const char* kCaption = "Music Manager";
  static constexpr int kMinimumSize = 360;

  using StartupText = std::function<void(const std::string& text)>;
  // main_form receives the command line (as its caption, then message 1147).
  MusicManager(HWND main_form, const std::string& startup_command_line, StartupText startup_text);
  ~MusicManager() override;

  Playlist& PlaylistModel() { return playlist_; }
  const std::string& ProgramDirectory() const { return program_directory_; }

  // Restored when minimised, then shown.
  void ShowPlaylistPage();
  // The skin's views that follow the playlist (set while the interface exists).
  void SetPlaylistViewsRefresher(std::function<void()> refresh) { refresh_views_ = std::move(refresh); }

  // shell::MusicManagerPart
  int PlaylistCount() const override { return playlist_.Count(); }
  void RemoveAll() override { playlist_.RemoveAll(); }
  void AddFile(const std::string& path) override { playlist_.AddFile(path); }
  void LoadPlaylistFile(const std::string& path) override { playlist_.LoadPlaylistFile(path); }
  void RefreshStatus() override;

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
