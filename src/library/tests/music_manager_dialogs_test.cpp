// The Music Manager's real window driven the way a user drives it: keys pass
// through the program's own loop filter (so Tab, Ctrl+Tab, Enter and access keys
// meet IsDialogMessage as they do in the player), headers are dragged with the
// mouse, and the common dialogs, the shell's delete confirmation and the message
// boxes are found on the screen and answered from a second thread while the
// window's modal loop runs.
#include "library/song_change.h"
#include "library/win32/music_manager.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <atomic>
#include <commctrl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "forms/controls.h"
#include "forms/dpi.h"
#include "forms/program_files.h"
#include "settings/settings_store.h"
#include "songinfo/tests/tag_builder.h"
#include "testing/wintest.h"

namespace melodeck {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Dialog control ids of the common dialogs.
constexpr int kFileNameCombo = 0x47C;  // cmb13
// A file dialog may have its name box as a combo box or as a plain edit field, so callers look for
// cmb13 first and fall back to this id.
constexpr int kFileNameEdit = 0x480;   // edt1
// The ids are only unique within one kind of dialog: in a file dialog the same 0x470 is the
// file-type box, which ChosenFileType reads.
constexpr int kFontFaceCombo = 0x470;  // cmb1
constexpr int kFontSizeCombo = 0x472;  // cmb3
constexpr int kFontColorCombo = 0x473; // cmb4

// The player's loop: every message meets the dialog-navigation filter first.
void PumpLikeThePlayer(std::chrono::milliseconds duration) {
  // The clock is read only after the queue has been emptied, so the duration is a minimum. Even a
  // zero duration handles what is waiting.
  const auto end = std::chrono::steady_clock::now() + duration;
  do {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      // A message the filter has taken is finished; dispatching it as well would deliver it twice.
      if (forms::TranslateDialogMessage(message)) continue;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    Sleep(5);
  } while (std::chrono::steady_clock::now() < end);
}

// For the thread that owns the window: messages are handled in slices of 10 ms between two looks
// at the condition. PollFor is the counterpart for helper threads and handles no messages. The
// condition is checked before the clock, so one that already holds succeeds whatever the limit.
bool WaitLikeThePlayer(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    PumpLikeThePlayer(10ms);
  }
  return true;
}

// The values are separate bits, so they can be joined: kControl | kShift is 3, and Type tests each
// bit by itself.
enum Modifier { kNone = 0, kControl = 1, kShift = 2, kAlt = 4 };

// A real key stroke with modifiers, then the player's loop handles it.
void Type(WORD key, int modifiers = kNone) {
  // Modifiers go down before the key and come up after it: Type('W', kAlt) sends Alt down, W down,
  // W up, Alt up. Real input goes to whatever window has the keyboard focus, so a test calls
  // FocusOn or Open first.
  std::vector<INPUT> inputs;
  auto add = [&](WORD vk, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(input);
  };
  const std::pair<int, WORD> held[] = {{kControl, VK_CONTROL}, {kShift, VK_SHIFT}, {kAlt, VK_MENU}};
  for (const auto& [flag, vk] : held) {
    if (modifiers & flag) add(vk, false);
  }
  add(key, false);
  add(key, true);
  for (const auto& [flag, vk] : held) {
    if (modifiers & flag) add(vk, true);
  }
  // One call for the whole stroke keeps other input from slipping in between the modifier and its
  // key.
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  // If the key opens a menu or a modal dialog, this call returns only after that has closed.
  // Whatever is to answer it must therefore be running on another thread before Type is called.
  PumpLikeThePlayer(80ms);
}

// Turns forward slashes into backslashes, so that the paths built from the folder compare equal as
// text with those the window shows and stores.
std::string Preferred(const std::string& path) { return fs::path(path).make_preferred().string(); }

// Binary mode keeps CR LF pairs as they are, which the byte-for-byte comparisons need. A file that
// cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stream is a temporary, so the file is flushed and closed by the end of the statement and can
// be opened by the window at once.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A small song the information reader and writer take: audio, then the tag.
std::string SongBytes(const std::string& title) { return tagbuild::Audio(4096) + tagbuild::V1Tag(title, "Pop", 0); }

// Reads what the list view itself shows, as opposed to the model behind it. The row travels in the
// message's WPARAM and the column in iSubItem; text beyond 299 characters is cut.
std::string CellText(HWND list, int row, int column) {
  char text[300] = {};
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof(text);
  SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
  return text;
}

// ---- dialogs on the screen -----------------------------------------------------

struct DialogSearch {
  // Borrowed from the caller, who keeps the set alive while the windows are enumerated.
  const std::set<HWND>* seen;
  HWND found = nullptr;
};

// Returning TRUE goes on to the next top-level window, FALSE ends the search. "#32770" is the
// system's class for dialog boxes, message boxes included. A dialog that exists but is not visible
// yet is passed over and gets its chance on the next poll.
BOOL CALLBACK MatchNewDialog(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<DialogSearch*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
  if (wintest::WindowClass(window) != "#32770" || search->seen->count(window)) return TRUE;
  search->found = window;
  return FALSE;
}

// A dialog box of this process that is not among `seen`; null after the limit.
HWND WaitForNewDialog(const std::set<HWND>& seen, std::chrono::milliseconds limit = 10s) {
  // A dialog that stays open beneath the awaited one has to be in `seen`, or it would be found
  // again: an overwrite prompt is awaited with {dialog}, the file dialog that raised it.
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    DialogSearch search{&seen};
    EnumWindows(MatchNewDialog, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    Sleep(20);
  }
  return nullptr;
}

// A hidden window counts as gone too, because a dialog may be hidden shortly before it is
// destroyed. False means it was still on the screen when the limit ran out.
bool WaitGone(HWND window, std::chrono::milliseconds limit = 10s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (IsWindow(window) && IsWindowVisible(window)) {
    if (std::chrono::steady_clock::now() >= end) return false;
    Sleep(20);
  }
  return true;
}

// The text of a message box (its static text, id 0xFFFF).
std::string MessageText(HWND box) {
  char text[1024] = {};
  GetDlgItemTextA(box, 0xFFFF, text, sizeof(text));
  return text;
}

// Works the next dialogs from a second thread while the test's thread sits in
// the window's modal loop; the script gets the first new dialog.
class DialogScript {
 public:
  // Create the script before the call that opens the dialog, since that call does not return until
  // the dialog is closed. The script runs on the worker thread, so the tests let it store what it
  // saw in local variables and check these after Finish.
  explicit DialogScript(std::function<void(HWND dialog)> script, std::chrono::milliseconds limit = 10s) {
    worker_ = std::thread([this, script, limit] {
      // With nothing in `seen`, the first visible dialog of the process is taken, so no earlier
      // dialog may still be open when a script starts.
      HWND dialog = WaitForNewDialog({}, limit);
      if (!dialog) return;
      // Set before the script runs, so it tells that a dialog appeared even if the script gives up
      // early. If none appears within the limit, the script is not run at all.
      found = true;
      script(dialog);
    });
  }
  // Joining here matters when a failed ASSERT leaves the test early: the script refers to the
  // test's local variables, and destroying a thread that is still joinable ends the program.
  ~DialogScript() { Finish(); }
  void Finish() {
    if (worker_.joinable()) worker_.join();
  }
  std::atomic<bool> found{false};

 private:
  std::thread worker_;
};

// Presses a button of a dialog the way a click would, without waiting for what follows.
void Press(HWND dialog, int button) { PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0); }

// The text is sent, not posted, so it is in the box before the caller goes on to press a button.
void SetFileName(HWND dialog, const std::string& text) {
  HWND box = GetDlgItem(dialog, kFileNameCombo);
  if (!box) box = GetDlgItem(dialog, kFileNameEdit);
  SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Picks an entry of a dialog's combo box as a click in its list would.
void PickComboEntry(HWND dialog, int id, const std::string& text) {
  HWND combo = GetDlgItem(dialog, id);
  // The -1 starts the search at the top of the list. The match is on the beginning of an entry,
  // without regard to case. Selecting by message raises no notification, so the CBN_SELCHANGE a
  // real click would cause is sent by hand on the next line; without it the dialog would not learn
  // of the choice.
  SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

void PickComboIndex(HWND dialog, int id, int index) {
  HWND combo = GetDlgItem(dialog, id);
  // As in PickComboEntry, the selection alone tells the dialog nothing; the notification has to
  // follow.
  SendMessageA(combo, CB_SETCURSEL, index, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

// Plays the part of the player: it notes which rows and files the window wants played and offers
// its own `current` as the song now playing, so a test can load a song there and see whether an
// edit reaches it.
class FakeHost final : public MusicManagerHost {
 public:
  void PlayRow(int row) override { played_rows.push_back(row); }
  void PlaySongFile(tagMusicInformation& song) override { played_files.push_back(song.FilePath); }
  tagMusicInformation* CurrentSong() override { return &current; }
  void CurrentSongEdited(const tagMusicInformation& record, bool lyric_only) override {
    // A lyric-only edit takes over nothing but the lyric text; any other edit passes the whole
    // record through ReceiveChangedRecord. Both count as one change.
    if (lyric_only) current.LyricText = record.LyricText;
    else ReceiveChangedRecord(current, record);
    ++current_changes;
  }
  std::vector<int> played_rows;
  std::vector<std::string> played_files;
  tagMusicInformation current;
  int current_changes = 0;
};

// Reports itself as stopped and ignores every request except PlayEntry, whose row numbers are kept
// for the test to compare.
class FakePlayback final : public PlaybackControl {
 public:
  bool IsStopped() override { return true; }
  void Stop() override {}
  void ResetCurrentSong() override {}
  void SetCurrentIndex(int) override {}
  void NextSong() override {}
  void PlayEntry(int index) override { played.push_back(index); }
  std::vector<int> played;
};

// Polls from the helper thread (the window's thread answers sent messages in its modal loop).
bool PollFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
  // Only sleeps between two looks, since the helper thread has no window of its own to serve. The
  // condition may use SendMessage as long as the window's thread is handling messages.
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    Sleep(20);
  }
  return true;
}

// Gives null while the dialog has not built its tree yet, so BrowseToSibling asks again at every
// poll.
HWND FolderTree(HWND dialog) {
  HWND tree = FindWindowExA(dialog, nullptr, WC_TREEVIEWA, nullptr);
  // The newer layout keeps the tree one level down.
  for (HWND child = GetWindow(dialog, GW_CHILD); child && !tree; child = GetWindow(child, GW_HWNDNEXT)) {
    tree = FindWindowExA(child, nullptr, WC_TREEVIEWA, nullptr);
  }
  return tree;
}

// The buffer starts out zeroed, so an item that cannot be read gives an empty text, which matches
// no folder name.
std::string TreeItemText(HWND tree, HTREEITEM item) {
  char text[MAX_PATH] = {};
  TVITEMA info{};
  info.mask = TVIF_TEXT;
  info.hItem = item;
  info.pszText = text;
  info.cchTextMax = sizeof(text);
  SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&info));
  return text;
}

// `relation` is one of the TVGN_ values. For TVGN_CARET, the selected item, the tree ignores
// `from`, so callers pass null there.
HTREEITEM TreeItem(HWND tree, UINT relation, HTREEITEM from) {
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(from)));
}

// Clicks, as it were, the folder `name` beside the one the dialog opened at
// (`start`), once the dialog shows that one selected; until `reached` holds.
bool BrowseToSibling(HWND dialog, const std::string& start, const std::string& name,
                     const std::function<bool()>& reached, const std::string& sibling_path) {
  HWND tree = nullptr;
  const bool at_start = PollFor(
      [&] {
        // `tree` is captured by reference, so the handle found by the last poll is the one the
        // loop below works with.
        tree = FolderTree(dialog);
        return tree && TreeItemText(tree, TreeItem(tree, TVGN_CARET, nullptr)) == start;
      },
      20s);
  if (!at_start) {
    // Wine's first folder dialog of a session may not get down to the start
    // folder while it reads the drives; a selection by path is a move too.
    SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(sibling_path.c_str()));
    return PollFor(reached, 5s);
  }
  // Up to five tries, each given a second to show its effect, since the tree may still be filling
  // in the folders. Starting again from the selected item works even if an earlier try has already
  // moved the selection: the sibling has the same parent.
  for (int attempt = 0; tree && attempt < 5; ++attempt) {
    const HTREEITEM parent = TreeItem(tree, TVGN_PARENT, TreeItem(tree, TVGN_CARET, nullptr));
    for (HTREEITEM item = TreeItem(tree, TVGN_CHILD, parent); item; item = TreeItem(tree, TVGN_NEXT, item)) {
      if (TreeItemText(tree, item) == name) {
        // Unlike a combo box, the tree notifies its dialog of a selection made by message, so
        // nothing more has to be sent.
        SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
        break;
      }
    }
    if (PollFor(reached, 1s)) return true;
  }
  return false;
}

class MusicManagerDialogsTest : public ::testing::Test {
 protected:
  // The scratch folder carries the test's name, so the files of one test do not turn up in the
  // folder listing of another.
  void SetUp() override {
    dir_ = Preferred(wintest::ScratchDirectory(std::string("mm_dialogs_") +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Removed before and after each test, so a list left by one run cannot reach the next.
    DeleteFileA(History().c_str());
  }
  void TearDown() override {
    // The window goes first, so that anything it writes while closing is there before the history
    // file is deleted.
    manager_.reset();
    DeleteFileA(History().c_str());
  }
  static std::string History() { return forms::ProgramDirectory() + "HISTORY.PLA"; }

  // Settings a test wants the window to start with must be written before this call. Calling it
  // again after manager_.reset() acts as a restart of the program. The window is brought to the
  // front because Type sends real key strokes.
  void Open() {
    manager_ = std::make_unique<MusicManager>("", nullptr, nullptr);
    manager_->SetHost(&host_);
    SetWindowPos(manager_->Handle(), HWND_TOP, 40, 40, 600, 500, SWP_SHOWWINDOW);
    SetForegroundWindow(manager_->Handle());
    PumpLikeThePlayer(50ms);
  }
  // The name may contain a subfolder, as in "first\\a.mp3"; missing folders are created. The
  // default content is no real song, which is enough where only the file's name matters; tests
  // that edit tags pass SongBytes.
  std::string Make(const std::string& name, const std::string& bytes = "x") {
    const std::string path = dir_ + "\\" + name;
    fs::create_directories(fs::path(path).parent_path());
    WriteFile(path, bytes);
    return path;
  }
  Playlist& Model() { return manager_->PlaylistModel(); }
  Playlist& Songs() { return manager_->SongListModel(); }
  HWND PlayList() { return manager_->PlayListView().Handle(); }
  HWND SongList() { return manager_->SongListView().Handle(); }
  HWND Control(const char* name) { return manager_->ControlHandle(name); }
  std::vector<std::string> Titles(Playlist& list) {
    std::vector<std::string> titles;
    for (int row = 0; row < list.Count(); ++row) titles.push_back(list.EntryAt(row)->Title);
    return titles;
  }
  // Focus on a control as a click would put it, the window in front.
  void FocusOn(HWND control) {
    SetForegroundWindow(manager_->Handle());
    SetFocus(control);
    PumpLikeThePlayer(30ms);
  }

  // Members are destroyed in reverse order, so this one outlives the window and its cleanup comes
  // after the window's last writes.
  wintest::ScopedRegistryCleanup clean_;
  std::string dir_;
  // The window is given this object's address in Open, so it has to stand before manager_ and live
  // longer.
  FakeHost host_;
  std::unique_ptr<MusicManager> manager_;
};

// ---- keyboard ----------------------------------------------------------------------

TEST_F(MusicManagerDialogsTest, TabCtrlTabAndAccessKeysMoveThroughPagesAndControls) {
  Make("a.mp3");
  // Written before Open so that the Explorer page has a folder to read when it is first shown.
  WriteTextSetting("MM", "DirMusic", dir_);
  Open();
  Model().AddFile(dir_ + "\\a.mp3");
  FocusOn(PlayList());

  // Tab walks the Playlist page's controls and comes back; nothing hidden gets the focus.
  std::set<HWND> visited;
  for (int i = 0; i < 8; ++i) {
    Type(VK_TAB);
    HWND focus = GetFocus();
    ASSERT_NE(nullptr, focus) << "step " << i;
    EXPECT_TRUE(IsWindowVisible(focus)) << "step " << i << ": " << wintest::WindowClass(focus);
    // Collected as a set because the exact tab order is not the point: it is enough that eight
    // steps come back to the list, pass the "Up" button and miss the hidden panel.
    visited.insert(focus);
  }
  EXPECT_TRUE(visited.count(PlayList()));
  EXPECT_TRUE(visited.count(Control("BUp")));
  EXPECT_FALSE(visited.count(Control("EVolume"))) << "the hidden panel's fields are skipped";

  // Ctrl+Tab: the next page, with the focus on it; Ctrl+Shift+Tab goes back.
  Type(VK_TAB, kControl);
  EXPECT_EQ(ManagerPage::kExplorer, manager_->CurrentPage());
  EXPECT_TRUE(manager_->ExplorerTab().Filled()) << "the first showing reads the folder";
  HWND focus = GetFocus();
  EXPECT_TRUE(focus && IsWindowVisible(focus) && IsChild(manager_->Handle(), focus))
      << "the focus is on the page shown: " << (focus ? wintest::WindowClass(focus) : "none");
  Type(VK_TAB, kControl);
  EXPECT_EQ(ManagerPage::kEditor, manager_->CurrentPage());
  Type(VK_TAB, kControl);
  EXPECT_EQ(ManagerPage::kPlaylist, manager_->CurrentPage()) << "round the pages";
  // The pages run Playlist, Explorer, Editor and round again, so one step back from the Playlist
  // ends on the Editor, the page the access keys below are tried on.
  Type(VK_TAB, kControl | kShift);
  EXPECT_EQ(ManagerPage::kEditor, manager_->CurrentPage());

  // Access keys press the page's buttons and check boxes.
  FocusOn(Control("BChange"));
  ASSERT_FALSE(forms::IsChecked(Control("CWordWrap")));
  Type('W', kAlt);
  EXPECT_TRUE(forms::IsChecked(Control("CWordWrap"))) << "Alt+W: Word Wrap";
  Type('E', kAlt);
  EXPECT_TRUE(forms::IsChecked(Control("CEditMode"))) << "Alt+E: Edit Mode";
  EXPECT_TRUE(IsWindowVisible(Control("Lyric")));

  manager_->ShowPage(ManagerPage::kExplorer);
  ASSERT_EQ(1, Songs().Count());
  // Created after the Explorer page has read the folder, so a count of two can only come from
  // reading it again.
  Make("b.mp3");
  FocusOn(SongList());
  Type('U', kAlt);
  EXPECT_EQ(2, Songs().Count()) << "Alt+U: Update reads the folder again";
  // The model and the list view keep their own counts, so both are checked.
  EXPECT_EQ(2, ListView_GetItemCount(SongList()));
}

TEST_F(MusicManagerDialogsTest, ListKeysPlayRemoveSelectAllRereadAndOpenTheItemMenu) {
  for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) Make(name);
  WriteTextSetting("MM", "DirMusic", dir_);
  Open();
  for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) Model().AddFile(dir_ + "\\" + name);
  FocusOn(PlayList());
  // Selected through the model; the short pump lets the list view catch up before the key arrives.
  Model().SetSelected(1, true);
  PumpLikeThePlayer(30ms);

  Type(VK_RETURN);
  EXPECT_EQ((std::vector<int>{1}), host_.played_rows) << "Enter plays the selected row";
  Type('A', kControl);
  EXPECT_EQ(3u, SelectedRows(Model()).size()) << "Ctrl+A selects every row";
  Model().ClearSelection();
  Model().SetSelected(0, true);
  PumpLikeThePlayer(30ms);
  Type(VK_DELETE);
  ASSERT_EQ(2, Model().Count()) << "Delete removes the selected row from the list";
  EXPECT_EQ("b.mp3", Model().EntryAt(0)->FileName);
  EXPECT_TRUE(fs::exists(dir_ + "\\a.mp3")) << "the playlist's Delete leaves the file alone";

  // The menu key opens the item menu at the list.
  std::atomic<bool> menu_seen{false};
  std::thread closer([&] {
    // 250 looks 20 ms apart give the menu about 5 seconds. The thread has to run before the key is
    // typed, because the menu's own loop holds the window's thread until Escape closes it.
    for (int i = 0; i < 250 && !menu_seen; ++i) {
      if (HWND menu = FindWindowA("#32768", nullptr); menu && IsWindowVisible(menu)) {
        menu_seen = true;
        PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
        return;
      }
      Sleep(20);
    }
  });
  Type(VK_APPS);
  WaitLikeThePlayer([&] { return menu_seen.load(); }, 5s);
  closer.join();
  EXPECT_TRUE(menu_seen) << "the menu key opens the item menu";

  // On the Explorer page: Enter plays the file, F5 reads the folder again.
  manager_->ShowPage(ManagerPage::kExplorer);
  // Three files although the playlist is down to two rows: the Explorer page lists the folder, and
  // a.mp3 is still there.
  ASSERT_EQ(3, Songs().Count());
  FocusOn(SongList());
  Songs().SetSelected(2, true);
  PumpLikeThePlayer(30ms);
  Type(VK_RETURN);
  EXPECT_EQ(1u, host_.played_files.size()) << "Enter plays the explorer's song";
  Make("d.mp3");
  // Cleared so that the last check means something: a playlist row selected from here on could
  // only come from the Ctrl+A meant for the explorer.
  Model().ClearSelection();
  Type(VK_F5);
  EXPECT_EQ(4, Songs().Count()) << "F5 reads the folder again";
  EXPECT_EQ(SongList(), GetFocus()) << "and the list keeps the focus";
  Type('A', kControl);
  EXPECT_EQ(4u, SelectedRows(Songs()).size());
  EXPECT_TRUE(SelectedRows(Model()).empty()) << "Ctrl+A in the explorer leaves the playlist's rows alone";
}

// ---- header drags ---------------------------------------------------------------------

TEST_F(MusicManagerDialogsTest, DraggedHeadersKeepTheirOrderAndWidthsAcrossARestart) {
  Open();
  HWND header = ListView_GetHeader(PlayList());
  RECT title{}, artist{};
  // Both rectangles are taken before the drag, while the columns still stand in their first order.
  Header_GetItemRect(header, 0, &title);
  Header_GetItemRect(header, 1, &artist);
  // "Title" dragged to the right of "Artist".
  const int y = (title.top + title.bottom) / 2;
  wintest::DragInWindow(header, POINT{(title.left + title.right) / 2, y}, POINT{artist.right - 4, y}, 12);
  PumpLikeThePlayer(50ms);
  // ColumnOrder lists column numbers from left to right as shown, so 1 in the first place means
  // that column 1, "Artist", now leads.
  const std::vector<int> order = manager_->PlayListView().ColumnOrder();
  ASSERT_EQ(1, order[0]) << "Artist comes first";
  ASSERT_EQ(0, order[1]);
  // The divider after "Album" dragged 40 pixels wider.
  const int album_before = manager_->PlayListView().ColumnWidth(2);
  RECT album{};
  Header_GetItemRect(header, 2, &album);
  // The drag starts one pixel inside the column's right edge, where the header grabs the divider
  // and not the column. The check asks for only more than 20 of the 40 pixels, leaving room for
  // the way the drag is picked up.
  wintest::DragInWindow(header, POINT{album.right - 1, y}, POINT{album.right + 39, y}, 8);
  PumpLikeThePlayer(50ms);
  const int album_after = manager_->PlayListView().ColumnWidth(2);
  EXPECT_GT(album_after, album_before + 20);

  // The explorer's header too.
  manager_->ShowPage(ManagerPage::kExplorer);
  HWND songs_header = ListView_GetHeader(SongList());
  RECT genre{}, time{};
  Header_GetItemRect(songs_header, 3, &genre);
  Header_GetItemRect(songs_header, 4, &time);
  // Here the drag goes left: column 4 is dropped just inside the left edge of column 3, which
  // gives 0, 1, 2, 4, 3.
  wintest::DragInWindow(songs_header, POINT{(time.left + time.right) / 2, y}, POINT{genre.left + 4, y}, 10);
  PumpLikeThePlayer(50ms);
  const std::vector<int> songs_order = manager_->SongListView().ColumnOrder();
  ASSERT_EQ((std::vector<int>{0, 1, 2, 4, 3}), songs_order);

  // Closing and opening again leaves only the stored settings to carry the order and the widths
  // over.
  manager_.reset();
  Open();
  EXPECT_EQ(order, manager_->PlayListView().ColumnOrder());
  EXPECT_NEAR(album_after, manager_->PlayListView().ColumnWidth(2), 1);
  EXPECT_EQ(songs_order, manager_->SongListView().ColumnOrder());
}

// ---- common dialogs ---------------------------------------------------------------------

TEST_F(MusicManagerDialogsTest, TheOpenDialogTakesThousandsOfNamesAndRemembersTheFolder) {
  // More names than the list holds: the dialog takes them all, the list stops at its limit.
  constexpr int kNames = 1100;
  std::string chosen;
  for (int i = 0; i < kNames; ++i) {
    char name[32];
    snprintf(name, sizeof(name), "song %04d.mp3", i);
    Make(name);
    // Builds the form the dialog takes for several files: each name in quotes, with a blank
    // between them. The quotes are needed because the names contain a blank. At 15 characters a
    // name and 1099 blanks the text is 17599 characters long.
    chosen += std::string(i ? " \"" : "\"") + name + "\"";
  }
  WriteTextSetting("MM", "DirOpenFile", dir_);
  WriteIntSetting("MM", "AutoRead", 0);
  Open();
  std::string told;
  DialogScript script([&](HWND dialog) {
    SetFileName(dialog, chosen);
    Press(dialog, IDOK);
    // Once the open dialog is gone, the window adds the files and reports what it left out. That
    // message box is awaited with the dialog in `seen`, so the dialog cannot be mistaken for it.
    WaitGone(dialog);
    if (HWND box = WaitForNewDialog({dialog})) {
      told = MessageText(box);
      Press(box, IDOK);
    }
  });
  manager_->RunMenuCommand(MusicManager::kIdPMAddFile);
  script.Finish();
  ASSERT_TRUE(script.found) << "no open dialog";
  // 1100 names less 1024 rows leaves the 76 files the message speaks of.
  ASSERT_EQ(1024, manager_->PlaylistModel().Count()) << "the chosen names up to the list's limit";
  EXPECT_EQ(dir_ + "\\song 0000.mp3", Model().EntryAt(0)->FilePath);
  EXPECT_EQ(dir_ + "\\song 1023.mp3", Model().EntryAt(1023)->FilePath);
  EXPECT_NE(std::string::npos, told.find("76 files were not added")) << told;
  EXPECT_EQ(dir_, ReadTextSetting("MM", "DirOpenFile", "", false));

  // "Open File": the list is emptied first and the first name played.
  const std::string sub = Make("sub\\one.mp3");
  // This time a full path is typed, which leads out of the remembered folder; the folder of the
  // chosen file is what gets stored afterwards.
  DialogScript again([&](HWND dialog) {
    SetFileName(dialog, sub);
    Press(dialog, IDOK);
  });
  FakePlayback playback;
  Model().SetPlayback(&playback);
  manager_->RunMenuCommand(MusicManager::kIdPMOpenFile);
  again.Finish();
  ASSERT_EQ(1, manager_->PlaylistModel().Count());
  EXPECT_EQ((std::vector<int>{0}), playback.played) << "the first added row plays";
  // `playback` is a local variable, so the model has to let go of it before the test ends.
  Model().SetPlayback(nullptr);
  EXPECT_EQ(dir_ + "\\sub", ReadTextSetting("MM", "DirOpenFile", "", false));
}

TEST_F(MusicManagerDialogsTest, TheSaveDialogAsksBeforeReplacingAFile) {
  const std::string old = Make("old.pla", "keep me");
  Make("a.mp3");
  // The save dialog's folder is kept under "PL", apart from the "MM" setting the open dialog uses.
  WriteTextSetting("PL", "DirOpenFile", dir_);
  WriteIntSetting("MM", "AutoRead", 0);
  Open();
  Model().AddFile(dir_ + "\\a.mp3");
  std::string prompt_text;
  bool kept_after_no = false;
  DialogScript script([&](HWND dialog) {
    // Typed without an extension: the prompt shows that the dialog has completed it to the
    // existing old.pla.
    SetFileName(dialog, "old");
    Press(dialog, IDOK);
    HWND prompt = WaitForNewDialog({dialog});
    if (!prompt) return;
    prompt_text = MessageText(prompt);
    Press(prompt, IDNO);
    // The first prompt must be off the screen before OK is pressed again; otherwise the wait for
    // the second prompt could pick up the first.
    WaitGone(prompt);
    kept_after_no = IsWindowVisible(dialog) && ReadFile(old) == "keep me";
    Press(dialog, IDOK);
    prompt = WaitForNewDialog({dialog});
    if (prompt) Press(prompt, IDYES);
  });
  manager_->SavePlaylistDialog();
  script.Finish();
  EXPECT_FALSE(prompt_text.empty()) << "the overwrite prompt";
  EXPECT_TRUE(kept_after_no) << "No keeps the file and the dialog";
  // The row holds a full path, but the song lies beside the playlist file and is written by its
  // bare name.
  EXPECT_EQ("VERSION 10\r\nADD    a.mp3\r\nVOLUME 100\r\nSPEED  100\r\n", ReadFile(old));
  EXPECT_EQ(dir_, ReadTextSetting("PL", "DirOpenFile", "", false));
}

LOGFONTA FontOf(HWND control) {
  LOGFONTA font{};
  // Copies the font's description. The handle stays the control's own and must not be deleted
  // here.
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)), sizeof(font), &font);
  return font;
}

TEST_F(MusicManagerDialogsTest, TheFontDialogSetsBothLyricBoxesAndTheChoiceIsKept) {
  Open();
  manager_->ShowPage(ManagerPage::kEditor);
  const LOGFONTA before = FontOf(Control("Lyric"));
  // Cancel changes nothing.
  DialogScript cancel([&](HWND dialog) { Press(dialog, IDCANCEL); });
  // BM_CLICK is sent, so this line returns only when the font dialog has closed; the script on the
  // other thread is what closes it.
  SendMessageA(Control("BFont"), BM_CLICK, 0, 0);
  cancel.Finish();
  ASSERT_TRUE(cancel.found) << "no font dialog";
  EXPECT_STREQ(before.lfFaceName, FontOf(Control("Lyric")).lfFaceName);

  std::string face;
  DialogScript script([&](HWND dialog) {
    // Any installed face other than the present one.
    HWND faces = GetDlgItem(dialog, kFontFaceCombo);
    for (int i = 0, n = static_cast<int>(SendMessageA(faces, CB_GETCOUNT, 0, 0)); i < n && face.empty(); ++i) {
      char name[LF_FACESIZE + 1] = {};
      // The buffer holds LF_FACESIZE characters and the closing zero; a longer entry is skipped
      // because CB_GETLBTEXT takes no buffer size and would write past the end.
      if (SendMessageA(faces, CB_GETLBTEXTLEN, i, 0) > LF_FACESIZE) continue;
      SendMessageA(faces, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(name));
      // Names that begin with '@' are the variants for vertical text and are passed over.
      if (name[0] != '@' && _stricmp(name, before.lfFaceName) != 0) face = name;
    }
    PickComboEntry(dialog, kFontFaceCombo, face);
    PickComboEntry(dialog, kFontSizeCombo, "14");
    PickComboIndex(dialog, kFontColorCombo, 1);
    Press(dialog, IDOK);
  });
  SendMessageA(Control("BFont"), BM_CLICK, 0, 0);
  script.Finish();
  // Points to pixels: at 96 dpi, 14 x 96 / 72 is 18.67, rounded to 19. The minus sign makes
  // Windows take it as the height of the characters and not of the whole line cell.
  const int height = -MulDiv(14, static_cast<int>(manager_->Dpi()), 72);
  for (const char* box : {"Lyric", "LyricRO"}) {
    const LOGFONTA font = FontOf(Control(box));
    EXPECT_EQ(face, font.lfFaceName) << box;
    EXPECT_EQ(height, font.lfHeight) << box;
  }
  // The window is closed before the settings are read, so what it stores on closing is there to be
  // checked.
  manager_.reset();
  EXPECT_EQ(face, ReadTextSetting("MM", "FontName", "", false));
  EXPECT_EQ(14, ReadIntSetting("MM", "FontSize", 0, false));
  const int color = ReadIntSetting("MM", "FontColor", -1, false);
  EXPECT_NE(static_cast<int>(RGB(0, 0, 128)), color) << "the colour chosen is kept";
  Open();
  EXPECT_EQ(face, FontOf(Control("LyricRO")).lfFaceName) << "and read at the next start";
}

TEST_F(MusicManagerDialogsTest, TheListFollowsTheFolderDialogAndCancelPutsItBack) {
  const std::string first = dir_ + "\\first";
  const std::string second = dir_ + "\\second";
  for (const char* name : {"first\\a.mp3", "first\\b.mp3", "second\\c.mp3", "second\\d.mp3", "second\\e.mp3"}) {
    Make(name);
  }
  WriteTextSetting("MM", "DirMusic", first);
  Open();
  manager_->ShowPage(ManagerPage::kExplorer);
  ASSERT_EQ(2, Songs().Count());

  // Asks the list view by message, which works from the script's thread because the window's
  // thread goes on handling messages while the folder dialog is open.
  auto rows_shown = [&] { return static_cast<int>(SendMessageA(SongList(), LVM_GETITEMCOUNT, 0, 0)); };
  int rows_while_browsing = -1;
  int rows_at_a_place_without_path = -1;
  std::string prompt;
  DialogScript cancel([&](HWND dialog) {
    // Looks through the dialog's child windows for the one with the prompt. The callback is a
    // lambda without captures, as a plain function pointer requires, so the string to fill is
    // handed over through the LPARAM.
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM found) {
          char text[256] = {};
          GetWindowTextA(child, text, sizeof(text));
          if (std::string(text).find("folder of your music") == std::string::npos) return TRUE;
          *reinterpret_cast<std::string*>(found) = text;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&prompt));
    // The two folders hold two and three songs, so a count of three shows that the list has moved
    // on to the second one.
    BrowseToSibling(dialog, "first", "second", [&] { return rows_shown() == 3; }, second);
    rows_while_browsing = rows_shown();
    PIDLIST_ABSOLUTE computer = nullptr;
    if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer))) {
      // FALSE says that the last argument is an item id list and not a path. The drives folder has
      // no path, which is just what this step needs.
      SendMessageA(dialog, BFFM_SETSELECTIONA, FALSE, reinterpret_cast<LPARAM>(computer));
      CoTaskMemFree(computer);
    }
    // Waits for a change that should not come: normally the full 500 ms pass, and the count read
    // afterwards is the actual check.
    PollFor([&] { return rows_shown() != 3; }, 500ms);
    rows_at_a_place_without_path = rows_shown();
    Press(dialog, IDCANCEL);
  });
  SendMessageA(Control("BFolder"), BM_CLICK, 0, 0);
  cancel.Finish();
  ASSERT_TRUE(cancel.found) << "no folder dialog";
  EXPECT_EQ("Choose the folder of your music:", prompt) << "the dialog says what to choose";
  EXPECT_EQ(3, rows_while_browsing) << "the list follows the dialog";
  EXPECT_EQ(3, rows_at_a_place_without_path) << "a place without a path is ignored";
  EXPECT_EQ(2, Songs().Count()) << "Cancel reads the first folder again";
  EXPECT_EQ(first + "\\", manager_->ExplorerTab().MusicDirectory());

  DialogScript choose([&](HWND dialog) {
    // Browsing starts at "first" again, because cancelling the dialog before has put that folder
    // back.
    BrowseToSibling(dialog, "first", "second", [&] { return rows_shown() == 3; }, second);
    Press(dialog, IDOK);
  });
  SendMessageA(Control("BFolder"), BM_CLICK, 0, 0);
  choose.Finish();
  EXPECT_EQ(3, Songs().Count());
  EXPECT_EQ(second + "\\", manager_->ExplorerTab().MusicDirectory());
  EXPECT_EQ(second + "\\", manager_->StatusText(2));
  manager_.reset();
  EXPECT_EQ(second + "\\", ReadTextSetting("MM", "DirMusic", "", false));
}

// ---- the shell's delete ---------------------------------------------------------------

TEST_F(MusicManagerDialogsTest, DeleteGoesThroughTheShellAndSkipsWildcardNames) {
  for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) Make(name);
  // A name the 8-bit interface cannot spell: listed with a '?' in it.
  std::wstring letter;
  // Tries letters of three scripts and keeps the first that the system's code page cannot
  // represent. One fixed letter would not do: a Thai system, for instance, can spell the first.
  for (const wchar_t* candidate : {L"\u0E01", L"\u4E00", L"\u0416"}) {
    BOOL lost = FALSE;
    char bytes[8];
    WideCharToMultiByte(CP_ACP, 0, candidate, 1, bytes, sizeof(bytes), nullptr, &lost);
    if (lost) {
      letter = candidate;
      break;
    }
  }
  ASSERT_FALSE(letter.empty());
  const std::wstring wide = fs::path(dir_).wstring() + L"\\x" + letter + L".mp3";
  std::ofstream(fs::path(wide), std::ios::binary) << "x";
  WriteTextSetting("MM", "DirMusic", dir_);
  Open();
  manager_->ShowPage(ManagerPage::kExplorer);
  // The three plain files and the one with the odd name.
  ASSERT_EQ(4, Songs().Count());
  int wildcard_row = -1;
  for (int row = 0; row < Songs().Count(); ++row) {
    if (Songs().EntryAt(row)->FilePath.find('?') != std::string::npos) wildcard_row = row;
  }
  ASSERT_GE(wildcard_row, 0) << "the name is listed with a '?'";
  FocusOn(SongList());

  // That name alone: the shell is never asked (it would take the '?' as a wildcard).
  Songs().SetSelected(wildcard_row, true);
  PumpLikeThePlayer(30ms);
  {
    // No dialog is expected, so the wait is cut to 1.5 seconds, which Finish sits out in full.
    // Should one appear all the same, it is answered with No and nothing is deleted.
    DialogScript refuse([&](HWND dialog) { Press(dialog, IDNO); }, 1500ms);
    Type(VK_DELETE);
    refuse.Finish();
    EXPECT_FALSE(refuse.found) << "no confirmation for a name that cannot be deleted safely";
  }
  EXPECT_TRUE(fs::exists(wide));
  EXPECT_EQ(4, Songs().Count());

  // With b.mp3: the shell deletes b (after its own confirmation), the '?' name stays.
  Songs().ClearSelection();
  int b_row = -1;
  for (int row = 0; row < Songs().Count(); ++row) {
    // Looked up by name, so the test does not depend on the order in which the folder was read.
    if (Songs().EntryAt(row)->FileName == "b.mp3") b_row = row;
  }
  Songs().SetSelected(b_row, true);
  Songs().SetSelected(wildcard_row, true);
  PumpLikeThePlayer(30ms);
  std::vector<std::string> asked;
  DialogScript confirm([&](HWND dialog) {
    // The shell may ask more than once (the recycle bin may be missing).
    std::set<HWND> seen;
    // Begins with the dialog the script was given, then takes each further one that appears.
    // Handled dialogs go into `seen`, and two seconds without a new one end the loop.
    for (HWND d = dialog; d; d = WaitForNewDialog(seen, 2s)) {
      seen.insert(d);
      asked.push_back(wintest::WindowText(d));
      Press(d, IDYES);
      WaitGone(d);
    }
  });
  Type(VK_DELETE);
  // Both conditions are needed: the file can be gone from the disk before the list has been read
  // again.
  WaitLikeThePlayer([&] { return !fs::exists(dir_ + "\\b.mp3") && Songs().Count() == 3; }, 10s);
  confirm.Finish();
  EXPECT_FALSE(asked.empty()) << "the shell confirms in its own way";
  EXPECT_FALSE(fs::exists(dir_ + "\\b.mp3"));
  EXPECT_TRUE(fs::exists(wide));
  ASSERT_EQ(3, Songs().Count()) << "the list is read again";
  EXPECT_EQ(3, ListView_GetItemCount(SongList()));
  const std::vector<int> selected = SelectedRows(Songs());
  ASSERT_EQ(1u, selected.size());
  // If b.mp3 was row 1 and the '?' name row 3, row 1 is the selected one after the list is read
  // again.
  EXPECT_EQ(std::min(b_row, wildcard_row), selected[0]) << "the first selected row's place is selected again";
  EXPECT_TRUE(manager_->EditorTab().Record().FilePath.empty()) << "the editor is emptied";
}

// ---- "Change" ----------------------------------------------------------------------

BOOL CALLBACK MatchControlId(HWND window, LPARAM data) {
  // The pair carries the wanted id in and the window found out.
  auto* search = reinterpret_cast<std::pair<int, HWND>*>(data);
  if (GetDlgCtrlID(window) != search->first) return TRUE;
  search->second = window;
  return FALSE;
}

// A control anywhere below `parent`, by its id.
HWND DescendantById(HWND parent, int id) {
  // GetDlgItem sees only direct children, while EnumChildWindows goes down through all levels,
  // which a control on a nested page needs.
  std::pair<int, HWND> search{id, nullptr};
  EnumChildWindows(parent, MatchControlId, reinterpret_cast<LPARAM>(&search));
  return search.second;
}

// The file-type box of a file dialog: the text of its chosen entry.
std::string ChosenFileType(HWND dialog) {
  char text[256] = {};
  GetDlgItemTextA(dialog, 0x470, text, sizeof(text));  // cmb1
  return text;
}

TEST_F(MusicManagerDialogsTest, TheLrcButtonsAskForAnLrcFileBesideTheSongAndCancelChangesNothing) {
  const std::string song = Make("song.mp3", SongBytes("Title"));
  Open();
  Model().AddFile(song);
  Model().SetSelected(0, true);
  manager_->RunMenuCommand(MusicManager::kIdPMEdit);
  ASSERT_EQ(song, wintest::WindowText(Control("EFile")));
  HWND lyric = DescendantById(manager_->Handle(), MusicManager::kIdLyric);
  ASSERT_TRUE(lyric);
  const std::string lyric_before = wintest::WindowText(lyric);

  std::string import_type;
  DialogScript import_dialog([&](HWND dialog) {
    import_type = ChosenFileType(dialog);
    Press(dialog, IDCANCEL);
  });
  SendMessageA(Control("BImportLrc"), BM_CLICK, 0, 0);
  import_dialog.Finish();
  EXPECT_TRUE(import_dialog.found) << "Import LRC opens the open dialog";
  EXPECT_EQ("LRC lyrics (*.lrc)", import_type);

  std::string export_type;
  std::string export_name;
  DialogScript export_dialog([&](HWND dialog) {
    export_type = ChosenFileType(dialog);
    // The same two-step lookup as in SetFileName, here to read the name the dialog proposes.
    HWND box = GetDlgItem(dialog, kFileNameCombo);
    if (!box) box = GetDlgItem(dialog, kFileNameEdit);
    export_name = wintest::WindowText(box);
    Press(dialog, IDCANCEL);
  });
  SendMessageA(Control("BExportLrc"), BM_CLICK, 0, 0);
  export_dialog.Finish();
  EXPECT_TRUE(export_dialog.found) << "Export LRC opens the save dialog";
  EXPECT_EQ("LRC lyrics (*.lrc)", export_type);
  EXPECT_EQ("song.lrc", export_name) << "named after the song";

  EXPECT_EQ(lyric_before, wintest::WindowText(lyric));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((dir_ + "\\song.lrc").c_str())) << "Cancel writes nothing";
  // The song file itself is compared byte for byte, so even a rewrite that altered only its tag
  // would show.
  EXPECT_EQ(SongBytes("Title"), ReadFile(song));
}

TEST_F(MusicManagerDialogsTest, ChangeReachesEveryRowOfTheSongAndTheCurrentSong) {
  const std::string song = Make("song.mp3", SongBytes("Old Title"));
  const std::string other = Make("other.mp3", SongBytes("Other"));
  Open();
  // The song goes in twice, as rows 0 and 2 with another between them, to show that an edit made
  // from row 0 reaches the second copy and leaves the other song alone.
  Model().AddFile(song);
  Model().AddFile(other);
  Model().AddFile(song);
  Model().SetSelected(2, true);
  Model().SetVolumeOfSelected(120);
  Model().SetSpeedOfSelected(97);
  // Row 2 gets a volume, a speed and a time of its own so that the effect of the change can be
  // seen: the first two go back to 100, and 61.7 seconds become 61.
  Model().EntryAt(2)->PlayTime = 61.7f;
  // Row 2 has to be deselected, so that only row 0 is selected when the editor opens.
  Model().ClearSelection();
  ReadInformation(host_.current, song);

  Model().SetSelected(0, true);
  manager_->RunMenuCommand(MusicManager::kIdPMEdit);
  ASSERT_EQ(song, wintest::WindowText(Control("EFile")));
  SetWindowTextA(Control("ETitle"), "New Title");
  std::string question;
  DialogScript yes([&](HWND box) {
    question = MessageText(box);
    Press(box, IDYES);
  });
  SendMessageA(Control("BChange"), BM_CLICK, 0, 0);
  yes.Finish();
  EXPECT_EQ("Save the changed information?", question);

  // Read afresh from the disk, which shows that the title reached the file and not just the rows.
  tagMusicInformation written;
  ReadInformation(written, song);
  EXPECT_EQ("New Title", written.Title);
  EXPECT_EQ((std::vector<std::string>{"New Title", "Other", "New Title"}), Titles(Model()));
  EXPECT_EQ("New Title", CellText(PlayList(), 2, 0));
  EXPECT_EQ(100.0f, Model().EntryAt(2)->Volume) << "as freshly read";
  EXPECT_EQ(100.0f, Model().EntryAt(2)->Speed);
  EXPECT_EQ(61.0f, Model().EntryAt(2)->PlayTime) << "the row keeps its whole seconds";
  EXPECT_EQ("New Title", host_.current.Title);
  EXPECT_EQ(1, host_.current_changes);
}

TEST_F(MusicManagerDialogsTest, ChangeOnALockedFileSaysSoAndChangesNothing) {
  const std::string bytes = SongBytes("Old Title");
  const std::string song = Make("locked.mp3", bytes);
  Open();
  Model().AddFile(song);
  Model().AddFile(song);
  Model().SetSelected(0, true);
  manager_->RunMenuCommand(MusicManager::kIdPMEdit);
  SetWindowTextA(Control("ETitle"), "New Title");

  // A share mode of 0 makes every other attempt to open the file fail until the handle is closed.
  HANDLE lock = CreateFileA(song.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, lock);
  std::string told;
  DialogScript answers([&](HWND box) {
    Press(box, IDYES);
    WaitGone(box);
    // The first box is the question whether to save, the second the error. Passing the first in
    // `seen` keeps the two apart.
    HWND error = WaitForNewDialog({box});
    if (!error) return;
    told = MessageText(error);
    Press(error, IDOK);
  });
  SendMessageA(Control("BChange"), BM_CLICK, 0, 0);
  answers.Finish();
  // Released only after the script has finished, so the whole attempt ran against the lock;
  // ReadFile below could not open the file before this.
  CloseHandle(lock);

  EXPECT_NE(std::string::npos, told.find("in use")) << "the user is told why: " << told;
  EXPECT_EQ(bytes, ReadFile(song)) << "the file is byte-identical";
  EXPECT_EQ((std::vector<std::string>{"Old Title", "Old Title"}), Titles(Model())) << "no row changes";
  EXPECT_EQ("New Title", wintest::WindowText(Control("ETitle"))) << "the editor keeps the edit";
  std::vector<std::string> files;
  // Lists the whole folder, so a temporary file of whatever name would be noticed.
  for (const auto& entry : fs::directory_iterator(dir_)) files.push_back(entry.path().filename().string());
  EXPECT_EQ((std::vector<std::string>{"locked.mp3"}), files) << "no copy is left behind";
}

}  // namespace
}  // namespace melodeck
