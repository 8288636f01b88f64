// What the end-to-end tests of the real player share: a copy of the built
// player in a scratch folder, starting it and waiting until it is up, closing
// it, its skin objects, its message boxes and list cells, and the session's
// audio capture.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/tests/skin_object_windows.h"
#include "testing/wintest.h"

namespace melodeck::e2e {

using namespace std::chrono_literals;

constexpr int kCaptureRate = 44100;

struct PlayerFiles {
  bool plugin = true;           // DEFAULT.SA beside the program
  bool delivered_skins = true;  // the SKIN folder of the build
};

class PlayerFixture : public ::testing::Test {
 protected:
  // Copies the built player into a fresh scratch folder of that name and
  // stamps the settings' version, so that the start is not a first start.
  void InstallToScratch(const std::string& name, PlayerFiles files = {});

  std::string SongPath(const std::string& file) const;
  // A HISTORY.PLA of these files of the scratch folder.
  void WriteHistory(const std::vector<const char*>& files) const;
  // The command line of the installed player.
  std::string Command(const std::string& arguments = "") const;

  // Waits until start-up is over: the main form is hidden and the skin's PLAY
  // button shows. Returns the main skin window (the button's top-level window).
  HWND WaitUntilStarted(const wintest::RunningProgram& player, std::chrono::milliseconds limit = 30s);
  // Asks the player to end as its main form's close does, and waits.
  wintest::ProgramResult Close(wintest::RunningProgram& player);
  // Clicks the middle of a skin object of the started player.
  void Press(const std::string& skin_object) const;

  wintest::ScopedRegistryCleanup clean_;
  std::string dir_;
  HWND form_ = nullptr;
  DWORD pid_ = 0;
};

// The frequency of a tone in 16-bit stereo samples (left channel), counted
// over the loud part; 0 when that lasts less than min_seconds.
double ToneFrequency(const std::vector<int16_t>& samples, double min_seconds);
// Waits until the capture holds at least `frames` stereo frames; answers them.
std::vector<int16_t> CaptureFrames(size_t frames, std::chrono::milliseconds limit);

// A message box of the process with that caption, once visible; null when
// none came within the limit.
HWND WaitForMessageBox(DWORD process, const std::string& caption, std::chrono::milliseconds limit = 15s);
// The texts of a window's children (a message box's message and buttons).
std::vector<std::string> ChildTexts(HWND window);
// Answers a message box with one of its buttons (IDOK, IDYES, ...).
void Answer(HWND box, int button);

// The text of a cell of a list view in another process.
std::string ListCell(HWND list, int row, int column);

// A control of another process's window by its id; null when there is none.
HWND FindById(HWND root, int id);
// A control's text in another process (asked of the control itself).
std::string ControlText(HWND control);

}  // namespace melodeck::e2e
