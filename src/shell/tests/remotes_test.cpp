// The remote controls on a running main form: the hot-key poll, media keys
// through real input, application commands and the joystick set-up.
#include "shell/win32/remotes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "forms/program_files.h"
#include "settings/settings_store.h"
#include "shell/main_form.h"
#include "skin/win32/skin_slider.h"
#include "testing/wintest.h"

namespace melodeck::shell {
namespace {

using namespace std::chrono_literals;

// The volume test looks the slider up by the name VOL, so the name here and in that test must
// match. Its waypoints run from (10, 30) with 0 to (110, 30) with 100.
constexpr const char* kSkin = R"(
OBJECT MAIN = WINDOW { LEFT = 100 ; TOP = 100 ; WIDTH = 200 ; HEIGHT = 60 ;
  OBJECT VOL = SLIDER { DIRECTION = HORIZONTAL ; FUNCTION = VOLUME ; WAYPOINT = ( 10 , 30 , 0 ) ( 110 , 30 , 100 ) ;
                        WIDTH = 8 ; HEIGHT = 8 ; }
}
)";

// Stands in for the player and writes down the four transport calls by name, in order; the
// remaining overrides do nothing or return fixed answers. Play and Stop leave `playing` as it is,
// so a test that needs a playing song sets the flag itself.
class RecordingPlayback final : public PlaybackHost {
 public:
  bool IsPlaying() const override { return playing; }
  int32_t EngineState() const override { return playing ? 1 : 0; }
  void RefreshLyricViews(int, bool) override {}
  void UpdatePosition() override {}
  void ApplyEndOfSongRule() override {}
  void ApplyStartPosition() override {}
  void PlayEntry(int) override {}
  const tagMusicInformation& CurrentSong() const override { return song; }
  int CurrentIndex() const override { return 0; }
  void SetCurrentSong(const tagMusicInformation&, int) override {}
  void ReloadCurrentSong() override {}
  void Play() override { calls.push_back("Play"); }
  void Stop() override { calls.push_back("Stop"); }
  void NextSong() override { calls.push_back("NextSong"); }
  void PrevSong() override { calls.push_back("PrevSong"); }

  bool playing = false;
  std::vector<std::string> calls;
  tagMusicInformation song;
};

// SendInput feeds the system's input, not one window, so a key sent down stays down for later code
// until it is sent up. Media keys get the extended flag; the numpad and Ctrl codes lie below
// VK_MEDIA_NEXT_TRACK and go without it.
void Key(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (key >= VK_MEDIA_NEXT_TRACK ? KEYEVENTF_EXTENDEDKEY : 0);
  SendInput(1, &input, sizeof(INPUT));
}

// A window of this test holding a hot key, as another program would.
class OtherHolder {
 public:
  explicit OtherHolder(UINT key)
      : window_(CreateWindowExA(0, "STATIC", "other", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr)) {
    // Registered without modifiers, like a bare media key. Windows grants a key combination to one
    // holder at a time, so the result tells whether this window came first.
    registered_ = RegisterHotKey(window_, 1, 0, key) != FALSE;
  }
  ~OtherHolder() {
    // The registration is tied to the window handle, so it is given back while the window still
    // exists.
    UnregisterHotKey(window_, 1);
    DestroyWindow(window_);
  }
  bool Registered() const { return registered_; }
  bool GotHotkey() {
    MSG message;
    // The filter takes WM_HOTKEY for this window alone and leaves the form's messages on the same
    // thread in the queue. Removing the message makes each press count once.
    return PeekMessageA(&message, window_, WM_HOTKEY, WM_HOTKEY, PM_REMOVE) != 0;
  }

 private:
  HWND window_;
  bool registered_ = false;
};

class RemotesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // A test that stops at a failed ASSERT may leave Ctrl down, which would turn the next test's
    // numpad keys into hot keys.
    Key(VK_LCONTROL, true);
    form_.reset();
  }

  // Writes the skin and the settings, then builds the form and starts its interface. Settings a
  // test wants in force from the start, such as kUseHotkey, must be written before this call.
  void Start() {
    const std::string skin = forms::ProgramDirectory() + "SKIN\\REMOTES\\";
    // CreateDirectoryA makes one level at a time, so SKIN comes before SKIN\REMOTES. If either
    // exists already the call just fails and the folder is used as it is.
    CreateDirectoryA((forms::ProgramDirectory() + "SKIN").c_str(), nullptr);
    CreateDirectoryA(skin.c_str(), nullptr);
    // The temporary stream closes at the end of the statement, so the skin is completely on disk
    // before StartInterface needs it.
    std::ofstream(skin + "UI.TXT") << kSkin;
    WriteSetting(settings::kSplashScreen, 0);
    WriteSetting(settings::kSkin[0], "REMOTES");
    WriteSetting(settings::kSkin[1], ".");
    // The shell receives ownership through the shared pointer; `playback_` is a plain pointer for
    // looking at the calls and must not be used once the form is gone.
    parts_.make_playback = [this](UserInterface&) {
      auto made = std::make_shared<RecordingPlayback>();
      playback_ = made.get();
      return std::shared_ptr<PlaybackHost>(made);
    };
    form_ = std::make_unique<MainForm>(nullptr, parts_);
    InterfaceFailure failure;
    ASSERT_TRUE(form_->StartInterface(&failure)) << failure.text;
    ASSERT_NE(nullptr, form_->RemoteControls());
    // The keyboard's state reaches a program only while one of its windows is active.
    EnumThreadWindows(GetCurrentThreadId(), ActivateFirstVisible, 0);
    wintest::PumpMessages(50ms);
  }

  // Returning TRUE goes on to the thread's next window, FALSE ends the enumeration, so just the
  // first visible window is activated.
  static BOOL CALLBACK ActivateFirstVisible(HWND window, LPARAM) {
    if (!IsWindowVisible(window)) return TRUE;
    SetForegroundWindow(window);
    return FALSE;
  }

  Remotes& Remote() { return *form_->RemoteControls(); }
  std::vector<std::string>& Calls() { return playback_->calls; }
  // Waits for at least `count` calls. Surplus calls may still arrive, so the tests pump on and
  // compare the whole list afterwards.
  bool WaitForCalls(size_t count) {
    return wintest::WaitUntil([&] { return Calls().size() >= count; }, 3s);
  }
  // The high word of lParam holds the command with the device in its top bits: next track (11)
  // from a mouse (0x8000) gives 0x800B. SendMessage returns the form's answer, true when the
  // command was handled.
  LRESULT SendAppCommand(int command, WORD device) {
    return SendMessageA(form_->Handle(), WM_APPCOMMAND, reinterpret_cast<WPARAM>(form_->Handle()),
                        MAKELPARAM(0, command | device));
  }

  // Declared first, so it is in place before any setting is written and is destroyed after the
  // other members.
  wintest::ScopedRegistryCleanup registry_;
  ShellParts parts_;
  RecordingPlayback* playback_ = nullptr;
  std::unique_ptr<MainForm> form_;
};

TEST_F(RemotesTest, ControlNumpadHeldForManyTicksRunsOnce) {
  WriteSetting(settings::kUseHotkey, 1);
  Start();
  Key(VK_LCONTROL, false);
  Key(VK_NUMPAD2, false);
  wintest::PumpMessages(50ms);
  // Twenty polls see the same held key, yet one Play may result. The poll after the release lets
  // the next press count as new.
  for (int tick = 0; tick < 20; ++tick) form_->PumpTimer();
  Key(VK_NUMPAD2, true);
  form_->PumpTimer();
  Key(VK_NUMPAD3, false);
  form_->PumpTimer();
  form_->PumpTimer();
  Key(VK_NUMPAD3, true);
  Key(VK_LCONTROL, true);
  // Without Ctrl, nothing.
  Key(VK_NUMPAD5, false);
  form_->PumpTimer();
  Key(VK_NUMPAD5, true);
  form_->PumpTimer();
  EXPECT_EQ((std::vector<std::string>{"Play", "NextSong"}), Calls());

  // Live hot keys off: the poll does not run.
  form_->SetLiveHotkeys(false);
  Key(VK_LCONTROL, false);
  Key(VK_NUMPAD2, false);
  form_->PumpTimer();
  Key(VK_NUMPAD2, true);
  Key(VK_LCONTROL, true);
  EXPECT_EQ(2u, Calls().size());
}

TEST_F(RemotesTest, ATapBetweenTwoPollsCountsOnce) {
  WriteSetting(settings::kUseHotkey, 1);
  Start();
  form_->PumpTimer();  // what the keys held before the test is taken
  Key(VK_LCONTROL, false);
  // Two quick taps of Ctrl+Numpad2, each pressed and let go between two polls.
  Key(VK_NUMPAD2, false);
  Key(VK_NUMPAD2, true);
  wintest::PumpMessages(30ms);
  form_->PumpTimer();
  Key(VK_NUMPAD2, false);
  Key(VK_NUMPAD2, true);
  wintest::PumpMessages(30ms);
  form_->PumpTimer();
  // No tap came since the last poll, so this one must add nothing; a third Play would mean a tap
  // was counted twice.
  form_->PumpTimer();
  Key(VK_LCONTROL, true);
  EXPECT_EQ((std::vector<std::string>{"Play", "Play"}), Calls());
}

// The engine's volume settings since the log was emptied, as logged ("100").
std::vector<std::string> EngineVolumes(const std::string& log_path) {
  std::vector<std::string> volumes;
  std::ifstream log(log_path);
  // The closing space keeps a longer variable number that begins with the same digits from
  // matching.
  const std::string prefix = "set " + std::to_string(psVolume) + " ";
  for (std::string line; std::getline(log, line);)
    if (line.rfind(prefix, 0) == 0) volumes.push_back(line.substr(prefix.size()));
  return volumes;
}

TEST_F(RemotesTest, VolumeHotKeyStopsAtOneHundredWithTheSliders) {
  WriteSetting(settings::kUseHotkey, 1);
  Start();
  const std::string log_path = forms::ProgramDirectory() + "engine.log";
  // Writing through this reference changes the engine's value without a log line, so the 95 set
  // below does not show up among the logged volumes.
  float& volume = *form_->Interface()->Engine().FloatVariable(pvVolume);
  auto* slider = static_cast<skin::SkinSlider*>(form_->Interface()->Skins()->Find("VOL"));
  ASSERT_NE(nullptr, slider);
  form_->PumpTimer();
  // Emptied after start-up, so the volume set while starting is not counted.
  std::ofstream(log_path, std::ios::trunc);
  // Numpad 7 is Volume 10+; the engine stands at 95, then at the top.
  for (float at : {95.0f, 100.0f}) {
    // Ten more would give 105 and 110; both must be cut to 100.
    volume = at;
    Key(VK_LCONTROL, false);
    Key(VK_NUMPAD7, false);
    Key(VK_NUMPAD7, true);
    wintest::PumpMessages(30ms);
    form_->PumpTimer();
    Key(VK_LCONTROL, true);
  }
  // The key and the slider following it each set the engine: never beyond 100.
  const std::vector<std::string> volumes = EngineVolumes(log_path);
  EXPECT_GE(volumes.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(volumes.size(), "100"), volumes);
  EXPECT_EQ(100.0f, slider->slider_value());
}

TEST_F(RemotesTest, MediaKeysRunOneActionPerPress) {
  Start();
  for (unsigned key : kMediaKeys) EXPECT_TRUE(Remote().MediaKeyRegistered(key)) << key;
  Key(VK_MEDIA_NEXT_TRACK, false);
  Key(VK_MEDIA_NEXT_TRACK, true);
  ASSERT_TRUE(WaitForCalls(1));
  // Held: the keyboard repeats the key; one action all the same.
  Key(VK_MEDIA_PLAY_PAUSE, false);
  Key(VK_MEDIA_PLAY_PAUSE, false);
  Key(VK_MEDIA_PLAY_PAUSE, false);
  ASSERT_TRUE(WaitForCalls(2));
  // Gives the repeated key-downs time to arrive, so that a second action would show in the list.
  wintest::PumpMessages(200ms);
  Key(VK_MEDIA_PLAY_PAUSE, true);
  form_->PumpTimer();
  Key(VK_MEDIA_PREV_TRACK, false);
  Key(VK_MEDIA_PREV_TRACK, true);
  Key(VK_MEDIA_STOP, false);
  Key(VK_MEDIA_STOP, true);
  ASSERT_TRUE(WaitForCalls(4));
  wintest::PumpMessages(100ms);
  EXPECT_EQ((std::vector<std::string>{"NextSong", "Play", "PrevSong", "Stop"}), Calls());

  // Switched off, the keys go back to the system.
  EXPECT_EQ(0, Remote().SetMediaKeys(false));
  Key(VK_MEDIA_NEXT_TRACK, false);
  Key(VK_MEDIA_NEXT_TRACK, true);
  wintest::PumpMessages(200ms);
  EXPECT_EQ(4u, Calls().size());
}

TEST_F(RemotesTest, AMediaKeyAnotherProgramHoldsStaysItsOwn) {
  // Must hold the key before Start, because the first program to register it keeps it.
  OtherHolder other(VK_MEDIA_STOP);
  ASSERT_TRUE(other.Registered());
  Start();
  EXPECT_FALSE(Remote().MediaKeyRegistered(VK_MEDIA_STOP));
  EXPECT_TRUE(Remote().MediaKeyRegistered(VK_MEDIA_NEXT_TRACK));
  Key(VK_MEDIA_STOP, false);
  Key(VK_MEDIA_STOP, true);
  // Once the other window has its message the key press has been delivered, so the empty call list
  // means something.
  EXPECT_TRUE(wintest::WaitUntil([&] { return other.GotHotkey(); }, 3s));
  EXPECT_TRUE(Calls().empty());
}

TEST_F(RemotesTest, SettingOffRegistersNoMediaKey) {
  WriteSetting(settings::kUseMediaKeys, 0);
  Start();
  for (unsigned key : kMediaKeys) EXPECT_FALSE(Remote().MediaKeyRegistered(key)) << key;
}

TEST_F(RemotesTest, ApplicationCommandsAtTheMainForm) {
  Start();
  EXPECT_TRUE(SendAppCommand(APPCOMMAND_MEDIA_NEXTTRACK, FAPPCOMMAND_MOUSE));
  EXPECT_TRUE(SendAppCommand(APPCOMMAND_MEDIA_PLAY, FAPPCOMMAND_OEM));
  // Play now has nothing to do and Pause has: seven handled commands leave five calls.
  playback_->playing = true;
  EXPECT_TRUE(SendAppCommand(APPCOMMAND_MEDIA_PLAY, FAPPCOMMAND_OEM));   // already playing: nothing
  EXPECT_TRUE(SendAppCommand(APPCOMMAND_MEDIA_PAUSE, FAPPCOMMAND_OEM));  // pauses through the toggle
  playback_->playing = false;
  EXPECT_TRUE(SendAppCommand(APPCOMMAND_MEDIA_PAUSE, FAPPCOMMAND_OEM));  // not playing: nothing
  EXPECT_TRUE(SendAppCommand(APPCOMMAND_MEDIA_PREVIOUSTRACK, FAPPCOMMAND_MOUSE));
  EXPECT_TRUE(SendAppCommand(APPCOMMAND_MEDIA_PREVIOUSTRACK, FAPPCOMMAND_MOUSE));  // a mouse button again
  EXPECT_FALSE(SendAppCommand(APPCOMMAND_VOLUME_UP, FAPPCOMMAND_KEY));  // the system's
  EXPECT_EQ((std::vector<std::string>{"NextSong", "Play", "Play", "PrevSong", "PrevSong"}), Calls());
}

TEST_F(RemotesTest, AnInvalidJoystickSettingIsStoredBackAsOff) {
  WriteSetting(settings::kUseJoystick, 7);
  Start();
  EXPECT_EQ(0, Remote().JoystickMode());
  EXPECT_EQ(0, ReadSetting(settings::kUseJoystick));
  // Movement without a captured joystick changes nothing.
  PostMessageA(form_->Handle(), MM_JOY1MOVE, 0, MAKELPARAM(0, 32767));
  PostMessageA(form_->Handle(), MM_JOY1MOVE, 0, MAKELPARAM(32767, 32767));
  wintest::PumpMessages(100ms);
  EXPECT_TRUE(Calls().empty());

  WriteSetting(settings::kUseJoystick, 2);
  // Mode 7 was turned into 0 at start-up; the new setting is taken up by releasing and setting up
  // again, without a new form.
  Remote().ReleaseJoystick();
  Remote().SetUpJoystick();
  EXPECT_EQ(2, Remote().JoystickMode());
  Remote().ReleaseJoystick();
  EXPECT_EQ(0, Remote().JoystickMode());
}

TEST_F(RemotesTest, WindowActionsShowAndHideTheForms) {
  HWND manager = CreateWindowExA(0, "STATIC", "manager", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                                 nullptr, nullptr);
  // Offers the form a window to show and hide; the playlist side is left empty.
  class ManagerPart final : public MusicManagerPart {
   public:
    explicit ManagerPart(HWND window) : window_(window) {}
    int PlaylistCount() const override { return 0; }
    void RemoveAll() override {}
    void AddFile(const std::string&) override {}
    void LoadPlaylistFile(const std::string&) override {}
    void RefreshStatus() override {}
    HWND WindowHandle() const override { return window_; }

   private:
    HWND window_;
  } part(manager);
  Start();
  form_->SetMusicManager(&part);
  Remote().RunAction(static_cast<int>(RemoteAction::kMusicManager));
  EXPECT_TRUE(IsWindowVisible(manager));
  Remote().RunAction(static_cast<int>(RemoteAction::kMusicManager));
  EXPECT_FALSE(IsWindowVisible(manager));
  // A minimized window still counts as visible to IsWindowVisible, so a plain visibility toggle
  // would hide it; the action must restore it instead.
  ShowWindow(manager, SW_SHOWMINIMIZED);
  Remote().RunAction(static_cast<int>(RemoteAction::kMusicManager));
  EXPECT_TRUE(IsWindowVisible(manager));
  EXPECT_FALSE(IsIconic(manager));
  ShowWindow(manager, SW_SHOWMAXIMIZED);
  // The maximized state has to survive the action, so the restore used for a minimized window must
  // not be applied here.
  Remote().RunAction(static_cast<int>(RemoteAction::kMusicManager));
  EXPECT_TRUE(IsZoomed(manager));
  // No Configuration window yet: nothing happens.
  Remote().RunAction(static_cast<int>(RemoteAction::kConfiguration));
  // `part` ends with this test body, before TearDown destroys the form, so the form must let go of
  // it first.
  form_->SetMusicManager(nullptr);
  DestroyWindow(manager);
}

}  // namespace
}  // namespace melodeck::shell
