// A report list whose rows live in a model: the list asks the model for each
// cell it draws, shows the model's selection, and hands the user's selection
// changes back to the model. The model is the one place the selection lives.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string_view>
#include <vector>

#include "forms/controls.h"

namespace melodeck::forms {

// What an owner-data list asks of the rows it shows.
class ListRows {
 public:
  virtual int RowCount() const = 0;
  // Column 0 is the row's caption.
  virtual std::string_view CellText(int row, int column) const = 0;
  // An index into the list's small icons; -1 for none.
  virtual int RowIcon(int row) const = 0;
  virtual bool IsRowSelected(int row) const = 0;
  // The user selected (or deselected) rows first...last.
  virtual void SelectRows(int first, int last, bool selected) = 0;

 protected:
  ~ListRows() = default;
};

class OwnerDataList : public ReportList {
 public:
  // rows is borrowed for the list's life.
  void Create(HWND parent, int id, const std::vector<ReportColumn>& columns, HIMAGELIST small_icons,
              ListRows& rows);

  // After rows came or went: the model's row count, then its selection.
  void ShowRowCount();
  // The model's selection, touching only the rows the list shows otherwise.
  void ShowSelection();
  // Serves the list's cell requests and takes its selection changes; false for
  // any notification it leaves to the page (clicks, keys, column clicks).
  bool HandleNotify(const NMHDR& header);

 private:
  void FillCell(NMLVDISPINFOA& info) const;

  ListRows* rows_ = nullptr;
};

}  // namespace melodeck::forms
