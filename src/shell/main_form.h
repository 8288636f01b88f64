// The main form: the start-up screen, then the hidden owner of the interface,
// the 50 ms pump and the popup menus, and the window that receives a command
// line from a second start of the player.
#pragma once

#include <memory>
#include <string>

#include "core/user_interface.h"
#include "forms/splash_picture.h"
#include "forms/timer.h"
#include "forms/window.h"
#include "shell/control_menus.h"
#include "shell/win32/remotes.h"
#include "shell/shell_parts.h"

namespace melodeck::shell {

inline constexpr const char* kMainFormClass = "TFormMain";

// Hands a command line to a main form, this run's or a running copy's: its
// caption becomes the line, then the command-line message is posted.
void HandCommandLineTo(HWND main_form, const std::string& command_line);

// Movement and buttons of joysticks 1 and 2, which go to the remote controls.
bool IsJoystickMessage(UINT message);

class MainForm final : public forms::Window, public StartupScreen {
 public:
  static constexpr UINT kPumpInterval = 50;  // ms
  static constexpr int kTicksPerCheck = 19;  // position and end of song every 950 ms of play

  // Reads SplashScreen; with the start-up screen on, loads splash.bmp from the
  // program directory and shows itself. Check Failed() afterwards.
  MainForm(HWND owner, const ShellParts& parts);
  ~MainForm() override;

  // The start-up picture could not be read; the text says why.
  bool Failed() const { return !failure_.empty(); }
  const std::string& FailureText() const { return failure_; }

  void ShowStartupText(const std::string& text) override;
  bool StartupScreenShown() const { return startup_screen_shown_ != 0; }

  // The last start-up step, once the Music Manager and the Configuration
  // window exist: builds the interface and its playback, starts the pump and
  // loads the first song. On failure returns false with the failure to show;
  // nothing has been built.
  bool StartInterface(InterfaceFailure* failure);

  // Skins applied again: Keep Down taken back, the interface shut down and a
  // new one built on the same owner window from the stored settings and skins,
  // the current song carried over; menus, playback and remote controls move to
  // the new interface (the hot-key table, the joystick and the media keys as
  // they were), Keep Down goes on again when it was on, and the song is loaded
  // and stopped. When the new interface cannot be built the user is told and
  // the player goes on without skin windows; returns false then.
  bool RebuildInterface();

  void SetMusicManager(MusicManagerPart* music_manager) { music_manager_ = music_manager; }
  void SetConfiguration(ConfigurationPart* configuration) { configuration_ = configuration; }
  // Made by the parts' make_playback when the interface is built.
  void AttachPlayback(std::shared_ptr<PlaybackHost> playback) { playback_ = std::move(playback); }

  UserInterface* Interface() const { return interface_.get(); }
  // The system, sound control, song control and window menus (not made when Failed()).
  ControlMenus& Menus() const { return *menus_; }
  PlaybackHost* Playback() const { return playback_.get(); }
  int PumpTicks() const { return pump_ticks_; }
  // Hot keys, joystick and media keys; made with the interface's playback, so
  // null before StartInterface and without playback.
  Remotes* RemoteControls() const { return remotes_.get(); }
  // PL\UseHotkey as the Configuration window switches it.
  void SetLiveHotkeys(bool on) { live_hotkeys_ = on; }
  bool LiveHotkeys() const { return live_hotkeys_; }

  // Handlers, public so the pump and the hand-over can be driven directly.
  void PumpTimer();
  void CommandLineReceived();
  // Stops the pump and tears the interface down; runs once, also from the destructor.
  void FormDestroy();

 private:
  // The parts that act on the interface, made for the one in interface_ and
  // dropped before it goes.
  void AttachInterface();
  void DetachInterface();
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  void FormPaint();
  std::string Caption() const;

  const ShellParts& parts_;
  std::unique_ptr<UserInterface> interface_;
  std::shared_ptr<PlaybackHost> playback_;
  MusicManagerPart* music_manager_ = nullptr;
  ConfigurationPart* configuration_ = nullptr;
  int startup_screen_shown_ = 0;
  bool live_hotkeys_ = false;
  int pump_ticks_ = 0;
  bool destroyed_ = false;
  std::string label_text_ = "WELCOME TO CANTAVOX";
  std::string failure_;
  forms::SplashPicture splash_;
  std::unique_ptr<forms::Timer> pump_;
  std::unique_ptr<ControlMenus> menus_;
  std::unique_ptr<Remotes> remotes_;
};

}  // namespace melodeck::shell
