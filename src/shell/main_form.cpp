/*
 * Runs the program's main window: the start-up picture first, then the interface with its playback
 * and remote controls, moved along by a timer. StartInterface builds the interface, and
 * AttachInterface makes the playback before the remote controls, which are constructed from it;
 * DetachInterface drops the two in reverse. HandleMessage passes timer ticks to PumpTimer, a
 * handed-over command line to CommandLineReceived, and input to the remote controls or menus.
 * RebuildInterface puts a new interface between a detach and an attach and carries the song and
 * input settings across. FormDestroy stores the resume place while the playback still exists.
 */
#include "shell/main_form.h"

#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <optional>

#include "settings/settings_store.h"
#include "forms/desktop.h"
#include "forms/handles.h"
#include "forms/message_box.h"
#include "forms/program_files.h"
#include "shell/command_line.h"

namespace melodeck::shell {
namespace {

constexpr UINT_PTR kPumpTimerId = 1;
constexpr UINT kJoystick1Move = MM_JOY1MOVE;
constexpr UINT kJoystick2Move = MM_JOY2MOVE;
constexpr UINT kJoystick1ButtonDown = MM_JOY1BUTTONDOWN;
constexpr UINT kJoystick2ButtonDown = MM_JOY2BUTTONDOWN;
constexpr UINT kJoystick1ButtonUp = MM_JOY1BUTTONUP;
constexpr UINT kJoystick2ButtonUp = MM_JOY2BUTTONUP;
// The build stops if these message numbers differ from the ones expected here.
static_assert(kJoystick1Move == 928 && kJoystick2Move == 929 && kJoystick1ButtonDown == 949 &&
              kJoystick2ButtonUp == 952);
constexpr int kDesignWidth = 320;
constexpr int kDesignHeight = 240;

}  // namespace

bool IsJoystickMessage(UINT message) {
  switch (message) {
    case kJoystick1Move:
    case kJoystick2Move:
    case kJoystick1ButtonDown:
    case kJoystick2ButtonDown:
    case kJoystick1ButtonUp:
    case kJoystick2ButtonUp:
      return true;
    default:
      return false;
  }
}

void HandCommandLineTo(HWND main_form, const std::string& command_line) {
  // The caption must be set before the message is posted: the message carries no text, and
  // CommandLineReceived reads the line back from the caption.
  SetWindowTextA(main_form, command_line.c_str());
  PostMessageA(main_form, kCommandLineMessage, kCommandLineParam, kCommandLineParam);
}

MainForm::MainForm(HWND owner, const ShellParts& parts) : parts_(parts) {
  forms::RegisterWindowClass(kMainFormClass, 0, LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1)),
                             static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  startup_screen_shown_ = ReadSetting(settings::kSplashScreen);
  SIZE size{kDesignWidth, kDesignHeight};
  if (startup_screen_shown_) {
    std::string path = forms::ProgramDirectory() + "splash.bmp";
    if (!splash_.Load(path)) {
      // Returning here leaves the window, pump_ and menus_ unmade, which is why the teardown tests
      // each of them before use.
      failure_ = "Cannot load the start-up picture " + path + ".";
      return;
    }
    size = splash_.Size();
  }
  // Centred on the primary screen: 320 by 240 on a 1920 by 1080 screen gives x = (1920 - 320) / 2
  // = 800 and y = (1080 - 240) / 2 = 420.
  int x = (GetSystemMetrics(SM_CXSCREEN) - size.cx) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - size.cy) / 2;
  // Visible from its creation when it is the start-up screen, so it is hidden
  // only once start-up has finished.
  DWORD style = WS_POPUP | (startup_screen_shown_ ? WS_VISIBLE : 0);
  Create(kMainFormClass, forms::kProductCaption, style, WS_EX_TOPMOST, x, y, size.cx, size.cy, owner);
  // Media keys pressed in any window of ours reach the remote controls here.
  forms::TakeApplicationCommands(Handle(), true);
  pump_ = std::make_unique<forms::Timer>(Handle(), kPumpTimerId, kPumpInterval);
  menus_ = std::make_unique<ControlMenus>(Handle(), parts_.menu_hooks);
  // Sends WM_PAINT at once, so the picture appears without a message loop having to run first.
  if (startup_screen_shown_) UpdateWindow(Handle());
}

// The interface was built on this window, so FormDestroy takes it down before Destroy removes the
// window.
MainForm::~MainForm() {
  FormDestroy();
  if (Handle()) forms::TakeApplicationCommands(Handle(), false);
  Destroy();
}

void MainForm::ShowStartupText(const std::string& text) {
  if (!startup_screen_shown_ || !Handle()) return;
  label_text_ = text;
  // RDW_UPDATENOW paints before the call returns, so the text shows even while start-up work keeps
  // messages waiting.
  RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

bool MainForm::StartInterface(InterfaceFailure* failure) {
  interface_ = UserInterface::Create(Handle(), this, failure);
  if (!interface_) return false;
  AttachInterface();
  if (remotes_) {
    remotes_->SetUpJoystick();
    remotes_->SetMediaKeys(ReadSetting(settings::kUseMediaKeys) != 0);
  }
  // Ticks start only now that playback and remote controls are attached.
  pump_->Enable();
  live_hotkeys_ = ReadSetting(settings::kUseHotkey) != 0;
  // Where the last run ended; a song on the command line replaces it when it arrives.
  if (playback_) {
    const int row = ReadSetting(settings::kResumeRow);
    // A negative stored row means there is no place to resume. The position is kept in
    // milliseconds, so 83500 resumes at 83.5 seconds.
    if (row >= 0) {
      playback_->ResumeAt(row, static_cast<float>(ReadSetting(settings::kResumePosition)) / 1000.0f);
    } else {
      playback_->ApplyStartPosition();
    }
  }
  return true;
}

bool MainForm::RebuildInterface() {
  if (!interface_ || destroyed_) return false;
  // Off until the song is back in place, so that no tick acts on a half-built player.
  pump_->Disable();
  // Off through the old interface, so the volume the sliders store is the restored one.
  const bool keep_down = menus_->KeepDownOn();
  if (keep_down) menus_->ToggleKeepDown();

  // Copied out because DetachInterface lets go of playback_; SetCurrentSong puts the copy into its
  // successor below.
  tagMusicInformation song;
  int song_index = 0;
  if (playback_) {
    CopyInformation(&song, &playback_->CurrentSong());
    song_index = playback_->CurrentIndex();
  }
  // Stays empty when there were no remote controls, and new ones then keep the table they start
  // with.
  std::optional<std::array<int, 10>> hotkey_table;
  bool joystick = false;
  bool media_keys = false;
  if (remotes_) {
    hotkey_table = remotes_->HotkeyTable();
    joystick = remotes_->JoystickMode() != 0;
    media_keys = remotes_->MediaKeysOn();
  }
  DetachInterface();
  interface_->Shutdown();

  InterfaceFailure failure;
  // Built into a local first, so interface_ still holds the old object to fall back on if this
  // fails.
  std::unique_ptr<UserInterface> rebuilt = UserInterface::Create(Handle(), nullptr, &failure);
  const bool built = rebuilt != nullptr;
  if (built) {
    std::unique_ptr<UserInterface> old = std::move(interface_);
    interface_ = std::move(rebuilt);
    old.reset();  // its engine binding released; the library stays loaded by the new one
  } else {
    // The old interface stays, without skins, so the player goes on and
    // another choice can be applied.
    interface_->SetNotifyWindow(nullptr);
  }
  // Attaches whichever interface is now in interface_, so playback and remote controls are made
  // again after a failed build too.
  AttachInterface();
  if (remotes_) {
    if (hotkey_table) remotes_->SetHotkeyTable(*hotkey_table);
    if (joystick) remotes_->SetUpJoystick();
    remotes_->SetMediaKeys(media_keys);
  }
  if (playback_) playback_->SetCurrentSong(song, song_index);
  // Keep Down was switched off above, so this toggle switches it on.
  if (keep_down) menus_->ToggleKeepDown();
  if (playback_) playback_->ReloadCurrentSong();
  pump_->Enable();
  // Told last, when the player is attached and the pump is running again.
  if (!built) forms::ShowMessage(Handle(), failure.text, failure.caption.c_str());
  return built;
}

void MainForm::AttachInterface() {
  menus_->Attach(interface_.get());
  interface_->SetMenuHandler([this](skin::PopupTarget menu, skin::Point at, skin::SkinObject* owner) {
    menus_->Open(menu, at, owner);
  });
  if (parts_.make_playback) AttachPlayback(parts_.make_playback(*interface_));
  if (playback_) {
    // The handles are looked up at each call, so a window set or cleared later is noticed; null
    // means there is none.
    Remotes::Forms forms;
    forms.music_manager = [this] { return music_manager_ ? music_manager_->WindowHandle() : nullptr; };
    forms.configuration = [this] { return configuration_ ? configuration_->WindowHandle() : nullptr; };
    remotes_ = std::make_unique<Remotes>(Handle(), *interface_, *playback_, *menus_, std::move(forms));
  }
}

// The order follows who uses whom: the hook lets outside users of the playback go first, then the
// remote controls built on it are dropped, and the playback itself goes last.
void MainForm::DetachInterface() {
  if (parts_.before_interface_destroyed) parts_.before_interface_destroyed();
  remotes_.reset();  // the joystick released, the media keys given back
  if (menus_) menus_->Attach(nullptr);
  playback_.reset();
}

void MainForm::PumpTimer() {
  if (remotes_) {
    if (live_hotkeys_) remotes_->PollHotkeys();
    remotes_->PollMediaKeys();
  }
  if (!playback_) return;
  // The engine changes state on its own too (a song ends, an open fails), so
  // the face follows it here rather than after each command.
  playback_->FollowEngineState();
  // Ticks are not counted while nothing plays, and the count is kept: 10 ticks before a pause
  // leave 9 to go after it.
  if (!playback_->IsPlaying()) return;
  playback_->RefreshLyricViews(0, false);
  if (++pump_ticks_ < kTicksPerCheck) return;
  pump_ticks_ = 0;
  playback_->UpdatePosition();
  // The playback still counts as playing although the engine has stopped, which is how a song that
  // ran out is recognised.
  if (playback_->EngineState() != kStateStopped) return;
  playback_->ApplyEndOfSongRule();
}

void MainForm::CommandLineReceived() {
  std::string name = CommandLineFileName(Caption());
  if (music_manager_) {
    switch (ClassifyCommandLineFile(name)) {
      case CommandLineFile::kSong:
        // The list is emptied so that the new song becomes row 0, the row played next. If the file
        // adds no entry, the count stays 0 and nothing is played.
        music_manager_->RemoveAll();
        music_manager_->AddFile(name);
        if (music_manager_->PlaylistCount() > 0 && playback_) playback_->PlayEntry(0);
        break;
      case CommandLineFile::kPlaylist:
        music_manager_->LoadPlaylistFile(name);
        if (music_manager_->PlaylistCount() > 0 && playback_) playback_->PlayEntry(0);
        break;
      case CommandLineFile::kNothing:
        break;
    }
    music_manager_->RefreshStatus();
  }
  if (!playback_) return;
  if (playback_->EngineState() == kStateStopped) playback_->Stop();
}

void MainForm::FormDestroy() {
  if (destroyed_) return;
  // Set before the teardown, so a second call returns at once and RebuildInterface refuses from
  // here on.
  destroyed_ = true;
  if (pump_) pump_->Disable();
  // The restored volume is the one the sliders store.
  if (menus_) menus_->TakeBackKeepDown();
  if (playback_) {
    const PlaybackHost::Place place = playback_->PlaceToResume();
    WriteSetting(settings::kResumeRow, place.row);
    // Whole milliseconds, matching the division by 1000 in StartInterface: 83.5 seconds is stored
    // as 83500, and a negative position as 0.
    WriteSetting(settings::kResumePosition, static_cast<int32_t>(std::max(0.0f, place.seconds) * 1000.0f));
  }
  DetachInterface();
  interface_.reset();
}

std::string MainForm::Caption() const {
  return forms::WindowText(Handle());
}

void MainForm::FormPaint() {
  forms::PaintDc paint(Handle());
  splash_.Paint(paint.Get(), label_text_);
}

LRESULT MainForm::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (IsJoystickMessage(message)) {
    if (remotes_) remotes_->JoystickMessage(message, wparam, lparam);
    return 0;
  }
  switch (message) {
    case WM_TIMER:
      if (wparam == kPumpTimerId) PumpTimer();
      return 0;
    case kCommandLineMessage:
      CommandLineReceived();
      return 0;
    case WM_HOTKEY:
      if (remotes_ && remotes_->HotkeyMessage(wparam)) return 0;
      return DefaultHandler(message, wparam, lparam);
    case WM_APPCOMMAND:
      // TRUE tells Windows that the command was handled, so it is not passed on.
      if (remotes_ && remotes_->AppCommand(lparam)) return TRUE;
      return DefaultHandler(message, wparam, lparam);
    case WM_PAINT:
      FormPaint();
      return 0;
    case WM_COMMAND:
      // A zero high word with a zero lparam marks a menu choice; accelerators send 1 and controls
      // send their window handle. The null test covers messages that arrive while the constructor
      // is still creating the window.
      if (HIWORD(wparam) == 0 && lparam == 0 && menus_ && menus_->Choose(LOWORD(wparam))) return 0;
      return DefaultHandler(message, wparam, lparam);
    case WM_CLOSE:
      // Closing the main form ends the program; it is torn down after the loop.
      PostQuitMessage(0);
      return 0;
    default:
      return DefaultHandler(message, wparam, lparam);
  }
}

}  // namespace melodeck::shell
