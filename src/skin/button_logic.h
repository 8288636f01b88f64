// The state logic of skin buttons: what a press, a mouse move and a release
// do for each of the four behaviours. The Win32 button carries out the
// returned actions in order; it resolves group members itself and skips
// members that are unresolved or the button itself.
#pragma once

#include <vector>

#include "skin/commands.h"
#include "skin/skin_types.h"

namespace melodeck::skin {

struct ButtonState {
  ButtonBehaviour behaviour = ButtonBehaviour::Push;
  Command command = Command::None;
  int state = 0;         // command state 0, 1 or 2
  bool pressed = false;  // push buttons: pressed here and not left since
  int slot = 0;          // state slot shown
};

enum class ButtonActionKind {
  CaptureMouse,
  ReleaseCapture,
  PurgeMouseMessages,
  RunCommand,       // RunButtonCommand on this button with its own name
  Broadcast,        // BroadcastCommand(run, own name, own value, state)
  BroadcastMember,  // BroadcastCommand(run, member's name, value 0, state 0) for group entry `member`
  ReleaseMember,    // group entry `member`: state and slot 0, repaint at once, run its own command
  ShowSlot,         // repaint at once in `slot`
};

struct ButtonAction {
  ButtonActionKind kind;
  bool run = false;  // Broadcast, BroadcastMember
  int state = 0;     // Broadcast
  int member = 0;    // BroadcastMember, ReleaseMember
  int slot = 0;      // ShowSlot
  friend bool operator==(const ButtonAction&, const ButtonAction&) = default;
};

using ButtonActions = std::vector<ButtonAction>;

// Left button down, and double clicks, which count as presses.
ButtonActions PressButton(ButtonState& button, int group_count);
// Mouse move; inside = the point lies in the button's client rectangle.
ButtonActions MoveOverButton(ButtonState& button, bool inside);
// Left button up.
ButtonActions ReleaseButton(ButtonState& button);

// The state slot shown for a command state. States outside 0..2 (a broadcast
// or a setting may carry any number) show slot 0.
int SlotForState(int state);

// The slot a LITWHENPLAYING / LITWHENPAUSED button shows for the engine's
// state (pvState): 1 while the player is in its state, else the slot its own
// state gives; a button held down keeps showing it is pressed.
int SlotForPlayerState(PlayerStateLight light, int engine_state, int own_slot, bool pressed);

// A saved button state is taken when it is 0, 1 or 2; otherwise the scripted one.
int SavedButtonState(int saved, int scripted);

// At creation an EQLOADSETA..D button is pressed once when the stored current
// preset (EQCurrentSet) is its own.
bool PressedAtStart(Command command, int current_preset);

}  // namespace melodeck::skin
