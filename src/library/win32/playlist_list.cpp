/*
 * Keeps an owner-data list in step with a playlist model. The model reports changes through the
 * observer calls, and the list asks this class for text, icons and selection by row number. No row
 * contents are stored here, so after rows come or go the list's count must be set again from the
 * model.
 */
#include "library/win32/playlist_list.h"

#include <algorithm>
#include <utility>

namespace melodeck {

// Subscribes before Create is called, so the first ShowRowCount runs while the list has no window.
PlaylistList::PlaylistList(Playlist& model) : model_(model) { Follow(true); }

PlaylistList::~PlaylistList() { Follow(false); }

void PlaylistList::Create(HWND parent, int id, const std::vector<forms::ReportColumn>& columns,
                          HIMAGELIST small_icons) {
  OwnerDataList::Create(parent, id, columns, small_icons, *this);
}

void PlaylistList::Follow(bool on) {
  // Calling with the current state does nothing, so the model is not subscribed to or unsubscribed
  // from twice.
  if (on == following_) return;
  following_ = on;
  if (on) {
    model_.Subscribe(*this);
    ShowRowCount();
  } else {
    model_.Unsubscribe(*this);
  }
}

std::string_view PlaylistList::CellText(int row, int column) const {
  const PlaylistRow* entry = model_.RowAt(row);
  if (!entry) return {};
  if (column <= 0) return entry->Caption;
  // Column 0 is the caption, so column 3 reads SubItems[2]; a column past the last subitem wraps
  // round to the first.
  return entry->SubItems[static_cast<size_t>(column - 1) % entry->SubItems.size()];
}

int PlaylistList::RowIcon(int row) const {
  const PlaylistRow* entry = model_.RowAt(row);
  return entry ? entry->Icon : -1;
}

void PlaylistList::SelectRows(int first, int last, bool selected) {
  // One change for the model's views, told once every row has its new state.
  Playlist::Batch batch(model_);
  // Rows outside the model are cut off: with 3 rows in the model, a range of -1 to 5 sets rows 0,
  // 1 and 2.
  for (int row = std::max(first, 0); row <= last && row < model_.Count(); ++row) model_.SetSelected(row, selected);
}

void PlaylistList::ShowSortOrder(bool on) {
  shows_sort_order_ = on;
  ShowSortArrow();
}

void PlaylistList::ShowSortArrow() {
  if (shows_sort_order_ && Handle()) SetSortArrow(model_.SortedColumn(), !model_.SortedDescending());
}

void PlaylistList::RowsInserted(int, int) {
  ShowRowCount();
  ShowSortArrow();
}

void PlaylistList::RowsRemoved(int, int) {
  ShowRowCount();
  // Held until the next SelectionChanged, which clears it even when there is no window.
  rows_removed_ = true;
}

void PlaylistList::SelectionChanged() {
  ShowSelection();
  // A removal selects the row after the removed ones; the focus goes with it.
  if (std::exchange(rows_removed_, false) && Handle()) {
    const int row = model_.FirstSelected();
    if (row >= 0 && row != FocusedRow()) SetFocusedRow(row);
  }
}

void PlaylistList::RowsChanged(int first, int count) {
  // The count becomes an inclusive last row: first 4 and count 3 redraw rows 4 to 6.
  if (Handle()) RedrawRows(first, first + count - 1);
  ShowSortArrow();
}

}  // namespace melodeck
