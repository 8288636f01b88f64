/*
 * Turns mouse input and broadcasts into the actions of a skin button. A press, release or move
 * copies the live fields into a ButtonState, lets the portable logic change that copy and return a
 * list of actions, writes the copy back and then carries the list out. Running the command acts on
 * other skin objects or hands it to the host, and it reads the state stored beforehand, so the
 * state has to be set first. Build restores a saved state, and SaveState writes it back once.
 */
#include "skin/win32/skin_button.h"

#include <windowsx.h>

#include "settings/settings_table.h"
#include "skin/geometry.h"
#include "skin/win32/skin_equalizer.h"
#include "skin/win32/skin_host.h"
#include "skin/win32/skin_lyric_view.h"
#include "skin/win32/skin_playlist_view.h"
#include "skin/win32/skin_set.h"
#include "skin/win32/skin_window.h"

namespace melodeck::skin {

SkinButton::SkinButton(SkinSet& set, std::string name, SkinObject* parent)
    : SkinObject(set, ObjectKind::Button, std::move(name), parent) {}

// Does nothing more when the state was saved already; otherwise the host must still be alive here.
SkinButton::~SkinButton() { SaveState(); }

void SkinButton::Build(const ObjectBlock& block) {
  common_.draw_type = DrawType::Bitmap;
  CreateObjectWindow();
  RunCommonScan(block, this, common_, *this);
  ScanButton(block, button_, common_);
  SetCommand(0, button_.state);

  const Command c = command();
  // The script's state is handed over as the fallback. A saved state replaces it before the
  // command runs, because the command reads it.
  if (const char* setting = SavedStateSetting(c)) {
    const int state = SavedButtonState(host().ReadIntSetting(setting, button_.state), button_.state);
    SetCommand(value(), state);
    SetStateSlot(SlotForState(state));
    RunButtonCommand();  // the program and the engine follow the button
  }
  // The preset is tested for having a value, so preset 0 counts too. Press takes the same path as
  // a click.
  if (EqualizerPresetOf(c) && PressedAtStart(c, host().ReadIntSetting(settings::kEQCurrentSet.name, settings::kEQCurrentSet.default_value))) Press();
  if (common_.popup.empty()) {
    if (const char* popup = DefaultButtonPopup(c)) common_.popup = popup;
  }
  if (button_.lit_when != PlayerStateLight::None && window()) ShowPlayerState(state_slot());
  if (visible_) ShowObject();
}

void SkinButton::ShowPlayerState(int own_slot) {
  const int slot = SlotForPlayerState(button_.lit_when, host().EngineInt(pvState), own_slot, pressed_);
  if (slot == state_slot()) return;
  SetStateSlot(slot);
  PaintObject(true);
}

void SkinButton::FollowPlayerState() {
  if (button_.lit_when == PlayerStateLight::None || !window()) return;
  // The current slot may be the lit one, so an unpressed button starts again from its command
  // state; otherwise the light could hold itself on.
  ShowPlayerState(pressed_ ? state_slot() : SlotForState(command_state()));
}

void SkinButton::SaveState() {
  if (saved_) return;
  // The first call decides: state changes after it are not written.
  saved_ = true;
  if (const char* setting = SavedStateSetting(command())) host().WriteIntSetting(setting, command_state());
}

ButtonState SkinButton::LogicState() const {
  ButtonState s;
  s.behaviour = button_.behaviour;
  s.command = command();
  s.state = command_state();
  s.pressed = pressed_;
  s.slot = state_slot();
  return s;
}

// Takes back state and pressed alone. The value stays, and a new slot arrives as a ShowSlot action
// instead.
void SkinButton::TakeLogicState(const ButtonState& s) {
  SetCommand(value(), s.state);
  pressed_ = s.pressed;
  SetPopupOpen(s.pressed);  // a pressed push button ignores right clicks
}

void SkinButton::Press() {
  ButtonState s = LogicState();
  ButtonActions actions = PressButton(s, button_.group_count);
  // The new state must be in place before Carry, since a RunCommand action reads command_state().
  TakeLogicState(s);
  Carry(actions);
}

void SkinButton::Carry(const ButtonActions& actions) {
  for (const ButtonAction& a : actions) {
    switch (a.kind) {
      case ButtonActionKind::CaptureMouse:
        SetCapture(window());
        break;
      case ButtonActionKind::ReleaseCapture:
        // Another window may hold the capture by now, and an unconditional release would take it
        // away from that one.
        if (GetCapture() == window()) ReleaseCapture();
        break;
      case ButtonActionKind::PurgeMouseMessages:
        PurgeMouseMessages();
        break;
      case ButtonActionKind::RunCommand:
        RunButtonCommand();
        break;
      case ButtonActionKind::Broadcast:
        set().BroadcastCommand(a.run, function(), value(), a.state);
        break;
      case ButtonActionKind::BroadcastMember:
      case ButtonActionKind::ReleaseMember: {
        if (a.member < 0 || a.member >= button_.group_count) break;
        SkinObject* member = ResolveTarget(button_.group[a.member], members_[a.member]);
        // A button listed in its own group must not release itself.
        if (!member || member == this) break;
        // The broadcast goes out under the member's function name with value and state 0, while a
        // release changes this one object and keeps its value.
        if (a.kind == ButtonActionKind::BroadcastMember) {
          set().BroadcastCommand(true, member->function(), 0, 0);
        } else {
          // State 0 is stored before the member's command runs: a ShowAndHide member then hides
          // its target, and an EqLoadSetA member loads nothing.
          member->SetCommand(member->value(), 0);
          member->SetStateSlot(0);
          member->PaintObject(true);
          // Only buttons carry a command of their own to run.
          if (member->kind() == ObjectKind::Button) static_cast<SkinButton*>(member)->RunButtonCommand();
        }
        break;
      }
      case ButtonActionKind::ShowSlot:
        SetStateSlot(a.slot);
        PaintObject(true);
        // The player's state has the last word on the slot; it paints again only if it picks a
        // different one.
        if (button_.lit_when != PlayerStateLight::None) ShowPlayerState(a.slot);
        break;
    }
  }
}

void SkinButton::RunButtonCommand() {
  const Command c = command();
  if (IsStateCommand(c)) SetStateSlot(SlotForState(command_state()));
  switch (c) {
    case Command::Show:
      if (SkinObject* target = Target()) target->ShowObject();
      break;
    case Command::Hide:
      if (SkinObject* target = Target()) {
        // Hiding the main window ends the program, as Close does below.
        if (target == set().main_window()) {
          host().Quit();
        } else {
          target->HideObject();
        }
      }
      break;
    case Command::ShowAndHide:
      if (SkinObject* target = Target()) {
        if (command_state() == 1) {
          target->ShowObject();
        } else {
          target->HideObject();
        }
      }
      break;
    case Command::Minimize:
      if (parent()) parent()->MinimizeObject();
      break;
    case Command::Close:
      if (parent()) {
        if (parent() == set().main_window()) {
          host().Quit();
        } else {
          parent()->HideObject();
        }
      }
      break;
    case Command::EqLoadSetA:
    case Command::EqLoadSetB:
    case Command::EqLoadSetC:
    case Command::EqLoadSetD:
      if (command_state() != 0) {
        const int preset = EqualizerPresetOf(c).value_or(0);
        ForEachEqualizer([preset](SkinEqualizer& e) { e.LoadPreset(preset); });
      }
      break;
    case Command::EqReset:
      ForEachEqualizer([](SkinEqualizer& e) {
        e.ResetPreset();
        e.PaintObject(true);
      });
      break;
    case Command::LyricPageDown:
    case Command::LyricPageUp:
    case Command::LyricDown:
    case Command::LyricUp:
      // The target can be an object of another kind, so the kind is checked before the cast.
      if (SkinObject* target = Target(); target && target->kind() == ObjectKind::Lyric) {
        static_cast<SkinLyricView*>(target)->RunCommand(c);
      }
      break;
    case Command::PlaylistPageDown:
    case Command::PlaylistPageUp:
    case Command::PlaylistDown:
    case Command::PlaylistUp:
    case Command::PlaylistMoveDown:
    case Command::PlaylistMoveUp:
    case Command::PlaylistMovePageDown:
    case Command::PlaylistMovePageUp:
      if (SkinObject* target = Target(); target && target->kind() == ObjectKind::Playlist) {
        static_cast<SkinPlaylistView*>(target)->RunCommand(c);
      }
      break;
    // Without this case an empty command would fall through to the host.
    case Command::None:
      break;
    default:
      host().RunCommand(*this, c);
      break;
  }
}

void SkinButton::ForEachEqualizer(const std::function<void(SkinEqualizer&)>& action) {
  for (std::size_t i = 0; i < set().count(); ++i) {
    SkinObject* o = set().at(i);
    if (o->kind() == ObjectKind::Equalizer) action(*static_cast<SkinEqualizer*>(o));
  }
}

void SkinButton::ReceiveBroadcast(bool run, uint32_t new_value, int state) {
  // Stored before the run, which reads it, and painted last, because the run may change the slot.
  SetCommand(new_value, state);
  if (run) RunButtonCommand();
  PaintObject(true);
}

LRESULT SkinButton::OnMouseMove(const forms::Message& m) {
  RECT client{};
  GetClientRect(window(), &client);
  // The signed macros matter while the mouse is captured: 3 pixels left of the button is -3, which
  // LOWORD would read as 65533.
  const POINT p{GET_X_LPARAM(m.lparam), GET_Y_LPARAM(m.lparam)};
  ButtonState s = LogicState();
  ButtonActions actions = MoveOverButton(s, PtInRect(&client, p) != 0);
  // The changed copy is dropped here, so the button keeps its old state.
  if (actions.empty()) return DefaultHandler(m);
  TakeLogicState(s);
  Carry(actions);
  return 0;
}

LRESULT SkinButton::OnLeftButtonDown(const forms::Message&) {
  Press();
  return 0;
}

// Windows sends this message in place of the second button-down, so a quick second click has to
// press as well.
LRESULT SkinButton::OnLeftButtonDoubleClick(const forms::Message&) {
  Press();
  return 0;
}

LRESULT SkinButton::OnLeftButtonUp(const forms::Message&) {
  ButtonState s = LogicState();
  ButtonActions actions = ReleaseButton(s);
  TakeLogicState(s);
  Carry(actions);
  return 0;
}

}  // namespace melodeck::skin
