// A scripted install and removal on a machine that already holds the user's
// things: their files, another program's .mp3 association, another key of the
// vendor, a MELODECK.lnk of another program. The player associates .mp3 from
// its System page and plays a song started through that association; after the
// silent uninstall the registry (as `reg export` writes it) and the user's
// folders are exactly as they were before the install.
#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "setup/tests/installer_testing.h"
#include "shell/tests/player_fixture.h"
#include "testing/wintest.h"
#include "uninstall/uninstall_logic.h"

namespace melodeck::setup {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace installer_testing;

const std::string kUserClasses = "Software\\Classes\\";
const char* const kOtherPlayerCommand = "\"C:\\windows\\notepad.exe\" \"%1\"";

fs::path ShellPath(int csidl) {
  char path[MAX_PATH] = {};
  SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

bool MakeShortcut(const fs::path& link, const std::string& target) {
  IShellLinkA* shell_link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&shell_link))))
    return false;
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

bool HeardMusic() {
  std::vector<int16_t> samples = wintest::ReadCapturedSamples();
  size_t loud = 0;
  for (int16_t s : samples)
    if (s > 1000 || s < -1000) ++loud;
  return loud > 44100;
}

bool ProgramRuns(const char* file_name) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return true;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  bool found = false;
  for (BOOL more = Process32First(snapshot, &entry); more && !found; more = Process32Next(snapshot, &entry))
    found = lstrcmpiA(entry.szExeFile, file_name) == 0;
  CloseHandle(snapshot);
  return found;
}

// A class key's default as HKEY_CLASSES_ROOT shows it to the user: their own
// classes first, then the machine's. (Wine's HKEY_CLASSES_ROOT holds the
// machine's only, so its shell finds no per-user association.)
std::string ClassDefault(const std::string& key) {
  std::string text = RegistryText(HKEY_CURRENT_USER, kUserClasses + key, "");
  return text != "<missing>" ? text : RegistryText(HKEY_LOCAL_MACHINE, kUserClasses + key, "");
}

// The command the shell runs to open a file: its extension's class, that
// class's open command, the file put in for %1.
std::string OpenCommandFor(const std::string& file) {
  const std::string extension = file.substr(file.find_last_of('.'));
  const std::string file_class = ClassDefault(extension);
  if (file_class == "<missing>") return {};
  std::string command = ClassDefault(file_class + "\\Shell\\Open\\Command");
  const size_t placeholder = command.find("%1");
  if (command == "<missing>" || placeholder == std::string::npos) return {};
  return command.replace(placeholder, 2, file);
}

// Wine's own keys: the system parameters a program changes for the session
// only (Windows holds them in memory) and the sound devices it finds on first
// use. They come and go with any program, and Windows has none of them.
bool IsWinesOwnState(const std::string& section) {
  return section == "[HKEY_CURRENT_USER\\Software\\Wine]" ||
         section.rfind("[HKEY_CURRENT_USER\\Software\\Wine\\", 0) == 0;
}

// A registry tree as `reg export` writes it: one entry per key and per value
// (continued lines joined), so two exports compare entry by entry.
std::set<std::string> ExportedEntries(const std::string& key, const fs::path& file) {
  std::error_code ignored;
  fs::remove(file, ignored);
  wintest::ProgramResult result =
      wintest::RunProgram("reg.exe export \"" + key + "\" \"" + WindowsPath(file) + "\" /y", 60s);
  std::set<std::string> entries;
  if (!result.started || result.timed_out || result.exit_code != 0) return entries;  // no such key
  const std::string bytes = ReadFile(file);
  std::wstring wide(bytes.size() / 2, L'\0');
  std::memcpy(wide.data(), bytes.data(), wide.size() * 2);
  if (!wide.empty() && wide[0] == 0xFEFF) wide.erase(0, 1);
  std::string text(wide.size() * 3 + 1, '\0');
  text.resize(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                                      text.data(), static_cast<int>(text.size()), nullptr,
                                                      nullptr)));
  std::string section;
  std::string pending;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!pending.empty()) {
      line.erase(0, line.find_first_not_of(' '));
      line = pending + line;
      pending.clear();
    }
    if (!line.empty() && line.back() == '\\' && line.front() != '[') {
      line.pop_back();
      pending = line;
      continue;
    }
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
      section = line;
      if (!IsWinesOwnState(section)) entries.insert(section);
    } else if (!line.empty() && (line.front() == '"' || line.front() == '@') && !IsWinesOwnState(section)) {
      entries.insert(section + " " + line);
    }
  }
  return entries;
}

// Every folder and file below the roots, files with their size and time of
// the last write; the temporary copies of uninstall, which Windows deletes at
// the next restart, aside.
std::set<std::string> Listing(const std::vector<fs::path>& roots) {
  std::set<std::string> listing;
  for (const fs::path& root : roots) {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      const std::string name = it->path().filename().string();
      // The Wine session links the desktop to its own home, whose dot files
      // (sound and window-manager settings) are the session's, not the user's.
      if (uninstall::UpperCase(name).rfind("MELODECK-UNINSTALL-", 0) == 0 || name.rfind('.', 0) == 0) {
        it.disable_recursion_pending();
        continue;
      }
      std::string line = WindowsPath(it->path());
      if (it->is_regular_file()) {
        std::error_code ignored;
        line += " " + std::to_string(it->file_size(ignored)) + " " +
                std::to_string(it->last_write_time(ignored).time_since_epoch().count());
      }
      listing.insert(line);
    }
  }
  return listing;
}

// What is only in one of two sets, each line marked with where it is.
std::string Differences(const std::set<std::string>& before, const std::set<std::string>& after) {
  std::string text;
  for (const std::string& line : before)
    if (!after.count(line)) text += "  gone:  " + line + "\n";
  for (const std::string& line : after)
    if (!before.count(line)) text += "  added: " + line + "\n";
  return text;
}

// The top-level window of a process that holds a button with this text.
HWND ButtonOfProcess(DWORD process_id, const std::string& text) {
  struct Search {
    DWORD process_id;
    std::string text;
    HWND found = nullptr;
  } search{process_id, text};
  EnumWindows(
      [](HWND top, LPARAM param) {
        auto* s = reinterpret_cast<Search*>(param);
        DWORD owner = 0;
        GetWindowThreadProcessId(top, &owner);
        if (owner != s->process_id || !IsWindowVisible(top)) return TRUE;
        EnumChildWindows(
            top,
            [](HWND child, LPARAM inner) {
              auto* wanted = reinterpret_cast<Search*>(inner);
              if (wintest::WindowClass(child) != "Button" || wintest::WindowText(child) != wanted->text) return TRUE;
              wanted->found = child;
              return FALSE;
            },
            param);
        return s->found ? FALSE : TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

class ScriptedInstallE2eTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  static void TearDownTestSuite() { CoUninitialize(); }

  void SetUp() override {
    desktop_ = ShellPath(CSIDL_DESKTOPDIRECTORY);
    app_data_ = ShellPath(CSIDL_APPDATA);
    start_menu_ = ShellPath(CSIDL_STARTMENU);
    ASSERT_FALSE(desktop_.empty());
    ASSERT_FALSE(app_data_.empty());
    apps_ = desktop_ / "Scripted Apps Folder";
    target_ = apps_ / "Melodeck";
    song_ = apps_ / "My Music" / "first light.mp3";
    RemovePlanted();
    // Windows always has it; a new Wine prefix may not yet.
    fs::create_directories(start_menu_);

    // The user's things, all of which must outlast the installation.
    fs::create_directories(song_.parent_path());
    fs::copy_file(fs::path(MELODECK_DISTRIBUTION_DIR) / "Data" / "DEMO" / "01-first-light.mp3", song_);
    WriteFile(apps_ / "notes.txt", "the user's notes");
    WriteFile(app_data_ / "Melodeck" / "Mine.PLA", "VERSION 10\r\nADD " + WindowsPath(song_) + "\r\n");
    SetRegistryText(HKEY_CURRENT_USER, kUserClasses + ".mp3", "", "OtherPlayer.mp3");
    SetRegistryText(HKEY_CURRENT_USER, kUserClasses + ".mp3", "Content Type", "audio/mpeg");
    wintest::WriteRegistryValue(HKEY_CURRENT_USER, kUserClasses + ".mp3\\OpenWithProgids", "OtherPlayer.mp3",
                                REG_NONE, nullptr, 0);
    SetRegistryText(HKEY_CURRENT_USER, kUserClasses + "OtherPlayer.mp3\\shell\\open\\command", "",
                    kOtherPlayerCommand);
    SetRegistryText(HKEY_CURRENT_USER, "Software\\QVT\\OTHER", "Setting", "kept");
    ASSERT_TRUE(MakeShortcut(desktop_ / "MELODECK.lnk", "C:\\windows\\notepad.exe"));
    // Where the player's path cut at its first blank would lead.
    fs::copy_file(MELODECK_RECORDER_EXE, desktop_ / "Scripted.exe", fs::copy_options::overwrite_existing);
  }

  void TearDown() override { RemovePlanted(); }

  void RemovePlanted() {
    std::error_code ignored;
    fs::remove_all(apps_, ignored);
    fs::remove_all(app_data_ / "Melodeck", ignored);
    for (const fs::path& file : {desktop_ / "MELODECK.lnk", start_menu_ / "MELODECK.lnk", desktop_ / "Scripted.exe",
                                 desktop_ / "Scripted.exe.ran"})
      fs::remove(file, ignored);
    for (const char* key : {".mp3", ".mp2", ".m3u", "OtherPlayer.mp3", "MELODECK.FILE"}) {
      RegDeleteTreeA(HKEY_CURRENT_USER, (kUserClasses + key).c_str());
      RegDeleteKeyA(HKEY_CURRENT_USER, (kUserClasses + key).c_str());
    }
    HKEY registered = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\RegisteredApplications", 0, KEY_SET_VALUE | KEY_QUERY_VALUE,
                      &registered) == ERROR_SUCCESS) {
      RegDeleteValueA(registered, "Melodeck");
      DWORD subkeys = 0;
      DWORD values = 0;
      RegQueryInfoKeyA(registered, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                       nullptr, nullptr);
      RegCloseKey(registered);
      // As on a machine where no program has registered itself per user yet.
      if (subkeys == 0 && values == 0) RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\RegisteredApplications");
    }
  }

  std::map<std::string, std::set<std::string>> ExportRegistry(const std::string& when) const {
    std::map<std::string, std::set<std::string>> exports;
    int number = 0;
    for (const char* key : {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE\\Software\\Classes",
                            "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
                            "HKEY_LOCAL_MACHINE\\Software\\RegisteredApplications",
                            "HKEY_LOCAL_MACHINE\\Software\\QVT"}) {
      exports[key] = ExportedEntries(
          key, fs::path(MELODECK_TEST_TMP_DIR) / ("scripted_install_" + when + std::to_string(++number) + ".reg"));
    }
    return exports;
  }

  std::set<std::string> ListUserFolders() const {
    return Listing({ShellPath(CSIDL_PROFILE), desktop_, app_data_, start_menu_});
  }

  // The player's main form, closed as its close button does.
  static void ClosePlayer(wintest::RunningProgram* program, DWORD process_id) {
    HWND form = wintest::FindTopWindow("TFormMain", "", process_id);
    ASSERT_NE(form, nullptr);
    PostMessageA(form, WM_CLOSE, 0, 0);
    EXPECT_FALSE(program->Wait(20s).timed_out);
  }

  // Clicks a button of the player's Configuration window and confirms "Are you sure?".
  static void ClickAndConfirm(DWORD process_id, const std::string& button_text) {
    HWND button = nullptr;
    ASSERT_TRUE(wintest::WaitUntil([&] { return (button = ButtonOfProcess(process_id, button_text)) != nullptr; }, 30s))
        << button_text;
    RECT r{};
    GetClientRect(button, &r);
    wintest::Click(button, POINT{r.right / 2, r.bottom / 2});
    HWND box = e2e::WaitForMessageBox(process_id, "Melodeck");
    ASSERT_NE(box, nullptr) << button_text;
    EXPECT_EQ(BoxText(box), "Are you sure?");
    Answer(box, IDOK);
  }

  fs::path desktop_;
  fs::path app_data_;
  fs::path start_menu_;
  fs::path apps_;
  fs::path target_;
  fs::path song_;
  wintest::ScopedRegistryCleanup settings_{"Software\\QVT"};
  wintest::ScopedRegistryCleanup entry_{kEntryPath, HKEY_LOCAL_MACHINE};
};

TEST_F(ScriptedInstallE2eTest, InstallPlayByAssociationUninstallLeavesEverythingElseAsItWas) {
  const auto registry_before = ExportRegistry("before");
  const auto files_before = ListUserFolders();
  ASSERT_TRUE(registry_before.at("HKEY_CURRENT_USER").count("[HKEY_CURRENT_USER\\Software\\QVT\\OTHER]"));
  for (const fs::path& planted : {apps_ / "notes.txt", app_data_ / "Melodeck" / "Mine.PLA", desktop_ / "MELODECK.lnk"}) {
    const std::string name = WindowsPath(planted) + " ";
    ASSERT_TRUE(std::any_of(files_before.begin(), files_before.end(),
                            [&](const std::string& line) { return line.rfind(name, 0) == 0; }))
        << name;
  }

  // Silent install into <folder with blanks>\Melodeck.
  const std::string setup = "\"" + WindowsPath(fs::path(MELODECK_DISTRIBUTION_DIR) / "setup.exe") + "\"";
  wintest::ProgramResult installed = wintest::RunProgram(setup + " /S /D=" + WindowsPath(apps_), 60s);
  ASSERT_FALSE(installed.timed_out);
  ASSERT_EQ(installed.exit_code, 0u);
  const std::string target_text = WindowsPath(target_) + "\\";
  ASSERT_TRUE(fs::exists(target_ / "MELODECK.EXE"));
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, kEntryPath, "InstallLocation"), target_text);
  const std::string uninstall_string = RegistryText(HKEY_LOCAL_MACHINE, kEntryPath, "UninstallString");
  EXPECT_EQ(uninstall_string, "\"" + target_text + "uninstall.exe\" /uninstall");
  EXPECT_FALSE(ProgramRuns("MELODECK.EXE")) << "a silent install starts no player";
  // The program folder cannot take the history (a folder stands in the
  // file's way), so the player keeps it in %APPDATA%\Melodeck beside the
  // user's playlist.
  fs::create_directories(target_ / "HISTORY.PLA");

  // Started as setup's window starts it; .mp3 associated and a start-menu
  // shortcut made from the System page.
  const std::string player = WindowsPath(target_ / "MELODECK.EXE");
  {
    wintest::RunningProgram configuring("\"" + player + "\" /c", target_text);
    ASSERT_TRUE(configuring.Started());
    ClickAndConfirm(configuring.ProcessId(), "MP3, MP2, M3U");
    ASSERT_TRUE(wintest::WaitUntil(
        [] { return RegistryText(HKEY_CURRENT_USER, kUserClasses + ".mp3", "") == "MELODECK.FILE"; }, 10s));
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kUserClasses + ".mp3", "Melodeck.Backup"), "OtherPlayer.mp3");
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kUserClasses + "MELODECK.FILE\\Shell\\Open\\Command", ""),
              "\"" + player + "\" \"%1\"");
    ClickAndConfirm(configuring.ProcessId(), "On Start Menu");
    EXPECT_TRUE(wintest::WaitUntil([&] { return fs::exists(start_menu_ / "MELODECK.lnk"); }, 10s));
    ClosePlayer(&configuring, configuring.ProcessId());
  }
  EXPECT_FALSE(wintest::RegistryKeyExists(HKEY_LOCAL_MACHINE, kUserClasses + "MELODECK.FILE"));

  // The song opened as the shell opens a file: by its association.
  wintest::ClearCapture();
  const std::string song = WindowsPath(song_);
  const std::string open_command = OpenCommandFor(song);
  ASSERT_FALSE(open_command.empty());
  wintest::RunningProgram playing_by_association(open_command);
  ASSERT_TRUE(playing_by_association.Started()) << open_command;
  const DWORD playing = playing_by_association.ProcessId();
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, playing);
  char started[MAX_PATH * 2] = {};
  DWORD started_size = sizeof(started);
  QueryFullProcessImageNameA(process, 0, started, &started_size);
  CloseHandle(process);
  EXPECT_EQ(uninstall::UpperCase(started), uninstall::UpperCase(player));
  EXPECT_TRUE(wintest::WaitUntil(HeardMusic, 30s)) << "the song opened by its association was not heard";
  ASSERT_TRUE(wintest::WaitUntil([&] { return wintest::FindTopWindow("TFormMain", "", playing) != nullptr; }, 10s));
  ClosePlayer(&playing_by_association, playing);
  const fs::path history = app_data_ / "Melodeck" / "HISTORY.PLA";
  EXPECT_NE(ReadFile(history).find("first light.mp3"), std::string::npos) << ReadFile(history);

  // Silent removal through the registered command.
  wintest::ProgramResult removed = wintest::RunProgram(uninstall_string + " /S", 60s);
  ASSERT_FALSE(removed.timed_out);
  EXPECT_EQ(removed.exit_code, 0u);
  EXPECT_TRUE(wintest::WaitUntil(
      [] { return !ProgramRuns("uninstall.exe") && !wintest::RegistryKeyExists(HKEY_LOCAL_MACHINE, kEntryPath); },
      60s));

  EXPECT_FALSE(fs::exists(target_));
  EXPECT_FALSE(fs::exists(history));
  EXPECT_FALSE(fs::exists(start_menu_ / "MELODECK.lnk"));
  EXPECT_FALSE(wintest::RegistryKeyExists(HKEY_CURRENT_USER, "Software\\QVT\\MELODECK"));
  EXPECT_FALSE(wintest::RegistryKeyExists(HKEY_CURRENT_USER, kUserClasses + "MELODECK.FILE"));
  EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kUserClasses + ".mp3", ""), "OtherPlayer.mp3");
  EXPECT_EQ(ReadFile(app_data_ / "Melodeck" / "Mine.PLA").substr(0, 10), "VERSION 10");
  EXPECT_FALSE(fs::exists(desktop_ / "Scripted.exe.ran")) << ReadFile(desktop_ / "Scripted.exe.ran");

  const auto registry_after = ExportRegistry("after");
  for (const auto& [key, before] : registry_before) {
    EXPECT_EQ(Differences(before, registry_after.at(key)), "") << "in the export of " << key;
  }
  EXPECT_EQ(Differences(files_before, ListUserFolders()), "");
}

}  // namespace
}  // namespace melodeck::setup
