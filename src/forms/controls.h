// Native controls of the program's ordinary windows (Music Manager,
// Configuration): thin owners over the common controls. Each control sends its
// notifications to the window it was made in; page panels pass them on to the
// form that holds them, so one form handles every control of its pages.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

namespace melodeck::forms {

// Loads the common control classes the forms use (once per process is enough).
void InitFormControls();

// Plain child controls. Sizes are placed later by the form's layout.
HWND CreateChild(HWND parent, const char* window_class, const std::string& text, DWORD style, int id,
                 DWORD ex_style = 0);
HWND CreateButton(HWND parent, const std::string& text, int id);
HWND CreateCheckBox(HWND parent, const std::string& text, int id);
HWND CreateLabel(HWND parent, const std::string& text, int id = -1);
HWND CreateGroupBox(HWND parent, const std::string& text, int id = -1);
// A one-line edit holding at most limit bytes.
HWND CreateEdit(HWND parent, int id, size_t limit, DWORD extra_style = 0);
// A radio button; the first of each group starts the group (arrow keys move
// inside it, Tab between groups).
HWND CreateRadioButton(HWND parent, const std::string& text, int id, bool first_of_group);
// A combo box of the drop-down-list style: the choice is one of its items.
// It tells its parent CBN_DROPDOWN before it opens and CBN_SELCHANGE after a choice.
HWND CreateDropDownList(HWND parent, int id);
void SetComboItems(HWND combo, const std::vector<std::string>& items);
std::vector<std::string> ComboItems(HWND combo);
// -1 for none.
int ComboSelection(HWND combo);
void SetComboSelection(HWND combo, int index);
// The selected item's text; empty for none.
std::string ComboText(HWND combo);
// A multi-line edit with a vertical scroll bar and no word wrap (any text length).
HWND CreateMemo(HWND parent, int id, DWORD extra_style = 0);
// A static control that shows an icon at its own size.
HWND CreateIconImage(HWND parent, int id);
void SetImageIcon(HWND image, HICON icon);
// The height the control's text takes wrapped at width, in its font.
int WrappedTextHeight(HWND control, int width);
void SetControlFont(HWND control, HFONT font);
// Every child (and grandchild) of window takes font.
void SetFontOfChildren(HWND window, HFONT font);
void PlaceControl(HWND control, int x, int y, int width, int height);
bool IsChecked(HWND check_box);
void SetChecked(HWND check_box, bool checked);

// Keys reaching a control before it handles them: answer true to swallow the
// key. The hook lives as long as the control.
using KeyHook = std::function<bool(UINT message, WPARAM key)>;
// want_tab: a Tab typed into the control goes into its text instead of moving
// the focus.
void SetKeyHook(HWND control, KeyHook hook, bool want_tab = false);

// Runs before the control paints (a list that reads state from its model
// brings it up to date there). The hook lives as long as the control.
void SetBeforePaint(HWND control, std::function<void()> hook);

// The width of the control's text in its font, in pixels.
int TextWidth(HWND control);

// A child panel that holds one page's controls and passes their commands and
// notifications to its parent.
HWND CreatePagePanel(HWND parent);

// Keyboard navigation of an ordinary window (Tab, arrows, access keys,
// Enter on the default button) and Ctrl+Tab between its pages.
void EnableDialogNavigation(HWND window);
// The loop's filter: true when the message was used for navigation.
bool TranslateDialogMessage(MSG& message);
// Sent to the window for Ctrl+Tab (wparam 1) and Ctrl+Shift+Tab (wparam 0).
inline constexpr UINT kNextPageMessage = WM_APP + 0x310;

// An owner-data report list: the form answers LVN_GETDISPINFO from its model.
struct ReportColumn {
  std::string Caption;
  int Width = 80;  // at 96 DPI
};

class ReportList {
 public:
  void Create(HWND parent, int id, const std::vector<ReportColumn>& columns, HIMAGELIST small_icons);
  HWND Handle() const { return list_; }
  int ColumnCount() const;

  // Keeps the scroll position and focus; every row is redrawn.
  void SetRowCount(int count);
  void RedrawRows(int first, int last);
  // column -1 clears every arrow.
  void SetSortArrow(int column, bool ascending);
  int SortArrowColumn() const;
  std::vector<int> ColumnOrder() const;
  void SetColumnOrder(const std::vector<int>& order);
  int ColumnWidth(int column) const;
  void SetColumnWidth(int column, int width);
  void SetColumnCaption(int column, const std::string& caption);
  std::string ColumnCaption(int column) const;

  bool IsSelected(int row) const;
  void SetSelected(int row, bool selected);
  int FocusedRow() const;
  void SetFocusedRow(int row);
  void EnsureVisible(int row);
  int RowsPerPage() const;
  int TopRow() const;
  // Scrolls by pixels (negative: up).
  void ScrollBy(int pixels);
  int RowHeight() const;
  // The rectangle of a cell in the list's client coordinates.
  RECT CellRect(int row, int column) const;

 private:
  HWND list_ = nullptr;
};

// A toolbar of text buttons; a drop-down button opens its menu from TBN_DROPDOWN.
class ToolBar {
 public:
  void Create(HWND parent, int id);
  HWND Handle() const { return bar_; }
  void AddButton(int id, const std::string& text, bool drop_down = false);
  void SetButtonText(int id, const std::string& text);
  void EnableButton(int id, bool enabled);
  // The button's rectangle on the screen (where its menu opens).
  RECT ButtonScreenRect(int id) const;
  // After a font change: buttons take their new sizes.
  void Resize();
  int Height() const;

 private:
  HWND bar_ = nullptr;
};

class StatusBar {
 public:
  void Create(HWND parent);
  HWND Handle() const { return bar_; }
  // Panel widths at 96 DPI; the last panel takes what is left.
  void SetPanels(const std::vector<int>& design_widths, UINT dpi);
  void SetText(int panel, const std::string& text, bool centred = false);
  std::string Text(int panel) const;
  int Height() const;

 private:
  HWND bar_ = nullptr;
};

// A tab strip whose pages are panels laid over its display area.
class TabPages {
 public:
  void Create(HWND parent, int id);
  HWND Handle() const { return tabs_; }
  // Returns the page's panel.
  HWND AddPage(const std::string& caption);
  void SetCaption(int page, const std::string& caption);
  int Current() const;
  // Shows the page (no TCN_SELCHANGE is sent).
  void Select(int page);
  int Count() const { return static_cast<int>(pages_.size()); }
  HWND Page(int page) const { return pages_[static_cast<size_t>(page)]; }
  // Places the strip and its pages; returns the page area in parent coordinates.
  RECT Place(const RECT& area);

 private:
  HWND tabs_ = nullptr;
  std::vector<HWND> pages_;
};

}  // namespace melodeck::forms
