/*
 * Shows the songs of one folder in a report list and lets the user play, sort, copy or delete
 * them. The rows live in the borrowed model songs_; the list control and the status counter listen
 * to it and are detached together while the folder is read. Update, F5, a new folder and a
 * deletion all end in ReadMusicDirectory, which refills the model in the current sort order and
 * then brings the control up to date. Create must come before the layout, caption and settings
 * methods, since they work on the controls it makes.
 */
#include "library/win32/explorer_page.h"

#include <commctrl.h>
#include <shellapi.h>

#include "forms/dialogs.h"
#include "forms/message_box.h"
#include "library/win32/editor_page.h"
#include "settings/settings_store.h"

namespace melodeck {
namespace {

// Also bounds the sort mode, which is a column index from 0 to 4, and must match the number of
// widths in Create.
constexpr int kSongListColumns = 5;

// The order here is the order from left to right on the page. The name serves as both the caption
// key and the key into controls_; Command relies on the ids being consecutive.
constexpr std::pair<const char*, int> kButtons[] = {{"BToPlaylist", ExplorerPage::kIdBToPlaylist},
                                                    {"BDelete", ExplorerPage::kIdBDelete},
                                                    {"BUpdate", ExplorerPage::kIdBUpdate},
                                                    {"BFolder", ExplorerPage::kIdBFolder}};

}  // namespace

// The count grows on screen while a big folder is read.
class ExplorerPage::Progress final : public SongFolderProgress {
 public:
  explicit Progress(ExplorerPage& page) : page_(page) {}
  void ReadingStarted() override { Show("Reading Files"); }
  void RowAdded() override {
    // Refreshing for each row would slow down a big folder, so 200 rows refresh the count at 64,
    // 128 and 192; the last 8 show with the refresh that SortingStarted makes.
    if (++rows_ % 64 == 0) page_.frame_.RefreshStatus();
  }
  void SortingStarted() override { Show("Sorting Files"); }
  void Finished() override { Show(""); }

 private:
  // The text reaches the status through reading_, which StatusText returns for panel 1; an empty
  // text clears that panel once the read is over.
  void Show(const char* text) {
    page_.reading_ = text;
    page_.frame_.RefreshStatus();
    // Painted now: the read holds the message loop until it ends.
    UpdateWindow(FindWindowExA(page_.frame_.Window(), nullptr, STATUSCLASSNAMEA, nullptr));
  }
  ExplorerPage& page_;
  int rows_ = 0;
};

// The status counts the list's rows.
class ExplorerPage::CountStatus final : public PlaylistListener {
 public:
  explicit CountStatus(ExplorerPage& page) : page_(page) {}
  void StatusChanged() override { page_.frame_.RefreshStatus(); }

 private:
  ExplorerPage& page_;
};

ExplorerPage::ExplorerPage(PageFrame& frame, Playlist& songs, Playlist& playlist, EditorPage& editor)
    : MusicManagerPage(frame), songs_(songs), playlist_(playlist), editor_(editor),
      count_status_(std::make_unique<CountStatus>(*this)), list_(songs) {
  songs_.SetShowVolumeAndSpeed(false);
  songs_.SetListener(count_status_.get());
}

// The model is borrowed and may outlive the page, so it must let go of the listeners before the
// members that hold them are destroyed.
ExplorerPage::~ExplorerPage() { Follow(false); }

// Both listeners switch together, so the rows on screen and the count in the status stay in step.
// Changes made while this is off must be caught up by the caller, as ReadMusicDirectory does.
void ExplorerPage::Follow(bool on) {
  songs_.SetListener(on ? count_status_.get() : nullptr);
  list_.Follow(on);
}

void ExplorerPage::Create(HWND panel) {
  for (const auto& [name, id] : kButtons) controls_[name] = forms::CreateButton(panel, frame_.Caption(name), id);
  std::vector<forms::ReportColumn> columns;
  const int widths[] = {200, 80, 80, 60, 45};
  for (int i = 0; i < kSongListColumns; ++i) {
    columns.push_back({frame_.Caption(ColumnKey("SongList", i)), widths[i]});
  }
  list_.Create(panel, kIdSongList, columns, frame_.Pictures().KindIcons());
  controls_["SongList"] = list_.Handle();
  forms::SetKeyHook(list_.Handle(), [](UINT, WPARAM) { return false; });
}

// The page's size is taken from the list's parent. With a scale of 1 the buttons start at x 4, 88,
// 172 and 256, and the list starts at y 33 (two gaps of 4 plus a button's 25), leaving a gap of 4
// at the sides and the bottom.
void ExplorerPage::Layout() {
  RECT page;
  GetClientRect(GetParent(list_.Handle()), &page);
  const int gap = frame_.Scale(4);
  const int button_height = frame_.Scale(25);
  const int button_width = frame_.Scale(80);
  int x = gap;
  for (const auto& [name, id] : kButtons) {
    forms::PlaceControl(controls_[name], x, gap, button_width, button_height);
    x += button_width + gap;
  }
  const int list_top = gap * 2 + button_height;
  forms::PlaceControl(list_.Handle(), gap, list_top, page.right - 2 * gap, page.bottom - list_top - gap);
}

void ExplorerPage::Shown() {
  // Reads once, on the first showing; coming back to the page keeps the rows, selection and scroll
  // position instead of going to the disk again.
  if (!filled_) ReadMusicDirectory();
}

bool ExplorerPage::Command(int id, int code) {
  if (id < kIdBToPlaylist || id > kIdBFolder) return false;
  // Other notifications from these buttons are claimed as handled but do nothing.
  if (code != BN_CLICKED) return true;
  switch (id) {
    case kIdBToPlaylist: CopySelectedToPlaylist(); break;
    case kIdBDelete: DeleteSelected(); break;
    case kIdBUpdate: ReadMusicDirectory(); break;
    // The range check above leaves kIdBFolder as the one id that can get here.
    default: ChooseFolder(); break;
  }
  return true;
}

bool ExplorerPage::Notify(const NMHDR& header, LRESULT& result) {
  if (header.idFrom != kIdSongList) return false;
  result = 0;
  // The list wrapper goes first and may set the result itself; what it declines is treated below
  // as a user action.
  if (list_.HandleNotify(header)) return true;
  switch (header.code) {
    case LVN_COLUMNCLICK: SortBy(reinterpret_cast<const NMLISTVIEW&>(header).iSubItem); break;
    case NM_CLICK: ShowSelectedRecord(); break;
    case NM_DBLCLK: PlaySelected(); break;
    case LVN_KEYDOWN: KeyDown(reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey); break;
    default: break;
  }
  return true;
}

std::string ExplorerPage::StatusText(int panel) const {
  if (panel == 0) return ExplorerSongCountText(songs_.Count());
  if (panel == 1) return reading_;
  return ExplorerFolderText(dir_music_, not_listed_);
}

bool ExplorerPage::SetCaption(const std::string& name, const std::string& caption) {
  // A name such as "SongList:2" addresses the header of column 2, and the part after the colon
  // must be a number. Other names are looked up as controls, and an unknown one returns false.
  const std::string columns = "SongList:";
  if (name.compare(0, columns.size(), columns) == 0) {
    list_.SetColumnCaption(std::stoi(name.substr(columns.size())), caption);
    return true;
  }
  HWND control = ControlHandle(name);
  if (!control) return false;
  SetWindowTextA(control, caption.c_str());
  return true;
}

void ExplorerPage::DpiChanged(UINT old_dpi) {
  // The widths must be taken while they still belong to the old DPI; they are then applied for the
  // new one, after the icons have been replaced.
  const ColumnLayout layout = CurrentColumnLayout(list_, old_dpi);
  SendMessageA(list_.Handle(), LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(frame_.Pictures().KindIcons()));
  ApplyColumnLayout(list_, layout, frame_.Dpi());
}

// Needs the list from Create. The sort mode and folder are just remembered here;
// ReadMusicDirectory puts them to use later.
void ExplorerPage::ReadSettings() {
  std::vector<uint8_t> block(settings::kSonglistSetting.size);
  ReadBlockSetting(settings::kSonglistSetting.section, settings::kSonglistSetting.name, block.data(), block.size());
  ApplyColumnLayout(list_, DecodeColumnLayout(block, kSongListColumns, false), frame_.Dpi());
  sort_mode_ = ReadIntSetting(settings::kSectionMusicManager, settings::kSortModeName, 0, false);
  // The stored number may be anything, and it is used as a column index, so -1 or 5 falls back to
  // column 0.
  if (sort_mode_ < 0 || sort_mode_ >= kSongListColumns) sort_mode_ = 0;
  list_.SetSortArrow(sort_mode_, true);
  dir_music_ = WithTrailingBackslash(ReadSetting(settings::kDirMusic, CurrentFolder()));
}

void ExplorerPage::WriteSettings() {
  // The encoded block is a temporary that lives until the call returns. It must hold at least the
  // setting's size, since that many bytes are read from it.
  WriteBlockSetting(settings::kSonglistSetting.section, settings::kSonglistSetting.name,
                    EncodeColumnLayout(CurrentColumnLayout(list_, frame_.Dpi())).data(),
                    settings::kSonglistSetting.size);
  WriteIntSetting(settings::kSectionMusicManager, settings::kSortModeName, sort_mode_);
  WriteSetting(settings::kDirMusic, dir_music_);
}

// Refills the model from dir_music_ and can be called again at any time from the page's own
// commands. filled_ is set first, so that Shown does not start a second read.
void ExplorerPage::ReadMusicDirectory() {
  filled_ = true;
  Progress progress(*this);
  // Hiding the list takes the focus from it; it gets it back when shown again.
  const bool had_focus = GetFocus() == list_.Handle();
  ShowWindow(list_.Handle(), SW_HIDE);
  // The hidden list catches up once at the end, not once a row; the progress keeps the count growing.
  Follow(false);
  // The read itself sorts by sort_mode_, so the arrow set below matches the order of the rows
  // without another sort.
  const SongFolderReport report = ReadSongFolder(songs_, dir_music_, sort_mode_, *lister_, &progress);
  Follow(true);
  not_listed_ = report.NotListed;
  list_.SetSortArrow(sort_mode_, true);
  list_.ShowRowCount();
  ShowWindow(list_.Handle(), SW_SHOW);
  if (had_focus) SetFocus(list_.Handle());
  frame_.RefreshStatus();
}

void ExplorerPage::ShowSelectedRecord() {
  // With no entry to show, the editor keeps the record it has.
  if (const tagMusicInformation* entry = songs_.EntryAt(songs_.FirstSelected())) editor_.ShowRecord(entry);
}

void ExplorerPage::PlaySelected() {
  const int row = songs_.FirstSelected();
  tagMusicInformation* entry = songs_.EntryAt(row);
  if (!entry) return;
  frame_.Host().PlaySongFile(*entry);
  songs_.ShowEntry(row);
  list_.RedrawRows(row, row);
  frame_.Host().RefreshLyricViews(true);
}

void ExplorerPage::SortBy(int column) {
  // Remembered so that the next read of the folder and the saved settings keep this order.
  sort_mode_ = column;
  songs_.SortBy(column);
  list_.SetSortArrow(column, true);
  list_.ShowRowCount();
}

// Only this list: the explorer's rows never select the playlist's.
void ExplorerPage::SelectAll() {
  songs_.SelectAll();
  list_.ShowRowCount();
}

void ExplorerPage::KeyDown(WORD key) {
  // The high bit of the key state means the key is down now. Ctrl matters just for A; with the
  // other keys it is ignored.
  const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  if (control && key == 'A') {
    SelectAll();
    return;
  }
  switch (key) {
    case VK_RETURN: PlaySelected(); break;
    case VK_DELETE: DeleteSelected(); break;
    case VK_F5: ReadMusicDirectory(); break;
    default: break;
  }
}

void ExplorerPage::CopySelectedToPlaylist() {
  for (int row : SelectedRows(songs_)) {
    if (const tagMusicInformation* entry = songs_.EntryAt(row)) playlist_.AddEntryCopy(*entry);
  }
}

// The selected paths are copied out first, because the read at the end rebuilds the model and
// makes the old rows and entries invalid.
void ExplorerPage::DeleteSelected() {
  const std::vector<int> rows = SelectedRows(songs_);
  if (rows.empty()) return;
  const int remembered = rows.front();
  std::vector<std::string> paths;
  for (int row : rows) paths.push_back(songs_.EntryAt(row)->FilePath);
  const DeleteList list = BuildDeleteList(paths);
  // This does not end the deletion: the files that were gathered still go, and nothing happens
  // only if none were.
  if (list.TooMany) forms::ShowMessage(frame_.Window(), "Too Many Files.", forms::kProductCaption, MB_OK);
  if (list.Gathered == 0) return;
  SHFILEOPSTRUCTA operation{};
  operation.hwnd = frame_.Window();
  operation.wFunc = FO_DELETE;
  // The shell expects a list of paths, each ended by a null and the whole by one more, so Names
  // carries nulls inside it and is not a single C string.
  operation.pFrom = list.Names.c_str();
  operation.fFlags = FOF_ALLOWUNDO;
  // A failure or a cancelled confirmation leaves the editor, the player and the list as they are.
  if (SHFileOperationA(&operation) != 0 || operation.fAnyOperationsAborted) return;
  editor_.ShowRecord(nullptr);
  frame_.RefreshStatus();
  if (frame_.Host().IsStopped() || playlist_.Count() == 0) frame_.Host().Stop();
  ReadMusicDirectory();
  // The old first selected row is fitted to the new count, so the user can go on from the same
  // place; a negative row means there is nothing to select.
  const int row = RowAfterDelete(remembered, songs_.Count());
  if (row >= 0) {
    songs_.SetSelected(row, true);
    list_.ShowRowCount();
    list_.SetFocusedRow(row);
    list_.EnsureVisible(row);
  }
}

void ExplorerPage::ChooseFolder() {
  const std::string before = dir_music_;
  // Runs while the dialog is still open, to preview a folder, and once more for the final choice.
  // The trailing backslash is added before comparing, so a folder that is already shown is not
  // read again.
  auto follow = [this](const std::string& folder) {
    const std::string chosen = WithTrailingBackslash(folder);
    if (chosen == dir_music_) return;
    dir_music_ = chosen;
    ReadMusicDirectory();
  };
  const std::optional<std::string> chosen =
      forms::ChooseFolder(frame_.Window(), frame_.Caption("FolderPromptMusic"), dir_music_, follow);
  if (chosen) {
    follow(*chosen);
  } else if (dir_music_ != before) {
    // Cancelling after a preview puts the earlier folder back and rereads it, as the list already
    // shows another one.
    dir_music_ = before;
    ReadMusicDirectory();
  }
}

}  // namespace melodeck
