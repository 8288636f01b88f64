// The Music Manager of the real MELODECK.EXE, in one player run: a folder and a
// .PLA come in through the dialogs, a double-clicked row is heard in the audio
// capture, and a title and a time-coded lyric edited on the Editor page reach
// the file, the skin's caption and its playlist view. The edited song is left
// in the scratch folder for the id3v2 check that follows this test.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "library/win32/music_manager.h"
#include "shell/tests/player_fixture.h"
#include "shell/tests/skin_object_windows.h"
#include "shell/tests/test_media.h"
#include "songinfo/music_information.h"
#include "testing/wintest.h"

namespace melodeck {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testmedia::WriteTone;

constexpr int kRate = 44100;
constexpr const char* kNewTitle = "Changed By Hand";

// The left channel's pitch over the loud part of what was captured; 0 for
// under half a second of sound.
double HeardFrequency() {
  const std::vector<int16_t> samples = wintest::ReadCapturedSamples();
  size_t first = samples.size(), last = 0;
  for (size_t i = 0; i + 1 < samples.size(); i += 2) {
    if (std::abs(samples[i]) > 1000) {
      first = std::min(first, i);
      last = i;
    }
  }
  if (first >= last || (last - first) / 2 < kRate / 2) return 0;
  int crossings = 0;
  for (size_t i = first + 2; i <= last; i += 2) crossings += (samples[i - 2] < 0) != (samples[i] < 0);
  return crossings / 2.0 / ((last - first) / 2.0 / kRate);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

using e2e::ControlText;
using e2e::FindById;

// A visible dialog box of the player.
HWND WaitForDialog(DWORD process, const std::string& title = "") {
  HWND dialog = nullptr;
  wintest::WaitUntil(
      [&] {
        dialog = wintest::FindTopWindow("#32770", title, process);
        return dialog && IsWindowVisible(dialog);
      },
      15s);
  return dialog;
}

void Key(WORD key) { wintest::PressKey(key); }

// Selects or unselects a row of a list view in another process.
bool SetRowSelected(HWND list, int row, bool selected) {
  DWORD process_id = 0;
  GetWindowThreadProcessId(list, &process_id);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, process_id);
  if (!process) return false;
  bool done = false;
  if (void* remote = VirtualAllocEx(process, nullptr, sizeof(LVITEMA), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {
    LVITEMA item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = selected ? LVIS_SELECTED | LVIS_FOCUSED : 0;
    done = WriteProcessMemory(process, remote, &item, sizeof(item), nullptr) &&
           SendMessageA(list, LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(remote)) != 0;
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  CloseHandle(process);
  return done;
}

// Opens a popup menu by `open` (a click or a key) and waits until it shows. A
// click that only brought the window forward is given again. Describes what
// stood at the point when the menu never came.
::testing::AssertionResult OpenMenu(DWORD process, const std::function<void()>& open, HWND target = nullptr,
                                    POINT at = {}) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    open();
    if (wintest::WaitUntil([&] { return wintest::OpenPopupMenu(process) != nullptr; }, 2s)) {
      wintest::PumpMessages(100ms);
      return ::testing::AssertionSuccess();
    }
  }
  std::string under = "nothing";
  if (target) {
    POINT screen = at;
    ClientToScreen(target, &screen);
    char name[64] = {};
    if (HWND hit = WindowFromPoint(screen); hit && GetClassNameA(hit, name, sizeof name)) under = name;
  }
  return ::testing::AssertionFailure() << "no menu opened; under the point: " << under
                                       << ", foreground: " << wintest::WindowText(GetForegroundWindow());
}

class MusicManagerE2eTest : public ::testing::Test {
 protected:
  void SetUp() override { Install("music_manager_e2e"); }
  // The player with its engine, plug-in and skins in a fresh scratch folder.
  void Install(const std::string& scratch) {
    dir_ = fs::path(wintest::ScratchDirectory(scratch)).make_preferred().string();
    for (const char* file : {"MELODECK.EXE", "PLAYER.DLL", "DEFAULT.SA", "splash.bmp"}) {
      fs::copy_file(fs::path(MELODECK_PROGRAM_DIR) / file, fs::path(dir_) / file);
    }
    fs::copy(MELODECK_PROGRAM_DIR "/SKIN", dir_ + "/SKIN", fs::copy_options::recursive);
    std::ofstream(dir_ + "\\HISTORY.PLA", std::ios::binary) << "VERSION 10\r\n";
    wintest::WriteRegistryValue(HKEY_CURRENT_USER, "Software\\QVT\\MELODECK", "VERSION", REG_SZ, "1.0BETA", 8);
  }
  wintest::ScopedRegistryCleanup clean_;
  std::string dir_;
};

TEST_F(MusicManagerE2eTest, AddsThroughTheDialogsPlaysARowAndWritesAnEditedTitleAndLyric) {
  // A folder with one tone, and a playlist naming a tagged song.
  // Near a drive's root, so the folder dialog's tree reaches it in a few steps.
  const std::string album = "C:\\melodeck_e2e\\album";
  fs::remove_all("C:\\melodeck_e2e");
  fs::create_directories(album);
  WriteTone(album + "\\tone.wav", 440, 1.0);
  const std::string song = dir_ + "\\song.mp3";
  fs::copy_file(MELODECK_PROGRAM_DIR "/DEMO/01-first-light.mp3", song);
  const std::string list = dir_ + "\\list.pla";
  std::ofstream(list, std::ios::binary) << "VERSION 10\r\nADD    song.mp3\r\n";
  wintest::WriteRegistryValue(HKEY_CURRENT_USER, "Software\\QVT\\MELODECK\\MM", "DirOpenFile", REG_SZ,
                              album.c_str(), album.size() + 1);

  // Played at a sound card's pace, so the tone is still in the capture when polled.
  wintest::ScopedAudioDevice paced(wintest::AudioDevice::kPaced);
  wintest::RunningProgram player("\"" + dir_ + "\\MELODECK.EXE\"");
  ASSERT_TRUE(player.Started());
  const DWORD pid = player.ProcessId();
  HWND form = nullptr;
  HWND play = nullptr;
  ASSERT_TRUE(wintest::WaitUntil(
      [&] {
        form = wintest::FindTopWindow("TFormMain", "", pid);
        play = FindSkinObject(pid, "PLAYBUTTON");
        return form && !IsWindowVisible(form) && play && IsWindowVisible(play);
      },
      30s));
  HWND main = GetAncestor(play, GA_ROOT);
  HWND manager = wintest::FindTopWindow(MusicManager::kClassName, "", pid);
  ASSERT_NE(nullptr, manager);
  ShowWindow(manager, SW_SHOW);
  SetForegroundWindow(manager);
  HWND rows = FindById(manager, MusicManager::kIdPlayList);
  auto row_count = [&] { return static_cast<int>(SendMessageA(rows, LVM_GETITEMCOUNT, 0, 0)); };
  ASSERT_TRUE(wintest::WaitUntil([&] { return IsWindowVisible(rows); }, 5s));

  // Add > Add Directory: the dialog opens at the remembered folder; OK adds its song.
  HWND bar = FindById(manager, MusicManager::kIdPlaylistBar);
  RECT bar_rect{};
  GetClientRect(bar, &bar_rect);
  const POINT add_button{12, bar_rect.bottom / 2};
  auto click_add = [&] { wintest::ClickInWindow(bar, add_button); };
  ASSERT_TRUE(OpenMenu(pid, click_add, bar, add_button));
  Key(VK_UP);  // from the bottom of the menu: "Add Directory"
  Key(VK_RETURN);
  HWND folders = WaitForDialog(pid);
  ASSERT_NE(nullptr, folders) << "no folder dialog";
  // The dialog walks its tree toward the remembered folder for a while; once
  // its selection rests, the folder is picked by typing its name into the tree
  // and opening it: Right expands it, Right again enters its first subfolder.
  HWND tree = FindWindowExA(folders, nullptr, WC_TREEVIEWA, nullptr);
  auto caret = [&] { return SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0); };
  LPARAM settled = 0;
  auto since = std::chrono::steady_clock::now();
  wintest::WaitUntil(
      [&] {
        if (caret() == 0 || caret() != settled) {
          settled = caret();
          since = std::chrono::steady_clock::now();
          return false;
        }
        return std::chrono::steady_clock::now() - since > 1000ms;
      },
      30s);
  SetForegroundWindow(folders);
  wintest::PumpMessages(100ms);
  for (WORD letter : {'M', 'E', 'L', 'O', 'D', 'E', 'C', 'K'}) Key(letter);
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  wintest::PumpMessages(300ms);
  PostMessageA(folders, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(wintest::WaitUntil([&] { return row_count() == 1; }, 10s)) << row_count();

  // Add > Add File with the .PLA: its song is appended.
  ASSERT_TRUE(OpenMenu(pid, click_add, bar, add_button));
  Key(VK_UP);
  Key(VK_UP);  // "Add File"
  Key(VK_RETURN);
  HWND files = WaitForDialog(pid);
  ASSERT_NE(nullptr, files) << "no open dialog";
  HWND name_box = GetDlgItem(files, 0x47C);
  if (!name_box) name_box = GetDlgItem(files, 0x480);
  SetWindowTextA(name_box, list.c_str());
  PostMessageA(files, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(wintest::WaitUntil([&] { return row_count() == 2; }, 10s)) << row_count();

  // A double click on the first row plays it.
  wintest::ClearCapture();
  RECT header{};
  GetWindowRect(FindWindowExA(rows, nullptr, WC_HEADERA, nullptr), &header);
  wintest::DoubleClickInWindow(rows, POINT{40, header.bottom - header.top + 6});
  double heard = 0;
  wintest::WaitUntil([&] { return std::abs((heard = HeardFrequency()) - 440) < 20; }, 15s);
  EXPECT_NEAR(440, heard, 20) << "the row's tone is heard";

  // Down and Enter play the tagged song: the caption shows it.
  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_TRUE(wintest::WaitUntil([&] { return wintest::WindowText(main).find("First Light") != std::string::npos; },
                                 10s))
      << wintest::WindowText(main);

  // The skin's playlist view, shown.
  HWND view = FindSkinObject(pid, "PLAYLISTVIEW");
  ASSERT_NE(nullptr, view);
  if (!IsWindowVisible(view)) {
    HWND toggle = FindSkinObject(pid, "PLAYLISTBUTTON");
    RECT r{};
    GetClientRect(toggle, &r);
    wintest::ClickInWindow(toggle, POINT{r.right / 2, r.bottom / 2});
    wintest::WaitUntil([&] { return IsWindowVisible(view); }, 5s);
  }
  // A screen capture sees whatever lies on top: the Music Manager steps aside and the
  // view's window comes up for the moment of the capture.
  const auto capture_view = [&] {
    RECT manager_place{}, view_place{}, overlap{};
    GetWindowRect(manager, &manager_place);
    GetWindowRect(view, &view_place);
    const bool covers = IntersectRect(&overlap, &manager_place, &view_place);
    if (covers)
      SetWindowPos(manager, nullptr, view_place.right + 8, manager_place.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(GetAncestor(view, GA_ROOT), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    wintest::PumpMessages(300ms);
    wintest::Pixels pixels = wintest::CaptureScreen(view);
    if (covers)
      SetWindowPos(manager, nullptr, manager_place.left, manager_place.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return pixels;
  };
  const wintest::Pixels view_before = capture_view();

  // Menu key > Edit: the Editor page holds the song.
  SetForegroundWindow(manager);
  wintest::ClickInWindow(rows, POINT{40, header.bottom - header.top + 6 + 1});
  Key(VK_DOWN);
  ASSERT_TRUE(OpenMenu(pid, [] { Key(VK_APPS); }));
  Key(VK_DOWN);
  Key(VK_DOWN);  // "Edit"
  Key(VK_RETURN);
  HWND file_field = FindById(manager, MusicManager::kIdEFile);
  ASSERT_TRUE(wintest::WaitUntil([&] { return ControlText(file_field) == song; }, 5s))
      << ControlText(file_field);
  SetWindowTextA(FindById(manager, MusicManager::kIdETitle), kNewTitle);

  // Edit Mode, a code put with F1 before the first word, F4 hands the lyric over.
  SendMessageA(FindById(manager, MusicManager::kIdCEditMode), BM_CLICK, 0, 0);
  HWND lyric = FindById(manager, MusicManager::kIdLyric);
  ASSERT_TRUE(wintest::WaitUntil([&] { return IsWindowVisible(lyric); }, 5s));
  SetWindowTextA(lyric, "la la la");
  wintest::ClickInWindow(lyric, POINT{4, 4});
  SendMessageA(lyric, EM_SETSEL, 0, 0);
  Key(VK_F1);
  Key(VK_F4);
  const std::string coded = ControlText(lyric);
  ASSERT_EQ("la la la", coded.substr(coded.size() - 8));
  ASSERT_EQ('{', coded[0]) << coded;

  // Change, confirmed.
  PostMessageA(FindById(manager, MusicManager::kIdBChange), BM_CLICK, 0, 0);
  HWND confirm = WaitForDialog(pid, "Melodeck");
  ASSERT_NE(nullptr, confirm);
  PostMessageA(confirm, WM_COMMAND, IDYES, 0);
  tagMusicInformation written;
  EXPECT_TRUE(wintest::WaitUntil(
      [&] {
        ReadInformation(written, song);
        return written.Title == kNewTitle;
      },
      10s));
  if (HWND box = wintest::FindTopWindow("#32770", "Melodeck", pid)) {
    ADD_FAILURE() << "the player says: " << ControlText(GetDlgItem(box, 0xFFFF));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  }
  EXPECT_EQ(coded, written.LyricText);
  EXPECT_EQ("The Melodeck Band", written.Artist) << "the other fields stay";
  const std::string bytes = ReadFile(song);
  ASSERT_GT(bytes.size(), 128u);
  EXPECT_EQ(0, bytes.compare(bytes.size() - 125, strlen(kNewTitle), kNewTitle)) << "the 128-byte tag's title";
  EXPECT_TRUE(wintest::WaitUntil([&] { return wintest::WindowText(main).find(kNewTitle) != std::string::npos; },
                                 5s))
      << "the caption follows: " << wintest::WindowText(main);
  wintest::Pixels view_after;
  EXPECT_TRUE(wintest::WaitUntil([&] { return (view_after = capture_view()).data != view_before.data; }, 5s))
      << "the playlist view shows the new title";
  const std::string artifacts = wintest::ScratchDirectory("music_manager_e2e_artifacts");
  wintest::SaveBitmap(view_after, artifacts + "/playlist_view.bmp");
  wintest::SaveBitmap(wintest::CaptureScreen(manager), artifacts + "/editor.bmp");

  PostMessageA(form, WM_CLOSE, 0, 0);
  const wintest::ProgramResult result = player.Wait(20s);
  EXPECT_FALSE(result.timed_out);
  const std::string history = ReadFile(dir_ + "\\HISTORY.PLA");
  EXPECT_NE(std::string::npos, history.find("album\\tone.wav")) << history;
  EXPECT_NE(std::string::npos, history.find("song.mp3")) << history;
  fs::remove_all("C:\\melodeck_e2e");
}

// Apart from the first test's folder, whose edited song a later check reads.
class MusicManagerNextE2eTest : public MusicManagerE2eTest {
 protected:
  void SetUp() override { Install("music_manager_e2e_next"); }
};

// Rows deleted above the playing one: Next plays the row that followed it.
TEST_F(MusicManagerNextE2eTest, DeletingRowsAboveThePlayingSongLeavesNextOnTheFollowingRow) {
  const double tones[] = {300, 500, 700, 900, 1100, 1300};
  std::string history = "VERSION 10\r\n";
  for (int i = 0; i < 6; ++i) {
    const std::string name = "tone" + std::to_string(i + 1) + ".wav";
    WriteTone(dir_ + "\\" + name, tones[i], 8.0);
    history += "ADD    " + name + "\r\n";
  }
  std::ofstream(dir_ + "\\HISTORY.PLA", std::ios::binary) << history;

  wintest::ScopedAudioDevice paced(wintest::AudioDevice::kPaced);
  wintest::RunningProgram player("\"" + dir_ + "\\MELODECK.EXE\"");
  ASSERT_TRUE(player.Started());
  const DWORD pid = player.ProcessId();
  HWND form = nullptr;
  HWND next = nullptr;
  ASSERT_TRUE(wintest::WaitUntil(
      [&] {
        form = wintest::FindTopWindow("TFormMain", "", pid);
        next = FindSkinObject(pid, "NEXTBUTTON");
        return form && !IsWindowVisible(form) && next && IsWindowVisible(next);
      },
      30s));
  HWND manager = wintest::FindTopWindow(MusicManager::kClassName, "", pid);
  ASSERT_NE(nullptr, manager);
  ShowWindow(manager, SW_SHOW);
  HWND rows = FindById(manager, MusicManager::kIdPlayList);
  auto row_count = [&] { return static_cast<int>(SendMessageA(rows, LVM_GETITEMCOUNT, 0, 0)); };
  ASSERT_TRUE(wintest::WaitUntil([&] { return row_count() == 6; }, 10s)) << row_count();

  // Row 5 of 6 plays.
  wintest::ClearCapture();
  ASSERT_TRUE(SetRowSelected(rows, 4, true));
  PostMessageA(rows, WM_KEYDOWN, VK_RETURN, 0);
  double heard = 0;
  wintest::WaitUntil([&] { return std::abs((heard = HeardFrequency()) - tones[4]) < 20; }, 15s);
  ASSERT_NEAR(tones[4], heard, 20) << "row 5 plays";

  // Rows 2 to 4 go with Delete.
  ASSERT_TRUE(SetRowSelected(rows, 4, false));
  for (int row : {1, 2, 3}) ASSERT_TRUE(SetRowSelected(rows, row, true));
  PostMessageA(rows, WM_KEYDOWN, VK_DELETE, 0);
  ASSERT_TRUE(wintest::WaitUntil([&] { return row_count() == 3; }, 10s)) << row_count();

  // Next plays what was row 6.
  wintest::ClearCapture();
  RECT button{};
  GetClientRect(next, &button);
  wintest::ClickInWindow(next, POINT{button.right / 2, button.bottom / 2});
  wintest::WaitUntil([&] { return std::abs((heard = HeardFrequency()) - tones[5]) < 20; }, 15s);
  EXPECT_NEAR(tones[5], heard, 20) << "Next plays the row that followed the playing one";

  PostMessageA(form, WM_CLOSE, 0, 0);
  player.Wait(30s);
}

}  // namespace
}  // namespace melodeck
