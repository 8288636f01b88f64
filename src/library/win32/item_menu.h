// The item menu of the Music Manager's lists: Play, Edit, Select All, To
// Playlist, Sort By, Remove, Delete, Volume and Speed. Opened from a list it
// acts on the list of the page shown; opened from a skin, on the playlist.
#pragma once

#include <windows.h>

#include "library/music_manager_logic.h"

namespace melodeck {

class PageFrame;
class PlaylistPage;
class ExplorerPage;
class EditorPage;

class ItemMenu {
 public:
  enum Id : int {
    kIdPMPlay = 307, kIdPMEdit, kIdPMSelectAll, kIdPMToPlaylist, kIdPMSortByTitle, kIdPMSortByArtist,
    kIdPMSortByAlbum, kIdPMSortByGenre, kIdPMSortByTime, kIdPMItemRemoveSelected, kIdPMItemRemoveDeadLinks,
    kIdPMDeleteItem, kIdPMVolumeReset, kIdPMVolumeSet, kIdPMSpeedReset, kIdPMSpeedSet,
    kIdPMVolumeValue = 400,  // + percent
    kIdPMSpeedValue = 800,   // + percent
  };

  ItemMenu(PageFrame& frame, PlaylistPage& playlist, ExplorerPage& explorer, EditorPage& editor);
  ItemMenu(const ItemMenu&) = delete;
  ItemMenu& operator=(const ItemMenu&) = delete;

  // At a screen point; the choice is carried out before it returns.
  void Open(POINT screen_point, bool from_skin);
  // The menu's state as it would open now.
  ItemMenuState Now(bool from_skin) const;
  // A choice of this menu as if it was picked; false for an id of no entry of it.
  bool Run(int id);

 private:
  void Edit(bool on_playlist);

  PageFrame& frame_;
  PlaylistPage& playlist_;
  ExplorerPage& explorer_;
  EditorPage& editor_;
  bool from_skin_ = false;
};

}  // namespace melodeck
