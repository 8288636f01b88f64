/*
 * Checks the remote control logic (numbered actions, numpad hotkeys, the joystick and media keys)
 * without a real window or device. Fakes stand in for the player, the keyboard and the joystick
 * port; the host and the port log their calls as text, which the tests compare with the expected
 * list. The hotkey poller, the joystick remote and the media filter remember earlier calls, so the
 * order of steps within a case matters and table cases start with a fresh object.
 */
#include "shell/remote_control.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace melodeck::shell {
namespace {

// Logs every call that would change the player and answers queries from plain fields. The setters
// do not write those fields back, so a test decides the starting values alone.
class RecordingHost final : public RemoteActionHost {
 public:
  void Play() override { calls.push_back("Play"); }
  void Stop() override { calls.push_back("Stop"); }
  void NextSong() override { calls.push_back("NextSong"); }
  void PrevSong() override { calls.push_back("PrevSong"); }
  void ToggleKeepDown() override { calls.push_back("KeepDown"); }
  float Volume() const override { return volume; }
  float Speed() const override { return speed; }
  // The cast drops the fraction, so a value of 9.5 would be logged as 9. That is how the speed
  // case starting at 10.5 can tell a result held at 10 from a plain subtraction.
  void SetVolume(float value) override { calls.push_back("Volume " + std::to_string(static_cast<int>(value))); }
  void SetSpeed(float value) override { calls.push_back("Speed " + std::to_string(static_cast<int>(value))); }
  void TogglePlayerWindow() override { calls.push_back("Player"); }
  FormShowState FormState(RemoteForm form) const override {
    return form == RemoteForm::kMusicManager ? manager_state : configuration_state;
  }
  void ApplyFormToggle(RemoteForm form, FormToggle toggle) override {
    // Indexed by the numeric value of FormToggle, so the order of these words must follow that
    // enum.
    static const char* const kToggles[] = {"show", "restore", "hide", "nothing"};
    calls.push_back(std::string(form == RemoteForm::kMusicManager ? "MusicManager " : "Configuration ") +
                    kToggles[static_cast<int>(toggle)]);
  }
  // The lookup result is dereferenced at once, so an item without an entry would crash the test
  // instead of failing it.
  void ChooseMenuItem(MenuItemId item) override { calls.push_back(FindMenuItem(item)->name); }

  float volume = 50, speed = 100;
  FormShowState manager_state = FormShowState::kHidden, configuration_state = FormShowState::kHidden;
  std::vector<std::string> calls;
};

// Volume moves by 10 within 0 to 100 and speed by 1 within 10 to 300: volume 95 goes up to 100,
// and volume 4 goes down to 0. At a bound the setter is still called with the bound itself.
// Actions 10 and 11 are left to the next test, as they depend on a window's state. Numbers outside
// 0 to 16 must leave the log empty.
TEST(RemoteActions, EachNumberRunsItsActionWithinItsBounds) {
  struct Case {
    int action;
    float volume, speed;
    const char* call;  // null: nothing
  } cases[] = {
      {0, 50, 100, "Play"},          {1, 50, 100, "Stop"},          {2, 50, 100, "NextSong"},
      {3, 50, 100, "PrevSong"},      {4, 50, 100, "KeepDown"},      {5, 50, 100, "Volume 60"},
      {5, 95, 100, "Volume 100"},    {5, 100, 100, "Volume 100"},  {6, 50, 100, "Volume 40"},     {6, 4, 100, "Volume 0"},
      {7, 50, 100, "Speed 101"},     {7, 50, 300, "Speed 300"},     {8, 50, 100, "Speed 99"},
      {8, 50, 10, "Speed 10"},       {8, 50, 10.5f, "Speed 10"},    {9, 50, 100, "Player"},
      {12, 50, 100, "ControlEQ"},    {13, 50, 100, "ControlTE"},    {14, 50, 100, "ControlCR"},
      {15, 50, 100, "ControlWS"},    {16, 50, 100, "ControlVR"},    {-1, 50, 100, nullptr},
      {17, 50, 100, nullptr},        {1000, 50, 100, nullptr},
  };
  for (const Case& c : cases) {
    RecordingHost host;
    host.volume = c.volume;
    host.speed = c.speed;
    RunRemoteAction(c.action, host);
    std::vector<std::string> expected;
    if (c.call) expected.push_back(c.call);
    EXPECT_EQ(expected, host.calls) << "action " << c.action << " at volume " << c.volume << " speed " << c.speed;
  }
}

// Both windows get the same state, and the log must show the manager (action 10) before the
// configuration (action 11). A maximised window still reaches the host, with the toggle that does
// nothing.
TEST(RemoteActions, WindowActionsToggleByTheWindowsState) {
  struct Case {
    FormShowState state;
    const char* toggle;
  } cases[] = {{FormShowState::kHidden, "show"},
               {FormShowState::kMinimised, "restore"},
               {FormShowState::kNormal, "hide"},
               {FormShowState::kMaximised, "nothing"}};
  for (const Case& c : cases) {
    RecordingHost host;
    host.manager_state = c.state;
    host.configuration_state = c.state;
    RunRemoteAction(10, host);
    RunRemoteAction(11, host);
    EXPECT_EQ((std::vector<std::string>{std::string("MusicManager ") + c.toggle,
                                        std::string("Configuration ") + c.toggle}),
              host.calls);
  }
}

TEST(RemoteActions, CaptionsFollowTheListOrder) {
  EXPECT_STREQ("Play", RemoteActionCaption(0));
  EXPECT_STREQ("Prev. Song", RemoteActionCaption(3));
  EXPECT_STREQ("Speed 1-", RemoteActionCaption(8));
  EXPECT_STREQ("MusicManager", RemoteActionCaption(10));
  EXPECT_STREQ("VR on/off", RemoteActionCaption(16));
  // 16 is the last action, so the first number past either end gives null and not an empty text.
  EXPECT_EQ(nullptr, RemoteActionCaption(17));
  EXPECT_EQ(nullptr, RemoteActionCaption(-1));
}

// Keys held by the test, tick by tick.
class FakeKeys final : public KeyState {
 public:
  bool ControlDown() const override { return control; }
  bool NumpadDown(int digit) const override { return numpad.count(digit) > 0; }
  bool KeyDown(unsigned key) const override { return keys.count(key) > 0; }
  // A reading pairs "down now" with "went down since the previous poll". The fake does not clear
  // the second part when read, so each tick has to set it anew.
  KeyReading ReadControl() const override { return {control, control_tapped}; }
  KeyReading ReadNumpad(int digit) const override { return {NumpadDown(digit), tapped.count(digit) > 0}; }
  bool control = false;
  bool control_tapped = false;
  std::set<int> numpad;
  std::set<int> tapped;  // went down since the previous poll
  std::set<unsigned> keys;
};

// The index is the numpad digit and the value the action number: Numpad2 runs 0 (Play), Numpad4
// runs 6 (volume down), Numpad0 runs 10.
constexpr std::array<int, 10> kDefaultTable = {10, 3, 0, 2, 6, 1, 8, 5, 4, 7};

// A tick gives the Ctrl state, the digits held and the actions expected from that poll. A press is
// used up by the first poll that sees it with Ctrl, and stays used until the key is seen up, even
// if Ctrl is let go in between. A key held before Ctrl is not used up yet, so Numpad7 runs action
// 5 once Ctrl arrives.
TEST(HotkeyPoll, EachPressWithControlRunsOnce) {
  struct Tick {
    bool control;
    std::set<int> numpad;
    std::vector<int> runs;
  };
  struct Case {
    const char* label;
    std::vector<Tick> ticks;
  } cases[] = {
      {"Ctrl+Numpad2 held for many ticks: one Play", {{true, {2}, {0}}, {true, {2}, {}}, {true, {2}, {}}, {true, {}, {}}}},
      {"Numpad5 without Ctrl: nothing", {{false, {5}, {}}, {false, {5}, {}}, {false, {}, {}}}},
      {"press, release, press: twice", {{true, {3}, {2}}, {true, {}, {}}, {true, {3}, {2}}}},
      {"two keys at once run in key order", {{true, {9, 0}, {10, 7}}}},
      {"Ctrl let go while the key is held, then pressed again: no repeat",
       {{true, {2}, {0}}, {false, {2}, {}}, {true, {2}, {}}, {true, {}, {}}, {true, {2}, {0}}}},
      {"key let go while Ctrl is up: the next press counts",
       {{true, {2}, {0}}, {false, {2}, {}}, {false, {}, {}}, {true, {2}, {0}}}},
      {"key first, Ctrl after: runs when Ctrl comes", {{false, {7}, {}}, {true, {7}, {5}}}},
  };
  for (const Case& c : cases) {
    // One poller serves all ticks of a case, since what it remembers between polls is under test.
    HotkeyPoller poller;
    FakeKeys keys;
    int tick_number = 0;
    for (const Tick& tick : c.ticks) {
      keys.control = tick.control;
      keys.numpad = tick.numpad;
      std::vector<int> runs;
      poller.Poll(keys, kDefaultTable, [&runs](int action) { runs.push_back(action); });
      EXPECT_EQ(tick.runs, runs) << c.label << ", tick " << tick_number++;
    }
  }
}

// Covers keys that go down and up between two polls, so that no poll sees them down. Numpad4
// tapped before each of two polls gives action 6 twice. In the last case the key was down at the
// previous poll, so the tap reported on release comes from key repeat and must not run the action
// again.
TEST(HotkeyPoll, ATapBetweenTwoPollsCountsOnce) {
  struct Tick {
    bool control, control_tapped;
    std::set<int> numpad, tapped;
    std::vector<int> runs;
  };
  struct Case {
    const char* label;
    std::vector<Tick> ticks;
  } cases[] = {
      {"Ctrl held, Numpad4 tapped between polls", {{true, false, {}, {4}, {6}}, {true, false, {}, {}, {}}}},
      {"two taps of Volume 10- give two steps", {{true, false, {}, {4}, {6}}, {true, false, {}, {4}, {6}}}},
      {"Ctrl and the key both tapped", {{false, true, {}, {4}, {6}}}},
      {"a tap without Ctrl: nothing", {{false, false, {}, {4}, {}}}},
      {"a press seen down, then let go: no second run",
       {{true, true, {4}, {4}, {6}}, {true, false, {}, {}, {}}}},
      {"a held key's repeats are no tap when it is let go",
       {{true, false, {4}, {4}, {6}}, {true, false, {4}, {4}, {}}, {true, false, {}, {4}, {}}}},
  };
  for (const Case& c : cases) {
    HotkeyPoller poller;
    FakeKeys keys;
    int tick_number = 0;
    for (const Tick& tick : c.ticks) {
      keys.control = tick.control;
      keys.control_tapped = tick.control_tapped;
      keys.numpad = tick.numpad;
      keys.tapped = tick.tapped;
      std::vector<int> runs;
      poller.Poll(keys, kDefaultTable, [&runs](int action) { runs.push_back(action); });
      EXPECT_EQ(tick.runs, runs) << c.label << ", tick " << tick_number++;
    }
  }
}

// Logs the joystick calls in order and hands out whatever range the test has put in, reporting
// success each time.
class RecordingPort final : public JoystickPort {
 public:
  bool ReadRange(unsigned joystick, JoystickRange* out) override {
    calls.push_back("caps " + std::to_string(joystick));
    *out = range;
    return true;
  }
  void Capture(unsigned joystick) override { calls.push_back("capture " + std::to_string(joystick)); }
  void Release(unsigned joystick) override { calls.push_back("release " + std::to_string(joystick)); }
  // Lowest then highest value for each axis, x before y.
  JoystickRange range{0, 65535, 0, 65535};
  std::vector<std::string> calls;
};

// The setting is one more than the joystick number: 1 captures joystick 0 and 2 captures joystick
// 1, each after its range was read. A setting outside 0 to 2 leaves the remote off and answers 0
// as the value to store back; a valid one answers nothing.
TEST(JoystickRemote, SetUpReadsTheSettingAndReleaseUndoesIt) {
  struct Case {
    int setting;
    std::optional<int> store_back;
    int mode;
    std::vector<std::string> calls;
  } cases[] = {
      {0, std::nullopt, 0, {}},
      {1, std::nullopt, 1, {"caps 0", "capture 0"}},
      {2, std::nullopt, 2, {"caps 1", "capture 1"}},
      {7, 0, 0, {}},
      {-1, 0, 0, {}},
  };
  for (const Case& c : cases) {
    RecordingPort port;
    JoystickRemote remote;
    EXPECT_EQ(c.store_back, remote.SetUp(c.setting, port)) << c.setting;
    EXPECT_EQ(c.mode, remote.Mode()) << c.setting;
    EXPECT_EQ(c.calls, port.calls) << c.setting;
    // Emptied so that the next comparison sees only what Release does.
    port.calls.clear();
    remote.Release(port);
    // Mode 2 must release joystick 1; mode 0 captured nothing, so it must release nothing.
    EXPECT_EQ(c.mode ? std::vector<std::string>{"release " + std::to_string(c.mode - 1)} : std::vector<std::string>{},
              port.calls);
    EXPECT_EQ(0, remote.Mode());
  }
}

TEST(JoystickRemote, TheLastSideReachedRunsWhenTheStickComesBack) {
  // Range 0 ... 600: thirds at 200 and 400, the centre strictly between 200 and 400.
  constexpr uint16_t kLeft = 100, kRight = 500, kMid = 300, kTop = 50, kBottom = 550;
  using A = RemoteAction;
  // A stick position and the action that this very move should return; empty means none.
  struct Move {
    uint16_t x, y;
    std::optional<A> action;
  };
  // Reaching a side only notes it, and the action comes with the return to the centre. Left, then
  // top, then centre gives stop, as the later side replaces the earlier one. In a corner left wins
  // over top and right over bottom. x = 200 or y = 400 lies on a border and does not count as a
  // return.
  struct Case {
    const char* label;
    std::vector<Move> moves;
  } cases[] = {
      {"left and back: previous", {{kLeft, kMid, {}}, {kMid, kMid, A::kPrevSong}}},
      {"right and back: next", {{kRight, kMid, {}}, {kMid, kMid, A::kNextSong}}},
      {"up and back: stop", {{kMid, kTop, {}}, {kMid, kMid, A::kStop}}},
      {"down and back: play", {{kMid, kBottom, {}}, {kMid, kMid, A::kPlay}}},
      {"left, then top, then centre: stop", {{kLeft, kMid, {}}, {kMid, kTop, {}}, {kMid, kMid, A::kStop}}},
      {"straight through the centre", {{kLeft, kMid, {}}, {kMid, kMid, A::kPrevSong}, {kRight, kMid, {}},
                                       {kMid, kMid, A::kNextSong}}},
      {"centre alone: nothing", {{kMid, kMid, {}}, {kMid, kMid, {}}}},
      {"edge of the centre is not the centre", {{kLeft, kMid, {}}, {200, kMid, {}}, {kMid, 400, {}}}},
      {"a corner counts for the side looked at first", {{kLeft, kTop, {}}, {kMid, kMid, A::kPrevSong}}},
      {"bottom right corner: right", {{kRight, kBottom, {}}, {kMid, kMid, A::kNextSong}}},
  };
  for (const Case& c : cases) {
    RecordingPort port;
    // Set before SetUp, because that is where the remote asks the port for its range.
    port.range = {0, 600, 0, 600};
    JoystickRemote remote;
    remote.SetUp(1, port);
    int step = 0;
    for (const Move& move : c.moves) EXPECT_EQ(move.action, remote.Move(false, move.x, move.y)) << c.label << ", move " << step++;
  }
}

// The first argument of Move tells which joystick sent it: false for the first, true for the
// second. With setting 2, a left-and-back movement from the first is ignored, while the same
// movement from the second gives the previous song.
TEST(JoystickRemote, OnlyTheChosenJoysticksMovesCount) {
  RecordingPort port;
  JoystickRemote remote;
  EXPECT_EQ(std::nullopt, remote.Move(false, 0, 32767));  // off
  remote.SetUp(2, port);
  remote.Move(false, 0, 32767);
  EXPECT_EQ(std::nullopt, remote.Move(false, 32767, 32767));
  remote.Move(true, 0, 32767);
  EXPECT_EQ(RemoteAction::kPrevSong, remote.Move(true, 32767, 32767));
}

// The faults here (an overflowing span, a division by an empty one) are what
// UBSan and ASan in the native tiers report; the test asserts nothing itself.
TEST(JoystickRemote, AReversedOrHugeRangeGivesNoSanitizerReport) {
  RecordingPort port;
  // The x range runs backwards, from near the 32-bit maximum down to 10, and the y range covers
  // all 32 bits, where highest minus lowest plus one wraps to 0.
  port.range = {0xFFFFFFF0u, 10, 0, 0xFFFFFFFFu};
  JoystickRemote remote;
  remote.SetUp(1, port);
  for (uint16_t x : {0, 5, 32767, 65535}) remote.Move(false, x, x);
  SUCCEED();
}

// Play while playing and pause while not playing give no action, as the wanted state is already
// there. Pause while playing gives kPlay, the same action that play/pause gives in both states.
TEST(MediaKeys, CommandsRunActionsOnlyWhenTheyChangeSomething) {
  using C = MediaCommand;
  using A = RemoteAction;
  struct Case {
    C command;
    bool playing;
    std::optional<A> action;
  } cases[] = {
      {C::kPlayPause, false, A::kPlay}, {C::kPlayPause, true, A::kPlay}, {C::kPlay, false, A::kPlay},
      {C::kPlay, true, {}},             {C::kPause, true, A::kPlay},     {C::kPause, false, {}},
      {C::kStop, true, A::kStop},       {C::kNext, false, A::kNextSong}, {C::kPrevious, true, A::kPrevSong},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.action, ActionForMedia(c.command, c.playing)) << static_cast<int>(c.command) << " " << c.playing;
}

TEST(MediaKeys, KeysAndApplicationCommandsMapToCommands) {
  EXPECT_EQ(MediaCommand::kPlayPause, MediaCommandOfKey(0xB3));
  EXPECT_EQ(MediaCommand::kNext, MediaCommandOfKey(0xB0));
  EXPECT_EQ(std::nullopt, MediaCommandOfKey(0xAF));  // volume up stays the system's
  EXPECT_EQ(MediaCommand::kPlay, MediaCommandOfAppCommand(46));
  EXPECT_EQ(MediaCommand::kPrevious, MediaCommandOfAppCommand(12));
  EXPECT_EQ(std::nullopt, MediaCommandOfAppCommand(10));  // APPCOMMAND_VOLUME_UP
  // Goes from key to command and back, so two media keys sharing one command would fail here. The
  // optional is dereferenced unchecked, so every listed key must have a command.
  for (unsigned key : kMediaKeys) EXPECT_EQ(key, MediaKeyOf(*MediaCommandOfKey(key)));
}

// The second argument of Accept tells whether the command came from a keyboard key. Only then can
// it be held back as a repeat, judged by whether the key is still down.
TEST(MediaKeys, AHeldKeyRunsOnceUntilItIsSeenUp) {
  FakeKeys keys;
  MediaPressFilter filter;
  keys.keys = {kMediaNextKey};
  EXPECT_TRUE(filter.Accept(MediaCommand::kNext, true, keys));
  EXPECT_FALSE(filter.Accept(MediaCommand::kNext, true, keys));  // key repeat
  // Accepted although the next key is still held, because this command did not come from a key.
  EXPECT_TRUE(filter.Accept(MediaCommand::kStop, false, keys));  // another device
  keys.keys.clear();
  // This poll sees the key up and ends the hold; the press that follows then counts as new.
  filter.Poll(keys);
  keys.keys = {kMediaNextKey};
  EXPECT_TRUE(filter.Accept(MediaCommand::kNext, true, keys));
  // A command whose key is already up (a quick tap) leaves nothing held.
  keys.keys.clear();
  EXPECT_TRUE(filter.Accept(MediaCommand::kStop, true, keys));
  // The stop key was not down at the first command, so a second one right after it is a new tap,
  // with no poll needed between them.
  EXPECT_TRUE(filter.Accept(MediaCommand::kStop, true, keys));
  // Mouse and remote buttons are never held back.
  EXPECT_TRUE(filter.Accept(MediaCommand::kNext, false, keys));
  EXPECT_TRUE(filter.Accept(MediaCommand::kNext, false, keys));
}

}  // namespace
}  // namespace melodeck::shell
