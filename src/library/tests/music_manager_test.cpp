/*
 * Drives the real manager window with messages, clicks and keys, and compares its pages with the
 * models behind them and with the calls a fake host records. The tests share the history file in
 * the program's folder and the stored "MM" settings. A manager reads both when it is created and
 * has saved its state once it is destroyed, so files and settings are prepared before creation and
 * the history is removed after destruction. Message boxes and popup menus hold up the calling
 * thread, so helper threads close them.
 */
#include "library/win32/music_manager.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <atomic>
#include <commctrl.h>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "forms/controls.h"
#include "forms/dpi.h"
#include "forms/program_files.h"
#include "library/win32/manager_pictures.h"
#include "settings/settings_store.h"
#include "songinfo/time_code.h"
#include "testing/wintest.h"

namespace melodeck {
namespace {

std::string HistoryPath() { return forms::ProgramDirectory() + "HISTORY.PLA"; }

// Returns the paths of the ADD lines in file order and passes over others, such as the version
// line. A missing file gives an empty list, just as a history without rows does.
std::vector<std::string> HistoryRows() {
  std::ifstream in(HistoryPath(), std::ios::binary);
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) {
    // The file is opened in binary mode and getline splits at the line feed, so the carriage
    // return is still on the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("ADD", 0) == 0) rows.push_back(line.substr(line.find_first_not_of(' ', 3)));
  }
  return rows;
}

// The stream closes when the function returns, so the whole file is on disk before a manager is
// created.
void WriteHistory(const std::vector<std::string>& paths) {
  std::ofstream out(HistoryPath(), std::ios::binary);
  out << "VERSION 10\r\n";
  for (const std::string& p : paths) out << "ADD " << p << "\r\n";
}

// A drop handle as the shell makes it, with 8-bit names.
HDROP MakeDrop(const std::vector<std::string>& names) {
  // Starts at 1 for the extra null that ends the list, and each name brings its own. "A" and "BC"
  // need 1 + 2 + 3 = 6 bytes.
  size_t chars = 1;
  for (const std::string& n : names) chars += n.size() + 1;
  // GHND fills the block with zeros, so the closing null is already there after the last name is
  // copied.
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars);
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  // The names begin right behind the header, and this offset tells the receiver where.
  header->pFiles = sizeof(DROPFILES);
  header->fWide = FALSE;
  char* text = reinterpret_cast<char*>(header + 1);
  for (const std::string& n : names) {
    memcpy(text, n.c_str(), n.size() + 1);
    text += n.size() + 1;
  }
  GlobalUnlock(memory);
  // Not freed here: by the shell's convention the window that gets WM_DROPFILES ends the drop and
  // releases the memory.
  return static_cast<HDROP>(memory);
}

// Deletes the history after each test. A manager made inside a test body is destroyed before that,
// so what it writes at its end is removed too.
class MusicManagerTest : public ::testing::Test {
 protected:
  void TearDown() override { DeleteFileA(HistoryPath().c_str()); }
  wintest::ScopedRegistryCleanup clean_;
  std::vector<std::string> startup_texts_;
  // The callback holds a pointer to the fixture, so a manager that uses it must not outlive the
  // test.
  MusicManager::StartupText Recorder() {
    return [this](const std::string& text) { startup_texts_.push_back(text); };
  }
};

// The pictures come from strips embedded in the program: a strip that is
// missing or narrower than the kinds and glyphs leaves every list blank.
TEST(ManagerPictures, EveryFileKindAndGlyphIsThereAtEveryScale) {
  // These are the scales of 100, 150 and 200 percent. Each round starts with a new object, so no
  // picture is carried over from the one before.
  for (UINT dpi : {96u, 144u, 192u}) {
    ManagerPictures pictures;
    pictures.Make(dpi);
    EXPECT_EQ(8, ImageList_GetImageCount(pictures.KindIcons())) << dpi;  // file types 0-7
    EXPECT_EQ(7, ImageList_GetImageCount(pictures.Glyphs())) << dpi;
  }
}

TEST_F(MusicManagerTest, ReadsTheHistoryAtCreationAndWritesItWhenDestroyed) {
  WriteHistory({"C:\\MUSIC\\ONE.MP3", "C:\\MUSIC\\TWO.WAV"});
  {
    MusicManager manager("", nullptr, Recorder());
    EXPECT_EQ((std::vector<std::string>{"Loading History..."}), startup_texts_);
    EXPECT_FALSE(IsWindowVisible(manager.Handle())) << "created hidden";
    EXPECT_EQ(2, manager.PlaylistModel().Count());
    EXPECT_EQ("Song : 2", manager.StatusText(0));
    manager.PlaylistModel().AddFile("C:\\MUSIC\\THREE.MP2");
    EXPECT_EQ("Song : 3", manager.StatusText(0)) << "the status follows the list";
    // Removed while the manager still lives, so the rows read afterwards can only have been
    // written by its destructor.
    DeleteFileA(HistoryPath().c_str());
  }
  EXPECT_EQ((std::vector<std::string>{"C:\\MUSIC\\ONE.MP3", "C:\\MUSIC\\TWO.WAV", "C:\\MUSIC\\THREE.MP2"}),
            HistoryRows());
}

TEST_F(MusicManagerTest, AStartupCommandLineIsHandedOverInsteadOfReadingTheHistory) {
  WriteHistory({"C:\\MUSIC\\ONE.MP3"});
  std::vector<std::string> handed_over;
  {
    // A command line that is not empty goes to the callback during construction, and the stored
    // song is not loaded.
    MusicManager manager("C:\\MUSIC\\NEW.MP3", [&](const std::string& line) { handed_over.push_back(line); },
                         Recorder());
    EXPECT_EQ(0, manager.PlaylistModel().Count());
    EXPECT_EQ((std::vector<std::string>{"C:\\MUSIC\\NEW.MP3"}), handed_over) << "handed over once";
  }
  // The destructor writes the list even when it is empty, so ONE.MP3 is gone from the file.
  EXPECT_TRUE(HistoryRows().empty()) << "the unread history is replaced by the (empty) list";
}

TEST_F(MusicManagerTest, DroppedFilesAreAppendedAndOverlongNamesLeftOut) {
  WriteHistory({"C:\\MUSIC\\ONE.MP3"});
  MusicManager manager("", nullptr, Recorder());
  // 3 + 300 + 4 = 307 characters, above the 260 of MAX_PATH. It stands between two good names to
  // show that the rest of the drop still goes in.
  std::string overlong = "C:\\" + std::string(300, 'x') + ".MP3";
  // The drop is handled before SendMessageA returns, so the rows can be counted at once.
  SendMessageA(manager.Handle(), WM_DROPFILES,
               reinterpret_cast<WPARAM>(MakeDrop({"C:\\D\\A.MP3", overlong, "C:\\D\\B.WAV"})), 0);
  ASSERT_EQ(3, manager.PlaylistModel().Count());
  EXPECT_EQ("C:\\MUSIC\\ONE.MP3", manager.PlaylistModel().EntryAt(0)->FilePath);
  EXPECT_EQ("C:\\D\\A.MP3", manager.PlaylistModel().EntryAt(1)->FilePath);
  EXPECT_EQ("C:\\D\\B.WAV", manager.PlaylistModel().EntryAt(2)->FilePath);
}

TEST_F(MusicManagerTest, ClosingOnlyHidesAndTheWindowKeepsItsMinimumSize) {
  MusicManager manager("", nullptr, Recorder());
  manager.ShowPlaylistPage();
  EXPECT_TRUE(IsWindowVisible(manager.Handle()));
  // The window must survive its own close message, since the program goes on using the manager
  // after the user has closed it.
  SendMessageA(manager.Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(manager.Handle()));
  EXPECT_FALSE(IsWindowVisible(manager.Handle()));
  SetWindowPos(manager.Handle(), nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);
  // Asks the window for its limits directly, the same question Windows puts before it lets a user
  // resize.
  MINMAXINFO info{};
  SendMessageA(manager.Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(360, info.ptMinTrackSize.x);
  EXPECT_EQ(360, info.ptMinTrackSize.y);
}

using namespace std::chrono_literals;

// Path, file name and album are all made from the title, so songs with different titles differ in
// those too. A time of 0 stands for an unknown length.
tagMusicInformation Song(const std::string& title, const std::string& artist, float seconds, int type = 1) {
  tagMusicInformation song;
  song.Title = title;
  song.Artist = artist;
  song.Album = "Album " + title;
  song.Genre = "Pop";
  song.FileType = type;
  song.FilePath = "C:\\MUSIC\\" + title + ".MP3";
  song.FileName = title + ".MP3";
  song.PlayTime = seconds;
  return song;
}

// Asks the control itself and not the model, so it shows whether the two agree. The message takes
// the row as its parameter and the column inside the item.
std::string CellText(HWND list, int row, int column) {
  char text[300] = {};
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof(text);
  SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
  return text;
}

// Presses the OK (or No) button of the next "Melodeck" message box and records its text.
class MessageBoxAnswerer {
 public:
  explicit MessageBoxAnswerer(int button = IDOK) {
    worker_ = std::thread([this, button] {
      // Gives up after 400 looks of 20 ms, about eight seconds, or as soon as the destructor sets
      // the flag.
      for (int i = 0; i < 400 && !stop_; ++i) {
        HWND box = FindWindowA("#32770", "Melodeck");
        if (box) {
          char text[512] = {};
          GetDlgItemTextA(box, 0xFFFF, text, sizeof(text));
          seen_text = text;
          // Posted and not sent, so the helper does not wait for the box. The text is stored
          // first, because the waiting call may return from here on.
          PostMessageA(box, WM_COMMAND, button, 0);
          seen = true;
          return;
        }
        Sleep(20);
      }
    });
  }
  ~MessageBoxAnswerer() {
    // Set before the join, so a test without any box does not wait for the polling to run out.
    stop_ = true;
    worker_.join();
  }
  std::atomic<bool> seen{false};
  std::string seen_text;

 private:
  std::atomic<bool> stop_{false};
  std::thread worker_;
};

// Notes what the manager asks for and plays nothing. Tests read the records and set the position
// that the function keys stamp into the lyric.
class FakeHost final : public MusicManagerHost {
 public:
  void PlayRow(int row) override { played_rows.push_back(row); }
  void PlaySongFile(tagMusicInformation& song) override { played_files.push_back(song.FilePath); }
  tagMusicInformation* CurrentSong() override { return &current; }
  double PlayPosition() override { return position; }
  void RefreshLyricViews(bool) override { ++lyric_refreshes; }
  std::vector<int> played_rows;
  std::vector<std::string> played_files;
  tagMusicInformation current;
  // A share of the song and not seconds: half way through, whatever the song's length.
  double position = 0.5;
  int lyric_refreshes = 0;
};

// Puts a visible manager with an empty playlist in front of each test, connected to the fake host.
class MusicManagerWindowTest : public MusicManagerTest {
 protected:
  void SetUp() override {
    // A history left by a run that broke off would otherwise put rows into the list that the tests
    // do not expect.
    DeleteFileA(HistoryPath().c_str());
    manager_ = std::make_unique<MusicManager>("", nullptr, Recorder());
    manager_->SetHost(&host_);
    SetWindowPos(manager_->Handle(), HWND_TOP, 40, 40, 560, 480, SWP_SHOWWINDOW);
    ShowWindow(manager_->Handle(), SW_SHOW);
    wintest::PumpMessages(50ms);
  }
  void TearDown() override {
    // Must come before the base class deletes the history, because destroying the manager writes
    // that file again.
    manager_.reset();
    MusicManagerTest::TearDown();
  }
  void AddSongs(const std::vector<tagMusicInformation>& songs) {
    // Goes through the model, as loading a file would. The messages are then pumped so that the
    // window catches up before a test looks at it.
    for (const auto& song : songs) manager_->PlaylistModel().AddEntryCopy(song);
    wintest::PumpMessages(20ms);
  }
  Playlist& Model() { return manager_->PlaylistModel(); }
  HWND List() { return manager_->PlayListView().Handle(); }
  std::vector<std::string> Titles() {
    std::vector<std::string> titles;
    for (int row = 0; row < Model().Count(); ++row) titles.push_back(Model().EntryAt(row)->Title);
    return titles;
  }
  void ClickButton(const char* name) { SendMessageA(manager_->ControlHandle(name), BM_CLICK, 0, 0); }

  // Declared before the manager, so it is destroyed after it and the manager's pointer to it stays
  // valid.
  FakeHost host_;
  std::unique_ptr<MusicManager> manager_;
};

TEST_F(MusicManagerWindowTest, PlaylistCellsShowTheModelAndSelectionGoesBothWays) {
  AddSongs({Song("Alpha", "Ann", 187), Song("Beta", "Bob", 0)});
  Model().SetVolumeOfSelected(100);
  ASSERT_EQ(2, ListView_GetItemCount(List()));
  for (int row = 0; row < 2; ++row) {
    const PlaylistRow* model_row = Model().RowAt(row);
    EXPECT_EQ(model_row->Caption, CellText(List(), row, 0)) << row;
    for (int column = 1; column < 7; ++column) {
      // The caption is column 0 and SubItems starts at column 1, hence the shift by one.
      EXPECT_EQ(model_row->SubItems[static_cast<size_t>(column - 1)], CellText(List(), row, column))
          << row << "/" << column;
    }
  }
  // 187 s is 3 minutes and 7 seconds. The second song has no known length and shows dashes.
  EXPECT_EQ("03:07", CellText(List(), 0, 4));
  EXPECT_EQ("--:--", CellText(List(), 1, 4));
  EXPECT_EQ("100", CellText(List(), 0, 5));

  // Control to model: a real click on the second row.
  RECT cell = manager_->PlayListView().CellRect(1, 1);
  wintest::Click(List(), POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
  EXPECT_TRUE(Model().IsSelected(1));
  EXPECT_FALSE(Model().IsSelected(0));
  EXPECT_EQ("Beta", manager_->EditorTab().Record().Title) << "a click shows the row in the editor";
  // Model to control.
  Model().ClearSelection();
  Model().SetSelected(0, true);
  Model().ShowEntry(0);
  // The selection travels with the song: Alpha goes from row 0 to row 1, and both the model and
  // the control must follow.
  manager_->PlaylistModel().MoveSelected(+1);
  EXPECT_TRUE(manager_->PlayListView().IsSelected(1));
  EXPECT_FALSE(manager_->PlayListView().IsSelected(0));
  EXPECT_EQ("Alpha", CellText(List(), 1, 0));
  // A skin view selects in the model alone: the list shows it when it paints.
  Model().SetSelected(0, true);
  // Finishes any painting still due, so that the next paint is the one caused by the
  // InvalidateRect below.
  UpdateWindow(List());
  InvalidateRect(List(), nullptr, FALSE);
  UpdateWindow(List());
  EXPECT_TRUE(manager_->PlayListView().IsSelected(0));
  Model().SetSelected(0, false);
  InvalidateRect(List(), nullptr, FALSE);
  UpdateWindow(List());
  // Double click plays the row through the host.
  cell = manager_->PlayListView().CellRect(1, 0);
  const POINT at{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  // Two clicks at one point in quick succession make a double click, and the host must be told of
  // the row just once.
  wintest::Click(List(), at);
  wintest::Click(List(), at);
  EXPECT_EQ((std::vector<int>{1}), host_.played_rows);
}

TEST_F(MusicManagerWindowTest, HeaderClicksSortEveryColumnStablyWithItsArrow) {
  AddSongs({Song("Cc", "Bb", 200), Song("Aa", "Cc", 100), Song("Bb", "Aa", 300)});
  HWND header = ListView_GetHeader(List());
  // One row of titles for each column, and each click starts from the order the last one left.
  // Artists run Aa, Bb, Cc for Bb, Cc, Aa, and times run 100, 200, 300 for Aa, Cc, Bb. Columns 5
  // and 6 hold equal values, so a stable sort has to keep the order by time.
  const std::vector<std::vector<std::string>> expected = {
      {"Aa", "Bb", "Cc"}, {"Bb", "Cc", "Aa"}, {"Aa", "Bb", "Cc"}, {"Aa", "Bb", "Cc"}, {"Aa", "Cc", "Bb"},
      {"Aa", "Cc", "Bb"}, {"Aa", "Cc", "Bb"}};
  for (int column = 0; column < 7; ++column) {
    RECT r{};
    Header_GetItemRect(header, column, &r);
    wintest::Click(header, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    EXPECT_EQ(expected[static_cast<size_t>(column)], Titles()) << "column " << column;
    EXPECT_EQ(column, manager_->PlayListView().SortArrowColumn()) << "column " << column;
    EXPECT_EQ(Titles()[0], CellText(List(), 0, 0)) << "the control follows, column " << column;
  }

  // A second click on a header sorts descending, its arrow pointing down.
  RECT title{};
  Header_GetItemRect(header, 0, &title);
  const POINT on_title{(title.left + title.right) / 2, (title.top + title.bottom) / 2};
  // Reads the arrow from the header control itself, as the list's own record tells only the column
  // and not the direction.
  auto arrow_down = [&] {
    HDITEMA item{};
    item.mask = HDI_FORMAT;
    Header_GetItem(header, 0, &item);
    return (item.fmt & HDF_SORTDOWN) != 0;
  };
  // Another column was sorted last, so this click starts over in ascending order.
  wintest::Click(header, on_title);
  EXPECT_EQ((std::vector<std::string>{"Aa", "Bb", "Cc"}), Titles());
  EXPECT_FALSE(arrow_down());
  // Apart by more than a double click.
  wintest::PumpMessages(std::chrono::milliseconds(GetDoubleClickTime() + 100));
  wintest::Click(header, on_title);
  EXPECT_EQ((std::vector<std::string>{"Cc", "Bb", "Aa"}), Titles());
  EXPECT_EQ(0, manager_->PlayListView().SortArrowColumn());
  EXPECT_TRUE(arrow_down());

  // Rows added in a file's order: the list is in no column's order.
  AddSongs({Song("Dd", "", 0)});
  EXPECT_EQ(-1, manager_->PlayListView().SortArrowColumn());
}

TEST_F(MusicManagerWindowTest, AfterDeleteTheFocusGoesWithTheSelection) {
  AddSongs({Song("A", "", 0), Song("B", "", 0), Song("C", "", 0), Song("D", "", 0), Song("E", "", 0)});
  LVITEMA focus{};
  // Only the bits in the mask change, so this moves the focus to the third row without selecting
  // it.
  focus.stateMask = LVIS_FOCUSED;
  focus.state = LVIS_FOCUSED;
  SendMessageA(List(), LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&focus));
  ASSERT_EQ(2, manager_->PlayListView().FocusedRow());
  Model().SetSelected(1, true);
  Model().SetSelected(2, true);
  SendMessageA(List(), WM_KEYDOWN, VK_DELETE, 0);
  // B and C are gone and D has moved up to row 1. Selection and focus must both land there, or the
  // arrow keys would go on from another row than the one marked.
  ASSERT_EQ((std::vector<std::string>{"A", "D", "E"}), Titles());
  EXPECT_TRUE(Model().IsSelected(1));
  EXPECT_EQ(1, manager_->PlayListView().FocusedRow()) << "the focus rectangle is on the selected row";
}

// One song, A, is followed through all the moves. A move that would leave the list must do
// nothing, and a page move stops at the first or last row.
TEST_F(MusicManagerWindowTest, MoveButtonsStopAtTheEdges) {
  AddSongs({Song("A", "", 0), Song("B", "", 0), Song("C", "", 0)});
  Model().SetSelected(0, true);
  ClickButton("BUp");
  EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), Titles()) << "the top row stays";
  ClickButton("BDown");
  EXPECT_EQ((std::vector<std::string>{"B", "A", "C"}), Titles());
  ClickButton("BPageDown");
  EXPECT_EQ((std::vector<std::string>{"B", "C", "A"}), Titles()) << "a page past the end stops at the last row";
  ClickButton("BDown");
  EXPECT_EQ((std::vector<std::string>{"B", "C", "A"}), Titles()) << "the last row stays";
  ClickButton("BPageUp");
  // A page move exchanges the song with the row it lands on: B, C, A becomes A, C, B, with C
  // staying in the middle.
  EXPECT_EQ((std::vector<std::string>{"A", "C", "B"}), Titles());
  EXPECT_TRUE(manager_->PlayListView().IsSelected(0));
}

TEST_F(MusicManagerWindowTest, TheItemMenuEnablesByPageAndOrigin) {
  AddSongs({Song("A", "", 0)});
  Model().SetSelected(0, true);
  // The argument says whether the menu was opened from a skin, which takes away Volume and Speed
  // even on the playlist page.
  ItemMenuState state = manager_->ItemMenuNow(false);
  EXPECT_TRUE(state.RemoveSelected && state.RemoveDeadLinks && state.Volume && state.Speed);
  EXPECT_FALSE(state.Delete || state.ToPlaylist);
  state = manager_->ItemMenuNow(true);
  EXPECT_TRUE(state.RemoveSelected);
  EXPECT_FALSE(state.Volume || state.Speed || state.Delete) << "from a skin";
  manager_->ShowPage(ManagerPage::kEditor);
  state = manager_->ItemMenuNow(false);
  EXPECT_FALSE(state.RemoveSelected || state.RemoveDeadLinks || state.Volume || state.Speed);

  // The real menu, opened by the menu key over the list.
  manager_->ShowPage(ManagerPage::kPlaylist);
  SetFocus(List());
  std::atomic<bool> done{false};
  std::vector<std::pair<std::string, bool>> items;
  // An open popup menu runs its own message loop and holds this thread inside the SendMessageA
  // call below. Only another thread can read the entries and close it.
  std::thread reader([&] {
    for (int i = 0; i < 200 && !done; ++i) {
      // "#32768" is the window class Windows uses for popup menus.
      HWND menu = FindWindowA("#32768", nullptr);
      if (menu) {
        HMENU handle = reinterpret_cast<HMENU>(SendMessageA(menu, 0x01E1 /* MN_GETHMENU */, 0, 0));
        for (int k = 0; k < GetMenuItemCount(handle); ++k) {
          char text[64] = {};
          GetMenuStringA(handle, k, text, sizeof(text), MF_BYPOSITION);
          items.emplace_back(text, !(GetMenuState(handle, k, MF_BYPOSITION) & MF_GRAYED));
        }
        // Escape closes the menu without choosing an entry, which lets the test thread go on.
        PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
        return;
      }
      Sleep(20);
    }
  });
  // A position of -1, -1 is how Windows marks a context menu that was opened from the keyboard.
  SendMessageA(manager_->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(List()), MAKELPARAM(-1, -1));
  // Ends the polling if no menu ever opened. The join then makes sure the helper has stopped
  // writing before the entries are read.
  done = true;
  reader.join();
  const std::vector<std::pair<std::string, bool>> want = {
      {"Play", true}, {"Edit", true}, {"", true}, {"Select All", true}, {"To Playlist", false}, {"Sort By", true},
      {"", true}, {"Remove Selected", true}, {"Remove Dead Links", true}, {"Delete", false}, {"", true},
      {"Volume", true}, {"Speed", true}};
  ASSERT_EQ(want.size(), items.size());
  for (size_t k = 0; k < want.size(); ++k) {
    // Separators have no text. They count towards the size and the positions, but their state is
    // not compared.
    if (want[k].first.empty()) continue;
    EXPECT_EQ(want[k], items[k]) << k;
  }
}

TEST_F(MusicManagerWindowTest, TheVolumeAndSpeedPanelAppliesWhatConverts) {
  AddSongs({Song("A", "", 0), Song("B", "", 0)});
  Model().SetSelected(1, true);
  HWND volume = manager_->ControlHandle("EVolume");
  HWND speed = manager_->ControlHandle("ESpeed");
  struct Case {
    const char* volume;
    const char* speed;
    float want_volume, want_speed;
    bool error;
  };
  // The cases build on each other, as they all change the same row. 5 is out of range and leaves
  // the volume at 100, the empty speed keeps 102, and "abc" stops the reading before 90 is
  // applied.
  const Case cases[] = {{"5", "102", 100, 102, false}, {"300", "", 300, 102, false}, {"abc", "90", 300, 102, true}};
  for (const Case& c : cases) {
    manager_->RunMenuCommand(MusicManager::kIdPMVolumeSet);
    ASSERT_TRUE(IsWindowVisible(GetParent(volume)));
    EXPECT_EQ(volume, GetFocus());
    SetWindowTextA(volume, c.volume);
    SetWindowTextA(speed, c.speed);
    // Created before Enter is pressed, because the error box has to be closed from another thread.
    MessageBoxAnswerer answer;
    wintest::PressKey(VK_RETURN);
    // Waits for the box only in the case that expects one; for the others the condition holds at
    // once.
    wintest::WaitUntil([&] { return !c.error || answer.seen.load(); }, 3s);
    EXPECT_FALSE(IsWindowVisible(GetParent(volume))) << c.volume;
    EXPECT_EQ(c.want_volume, Model().EntryAt(1)->Volume) << c.volume << "/" << c.speed;
    EXPECT_EQ(c.want_speed, Model().EntryAt(1)->Speed) << c.volume << "/" << c.speed;
    EXPECT_EQ(100, Model().EntryAt(0)->Volume) << "unselected rows stay";
    EXPECT_EQ(c.error, answer.seen.load()) << c.volume;
    if (c.error) {
      EXPECT_EQ("'abc' is not a valid integer value.", answer.seen_text);
    }
  }
  EXPECT_EQ("300", CellText(List(), 1, 5));
}

TEST_F(MusicManagerWindowTest, LayoutAndEditorSettingsSurviveARestart) {
  // The accessor gives read-only access. The cast lets the test lay out the columns as a user
  // would by dragging them.
  forms::ReportList& list = const_cast<forms::ReportList&>(manager_->PlayListView());
  list.SetColumnOrder({6, 5, 4, 3, 2, 1, 0});
  // 123 is a width at 96 dpi. It is scaled here and again in the check below, so the test holds on
  // a screen of any scale.
  list.SetColumnWidth(1, forms::ScaleForDpi(123, manager_->Dpi()));
  SendMessageA(manager_->ControlHandle("CWordWrap"), BM_CLICK, 0, 0);
  SetWindowPos(manager_->Handle(), nullptr, 70, 60, 600, 500, SWP_NOZORDER);
  // Destroyed in a step of its own: in a plain assignment the new manager would be created first
  // and read the settings before the old one had saved them.
  manager_.reset();
  manager_ = std::make_unique<MusicManager>("", nullptr, Recorder());
  EXPECT_EQ((std::vector<int>{6, 5, 4, 3, 2, 1, 0}), manager_->PlayListView().ColumnOrder());
  EXPECT_EQ(forms::ScaleForDpi(123, manager_->Dpi()), manager_->PlayListView().ColumnWidth(1));
  EXPECT_TRUE(forms::IsChecked(manager_->ControlHandle("CWordWrap")));
  EXPECT_FALSE(GetWindowLongPtrA(manager_->ControlHandle("Lyric"), GWL_STYLE) & WS_HSCROLL)
      << "wrapping boxes have no horizontal scroll bar";
  RECT r;
  GetWindowRect(manager_->Handle(), &r);
  EXPECT_EQ(70, r.left);
  EXPECT_EQ(600, r.right - r.left);

  // A stored order that is not a permutation and a place off every screen get the defaults.
  manager_.reset();
  // Seven numbers for the order and seven for the widths, all zero. A column named seven times is
  // no permutation, so the design order comes back.
  const int32_t bad[14] = {0, 0, 0, 0, 0, 0, 0};
  WriteBlockSetting("MM", "PlaylistSetting", bad, sizeof(bad));
  // Written only after the manager is gone, since its own saving could replace these values.
  WriteIntSetting("MM", "Left", -30000);
  WriteIntSetting("MM", "SortMode", 9);
  manager_ = std::make_unique<MusicManager>("", nullptr, Recorder());
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6}), manager_->PlayListView().ColumnOrder());
  GetWindowRect(manager_->Handle(), &r);
  EXPECT_EQ(100, r.left);
  EXPECT_EQ(0, manager_->SongListView().SortArrowColumn());

  // A place partly below the work area comes back whole inside it, at every start.
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  manager_.reset();
  WriteIntSetting("MM", "Left", 40);
  // With a height of 603 this place reaches 503 pixels below the work area. The window must move
  // up by that much and keep its height.
  WriteIntSetting("MM", "Top", work.bottom - 100);
  WriteIntSetting("MM", "Height", 603);
  manager_ = std::make_unique<MusicManager>("", nullptr, Recorder());
  GetWindowRect(manager_->Handle(), &r);
  EXPECT_EQ(40, r.left);
  EXPECT_EQ(work.bottom, r.bottom) << "its status bar can be reached";
  EXPECT_EQ(603, r.bottom - r.top);
}

TEST_F(MusicManagerWindowTest, WordWrapKeepsTextSelectionAndScroll) {
  manager_->ShowPage(ManagerPage::kEditor);
  SendMessageA(manager_->ControlHandle("CEditMode"), BM_CLICK, 0, 0);
  std::string lyric;
  // Sixty lines are more than the box can show, so it can really be scrolled.
  for (int i = 0; i < 60; ++i) lyric += "line " + std::to_string(i) + "\r\n";
  HWND box = manager_->ControlHandle("Lyric");
  SetWindowTextA(box, lyric.c_str());
  SendMessageA(box, EM_SETSEL, 20, 25);
  SendMessageA(box, EM_LINESCROLL, 0, 30);
  const int first = static_cast<int>(SendMessageA(box, EM_GETFIRSTVISIBLELINE, 0, 0));
  // If the box had not scrolled, the comparison at the end would hold without proving anything.
  ASSERT_GT(first, 0);
  SendMessageA(manager_->ControlHandle("CWordWrap"), BM_CLICK, 0, 0);
  // Fetched again because wrapping is fixed when an edit control is created, so switching it puts
  // a new window in place of the old one.
  HWND rebuilt = manager_->ControlHandle("Lyric");
  EXPECT_EQ(lyric, wintest::WindowText(rebuilt));
  DWORD start = 0, end = 0;
  SendMessageA(rebuilt, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(20u, start);
  EXPECT_EQ(25u, end);
  EXPECT_EQ(first, SendMessageA(rebuilt, EM_GETFIRSTVISIBLELINE, 0, 0));
  EXPECT_TRUE(IsWindowVisible(rebuilt));
}

// Walks through F1 to F8 in one lyric, each key starting from the selection the last one left. The
// order of the steps therefore matters.
TEST_F(MusicManagerWindowTest, FunctionKeysPutCodesAndMoveOnlyInTheEditableBox) {
  tagMusicInformation song = Song("Sung", "", 60);
  song.LyricText = "one two three";
  AddSongs({song});
  Model().SetSelected(0, true);
  manager_->RunMenuCommand(MusicManager::kIdPMEdit);
  EXPECT_EQ(ManagerPage::kEditor, manager_->CurrentPage());
  SendMessageA(manager_->ControlHandle("CEditMode"), BM_CLICK, 0, 0);
  HWND box = manager_->ControlHandle("Lyric");
  ASSERT_TRUE(IsWindowVisible(box));
  // A real click gives the box the keyboard focus, without which the key presses would go
  // elsewhere.
  wintest::Click(box, POINT{2, 2});
  SendMessageA(box, EM_SETSEL, 0, 0);
  // Returns the selected text itself, which is easier to follow than positions that shift with
  // each code put in.
  auto selected = [&] {
    DWORD start = 0, end = 0;
    SendMessageA(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return wintest::WindowText(box).substr(start, end - start);
  };
  const std::string code = EncodeTimeCode(0.5);
  // F1 puts the host's position in front of the selection and goes on to the next word.
  wintest::PressKey(VK_F1);
  EXPECT_EQ(code + "one two three", wintest::WindowText(box));
  EXPECT_EQ("two", selected());
  host_.position = 0.25;
  wintest::PressKey(VK_F2);
  EXPECT_EQ(code + "one " + EncodeTimeCode(0.25) + "two three", wintest::WindowText(box));
  EXPECT_EQ("w", selected()) << "ctc passes over the coded character";
  wintest::PressKey(VK_F8);
  // F8 selects the next word and F5 the one before. A code in front of a word is selected along
  // with it.
  EXPECT_EQ("three", selected());
  wintest::PressKey(VK_F5);
  EXPECT_EQ(EncodeTimeCode(0.25) + "two", selected());
  wintest::PressKey(VK_F6);
  // F6 steps back one character and F7 steps forward. Both pass over the space between the words,
  // and F7 takes the code together with its letter.
  EXPECT_EQ("e", selected());
  wintest::PressKey(VK_F7);
  EXPECT_EQ(EncodeTimeCode(0.25) + "t", selected());
  // Selects the whole text, so that F3 takes out both codes at once.
  SendMessageA(box, EM_SETSEL, 0, -1);
  wintest::PressKey(VK_F3);
  EXPECT_EQ("one two three", wintest::WindowText(box));
  // Until F4 the changes are only in the box; this key takes them over into the editor's record.
  wintest::PressKey(VK_F4);
  EXPECT_EQ("one two three", manager_->EditorTab().Record().LyricText);
  EXPECT_TRUE(IsWindow(manager_->Handle())) << "F1 opens no help";

  // Outside the editable box the keys do nothing.
  SetFocus(manager_->ControlHandle("ETitle"));
  wintest::PressKey(VK_F1);
  EXPECT_EQ("one two three", wintest::WindowText(box));
}

TEST_F(MusicManagerWindowTest, TheExplorerListsTheMusicFolderOnFirstShow) {
  const std::string folder = wintest::ScratchDirectory("mm_explorer");
  // Four of the six names are listed. "b.MP2" shows that case does not matter, and "g.mp3x" that
  // the whole extension has to match.
  for (const char* name : {"a.mp3", "b.MP2", "c.sh", "d.wav", "f.txt", "g.mp3x"}) {
    std::ofstream(folder + "\\" + name) << "x";
  }
  // The running manager goes first, so that nothing it saves can replace the folder written next.
  manager_.reset();
  WriteTextSetting("MM", "DirMusic", folder);
  manager_ = std::make_unique<MusicManager>("", nullptr, Recorder());
  manager_->SetHost(&host_);
  // The folder is read when the page is first shown and not at creation, so a start that never
  // opens this page does not wait for the disk.
  EXPECT_FALSE(manager_->ExplorerTab().Filled());
  manager_->ShowPage(ManagerPage::kExplorer);
  EXPECT_TRUE(manager_->ExplorerTab().Filled());
  HWND songs = manager_->SongListView().Handle();
  ASSERT_EQ(4, ListView_GetItemCount(songs));
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(manager_->SongListModel().RowAt(row)->Caption, CellText(songs, row, 0)) << row;
  }
  EXPECT_EQ("Song : 4", manager_->StatusText(0));
  EXPECT_EQ(folder + "\\", manager_->StatusText(2));
  manager_->SongListModel().SetSelected(1, true);
  // Menu commands act on the page in view. From the explorer the host gets a file to play, as the
  // song has no row in the playlist.
  manager_->RunMenuCommand(MusicManager::kIdPMPlay);
  EXPECT_EQ(1u, host_.played_files.size());
  const ItemMenuState state = manager_->ItemMenuNow(false);
  EXPECT_TRUE(state.Delete && state.ToPlaylist);
  EXPECT_FALSE(state.Volume || state.RemoveSelected);
  // Only the selected song is copied, so one of the four reaches the playlist.
  SendMessageA(manager_->ControlHandle("BToPlaylist"), BM_CLICK, 0, 0);
  EXPECT_EQ(1, manager_->PlaylistModel().Count());
  manager_->RunMenuCommand(MusicManager::kIdPMSelectAll);
  EXPECT_EQ(4u, SelectedRows(manager_->SongListModel()).size());
  EXPECT_TRUE(SelectedRows(manager_->PlaylistModel()).empty()) << "Select All keeps to the explorer";
}

// Saves a picture of each page for people to look at. The test itself only checks that the
// pictures could be written.
TEST_F(MusicManagerWindowTest, ScreenshotsOfEveryPageAtTwoScales) {
  tagMusicInformation song = Song("Morning Light", "The Quiet Hours", 245);
  song.LyricText = "{A0}Morning {A4}light\r\ncomes {B2}slowly\r\n";
  AddSongs({song, Song("Harbour", "Sea Lanes", 198, 2), Song("Northbound", "Ann Grey", 311, 4),
            Song("Paper Moon", "Bob Lake", 0, 0)});
  Model().SetSelected(0, true);
  const std::string folder = wintest::ScratchDirectory("music_manager_artifacts");
  for (UINT dpi : {96u, 144u}) {
    // The window already has the scale of its screen, so only the other one has to be set.
    if (dpi != manager_->Dpi()) {
      RECT r;
      GetWindowRect(manager_->Handle(), &r);
      // The place Windows would suggest for the new scale: at 144 dpi, 560 by 480 becomes 840 by
      // 720.
      RECT suggested{r.left, r.top, r.left + MulDiv(560, dpi, 96), r.top + MulDiv(480, dpi, 96)};
      SendMessageA(manager_->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    }
    const char* names[] = {"playlist", "explorer", "editor"};
    for (int page = 0; page < 3; ++page) {
      manager_->ShowPage(static_cast<ManagerPage>(page));
      if (page == 2) {
        // The Edit command works on the page in view, so the playlist has to be showing for its
        // selected song to fill the editor.
        manager_->ShowPage(ManagerPage::kPlaylist);
        manager_->RunMenuCommand(MusicManager::kIdPMEdit);
        // The box stays checked from one scale to the next, and a second click would switch edit
        // mode off again.
        if (!forms::IsChecked(manager_->ControlHandle("CEditMode"))) {
          SendMessageA(manager_->ControlHandle("CEditMode"), BM_CLICK, 0, 0);
        }
      }
      // Paints the window and its controls at once, because the picture is taken from the screen
      // and would otherwise show the page before.
      RedrawWindow(manager_->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      wintest::PumpMessages(100ms);
      const std::string path = folder + "\\" + names[page] + "_" + std::to_string(dpi) + ".bmp";
      EXPECT_TRUE(wintest::SaveBitmap(wintest::CaptureScreen(manager_->Handle()), path)) << path;
    }
  }
}

}  // namespace
}  // namespace melodeck
