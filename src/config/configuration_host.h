// What the Configuration window asks of the rest of the player. The shell
// implements it over the main form, its menus, the remote controls and the
// Music Manager; Wine tests implement it with a recorder.
#pragma once

#include <windows.h>

#include <string>

#include "config/language_applier.h"

namespace melodeck {
class UserInterface;
}

namespace melodeck::config {

enum class HostMenu { SongControl, SoundControl };

class ConfigurationHost {
 public:
  // The interface in use; null while there is none (the window is made
  // before it). Engine values go through its engine binding.
  virtual UserInterface* Interface() = 0;

  // Rebuilds the interface for the skins and tint now stored: Keep Down off,
  // Shutdown, a new interface on the same owner, the current song copied
  // over, the old one released and the new one put in its place (menus,
  // playback, remotes, the Music Manager's refresher and the engine's notify
  // window follow), Keep Down on again when it was, then LoadSong and Stop.
  virtual void RebuildInterface() = 0;

  // The system menu's items by item name (MSBreak, MSSkin1 ... MSSkin3).
  virtual void SetMenuItemCaption(const std::string& item, const std::string& caption) = 0;
  virtual void SetMenuItemVisible(const std::string& item, bool visible) = 0;
  virtual void OpenMenu(HostMenu menu, POINT screen_point) = 0;

  // Stops playback through the interface's playback control (a new output device).
  virtual void StopPlayback() = 0;

  // Remote controls: the keypad table, the live hot keys, the joystick
  // (released and captured anew from the stored value) and the media keys.
  virtual void SetHotkeyAction(int digit, int action) = 0;
  virtual void SetLiveHotkeys(bool on) = 0;
  virtual void RecaptureJoystick() = 0;
  virtual void SetMediaKeys(bool on) = 0;

  // The Music Manager's AutoRead flag.
  virtual bool AutoRead() const = 0;
  virtual void SetAutoRead(bool on) = 0;

  // The forms a language file reaches besides the Configuration window.
  virtual LanguageTarget* MainFormLanguage() = 0;
  virtual LanguageTarget* MusicManagerLanguage() = 0;

  // Ends the program (after the registry clean-up).
  virtual void Quit() = 0;

 protected:
  ~ConfigurationHost() = default;
};

}  // namespace melodeck::config
