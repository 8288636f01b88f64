/*
 * Builds the manager window, restores its placement, fills the playlist, and on destruction saves
 * placement, page settings and history. Messages enter through HandleMessage, which deals with
 * size, DPI, tabs and closing itself and offers commands, notifications, drawing and colours to
 * the pages in turn until one takes them. Tab index, ManagerPage value, kPageNames and pages_
 * share one order, and the code casts between them. Captions live in one map, which the tabs read
 * when they are made and SetControlCaption changes later. Fonts and layout depend on dpi_, so a
 * DPI change sets that first and lays out last.
 */
#include "library/win32/music_manager.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "forms/desktop.h"
#include "forms/dpi.h"
#include "forms/dropped_files.h"
#include "forms/program_files.h"
#include "library/win32/lead_bytes.h"
#include "library/window_placement.h"
#include "settings/settings_store.h"

namespace melodeck {
namespace {

// Design widths, handed to SetPanels again with the new DPI on each DPI change. RefreshStatus
// fills exactly these three panels.
const std::vector<int> kStatusPanels = {80, 110, 180};
// Indexed by tab number, so the order must match pages_ and ManagerPage.
constexpr const char* kPageNames[] = {"PagePlaylist", "PageExplorer", "PageEditor"};

// The starting content of captions_, built once on the first call. List columns use the key "list
// name:column", so "PlayList:5" is the sixth column, "Vol".
const std::map<std::string, std::string>& DefaultCaptions() {
  static const std::map<std::string, std::string> captions = {
      {"PagePlaylist", "Playlist"}, {"PageExplorer", "Explorer"}, {"PageEditor", "Editor"},
      {"BAdd", "Add"}, {"BRemove", "Remove"}, {"BSave", "Save"}, {"BToPlaylist", "&To Playlist"},
      {"BDelete", "&Delete"}, {"BUpdate", "&Update"}, {"BFolder", "&Folder"}, {"BCurrentSong", "&Current Song"},
      {"BChange", "C&hange"}, {"BFont", "F&ont"}, {"CWordWrap", "&Word Wrap"}, {"CEditMode", "&Edit Mode"},
      {"LTitle", "Title :"}, {"LArtist", "Artist :"}, {"LAlbum", "Album :"}, {"LGenre", "Genre :"},
      {"LFile", "File :"}, {"GBLyric", "Lyric :"}, {"LVolume", "Volume :"}, {"LSpeed", "Speed :"},
      {"PMOpenFile", "Open File"}, {"PMOpenDirectory", "Open Directory"}, {"PMAddFile", "Add File"},
      {"PMAddDirectory", "Add Directory"}, {"PMRemoveSelected", "Remove Selected"}, {"PMRemoveAll", "Remove All"},
      {"FolderPromptAdd", "Choose a folder to add with all its subfolders:"},
      {"FolderPromptMusic", "Choose the folder of your music:"},
      {"PMRemoveDeadLinks", "Remove Dead Links"}, {"PMPlay", "Play"}, {"PMEdit", "Edit"},
      {"PMSelectAll", "Select All"}, {"PMToPlaylist", "To Playlist"}, {"PMSortBy", "Sort By"},
      {"PMSortByTitle", "Title"}, {"PMSortByArtist", "Artist"}, {"PMSortByAlbum", "Album"},
      {"PMSortByGenre", "Genre"}, {"PMSortByTime", "Time"}, {"PMItemRemoveSelected", "Remove Selected"},
      {"PMItemRemoveDeadLinks", "Remove Dead Links"}, {"PMDeleteItem", "Delete"}, {"PMVolume", "Volume"},
      {"PMSpeed", "Speed"}, {"PMVolumeReset", "Reset"}, {"PMVolumeSet", "Set"}, {"PMSpeedReset", "Reset"},
      {"PMSpeedSet", "Set"},
      {"PlayList:0", "Title"}, {"PlayList:1", "Artist"}, {"PlayList:2", "Album"}, {"PlayList:3", "Genre"},
      {"PlayList:4", "Time"}, {"PlayList:5", "Vol"}, {"PlayList:6", "Spd"},
      {"SongList:0", "Title"}, {"SongList:1", "Artist"}, {"SongList:2", "Album"}, {"SongList:3", "Genre"},
      {"SongList:4", "Time"}};
  return captions;
}

// Reads the stored bounds, raises width and height to the minimum (a stored 200 becomes 360 with
// kMinimumSize), then moves the window into the work areas of the monitors attached now. The
// window is neither activated nor raised.
void RestorePlacement(HWND window, int minimum_size) {
  WindowBounds bounds{ReadSetting(settings::kManagerLeft), ReadSetting(settings::kManagerTop),
                      std::max(ReadSetting(settings::kManagerWidth), minimum_size),
                      std::max(ReadSetting(settings::kManagerHeight), minimum_size)};
  std::vector<WorkArea> areas;
  for (const RECT& r : forms::MonitorWorkAreas()) areas.push_back({r.left, r.top, r.right, r.bottom});
  // A place on no screen at all (a monitor since unplugged) starts afresh.
  if (!OverlapsAnyWorkArea(bounds, areas)) {
    // The place alone goes back to its default; the stored size is kept.
    bounds.left = settings::kManagerLeft.default_value;
    bounds.top = settings::kManagerTop.default_value;
  }
  bounds = ClampedIntoWorkArea(bounds, areas);
  SetWindowPos(window, nullptr, bounds.left, bounds.top, bounds.width, bounds.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Saves the normal position rather than the current rectangle, so a window closed while minimised
// or maximised comes back at its restored size. If Windows cannot report the placement, the stored
// values stay as they were.
void SavePlacement(HWND window) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  if (!GetWindowPlacement(window, &placement)) return;
  const RECT& r = placement.rcNormalPosition;
  WriteSetting(settings::kManagerLeft, r.left);
  WriteSetting(settings::kManagerTop, r.top);
  WriteSetting(settings::kManagerWidth, r.right - r.left);
  WriteSetting(settings::kManagerHeight, r.bottom - r.top);
}

}  // namespace

// The pages receive references to the models and to the editor page, so this relies on the
// declaration order in the class: models first, then the editor page, then the two list pages, and
// the item menu last.
MusicManager::MusicManager(const std::string& startup_command_line, CommandLineHandOver hand_over,
                           StartupText startup_text)
    : editor_page_(*this, playlist_, songs_),
      playlist_page_(*this, playlist_, editor_page_),
      explorer_page_(*this, songs_, playlist_, editor_page_),
      pages_{&playlist_page_, &explorer_page_, &editor_page_},
      item_menu_(*this, playlist_page_, explorer_page_, editor_page_) {
  // Both models share one platform_, which is declared before them and therefore outlives them.
  playlist_.SetPlatform(&platform_);
  songs_.SetPlatform(&platform_);
  forms::InitFormControls();
  forms::RegisterWindowClass(kClassName, 0, LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1)),
                             reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  captions_ = DefaultCaptions();
  // Holds until the constructor returns, so the window and its child controls are created under
  // per-monitor DPI awareness.
  const forms::ScopedPerMonitorDpi per_monitor;
  Create(kClassName, kCaption, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, WS_EX_APPWINDOW | WS_EX_ACCEPTFILES |
         WS_EX_CONTROLPARENT, CW_USEDEFAULT, CW_USEDEFAULT, 460, 460);
  // Read from the created window, since everything made below is sized by it and the monitor is
  // not known earlier.
  dpi_ = forms::WindowDpi(Handle());

  status_.Create(Handle());
  status_.SetPanels(kStatusPanels, dpi_);
  tabs_.Create(Handle(), kIdTabs);
  pictures_.Make(dpi_);
  // Each page builds its controls inside the tab page just added, which ties the tab order to
  // pages_.
  for (size_t i = 0; i < pages_.size(); ++i) pages_[i]->Create(tabs_.AddPage(Caption(kPageNames[i])));
  ApplyFonts();
  tabs_.Select(0);

  editor_page_.ReadSettings();
  // The pages already exist here, so a size message caused by the move can lay them out.
  RestorePlacement(Handle(), kMinimumSize);
  playlist_page_.ReadSettings();
  explorer_page_.ReadSettings();

  program_directory_ = forms::ProgramDirectory();
  if (startup_text) startup_text("Loading History...");
  // Set before either the history or the command line fills the playlist.
  playlist_.SetAutoRead(ReadSetting(settings::kAutoRead) != 0);
  // History and command line exclude each other. With a command line but no hand_over function,
  // nothing is loaded and the history is not read either.
  if (startup_command_line.empty()) {
    playlist_.LoadHistory(program_directory_);
  } else if (hand_over) {
    hand_over(startup_command_line);
  }
  playlist_page_.List().ShowRowCount();
  RefreshStatus();
  forms::EnableDialogNavigation(Handle());
}

// Saves first, then disconnects the playlist from its listener and playback, writes the history
// and destroys the window last, because the pages need their controls to write their settings.
MusicManager::~MusicManager() {
  // Without a window the page settings and placement cannot be read and keep their stored values;
  // the history is still written below.
  if (Handle()) {
    for (MusicManagerPage* page : pages_) page->WriteSettings();
    SavePlacement(Handle());
  }
  // Disconnected before the members are destroyed, so the playlist no longer calls out during the
  // rest of the shutdown.
  playlist_.SetListener(nullptr);
  playlist_page_.List().Follow(false);
  playlist_.SetPlayback(nullptr);
  playlist_.SaveHistory(program_directory_);
  Destroy();
}

// Null selects default_host_, so host_ is never null and its callers need no check. The caller
// keeps ownership and must keep the host alive while it is set.
void MusicManager::SetHost(MusicManagerHost* host) { host_ = host ? host : &default_host_; }

// Stores the option for the next start and applies it to the running playlist.
void MusicManager::SetAutoRead(bool on) {
  WriteSetting(settings::kAutoRead, on ? 1 : 0);
  playlist_.SetAutoRead(on);
}

// ---- fonts, layout and DPI ------------------------------------------------------------

void MusicManager::ApplyFonts() {
  font_ = forms::MessageFont(dpi_);
  if (!form_font_name_.empty()) {
    // Another face at the system's size and weight.
    LOGFONTA face{};
    GetObjectA(font_.Get(), sizeof(face), &face);
    // Cuts a longer name to what LOGFONT holds, 31 bytes and the terminator.
    lstrcpynA(face.lfFaceName, form_font_name_.c_str(), LF_FACESIZE);
    face.lfCharSet = DEFAULT_CHARSET;
    font_ = forms::UniqueGdiObject(CreateFontIndirectA(&face));
  }
  forms::SetFontOfChildren(Handle(), static_cast<HFONT>(font_.Get()));
  for (MusicManagerPage* page : pages_) page->FontsChanged();
}

// An empty stored name means the system's message font. The layout is redone after the fonts, as
// control sizes may depend on the text.
void MusicManager::SetFormFontName(const std::string& font_name) {
  // The faces old dialogs were drawn in stand for "the system's dialog font",
  // which today is the message font.
  const bool classic = lstrcmpiA(font_name.c_str(), "MS Sans Serif") == 0 ||
                       lstrcmpiA(font_name.c_str(), "MS Shell Dlg") == 0 ||
                       lstrcmpiA(font_name.c_str(), "MS Shell Dlg 2") == 0;
  form_font_name_ = classic ? std::string() : font_name;
  ApplyFonts();
  Resize();
}

// Places the status bar, then the tabs above it, then the controls inside the pages; each step
// uses the space the one before it left.
void MusicManager::Resize() {
  // A size message can arrive before the constructor has made the status bar.
  if (!status_.Handle()) return;
  // A status bar moves itself to the parent's bottom edge when it receives WM_SIZE, so its
  // position is not computed here.
  SendMessageA(status_.Handle(), WM_SIZE, 0, 0);
  RECT client;
  GetClientRect(Handle(), &client);
  const int margin = Scale(4);
  RECT area{client.left + margin, client.top + margin, client.right - margin,
            client.bottom - status_.Height() - margin / 2};
  tabs_.Place(area);
  for (MusicManagerPage* page : pages_) page->Layout();
}

// The old DPI is kept for the pages, which need both values to convert their column widths.
// Pictures and fonts are renewed before DpiChanged, so the pages find the new ones there.
void MusicManager::ChangeDpi(UINT dpi, const RECT* suggested) {
  const UINT old_dpi = dpi_;
  dpi_ = dpi;
  status_.SetPanels(kStatusPanels, dpi_);
  // Destroys the old image lists, so handles taken from pictures_ earlier are dead after this
  // line.
  pictures_.Make(dpi_);
  ApplyFonts();
  // Column widths keep their design size at the new DPI.
  for (MusicManagerPage* page : pages_) page->DpiChanged(old_dpi);
  if (suggested) {
    SetWindowPos(Handle(), nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Called even after SetWindowPos, which sends no size message when the size stays the same.
  Resize();
  InvalidateRect(Handle(), nullptr, TRUE);
}

// ---- pages and status ------------------------------------------------------------------

ManagerPage MusicManager::CurrentPage() const { return static_cast<ManagerPage>(std::max(0, tabs_.Current())); }

void MusicManager::ShowPage(ManagerPage page) {
  tabs_.Select(static_cast<int>(page));
  PageChanged();
}

// Runs after the tab selection has changed, because it tells the page now current that it is shown
// and takes the status texts from it.
void MusicManager::PageChanged() {
  pages_[static_cast<size_t>(CurrentPage())]->Shown();
  RefreshStatus();
  // The keyboard follows the page: the focus never stays on a control it hid.
  const HWND focus = GetFocus();
  // A focus outside this window, or on a control still visible, is left alone.
  if (focus && IsChild(Handle(), focus) && !IsWindowVisible(focus)) {
    const HWND page = tabs_.Page(tabs_.Current());
    if (const HWND first = GetNextDlgTabItem(page, nullptr, FALSE)) SetFocus(first);
  }
}

// Restoring comes first because SW_SHOW alone would leave a minimised window minimised.
void MusicManager::ShowPlaylistPage() {
  if (IsIconic(Handle())) ShowWindow(Handle(), SW_RESTORE);
  ShowWindow(Handle(), SW_SHOW);
  ShowPage(ManagerPage::kPlaylist);
  SetForegroundWindow(Handle());
}

void MusicManager::ShowSongEditor() {
  if (IsIconic(Handle())) ShowWindow(Handle(), SW_RESTORE);
  ShowWindow(Handle(), SW_SHOW);
  // Filled before the page is shown, so the previous record does not appear first.
  editor_page_.ShowCurrentSong();
  ShowPage(ManagerPage::kEditor);
  SetForegroundWindow(Handle());
}

void MusicManager::RefreshStatus() {
  if (!status_.Handle()) return;
  for (int panel = 0; panel < 3; ++panel) status_.SetText(panel, StatusText(panel), panel < 2);
}

std::string MusicManager::StatusText(int panel) const {
  return pages_[static_cast<size_t>(CurrentPage())]->StatusText(panel);
}

// ---- menus ---------------------------------------------------------------------------------

void MusicManager::OpenItemMenu(POINT at, bool from_skin) { item_menu_.Open(at, from_skin); }

// The playlist page is asked first and the item menu gets what it refuses. An id neither knows is
// ignored.
void MusicManager::RunMenuCommand(int id) {
  if (!playlist_page_.RunMenuCommand(id)) item_menu_.Run(id);
}

// ---- captions ------------------------------------------------------------------------------

std::string MusicManager::Caption(const std::string& name) const {
  const auto found = captions_.find(name);
  return found == captions_.end() ? std::string() : found->second;
}

// The first page with a control of that name wins; null if no page has one.
HWND MusicManager::ControlHandle(const std::string& name) const {
  for (const MusicManagerPage* page : pages_) {
    if (HWND control = page->ControlHandle(name)) return control;
  }
  return nullptr;
}

bool MusicManager::SetControlCaption(const std::string& name, const std::string& caption) {
  // Kept either way: a control made later under this name takes it.
  const bool known = captions_.find(name) != captions_.end() || ControlHandle(name);
  captions_[name] = caption;
  if (!known) return false;
  for (int i = 0; i < tabs_.Count(); ++i) {
    if (name == kPageNames[i]) {
      tabs_.SetCaption(i, caption);
      return true;
    }
  }
  for (MusicManagerPage* page : pages_) {
    if (page->SetCaption(name, caption)) break;
  }
  return true;
}

// Alt and a letter: the tab whose caption marks that letter, else what the
// page shown takes (the other controls' access keys are the dialog navigation's).
bool MusicManager::AccessKey(char key) {
  const CodePageLeadByteRule rule;
  for (int i = 0; i < tabs_.Count(); ++i) {
    if (!HasAccessKey(Caption(kPageNames[i]), key, rule)) continue;
    ShowPage(static_cast<ManagerPage>(i));
    SetFocus(tabs_.Handle());
    return true;
  }
  return pages_[static_cast<size_t>(CurrentPage())]->AccessKey(key);
}

// ---- messages ------------------------------------------------------------------------------

LRESULT MusicManager::Notify(const NMHDR& header) {
  if (header.idFrom == kIdTabs && header.code == TCN_SELCHANGE) {
    ShowPage(static_cast<ManagerPage>(tabs_.Current()));
    return 0;
  }
  LRESULT result = 0;
  for (MusicManagerPage* page : pages_) {
    if (page->Notify(header, result)) return result;
  }
  return 0;
}

LRESULT MusicManager::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      // Closing only hides it: it lives as long as the program.
      ShowWindow(Handle(), SW_HIDE);
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      info->ptMinTrackSize.x = kMinimumSize;
      info->ptMinTrackSize.y = kMinimumSize;
      return 0;
    }
    case WM_SIZE:
      Resize();
      return 0;
    case WM_DROPFILES:
      // The names are taken from the drop handle and added to the playlist, whichever page is
      // shown.
      playlist_.AddDroppedNames(forms::TakeDroppedNames(reinterpret_cast<HDROP>(wparam), kMaxDroppedName), false);
      return 0;
    case WM_NOTIFY:
      return Notify(*reinterpret_cast<const NMHDR*>(lparam));
    case WM_COMMAND:
      for (MusicManagerPage* page : pages_) {
        if (page->Command(LOWORD(wparam), HIWORD(wparam))) break;
      }
      return 0;
    case WM_CONTEXTMENU: {
      const auto from = reinterpret_cast<HWND>(wparam);
      // A context menu asked for outside the two lists goes on to the default handler.
      const forms::ReportList* list = from == PlayListView().Handle()   ? &PlayListView()
                                      : from == SongListView().Handle() ? &SongListView()
                                                                        : nullptr;
      if (!list) break;
      // The signed macros matter: on a monitor left of or above the primary one, screen
      // coordinates are negative.
      POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      if (at.x == -1 && at.y == -1) {  // the menu key: at the focused row
        // With no focused row the menu opens at row 0.
        RECT cell = list->CellRect(std::max(0, list->FocusedRow()), 0);
        at = {cell.left + Scale(8), cell.bottom};
        ClientToScreen(from, &at);
      }
      OpenItemMenu(at, false);
      return 0;
    }
    case WM_DRAWITEM:
      for (MusicManagerPage* page : pages_) {
        if (page->DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam))) return TRUE;
      }
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
      for (MusicManagerPage* page : pages_) {
        if (HBRUSH brush = page->ControlColor(reinterpret_cast<HWND>(lparam), reinterpret_cast<HDC>(wparam))) {
          return reinterpret_cast<LRESULT>(brush);
        }
      }
      break;
    case PlaylistPage::kCheckPanelFocus:
      playlist_page_.CheckPanelFocus();
      return 0;
    case forms::kNextPageMessage: {
      const int count = tabs_.Count();
      // Wraps at both ends: with three tabs, going back from tab 0 gives (0 + 2) % 3 = 2, and
      // going on from tab 2 gives 3 % 3 = 0.
      ShowPage(static_cast<ManagerPage>((tabs_.Current() + (wparam ? 1 : count - 1)) % count));
      return 0;
    }
    case WM_DPICHANGED:
      ChangeDpi(HIWORD(wparam), reinterpret_cast<const RECT*>(lparam));
      return 0;
    case WM_SYSCOMMAND:
      // Alt and a letter no control took: the window has no menu bar to open.
      if ((wparam & 0xFFF0) == SC_KEYMENU && lparam > ' ' && AccessKey(static_cast<char>(lparam))) return 0;
      break;
    default:
      break;
  }
  return DefaultHandler(message, wparam, lparam);
}

}  // namespace melodeck
