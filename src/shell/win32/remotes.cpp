/*
 * Turns keyboard, media key and joystick input into remote actions that end in RunAction.
 * Number-pad hotkeys are polled, while media keys arrive as WM_HOTKEY or app commands and meet in
 * RunMedia, where one press filter decides which of them count. Joystick moves arrive as window
 * messages once SetUpJoystick has run. Hotkey registrations and joystick captures belong to the
 * main form's window, so they have to be given back while it exists. The remaining methods read or
 * change volume, speed and the state of the player's windows.
 */
#include "shell/win32/remotes.h"

#include <mmsystem.h>

#include "settings/settings_store.h"
#include "skin/win32/skin_window.h"

namespace melodeck::shell {
namespace {

// WM_HOTKEY ids of the media keys: base + their place in kMediaKeys.
constexpr int kMediaHotkeyBase = 0x4D00;
constexpr UINT kJoystickPollPeriod = 200;  // ms
// These constants go to RegisterHotKey as they are, so they must equal the Windows key codes.
static_assert(kMediaNextKey == VK_MEDIA_NEXT_TRACK && kMediaPreviousKey == VK_MEDIA_PREV_TRACK &&
              kMediaStopKey == VK_MEDIA_STOP && kMediaPlayPauseKey == VK_MEDIA_PLAY_PAUSE);

}  // namespace

// The keyboard as the system reports it now, whichever program has the focus.
class Remotes::SystemKeys final : public KeyState {
 public:
  bool ControlDown() const override { return Down(VK_CONTROL); }
  bool NumpadDown(int digit) const override { return Down(VK_NUMPAD0 + digit); }
  bool KeyDown(unsigned virtual_key) const override { return Down(static_cast<int>(virtual_key)); }
  // One call per key: the call itself takes the "pressed since" mark.
  KeyReading ReadControl() const override { return Read(VK_CONTROL); }
  KeyReading ReadNumpad(int digit) const override { return Read(VK_NUMPAD0 + digit); }

 private:
  // Each call also clears the key's "pressed since" mark, so asking Down first would hide a short
  // press from a later Read of the same key.
  static bool Down(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }
  // The top bit means held now; the lowest means pressed since the last call, which catches a tap
  // that began and ended between two polls.
  static KeyReading Read(int key) {
    const SHORT state = GetAsyncKeyState(key);
    return {(state & 0x8000) != 0, (state & 1) != 0};
  }
};

// Keeps nothing but the window, so a temporary port can capture a joystick and another release it
// later: the capture itself lives in winmm.
class Remotes::WinmmJoystick final : public JoystickPort {
 public:
  explicit WinmmJoystick(HWND window) : window_(window) {}
  // On failure the range is left as it was.
  bool ReadRange(unsigned joystick, JoystickRange* range) override {
    JOYCAPSA caps{};
    if (joyGetDevCapsA(joystick, &caps, sizeof(caps)) != JOYERR_NOERROR) return false;
    *range = {caps.wXmin, caps.wXmax, caps.wYmin, caps.wYmax};
    return true;
  }
  // TRUE asks for move messages only when the position has changed beyond the joystick's
  // threshold.
  void Capture(unsigned joystick) override { joySetCapture(window_, joystick, kJoystickPollPeriod, TRUE); }
  void Release(unsigned joystick) override { joyReleaseCapture(joystick); }

 private:
  HWND window_;
};

Remotes::Remotes(HWND main_form, UserInterface& ui, PlaybackHost& playback, ControlMenus& menus, Forms forms)
    : main_form_(main_form), ui_(ui), playback_(playback), menus_(menus), forms_(std::move(forms)) {
  for (int digit = 0; digit < 10; ++digit) hotkey_actions_[static_cast<size_t>(digit)] = ReadSetting(settings::kHotkey[digit]);
}

// Must run on the thread that registered the hotkeys, because Windows frees them only for that
// thread.
Remotes::~Remotes() {
  ReleaseJoystick();
  SetMediaKeys(false);
}

void Remotes::PollHotkeys() {
  hotkeys_.Poll(SystemKeys(), hotkey_actions_, [this](int action) { RunAction(action); });
}

// Other digits are ignored, and the change is not written to the settings here.
void Remotes::SetHotkeyAction(int digit, int action) {
  if (digit >= 0 && digit < 10) hotkey_actions_[static_cast<size_t>(digit)] = action;
}

// SetUp returns a value only when the stored setting has to change; otherwise nothing is written.
void Remotes::SetUpJoystick() {
  WinmmJoystick port(main_form_);
  if (std::optional<int> store_back = joystick_.SetUp(ReadSetting(settings::kUseJoystick), port))
    WriteSetting(settings::kUseJoystick, *store_back);
}

void Remotes::ReleaseJoystick() {
  WinmmJoystick port(main_form_);
  joystick_.Release(port);
}

void Remotes::JoystickMessage(UINT message, WPARAM, LPARAM lparam) {
  if (message != MM_JOY1MOVE && message != MM_JOY2MOVE) return;
  // The low word is x and the high word y: 0x80004000 gives x 16384 and y 32768.
  const auto position = static_cast<uint32_t>(lparam);
  if (std::optional<RemoteAction> action =
          joystick_.Move(message == MM_JOY2MOVE, static_cast<uint16_t>(position & 0xFFFF),
                         static_cast<uint16_t>(position >> 16))) {
    RunAction(static_cast<int>(*action));
  }
}

// Returns how many keys are held after the call, which is 0 when switching off. Switching on again
// tries only the keys not yet held, so it can pick up one that another program has since let go.
int Remotes::SetMediaKeys(bool on) {
  media_keys_on_ = on;
  int ours = 0;
  for (size_t i = 0; i < kMediaKeys.size(); ++i) {
    const int id = kMediaHotkeyBase + static_cast<int>(i);
    if (on && !media_registered_[i]) {
      // Fails when another program holds the key: it stays theirs.
      media_registered_[i] = RegisterHotKey(main_form_, id, MOD_NOREPEAT, kMediaKeys[i]) != FALSE;
      // Systems without the no-repeat flag: the press filter drops repeats anyway.
      if (!media_registered_[i] && GetLastError() != ERROR_HOTKEY_ALREADY_REGISTERED)
        media_registered_[i] = RegisterHotKey(main_form_, id, 0, kMediaKeys[i]) != FALSE;
    } else if (!on && media_registered_[i]) {
      UnregisterHotKey(main_form_, id);
      media_registered_[i] = false;
    }
    ours += media_registered_[i] ? 1 : 0;
  }
  return ours;
}

bool Remotes::MediaKeyRegistered(unsigned virtual_key) const {
  for (size_t i = 0; i < kMediaKeys.size(); ++i)
    if (kMediaKeys[i] == virtual_key) return media_registered_[i];
  return false;
}

// Id 0x4D02 gives index 2. The registered check also drops a WM_HOTKEY still queued when the keys
// were switched off.
bool Remotes::HotkeyMessage(WPARAM id) {
  const WPARAM index = id - kMediaHotkeyBase;
  if (id < kMediaHotkeyBase || index >= kMediaKeys.size() || !media_registered_[index]) return false;
  // Each key in kMediaKeys needs a command, as the optional is dereferenced unchecked.
  RunMedia(*MediaCommandOfKey(kMediaKeys[index]), true);
  return true;
}

// True means the command was taken, even if the press filter then drops it; false leaves it to the
// caller.
bool Remotes::AppCommand(LPARAM lparam) {
  std::optional<MediaCommand> command = MediaCommandOfAppCommand(GET_APPCOMMAND_LPARAM(lparam));
  if (!command) return false;
  const bool from_keyboard = GET_DEVICE_LPARAM(lparam) == FAPPCOMMAND_KEY;
  // With the media keys switched off, the keyboard's are the system's.
  if (from_keyboard && !media_keys_on_) return false;
  RunMedia(*command, from_keyboard);
  return true;
}

void Remotes::PollMediaKeys() { media_filter_.Poll(SystemKeys()); }

// The play state is read at the moment of the press, since the same command can call for a
// different action while a song plays.
void Remotes::RunMedia(MediaCommand command, bool from_keyboard) {
  if (!media_filter_.Accept(command, from_keyboard, SystemKeys())) return;
  if (std::optional<RemoteAction> action = ActionForMedia(command, playback_.IsPlaying()))
    RunAction(static_cast<int>(*action));
}

float Remotes::Volume() const { return *ui_.Engine().FloatVariable(pvVolume); }

float Remotes::Speed() const { return *ui_.Engine().FloatVariable(pvSpeed); }

void Remotes::SetVolume(float volume) {
  ui_.Engine().SetFloat(psVolume, volume);
  ui_.BroadcastCommand(true, "VOLUME", FloatBits(volume), 0);
}

void Remotes::SetSpeed(float speed) {
  ui_.Engine().SetFloat(psSpeed, speed);
  ui_.BroadcastCommand(true, "SPEED", FloatBits(speed), 0);
}

void Remotes::TogglePlayerWindow() {
  skin::SkinObject* main_window = ui_.MainWindow();
  if (!main_window) return;
  if (main_window->IsShown()) {
    main_window->MinimizeObject();
  } else {
    main_window->ShowObject();
  }
}

// The finder is asked on every call, so no handle is kept that could outlive its form; an unset
// finder counts as no window.
HWND Remotes::FormWindow(RemoteForm form) const {
  const std::function<HWND()>& find = form == RemoteForm::kMusicManager ? forms_.music_manager : forms_.configuration;
  return find ? find() : nullptr;
}

FormShowState Remotes::FormState(RemoteForm form) const {
  HWND window = FormWindow(form);
  // Visibility comes first because a hidden window can still be minimised or maximised.
  if (!window || !IsWindowVisible(window)) return FormShowState::kHidden;
  if (IsIconic(window)) return FormShowState::kMinimised;
  if (IsZoomed(window)) return FormShowState::kMaximised;
  return FormShowState::kNormal;
}

void Remotes::ApplyFormToggle(RemoteForm form, FormToggle toggle) {
  HWND window = FormWindow(form);
  if (!window) return;
  switch (toggle) {
    case FormToggle::kShow:
      // SW_SHOW leaves a minimised window minimised, which is why kRestore is a separate case.
      ShowWindow(window, SW_SHOW);
      SetForegroundWindow(window);
      break;
    case FormToggle::kRestore: ShowWindow(window, SW_RESTORE); break;
    case FormToggle::kHide: ShowWindow(window, SW_HIDE); break;
    case FormToggle::kNothing: break;
  }
}

}  // namespace melodeck::shell
