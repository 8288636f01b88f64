// uninstall.exe on scratch installations: what each pass removes, what it
// leaves, and what it refuses.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "setup/installation.h"
#include "setup/tests/installer_testing.h"
#include "shell/instance_mutex.h"
#include "testing/wintest.h"
#include "uninstall/uninstall_logic.h"

namespace melodeck::uninstall {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace installer_testing;

constexpr DWORD kRefused = static_cast<DWORD>(-1);
constexpr char kSettings[] = "Software\\QVT\\MELODECK";

class UninstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = wintest::ScratchDirectory(std::string("uninstall_") +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    installation_ = root_ / "Install Dir" / "Melodeck";
    fs::create_directories(installation_ / "SKIN" / "DEFAULT");
    fs::copy_file(MELODECK_UNINSTALL_EXE, installation_ / "uninstall.exe");
    WriteFile(installation_ / "MELODECK.EXE", "player");
    WriteFile(installation_ / "SKIN" / "DEFAULT" / "UI.TXT", "skin");
    WriteFile(installation_ / "HISTORY.PLA", "history");
    SetRegistryText(HKEY_LOCAL_MACHINE, kEntryPath, "DisplayName", "Melodeck");
    SetRegistryText(HKEY_CURRENT_USER, std::string(kSettings) + "\\PL", "SKIN0", "DEFAULT");
  }

  // A copy of uninstall.exe outside the installation, as the first pass makes.
  std::string Runner() const {
    fs::path runner = root_ / "Temp" / "Melodeck-uninstall-1" / "uninstall.exe";
    fs::create_directories(runner.parent_path());
    fs::copy_file(MELODECK_UNINSTALL_EXE, runner, fs::copy_options::overwrite_existing);
    return WindowsPath(runner);
  }

  static std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

  fs::path root_;
  fs::path installation_;
  wintest::ScopedRegistryCleanup settings_{"Software\\QVT"};
  wintest::ScopedRegistryCleanup entry_{kEntryPath, HKEY_LOCAL_MACHINE};
  wintest::ScopedRegistryCleanup file_class_{"MELODECK.FILE", HKEY_CLASSES_ROOT};
};

TEST_F(UninstallTest, NoKeepsEverything) {
  auto before = Snapshot(root_);
  wintest::RunningProgram first(Quoted(WindowsPath(installation_ / "uninstall.exe")) + " /uninstall");
  HWND box = WaitForBox(first.ProcessId());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(BoxText(box), ConfirmationText(WindowsPath(installation_)));
  Answer(box, IDNO);
  box = WaitForBox(first.ProcessId());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(BoxText(box), kCanceledText);
  Answer(box, IDOK);
  wintest::ProgramResult result = first.Wait(10s);
  EXPECT_EQ(result.exit_code, 0u);
  EXPECT_EQ(Snapshot(root_), before);
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, kEntryPath, "DisplayName"), "Melodeck");
  EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, std::string(kSettings) + "\\PL", "SKIN0"), "DEFAULT");
}

TEST_F(UninstallTest, FoldersThatAreNotAnInstallationAreRefusedUntouched) {
  fs::path music = root_ / "My Music";
  WriteFile(music / "song.mp3", "song");
  WriteFile(music / "uninstall.exe", "not ours");  // but no player beside it
  auto before = Snapshot(root_);
  const std::string runner = Runner();
  const std::string refused[] = {
      "/D:" + WindowsPath(music),
      "/D:" + WindowsPath(installation_) + "\\*",
      "/D:" + WindowsPath(installation_ / "SKIN") + "\\..",
      "/D:" + WindowsPath(root_ / "Install Dir" / "*"),
      "/D:Install Dir\\Melodeck",
      "/D:",
      "/D:" + WindowsPath(root_.root_path()),
  };
  for (const std::string& arguments : refused) {
    wintest::ProgramResult result = wintest::RunProgram(Quoted(runner) + " " + arguments, 20s,
                                                        WindowsPath(root_));
    EXPECT_FALSE(result.timed_out) << arguments;
    EXPECT_EQ(result.exit_code, kRefused) << arguments;
  }
  // Anything but the three forms does nothing at all.
  EXPECT_EQ(wintest::RunProgram(Quoted(runner) + " /uninstall now", 20s).exit_code, 0u);
  auto after = Snapshot(root_);
  after.erase(std::remove_if(after.begin(), after.end(), [](auto& f) { return f.first.find("Temp") != std::string::npos; }),
              after.end());
  EXPECT_EQ(after, before);
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, kEntryPath, "DisplayName"), "Melodeck");
  EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, std::string(kSettings) + "\\PL", "SKIN0"), "DEFAULT");
}

TEST_F(UninstallTest, SecondPassRemovesTheProductAndLeavesOtherClasses) {
  wintest::ScopedRegistryCleanup mp3(".MP3", HKEY_CLASSES_ROOT);
  wintest::ScopedRegistryCleanup wav(".WAV", HKEY_CLASSES_ROOT);
  wintest::ScopedRegistryCleanup pla(".PLA", HKEY_CLASSES_ROOT);
  SetRegistryText(HKEY_CLASSES_ROOT, "MELODECK.FILE", "", "MELODECK.FILE");
  SetRegistryText(HKEY_CLASSES_ROOT, "MELODECK.FILE\\DefaultIcon", "", WindowsPath(installation_ / "LIRA.ICO"));
  SetRegistryText(HKEY_CLASSES_ROOT, "MELODECK.FILE\\Shell\\Open\\Command", "",
                  Quoted(WindowsPath(installation_ / "MELODECK.EXE")) + " \"%1\"");
  SetRegistryText(HKEY_CLASSES_ROOT, ".MP3", "", "OtherPlayer.File");
  SetRegistryText(HKEY_CLASSES_ROOT, ".WAV", "", "MELODECK.FILE");
  SetRegistryText(HKEY_CLASSES_ROOT, ".PLA", "", "MELODECK.FILE");
  SetRegistryText(HKEY_CLASSES_ROOT, ".PLA", "Content Type", "audio/x-pla");
  SetRegistryText(HKEY_CURRENT_USER, "Software\\QVT\\OTHER", "Kept", "yes");
  char app_data[MAX_PATH] = {};
  ASSERT_TRUE(SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, app_data)));
  WriteFile(fs::path(app_data) / "Melodeck" / "HISTORY.PLA", "history");

  const std::string runner = Runner();
  // Lower case works the same: the command line is upper-cased first.
  std::string lower = WindowsPath(installation_);
  for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  wintest::RunningProgram second(Quoted(runner) + " /d:\"" + lower + "\"", WindowsPath(root_));
  HWND box = WaitForBox(second.ProcessId(), 30s);
  ASSERT_NE(box, nullptr);
  // Shown once the work is done.
  EXPECT_FALSE(fs::exists(installation_));
  EXPECT_EQ(BoxText(box), kCompletedText);
  Answer(box, IDOK);
  EXPECT_EQ(second.Wait(10s).exit_code, 0u);

  EXPECT_TRUE(fs::exists(root_ / "Install Dir"));
  EXPECT_FALSE(wintest::RegistryKeyExists(HKEY_CURRENT_USER, kSettings));
  EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, "Software\\QVT\\OTHER", "Kept"), "yes");
  EXPECT_FALSE(wintest::RegistryKeyExists(HKEY_LOCAL_MACHINE, kEntryPath));
  EXPECT_FALSE(wintest::RegistryKeyExists(HKEY_CLASSES_ROOT, "MELODECK.FILE"));
  EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, ".MP3", ""), "OtherPlayer.File");
  EXPECT_FALSE(wintest::RegistryKeyExists(HKEY_CLASSES_ROOT, ".WAV"));
  EXPECT_TRUE(wintest::RegistryKeyExists(HKEY_CLASSES_ROOT, ".PLA"));
  EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, ".PLA", ""), "<missing>");
  EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, ".PLA", "Content Type"), "audio/x-pla");
  EXPECT_FALSE(fs::exists(fs::path(app_data) / "Melodeck"));

  // The copy that ran, and its folder, go at the next restart.
  DWORD type = 0;
  std::vector<uint8_t> pending;
  ASSERT_TRUE(wintest::ReadRegistryValue(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager",
                                         "PendingFileRenameOperations", &type, &pending));
  std::string listed(pending.begin(), pending.end());
  std::string upper_runner = UpperCase(runner);
  EXPECT_NE(UpperCase(listed).find(upper_runner), std::string::npos) << runner;
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\QVT\\OTHER");
}

TEST_F(UninstallTest, ARunningPlayerBlocksRemovalUntilItCloses) {
  auto before = Snapshot(root_);
  // The running player's single-instance mutex.
  HANDLE player = CreateMutexA(nullptr, FALSE, InstanceMutexName(kPlayerFileTitle).c_str());
  ASSERT_NE(player, nullptr);
  const std::string runner = Runner();
  wintest::RunningProgram second(Quoted(runner) + " /D:" + WindowsPath(installation_), WindowsPath(root_));
  HWND box = WaitForBox(second.ProcessId());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(BoxText(box), installation::kPlayerRunningText);
  Answer(box, IDCANCEL);
  box = WaitForBox(second.ProcessId());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(BoxText(box), kCanceledText);
  Answer(box, IDOK);
  EXPECT_EQ(second.Wait(10s).exit_code, 0u);
  CloseHandle(player);

  auto after = Snapshot(root_);
  after.erase(std::remove_if(after.begin(), after.end(), [](auto& f) { return f.first.find("Temp") != std::string::npos; }),
              after.end());
  EXPECT_EQ(after, before);
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, kEntryPath, "DisplayName"), "Melodeck");
  EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, std::string(kSettings) + "\\PL", "SKIN0"), "DEFAULT");
}

}  // namespace
}  // namespace melodeck::uninstall
