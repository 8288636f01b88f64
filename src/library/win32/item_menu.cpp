/*
 * Builds the popup menu for song rows, greys what does not apply, and carries out the chosen entry
 * on the playlist page, the explorer page or the editor. Open takes the enabled state from Now,
 * waits for a choice and hands its id to Run. from_skin_ is set for the length of that call, so
 * that Run and Edit treat the playlist as the target whatever page the manager shows. Volume and
 * speed values travel inside the menu ids themselves.
 */
#include "library/win32/item_menu.h"

#include <string>

#include "forms/popup_menu.h"
#include "library/music_manager_status.h"
#include "library/win32/editor_page.h"
#include "library/win32/explorer_page.h"
#include "library/win32/playlist_page.h"

namespace melodeck {
namespace {

// Each value is added to kIdPMVolumeValue to make a menu id. The largest sum must stay below
// kIdPMSpeedValue, or Run would take a volume for a speed.
constexpr int kVolumeValues[] = {150, 140, 130, 120, 110, 100, 90, 80, 70, 60, 50};
constexpr int kSpeedValues[] = {105, 104, 103, 102, 101, 100, 99, 98, 97, 96, 95};

}  // namespace

ItemMenu::ItemMenu(PageFrame& frame, PlaylistPage& playlist, ExplorerPage& explorer, EditorPage& editor)
    : frame_(frame), playlist_(playlist), explorer_(explorer), editor_(editor) {}

// From the skin the playlist counts whatever page is open. Otherwise any page but the playlist's
// takes its selection and row count from the explorer's list.
ItemMenuState ItemMenu::Now(bool from_skin) const {
  const ManagerPage page = frame_.CurrentPage();
  const bool on_playlist = from_skin || page == ManagerPage::kPlaylist;
  const Playlist& list = on_playlist ? playlist_.List().Model() : explorer_.List().Model();
  return ItemMenuFor(page, from_skin, static_cast<int>(SelectedRows(list).size()), list.Count());
}

void ItemMenu::Open(POINT at, bool from_skin) {
  from_skin_ = from_skin;
  const ItemMenuState state = Now(from_skin);
  forms::PopupMenu menu;
  // With no submenu given, the entry goes into the menu itself.
  auto item = [&](int id, const char* name, bool enabled, HMENU into = nullptr) {
    menu.AddItem(static_cast<UINT>(id), frame_.Caption(name), into);
    menu.SetEnabled(static_cast<UINT>(id), enabled);
  };
  item(kIdPMPlay, "PMPlay", state.Play);
  item(kIdPMEdit, "PMEdit", state.Edit);
  menu.AddSeparator();
  item(kIdPMSelectAll, "PMSelectAll", state.SelectAll);
  item(kIdPMToPlaylist, "PMToPlaylist", state.ToPlaylist);
  HMENU sort = menu.AddSubmenu(frame_.Caption("PMSortBy"));
  const char* sort_names[] = {"PMSortByTitle", "PMSortByArtist", "PMSortByAlbum", "PMSortByGenre", "PMSortByTime"};
  // The five ids must be consecutive and in column order, because Run turns them back into a
  // column by subtraction.
  for (int i = 0; i < 5; ++i) item(kIdPMSortByTitle + i, sort_names[i], true, sort);
  menu.AddSeparator();
  item(kIdPMItemRemoveSelected, "PMItemRemoveSelected", state.RemoveSelected);
  item(kIdPMItemRemoveDeadLinks, "PMItemRemoveDeadLinks", state.RemoveDeadLinks);
  item(kIdPMDeleteItem, "PMDeleteItem", state.Delete);
  menu.AddSeparator();
  HMENU volume = menu.AddSubmenu(frame_.Caption("PMVolume"));
  item(kIdPMVolumeReset, "PMVolumeReset", true, volume);
  item(kIdPMVolumeSet, "PMVolumeSet", true, volume);
  menu.AddSeparator(volume);
  for (int value : kVolumeValues) {
    menu.AddItem(static_cast<UINT>(kIdPMVolumeValue + value), std::to_string(value), volume);
  }
  HMENU speed = menu.AddSubmenu(frame_.Caption("PMSpeed"));
  item(kIdPMSpeedReset, "PMSpeedReset", true, speed);
  item(kIdPMSpeedSet, "PMSpeedSet", true, speed);
  menu.AddSeparator(speed);
  for (int value : kSpeedValues) {
    menu.AddItem(static_cast<UINT>(kIdPMSpeedValue + value), std::to_string(value), speed);
  }
  // Volume and Speed are the last two entries; a submenu is greyed by its position.
  const int volume_position = GetMenuItemCount(menu.Handle()) - 2;
  // Positions count from 0 and include separators: the 13 top entries put Volume at 11 and Speed
  // at 12. Anything added after them would shift which entries are greyed.
  EnableMenuItem(menu.Handle(), volume_position, MF_BYPOSITION | (state.Volume ? MF_ENABLED : MF_GRAYED));
  EnableMenuItem(menu.Handle(), volume_position + 1, MF_BYPOSITION | (state.Speed ? MF_ENABLED : MF_GRAYED));
  const UINT chosen = menu.OpenAt(frame_.Window(), at);
  // Zero means the menu was closed without a choice. Run must come before from_skin_ is cleared,
  // as it reads that flag.
  if (chosen) Run(static_cast<int>(chosen));
  from_skin_ = false;
}

// Tests the id ranges from the top down: speed values, volume values, then the fixed ids. So
// kIdPMSpeedValue + 105 sets a speed of 105, while testing volume first would catch it wrongly. An
// id that is not the menu's returns false.
bool ItemMenu::Run(int id) {
  const bool on_playlist = from_skin_ || frame_.CurrentPage() == ManagerPage::kPlaylist;
  if (id >= kIdPMSpeedValue) {
    playlist_.SetSpeedOfSelected(static_cast<float>(id - kIdPMSpeedValue));
    return true;
  }
  if (id >= kIdPMVolumeValue) {
    playlist_.SetVolumeOfSelected(static_cast<float>(id - kIdPMVolumeValue));
    return true;
  }
  // Both Remove entries work on this model, while To Playlist and Delete go to the explorer page;
  // Play, Edit and Select All follow on_playlist.
  Playlist& playlist = playlist_.List().Model();
  switch (id) {
    case kIdPMPlay:
      if (on_playlist) playlist_.PlaySelected();
      else explorer_.PlaySelected();
      return true;
    case kIdPMEdit: Edit(on_playlist); return true;
    case kIdPMSelectAll:
      if (on_playlist) playlist_.SelectAll();
      else explorer_.SelectAll();
      return true;
    case kIdPMToPlaylist: explorer_.CopySelectedToPlaylist(); return true;
    case kIdPMItemRemoveSelected: playlist.RemoveSelected(); return true;
    case kIdPMItemRemoveDeadLinks: playlist.RemoveDeadLinks(); return true;
    case kIdPMDeleteItem: explorer_.DeleteSelected(); return true;
    case kIdPMVolumeReset: playlist_.SetVolumeOfSelected(100); return true;
    case kIdPMSpeedReset: playlist_.SetSpeedOfSelected(100); return true;
    case kIdPMVolumeSet: playlist_.ShowVolumeSpeedPanel(false); return true;
    case kIdPMSpeedSet: playlist_.ShowVolumeSpeedPanel(true); return true;
    default:
      if (id < kIdPMSortByTitle || id > kIdPMSortByTime) return false;
      // The distance from the first sort id is the column: Title gives 0, Artist 1 and Time 4.
      playlist_.SortBy(id - kIdPMSortByTitle);
      return true;
  }
}

void ItemMenu::Edit(bool on_playlist) {
  Playlist& list = on_playlist ? playlist_.List().Model() : explorer_.List().Model();
  // Opened from the skin, the manager's window may be minimized or hidden, so it is restored and
  // shown before the page changes.
  if (from_skin_) {
    const HWND window = frame_.Window();
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    ShowWindow(window, SW_SHOW);
  }
  // With no entry selected the editor page still opens, with the record it had.
  if (const tagMusicInformation* entry = list.EntryAt(list.FirstSelected())) editor_.ShowRecord(entry);
  frame_.ShowPage(ManagerPage::kEditor);
}

}  // namespace melodeck
