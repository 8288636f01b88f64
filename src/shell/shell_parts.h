// The parts of the player that the shell builds at start-up but does not
// implement itself. Each is optional: a part that is not supplied is left out.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "core/playback_host.h"
#include "shell/control_menus.h"

namespace melodeck {
class UserInterface;
}

namespace melodeck::shell {

class MainForm;

// The Music Manager window as the main form uses it: the playlist it owns and
// its status line.
class MusicManagerPart {
 public:
  virtual ~MusicManagerPart() = default;
  virtual int PlaylistCount() const = 0;
  virtual void RemoveAll() = 0;
  virtual void AddFile(const std::string& path) = 0;
  virtual void LoadPlaylistFile(const std::string& path) = 0;
  virtual void RefreshStatus() = 0;
  // Its window, for the remote controls' show and hide; null when it has none.
  virtual HWND WindowHandle() const { return nullptr; }
};

class ConfigurationPart {
 public:
  virtual ~ConfigurationPart() = default;
  // Centred on the screen, on its System page.
  virtual void ShowSystemPage() = 0;
  // The interface has been built (it may have switched skin slots off): what
  // the window shows of the skins is read again.
  virtual void InterfaceBuilt() {}
  // Its window, for the remote controls' show and hide; null when it has none.
  virtual HWND WindowHandle() const { return nullptr; }
};

struct ShellParts {
  // Made first of the parts, while the start-up screen shows "Initializing
  // MusicManager...". The Music Manager reads the previous run's playlist, or,
  // when the program was started with a command line, hands that line to the
  // main form (caption, then the command-line message) instead.
  std::function<std::unique_ptr<MusicManagerPart>(MainForm& main_form, const std::string& startup_command_line)>
      make_music_manager;
  // Made after the Music Manager and before the interface ("Initializing
  // Configuration..."); shown on its System page when the start asks for it.
  std::function<std::unique_ptr<ConfigurationPart>(MainForm& main_form)> make_configuration;
  // Playback control over the interface, made right after the interface and
  // dropped before it (with whatever keeps it wired to the interface).
  std::function<std::shared_ptr<PlaybackHost>(UserInterface& ui)> make_playback;
  // Runs when the main form is torn down, after the pump has stopped and while
  // the interface still exists: releases the joystick. (Keep Down is taken
  // back by the main form right after.)
  std::function<void()> before_interface_destroyed;
  // The Music Manager, the Configuration window and the browser as the popup menus reach them.
  ControlMenuHooks menu_hooks;
};

}  // namespace melodeck::shell
