/*
 * Drives a real list control and a small in-memory model together and checks that they agree on
 * selection, row count and cell text. The control is a child of a host window, which hands each
 * WM_NOTIFY back to the list object, and the model is asked or changed from there. Each test fills
 * the model, builds the host on it and calls ShowRowCount before reading the control. The model is
 * declared before the host, so it outlives the window that refers to it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/owner_data_list.h"
#include "forms/window.h"

namespace melodeck::forms {
namespace {

// Rows kept the way a model keeps them; it counts the selection changes it is asked for.
class FakeRows final : public ListRows {
 public:
  std::vector<std::string> captions;
  // Indexed without a check, so it must hold at least one flag per caption.
  std::vector<bool> selected;
  int changes = 0;

  int RowCount() const override { return static_cast<int>(captions.size()); }
  std::string_view CellText(int row, int column) const override {
    return column == 0 ? std::string_view(captions[static_cast<size_t>(row)]) : std::string_view("sub");
  }
  int RowIcon(int) const override { return -1; }
  bool IsRowSelected(int row) const override { return selected[static_cast<size_t>(row)]; }
  // Both ends are included, and rows past the end are ignored: with three captions, a range of 0
  // to 4 touches 0, 1 and 2.
  void SelectRows(int first, int last, bool on) override {
    for (int row = first; row <= last && row < RowCount(); ++row) {
      // Only a real flip counts, so being told a state it already holds leaves the count alone.
      if (selected[static_cast<size_t>(row)] != on) ++changes;
      selected[static_cast<size_t>(row)] = on;
    }
  }
};

// The list's parent hands its notifications to the list, as a page does.
class ListHost final : public Window {
 public:
  explicit ListHost(FakeRows& rows) {
    RegisterWindowClass("MelodeckOwnerDataProbe");
    Create("MelodeckOwnerDataProbe", "list", WS_POPUP, 0, 0, 0, 300, 200);
    list.Create(Handle(), 7, {{"Title", 100}, {"Artist", 80}}, nullptr, rows);
    PlaceControl(list.Handle(), 0, 0, 300, 200);
  }
  // Destroys the window while the list member still exists, because notifications sent during
  // teardown are still handed to it.
  ~ListHost() override { Destroy(); }

  OwnerDataList list;

 private:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message == WM_NOTIFY && list.HandleNotify(*reinterpret_cast<const NMHDR*>(lparam))) return 0;
    return DefaultHandler(message, wparam, lparam);
  }
};

FakeRows FiveRows() {
  FakeRows rows;
  rows.captions = {"zero", "one", "two", "three", "four"};
  rows.selected.assign(5, false);
  return rows;
}

// Takes the row count from the control rather than the model, so rows the control failed to drop
// would be looked at too.
std::vector<int> ShownSelection(const OwnerDataList& list) {
  std::vector<int> shown;
  for (int row = 0; row < static_cast<int>(SendMessageA(list.Handle(), LVM_GETITEMCOUNT, 0, 0)); ++row) {
    if (list.IsSelected(row)) shown.push_back(row);
  }
  return shown;
}

TEST(OwnerDataList, ShowsTheModelsSelectionWithoutChangingIt) {
  FakeRows rows = FiveRows();
  ListHost host(rows);
  host.list.ShowRowCount();
  rows.selected = {false, true, false, true, false};
  host.list.ShowSelection();
  EXPECT_EQ((std::vector<int>{1, 3}), ShownSelection(host.list));
  EXPECT_EQ(0, rows.changes) << "the list's echo of what it was told changes nothing in the model";

  rows.selected = {true, false, false, true, false};
  host.list.ShowSelection();
  EXPECT_EQ((std::vector<int>{0, 3}), ShownSelection(host.list));
  EXPECT_EQ(0, rows.changes);
}

TEST(OwnerDataList, TheUsersSelectionGoesIntoTheModel) {
  FakeRows rows = FiveRows();
  ListHost host(rows);
  host.list.ShowRowCount();
  host.list.SetSelected(2, true);
  host.list.SetSelected(4, true);
  EXPECT_EQ((std::vector<bool>{false, false, true, false, true}), rows.selected);
  host.list.SetSelected(-1, false);  // every row at once
  EXPECT_EQ(std::vector<bool>(5, false), rows.selected);
}

TEST(OwnerDataList, FewerRowsDropTheSelectionTheModelNoLongerHolds) {
  FakeRows rows = FiveRows();
  ListHost host(rows);
  // Set before the first ShowRowCount, which therefore has to bring the selection over without a
  // ShowSelection call.
  rows.selected = {false, false, false, true, true};
  host.list.ShowRowCount();
  ASSERT_EQ((std::vector<int>{3, 4}), ShownSelection(host.list));
  rows.captions.resize(3);
  rows.selected = {true, false, false};
  host.list.ShowRowCount();
  EXPECT_EQ(3, SendMessageA(host.list.Handle(), LVM_GETITEMCOUNT, 0, 0));
  EXPECT_EQ((std::vector<int>{0}), ShownSelection(host.list));
  EXPECT_EQ((std::vector<bool>{true, false, false}), rows.selected);
}

TEST(OwnerDataList, CellsComeFromTheModelCutToTheListsBuffer) {
  FakeRows rows = FiveRows();
  rows.captions[1] = std::string(300, 'x');
  ListHost host(rows);
  host.list.ShowRowCount();
  char text[16] = {};
  LVITEMA item{};
  item.iSubItem = 0;
  item.pszText = text;
  // The size includes the terminator, so three characters fit: "two" arrives whole and the 300 x's
  // become "xxx".
  item.cchTextMax = 4;
  SendMessageA(host.list.Handle(), LVM_GETITEMTEXTA, 2, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ("two", text);
  item.pszText = text;
  SendMessageA(host.list.Handle(), LVM_GETITEMTEXTA, 1, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ("xxx", text) << "a long caption is cut and still ends";
  item.iSubItem = 1;
  item.cchTextMax = sizeof(text);
  item.pszText = text;
  SendMessageA(host.list.Handle(), LVM_GETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ("sub", text);
}

}  // namespace
}  // namespace melodeck::forms
