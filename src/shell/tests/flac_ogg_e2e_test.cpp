// FLAC and Ogg Vorbis songs in the real MELODECK.EXE, as an MP3 library is
// used: a FLAC given on the command line is heard and named in the caption,
// the explorer lists a folder of both kinds by their titles, and Change on the
// playing FLAC writes its new title while the song plays on. The songs are
// made at build time with sox, flac and oggenc.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/win32/music_manager.h"
#include "shell/tests/player_fixture.h"
#include "songinfo/music_information.h"
#include "testing/wintest.h"

namespace melodeck {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kFlacTitle = "Lossless Light";
constexpr const char* kOggTitle = "Open Water";
constexpr const char* kChangedTitle = "Changed While Playing";

using e2e::ControlText;
using e2e::FindById;

// The left channel's pitch of the next half second played. The capture file
// is only started afresh when the device is opened, so what comes next is read
// past its present end.
double PitchNow() {
  const size_t before = wintest::ReadCapturedSamples().size();
  std::vector<int16_t> samples;
  wintest::WaitUntil([&] { return (samples = wintest::ReadCapturedSamples()).size() >= before + e2e::kCaptureRate; },
                     10s);
  if (samples.size() < before) return 0;
  return e2e::ToneFrequency(std::vector<int16_t>(samples.begin() + std::ptrdiff_t(before), samples.end()), 0.3);
}

class FlacOggE2eTest : public e2e::PlayerFixture {};

TEST_F(FlacOggE2eTest, PlaysFromTheCommandLineListsByTitleAndChangesTheTitleWhilePlaying) {
  InstallToScratch("flac_ogg_e2e");
  const std::string library = fs::path(dir_ + "/Library").make_preferred().string();
  fs::create_directories(library);
  const std::string flac = library + "\\tone.flac", ogg = library + "\\tone.ogg";
  ASSERT_TRUE(fs::exists(MELODECK_FLAC_OGG_MEDIA "/tone.flac") && fs::exists(MELODECK_FLAC_OGG_MEDIA "/tone.ogg"))
      << "the songs are made at build time with sox, flac and oggenc (tools/packages.txt)";
  fs::copy_file(MELODECK_FLAC_OGG_MEDIA "/tone.flac", flac);
  fs::copy_file(MELODECK_FLAC_OGG_MEDIA "/tone.ogg", ogg);
  std::ofstream(dir_ + "\\HISTORY.PLA", std::ios::binary) << "VERSION 10\r\n";
  wintest::WriteRegistryValue(HKEY_CURRENT_USER, "Software\\QVT\\MELODECK\\MM", "DirMusic", REG_SZ, library.c_str(),
                              static_cast<DWORD>(library.size() + 1));

  wintest::ScopedAudioDevice paced(wintest::AudioDevice::kPaced);
  wintest::ClearCapture();
  wintest::RunningProgram player(Command("\"" + flac + "\""));
  ASSERT_TRUE(player.Started());
  HWND main = WaitUntilStarted(player);
  ASSERT_NE(nullptr, main);

  // Heard, and named by its Vorbis comment.
  EXPECT_NEAR(440, e2e::ToneFrequency(e2e::CaptureFrames(e2e::kCaptureRate, 15s), 0.5), 15);
  EXPECT_TRUE(wintest::WaitUntil([&] { return wintest::WindowText(main).find(kFlacTitle) != std::string::npos; }, 5s))
      << wintest::WindowText(main);

  // The explorer lists the folder: both songs by title.
  Press("MANAGERBUTTON");
  HWND manager = nullptr;
  ASSERT_TRUE(wintest::WaitUntil(
      [&] {
        manager = wintest::FindTopWindow(MusicManager::kClassName, "", pid_);
        return manager && IsWindowVisible(manager);
      },
      10s));
  HWND tabs = FindById(manager, MusicManager::kIdTabs);
  SendMessageA(tabs, TCM_SETCURFOCUS, 1, 0);
  HWND songs = FindById(manager, MusicManager::kIdSongList);
  ASSERT_TRUE(wintest::WaitUntil([&] { return ListView_GetItemCount(songs) == 2; }, 10s))
      << ListView_GetItemCount(songs) << " rows in the explorer";
  std::vector<std::string> titles = {e2e::ListCell(songs, 0, 0), e2e::ListCell(songs, 1, 0)};
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, (std::vector<std::string>{kFlacTitle, kOggTitle}));

  EXPECT_NEAR(440, PitchNow(), 15) << "still playing before the Change";
  // Change on the playing FLAC: the Editor page of its playlist row.
  SendMessageA(tabs, TCM_SETCURFOCUS, 0, 0);
  HWND rows = FindById(manager, MusicManager::kIdPlayList);
  ASSERT_TRUE(wintest::WaitUntil([&] { return IsWindowVisible(rows) && ListView_GetItemCount(rows) == 1; }, 5s));
  SetForegroundWindow(manager);
  RECT header{};
  GetWindowRect(FindWindowExA(rows, nullptr, WC_HEADERA, nullptr), &header);
  wintest::ClickInWindow(rows, POINT{40, header.bottom - header.top + 7});
  bool menu = false;
  for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
    wintest::PressKey(VK_APPS);
    menu = wintest::WaitUntil([&] { return wintest::OpenPopupMenu(pid_) != nullptr; }, 2s);
  }
  ASSERT_TRUE(menu) << "the row's menu did not open";
  wintest::PumpMessages(100ms);
  wintest::PressKey(VK_DOWN);
  wintest::PressKey(VK_DOWN);  // "Edit"
  wintest::PressKey(VK_RETURN);
  HWND file_field = FindById(manager, MusicManager::kIdEFile);
  ASSERT_TRUE(wintest::WaitUntil([&] { return ControlText(file_field) == flac; }, 5s)) << ControlText(file_field);
  EXPECT_NEAR(440, PitchNow(), 15) << "still playing on the Editor page";
  SetWindowTextA(FindById(manager, MusicManager::kIdETitle), kChangedTitle);
  PostMessageA(FindById(manager, MusicManager::kIdBChange), BM_CLICK, 0, 0);
  HWND confirm = e2e::WaitForMessageBox(pid_, "Melodeck");
  ASSERT_NE(nullptr, confirm) << "Change asks first";
  e2e::Answer(confirm, IDYES);

  tagMusicInformation written;
  EXPECT_TRUE(wintest::WaitUntil(
      [&] {
        ReadInformation(written, flac);
        return written.Title == kChangedTitle;
      },
      10s))
      << written.Title;
  if (HWND box = wintest::FindTopWindow("#32770", "Melodeck", pid_)) {
    ADD_FAILURE() << "the player says: " << ControlText(GetDlgItem(box, 0xFFFF));
    e2e::Answer(box, IDOK);
  }
  EXPECT_EQ("The Melodeck Band", written.Artist) << "the other comments stay";
  EXPECT_NEAR(440, PitchNow(), 15) << "the song plays on";

  const wintest::ProgramResult result = Close(player);
  EXPECT_FALSE(result.timed_out);
}

}  // namespace
}  // namespace melodeck
