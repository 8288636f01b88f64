/*
 * Feeds presses, moves and releases to button states and checks the actions that come back. The
 * logic changes the ButtonState it is given and returns an ordered list of actions, so these tests
 * need no window or player: they compare the list and then read the state. ElementsAre compares in
 * order and checks the length too, so an extra, missing or swapped action fails. The last tests
 * cover the pure functions that turn stored states and player states into picture slots.
 */
#include "skin/button_logic.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace melodeck::skin {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using K = ButtonActionKind;

ButtonAction A(K kind) { return ButtonAction{kind}; }
ButtonAction Slot(int slot) {
  ButtonAction a{K::ShowSlot};
  a.slot = slot;
  return a;
}
// The flag run is false when a push button announces its release and true when a state or group
// button announces its new state, so expected lists must give it explicitly.
ButtonAction Cast(bool run, int state) {
  ButtonAction a{K::Broadcast};
  a.run = run;
  a.state = state;
  return a;
}
// BroadcastMember is expected with run set and ReleaseMember with run clear, so the kind alone
// decides the flag here.
ButtonAction Member(K kind, int member) {
  ButtonAction a{kind};
  a.member = member;
  a.run = kind == K::BroadcastMember;
  return a;
}

TEST(SkinPushButton, ActsOnReleaseInside) {
  ButtonState b{ButtonBehaviour::Push, Command::Play};
  // The second argument is the number of other buttons in the group, so a button outside a group
  // passes 0.
  EXPECT_THAT(PressButton(b, 0), ElementsAre(A(K::CaptureMouse), Slot(1)));
  EXPECT_TRUE(b.pressed);
  EXPECT_THAT(MoveOverButton(b, true), ElementsAre());
  // Queued mouse messages are purged and the capture is given up before the command runs; the up
  // picture returns last.
  EXPECT_THAT(ReleaseButton(b),
              ElementsAre(A(K::PurgeMouseMessages), A(K::ReleaseCapture), A(K::RunCommand), Cast(false, 0), Slot(0)));
  EXPECT_FALSE(b.pressed);
  EXPECT_EQ(b.slot, 0);
}

TEST(SkinPushButton, LeavingBeforeTheReleaseRunsNothing) {
  ButtonState b{ButtonBehaviour::Push, Command::Play};
  PressButton(b, 0);
  // Leaving while pressed already clears the press, and that is why the later release finds no
  // command to run.
  EXPECT_THAT(MoveOverButton(b, false), ElementsAre(A(K::ReleaseCapture), Slot(0)));
  EXPECT_FALSE(b.pressed);
  // The release list is not pinned as a whole; what matters is that neither the command nor its
  // broadcast is in it.
  const ButtonActions release = ReleaseButton(b);
  EXPECT_THAT(release, Not(Contains(A(K::RunCommand))));
  EXPECT_THAT(release, Not(Contains(Cast(false, 0))));
  EXPECT_EQ(b.slot, 0);
}

TEST(SkinPushButton, PopupPurgesOnlyAfterItsMenu) {
  ButtonState b{ButtonBehaviour::Push, Command::Popup};
  PressButton(b, 0);
  // Compared with Play above, the purge moves from the front to behind the command and its
  // broadcast.
  EXPECT_THAT(ReleaseButton(b),
              ElementsAre(A(K::ReleaseCapture), A(K::RunCommand), Cast(false, 0), A(K::PurgeMouseMessages), Slot(0)));
}

TEST(SkinDoubleStateButton, TogglesThroughTheBroadcast) {
  ButtonState b{ButtonBehaviour::DoubleState, Command::ShuffleState};
  // The state flips on the press, 0 to 1 and then back to 0, and the release adds just the purge.
  EXPECT_THAT(PressButton(b, 0), ElementsAre(Cast(true, 1), Slot(1)));
  EXPECT_EQ(b.state, 1);
  EXPECT_THAT(PressButton(b, 0), ElementsAre(Cast(true, 0), Slot(0)));
  EXPECT_THAT(ReleaseButton(b), ElementsAre(A(K::PurgeMouseMessages)));
  EXPECT_THAT(MoveOverButton(b, false), ElementsAre());
}

TEST(SkinDoubleStateButton, StateTwoFromAMenuCountsAsOn) {
  // The song-control menu may broadcast repeat all (2) to a two-state button.
  ButtonState b{ButtonBehaviour::DoubleState, Command::RepeatState, 2};
  // The next state is 0 whether the old one was 1 or 2, so a stray 2 neither stays nor counts on
  // to 3.
  EXPECT_THAT(PressButton(b, 0), ElementsAre(Cast(true, 0), Slot(0)));
  EXPECT_EQ(b.state, 0);
}

TEST(SkinDoubleStateButton, WindowMenuButtonsRunDirectlyAndSpringBack) {
  // These three get no broadcast: the command runs, and both state and slot are 0 straight after
  // the press.
  for (Command c : {Command::TopState, Command::PopupState, Command::DockingState}) {
    ButtonState b{ButtonBehaviour::DoubleState, c};
    EXPECT_THAT(PressButton(b, 0), ElementsAre(A(K::RunCommand), Slot(0))) << CommandName(c);
    EXPECT_EQ(b.state, 0);
  }
  // ShowAndHide also runs without a broadcast, but it keeps state 1 and the pressed picture.
  ButtonState show{ButtonBehaviour::DoubleState, Command::ShowAndHide};
  EXPECT_THAT(PressButton(show, 0), ElementsAre(A(K::RunCommand), Slot(1)));
  EXPECT_EQ(show.state, 1);
}

TEST(SkinTripleStateButton, ThreePressesComeBackToUp) {
  ButtonState b{ButtonBehaviour::TripleState, Command::RepeatState};
  EXPECT_THAT(PressButton(b, 0), ElementsAre(Cast(true, 1), Slot(1)));
  EXPECT_THAT(PressButton(b, 0), ElementsAre(Cast(true, 2), Slot(2)));
  EXPECT_THAT(PressButton(b, 0), ElementsAre(Cast(true, 0), Slot(0)));
  // A state outside 0..2 restarts the cycle at 0 instead of counting on to 10.
  b.state = 9;  // whatever a broadcast left
  EXPECT_THAT(PressButton(b, 0), ElementsAre(Cast(true, 0), Slot(0)));
}

TEST(SkinGroupButton, SelectsItselfAndReleasesTheOthers) {
  ButtonState b{ButtonBehaviour::Group, Command::EqLoadSetB};
  // With 3 other members the indices are 0, 1 and 2. They are told first, then the button
  // broadcasts its own state 1 and shows slot 1.
  EXPECT_THAT(PressButton(b, 3), ElementsAre(Member(K::BroadcastMember, 0), Member(K::BroadcastMember, 1),
                                             Member(K::BroadcastMember, 2), Cast(true, 1), Slot(1)));
  EXPECT_EQ(b.state, 1);
  EXPECT_THAT(PressButton(b, 3), ElementsAre()) << "pressing the selected one again does nothing";
}

TEST(SkinGroupButton, ShowAndHideGroupsActLikeTabs) {
  ButtonState b{ButtonBehaviour::Group, Command::ShowAndHide};
  // Here the others get ReleaseMember instead of a broadcast, and RunCommand stands where the
  // button's own broadcast was.
  EXPECT_THAT(PressButton(b, 2), ElementsAre(Member(K::ReleaseMember, 0), Member(K::ReleaseMember, 1),
                                             A(K::RunCommand), Slot(1)));
}

TEST(SkinButtonStates, SlotsAndSavedStates) {
  EXPECT_EQ(SlotForState(0), 0);
  EXPECT_EQ(SlotForState(2), 2);
  EXPECT_EQ(SlotForState(3), 0);
  EXPECT_EQ(SlotForState(-1), 0);
  // The second argument is the fallback for a saved value out of range: 7 with fallback 1 gives 1,
  // while a valid 2 is kept.
  EXPECT_EQ(SavedButtonState(2, 0), 2);
  EXPECT_EQ(SavedButtonState(7, 1), 1);
  EXPECT_EQ(SavedButtonState(-3, 0), 0);
  // EqLoadSetC stands for preset index 2, counted from A as 0, so it starts pressed when the
  // second argument is 2 and not when it is 1.
  EXPECT_TRUE(PressedAtStart(Command::EqLoadSetC, 2));
  EXPECT_FALSE(PressedAtStart(Command::EqLoadSetC, 1));
  EXPECT_FALSE(PressedAtStart(Command::Play, 0));
}

TEST(SkinButtonStates, LitByThePlayersState) {
  struct Case {
    const char* label;
    PlayerStateLight light;
    int engine_state, own_slot;
    bool pressed;
    int slot;
  } cases[] = {
      {"pause button while paused", PlayerStateLight::Paused, kStatePaused, 0, false, 1},
      {"pause button while playing", PlayerStateLight::Paused, kStatePlaying, 0, false, 0},
      {"play button while playing", PlayerStateLight::Playing, kStatePlaying, 0, false, 1},
      {"play button while paused", PlayerStateLight::Playing, kStatePaused, 0, false, 0},
      {"stopped", PlayerStateLight::Playing, kStateStopped, 0, false, 0},
      {"held down shows the press", PlayerStateLight::Paused, kStateStopped, 1, true, 1},
      {"a plain button keeps its slot", PlayerStateLight::None, kStatePaused, 2, false, 2},
  };
  // A held button shows its own slot even when the player state does not match its light, and so
  // does a button whose light is None.
  for (const auto& c : cases) {
    EXPECT_EQ(SlotForPlayerState(c.light, c.engine_state, c.own_slot, c.pressed), c.slot) << c.label;
  }
}

}  // namespace
}  // namespace melodeck::skin
