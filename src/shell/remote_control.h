// The remote controls without Win32: the 17 actions the numeric keypad, the
// joystick and the media keys run, the Ctrl+numpad latches, the joystick's
// zones and centre rule, and which media command runs what. Key state, the
// joystick driver and the player are reached through the interfaces below.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "shell/control_menu_logic.h"

namespace melodeck::shell {

// The stored numbers of PL\Hotkey0 ... Hotkey9, in the Configuration window's list order.
enum class RemoteAction : int {
  kPlay = 0,
  kStop,
  kNextSong,
  kPrevSong,
  kKeepDown,
  kVolumeUp,
  kVolumeDown,
  kSpeedUp,
  kSpeedDown,
  kPlayer,
  kMusicManager,
  kConfiguration,
  kEqualizer,
  kTechnoEnhancer,
  kCrystalizer,
  kWideStereo,
  kVocalReducer,
};
inline constexpr int kRemoteActionCount = 17;
// "Play", "Stop", ... "VR on/off"; null outside 0 ... 16.
const char* RemoteActionCaption(int action);

inline constexpr float kMaxRemoteVolume = 100;  // the volume sliders' top
inline constexpr float kMaxRemoteSpeed = 300;
inline constexpr float kMinRemoteSpeed = 10;  // the speed slider's floor

enum class FormShowState { kHidden, kMinimised, kNormal, kMaximised };
enum class FormToggle { kShow, kRestore, kHide, kNothing };
// The Music Manager and Configuration actions: a minimised window comes back,
// a normal one hides, a maximised one stays, a hidden one shows.
FormToggle ToggleFor(FormShowState state);

enum class RemoteForm { kMusicManager, kConfiguration };

// What the actions reach in the running player.
class RemoteActionHost {
 public:
  virtual void Play() = 0;  // the toggle: a playing song pauses
  virtual void Stop() = 0;
  virtual void NextSong() = 0;
  virtual void PrevSong() = 0;
  virtual void ToggleKeepDown() = 0;
  virtual float Volume() const = 0;  // pvVolume
  virtual float Speed() const = 0;   // pvSpeed
  // psVolume / psSpeed and the broadcast of VOLUME / SPEED.
  virtual void SetVolume(float volume) = 0;
  virtual void SetSpeed(float speed) = 0;
  // The main window: minimised when shown, shown otherwise.
  virtual void TogglePlayerWindow() = 0;
  virtual FormShowState FormState(RemoteForm form) const = 0;
  virtual void ApplyFormToggle(RemoteForm form, FormToggle toggle) = 0;
  // As the sound control menu's item (EQ, TE, CR, WS, VR).
  virtual void ChooseMenuItem(MenuItemId item) = 0;

 protected:
  ~RemoteActionHost() = default;
};

// Runs one action; any number outside 0 ... 16 does nothing.
void RunRemoteAction(int action, RemoteActionHost& host);

// One look at a key: held now, and whether it went down since the previous look.
struct KeyReading {
  bool down = false;
  bool pressed_since_last_look = false;
};

// The keyboard as the hot-key poll sees it, system-wide.
class KeyState {
 public:
  virtual bool ControlDown() const = 0;  // either Ctrl key
  virtual bool NumpadDown(int digit) const = 0;
  virtual bool KeyDown(unsigned virtual_key) const = 0;
  // Where the system keeps a key's presses between looks; each look takes them.
  virtual KeyReading ReadControl() const { return {ControlDown(), false}; }
  virtual KeyReading ReadNumpad(int digit) const { return {NumpadDown(digit), false}; }

 protected:
  ~KeyState() = default;
};

// Ctrl + numpad 0 ... 9, polled on every pump tick: each press runs its key's
// action once; holding does not repeat. A key let go while Ctrl is up is
// ready again, so the next press with Ctrl counts. A tap pressed and let go
// between two polls counts once, when Ctrl is held or was pressed with it.
class HotkeyPoller {
 public:
  // Calls run(action) for each key pressed since the last poll, in key order.
  template <typename Run>
  void Poll(const KeyState& keys, const std::array<int, 10>& actions, Run&& run) {
    const KeyReading control_key = keys.ReadControl();
    const bool control = control_key.down;
    const bool control_in_tap = control || control_key.pressed_since_last_look;
    for (int digit = 0; digit < 10; ++digit) {
      const KeyReading key = keys.ReadNumpad(digit);
      const bool down = key.down;
      if (!down) {
        // A held key's repeats leave presses behind too: only a key that was
        // up at the last poll can have been tapped.
        if (key.pressed_since_last_look && !latched_[digit] && control_in_tap) run(actions[digit]);
        latched_[digit] = false;
      } else if (control && !latched_[digit]) {
        latched_[digit] = true;
        run(actions[digit]);
      }
    }
  }
  bool Latched(int digit) const { return latched_[digit]; }

 private:
  std::array<bool, 10> latched_{};
};

// A joystick's reported range (the capability record's minimum and maximum).
struct JoystickRange {
  uint32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

// The joystick driver: capabilities and capture of joystick 0 or 1.
class JoystickPort {
 public:
  virtual bool ReadRange(unsigned joystick, JoystickRange* range) = 0;
  // Messages to the main form every 200 ms, changes only.
  virtual void Capture(unsigned joystick) = 0;
  virtual void Release(unsigned joystick) = 0;

 protected:
  ~JoystickPort() = default;
};

// The joystick remote: push the stick to a side, let it come back to the
// centre, and the side's action runs (left: previous, right: next, up: stop,
// down: play).
class JoystickRemote {
 public:
  // From PL\UseJoystick: 0 off, 1 first joystick, 2 second. Any other value
  // leaves it off and returns the 0 to store back.
  std::optional<int> SetUp(int use_joystick, JoystickPort& port);
  void Release(JoystickPort& port);
  int Mode() const { return mode_; }

  // A movement message of joystick 1 (`second` false) or 2; returns the action
  // to run, if any.
  std::optional<RemoteAction> Move(bool second, uint16_t x, uint16_t y);

 private:
  int mode_ = 0;
  unsigned number_ = 0;
  JoystickRange range_{};
  int pending_ = 0;  // 0 none, 1 left, 2 right, 3 up, 4 down
};

// The media keys and the application commands of keyboards, mice and remotes.
enum class MediaCommand { kPlayPause, kPlay, kPause, kStop, kNext, kPrevious };

inline constexpr unsigned kMediaNextKey = 0xB0;       // VK_MEDIA_NEXT_TRACK
inline constexpr unsigned kMediaPreviousKey = 0xB1;   // VK_MEDIA_PREV_TRACK
inline constexpr unsigned kMediaStopKey = 0xB2;       // VK_MEDIA_STOP
inline constexpr unsigned kMediaPlayPauseKey = 0xB3;  // VK_MEDIA_PLAY_PAUSE
inline constexpr std::array<unsigned, 4> kMediaKeys = {kMediaPlayPauseKey, kMediaStopKey, kMediaNextKey,
                                                       kMediaPreviousKey};

std::optional<MediaCommand> MediaCommandOfKey(unsigned virtual_key);
// APPCOMMAND_MEDIA_*; nullopt for the commands that stay the system's (volume ...).
std::optional<MediaCommand> MediaCommandOfAppCommand(int app_command);
// The key that sends a command; 0 for play and pause alone, which no key sends.
unsigned MediaKeyOf(MediaCommand command);

// The action a command runs: play and pause alone only when they change the
// state (the Play action toggles).
std::optional<RemoteAction> ActionForMedia(MediaCommand command, bool playing);

// One press, one action: a command that comes from a held key again (key
// repeat) is dropped until the key has been seen up.
class MediaPressFilter {
 public:
  bool Accept(MediaCommand command, bool from_keyboard, const KeyState& keys);
  // On every pump tick: a held key that is up again is forgotten.
  void Poll(const KeyState& keys);

 private:
  std::optional<MediaCommand> held_;
};

}  // namespace melodeck::shell
