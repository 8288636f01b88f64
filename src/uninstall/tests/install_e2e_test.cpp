// Setup and uninstall as a new user meets them, from the build's distribution
// folder: the install folder picked by keyboard in the shell's folder browser,
// a folder with blanks next to the user's own music, the player started and
// playing, then the registered uninstall answered by keys.
#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>

#include <filesystem>
#include <string>

#include "setup/installation.h"
#include "setup/setup_logic.h"
#include "setup/tests/installer_testing.h"
#include "shell/instance_mutex.h"
#include "testing/wintest.h"
#include "uninstall/uninstall_logic.h"

namespace melodeck::setup {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace installer_testing;

constexpr POINT kChooseFolderPoint{50, 205};
constexpr POINT kInstallPoint{160, 205};
constexpr POINT kExitPoint{265, 205};

fs::path ShellPath(int csidl) {
  char path[MAX_PATH] = {};
  SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

bool PlayerRunning() {
  HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, InstanceMutexName(kPlayerFileTitle).c_str());
  if (mutex) CloseHandle(mutex);
  return mutex != nullptr;
}

// The shortcut the configuration window's System page makes.
bool MakeShortcut(const fs::path& link, const std::string& target) {
  IShellLinkA* shell_link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&shell_link))))
    return false;
  shell_link->SetDescription("MELODECK");
  shell_link->SetPath(target.c_str());
  IPersistFile* file = nullptr;
  bool saved = false;
  if (SUCCEEDED(shell_link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    saved = SUCCEEDED(file->Save(link.wstring().c_str(), TRUE));
    file->Release();
  }
  shell_link->Release();
  return saved;
}

// Enough of the capture, not silent, to say a song was heard.
bool HeardMusic() {
  std::vector<int16_t> samples = wintest::ReadCapturedSamples();
  size_t loud = 0;
  for (int16_t s : samples)
    if (s > 1000 || s < -1000) ++loud;
  return loud > 44100;
}

class SetupE2eTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  static void TearDownTestSuite() { CoUninitialize(); }

  void SetUp() override {
    desktop_ = ShellPath(CSIDL_DESKTOPDIRECTORY);
    ASSERT_FALSE(desktop_.empty());
    apps_ = desktop_ / "Test Apps Folder";
    std::error_code ignored;
    fs::remove_all(apps_, ignored);
    fs::remove(desktop_ / "MELODECK.lnk", ignored);
    fs::remove(recorder_ran_, ignored);
    // The user's music: songs and a playlist that must survive untouched.
    music_ = apps_ / "My Music";
    fs::create_directories(music_);
    fs::path demo = fs::path(MELODECK_DISTRIBUTION_DIR) / "Data" / "DEMO";
    for (const char* song : {"01-first-light.mp3", "04-thanks.wav"}) fs::copy_file(demo / song, music_ / song);
    WriteFile(music_ / "Mine.PLA", "VERSION 10\r\nADD    01-first-light.mp3\r\nADD    04-thanks.wav\r\n");
    // Where "C:\...\Desktop\Test Apps Folder\Melodeck\MELODECK.EXE" cut at its first blank leads.
    fs::copy_file(MELODECK_RECORDER_EXE, recorder_, fs::copy_options::overwrite_existing);
  }

  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(apps_, ignored);
    fs::remove(recorder_, ignored);
    fs::remove(recorder_ran_, ignored);
  }

  static std::string SetupCommand() {
    return "\"" + WindowsPath(fs::path(MELODECK_DISTRIBUTION_DIR) / "setup.exe") + "\"";
  }

  static HWND WaitForSetupWindow(const wintest::RunningProgram& setup) {
    return wintest::WaitForTopWindow(kWindowClass, kWindowClass, 15s, setup.ProcessId());
  }

  // The folder browser, opened from the first zone; null when it did not come.
  static HWND OpenFolderBrowser(HWND window, DWORD process_id) {
    wintest::Click(window, kChooseFolderPoint);
    HWND browser = nullptr;
    wintest::WaitUntil(
        [&] {
          browser = wintest::FindTopWindow("#32770", "", process_id);
          return browser && IsWindowVisible(browser);
        },
        15s);
    wintest::PumpMessages(300ms);
    return browser;
  }

  // The started player's main form, once start-up has hidden it; then closed
  // as its form closes.
  static void CloseRunningPlayer() {
    HWND form = nullptr;
    ASSERT_TRUE(wintest::WaitUntil(
        [&] {
          form = wintest::FindTopWindow("TFormMain", "");
          return form && !IsWindowVisible(form);
        },
        30s));
    PostMessageA(form, WM_CLOSE, 0, 0);
    ASSERT_TRUE(wintest::WaitUntil([] { return !PlayerRunning(); }, 30s));
  }

  // Answers a box from the keyboard, as a user who brought it to the front.
  static void AnswerByKey(HWND box, WORD key) {
    wintest::WaitUntil([&] { return IsWindowVisible(box) != FALSE; }, 10s);
    wintest::PumpMessages(300ms);
    SetForegroundWindow(box);
    wintest::PressKey(key);
    WaitUntilGone(box);
  }

  static void WaitUntilGone(HWND window) {
    EXPECT_TRUE(wintest::WaitUntil([&] { return !IsWindow(window); }, 10s));
  }

  fs::path desktop_;
  fs::path apps_;
  fs::path music_;
  fs::path recorder_ = ShellPath(CSIDL_DESKTOPDIRECTORY) / "Test.exe";
  fs::path recorder_ran_ = ShellPath(CSIDL_DESKTOPDIRECTORY) / "Test.exe.ran";
  wintest::ScopedRegistryCleanup settings_{"Software\\QVT"};
  wintest::ScopedRegistryCleanup entry_{kEntryPath, HKEY_LOCAL_MACHINE};
  wintest::ScopedRegistryCleanup file_class_{"MELODECK.FILE", HKEY_CLASSES_ROOT};
  wintest::ScopedRegistryCleanup mp3_{".MP3", HKEY_CLASSES_ROOT};
  wintest::ScopedRegistryCleanup pla_{".PLA", HKEY_CLASSES_ROOT};
};

TEST_F(SetupE2eTest, ExitAndTheBrowsersCancelLeaveNothing) {
  auto music = Snapshot(apps_);
  wintest::RunningProgram setup(SetupCommand(), MELODECK_TEST_TMP_DIR);
  HWND window = WaitForSetupWindow(setup);
  ASSERT_NE(window, nullptr);
  HWND browser = OpenFolderBrowser(window, setup.ProcessId());
  ASSERT_NE(browser, nullptr);
  wintest::PressKey(VK_ESCAPE);
  WaitUntilGone(browser);
  wintest::Click(window, kExitPoint);
  wintest::ProgramResult result = setup.Wait(10s);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0u);
  EXPECT_EQ(Snapshot(apps_), music);
  EXPECT_FALSE(wintest::RegistryKeyExists(HKEY_LOCAL_MACHINE, kEntryPath));
  EXPECT_FALSE(PlayerRunning());
}

TEST_F(SetupE2eTest, InstallsBesideTheUsersMusicAndUninstallsEveryTraceButIt) {
  auto music = Snapshot(music_);
  const fs::path target = apps_ / "Melodeck";
  const std::string target_text = WindowsPath(target) + "\\";

  wintest::RunningProgram setup(SetupCommand(), MELODECK_TEST_TMP_DIR);
  HWND window = WaitForSetupWindow(setup);
  ASSERT_NE(window, nullptr);

  // The browser opens on the desktop; the tree is reached from its buttons and
  // the folder picked by typing the start of its name.
  HWND browser = OpenFolderBrowser(window, setup.ProcessId());
  ASSERT_NE(browser, nullptr);
  wintest::PressKey(VK_TAB);
  wintest::PressKey(VK_TAB);
  for (char letter : std::string("TEST")) wintest::PressKey(static_cast<WORD>(letter));
  wintest::PumpMessages(300ms);
  wintest::PressKey(VK_RETURN);
  WaitUntilGone(browser);

  // A file already named like the target: refused, nothing written, nothing started.
  WriteFile(target, "the user's file");
  wintest::Click(window, kInstallPoint);
  HWND box = WaitForBox(setup.ProcessId());
  ASSERT_NE(box, nullptr) << "no refusal for a target taken by a file";
  EXPECT_NE(BoxText(box).find(WindowsPath(target)), std::string::npos) << BoxText(box);
  AnswerByKey(box, VK_RETURN);
  EXPECT_EQ(ReadFile(target), "the user's file");
  EXPECT_FALSE(wintest::RegistryKeyExists(HKEY_LOCAL_MACHINE, kEntryPath));
  EXPECT_FALSE(PlayerRunning());
  fs::remove(target);

  wintest::MoveMouse(window, kInstallPoint);
  wintest::PumpMessages(300ms);
  std::string shot = MELODECK_TEST_TMP_DIR "/setup_e2e_target.bmp";
  EXPECT_TRUE(wintest::SaveBitmap(wintest::CaptureScreen(window), shot)) << shot;

  wintest::Click(window, kInstallPoint);
  wintest::ProgramResult installed = setup.Wait(60s);
  ASSERT_FALSE(installed.timed_out);
  EXPECT_EQ(installed.exit_code, 0u);
  EXPECT_TRUE(fs::exists(target / "MELODECK.EXE"));
  EXPECT_TRUE(fs::exists(target / "uninstall.exe"));
  EXPECT_TRUE(fs::exists(target / "SKIN" / "DEFAULT" / "UI.TXT"));
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, kEntryPath, "DisplayName"), "Melodeck");
  const std::string uninstall_string = RegistryText(HKEY_LOCAL_MACHINE, kEntryPath, "UninstallString");
  EXPECT_EQ(uninstall_string, "\"" + target_text + "uninstall.exe\" /uninstall");
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, kEntryPath, "DisplayIcon"), target_text + "MELODECK.EXE,0");
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, kEntryPath, "InstallLocation"), target_text);

  // The player was started from the new folder (with /c); closed, and started
  // again on the demo playlist, it plays.
  ASSERT_TRUE(wintest::WaitUntil(PlayerRunning, 30s));
  CloseRunningPlayer();
  wintest::ClearCapture();
  // The player takes the rest of its command line as the file, blanks and all.
  wintest::RunningProgram demo_run("\"" + WindowsPath(target / "MELODECK.EXE") + "\" " +
                                       WindowsPath(target / "DEMO" / "DEMO.PLA"),
                                   WindowsPath(target));
  EXPECT_TRUE(wintest::WaitUntil(HeardMusic, 30s)) << "the demo song was not heard";
  CloseRunningPlayer();
  EXPECT_EQ(demo_run.Wait(20s).exit_code, 0u);

  // What the configuration window's System page adds: associations and a shortcut.
  const std::string player = WindowsPath(target / "MELODECK.EXE");
  SetRegistryText(HKEY_CLASSES_ROOT, "MELODECK.FILE", "", "MELODECK.FILE");
  SetRegistryText(HKEY_CLASSES_ROOT, "MELODECK.FILE\\DefaultIcon", "", target_text + "LIRA.ICO");
  SetRegistryText(HKEY_CLASSES_ROOT, "MELODECK.FILE\\Shell\\Open\\Command", "", "\"" + player + "\" %1");
  SetRegistryText(HKEY_CLASSES_ROOT, ".MP3", "", "MELODECK.FILE");
  SetRegistryText(HKEY_CLASSES_ROOT, ".PLA", "", "MELODECK.FILE");
  ASSERT_TRUE(MakeShortcut(desktop_ / "MELODECK.lnk", player));

  // The registered command, as the list of installed programs runs it.
  wintest::RunningProgram first(uninstall_string);
  box = WaitForBox(first.ProcessId());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(BoxText(box), uninstall::ConfirmationText(WindowsPath(target)));
  AnswerByKey(box, 'Y');
  EXPECT_EQ(first.Wait(20s).exit_code, 0u);
  HWND done = nullptr;
  ASSERT_TRUE(wintest::WaitUntil(
      [&] {
        done = wintest::FindTopWindow("#32770", "Melodeck");
        return done && IsWindowVisible(done);
      },
      60s));
  EXPECT_EQ(BoxText(done), uninstall::kCompletedText);
  AnswerByKey(done, VK_RETURN);

  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(wintest::RegistryKeyExists(HKEY_CURRENT_USER, "Software\\QVT\\MELODECK"));
  EXPECT_FALSE(wintest::RegistryKeyExists(HKEY_LOCAL_MACHINE, kEntryPath));
  EXPECT_FALSE(wintest::RegistryKeyExists(HKEY_CLASSES_ROOT, "MELODECK.FILE"));
  EXPECT_NE(RegistryText(HKEY_CLASSES_ROOT, ".MP3", ""), "MELODECK.FILE");
  EXPECT_NE(RegistryText(HKEY_CLASSES_ROOT, ".PLA", ""), "MELODECK.FILE");
  EXPECT_FALSE(fs::exists(desktop_ / "MELODECK.lnk"));
  DWORD type = 0;
  std::vector<uint8_t> pending;
  ASSERT_TRUE(wintest::ReadRegistryValue(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager",
                                         "PendingFileRenameOperations", &type, &pending));
  EXPECT_NE(uninstall::UpperCase(std::string(pending.begin(), pending.end())).find("\\MELODECK-UNINSTALL-"),
            std::string::npos);
  EXPECT_EQ(Snapshot(music_), music);
  EXPECT_FALSE(fs::exists(recorder_ran_)) << ReadFile(recorder_ran_);
}

}  // namespace
}  // namespace melodeck::setup
