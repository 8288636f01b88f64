#include "library/music_manager.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "forms/program_files.h"
#include "testing/wintest.h"

namespace melodeck {
namespace {

std::string HistoryPath() { return forms::ProgramDirectory() + "HISTORY.PLA"; }

std::vector<std::string> HistoryRows() {
  std::ifstream in(HistoryPath(), std::ios::binary);
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("ADD", 0) == 0) rows.push_back(line.substr(line.find_first_not_of(' ', 3)));
  }
  return rows;
}

void WriteHistory(const std::vector<std::string>& paths) {
  std::ofstream out(HistoryPath(), std::ios::binary);
  out << "VERSION 10\r\n";
  for (const std::string& p : paths) out << "ADD " << p << "\r\n";
}

// A drop handle as the shell makes it, with 8-bit names.
HDROP MakeDrop(const std::vector<std::string>& names) {
  size_t chars = 1;
  for (const std::string& n : names) chars += n.size() + 1;
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars);
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = FALSE;
  char* text = reinterpret_cast<char*>(header + 1);
  for (const std::string& n : names) {
    memcpy(text, n.c_str(), n.size() + 1);
    text += n.size() + 1;
  }
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

class MusicManagerTest : public ::testing::Test {
 protected:
  void TearDown() override { DeleteFileA(HistoryPath().c_str()); }
  wintest::ScopedRegistryCleanup clean_;
  std::vector<std::string> startup_texts_;
  MusicManager::StartupText Recorder() {
    return [this](const std::string& text) { startup_texts_.push_back(text); };
  }
};

TEST_F(MusicManagerTest, ReadsTheHistoryAtCreationAndWritesItWhenDestroyed) {
  WriteHistory({"C:\\MUSIC\\ONE.MP3", "C:\\MUSIC\\TWO.WAV"});
  {
    MusicManager manager("", nullptr, Recorder());
    EXPECT_EQ((std::vector<std::string>{"Loading History..."}), startup_texts_);
    EXPECT_FALSE(IsWindowVisible(manager.Handle())) << "created hidden";
    EXPECT_EQ(2, manager.PlaylistCount());
    EXPECT_EQ("Song : 2", manager.StatusText(0));
    manager.AddFile("C:\\MUSIC\\THREE.MP2");
    EXPECT_EQ("Song : 3", manager.StatusText(0)) << "the status follows the list";
    DeleteFileA(HistoryPath().c_str());
  }
  EXPECT_EQ((std::vector<std::string>{"C:\\MUSIC\\ONE.MP3", "C:\\MUSIC\\TWO.WAV", "C:\\MUSIC\\THREE.MP2"}),
            HistoryRows());
}

TEST_F(MusicManagerTest, AStartupCommandLineIsHandedOverInsteadOfReadingTheHistory) {
  WriteHistory({"C:\\MUSIC\\ONE.MP3"});
  std::vector<std::string> handed_over;
  {
    MusicManager manager("C:\\MUSIC\\NEW.MP3", [&](const std::string& line) { handed_over.push_back(line); },
                         Recorder());
    EXPECT_EQ(0, manager.PlaylistCount());
    EXPECT_EQ((std::vector<std::string>{"C:\\MUSIC\\NEW.MP3"}), handed_over) << "handed over once";
  }
  EXPECT_TRUE(HistoryRows().empty()) << "the unread history is replaced by the (empty) list";
}

TEST_F(MusicManagerTest, DroppedFilesAreAppendedAndOverlongNamesLeftOut) {
  WriteHistory({"C:\\MUSIC\\ONE.MP3"});
  MusicManager manager("", nullptr, Recorder());
  std::string overlong = "C:\\" + std::string(300, 'x') + ".MP3";
  SendMessageA(manager.Handle(), WM_DROPFILES,
               reinterpret_cast<WPARAM>(MakeDrop({"C:\\D\\A.MP3", overlong, "C:\\D\\B.WAV"})), 0);
  ASSERT_EQ(3, manager.PlaylistCount());
  EXPECT_EQ("C:\\MUSIC\\ONE.MP3", manager.PlaylistModel().EntryAt(0)->FilePath);
  EXPECT_EQ("C:\\D\\A.MP3", manager.PlaylistModel().EntryAt(1)->FilePath);
  EXPECT_EQ("C:\\D\\B.WAV", manager.PlaylistModel().EntryAt(2)->FilePath);
}

TEST_F(MusicManagerTest, ClosingOnlyHidesAndTheWindowKeepsItsMinimumSize) {
  MusicManager manager("", nullptr, Recorder());
  manager.ShowPlaylistPage();
  EXPECT_TRUE(IsWindowVisible(manager.Handle()));
  SendMessageA(manager.Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(manager.Handle()));
  EXPECT_FALSE(IsWindowVisible(manager.Handle()));
  SetWindowPos(manager.Handle(), nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);
  MINMAXINFO info{};
  SendMessageA(manager.Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(360, info.ptMinTrackSize.x);
  EXPECT_EQ(360, info.ptMinTrackSize.y);
}

}  // namespace
}  // namespace melodeck
