// setup.exe started from a scratch folder, seen and driven as a user would:
// its window's place and look, the lit cell under the pointer, the plain face
// when its pictures are missing, and how it ends.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <filesystem>
#include <string>

#include "setup/setup_logic.h"
#include "setup/tests/installer_testing.h"
#include "testing/wintest.h"

namespace melodeck::setup {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using installer_testing::WindowsPath;

// A picture file's pixels as 0x00RRGGBB, top row first.
wintest::Pixels PicturePixels(const std::string& path) {
  // A file that cannot be loaded gives the Pixels as they were constructed, not a failure, so a
  // caller that needs the picture has to look at its size.
  wintest::Pixels pixels;
  auto bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  if (!bitmap) return pixels;
  BITMAP info{};
  GetObject(bitmap, sizeof(info), &info);
  pixels.width = info.bmWidth;
  pixels.height = info.bmHeight;
  pixels.data.resize(static_cast<size_t>(pixels.width) * pixels.height);
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof(format.bmiHeader);
  format.bmiHeader.biWidth = pixels.width;
  // A negative height asks GetDIBits for rows from the top down. With a positive one the bottom
  // row would come first and the picture would be compared upside down.
  format.bmiHeader.biHeight = -pixels.height;
  format.bmiHeader.biPlanes = 1;
  // At 32 bits a pixel, rows need no padding, so width times height values hold the picture
  // exactly.
  format.bmiHeader.biBitCount = 32;
  HDC screen = GetDC(nullptr);
  GetDIBits(screen, bitmap, 0, pixels.height, pixels.data.data(), &format, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  DeleteObject(bitmap);
  // The top byte of such a pixel carries no colour, so it is cleared before pixels are compared
  // for equality.
  for (uint32_t& p : pixels.data) p &= 0xFFFFFF;
  return pixels;
}

// Compares only the pixels inside the zone's cell; its right and bottom edges are exclusive. A
// capture too small to hold the cell counts as different, so a polling caller simply tries again.
// The picture's size is not checked here: it must cover the cell.
bool SameCell(const wintest::Pixels& shown, const wintest::Pixels& picture, Zone zone) {
  Rect cell = ZoneCell(zone, kWindowWidth, kWindowHeight);
  if (shown.width < cell.right || shown.height < cell.bottom) return false;
  for (int y = cell.top; y < cell.bottom; ++y)
    for (int x = cell.left; x < cell.right; ++x)
      if (shown.At(x, y) != picture.At(x, y)) return false;
  return true;
}

// Common steps for tests that run the real setup.exe: copy it to a folder of its own, start it
// from there and find the window that this very process opened.
class SetupWindowTest : public ::testing::Test {
 protected:
  // A folder with setup.exe and, as asked, its pictures.
  static fs::path SetupFolder(const std::string& name, bool with_pictures) {
    fs::path folder = wintest::ScratchDirectory("setup_" + name);
    // copy_file without options throws when the destination exists, so the scratch folder must not
    // still hold an earlier setup.exe.
    fs::copy_file(MELODECK_SETUP_EXE, folder / "setup.exe");
    if (with_pictures) {
      for (const char* picture : {kNormalPicture, kLitPicture})
        fs::copy_file(fs::path(MELODECK_SOURCE_DIR "/assets/SETUP") / picture, folder / picture);
    }
    return folder;
  }

  // The quotes keep a path with blanks in one piece; switches can be appended after the closing
  // one.
  static std::string Command(const fs::path& folder) { return "\"" + WindowsPath(folder / "setup.exe") + "\""; }

  // The process id keeps a setup window of some other run from being taken for this one.
  static HWND WaitForWindow(const wintest::RunningProgram& setup) {
    return wintest::WaitForTopWindow(kWindowClass, kWindowClass, 15s, setup.ProcessId());
  }
};

// Checks the window's styles and place first, then walks the pointer across the cell borders and
// compares the screen with the picture files, and last closes setup with Escape.
TEST_F(SetupWindowTest, CentredTopmostToolWindowWhoseCellsLightUnderThePointer) {
  fs::path folder = SetupFolder("pictures", true);
  // Started from elsewhere: the pictures are found beside the program.
  wintest::RunningProgram setup(Command(folder), MELODECK_TEST_TMP_DIR);
  HWND window = WaitForWindow(setup);
  ASSERT_NE(window, nullptr);

  EXPECT_EQ(wintest::WindowClass(window), kWindowClass);
  LONG style = GetWindowLongA(window, GWL_STYLE);
  LONG ex_style = GetWindowLongA(window, GWL_EXSTYLE);
  EXPECT_TRUE(style & WS_POPUP);
  // WS_CAPTION already includes WS_BORDER, so a single frame bit of any of these kinds fails the
  // check.
  EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER));
  EXPECT_TRUE(ex_style & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(ex_style & WS_EX_TOPMOST);
  RECT place{};
  GetWindowRect(window, &place);
  EXPECT_EQ(place.right - place.left, kWindowWidth);
  EXPECT_EQ(place.bottom - place.top, kWindowHeight);
  // The division drops the remainder, so with an odd difference the spare pixel ends up on the
  // right; the next line does the same for the bottom.
  EXPECT_EQ(place.left, (GetSystemMetrics(SM_CXSCREEN) - kWindowWidth) / 2);
  EXPECT_EQ(place.top, (GetSystemMetrics(SM_CYSCREEN) - kWindowHeight) / 2);

  const wintest::Pixels normal = PicturePixels(WindowsPath(folder / kNormalPicture));
  const wintest::Pixels lit = PicturePixels(WindowsPath(folder / kLitPicture));
  ASSERT_EQ(normal.width, kWindowWidth);
  const Zone zones[] = {Zone::kChooseFolder, Zone::kInstall, Zone::kExit};
  // The points lie on both sides of each border: x 105 and 106 part the first cell from Install,
  // 211 and 212 part Install from Exit, and y 180 is still above the cells while 181 is inside.
  // The last step also proves that a lit cell goes back to normal when the pointer leaves.
  struct Step {
    POINT point;
    Zone lit;
  } steps[] = {
      {{160, 100}, Zone::kNone}, {{50, 200}, Zone::kChooseFolder}, {{105, 239}, Zone::kChooseFolder},
      {{106, 200}, Zone::kInstall}, {{211, 185}, Zone::kInstall}, {{212, 220}, Zone::kExit},
      {{300, 181}, Zone::kExit}, {{300, 180}, Zone::kNone},
  };
  for (const Step& step : steps) {
    wintest::MoveMouse(window, step.point);
    wintest::Pixels shown;
    // Setup repaints in its own process some time after the move, so the screen is polled. The
    // last capture stays in shown, which makes the saved bitmap the one that was judged.
    bool as_expected = wintest::WaitUntil(
        [&] {
          shown = wintest::CaptureScreen(window);
          // All three cells are compared at each step, not just the lit one: at (106, 200) Install
          // must match the lit picture and the other two the normal one.
          for (Zone zone : zones)
            if (!SameCell(shown, zone == step.lit ? lit : normal, zone)) return false;
          return true;
        },
        5s);
    EXPECT_TRUE(as_expected) << "pointer at " << step.point.x << "," << step.point.y;
    if (step.lit == Zone::kInstall) {
      std::string shot = MELODECK_TEST_TMP_DIR "/setup_window_install_lit.bmp";
      EXPECT_TRUE(wintest::SaveBitmap(shown, shot)) << shot;
    }
  }

  wintest::PressKey(VK_ESCAPE);
  wintest::ProgramResult result = setup.Wait(10s);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0u);
}

// The first picture has the wrong size and the second is absent, so setup has to draw its cells in
// system colours. Three probe points tell which cell is highlighted, and a posted click then ends
// the run.
TEST_F(SetupWindowTest, WithoutFittingPicturesAPlainFaceNamesTheZones) {
  fs::path folder = SetupFolder("plain", false);
  // A picture of another size counts as missing, as does a missing one.
  fs::copy_file(MELODECK_SOURCE_DIR "/assets/splash.bmp", folder / kNormalPicture);
  wintest::RunningProgram setup(Command(folder), WindowsPath(folder));
  HWND window = WaitForWindow(setup);
  ASSERT_NE(window, nullptr);

  const uint32_t face = GetSysColor(COLOR_3DFACE);
  const uint32_t highlight = GetSysColor(COLOR_HIGHLIGHT);
  // A COLORREF keeps red in its lowest byte, while the captures keep blue there, so the bytes are
  // swapped: 0x00112233 becomes 0x00332211.
  auto rgb = [](COLORREF c) {
    return static_cast<uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
  };
  // A point of each cell away from its name and its edges.
  const POINT probes[] = {{12, 190}, {118, 190}, {224, 190}};
  // This point is above the cells, so none may be highlighted and the three probes must all show
  // the face colour.
  wintest::MoveMouse(window, {160, 100});
  EXPECT_TRUE(wintest::WaitUntil(
      [&] {
        wintest::Pixels shown = wintest::CaptureScreen(window);
        for (POINT p : probes)
          if (shown.width <= p.x || shown.At(p.x, p.y) != rgb(face)) return false;
        return true;
      },
      5s));
  // Now the pointer is in the Install cell, so only the middle probe, x 118, may change; 12 and
  // 224 belong to its neighbours.
  wintest::MoveMouse(window, {118, 200});
  wintest::Pixels shown;
  EXPECT_TRUE(wintest::WaitUntil(
      [&] {
        shown = wintest::CaptureScreen(window);
        // The width is tested first, so that no probe is read from a capture too narrow to hold
        // it.
        return shown.width > 224 && shown.At(118, 190) == rgb(highlight) && shown.At(12, 190) == rgb(face) &&
               shown.At(224, 190) == rgb(face);
      },
      5s));
  std::string shot = MELODECK_TEST_TMP_DIR "/setup_window_plain.bmp";
  EXPECT_TRUE(wintest::SaveBitmap(shown, shot)) << shot;

  // A click acts where it lands, even with no move seen before it.
  PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 220));
  // The click at (300, 220) falls in the Exit cell although the pointer was last moved to Install,
  // so setup must take the zone from the message's own coordinates to end here.
  wintest::ProgramResult result = setup.Wait(10s);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0u);
}

// Installs through the window with one file in Data that cannot be read, then checks that the
// failure was reported, that neither folder nor entry remains and that setup is still usable.
TEST_F(SetupWindowTest, AFailedCopyLeavesNoEntryNoPlayerAndNoFolderOfItsOwn) {
  // Declared first and therefore destroyed last, after the setup process object below.
  wintest::ScopedRegistryCleanup entry(installer_testing::kEntryPath, HKEY_LOCAL_MACHINE);
  fs::path folder = SetupFolder("failed_copy", true);
  installer_testing::WriteFile(folder / "Data" / "MELODECK.EXE", "player");
  installer_testing::WriteFile(folder / "Data" / "uninstall.exe", "uninstall");
  installer_testing::WriteFile(folder / "Data" / "LOCKED.BIN", "held open by another program");
  // Held open without sharing, so the shell cannot read it.
  HANDLE locked = CreateFileA(WindowsPath(folder / "Data" / "LOCKED.BIN").c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  // CreateFileA reports failure with this value, not with null. Without the lock the copy would
  // succeed and the checks below would test nothing.
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  char program_files[MAX_PATH] = {};
  ASSERT_TRUE(SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, program_files)));
  const fs::path target = fs::path(program_files) / "Melodeck";
  std::error_code ignored;
  // This deletes the real Melodeck folder under Program Files, not a scratch copy, so run the test
  // only where no installation matters. The folder must be gone beforehand, or its absence at the
  // end would not show that setup cleaned up. The error_code form keeps a failure from throwing.
  fs::remove_all(target, ignored);

  wintest::RunningProgram setup(Command(folder), MELODECK_TEST_TMP_DIR);
  HWND window = WaitForWindow(setup);
  ASSERT_NE(window, nullptr);
  // The point lies in the Install cell: x from 106 to 211, y below 180 on the screen.
  wintest::Click(window, {160, 205});
  // Whatever the shell and setup report is acknowledged; setup stays open.
  int boxes = 0;
  // "#32770" is the window class of standard dialogs and message boxes. The loop ends once none
  // has appeared for five seconds; a fifth box fails the test, so an endlessly repeated message
  // cannot hang it.
  while (HWND box = wintest::WaitForTopWindow("#32770", "", 5s, setup.ProcessId())) {
    ASSERT_LT(++boxes, 5) << wintest::WindowText(box);
    installer_testing::Answer(box, IDOK);
  }
  // The lock is held until the last box is answered, so a retry during the copy cannot succeed.
  CloseHandle(locked);
  EXPECT_GE(boxes, 1);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(wintest::RegistryKeyExists(HKEY_LOCAL_MACHINE, installer_testing::kEntryPath));

  // The key goes to setup's window, whichever window the closed boxes left active.
  SetForegroundWindow(window);
  // Gives the change of foreground window time to take effect before the key is sent.
  wintest::PumpMessages(50ms);
  wintest::PressKey(VK_ESCAPE);
  EXPECT_EQ(setup.Wait(10s).exit_code, 0u);
}

// Silent installs from a folder with a small Data of its own.
class SilentSetupTest : public SetupWindowTest {
 protected:
  // The test framework builds a new fixture for each test, so naming both folders after the
  // running test keeps the tests' files apart. The small text files only stand for the programs; a
  // test that needs the player to run replaces its file.
  SilentSetupTest() {
    setup_ = SetupFolder(::testing::UnitTest::GetInstance()->current_test_info()->name(), false);
    installer_testing::WriteFile(setup_ / "Data" / "MELODECK.EXE", "player");
    installer_testing::WriteFile(setup_ / "Data" / "uninstall.exe", "uninstall");
    installer_testing::WriteFile(setup_ / "Data" / "SKIN" / "DEFAULT" / "UI.TXT", "skin");
    places_ = fs::path(wintest::ScratchDirectory(std::string("places_") +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name()));
  }

  // Runs setup without its window and returns its exit code. The chosen folder is not quoted even
  // when it holds a blank, as in "First Place", so /D= has to stay the last switch.
  DWORD Install(const fs::path& chosen) {
    wintest::ProgramResult result =
        wintest::RunProgram(Command(setup_) + " /S /D=" + WindowsPath(chosen), 60s, MELODECK_TEST_TMP_DIR);
    EXPECT_FALSE(result.timed_out);
    return result.exit_code;
  }

  // The first entry has the plain key path; later ones add their number, so Entry(2) ends in "-2".
  static std::string Entry(int number) {
    return std::string(installer_testing::kEntryPath) + (number > 1 ? "-" + std::to_string(number) : "");
  }

  fs::path setup_;
  fs::path places_;
  wintest::ScopedRegistryCleanup first_{Entry(1), HKEY_LOCAL_MACHINE};
  wintest::ScopedRegistryCleanup second_{Entry(2), HKEY_LOCAL_MACHINE};
  // No test expects a third entry, but one checks that it is absent, so it is covered like the
  // others.
  wintest::ScopedRegistryCleanup third_{Entry(3), HKEY_LOCAL_MACHINE};
};

// Setup adds its own "Melodeck" folder below the chosen one, and the recorded location ends in a
// backslash. A second folder must get an entry of its own without touching the first.
TEST_F(SilentSetupTest, EachFolderHasOneEntryAndAReinstallKeepsIt) {
  using installer_testing::RegistryText;
  ASSERT_EQ(Install(places_ / "First Place"), 0u);
  EXPECT_EQ(installer_testing::ReadFile(places_ / "First Place" / "Melodeck" / "MELODECK.EXE"), "player");
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, Entry(1), "InstallLocation"),
            WindowsPath(places_ / "First Place" / "Melodeck") + "\\");
  ASSERT_EQ(Install(places_ / "Second Place"), 0u);
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, Entry(2), "InstallLocation"),
            WindowsPath(places_ / "Second Place" / "Melodeck") + "\\");
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, Entry(2), "UninstallString"),
            "\"" + WindowsPath(places_ / "Second Place" / "Melodeck" / "uninstall.exe") + "\" /uninstall");
  // The first installation keeps its entry as it was.
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, Entry(1), "InstallLocation"),
            WindowsPath(places_ / "First Place" / "Melodeck") + "\\");
  // In place again: still two entries.
  ASSERT_EQ(Install(places_ / "First Place"), 0u);
  // A reinstall that failed to recognise its folder by the recorded location would need a new
  // number, and after two entries that would be 3.
  EXPECT_FALSE(wintest::RegistryKeyExists(HKEY_LOCAL_MACHINE, Entry(3)));
}

TEST_F(SilentSetupTest, AReinstallWhoseCopyFailsLeavesTheEntryAsItWas) {
  using installer_testing::RegistryText;
  ASSERT_EQ(Install(places_), 0u);
  const std::string location = RegistryText(HKEY_LOCAL_MACHINE, Entry(1), "InstallLocation");
  // Taken before the locked file is added, so it describes the first, complete installation.
  const auto installed = installer_testing::Snapshot(places_);
  // Added only after the first install, so that one succeeds and just the second meets a file it
  // cannot read.
  installer_testing::WriteFile(setup_ / "Data" / "LOCKED.BIN", "held open by another program");
  HANDLE locked = CreateFileA(WindowsPath(setup_ / "Data" / "LOCKED.BIN").c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Install(places_), static_cast<DWORD>(kExitCopyFailed));
  CloseHandle(locked);
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, Entry(1), "InstallLocation"), location);
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, Entry(1), "DisplayName"), "Melodeck");
  EXPECT_TRUE(fs::exists(places_ / "Melodeck" / "MELODECK.EXE"));
  auto after = installer_testing::Snapshot(places_);
  // The failed copy may or may not leave something of the locked file behind, so paths with that
  // name are left out; everything else must equal the first installation.
  after.erase(std::remove_if(after.begin(), after.end(), [](auto& f) { return f.first.find("LOCKED") != std::string::npos; }),
              after.end());
  EXPECT_EQ(after, installed);
}

// A silent run cannot ask, so it must refuse with its own exit code and change nothing. With the
// window, the same folder leads to a question, and the answer No must also change nothing.
TEST_F(SilentSetupTest, AFolderOfTheUsersOwnIsNeverFilledWithoutAsking) {
  // The file goes into the "Melodeck" folder below places_, because that is the folder setup would
  // fill when places_ is chosen.
  installer_testing::WriteFile(places_ / "Melodeck" / "Letters" / "to Ann.txt", "dear Ann");
  const auto before = installer_testing::Snapshot(places_);
  EXPECT_EQ(Install(places_), static_cast<DWORD>(kExitTargetHoldsOtherFiles));
  EXPECT_EQ(installer_testing::Snapshot(places_), before);
  EXPECT_FALSE(wintest::RegistryKeyExists(HKEY_LOCAL_MACHINE, Entry(1)));

  // With its window, setup proposes the registered folder and asks before filling it.
  installer_testing::SetRegistryText(HKEY_LOCAL_MACHINE, Entry(1), "InstallLocation",
                                     WindowsPath(places_ / "Melodeck") + "\\");
  wintest::RunningProgram setup(Command(setup_), MELODECK_TEST_TMP_DIR);
  HWND window = WaitForWindow(setup);
  ASSERT_NE(window, nullptr);
  wintest::Click(window, {160, 205});
  HWND box = installer_testing::WaitForBox(setup.ProcessId());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(installer_testing::BoxText(box), OtherFilesQuestion(WindowsPath(places_ / "Melodeck") + "\\"));
  installer_testing::Answer(box, IDNO);
  EXPECT_EQ(installer_testing::Snapshot(places_), before);
  // The entry holds only the InstallLocation that the test wrote; a DisplayName would mean that
  // setup had registered an installation after the No.
  EXPECT_EQ(installer_testing::RegistryText(HKEY_LOCAL_MACHINE, Entry(1), "DisplayName"), "<missing>");
  SetForegroundWindow(window);
  wintest::PumpMessages(50ms);
  wintest::PressKey(VK_ESCAPE);
  EXPECT_EQ(setup.Wait(10s).exit_code, 0u);
}

// Setup runs with administrator rights; the player it starts must not.
TEST_F(SilentSetupTest, TheWindowStartsThePlayerAsTheDesktopsUser) {
  // The placeholder has to go first, since copy_file throws when the destination exists.
  fs::remove(setup_ / "Data" / "MELODECK.EXE");
  fs::copy_file(MELODECK_RECORDER_EXE, setup_ / "Data" / "MELODECK.EXE");
  // The folder does not exist yet, so setup has no foreign files to ask about and one click is
  // enough.
  const fs::path target = places_ / "Fresh Place" / "Melodeck";
  installer_testing::SetRegistryText(HKEY_LOCAL_MACHINE, Entry(1), "InstallLocation", WindowsPath(target) + "\\");
  wintest::RunningProgram setup(Command(setup_), MELODECK_TEST_TMP_DIR);
  HWND window = WaitForWindow(setup);
  ASSERT_NE(window, nullptr);
  wintest::Click(window, {160, 205});
  EXPECT_EQ(setup.Wait(30s).exit_code, 0u);
  const fs::path ran = target / "MELODECK.EXE.ran";
  // The started program runs on its own and may write its file after setup has ended, so the file
  // is waited for.
  ASSERT_TRUE(wintest::WaitUntil([&] { return fs::exists(ran); }, 20s));
  // The player is expected to get /c, which AsksForConfiguration accepts in either letter case.
  EXPECT_NE(installer_testing::ReadFile(ran).find("/c"), std::string::npos) << installer_testing::ReadFile(ran);
}

// An unknown switch must end setup with its own exit code, before anything is registered.
TEST_F(SilentSetupTest, UnknownArgumentsDoNothing) {
  wintest::ProgramResult result = wintest::RunProgram(Command(setup_) + " /X", 30s, MELODECK_TEST_TMP_DIR);
  EXPECT_EQ(result.exit_code, static_cast<DWORD>(kExitBadArguments));
  EXPECT_FALSE(wintest::RegistryKeyExists(HKEY_LOCAL_MACHINE, Entry(1)));
}

}  // namespace
}  // namespace melodeck::setup
