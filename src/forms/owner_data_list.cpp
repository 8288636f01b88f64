/*
 * Keeps a list control and its ListRows model in step in both directions. ShowRowCount and
 * ShowSelection push the model's state into the control, while HandleNotify answers its cell
 * requests and passes selection changes to the model. A push also comes back through HandleNotify,
 * so SelectRows has to accept a state the model already holds. Create must run first, as it sets
 * the model the other methods use.
 */
#include "forms/owner_data_list.h"

#include <algorithm>
#include <cstring>

namespace melodeck::forms {

void OwnerDataList::Create(HWND parent, int id, const std::vector<ReportColumn>& columns, HIMAGELIST small_icons,
                           ListRows& rows) {
  // Set before the control exists, so a notification sent during creation already finds the model.
  rows_ = &rows;
  ReportList::Create(parent, id, columns, small_icons);
}

void OwnerDataList::ShowRowCount() {
  if (!Handle()) return;
  const int count = rows_->RowCount();
  if (SendMessageA(Handle(), LVM_GETITEMCOUNT, 0, 0) != count) SetRowCount(count);
  ShowSelection();
  // Cell contents can change while the count stays the same, so the rows are repainted in any
  // case.
  InvalidateRect(Handle(), nullptr, FALSE);
}

void OwnerDataList::ShowSelection() {
  if (!Handle()) return;
  const int count = static_cast<int>(SendMessageA(Handle(), LVM_GETITEMCOUNT, 0, 0));
  // What the list shows selected, row by selected row: asking every row costs
  // far too much in a list of a thousand.
  std::vector<bool> shown(static_cast<size_t>(count), false);
  // The search starts after the given row, so -1 makes row 0 the first candidate.
  for (int row = -1;;) {
    row = static_cast<int>(SendMessageA(Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED));
    if (row < 0 || row >= count) break;
    shown[static_cast<size_t>(row)] = true;
  }
  // The list tells each change back, which the model finds it already holds.
  for (int row = 0; row < count; ++row) {
    const bool selected = rows_->IsRowSelected(row);
    if (shown[static_cast<size_t>(row)] != selected) SetSelected(row, selected);
  }
}

bool OwnerDataList::HandleNotify(const NMHDR& header) {
  if (header.hwndFrom != Handle() || !rows_) return false;
  switch (header.code) {
    case LVN_GETDISPINFOA:
      FillCell(*reinterpret_cast<NMLVDISPINFOA*>(const_cast<NMHDR*>(&header)));
      return true;
    case LVN_ITEMCHANGED: {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
      // Only a flip of the selected bit counts: a row that merely gains focus while selected has
      // equal bits there and leaves the model alone.
      if (!(change.uChanged & LVIF_STATE) || !((change.uNewState ^ change.uOldState) & LVIS_SELECTED)) return true;
      const bool selected = (change.uNewState & LVIS_SELECTED) != 0;
      // Row -1: every row.
      if (change.iItem < 0) rows_->SelectRows(0, rows_->RowCount() - 1, selected);
      else rows_->SelectRows(change.iItem, change.iItem, selected);
      return true;
    }
    // A range selection, as with Shift, can arrive as this one notification, with both end rows
    // included.
    case LVN_ODSTATECHANGED: {
      const auto& change = reinterpret_cast<const NMLVODSTATECHANGE&>(header);
      if ((change.uNewState ^ change.uOldState) & LVIS_SELECTED) {
        rows_->SelectRows(change.iFrom, change.iTo, (change.uNewState & LVIS_SELECTED) != 0);
      }
      return true;
    }
    default:
      return false;
  }
}

void OwnerDataList::FillCell(NMLVDISPINFOA& info) const {
  LVITEMA& item = info.item;
  if (item.iItem < 0 || item.iItem >= rows_->RowCount()) return;
  if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
    const std::string_view text = rows_->CellText(item.iItem, item.iSubItem);
    // cchTextMax includes the null: a buffer of 260 takes at most 259 characters, and longer text
    // is cut.
    const size_t length = std::min(text.size(), static_cast<size_t>(item.cchTextMax - 1));
    memcpy(item.pszText, text.data(), length);
    item.pszText[length] = '\0';
  }
  if (item.mask & LVIF_IMAGE) {
    const int icon = rows_->RowIcon(item.iItem);
    item.iImage = icon >= 0 ? icon : I_IMAGENONE;
  }
}

}  // namespace melodeck::forms
