/*
 * Runs the window around the playlist, from saved bounds and first load to the final save. The
 * constructor creates the window and status bar before it fills the playlist, because the playlist
 * reports back through the listener and RefreshStatus writes to that bar. Window messages arrive
 * in HandleMessage, which passes drops to the playlist and size changes to the bar. The destructor
 * stores the bounds, detaches the playlist, saves it and only then destroys the window.
 */
#include "library/music_manager.h"

#include <commctrl.h>

#include "forms/dropped_files.h"
#include "forms/program_files.h"
#include "library/music_manager_status.h"
#include "settings/settings_store.h"

namespace melodeck {
namespace {

constexpr int kStatusPanelRight[] = {80, 190, 370};  // widths 80, 110, 180

}  // namespace

MusicManager::MusicManager(const std::string& startup_command_line, CommandLineHandOver hand_over,
                           StartupText startup_text) {
  forms::RegisterWindowClass(kClassName, 0, LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1)),
                             reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  const int left = ReadSetting(settings::kManagerLeft);
  const int top = ReadSetting(settings::kManagerTop);
  const int width = ReadSetting(settings::kManagerWidth);
  const int height = ReadSetting(settings::kManagerHeight);
  Create(kClassName, kCaption, WS_OVERLAPPEDWINDOW, WS_EX_APPWINDOW | WS_EX_ACCEPTFILES, left, top, width, height);

  // Registers the status bar's window class, which must exist before the bar is created.
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  status_bar_ = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, Handle(), nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  if (status_bar_) SendMessageA(status_bar_, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(kStatusPanelRight));

  program_directory_ = forms::ProgramDirectory();
  if (startup_text) startup_text("Loading History...");
  playlist_.SetAutoRead(ReadSetting(settings::kAutoRead) != 0);
  playlist_.SetListener(this);
  // A command line without a hand_over loads nothing: the history is skipped as well.
  if (startup_command_line.empty()) {
    playlist_.LoadHistory(program_directory_);
  } else if (hand_over) {
    hand_over(startup_command_line);
  }
  RefreshStatus();
}

MusicManager::~MusicManager() {
  RECT r{};
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  // rcNormalPosition is the restored rectangle, so closing while minimised or maximised still
  // stores the ordinary size.
  if (Handle() && GetWindowPlacement(Handle(), &placement)) {
    r = placement.rcNormalPosition;
    WriteSetting(settings::kManagerLeft, r.left);
    WriteSetting(settings::kManagerTop, r.top);
    WriteSetting(settings::kManagerWidth, r.right - r.left);
    WriteSetting(settings::kManagerHeight, r.bottom - r.top);
  }
  // Detached first, so that nothing the playlist does from here on calls back into a window being
  // torn down.
  playlist_.SetListener(nullptr);
  playlist_.SetPlayback(nullptr);
  playlist_.SaveHistory(program_directory_);
  Destroy();
}

void MusicManager::ShowPlaylistPage() {
  // SW_SHOW alone would leave a minimised window minimised.
  if (IsIconic(Handle())) ShowWindow(Handle(), SW_RESTORE);
  ShowWindow(Handle(), SW_SHOW);
  SetForegroundWindow(Handle());
}

void MusicManager::RefreshStatus() {
  if (!status_bar_) return;
  // The temporary string lives until the end of the statement, and SendMessageA returns only after
  // the bar has handled the text, so the pointer stays valid.
  SendMessageA(status_bar_, SB_SETTEXTA, 0 | SBT_NOBORDERS, reinterpret_cast<LPARAM>(StatusText(0).c_str()));
  SendMessageA(status_bar_, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>(""));
  SendMessageA(status_bar_, SB_SETTEXTA, 2, reinterpret_cast<LPARAM>(StatusText(2).c_str()));
}

std::string MusicManager::StatusText(int panel) const {
  switch (panel) {
    case 0:
      return PlaylistSongCountText(playlist_);
    case 2:
      return PlaylistTotalTimeText(playlist_);
    default:
      return {};
  }
}

void MusicManager::FormDropFiles(HDROP drop) {
  playlist_.AddDroppedNames(forms::TakeDroppedNames(drop, kMaxDroppedName), false);
}

void MusicManager::FormResize() {
  // A status bar fits itself to its parent's width on WM_SIZE, so the zeros do no harm. The handle
  // is null until the constructor has made the bar.
  if (status_bar_) SendMessageA(status_bar_, WM_SIZE, 0, 0);
}

LRESULT MusicManager::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      // Closing only hides it: it lives as long as the program.
      ShowWindow(Handle(), SW_HIDE);
      // The message stops here because the Windows default for WM_CLOSE destroys the window.
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      info->ptMinTrackSize.x = kMinimumSize;
      info->ptMinTrackSize.y = kMinimumSize;
      return 0;
    }
    case WM_SIZE:
      FormResize();
      return 0;
    case WM_DROPFILES:
      FormDropFiles(reinterpret_cast<HDROP>(wparam));
      return 0;
    default:
      return DefaultHandler(message, wparam, lparam);
  }
}

}  // namespace melodeck
