// The remote controls of the running player: Ctrl+numpad hot keys (polled),
// the joystick (captured for the main form) and the keyboard's media keys
// (registered for the main form; a key another program holds stays its own),
// plus the application commands that reach our windows. The main form owns
// one while the interface exists.
#pragma once

#include <windows.h>

#include <array>
#include <functional>

#include "core/playback_host.h"
#include "core/user_interface.h"
#include "shell/control_menus.h"
#include "shell/remote_control.h"

namespace melodeck::shell {

class Remotes final : private RemoteActionHost {
 public:
  // The Music Manager and the Configuration window, when they exist.
  struct Forms {
    std::function<HWND()> music_manager;
    std::function<HWND()> configuration;
  };

  // Reads the hot-key table (PL\Hotkey0 ... Hotkey9); nothing is captured or
  // registered until SetUpJoystick and SetMediaKeys.
  Remotes(HWND main_form, UserInterface& ui, PlaybackHost& playback, ControlMenus& menus, Forms forms);
  // Releases the joystick and gives the media keys back.
  ~Remotes();
  Remotes(const Remotes&) = delete;
  Remotes& operator=(const Remotes&) = delete;

  // Ctrl+numpad, on each pump tick while live hot keys are on.
  void PollHotkeys();
  // Entry `digit` of the hot-key table (the Configuration window's lists).
  void SetHotkeyAction(int digit, int action);
  int HotkeyAction(int digit) const { return hotkey_actions_[static_cast<size_t>(digit)]; }
  const std::array<int, 10>& HotkeyTable() const { return hotkey_actions_; }
  void SetHotkeyTable(const std::array<int, 10>& actions) { hotkey_actions_ = actions; }

  // From PL\UseJoystick (an invalid value is stored back as 0).
  void SetUpJoystick();
  void ReleaseJoystick();
  int JoystickMode() const { return joystick_.Mode(); }
  // Messages 928, 929 (movement of joystick 1, 2); the button messages do nothing.
  void JoystickMessage(UINT message, WPARAM wparam, LPARAM lparam);

  // Registers or gives back the four media keys. Returns how many are ours.
  int SetMediaKeys(bool on);
  // Switched on by SetMediaKeys, even when another program holds every key.
  bool MediaKeysOn() const { return media_keys_on_; }
  bool MediaKeyRegistered(unsigned virtual_key) const;
  // WM_HOTKEY of a media key; false for an id that is not ours.
  bool HotkeyMessage(WPARAM id);
  // WM_APPCOMMAND's lParam; false for the commands that stay the system's
  // (volume, and the keyboard's media keys while they are switched off).
  bool AppCommand(LPARAM lparam);
  // On each pump tick: forgets media keys that were let go.
  void PollMediaKeys();

  void RunAction(int action) { RunRemoteAction(action, *this); }

 private:
  class SystemKeys;
  class WinmmJoystick;

  // RemoteActionHost
  void Play() override { playback_.Play(); }
  void Stop() override { playback_.Stop(); }
  void NextSong() override { playback_.NextSong(); }
  void PrevSong() override { playback_.PrevSong(); }
  void ToggleKeepDown() override { menus_.ToggleKeepDown(); }
  float Volume() const override;
  float Speed() const override;
  void SetVolume(float volume) override;
  void SetSpeed(float speed) override;
  void TogglePlayerWindow() override;
  FormShowState FormState(RemoteForm form) const override;
  void ApplyFormToggle(RemoteForm form, FormToggle toggle) override;
  void ChooseMenuItem(MenuItemId item) override { menus_.Choose(static_cast<UINT>(item)); }

  HWND FormWindow(RemoteForm form) const;
  void RunMedia(MediaCommand command, bool from_keyboard);

  HWND main_form_;
  UserInterface& ui_;
  PlaybackHost& playback_;
  ControlMenus& menus_;
  Forms forms_;
  std::array<int, 10> hotkey_actions_{};
  HotkeyPoller hotkeys_;
  JoystickRemote joystick_;
  MediaPressFilter media_filter_;
  std::array<bool, kMediaKeys.size()> media_registered_{};
  bool media_keys_on_ = false;
};

}  // namespace melodeck::shell
