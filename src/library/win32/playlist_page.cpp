/*
 * Joins a playlist model to its window controls and turns clicks, keys, menu choices and dialogs
 * into calls on the model. Input arrives through Command, Notify, AccessKey and the key hooks, and
 * the work ends in the model or in the frame's host. The model answers along two paths: the list
 * observes its rows by itself, while Prompts handles scrolling, status, lyric and message
 * requests. Create must run before the methods that touch the controls, since it makes the windows
 * and only then registers Prompts with the model. Other code finds most controls by name in
 * controls_, but the toolbar's buttons by their entries in kBarItems.
 */
#include "library/win32/playlist_page.h"

#include <algorithm>

#include "forms/desktop.h"
#include "forms/dialogs.h"
#include "forms/message_box.h"
#include "forms/popup_menu.h"
#include "library/music_manager_status.h"
#include "library/win32/lead_bytes.h"
#include "library/win32/editor_page.h"
#include "settings/settings_store.h"

namespace melodeck {
namespace {

// The widths in Create and the stored column layout both depend on this count, so they have to
// change together.
constexpr int kPlaylistColumns = 7;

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

// Toolbar buttons, which have no window of their own to be found by name.
struct BarItem {
  const char* name;
  int id;
  ManagerGlyph glyph;
};
// Create, UseBarGlyphs, AccessKey and SetCaption all walk this table, so a button added here gets
// its caption, glyph and access key from one entry. A click also needs its id let through in
// Command.
constexpr BarItem kBarItems[] = {{"BAdd", PlaylistPage::kIdBAdd, ManagerGlyph::kAdd},
                                 {"BRemove", PlaylistPage::kIdBRemove, ManagerGlyph::kRemove},
                                 {"BSave", PlaylistPage::kIdBSave, ManagerGlyph::kSave}};

// Left to right order on the page, as Layout places them. DrawItem and Command rely on the four
// ids being consecutive from kIdBUp to kIdBPageDown.
constexpr std::pair<const char*, int> kMoveButtons[] = {{"BUp", PlaylistPage::kIdBUp},
                                                        {"BDown", PlaylistPage::kIdBDown},
                                                        {"BPageUp", PlaylistPage::kIdBPageUp},
                                                        {"BPageDown", PlaylistPage::kIdBPageDown}};

}  // namespace

// What the playlist asks of the page beyond redrawing its list.
class PlaylistPage::Prompts final : public PlaylistListener {
 public:
  explicit Prompts(PlaylistPage& page) : page_(page) {}
  void StatusChanged() override { page_.frame_.RefreshStatus(); }
  void RefreshLyricViews() override { page_.frame_.Host().RefreshLyricViews(true); }
  void ScrollIntoView(int row) override { page_.list_.EnsureVisible(row); }
  // Scrolls one row height less than the client height, so part of the old view stays visible: a
  // client height of 200 with rows of 20 moves by 180. The sign of direction gives the way.
  void ScrollByPage(int direction) override {
    RECT client;
    GetClientRect(page_.list_.Handle(), &client);
    page_.list_.ScrollBy(direction * (client.bottom - client.top - page_.list_.RowHeight()));
  }
  void ConversionError(const std::string& text) override {
    forms::ShowConversionError(page_.frame_.Window(), text);
  }
  // Called with the number of files that did not fit; the wording switches to the singular for
  // exactly 1.
  void RowsLeftOut(int count) override {
    std::string text = "The playlist holds at most ";
    text += std::to_string(kMaxPlaylistRows);
    text += " songs. ";
    text += std::to_string(count);
    text += count == 1 ? " file was not added." : " files were not added.";
    forms::ShowMessage(page_.frame_.Window(), text, forms::kProductCaption, MB_OK | MB_ICONWARNING);
  }
  void PlaylistLinesSkipped(int count) override { Notice(PlaylistLinesSkippedText(count)); }
  void PlaylistTooLarge(const std::string& path) override { Notice(PlaylistTooLargeText(path)); }

 private:
  // Puts the text in the status bar instead of a message box, so loading isn't held up by a
  // dialog. It stays until another notice replaces it or LoadPlaylistFile clears it.
  void Notice(const std::string& text) {
    page_.notice_ = text;
    page_.frame_.RefreshStatus();
  }
  PlaylistPage& page_;
};

// prompts_ is built before list_, which works because its constructor only stores the reference to
// the page. The model doesn't get to know it until the end of Create.
PlaylistPage::PlaylistPage(PageFrame& frame, Playlist& model, EditorPage& editor)
    : MusicManagerPage(frame), model_(model), editor_(editor), prompts_(std::make_unique<Prompts>(*this)),
      list_(model) {}

// The model is used by reference and can outlive the page, so it has to drop its pointer to
// prompts_ before that member is destroyed. The list unsubscribes in its own destructor.
PlaylistPage::~PlaylistPage() { model_.SetListener(nullptr); }

void PlaylistPage::Create(HWND panel) {
  bar_.Create(panel, kIdPlaylistBar);
  // The last argument is true for Add and Remove, the two buttons that open a menu, and false for
  // Save.
  for (const BarItem& item : kBarItems) bar_.AddButton(item.id, frame_.Caption(item.name), item.id != kIdBSave);
  UseBarGlyphs();
  for (const auto& [name, id] : kMoveButtons) {
    controls_[name] = forms::CreateChild(panel, WC_BUTTONA, "", WS_TABSTOP | BS_OWNERDRAW, id);
  }
  std::vector<forms::ReportColumn> columns;
  // Starting widths, one for each of the kPlaylistColumns columns; ReadSettings later applies the
  // stored layout over them.
  const int widths[] = {160, 80, 80, 60, 45, 35, 35};
  for (int i = 0; i < kPlaylistColumns; ++i) {
    columns.push_back({frame_.Caption(ColumnKey("PlayList", i)), widths[i]});
  }
  list_.Create(panel, kIdPlayList, columns, frame_.Pictures().KindIcons());
  list_.ShowSortOrder(true);
  controls_["PlayList"] = list_.Handle();
  // Enter reaches the list (its key notification plays the row) instead of the dialog keys.
  forms::SetKeyHook(list_.Handle(), [](UINT, WPARAM) { return false; });

  volume_panel_ = forms::CreatePagePanel(panel);
  SetWindowLongPtrA(volume_panel_, GWL_STYLE, GetWindowLongPtrA(volume_panel_, GWL_STYLE) | WS_BORDER);
  controls_["LVolume"] = forms::CreateLabel(volume_panel_, frame_.Caption("LVolume"));
  controls_["LSpeed"] = forms::CreateLabel(volume_panel_, frame_.Caption("LSpeed"));
  // Both fields share one hook, so Enter in either one applies both values and Escape in either
  // one drops them.
  for (const auto& [name, id] : {std::pair<const char*, int>{"EVolume", kIdEVolume}, {"ESpeed", kIdESpeed}}) {
    HWND edit = forms::CreateEdit(volume_panel_, id, 5);
    forms::SetKeyHook(edit, [this](UINT message, WPARAM key) {
      // The key press does the work, but its character message still follows. Consuming carriage
      // return and escape (27) here keeps them from the edit control, which would otherwise beep
      // at them.
      if (message != WM_KEYDOWN) return message == WM_CHAR && (key == '\r' || key == 27);
      if (key == VK_RETURN) {
        VolumeSpeedPanelEnter();
        return true;
      }
      if (key == VK_ESCAPE) {
        HideVolumeSpeedPanel();
        return true;
      }
      return false;
    });
    controls_[name] = edit;
  }
  ShowWindow(volume_panel_, SW_HIDE);
  // Comes last because the listener's methods use the list and the frame, which must be ready when
  // the model first calls.
  model_.SetListener(prompts_.get());
}

// Used at creation and again after a DPI change, when the frame's pictures differ. The image list
// is set before the bitmap indexes that refer to it, and the bar is resized last to fit the new
// glyphs.
void PlaylistPage::UseBarGlyphs() {
  HWND bar = bar_.Handle();
  SendMessageA(bar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(frame_.Pictures().Glyphs()));
  for (const BarItem& item : kBarItems) SendMessageA(bar, TB_CHANGEBITMAP, item.id, static_cast<int>(item.glyph));
  bar_.Resize();
}

void PlaylistPage::Layout() {
  RECT page;
  GetClientRect(GetParent(list_.Handle()), &page);
  const int gap = frame_.Scale(4);
  // The bar can be taller than 24 scaled units, for instance with a larger font; the square move
  // buttons and the top of the list follow its height.
  const int bar_height = std::max(bar_.Height(), frame_.Scale(24));
  const int arrow = bar_height;
  // Four buttons and the three spaces between them. With a scale of 1 and a bar height of 24 that
  // is 4 * 24 + 3 * 2 = 102.
  const int arrows_width = 4 * arrow + 3 * frame_.Scale(2);
  // Leaves room for three gaps: left of the bar, between bar and buttons, and at the right edge.
  // On a page 400 wide with gaps of 4 the bar is 400 - 102 - 12 = 286 wide and ends at 290, and
  // the first move button starts at 294.
  forms::PlaceControl(bar_.Handle(), gap, gap, page.right - arrows_width - 3 * gap, bar_height);
  int x = page.right - gap - arrows_width;
  for (const auto& [name, id] : kMoveButtons) {
    forms::PlaceControl(controls_[name], x, gap, arrow, arrow);
    x += arrow + frame_.Scale(2);
  }
  const int list_top = gap * 2 + bar_height;
  forms::PlaceControl(list_.Handle(), gap, list_top, page.right - 2 * gap, page.bottom - list_top - gap);
  // The input panel, centred over the list.
  const int panel_width = frame_.Scale(180);
  const int panel_height = frame_.Scale(64);
  // Half of what the list has left over beside the panel: for a page 400 wide at a scale of 1, 4 +
  // (392 - 180) / 2 = 110.
  const int px = gap + (page.right - 2 * gap - panel_width) / 2;
  const int py = list_top + (page.bottom - list_top - gap - panel_height) / 2;
  // HWND_TOP keeps the panel above the list, its sibling, and SWP_NOACTIVATE lets Layout run
  // without taking the activation.
  SetWindowPos(volume_panel_, HWND_TOP, px, py, panel_width, panel_height, SWP_NOACTIVATE);
  const int label_width = frame_.Scale(60);
  const int row = frame_.Scale(22);
  const int left = frame_.Scale(10);
  forms::PlaceControl(controls_["LVolume"], left, left + frame_.Scale(3), label_width, row);
  forms::PlaceControl(controls_["EVolume"], left + label_width, frame_.Scale(8), frame_.Scale(90), row);
  forms::PlaceControl(controls_["LSpeed"], left, left + row + frame_.Scale(5), label_width, row);
  forms::PlaceControl(controls_["ESpeed"], left + label_width, frame_.Scale(8) + row + frame_.Scale(4),
                      frame_.Scale(90), row);
}

// Returns true for the ids that belong to this page, even when the code calls for no action, and
// false so that others can be tried. AccessKey also calls it to imitate a click.
bool PlaylistPage::Command(int id, int code) {
  if (id == kIdEVolume || id == kIdESpeed) {
    // Leaving the panel hides it; the focus may only be passing to its other field.
    if (code == EN_KILLFOCUS) PostMessageA(frame_.Window(), kCheckPanelFocus, 0, 0);
    return true;
  }
  // The four move buttons are tested as a range, which holds only while their ids stay
  // consecutive.
  if (id != kIdBAdd && id != kIdBRemove && id != kIdBSave && (id < kIdBUp || id > kIdBPageDown)) return false;
  if (code != BN_CLICKED) return true;
  // The menus open under their button.
  const RECT button = bar_.ButtonScreenRect(id);
  if (id == kIdBAdd) OpenAddMenu(POINT{button.left, button.bottom});
  else if (id == kIdBRemove) OpenRemoveMenu(POINT{button.left, button.bottom});
  else if (id == kIdBSave) SavePlaylistDialog();
  else Move(id);
  return true;
}

// Handles the toolbar's drop-down arrows first, then whatever comes from the list. A true answer
// means the notification was this page's, and result is what the control gets back.
bool PlaylistPage::Notify(const NMHDR& header, LRESULT& result) {
  result = 0;
  if (header.code == TBN_DROPDOWN && header.hwndFrom == bar_.Handle()) {
    // A click on the arrow part arrives here, one on the button itself in Command; both open the
    // same menu at the button's lower left corner.
    const int id = reinterpret_cast<const NMTOOLBARA&>(header).iItem;
    const RECT button = bar_.ButtonScreenRect(id);
    if (id == kIdBAdd) OpenAddMenu(POINT{button.left, button.bottom});
    if (id == kIdBRemove) OpenRemoveMenu(POINT{button.left, button.bottom});
    result = TBDDRET_DEFAULT;
    return true;
  }
  if (header.idFrom != kIdPlayList) return false;
  // The list takes the notifications it needs for supplying its rows first; the switch sees just
  // those it leaves.
  if (list_.HandleNotify(header)) return true;
  switch (header.code) {
    case LVN_COLUMNCLICK:
      // For a column click iSubItem holds the column, counted from 0.
      SortBy(reinterpret_cast<const NMLISTVIEW&>(header).iSubItem, true);
      break;
    case NM_CLICK:
      Clicked();
      break;
    case NM_RCLICK:
      frame_.Host().RefreshLyricViews(true);
      break;
    case NM_DBLCLK:
      PlaySelected();
      break;
    case LVN_KEYDOWN:
      KeyDown(reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey);
      break;
    default:
      break;
  }
  return true;
}

bool PlaylistPage::DrawItem(const DRAWITEMSTRUCT& item) {
  const int id = static_cast<int>(item.CtlID);
  if (id < kIdBUp || id > kIdBPageDown) return false;
  // The glyphs must stand in the same order as the button ids: kIdBPageDown is 107 and kIdBUp 104,
  // so it draws the glyph three after kUp.
  DrawGlyphButton(item, frame_.Pictures().Glyphs(),
                  static_cast<ManagerGlyph>(static_cast<int>(ManagerGlyph::kUp) + (id - kIdBUp)));
  return true;
}

// The toolbar's buttons have no window, so the dialog keys cannot find their access keys.
bool PlaylistPage::AccessKey(char key) {
  // The rule tells which bytes start a two-byte character, so that the search for the access key
  // doesn't take half of one for a letter.
  const CodePageLeadByteRule rule;
  for (const BarItem& item : kBarItems) {
    if (!HasAccessKey(frame_.Caption(item.name), key, rule)) continue;
    // Takes the same path as a mouse click, so Add and Remove open their menus under the button
    // here too.
    Command(item.id, BN_CLICKED);
    return true;
  }
  return false;
}

// Panel 0 shows the number of songs and panel 2 the total time, both computed from the model at
// each call; other panels get the last notice.
std::string PlaylistPage::StatusText(int panel) const {
  if (panel == 0) return PlaylistSongCountText(model_);
  if (panel == 2) return PlaylistTotalTimeText(model_);
  return notice_;
}

// Tries the toolbar buttons, then list columns, then controls with a window. False means that the
// name belongs to none of them.
bool PlaylistPage::SetCaption(const std::string& name, const std::string& caption) {
  for (const BarItem& item : kBarItems) {
    if (name != item.name) continue;
    bar_.SetButtonText(item.id, caption);
    // A new button text can change the bar's height, and the move buttons and the list are placed
    // by it.
    Layout();
    return true;
  }
  const std::string columns = "PlayList:";
  if (name.compare(0, columns.size(), columns) == 0) {
    // The part after the colon is the column, counted from 0: "PlayList:3" sets the fourth column.
    // It has to start with a number, as std::stoi throws otherwise.
    list_.SetColumnCaption(std::stoi(name.substr(columns.size())), caption);
    return true;
  }
  HWND control = ControlHandle(name);
  if (!control) return false;
  SetWindowTextA(control, caption.c_str());
  return true;
}

void PlaylistPage::FontsChanged() { bar_.Resize(); }

void PlaylistPage::DpiChanged(UINT old_dpi) {
  // Read before anything changes, with the old DPI, because the widths still belong to it. They
  // are applied with the new DPI at the end, once the pictures have been replaced.
  const ColumnLayout layout = CurrentColumnLayout(list_, old_dpi);
  UseBarGlyphs();
  SendMessageA(list_.Handle(), LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(frame_.Pictures().KindIcons()));
  ApplyColumnLayout(list_, layout, frame_.Dpi());
}

void PlaylistPage::ReadSettings() {
  // The block has the fixed size of the setting and starts as zeros, which is what the decoder
  // sees if nothing gets read.
  std::vector<uint8_t> block(settings::kPlaylistSetting.size);
  ReadBlockSetting(settings::kPlaylistSetting.section, settings::kPlaylistSetting.name, block.data(), block.size());
  ApplyColumnLayout(list_, DecodeColumnLayout(block, kPlaylistColumns, true), frame_.Dpi());
  // The current folder is the fallback for both dialogs until a folder has been stored.
  const std::string current = CurrentFolder();
  dir_open_file_ = ReadSetting(settings::kManagerDirOpenFile, current);
  dir_save_playlist_ = ReadSetting(settings::kPlayerDirOpenFile, current);
}

// Stores the column layout only; the two dialog folders are written as soon as a dialog changes
// them. The encoded block is a temporary that lives until the call returns, and it must hold at
// least the size passed.
void PlaylistPage::WriteSettings() {
  WriteBlockSetting(settings::kPlaylistSetting.section, settings::kPlaylistSetting.name,
                    EncodeColumnLayout(CurrentColumnLayout(list_, frame_.Dpi())).data(),
                    settings::kPlaylistSetting.size);
}

void PlaylistPage::LoadPlaylistFile(const std::string& path) {
  // Cleared before the load, not after, because the load itself can set a new notice through
  // Prompts.
  notice_.clear();
  model_.LoadPlaylistFile(path);
}

// ---- the toolbar's menus and dialogs ------------------------------------------------

UINT PlaylistPage::OpenMenu(const std::vector<std::pair<int, std::string>>& items, POINT at) {
  forms::PopupMenu menu;
  for (const auto& [id, caption] : items) {
    // An id of 0 marks a separator, so no real command may use 0. It is also the answer when the
    // menu closes without a choice, which the callers test for.
    if (id == 0) menu.AddSeparator();
    else menu.AddItem(static_cast<UINT>(id), caption);
  }
  return menu.OpenAt(frame_.Window(), at);
}

void PlaylistPage::OpenAddMenu(POINT at) {
  const UINT chosen = OpenMenu({{kIdPMOpenFile, frame_.Caption("PMOpenFile")},
                                {kIdPMOpenDirectory, frame_.Caption("PMOpenDirectory")},
                                {0, ""},
                                {kIdPMAddFile, frame_.Caption("PMAddFile")},
                                {kIdPMAddDirectory, frame_.Caption("PMAddDirectory")}},
                               at);
  if (chosen) RunMenuCommand(static_cast<int>(chosen));
}

void PlaylistPage::OpenRemoveMenu(POINT at) {
  const UINT chosen = OpenMenu({{kIdPMRemoveSelected, frame_.Caption("PMRemoveSelected")},
                                {0, ""},
                                {kIdPMRemoveAll, frame_.Caption("PMRemoveAll")},
                                {kIdPMRemoveDeadLinks, frame_.Caption("PMRemoveDeadLinks")}},
                               at);
  if (chosen) RunMenuCommand(static_cast<int>(chosen));
}

// Open and Add share their dialogs: the Open commands pass true for play and clear, the Add
// commands false for both.
bool PlaylistPage::RunMenuCommand(int id) {
  switch (id) {
    case kIdPMOpenFile: AddFromDialog(true, true); return true;
    case kIdPMOpenDirectory: AddDirectoryFromDialog(true, true); return true;
    case kIdPMAddFile: AddFromDialog(false, false); return true;
    case kIdPMAddDirectory: AddDirectoryFromDialog(false, false); return true;
    case kIdPMRemoveSelected: model_.RemoveSelected(); return true;
    case kIdPMRemoveAll: model_.RemoveAllCommand(); return true;
    case kIdPMRemoveDeadLinks: model_.RemoveDeadLinks(); return true;
    default: return false;
  }
}

void PlaylistPage::AddFromDialog(bool play, bool clear) {
  const std::vector<std::string> names = forms::ChooseFilesToOpen(frame_.Window(), OpenFilters(), dir_open_file_);
  // An empty result means the dialog was cancelled, and the playlist stays untouched, even for
  // Open.
  if (names.empty()) return;
  const std::string folder = model_.AddChosenNames(names, play, clear);
  // The model answers with the folder of the chosen names; an empty one leaves the remembered
  // folder as it was.
  if (!folder.empty()) {
    dir_open_file_ = folder;
    WriteSetting(settings::kManagerDirOpenFile, folder);
  }
}

void PlaylistPage::AddDirectoryFromDialog(bool play, bool clear) {
  const std::optional<std::string> folder =
      forms::ChooseFolder(frame_.Window(), frame_.Caption("FolderPromptAdd"), dir_open_file_);
  if (!folder) return;
  model_.AddChosenDirectory(*folder, play, clear);
  // The file dialog starts from this folder as well, since both dialogs share dir_open_file_.
  dir_open_file_ = *folder;
  WriteSetting(settings::kManagerDirOpenFile, *folder);
}

void PlaylistPage::SavePlaylistDialog() {
  const std::optional<std::string> path =
      forms::ChooseFileToSave(frame_.Window(), SaveFilters(), "PLA", dir_save_playlist_);
  if (!path) return;
  // After a failed save the method returns early, so the remembered folder only changes with a
  // successful one.
  if (!model_.SavePlaylistFile(*path)) {
    forms::ShowMessage(frame_.Window(), "The playlist could not be saved to " + *path + ".", forms::kProductCaption,
                       MB_OK | MB_ICONERROR);
    return;
  }
  dir_save_playlist_ = FolderOfPath(*path);
  WriteSetting(settings::kPlayerDirOpenFile, dir_save_playlist_);
}

// ---- the list -----------------------------------------------------------------------

void PlaylistPage::Move(int id) {
  // A list too low to show one whole row could report 0 rows per page; the minimum of 1 makes the
  // page buttons still move something.
  const int page = std::max(1, list_.RowsPerPage());
  switch (id) {
    case kIdBUp: model_.MoveSelected(-1); break;
    case kIdBDown: model_.MoveSelected(+1); break;
    case kIdBPageUp: model_.MoveSelected(-page); break;
    default: model_.MoveSelected(+page); break;
  }
}

void PlaylistPage::ShowSelectedRecord() {
  // With nothing selected FirstSelected gives a negative row; EntryAt's null answer then leaves
  // the editor's record as it is.
  if (const tagMusicInformation* entry = model_.EntryAt(model_.FirstSelected())) editor_.ShowRecord(entry);
}

void PlaylistPage::Clicked() {
  ShowSelectedRecord();
  frame_.Host().RefreshLyricViews(true);
}

// Plays the first selected row, also when several are selected. The row is read once at the start,
// so playing, showing and redrawing all use the same number.
void PlaylistPage::PlaySelected() {
  const int row = model_.FirstSelected();
  if (row < 0) return;
  frame_.Host().PlayRow(row);
  model_.ShowEntry(row);
  list_.RedrawRows(row, row);
  frame_.RefreshStatus();
  frame_.Host().RefreshLyricViews(true);
}

// Only a header click goes through SortByHeader, which can turn the order round; other callers use
// the plain sort.
void PlaylistPage::SortBy(int column, bool from_header) {
  if (from_header) {
    model_.SortByHeader(column);
  } else {
    model_.SortBy(column);
  }
  list_.ShowRowCount();
  frame_.Host().RefreshLyricViews(true);
}

void PlaylistPage::SelectAll() {
  model_.SelectAll();
  list_.ShowRowCount();
}

void PlaylistPage::KeyDown(WORD key) {
  // The high bit of the key state means that the key is down. Ctrl matters just for A here, so
  // Ctrl+Delete removes rows like Delete alone.
  const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  if (control && key == 'A') {
    SelectAll();
    return;
  }
  switch (key) {
    case VK_RETURN: PlaySelected(); break;
    case VK_DELETE: model_.RemoveSelected(); break;
    case VK_F5: list_.ShowRowCount(); break;
    default: break;
  }
}

void PlaylistPage::SetVolumeOfSelected(float percent) {
  model_.SetVolumeOfSelected(percent);
  // Redraws the whole visible list, since the selected rows can be scattered; FALSE leaves the
  // background unerased, which avoids flicker.
  InvalidateRect(list_.Handle(), nullptr, FALSE);
}

void PlaylistPage::SetSpeedOfSelected(float percent) {
  model_.SetSpeedOfSelected(percent);
  InvalidateRect(list_.Handle(), nullptr, FALSE);
}

// ---- volume and speed panel ---------------------------------------------------------

void PlaylistPage::ShowVolumeSpeedPanel(bool speed_field) {
  // Both fields start empty, so a figure typed for earlier songs can't be applied to this
  // selection by pressing Enter.
  SetWindowTextA(ControlHandle("EVolume"), "");
  SetWindowTextA(ControlHandle("ESpeed"), "");
  Layout();
  ShowWindow(volume_panel_, SW_SHOW);
  SetFocus(ControlHandle(speed_field ? "ESpeed" : "EVolume"));
}

void PlaylistPage::HideVolumeSpeedPanel() {
  // May be called when the panel is already hidden, as when the posted focus check arrives after
  // Enter has closed it.
  if (IsWindowVisible(volume_panel_)) ShowWindow(volume_panel_, SW_HIDE);
}

void PlaylistPage::CheckPanelFocus() {
  // Runs from a posted message, when the focus has reached its new owner. Tabbing from EVolume to
  // ESpeed therefore finds ESpeed and keeps the panel open.
  const HWND focus = GetFocus();
  if (focus != ControlHandle("EVolume") && focus != ControlHandle("ESpeed")) HideVolumeSpeedPanel();
}

// Reads both fields, closes the panel and gives the focus back to the list before changing any
// song. The error message comes last, so a usable value in one field is applied even if the other
// can't be read.
void PlaylistPage::VolumeSpeedPanelEnter() {
  const std::string volume = forms::WindowText(ControlHandle("EVolume"));
  const std::string speed = forms::WindowText(ControlHandle("ESpeed"));
  HideVolumeSpeedPanel();
  SetFocus(list_.Handle());
  const PanelInput input = ReadPanelInput(volume, speed);
  if (input.Volume) SetVolumeOfSelected(static_cast<float>(*input.Volume));
  if (input.Speed) SetSpeedOfSelected(static_cast<float>(*input.Speed));
  if (!input.BadText.empty()) forms::ShowConversionError(frame_.Window(), input.BadText);
}

}  // namespace melodeck
