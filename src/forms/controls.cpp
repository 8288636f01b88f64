/*
 * Wraps the Windows common controls in creation helpers, text and font measuring, key and paint
 * hooks, and small classes for a report list, toolbar, status bar and tab pages. The wrappers keep
 * little state of their own: they hold window handles and ask the control by message when a value
 * is wanted. Controls start with no size and are placed later by the owner. Controls on a page
 * panel report to the panel, which passes their messages to its own parent. A message loop that
 * calls TranslateDialogMessage gives marked windows dialog-style keyboard navigation.
 */
#include "forms/controls.h"

#include <memory>

#include "forms/dpi.h"
#include "forms/window.h"

namespace melodeck::forms {
namespace {

constexpr const char* kPagePanelClass = "MelodeckPagePanel";
constexpr const char* kNavigationProperty = "MelodeckDialogNavigation";
constexpr UINT_PTR kKeyHookId = 0x4D4B;

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

struct KeyHookData {
  KeyHook hook;
  bool want_tab;
};

// Offers key messages to the hook before the control; a true answer ends the message here. The
// character of a key is queued separately from its key-down, so a hook that swallows WM_KEYDOWN
// may still be asked about the WM_CHAR.
LRESULT CALLBACK KeyHookProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                  DWORD_PTR data) {
  auto* hook = reinterpret_cast<KeyHookData*>(data);
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR:
      if (hook->hook && hook->hook(message, wparam)) return 0;
      break;
    case WM_GETDLGCODE: {
      LRESULT code = DefSubclassProc(window, message, wparam, lparam);
      // Without this, IsDialogMessage keeps Tab and the arrows for moving the focus and the hook
      // doesn't see them.
      if (hook->want_tab) return code | DLGC_WANTALLKEYS;
      // Enter and Escape reach the hook instead of pressing the window's buttons.
      const auto* key = reinterpret_cast<const MSG*>(lparam);
      // The dialog code can also be asked for with no message in hand; lparam is then null and the
      // control's own answer stands.
      if (key && key->message == WM_KEYDOWN && (key->wParam == VK_RETURN || key->wParam == VK_ESCAPE)) {
        code |= DLGC_WANTMESSAGE;
      }
      return code;
    }
    // The last message the window gets, so the hook data owned by the subclass is freed here.
    // Nothing below this point may touch it.
    case WM_NCDESTROY:
      RemoveWindowSubclass(window, &KeyHookProcedure, kKeyHookId);
      delete hook;
      break;
    default:
      break;
  }
  return DefSubclassProc(window, message, wparam, lparam);
}

constexpr UINT_PTR kPaintHookId = 0x5048;

LRESULT CALLBACK PaintHookProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                    DWORD_PTR data) {
  auto* hook = reinterpret_cast<std::function<void()>*>(data);
  // The hook runs before the control paints, and the message then goes on to the control in any
  // case.
  if (message == WM_PAINT && *hook) (*hook)();
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(window, &PaintHookProcedure, kPaintHookId);
    delete hook;
  }
  return DefSubclassProc(window, message, wparam, lparam);
}

// Controls notify their direct parent, here the panel. Sending these messages one level up, and
// returning the answer, lets the owner handle page controls as its own children, including the
// brushes it returns for WM_CTLCOLOR messages.
LRESULT CALLBACK PagePanelProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CONTEXTMENU:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_DRAWITEM:
      return SendMessageA(GetParent(window), message, wparam, lparam);
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(window, &r);
      FillRect(reinterpret_cast<HDC>(wparam), &r, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    default:
      return DefWindowProcA(window, message, wparam, lparam);
  }
}

}  // namespace

// May be called repeatedly, as CreatePagePanel does: the panel class is registered only when the
// module doesn't have it yet.
void InitFormControls() {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES |
                                                      ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof(existing);
  if (!GetClassInfoExA(Instance(), kPagePanelClass, &existing)) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &PagePanelProcedure;
    wc.hInstance = Instance();
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kPagePanelClass;
    RegisterClassExA(&wc);
  }
}

// The size is zero until PlaceControl or other layout code sets it. For a child window the menu
// argument carries the control id. Returns null when the window can't be created.
HWND CreateChild(HWND parent, const char* window_class, const std::string& text, DWORD style, int id,
                 DWORD ex_style) {
  return CreateWindowExA(ex_style, window_class, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instance(), nullptr);
}

HWND CreateButton(HWND parent, const std::string& text, int id) {
  return CreateChild(parent, WC_BUTTONA, text, WS_TABSTOP | BS_PUSHBUTTON, id);
}

HWND CreateCheckBox(HWND parent, const std::string& text, int id) {
  return CreateChild(parent, WC_BUTTONA, text, WS_TABSTOP | BS_AUTOCHECKBOX, id);
}

// SS_NOPREFIX shows an ampersand as it is, where the button helpers let it mark an access key.
HWND CreateLabel(HWND parent, const std::string& text, int id) {
  return CreateChild(parent, WC_STATICA, text, SS_LEFT | SS_NOPREFIX, id);
}

HWND CreateGroupBox(HWND parent, const std::string& text, int id) {
  return CreateChild(parent, WC_BUTTONA, text, BS_GROUPBOX, id);
}

HWND CreateEdit(HWND parent, int id, size_t limit, DWORD extra_style) {
  HWND edit = CreateChild(parent, WC_EDITA, "", WS_TABSTOP | ES_AUTOHSCROLL | extra_style, id, WS_EX_CLIENTEDGE);
  // Limits what the user can type or paste; text set by the program may be longer.
  if (edit) SendMessageA(edit, EM_SETLIMITTEXT, limit, 0);
  return edit;
}

// WS_GROUP opens a group that runs until the next control with that style, and checking one button
// clears the others in it. Creating buttons with true, false, false, true therefore makes a group
// of three and starts a second.
HWND CreateRadioButton(HWND parent, const std::string& text, int id, bool first_of_group) {
  return CreateChild(parent, WC_BUTTONA, text, BS_AUTORADIOBUTTON | (first_of_group ? WS_GROUP | WS_TABSTOP : 0), id);
}

HWND CreateDropDownList(HWND parent, int id) {
  return CreateChild(parent, WC_COMBOBOXA, "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, id);
}

// Clearing the list also clears the selection, so the caller has to select again afterwards.
void SetComboItems(HWND combo, const std::vector<std::string>& items) {
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  for (const std::string& item : items) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
}

std::vector<std::string> ComboItems(HWND combo) {
  std::vector<std::string> items;
  const int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, i, 0);
    // One more than the length for the terminator the control writes: "Mono" needs 5 bytes and is
    // then cut back to 4. A failed length query counts as 0, which keeps the result's indexes in
    // step with the list.
    std::string text(static_cast<size_t>(length < 0 ? 0 : length) + 1, '\0');
    SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length < 0 ? 0 : length));
    items.push_back(std::move(text));
  }
  return items;
}

// Gives -1 when nothing is selected.
int ComboSelection(HWND combo) { return static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0)); }

// An index of -1 clears the selection. The parent gets no CBN_SELCHANGE for a change made this
// way.
void SetComboSelection(HWND combo, int index) { SendMessageA(combo, CB_SETCURSEL, index, 0); }

// Reads the selected entry from the list; with no selection the result is empty, the same as for
// an empty entry.
std::string ComboText(HWND combo) {
  const int index = ComboSelection(combo);
  if (index < 0) return {};
  const LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, index, 0);
  if (length <= 0) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessageA(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

HWND CreateMemo(HWND parent, int id, DWORD extra_style) {
  HWND memo = CreateChild(parent, WC_EDITA, "",
                          WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL |
                              ES_WANTRETURN | extra_style,
                          id, WS_EX_CLIENTEDGE);
  // Zero asks for the largest limit the control allows in place of its default.
  if (memo) SendMessageA(memo, EM_SETLIMITTEXT, 0, 0);
  return memo;
}

HWND CreateIconImage(HWND parent, int id) { return CreateChild(parent, WC_STATICA, "", SS_ICON | SS_REALSIZEIMAGE, id); }

// The control only borrows the icon: the caller keeps it alive while it is shown and destroys it
// afterwards.
void SetImageIcon(HWND image, HICON icon) { SendMessageA(image, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0); }

// Measures without drawing: DT_CALCRECT wraps the text at the given width and moves only the
// bottom edge as needed, so three lines of 13 pixels give 39.
int WrappedTextHeight(HWND control, int width) {
  const int length = GetWindowTextLengthA(control);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  GetWindowTextA(control, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  HDC dc = GetDC(control);
  // A fresh device context has the system font, so the control's own must be selected or the
  // measure is wrong. The previous one goes back before the context is released.
  HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
  RECT r{0, 0, width, 0};
  DrawTextA(dc, text.c_str(), length, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, previous);
  ReleaseDC(control, dc);
  return r.bottom - r.top;
}

// The control doesn't own the font, which must outlive its use there.
void SetControlFont(HWND control, HFONT font) {
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

namespace {
BOOL CALLBACK SetFontOfChild(HWND child, LPARAM font) {
  SetControlFont(child, reinterpret_cast<HFONT>(font));
  return TRUE;
}
}  // namespace

// The enumeration reaches nested children too, so controls inside page panels get the font as
// well.
void SetFontOfChildren(HWND window, HFONT font) {
  EnumChildWindows(window, SetFontOfChild, reinterpret_cast<LPARAM>(font));
}

// A layout that runs out of room may compute a negative size; -6 becomes 0.
void PlaceControl(HWND control, int x, int y, int width, int height) {
  SetWindowPos(control, nullptr, x, y, width < 0 ? 0 : width, height < 0 ? 0 : height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// A third, indeterminate state counts as not checked.
bool IsChecked(HWND check_box) { return SendMessageA(check_box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void SetChecked(HWND check_box, bool checked) {
  SendMessageA(check_box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The control's creating thread must call this. On success the subclass owns the data and frees it
// at WM_NCDESTROY; on failure the unique_ptr still does.
void SetKeyHook(HWND control, KeyHook hook, bool want_tab) {
  auto data = std::make_unique<KeyHookData>(KeyHookData{std::move(hook), want_tab});
  if (SetWindowSubclass(control, &KeyHookProcedure, kKeyHookId, reinterpret_cast<DWORD_PTR>(data.get()))) {
    data.release();
  }
}

// Ownership works as in SetKeyHook, and the separate hook id and procedure let one control carry
// both.
void SetBeforePaint(HWND control, std::function<void()> hook) {
  auto data = std::make_unique<std::function<void()>>(std::move(hook));
  if (SetWindowSubclass(control, &PaintHookProcedure, kPaintHookId, reinterpret_cast<DWORD_PTR>(data.get()))) {
    data.release();
  }
}

// Width of the text on one line in the control's own font, without borders or padding.
int TextWidth(HWND control) {
  const int length = GetWindowTextLengthA(control);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  GetWindowTextA(control, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  HDC dc = GetDC(control);
  HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), length, &size);
  SelectObject(dc, previous);
  ReleaseDC(control, dc);
  return size.cx;
}

// Created hidden, for TabPages to show. WS_EX_CONTROLPARENT lets Tab move into the panel's
// controls; without it navigation would pass over them.
HWND CreatePagePanel(HWND parent) {
  InitFormControls();
  return CreateWindowExA(WS_EX_CONTROLPARENT, kPagePanelClass, "", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0, parent,
                         nullptr, Instance(), nullptr);
}

// The value is only a non-null mark; TranslateDialogMessage tests that it is there.
void EnableDialogNavigation(HWND window) { SetPropA(window, kNavigationProperty, reinterpret_cast<HANDLE>(1)); }

// True means the message is used up and the caller's loop must not dispatch it again. Top-level
// windows without the mark are left alone.
bool TranslateDialogMessage(MSG& message) {
  if (!message.hwnd) return false;
  HWND root = GetAncestor(message.hwnd, GA_ROOT);
  if (!root || !GetPropA(root, kNavigationProperty)) return false;
  // Taken before IsDialogMessage can treat the key as a plain Tab. The root window gets 1 for the
  // next page, or 0 with Shift for the previous one.
  if (message.message == WM_KEYDOWN && message.wParam == VK_TAB && (GetKeyState(VK_CONTROL) & 0x8000)) {
    SendMessageA(root, kNextPageMessage, (GetKeyState(VK_SHIFT) & 0x8000) ? 0 : 1, 0);
    return true;
  }
  return IsDialogMessageA(root, &message) != FALSE;
}

// ---- report list ----------------------------------------------------------

void ReportList::Create(HWND parent, int id, const std::vector<ReportColumn>& columns, HIMAGELIST small_icons) {
  // With LVS_OWNERDATA the list stores no row text and asks its parent for what it shows;
  // SetRowCount gives it the number of rows. LVS_SHAREIMAGELISTS keeps the list from destroying
  // the caller's icons with itself.
  list_ = CreateChild(parent, WC_LISTVIEWA, "",
                      WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS, id,
                      WS_EX_CLIENTEDGE);
  if (!list_) return;
  SendMessageA(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
               LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP);
  if (small_icons) SendMessageA(list_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(small_icons));
  const UINT dpi = WindowDpi(list_);
  for (size_t i = 0; i < columns.size(); ++i) {
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM | LVCF_FMT;
    column.fmt = LVCFMT_LEFT;
    column.cx = ScaleForDpi(columns[i].Width, dpi);
    column.pszText = const_cast<char*>(columns[i].Caption.c_str());
    column.iSubItem = static_cast<int>(i);
    SendMessageA(list_, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
  }
}

int ReportList::ColumnCount() const {
  HWND header = reinterpret_cast<HWND>(SendMessageA(list_, LVM_GETHEADER, 0, 0));
  return header ? static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

// Keeps the scroll position. The explicit repaint covers rows whose content changed while the
// count stayed the same.
void ReportList::SetRowCount(int count) {
  SendMessageA(list_, LVM_SETITEMCOUNT, count, LVSICF_NOSCROLL);
  InvalidateRect(list_, nullptr, FALSE);
}

void ReportList::RedrawRows(int first, int last) { SendMessageA(list_, LVM_REDRAWITEMS, first, last); }

// Takes both arrows off every column but the sorted one, so a column of -1 removes the arrow
// altogether. The format is read first because writing it replaces the whole field, text alignment
// included.
void ReportList::SetSortArrow(int column, bool ascending) {
  HWND header = reinterpret_cast<HWND>(SendMessageA(list_, LVM_GETHEADER, 0, 0));
  for (int i = 0, n = ColumnCount(); i < n; ++i) {
    HDITEMA item{};
    item.mask = HDI_FORMAT;
    SendMessageA(header, HDM_GETITEMA, i, reinterpret_cast<LPARAM>(&item));
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (i == column) item.fmt |= ascending ? HDF_SORTUP : HDF_SORTDOWN;
    SendMessageA(header, HDM_SETITEMA, i, reinterpret_cast<LPARAM>(&item));
  }
}

int ReportList::SortArrowColumn() const {
  HWND header = reinterpret_cast<HWND>(SendMessageA(list_, LVM_GETHEADER, 0, 0));
  for (int i = 0, n = ColumnCount(); i < n; ++i) {
    HDITEMA item{};
    item.mask = HDI_FORMAT;
    SendMessageA(header, HDM_GETITEMA, i, reinterpret_cast<LPARAM>(&item));
    if (item.fmt & (HDF_SORTUP | HDF_SORTDOWN)) return i;
  }
  return -1;
}

// Entry i is the column shown at position i from the left: {2, 0, 1} puts column 2 first.
// SetColumnOrder expects the same form, with each column once.
std::vector<int> ReportList::ColumnOrder() const {
  std::vector<int> order(static_cast<size_t>(ColumnCount()));
  SendMessageA(list_, LVM_GETCOLUMNORDERARRAY, order.size(), reinterpret_cast<LPARAM>(order.data()));
  return order;
}

void ReportList::SetColumnOrder(const std::vector<int>& order) {
  SendMessageA(list_, LVM_SETCOLUMNORDERARRAY, order.size(), reinterpret_cast<LPARAM>(order.data()));
  InvalidateRect(list_, nullptr, TRUE);
}

int ReportList::ColumnWidth(int column) const {
  return static_cast<int>(SendMessageA(list_, LVM_GETCOLUMNWIDTH, column, 0));
}

void ReportList::SetColumnWidth(int column, int width) { SendMessageA(list_, LVM_SETCOLUMNWIDTH, column, width); }

void ReportList::SetColumnCaption(int column, const std::string& caption) {
  LVCOLUMNA item{};
  item.mask = LVCF_TEXT;
  item.pszText = const_cast<char*>(caption.c_str());
  SendMessageA(list_, LVM_SETCOLUMNA, column, reinterpret_cast<LPARAM>(&item));
}

// Captions over 255 characters are cut to fit the buffer.
std::string ReportList::ColumnCaption(int column) const {
  char text[256] = {};
  LVCOLUMNA item{};
  item.mask = LVCF_TEXT;
  item.pszText = text;
  item.cchTextMax = sizeof(text);
  SendMessageA(list_, LVM_GETCOLUMNA, column, reinterpret_cast<LPARAM>(&item));
  return text;
}

bool ReportList::IsSelected(int row) const {
  return (SendMessageA(list_, LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

// The mask limits the change to the selected bit, so the focus stays where it is. A row of -1
// applies to all rows.
void ReportList::SetSelected(int row, bool selected) {
  LVITEMA item{};
  item.stateMask = LVIS_SELECTED;
  item.state = selected ? LVIS_SELECTED : 0;
  SendMessageA(list_, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

// The search starts before the first row; -1 means no row has the focus.
int ReportList::FocusedRow() const {
  return static_cast<int>(SendMessageA(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

void ReportList::SetFocusedRow(int row) {
  LVITEMA item{};
  item.stateMask = LVIS_FOCUSED;
  item.state = LVIS_FOCUSED;
  SendMessageA(list_, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

// FALSE also scrolls a row that is only partly in view.
void ReportList::EnsureVisible(int row) { SendMessageA(list_, LVM_ENSUREVISIBLE, row, FALSE); }

int ReportList::RowsPerPage() const { return static_cast<int>(SendMessageA(list_, LVM_GETCOUNTPERPAGE, 0, 0)); }

int ReportList::TopRow() const { return static_cast<int>(SendMessageA(list_, LVM_GETTOPINDEX, 0, 0)); }

void ReportList::ScrollBy(int pixels) { SendMessageA(list_, LVM_SCROLL, 0, pixels); }

// The rectangle's left field carries the request in and the result out. An empty list has no row
// to measure, so a scaled 17 pixels stands in.
int ReportList::RowHeight() const {
  RECT r{};
  r.left = LVIR_BOUNDS;
  if (SendMessageA(list_, LVM_GETITEMRECT, TopRow(), reinterpret_cast<LPARAM>(&r))) return r.bottom - r.top;
  return ScaleForDpi(17, WindowDpi(list_));
}

RECT ReportList::CellRect(int row, int column) const {
  RECT r{};
  r.top = column;
  // For column 0, LVIR_BOUNDS would give the whole row; the label rectangle stays within the cell.
  r.left = LVIR_LABEL;
  SendMessageA(list_, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&r));
  return r;
}

// ---- toolbar ---------------------------------------------------------------

void ToolBar::Create(HWND parent, int id) {
  bar_ = CreateChild(parent, TOOLBARCLASSNAMEA, "",
                     TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN,
                     id);
  if (!bar_) return;
  // The toolbar needs the structure size before any button is added.
  SendMessageA(bar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessageA(bar_, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS | TBSTYLE_EX_MIXEDBUTTONS);
  SendMessageA(bar_, TB_SETBITMAPSIZE, 0, MAKELPARAM(0, 0));
}

void ToolBar::AddButton(int id, const std::string& text, bool drop_down) {
  std::string caption = text;
  // TB_ADDSTRING reads a list of strings that ends with an empty one: "File" must be followed by
  // two zero bytes, this one and the one c_str() supplies.
  caption.push_back('\0');
  TBBUTTON button{};
  button.iBitmap = I_IMAGENONE;
  button.idCommand = id;
  button.fsState = TBSTATE_ENABLED;
  button.fsStyle = static_cast<BYTE>(BTNS_AUTOSIZE | BTNS_SHOWTEXT | (drop_down ? BTNS_WHOLEDROPDOWN : BTNS_BUTTON));
  button.iString = SendMessageA(bar_, TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>(caption.c_str()));
  SendMessageA(bar_, TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&button));
}

void ToolBar::SetButtonText(int id, const std::string& text) {
  TBBUTTONINFOA info{};
  info.cbSize = sizeof(info);
  info.dwMask = TBIF_TEXT;
  info.pszText = const_cast<char*>(text.c_str());
  SendMessageA(bar_, TB_SETBUTTONINFOA, id, reinterpret_cast<LPARAM>(&info));
  // The buttons size themselves to their text, so a new caption needs a new layout.
  Resize();
}

void ToolBar::EnableButton(int id, bool enabled) { SendMessageA(bar_, TB_ENABLEBUTTON, id, enabled); }

RECT ToolBar::ButtonScreenRect(int id) const {
  RECT r{};
  SendMessageA(bar_, TB_GETRECT, id, reinterpret_cast<LPARAM>(&r));
  // Maps the rectangle's two corners from the bar to the screen, as popup menus need.
  MapWindowPoints(bar_, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void ToolBar::Resize() {
  SendMessageA(bar_, TB_SETBUTTONSIZE, 0, 0);
  SendMessageA(bar_, TB_AUTOSIZE, 0, 0);
}

int ToolBar::Height() const {
  SIZE size{};
  if (SendMessageA(bar_, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size)) && size.cy > 0) return size.cy;
  const DWORD button = static_cast<DWORD>(SendMessageA(bar_, TB_GETBUTTONSIZE, 0, 0));
  return HIWORD(button);
}

// ---- status bar ------------------------------------------------------------

void StatusBar::Create(HWND parent) { bar_ = CreateChild(parent, STATUSCLASSNAMEA, "", SBARS_SIZEGRIP, -1); }

// The bar wants right edges, not widths. If scaling left them unchanged, 100, 80, 60 would give
// 100, 180, 240, and the last is then replaced by -1 so that the panel runs to the bar's end.
void StatusBar::SetPanels(const std::vector<int>& design_widths, UINT dpi) {
  std::vector<int> rights;
  int right = 0;
  for (int width : design_widths) {
    right += ScaleForDpi(width, dpi);
    rights.push_back(right);
  }
  if (!rights.empty()) rights.back() = -1;
  SendMessageA(bar_, SB_SETPARTS, rights.size(), reinterpret_cast<LPARAM>(rights.data()));
}

void StatusBar::SetText(int panel, const std::string& text, bool centred) {
  // A leading tab centres a panel's text.
  const std::string shown = centred ? "\t" + text : text;
  SendMessageA(bar_, SB_SETTEXTA, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(shown.c_str()));
}

std::string StatusBar::Text(int panel) const {
  const LRESULT length = LOWORD(SendMessageA(bar_, SB_GETTEXTLENGTHA, panel, 0));
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessageA(bar_, SB_GETTEXTA, panel, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  // Drops the centring tab that SetText adds, so the caller gets back the text it set.
  if (!text.empty() && text[0] == '\t') text.erase(0, 1);
  return text;
}

int StatusBar::Height() const {
  RECT r{};
  GetWindowRect(bar_, &r);
  return r.bottom - r.top;
}

// ---- tab pages -------------------------------------------------------------

void TabPages::Create(HWND parent, int id) {
  // The pages are siblings of the tab control, not children, so WS_CLIPSIBLINGS keeps it from
  // painting over them.
  tabs_ = CreateChild(parent, WC_TABCONTROLA, "", WS_TABSTOP | WS_CLIPSIBLINGS | TCS_FOCUSNEVER, id);
}

// Inserting at pages_.size() keeps tab numbers and pages_ indexes the same. The first tab is
// selected by default, so its page is shown at once.
HWND TabPages::AddPage(const std::string& caption) {
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<char*>(caption.c_str());
  SendMessageA(tabs_, TCM_INSERTITEMA, pages_.size(), reinterpret_cast<LPARAM>(&item));
  HWND page = CreatePagePanel(GetParent(tabs_));
  pages_.push_back(page);
  if (pages_.size() == 1) ShowWindow(page, SW_SHOW);
  return page;
}

void TabPages::SetCaption(int page, const std::string& caption) {
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<char*>(caption.c_str());
  SendMessageA(tabs_, TCM_SETITEMA, page, reinterpret_cast<LPARAM>(&item));
}

int TabPages::Current() const { return static_cast<int>(SendMessageA(tabs_, TCM_GETCURSEL, 0, 0)); }

// Selecting by message sends no TCN_SELCHANGE, so the pages are switched here. After a user's
// click the owner can pass Current() to bring the page in line.
void TabPages::Select(int page) {
  if (page < 0 || page >= Count()) return;
  SendMessageA(tabs_, TCM_SETCURSEL, page, 0);
  for (int i = 0; i < Count(); ++i) ShowWindow(pages_[static_cast<size_t>(i)], i == page ? SW_SHOW : SW_HIDE);
}

// The area is in the parent's client coordinates, which the sibling pages share, so the tab
// control's inner rectangle needs no mapping. HWND_TOP puts the pages above the tab control.
RECT TabPages::Place(const RECT& area) {
  PlaceControl(tabs_, area.left, area.top, area.right - area.left, area.bottom - area.top);
  RECT inner = area;
  SendMessageA(tabs_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&inner));
  for (HWND page : pages_) {
    SetWindowPos(page, HWND_TOP, inner.left, inner.top, inner.right - inner.left, inner.bottom - inner.top,
                 SWP_NOACTIVATE);
  }
  return inner;
}

}  // namespace melodeck::forms
