// The Music Manager's lists under Wine with 1,000 songs: the explorer's Update
// (read, tags, sort), a header sort of each column on both lists, and a scroll
// through the whole playlist a page at a time. The lists are virtual: while
// scrolling, every row the list asks its owner about must be one it shows, so
// each LVN_GETDISPINFO request is counted and checked against the rows on
// screen. Prints milliseconds; exits with 1 when the list asked for rows it
// does not show.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "forms/program_files.h"
#include "library/win32/music_manager.h"
#include "settings/settings_store.h"
#include "songinfo/tests/tag_builder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kSongs = 1000;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string MakeFolder() {
  const fs::path dir = fs::path(MELODECK_TEST_TMP_DIR) / "music_manager_wine_bench";
  fs::create_directories(dir);
  const std::string lyric = "{00}first line of the lyric\r\n{V0}second line of the lyric\r\n";
  for (int i = 0; i < kSongs; ++i) {
    const fs::path path = dir / ("song" + std::to_string(i) + ".mp3");
    if (fs::exists(path)) continue;
    const std::string title = "Title " + std::to_string((i * 104729) % 9973);
    std::ofstream(path, std::ios::binary) << melodeck::tagbuild::Audio(8 * 1024) << std::string(128, '\0') << lyric
                                          << melodeck::tagbuild::V1Tag(title, "Genre", static_cast<int>(lyric.size()));
  }
  return fs::path(dir).make_preferred().string();
}

void Pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// Every row a list asks its owner for, seen where the list sends its notifications.
struct RowRequests {
  HWND list = nullptr;
  long count = 0;
  std::set<int> rows;
};

LRESULT CALLBACK CountRequests(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                               DWORD_PTR data) {
  auto* requests = reinterpret_cast<RowRequests*>(data);
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lparam);
    if (header->hwndFrom == requests->list && header->code == LVN_GETDISPINFOA) {
      ++requests->count;
      requests->rows.insert(reinterpret_cast<const NMLVDISPINFOA*>(lparam)->item.iItem);
    }
  }
  return DefSubclassProc(window, message, wparam, lparam);
}

void ClickHeader(melodeck::MusicManager& manager, HWND list, int id, int column) {
  NMLISTVIEW click{};
  click.hdr.hwndFrom = list;
  click.hdr.idFrom = static_cast<UINT_PTR>(id);
  click.hdr.code = LVN_COLUMNCLICK;
  click.iItem = -1;
  click.iSubItem = column;
  SendMessageA(manager.Handle(), WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&click));
}

}  // namespace

int main() {
  using melodeck::MusicManager;
  const std::string folder = MakeFolder();
  melodeck::WriteTextSetting("MM", "DirMusic", folder);
  int status = 0;
  {
    MusicManager manager("", nullptr, nullptr);
    SetWindowPos(manager.Handle(), HWND_TOP, 40, 40, 600, 500, SWP_SHOWWINDOW);
    manager.ShowPage(melodeck::ManagerPage::kExplorer);  // the first read, which warms the file cache
    Pump();
    HWND songs = manager.SongListView().Handle();

    constexpr int kUpdates = 5;
    auto start = Clock::now();
    for (int i = 0; i < kUpdates; ++i) {
      SendMessageA(manager.ControlHandle("BUpdate"), BM_CLICK, 0, 0);
      UpdateWindow(songs);
    }
    const double update = MillisecondsSince(start) / kUpdates;
    if (manager.SongListModel().Count() != kSongs) {
      std::printf("the explorer listed %d of %d songs\n", manager.SongListModel().Count(), kSongs);
      status = 1;
    }
    start = Clock::now();
    for (int column = 0; column < 5; ++column) {
      ClickHeader(manager, songs, MusicManager::kIdSongList, column);
      UpdateWindow(songs);
    }
    const double explorer_sort = MillisecondsSince(start) / 5;

    // The playlist with the same songs.
    for (int row = 0; row < kSongs; ++row) manager.PlaylistModel().AddEntryCopy(*manager.SongListModel().EntryAt(row));
    manager.ShowPage(melodeck::ManagerPage::kPlaylist);
    HWND rows = manager.PlayListView().Handle();
    Pump();
    UpdateWindow(rows);
    start = Clock::now();
    for (int column = 0; column < 7; ++column) {
      ClickHeader(manager, rows, MusicManager::kIdPlayList, column);
      UpdateWindow(rows);
    }
    const double playlist_sort = MillisecondsSince(start) / 7;

    // A page at a time from the top to the end; each page's requests checked.
    RowRequests requests;
    requests.list = rows;
    SetWindowSubclass(GetParent(rows), &CountRequests, 0x4242, reinterpret_cast<DWORD_PTR>(&requests));
    SendMessageA(rows, LVM_ENSUREVISIBLE, 0, FALSE);
    UpdateWindow(rows);
    const int per_page = manager.PlayListView().RowsPerPage();
    int pages = 0;
    int most_rows_asked = 0;
    int rows_asked_elsewhere = 0;
    double scrolling = 0;
    while (manager.PlayListView().TopRow() + per_page < kSongs && pages < kSongs) {
      requests.rows.clear();
      start = Clock::now();
      SendMessageA(rows, WM_VSCROLL, SB_PAGEDOWN, 0);
      UpdateWindow(rows);
      scrolling += MillisecondsSince(start);
      ++pages;
      const int top = manager.PlayListView().TopRow();
      most_rows_asked = std::max(most_rows_asked, static_cast<int>(requests.rows.size()));
      for (int row : requests.rows) {
        // The visible rows, and the part-shown one below them.
        if (row < top || row > top + per_page) ++rows_asked_elsewhere;
      }
    }
    RemoveWindowSubclass(GetParent(rows), &CountRequests, 0x4242);

    std::printf("Music Manager under Wine, %d songs\n", kSongs);
    std::printf("  explorer Update (read, tags, sort): %8.1f ms\n", update);
    std::printf("  explorer header sort, per column:    %8.1f ms\n", explorer_sort);
    std::printf("  playlist header sort, per column:    %8.1f ms\n", playlist_sort);
    std::printf("  playlist scroll, per page:           %8.2f ms (%d pages of %d rows)\n",
                pages ? scrolling / pages : 0.0, pages, per_page);
    std::printf("  rows asked for while scrolling: %ld requests, at most %d rows a page, %d rows not shown\n",
                requests.count, most_rows_asked, rows_asked_elsewhere);
    if (pages == 0 || rows_asked_elsewhere > 0 || most_rows_asked > per_page + 1) {
      std::printf("the virtual list asked for rows it does not show\n");
      status = 1;
    }
  }
  // The run leaves no history or settings behind for the tests that share the prefix.
  DeleteFileA((melodeck::forms::ProgramDirectory() + "HISTORY.PLA").c_str());
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\QVT");
  return status;
}
