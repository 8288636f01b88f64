// A playlist shown in an owner-data list that follows it: rows in and out set
// the list's row count, changed rows are drawn again, and the selection goes
// both ways through the model.
#pragma once

#include <string_view>

#include "forms/owner_data_list.h"
#include "library/playlist.h"

namespace melodeck {

class PlaylistList final : public forms::OwnerDataList, private forms::ListRows, private PlaylistObserver {
 public:
  // Follows model from the start; model outlives the list.
  explicit PlaylistList(Playlist& model);
  ~PlaylistList();
  PlaylistList(const PlaylistList&) = delete;
  PlaylistList& operator=(const PlaylistList&) = delete;

  Playlist& Model() const { return model_; }
  void Create(HWND parent, int id, const std::vector<forms::ReportColumn>& columns, HIMAGELIST small_icons);
  // Off: the list stays as it is while its model changes (a folder read);
  // back on, it catches up at once.
  void Follow(bool on);
  // The header's arrow shows the order the model's rows are in (none for
  // the order of a file or of adding).
  void ShowSortOrder(bool on);

 private:
  // forms::ListRows
  int RowCount() const override { return model_.Count(); }
  std::string_view CellText(int row, int column) const override;
  int RowIcon(int row) const override;
  bool IsRowSelected(int row) const override { return model_.IsSelected(row); }
  void SelectRows(int first, int last, bool selected) override;

  // PlaylistObserver
  void RowsInserted(int, int) override;
  void RowsRemoved(int, int) override;
  void RowsChanged(int first, int count) override;
  void ShowSortArrow();
  void SelectionChanged() override;

  Playlist& model_;
  bool following_ = false;
  bool shows_sort_order_ = false;
  bool rows_removed_ = false;  // the selection that follows moves the focus too
};

}  // namespace melodeck
