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

// Exit codes are unsigned, so the -1 of a refused run reads back as 0xFFFFFFFF.
constexpr DWORD kRefused = static_cast<DWORD>(-1);
constexpr char kSettings[] = "Software\\QVT\\MELODECK";

// Builds a made-up installation in a scratch folder before each test: the real uninstall.exe with
// short text files for the player, skin and history, plus the registry entry and one setting. The
// cleanup members are constructed before SetUp writes its first value and destroyed after the test
// body, so they bracket the registry writes of the fixture.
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
    SetRegistryText(HKEY_LOCAL_MACHINE, kEntryPath, "InstallLocation", WindowsPath(installation_) + "\\");
    SetRegistryText(HKEY_CURRENT_USER, std::string(kSettings) + "\\PL", "SKIN0", "DEFAULT");
  }

  // A copy of uninstall.exe outside the installation, as the first pass makes,
  // with the first pass's marker naming `marked` (none when empty).
  std::string Runner(const fs::path& marked = {}) const {
    // The folder name has the form IsTemporaryFolder accepts, the prefix and then digits. It is
    // the same on each call, so a later call in one test replaces the copy.
    fs::path runner = root_ / "Temp" / "Melodeck-uninstall-1" / "uninstall.exe";
    fs::create_directories(runner.parent_path());
    fs::copy_file(MELODECK_UNINSTALL_EXE, runner, fs::copy_options::overwrite_existing);
    // Byte 0x3C sixteen times gives a name with "3c" repeated to 32 digits. MarkerText stores the
    // folder in capitals, ready for the comparison in the second pass. A call without `marked`
    // leaves a marker from an earlier call in place.
    if (!marked.empty())
      WriteFile(runner.parent_path() / MarkerFileName(std::string(16, '\x3C')), MarkerText(WindowsPath(marked)));
    return WindowsPath(runner);
  }

  // This is the user's own folder, outside root_, so a test that writes there has to clear it
  // afterwards.
  static fs::path AppData() {
    char app_data[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, app_data);
    return app_data;
  }

  // Runs a second pass that ends with the completed message, and answers it.
  void RemoveWithMarker(const fs::path& folder) {
    // The marker and the /D: argument name the same folder; without that match the run would be
    // refused.
    const std::string runner = Runner(folder);
    wintest::RunningProgram second(Quoted(runner) + " /D:" + Quoted(WindowsPath(folder)), WindowsPath(root_));
    // The wait is long because the box appears only after the files are gone.
    HWND box = WaitForBox(second.ProcessId(), 30s);
    // A failed ASSERT returns from this helper only; the calling test goes on to its own checks.
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(BoxText(box), kCompletedText);
    Answer(box, IDOK);
    EXPECT_EQ(second.Wait(10s).exit_code, 0u);
  }

  static std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

  // Temp, decoys and the other installation also go under here, so one Snapshot sees them
  // together.
  fs::path root_;
  fs::path installation_;
  wintest::ScopedRegistryCleanup settings_{"Software\\QVT"};
  wintest::ScopedRegistryCleanup entry_{kEntryPath, HKEY_LOCAL_MACHINE};
  wintest::ScopedRegistryCleanup file_class_{"MELODECK.FILE", HKEY_CLASSES_ROOT};
  wintest::ScopedRegistryCleanup user_file_class_{"Software\\Classes\\MELODECK.FILE"};
  wintest::ScopedRegistryCleanup user_mp3_{"Software\\Classes\\.MP3"};
  wintest::ScopedRegistryCleanup second_entry_{std::string(kEntryPath) + "-2", HKEY_LOCAL_MACHINE};
};

TEST_F(UninstallTest, NoKeepsEverything) {
  // No Runner is used here, so nothing is added below root_ and the two snapshots can be compared
  // unfiltered.
  auto before = Snapshot(root_);
  wintest::RunningProgram first(Quoted(WindowsPath(installation_ / "uninstall.exe")) + " /uninstall");
  HWND box = WaitForBox(first.ProcessId());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(BoxText(box), ConfirmationText(WindowsPath(installation_)));
  Answer(box, IDNO);
  // The cancel message follows the answer as a second box, so the wait starts afresh.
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
  // Made after the first snapshot, so its Temp folder has to be filtered out of the second. No
  // marker lies beside this copy.
  const std::string runner = Runner();
  // These folders are unquoted: everything after /D: up to the end of the line is read as the
  // folder, blanks included. The last entry is the root of the drive that holds the scratch
  // folder.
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
    // Nobody answers a box here, so a run that showed one would time out instead of ending with a
    // refusal.
    wintest::ProgramResult result = wintest::RunProgram(Quoted(runner) + " " + arguments, 20s,
                                                        WindowsPath(root_));
    EXPECT_FALSE(result.timed_out) << arguments;
    EXPECT_EQ(result.exit_code, kRefused) << arguments;
  }
  // Anything but the three forms does nothing at all.
  EXPECT_EQ(wintest::RunProgram(Quoted(runner) + " /uninstall now", 20s).exit_code, 0u);
  auto after = Snapshot(root_);
  // Drops each entry with "Temp" anywhere in its path, so files whose fate matters must not have
  // it in their names.
  after.erase(std::remove_if(after.begin(), after.end(), [](auto& f) { return f.first.find("Temp") != std::string::npos; }),
              after.end());
  EXPECT_EQ(after, before);
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, kEntryPath, "DisplayName"), "Melodeck");
  EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, std::string(kSettings) + "\\PL", "SKIN0"), "DEFAULT");
}

// A folder that looks like an installation (both programs) but holds the
// user's files is removed only on the first pass's word for exactly it, once.
TEST_F(UninstallTest, ADecoyFolderGoesOnlyWithTheMarkerNamingIt) {
  fs::path decoy = root_ / "My Documents";
  WriteFile(decoy / "MELODECK.EXE", "looks like ours");
  WriteFile(decoy / "uninstall.exe", "looks like ours");
  WriteFile(decoy / "Thesis.doc", "three years of work");
  SetRegistryText(HKEY_CURRENT_USER, std::string(kSettings) + "\\PL", "SKIN0", "DEFAULT");
  auto outside_temp = [this] {
    auto files = Snapshot(root_);
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](auto& f) { return f.first.find("Temp") != std::string::npos; }),
                files.end());
    return files;
  };
  const auto before = outside_temp();
  const std::string decoy_argument = " /D:" + Quoted(WindowsPath(decoy));
  // No marker, a marker for another folder, and one for a subfolder. The subfolder is never
  // created; a marker is only text.
  for (const fs::path& marked : {fs::path(), installation_, decoy / "Sub"}) {
    SCOPED_TRACE(marked.string());
    wintest::ProgramResult result = wintest::RunProgram(Quoted(Runner(marked)) + decoy_argument, 20s, WindowsPath(root_));
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, kRefused);
    // Each round starts without the last round's copy and marker.
    fs::remove_all(root_ / "Temp");
  }
  EXPECT_EQ(outside_temp(), before);
  EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, std::string(kSettings) + "\\PL", "SKIN0"), "DEFAULT");

  // The marker the first pass wrote for this installation is taken by one run only.
  RemoveWithMarker(installation_);
  EXPECT_FALSE(fs::exists(installation_));
  // The folder is still there, since the iterator would throw on a missing one, but its marker is
  // gone: the same command given again would find nothing naming its folder.
  for (auto& file : fs::directory_iterator(root_ / "Temp" / "Melodeck-uninstall-1"))
    EXPECT_NE(file.path().extension(), ".marker") << file.path();
}

// Settings, history and the class are shared: while another registered
// installation remains, they stay with it.
TEST_F(UninstallTest, AnotherInstallationKeepsWhatItShares) {
  fs::path other = root_ / "Second Place" / "Melodeck";
  WriteFile(other / "MELODECK.EXE", "player");
  WriteFile(other / "uninstall.exe", "uninstall");
  const std::string second_entry = std::string(kEntryPath) + "-2";
  SetRegistryText(HKEY_LOCAL_MACHINE, second_entry, "DisplayName", "Melodeck (other)");
  SetRegistryText(HKEY_LOCAL_MACHINE, second_entry, "InstallLocation", WindowsPath(other) + "\\");
  // The class points at the other player, so removing it would break that installation's
  // associations.
  const std::string other_command = Quoted(WindowsPath(other / "MELODECK.EXE")) + " \"%1\"";
  SetRegistryText(HKEY_CURRENT_USER, "Software\\Classes\\MELODECK.FILE\\Shell\\Open\\Command", "", other_command);
  SetRegistryText(HKEY_CURRENT_USER, "Software\\Classes\\.MP3", "", "MELODECK.FILE");
  WriteFile(AppData() / "Melodeck" / "HISTORY.PLA", "history");

  RemoveWithMarker(installation_);
  EXPECT_FALSE(fs::exists(installation_));
  // Only the entry of the removed copy goes; the one with "-2" stays, and with it the settings,
  // class, association and history.
  EXPECT_FALSE(wintest::RegistryKeyExists(HKEY_LOCAL_MACHINE, kEntryPath));
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, second_entry, "DisplayName"), "Melodeck (other)");
  EXPECT_TRUE(fs::exists(other / "MELODECK.EXE"));
  EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, std::string(kSettings) + "\\PL", "SKIN0"), "DEFAULT");
  EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, "Software\\Classes\\MELODECK.FILE\\Shell\\Open\\Command", ""),
            other_command);
  EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, "Software\\Classes\\.MP3", ""), "MELODECK.FILE");
  EXPECT_TRUE(fs::exists(AppData() / "Melodeck" / "HISTORY.PLA"));
  fs::remove_all(AppData() / "Melodeck");
}

TEST_F(UninstallTest, SecondPassRemovesTheProductAndLeavesOtherClasses) {
  // These keys are written by this test alone, so their cleanups live in its body and run when it
  // ends.
  wintest::ScopedRegistryCleanup mp3(".MP3", HKEY_CLASSES_ROOT);
  wintest::ScopedRegistryCleanup wav(".WAV", HKEY_CLASSES_ROOT);
  wintest::ScopedRegistryCleanup pla(".PLA", HKEY_CLASSES_ROOT);
  SetRegistryText(HKEY_CLASSES_ROOT, "MELODECK.FILE", "", "MELODECK.FILE");
  SetRegistryText(HKEY_CLASSES_ROOT, "MELODECK.FILE\\DefaultIcon", "", WindowsPath(installation_ / "LIRA.ICO"));
  SetRegistryText(HKEY_CLASSES_ROOT, "MELODECK.FILE\\Shell\\Open\\Command", "",
                  Quoted(WindowsPath(installation_ / "MELODECK.EXE")) + " \"%1\"");
  // The .MP3 key under HKEY_CLASSES_ROOT belongs to another program and has to come through
  // unchanged.
  SetRegistryText(HKEY_CLASSES_ROOT, ".MP3", "", "OtherPlayer.File");
  // The user's own association, made over another program's: that program's comes back.
  const std::string user_classes = "Software\\Classes\\";
  SetRegistryText(HKEY_CURRENT_USER, user_classes + "MELODECK.FILE\\Shell\\Open\\Command", "",
                  Quoted(WindowsPath(installation_ / "MELODECK.EXE")) + " \"%1\"");
  SetRegistryText(HKEY_CURRENT_USER, user_classes + ".MP3", "", "MELODECK.FILE");
  // Melodeck.Backup holds the class the extension had before. Removal puts "OtherPlayer.mp3" back
  // as the default value and deletes the backup.
  SetRegistryText(HKEY_CURRENT_USER, user_classes + ".MP3", "Melodeck.Backup", "OtherPlayer.mp3");
  // In OpenWithProgids the value's name carries the class and its data is empty, so only the value
  // of our name may go.
  SetRegistryText(HKEY_CURRENT_USER, user_classes + ".MP3\\OpenWithProgids", "MELODECK.FILE", "");
  SetRegistryText(HKEY_CURRENT_USER, user_classes + ".MP3\\OpenWithProgids", "OtherPlayer.mp3", "");
  // Holds nothing but our class, so the key goes whole. .PLA also has a content type, so it loses
  // only its default value.
  SetRegistryText(HKEY_CLASSES_ROOT, ".WAV", "", "MELODECK.FILE");
  SetRegistryText(HKEY_CLASSES_ROOT, ".PLA", "", "MELODECK.FILE");
  SetRegistryText(HKEY_CLASSES_ROOT, ".PLA", "Content Type", "audio/x-pla");
  SetRegistryText(HKEY_CURRENT_USER, "Software\\QVT\\OTHER", "Kept", "yes");
  char app_data[MAX_PATH] = {};
  ASSERT_TRUE(SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, app_data)));
  WriteFile(fs::path(app_data) / "Melodeck" / "HISTORY.PLA", "history");
  // Both files share a folder, but only the history is the product's, so the folder can't be
  // removed as a whole.
  WriteFile(fs::path(app_data) / "Melodeck" / "Road Trip.PLA", "the user's own playlist");

  const std::string runner = Runner(installation_);
  // Lower case works the same: the command line is upper-cased first.
  std::string lower = WindowsPath(installation_);
  // tolower needs a value in the range of unsigned char; a negative char would be undefined
  // behaviour.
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
  // RegistryText gives "<missing>" for an absent value, while an empty one, as in OpenWithProgids
  // below, gives an empty string.
  EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, ".PLA", ""), "<missing>");
  EXPECT_EQ(RegistryText(HKEY_CLASSES_ROOT, ".PLA", "Content Type"), "audio/x-pla");
  EXPECT_FALSE(fs::exists(fs::path(app_data) / "Melodeck" / "HISTORY.PLA"));
  EXPECT_EQ(ReadFile(fs::path(app_data) / "Melodeck" / "Road Trip.PLA"), "the user's own playlist");
  fs::remove_all(fs::path(app_data) / "Melodeck");
  EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, user_classes + ".MP3", ""), "OtherPlayer.mp3");
  EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, user_classes + ".MP3", "Melodeck.Backup"), "<missing>");
  EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, user_classes + ".MP3\\OpenWithProgids", "MELODECK.FILE"), "<missing>");
  EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, user_classes + ".MP3\\OpenWithProgids", "OtherPlayer.mp3"), "");
  EXPECT_FALSE(wintest::RegistryKeyExists(HKEY_CURRENT_USER, user_classes + "MELODECK.FILE"));

  // The copy that ran, and its folder, go at the next restart.
  DWORD type = 0;
  std::vector<uint8_t> pending;
  ASSERT_TRUE(wintest::ReadRegistryValue(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager",
                                         "PendingFileRenameOperations", &type, &pending));
  // The value is a run of null-terminated strings. Building from both iterators keeps the nulls,
  // so the search reaches past the first entry.
  std::string listed(pending.begin(), pending.end());
  // Case is folded on both sides, and a substring search allows for whatever prefix the path
  // carries.
  std::string upper_runner = UpperCase(runner);
  EXPECT_NE(UpperCase(listed).find(upper_runner), std::string::npos) << runner;
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\QVT\\OTHER");
}

TEST_F(UninstallTest, ARunningPlayerBlocksRemovalUntilItCloses) {
  auto before = Snapshot(root_);
  // The running player's single-instance mutex.
  HANDLE player = CreateMutexA(nullptr, FALSE, InstanceMutexName(kPlayerFileTitle).c_str());
  // The mutex alone makes the second pass see a running player; no player process is started.
  ASSERT_NE(player, nullptr);
  const std::string runner = Runner(installation_);
  wintest::RunningProgram second(Quoted(runner) + " /D:" + WindowsPath(installation_), WindowsPath(root_));
  HWND box = WaitForBox(second.ProcessId());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(BoxText(box), installation::kPlayerRunningText);
  // Cancel gives up the removal and, like No in the first pass, ends with the cancel message and
  // exit code 0.
  Answer(box, IDCANCEL);
  box = WaitForBox(second.ProcessId());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(BoxText(box), kCanceledText);
  Answer(box, IDOK);
  EXPECT_EQ(second.Wait(10s).exit_code, 0u);
  // Held until the second pass has ended; the named mutex goes away with its last handle.
  CloseHandle(player);

  auto after = Snapshot(root_);
  after.erase(std::remove_if(after.begin(), after.end(), [](auto& f) { return f.first.find("Temp") != std::string::npos; }),
              after.end());
  EXPECT_EQ(after, before);
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, kEntryPath, "DisplayName"), "Melodeck");
  EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, std::string(kSettings) + "\\PL", "SKIN0"), "DEFAULT");
}

// A script removes the installation with no window at all; the copy outside
// the folder finishes the work once the first pass has ended.
TEST_F(UninstallTest, SilentRemovalAsksNothing) {
  wintest::ProgramResult result =
      wintest::RunProgram(Quoted(WindowsPath(installation_ / "uninstall.exe")) + " /uninstall /S", 60s, WindowsPath(root_));
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0u);
  // The first pass ending doesn't mean the folder is gone, so the result is polled. Folder and
  // registry entry are awaited together because either may go before the other.
  EXPECT_TRUE(wintest::WaitUntil(
      [&] { return !fs::exists(installation_) && !wintest::RegistryKeyExists(HKEY_LOCAL_MACHINE, kEntryPath); }, 30s));
  EXPECT_FALSE(wintest::RegistryKeyExists(HKEY_CURRENT_USER, kSettings));
}

}  // namespace
}  // namespace melodeck::uninstall
