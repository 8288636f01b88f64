// The Music Manager's Playlist page and the item menu the lists share.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>

#include "forms/desktop.h"
#include "forms/dialogs.h"
#include "forms/message_box.h"
#include "forms/popup_menu.h"
#include "library/win32/music_manager.h"
#include "settings/settings_store.h"

namespace melodeck {
namespace {

// Built on the first call and then reused, so the returned reference stays valid for the rest of
// the program. Each entry pairs the text shown with its patterns, separated by semicolons.
const std::vector<forms::FileFilter>& OpenFilters() {
  static const std::vector<forms::FileFilter> filters = {
      {"All Music Files (SH,MP3,MP2,VQF,FLAC,OGG,PLA,M3U)",
       "*.SH;*.MP3;*.MP2;*.WAV;*.VQF;*.FLAC;*.OGG;*.OGA;*.PLA;*.M3U"},
      {"SH Files (S6,S7)", "*.SH"},
      {"MP3 Files (MP3)", "*.MP3"},
      {"MP2 Files (MP2)", "*.MP2"},
      {"WAV Files (WAV)", "*.WAV"},
      {"VQF Files (VQF)", "*.VQF"},
      {"FLAC Files (FLAC)", "*.FLAC"},
      {"Ogg Vorbis Files (OGG,OGA)", "*.OGG;*.OGA"},
      {"Playlist - PLA Files (PLA)", "*.PLA"},
      {"Playlist - M3U Files (M3U)", "*.M3U"}};
  return filters;
}

const std::vector<forms::FileFilter>& SaveFilters() {
  static const std::vector<forms::FileFilter> filters = {{"Playlist - PLA Files (PLA)", "*.PLA"},
                                                         {"Playlist - M3U Files (M3U)", "*.M3U"}};
  return filters;
}

// Percentages offered in the item menu. Each is added to a base id to make its menu id, and
// RunMenuCommand subtracts the base to get the percentage back, so a new value must not carry a
// volume id up into the speed ids.
constexpr int kVolumeValues[] = {150, 140, 130, 120, 110, 100, 90, 80, 70, 60, 50};
constexpr int kSpeedValues[] = {105, 104, 103, 102, 101, 100, 99, 98, 97, 96, 95};

}  // namespace

// An id of 0 in items stands for a separator, so no real command may use it. The result is the
// chosen id, and callers take 0 to mean that nothing was chosen.
UINT MusicManager::OpenMenu(const std::vector<std::pair<int, std::string>>& items, POINT at) {
  forms::PopupMenu menu;
  for (const auto& [id, caption] : items) {
    if (id == 0) menu.AddSeparator();
    else menu.AddItem(static_cast<UINT>(id), caption);
  }
  return menu.OpenAt(Handle(), at);
}

void MusicManager::BAddClick() {
  // Screen coordinates, so the menu drops from the lower left corner of the button.
  const RECT button = playlist_bar_.ButtonScreenRect(kIdBAdd);
  OpenAddMenu(POINT{button.left, button.bottom});
}

void MusicManager::OpenAddMenu(POINT at) {
  // The two Open commands replace the playlist and play, while the two Add commands do neither;
  // RunMenuCommand makes the difference through the play and clear arguments.
  const UINT chosen = OpenMenu({{kIdPMOpenFile, Caption("PMOpenFile")},
                                {kIdPMOpenDirectory, Caption("PMOpenDirectory")},
                                {0, ""},
                                {kIdPMAddFile, Caption("PMAddFile")},
                                {kIdPMAddDirectory, Caption("PMAddDirectory")}},
                               at);
  if (chosen) RunMenuCommand(static_cast<int>(chosen));
}

void MusicManager::BRemoveClick() {
  const RECT button = playlist_bar_.ButtonScreenRect(kIdBRemove);
  OpenRemoveMenu(POINT{button.left, button.bottom});
}

void MusicManager::OpenRemoveMenu(POINT at) {
  const UINT chosen = OpenMenu({{kIdPMRemoveSelected, Caption("PMRemoveSelected")},
                                {0, ""},
                                {kIdPMRemoveAll, Caption("PMRemoveAll")},
                                {kIdPMRemoveDeadLinks, Caption("PMRemoveDeadLinks")}},
                               at);
  if (chosen) RunMenuCommand(static_cast<int>(chosen));
}

void MusicManager::BMoveClick(int id) {
  // At least one row, so the page buttons still move the selection when the list is too low to
  // show a full row. With 12 rows in view, a page up moves by -12.
  const int page = std::max(1, play_list_.RowsPerPage());
  switch (id) {
    case kIdBUp: playlist_.MoveSelected(-1); break;
    case kIdBDown: playlist_.MoveSelected(+1); break;
    case kIdBPageUp: playlist_.MoveSelected(-page); break;
    // Every id other than the three above counts as page down.
    default: playlist_.MoveSelected(+page); break;
  }
}

void MusicManager::AddFromDialog(bool play, bool clear) {
  const std::vector<std::string> names = forms::ChooseFilesToOpen(Handle(), OpenFilters(), dir_open_file_);
  if (names.empty()) return;
  const std::string folder = playlist_.AddChosenNames(names, play, clear);
  // An empty folder leaves the remembered one, and its setting, as they were.
  if (!folder.empty()) {
    dir_open_file_ = folder;
    WriteSetting(settings::kManagerDirOpenFile, folder);
  }
}

void MusicManager::AddDirectoryFromDialog(bool play, bool clear) {
  const std::optional<std::string> folder = forms::ChooseFolder(Handle(), "", dir_open_file_);
  if (!folder) return;
  playlist_.AddChosenDirectory(*folder, play, clear);
  // Files and directories share one remembered folder, so the next dialog of either kind starts
  // here.
  dir_open_file_ = *folder;
  WriteSetting(settings::kManagerDirOpenFile, *folder);
}

void MusicManager::SavePlaylistDialog() {
  const std::optional<std::string> path = forms::ChooseFileToSave(Handle(), SaveFilters(), "PLA", dir_save_playlist_);
  if (!path) return;
  if (!playlist_.SavePlaylistFile(*path)) {
    forms::ShowMessage(Handle(), "The playlist could not be saved to " + *path + ".", forms::kProductCaption,
                       MB_OK | MB_ICONERROR);
    // Returns before the folder is remembered, so a failed save does not change where the next
    // dialog starts.
    return;
  }
  dir_save_playlist_ = FolderOfPath(*path);
  WriteSetting(settings::kPlayerDirOpenFile, dir_save_playlist_);
}

// ---- the list ------------------------------------------------------------------

void MusicManager::PlayListClick() {
  const int row = playlist_.FirstSelected();
  if (const tagMusicInformation* entry = playlist_.EntryAt(row)) ShowRecord(entry);
}

void MusicManager::PlayListDblClick() {
  const int row = playlist_.FirstSelected();
  if (row < 0) return;
  // Playback starts before the row is redrawn and the status refreshed, so both are drawn after
  // the host has handled the play request.
  host_->PlayRow(row);
  playlist_.ShowEntry(row);
  play_list_.RedrawRows(row, row);
  RefreshStatus();
  host_->RefreshLyricViews(true);
}

void MusicManager::PlayListMouseUp() {
  host_->RefreshLyricViews(true);
}

void MusicManager::PlayListColumnClick(int column) {
  playlist_.SortBy(column);
  playlist_sort_column_ = column;
  play_list_.SetSortArrow(column, true);
  SyncListFromModel(play_list_, playlist_);
  // Sorting also refreshes the lyric views, by the same path as releasing the mouse on the list.
  PlayListMouseUp();
}

void MusicManager::SelectAll(bool explorer) {
  // Only the list that was meant; the explorer's rows never select the playlist's.
  Playlist& model = explorer ? songs_ : playlist_;
  model.SelectAll();
  SyncListFromModel(explorer ? song_list_ : play_list_, model);
}

void MusicManager::SetVolumeOfSelected(float percent) {
  playlist_.SetVolumeOfSelected(percent);
  // Only the look of existing rows can change, so a repaint is enough and the list is not synced
  // with the model. FALSE leaves the background unerased.
  InvalidateRect(play_list_.Handle(), nullptr, FALSE);
}

void MusicManager::SetSpeedOfSelected(float percent) {
  playlist_.SetSpeedOfSelected(percent);
  InvalidateRect(play_list_.Handle(), nullptr, FALSE);
}

// ---- volume and speed panel ------------------------------------------------------

void MusicManager::ShowVolumeSpeedPanel(bool speed_field) {
  volume_panel_for_speed_ = speed_field;
  SetWindowTextA(ControlHandle("EVolume"), "");
  SetWindowTextA(ControlHandle("ESpeed"), "");
  LayoutPlaylistPage();
  ShowWindow(volume_panel_, SW_SHOW);
  SetFocus(ControlHandle(speed_field ? "ESpeed" : "EVolume"));
}

void MusicManager::HideVolumeSpeedPanel() {
  if (!IsWindowVisible(volume_panel_)) return;
  ShowWindow(volume_panel_, SW_HIDE);
}

// Applies whichever of the two values could be read and leaves the other setting alone. The error
// message comes last, so a good volume takes effect even when the speed text is bad. By then the
// panel is hidden and the focus is back on the list.
void MusicManager::VolumeSpeedPanelEnter() {
  const std::string volume = forms::WindowText(ControlHandle("EVolume"));
  const std::string speed = forms::WindowText(ControlHandle("ESpeed"));
  HideVolumeSpeedPanel();
  SetFocus(play_list_.Handle());
  const PanelInput input = ReadPanelInput(volume, speed);
  if (input.Volume) SetVolumeOfSelected(static_cast<float>(*input.Volume));
  if (input.Speed) SetSpeedOfSelected(static_cast<float>(*input.Speed));
  if (!input.BadText.empty()) forms::ShowConversionError(Handle(), input.BadText);
}

// ---- item menu ---------------------------------------------------------------------

ItemMenuState MusicManager::ItemMenuNow(bool from_skin) const {
  const ManagerPage page = CurrentPage();
  // A menu opened from the skin works on the playlist whatever page is showing. Otherwise only the
  // Playlist page does, and the other pages use the Explorer's songs.
  const bool on_playlist = from_skin || page == ManagerPage::kPlaylist;
  const Playlist& list = on_playlist ? playlist_ : songs_;
  return ItemMenuFor(page, from_skin, static_cast<int>(SelectedRows(list).size()), list.Count());
}

void MusicManager::OpenItemMenu(POINT at, bool from_skin) {
  // Set before the menu opens because RunMenuCommand reads it to choose the list, and cleared only
  // after the command has run. Left set, it would make later commands from the other menus act as
  // if they came from the skin.
  menu_from_skin_ = from_skin;
  const ItemMenuState state = ItemMenuNow(from_skin);
  forms::PopupMenu menu;
  // The name is a language key, not the text shown; Caption looks that up. Without a submenu
  // handle the item goes to the top level.
  auto item = [&](int id, const char* name, bool enabled, HMENU into = nullptr) {
    menu.AddItem(static_cast<UINT>(id), Caption(name), into);
    menu.SetEnabled(static_cast<UINT>(id), enabled);
  };
  item(kIdPMPlay, "PMPlay", state.Play);
  item(kIdPMEdit, "PMEdit", state.Edit);
  menu.AddSeparator();
  item(kIdPMSelectAll, "PMSelectAll", state.SelectAll);
  item(kIdPMToPlaylist, "PMToPlaylist", state.ToPlaylist);
  HMENU sort = menu.AddSubmenu(Caption("PMSortBy"));
  const char* sort_names[] = {"PMSortByTitle", "PMSortByArtist", "PMSortByAlbum", "PMSortByGenre", "PMSortByTime"};
  // The five sort ids must be consecutive and in the order of sort_names. The offset is also the
  // column number: PMSortByGenre has i = 3, and RunMenuCommand sorts by column 3.
  for (int i = 0; i < 5; ++i) item(kIdPMSortByTitle + i, sort_names[i], true, sort);
  menu.AddSeparator();
  item(kIdPMItemRemoveSelected, "PMItemRemoveSelected", state.RemoveSelected);
  item(kIdPMItemRemoveDeadLinks, "PMItemRemoveDeadLinks", state.RemoveDeadLinks);
  item(kIdPMDeleteItem, "PMDeleteItem", state.Delete);
  menu.AddSeparator();
  HMENU volume = menu.AddSubmenu(Caption("PMVolume"));
  item(kIdPMVolumeReset, "PMVolumeReset", true, volume);
  item(kIdPMVolumeSet, "PMVolumeSet", true, volume);
  menu.AddSeparator(volume);
  // The captions are plain numbers that need no translation. The id carries the value, so 80
  // becomes kIdPMVolumeValue + 80.
  for (int value : kVolumeValues) menu.AddItem(static_cast<UINT>(kIdPMVolumeValue + value), std::to_string(value), volume);
  HMENU speed = menu.AddSubmenu(Caption("PMSpeed"));
  item(kIdPMSpeedReset, "PMSpeedReset", true, speed);
  item(kIdPMSpeedSet, "PMSpeedSet", true, speed);
  menu.AddSeparator(speed);
  for (int value : kSpeedValues) menu.AddItem(static_cast<UINT>(kIdPMSpeedValue + value), std::to_string(value), speed);
  // Volume and Speed are the last two entries; a submenu is greyed by its position.
  const int volume_position = GetMenuItemCount(menu.Handle()) - 2;
  // Separators count as positions too: of the 13 top-level entries Volume is at 11 and Speed at
  // 12. An entry added after Speed would make these calls grey the wrong ones.
  EnableMenuItem(menu.Handle(), volume_position, MF_BYPOSITION | (state.Volume ? MF_ENABLED : MF_GRAYED));
  EnableMenuItem(menu.Handle(), volume_position + 1, MF_BYPOSITION | (state.Speed ? MF_ENABLED : MF_GRAYED));
  const UINT chosen = menu.OpenAt(Handle(), at);
  if (chosen) RunMenuCommand(static_cast<int>(chosen));
  menu_from_skin_ = false;
}

// Carries out a command from any of the menus here. The value ids are open ranges tested from the
// top down: speed first, then volume, then single commands. This needs the speed base above the
// volume ids, and both above every other command id.
void MusicManager::RunMenuCommand(int id) {
  const bool on_playlist = menu_from_skin_ || CurrentPage() == ManagerPage::kPlaylist;
  if (id >= kIdPMSpeedValue) {
    // The id holds the percentage: kIdPMSpeedValue + 95 gives 95.
    SetSpeedOfSelected(static_cast<float>(id - kIdPMSpeedValue));
    return;
  }
  if (id >= kIdPMVolumeValue) {
    SetVolumeOfSelected(static_cast<float>(id - kIdPMVolumeValue));
    return;
  }
  switch (id) {
    case kIdPMOpenFile: AddFromDialog(true, true); return;
    case kIdPMOpenDirectory: AddDirectoryFromDialog(true, true); return;
    case kIdPMAddFile: AddFromDialog(false, false); return;
    case kIdPMAddDirectory: AddDirectoryFromDialog(false, false); return;
    case kIdPMRemoveSelected:
    // The button's menu and the item menu have separate ids for the same action, so each can have
    // its own caption and enabled state.
    case kIdPMItemRemoveSelected: playlist_.RemoveSelected(); return;
    case kIdPMRemoveAll: playlist_.RemoveAllCommand(); return;
    case kIdPMRemoveDeadLinks:
    case kIdPMItemRemoveDeadLinks: playlist_.RemoveDeadLinks(); return;
    case kIdPMPlay:
      if (on_playlist) PlayListDblClick();
      else SongListDblClick();
      return;
    case kIdPMEdit: {
      Playlist& list = on_playlist ? playlist_ : songs_;
      // From the skin, the manager window may be minimized or hidden, so it is restored and shown
      // before its editor page is brought up.
      if (menu_from_skin_) {
        if (IsIconic(Handle())) ShowWindow(Handle(), SW_RESTORE);
        ShowWindow(Handle(), SW_SHOW);
      }
      // The record is loaded before the page changes, while list still follows the page the
      // command came from. With no row selected the editor opens with the record it already had.
      if (const tagMusicInformation* entry = list.EntryAt(list.FirstSelected())) ShowRecord(entry);
      ShowPage(ManagerPage::kEditor);
      return;
    }
    // SelectAll asks whether the Explorer is meant, hence the negation.
    case kIdPMSelectAll: SelectAll(!on_playlist); return;
    case kIdPMToPlaylist: BToPlaylistClick(); return;
    case kIdPMDeleteItem: BDeleteClick(); return;
    // Reset is the same as setting 100 percent.
    case kIdPMVolumeReset: SetVolumeOfSelected(100); return;
    case kIdPMSpeedReset: SetSpeedOfSelected(100); return;
    case kIdPMVolumeSet: ShowVolumeSpeedPanel(false); return;
    case kIdPMSpeedSet: ShowVolumeSpeedPanel(true); return;
    default:
      // Ids outside the sort range fall through and do nothing.
      if (id >= kIdPMSortByTitle && id <= kIdPMSortByTime) PlayListColumnClick(id - kIdPMSortByTitle);
      return;
  }
}

}  // namespace melodeck
