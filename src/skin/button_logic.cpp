/*
 * Turns mouse events on a skin button into an ordered list of actions without touching a window
 * itself. PressButton, MoveOverButton and ReleaseButton change the caller's ButtonState at once
 * and queue the outside effects, so the state already has its final values when the first action
 * is carried out. For push buttons the calls form a chain: the press captures the mouse, and the
 * release runs the command only if no move outside came between. The other three behaviours finish
 * their work in the press.
 */
#include "skin/button_logic.h"

#include "contract/player_contract.h"

namespace melodeck::skin {

namespace {

ButtonAction Simple(ButtonActionKind kind) { return ButtonAction{kind}; }

ButtonAction Show(int slot) {
  ButtonAction a{ButtonActionKind::ShowSlot};
  a.slot = slot;
  return a;
}

ButtonAction Broadcast(bool run, int state) {
  ButtonAction a{ButtonActionKind::Broadcast};
  a.run = run;
  a.state = state;
  return a;
}

// Commands that a double-state button runs itself instead of broadcasting.
bool RunsDirectly(Command c) {
  return c == Command::ShowAndHide || c == Command::TopState || c == Command::PopupState ||
         c == Command::DockingState;
}

// Window-menu buttons spring back up after opening the menu.
bool SpringsBack(Command c) {
  return c == Command::TopState || c == Command::PopupState || c == Command::DockingState;
}

}  // namespace

int SlotForState(int state) { return state >= 0 && state <= 2 ? state : 0; }

// Being held down wins over the light, and the light wins over the own slot. A Paused button with
// own slot 2 shows 1 while the engine is paused, but 2 if it is pressed at that moment.
int SlotForPlayerState(PlayerStateLight light, int engine_state, int own_slot, bool pressed) {
  if (pressed) return own_slot;
  const bool lit = (light == PlayerStateLight::Playing && engine_state == kStatePlaying) ||
                   (light == PlayerStateLight::Paused && engine_state == kStatePaused);
  return lit ? 1 : own_slot;
}

int SavedButtonState(int saved, int scripted) { return saved >= 0 && saved <= 2 ? saved : scripted; }

// Commands without a preset give nullopt and so match no stored number; EqLoadSetC matches only 2.
bool PressedAtStart(Command command, int current_preset) {
  const auto preset = EqualizerPresetOf(command);
  return preset && *preset == current_preset;
}

ButtonActions PressButton(ButtonState& b, int group_count) {
  ButtonActions actions;
  switch (b.behaviour) {
    case ButtonBehaviour::Push:
      actions.push_back(Simple(ButtonActionKind::CaptureMouse));
      b.pressed = true;
      b.slot = 1;
      actions.push_back(Show(1));
      break;
    case ButtonBehaviour::DoubleState:
      // Any state but 0 counts as on: a broadcast may have left 2 here.
      b.state = b.state == 0 ? 1 : 0;
      if (RunsDirectly(b.command)) {
        actions.push_back(Simple(ButtonActionKind::RunCommand));
      } else {
        actions.push_back(Broadcast(true, b.state));
      }
      // Cleared only after RunCommand is queued, so the state goes 0, 1, 0 within one press, and
      // both the slot shown and the state seen while the command runs are 0.
      if (SpringsBack(b.command)) b.state = 0;
      b.slot = SlotForState(b.state);
      actions.push_back(Show(b.slot));
      break;
    case ButtonBehaviour::TripleState:
      // Cycles 0, 1, 2, 0. A state outside that range, such as 5 or -1, also goes to 0, so it can
      // serve directly as the slot below.
      b.state = b.state >= 0 && b.state < 2 ? b.state + 1 : 0;
      actions.push_back(Broadcast(true, b.state));
      b.slot = b.state;
      actions.push_back(Show(b.slot));
      break;
    case ButtonBehaviour::Group:
      // Pressing the member that is already on returns an empty list, without even a repaint.
      if (b.state == 1) break;
      b.state = 1;
      b.slot = 1;
      // The members are dealt with before this button's own command. With three entries and a
      // command other than ShowAndHide the list is BroadcastMember 0, 1, 2, then Broadcast with
      // state 1, then ShowSlot 1.
      for (int i = 0; i < group_count; ++i) {
        ButtonAction a{b.command == Command::ShowAndHide ? ButtonActionKind::ReleaseMember
                                                         : ButtonActionKind::BroadcastMember};
        a.run = a.kind == ButtonActionKind::BroadcastMember;
        a.member = i;
        actions.push_back(a);
      }
      if (b.command == Command::ShowAndHide) {
        actions.push_back(Simple(ButtonActionKind::RunCommand));
      } else {
        actions.push_back(Broadcast(true, 1));
      }
      actions.push_back(Show(1));
      break;
  }
  return actions;
}

ButtonActions MoveOverButton(ButtonState& b, bool inside) {
  ButtonActions actions;
  if (b.behaviour != ButtonBehaviour::Push || inside) return actions;
  actions.push_back(Simple(ButtonActionKind::ReleaseCapture));
  // Clearing this cancels the click: coming back inside does not set it again, so the release that
  // follows runs no command.
  b.pressed = false;
  b.slot = 0;
  actions.push_back(Show(0));
  return actions;
}

ButtonActions ReleaseButton(ButtonState& b) {
  ButtonActions actions;
  // Clicks queued while this one was handled are dropped; a popup purges
  // after its menu has closed instead.
  if (b.command != Command::Popup) actions.push_back(Simple(ButtonActionKind::PurgeMouseMessages));
  if (b.behaviour != ButtonBehaviour::Push) return actions;
  actions.push_back(Simple(ButtonActionKind::ReleaseCapture));
  if (b.pressed) {
    actions.push_back(Simple(ButtonActionKind::RunCommand));
    // Here run is false, unlike in PressButton, because the RunCommand queued just before already
    // does the work.
    actions.push_back(Broadcast(false, b.state));
    if (b.command == Command::Popup) actions.push_back(Simple(ButtonActionKind::PurgeMouseMessages));
  }
  b.pressed = false;
  b.slot = 0;
  actions.push_back(Show(0));
  return actions;
}

}  // namespace melodeck::skin
