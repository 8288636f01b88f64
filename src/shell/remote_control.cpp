/*
 * Turns joystick movement, media keys and application commands into one shared set of action
 * numbers and runs an action through the host interface. Media input becomes a MediaCommand first
 * and then, depending on whether a song plays, a RemoteAction; the joystick yields a RemoteAction
 * directly. RunRemoteAction takes the plain number and reaches the player through its host alone.
 * State between calls lives in the joystick remote, which needs SetUp before Move can answer, and
 * in the press filter, which must see the key state again to forget a released key.
 */
#include "shell/remote_control.h"

#include <algorithm>
#include <utility>

namespace melodeck::shell {

const char* RemoteActionCaption(int action) {
  // The action number is the index, so the order here must follow RemoteAction: 9 gives "Player",
  // 16 gives "VR on/off".
  static constexpr const char* kCaptions[kRemoteActionCount] = {
      "Play",   "Stop",         "Next Song",     "Prev. Song", "Keep Down", "Volume 10+",
      "Volume 10-", "Speed 1+", "Speed 1-",      "Player",     "MusicManager", "Configuration",
      "EQ on/off", "TE on/off", "CR on/off",     "WS on/off",  "VR on/off"};
  return action >= 0 && action < kRemoteActionCount ? kCaptions[action] : nullptr;
}

FormToggle ToggleFor(FormShowState state) {
  switch (state) {
    case FormShowState::kHidden: return FormToggle::kShow;
    case FormShowState::kMinimised: return FormToggle::kRestore;
    case FormShowState::kNormal: return FormToggle::kHide;
    case FormShowState::kMaximised: return FormToggle::kNothing;
  }
  return FormToggle::kNothing;
}

void RunRemoteAction(int action, RemoteActionHost& host) {
  auto toggle_form = [&host](RemoteForm form) { host.ApplyFormToggle(form, ToggleFor(host.FormState(form))); };
  // The enum has int as its fixed underlying type, so casting an unlisted number such as 17 is
  // well defined and ends in the default branch.
  switch (static_cast<RemoteAction>(action)) {
    case RemoteAction::kPlay: host.Play(); break;
    case RemoteAction::kStop: host.Stop(); break;
    case RemoteAction::kNextSong: host.NextSong(); break;
    case RemoteAction::kPrevSong: host.PrevSong(); break;
    case RemoteAction::kKeepDown: host.ToggleKeepDown(); break;
    // The step is clamped at the top: from 95 the sum 105 becomes 100. The step down stops at 0 in
    // the same way, so 4 gives 0 and not -6.
    case RemoteAction::kVolumeUp: host.SetVolume(std::min(host.Volume() + 10, kMaxRemoteVolume)); break;
    case RemoteAction::kVolumeDown: host.SetVolume(std::max(host.Volume() - 10, 0.0f)); break;
    case RemoteAction::kSpeedUp: host.SetSpeed(std::min(host.Speed() + 1, kMaxRemoteSpeed)); break;
    case RemoteAction::kSpeedDown: host.SetSpeed(std::max(host.Speed() - 1, kMinRemoteSpeed)); break;
    case RemoteAction::kPlayer: host.TogglePlayerWindow(); break;
    case RemoteAction::kMusicManager: toggle_form(RemoteForm::kMusicManager); break;
    case RemoteAction::kConfiguration: toggle_form(RemoteForm::kConfiguration); break;
    case RemoteAction::kEqualizer: host.ChooseMenuItem(MenuItemId::ControlEQ); break;
    case RemoteAction::kTechnoEnhancer: host.ChooseMenuItem(MenuItemId::ControlTE); break;
    case RemoteAction::kCrystalizer: host.ChooseMenuItem(MenuItemId::ControlCR); break;
    case RemoteAction::kWideStereo: host.ChooseMenuItem(MenuItemId::ControlWS); break;
    case RemoteAction::kVocalReducer: host.ChooseMenuItem(MenuItemId::ControlVR); break;
    default: break;
  }
}

std::optional<int> JoystickRemote::SetUp(int use_joystick, JoystickPort& port) {
  if (use_joystick == 0) return std::nullopt;
  if (use_joystick != 1 && use_joystick != 2) {
    // With the mode at 0 Move ignores every message. A setting of 3, for example, ends here, and
    // the caller gets 0 to store.
    mode_ = 0;
    return 0;
  }
  mode_ = use_joystick;
  // The port counts joysticks from 0 and the setting from 1, so setting 2 captures joystick 1.
  number_ = static_cast<unsigned>(use_joystick - 1);
  range_ = {};
  pending_ = 0;
  // A joystick that is missing reports nothing; its messages never come.
  port.ReadRange(number_, &range_);
  port.Capture(number_);
  return std::nullopt;
}

void JoystickRemote::Release(JoystickPort& port) {
  // The mode tells whether a joystick is held, so a second Release does not reach the port. A side
  // still pending is cleared by the next SetUp.
  if (mode_ != 0) port.Release(number_);
  mode_ = 0;
  number_ = 0;
  range_ = {};
}

std::optional<RemoteAction> JoystickRemote::Move(bool second, uint16_t x16, uint16_t y16) {
  // Mode 1 takes messages with `second` false, mode 2 those with `second` true; the rest are
  // dropped.
  if (mode_ == 0 || (mode_ == 1) == second) return std::nullopt;
  // 64-bit sums: a driver's range may reach the top of 32 bits.
  const uint64_t x = x16, y = y16;
  const uint64_t xmin = range_.xmin, xmax = range_.xmax, ymin = range_.ymin, ymax = range_.ymax;
  const uint32_t width = range_.xmax - range_.xmin, height = range_.ymax - range_.ymin;
  // For a range of 0 to 65535 a third is 21845, a sixth 10922 and a half 32767. Left is then x up
  // to 21845, right is x from 43690, and the centre lies strictly between 21845 and 43689.
  const uint64_t third_x = width / 3, third_y = height / 3;
  const uint64_t sixth_x = width / 6, sixth_y = height / 6;
  const uint64_t half_x = width / 2, half_y = height / 2;
  // x is tested before y, so a push into a corner counts as left or right. A later side replaces
  // an earlier one, and a position in no side zone keeps what is pending.
  if (xmin <= x && x <= xmin + third_x) {
    pending_ = 1;
  } else if (xmin + 2 * third_x <= x && x <= xmax) {
    pending_ = 2;
  } else if (ymin <= y && y <= ymin + third_y) {
    pending_ = 3;
  } else if (ymin + 2 * third_y <= y && y <= ymax) {
    pending_ = 4;
  }
  // Both axes must be central. The strict comparisons leave no centre when the range is all zero,
  // so no action can come from it.
  const bool centre = xmin + half_x - sixth_x < x && x < xmin + half_x + sixth_x &&
                      ymin + half_y - sixth_y < y && y < ymin + half_y + sixth_y;
  if (!centre) return std::nullopt;
  // Taking the side and clearing it together makes one push run one action, however many messages
  // arrive from the centre.
  const int pending = std::exchange(pending_, 0);
  switch (pending) {
    case 1: return RemoteAction::kPrevSong;
    case 2: return RemoteAction::kNextSong;
    case 3: return RemoteAction::kStop;
    case 4: return RemoteAction::kPlay;
    default: return std::nullopt;
  }
}

std::optional<MediaCommand> MediaCommandOfKey(unsigned virtual_key) {
  switch (virtual_key) {
    case kMediaPlayPauseKey: return MediaCommand::kPlayPause;
    case kMediaStopKey: return MediaCommand::kStop;
    case kMediaNextKey: return MediaCommand::kNext;
    case kMediaPreviousKey: return MediaCommand::kPrevious;
    default: return std::nullopt;
  }
}

std::optional<MediaCommand> MediaCommandOfAppCommand(int app_command) {
  switch (app_command) {
    case 11: return MediaCommand::kNext;       // APPCOMMAND_MEDIA_NEXTTRACK
    case 12: return MediaCommand::kPrevious;   // APPCOMMAND_MEDIA_PREVIOUSTRACK
    case 13: return MediaCommand::kStop;       // APPCOMMAND_MEDIA_STOP
    case 14: return MediaCommand::kPlayPause;  // APPCOMMAND_MEDIA_PLAY_PAUSE
    case 46: return MediaCommand::kPlay;       // APPCOMMAND_MEDIA_PLAY
    case 47: return MediaCommand::kPause;      // APPCOMMAND_MEDIA_PAUSE
    default: return std::nullopt;
  }
}

unsigned MediaKeyOf(MediaCommand command) {
  switch (command) {
    case MediaCommand::kPlayPause: return kMediaPlayPauseKey;
    case MediaCommand::kStop: return kMediaStopKey;
    case MediaCommand::kNext: return kMediaNextKey;
    case MediaCommand::kPrevious: return kMediaPreviousKey;
    // Accept reads 0 as "no key to watch".
    default: return 0;
  }
}

std::optional<RemoteAction> ActionForMedia(MediaCommand command, bool playing) {
  switch (command) {
    case MediaCommand::kPlayPause: return RemoteAction::kPlay;
    // The explicit optional gives both branches of the conditional a common type.
    case MediaCommand::kPlay: return playing ? std::nullopt : std::optional(RemoteAction::kPlay);
    case MediaCommand::kPause: return playing ? std::optional(RemoteAction::kPlay) : std::nullopt;
    case MediaCommand::kStop: return RemoteAction::kStop;
    case MediaCommand::kNext: return RemoteAction::kNextSong;
    case MediaCommand::kPrevious: return RemoteAction::kPrevSong;
  }
  return std::nullopt;
}

bool MediaPressFilter::Accept(MediaCommand command, bool from_keyboard, const KeyState& keys) {
  // Released keys are forgotten before the comparison; otherwise a second quick press, already let
  // go by now, would be dropped as a repeat.
  Poll(keys);
  if (!from_keyboard) return true;
  if (held_ == command) return false;
  const unsigned key = MediaKeyOf(command);
  // The command is remembered only while its key is really down, so a key already released cannot
  // block the next press.
  held_ = key && keys.KeyDown(key) ? std::optional(command) : std::nullopt;
  return true;
}

void MediaPressFilter::Poll(const KeyState& keys) {
  if (held_ && !keys.KeyDown(MediaKeyOf(*held_))) held_.reset();
}

}  // namespace melodeck::shell
