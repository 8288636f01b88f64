/*
 * Drives an installed copy of the player from outside its process, by files on disk, window
 * searches, clicks and messages. InstallToScratch comes first, because it sets the dir_ from which
 * song paths, the history and the command line are built. WaitUntilStarted then records pid_ and
 * form_, which Press and Close need to find their windows. The free functions keep no state
 * between calls, and those that wait poll until a time limit.
 */
#include "shell/tests/player_fixture.h"

#include <commctrl.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace melodeck::e2e {

namespace fs = std::filesystem;

void PlayerFixture::InstallToScratch(const std::string& name, PlayerFiles files) {
  dir_ = wintest::ScratchDirectory(name);
  std::vector<const char*> copied = {"MELODECK.EXE", "PLAYER.DLL", "splash.bmp"};
  if (files.plugin) copied.push_back("DEFAULT.SA");
  // copy_file throws when the source is missing or the target exists, which ends the test before a
  // half-installed player can start.
  for (const char* file : copied) fs::copy_file(fs::path(MELODECK_PROGRAM_DIR) / file, fs::path(dir_) / file);
  if (files.delivered_skins) fs::copy(MELODECK_PROGRAM_DIR "/SKIN", dir_ + "/SKIN", fs::copy_options::recursive);
  // The size 8 is the seven characters of the text plus the closing zero that REG_SZ data carries.
  wintest::WriteRegistryValue(HKEY_CURRENT_USER, "Software\\QVT\\MELODECK", "VERSION", REG_SZ, "1.0BETA", 8);
}

std::string PlayerFixture::SongPath(const std::string& file) const {
  return fs::path(dir_ + "/" + file).make_preferred().string();
}

void PlayerFixture::WriteHistory(const std::vector<const char*>& files) const {
  std::string text = "VERSION 10\r\n";
  for (const char* f : files) text += "ADD " + SongPath(f) + "\r\nVOLUME 100\r\nSPEED 100\r\n";
  std::ofstream(dir_ + "/HISTORY.PLA", std::ios::binary) << text;
}

std::string PlayerFixture::Command(const std::string& arguments) const {
  std::string command = "\"";
  command += fs::path(dir_ + "/MELODECK.EXE").make_preferred().string();
  command += '"';
  // Only the program path is quoted; the arguments go in as given, so a path with spaces must
  // arrive already quoted.
  if (!arguments.empty()) command += " " + arguments;
  return command;
}

HWND PlayerFixture::WaitUntilStarted(const wintest::RunningProgram& player, std::chrono::milliseconds limit) {
  pid_ = player.ProcessId();
  HWND play = nullptr;
  wintest::WaitUntil(
      [&] {
        HWND form = wintest::FindTopWindow("TFormMain", "", pid_);
        if (!form || IsWindowVisible(form)) return false;
        // Stored before the button is looked for, so Close has a window to post to even if the
        // button does not show in time.
        form_ = form;
        play = FindSkinObject(pid_, "PLAYBUTTON");
        return play != nullptr && IsWindowVisible(play);
      },
      limit);
  return play ? GetAncestor(play, GA_ROOT) : nullptr;
}

wintest::ProgramResult PlayerFixture::Close(wintest::RunningProgram& player) {
  // Posted, not sent, so a busy player cannot block the test here; the wait below is bounded.
  PostMessageA(form_, WM_CLOSE, 0, 0);
  return player.Wait(20s);
}

void PlayerFixture::Press(const std::string& skin_object) const {
  HWND button = FindSkinObject(pid_, skin_object);
  RECT r{};
  GetClientRect(button, &r);
  // A client rectangle starts at 0,0, so half of right and bottom is the middle.
  wintest::Click(button, POINT{r.right / 2, r.bottom / 2});
  wintest::PumpMessages(150ms);
}

double ToneFrequency(const std::vector<int16_t>& samples, double min_seconds) {
  size_t first = samples.size(), last = 0;
  for (size_t i = 0; i + 1 < samples.size(); i += 2) {
    if (std::abs(samples[i]) > 1000) {
      first = std::min(first, i);
      last = i;
    }
  }
  // Indexes step over both channels, so half the distance is frames: 0.6 s needs 26460 of them.
  // With no loud sample, first stays above last and the answer is 0.
  if (first >= last || (last - first) / 2.0 < kCaptureRate * min_seconds) return 0;
  int crossings = 0;
  for (size_t i = first + 2; i <= last; i += 2) crossings += (samples[i - 2] < 0) != (samples[i] < 0);
  // A sine changes sign twice a period: about 880 crossings in one second give 440 Hz.
  return crossings / 2.0 / ((last - first) / 2.0 / kCaptureRate);
}

std::vector<int16_t> CaptureFrames(size_t frames, std::chrono::milliseconds limit) {
  std::vector<int16_t> samples;
  wintest::WaitUntil(
      [&] {
        samples = wintest::ReadCapturedSamples();
        return samples.size() >= 2 * frames;
      },
      limit);
  // After a timeout this is the last, shorter reading, so callers check the size.
  return samples;
}

HWND WaitForMessageBox(DWORD process, const std::string& caption, std::chrono::milliseconds limit) {
  HWND box = nullptr;
  wintest::WaitUntil(
      [&] {
        box = wintest::FindTopWindow("#32770", caption, process);
        return box && IsWindowVisible(box);
      },
      limit);
  return box && IsWindowVisible(box) ? box : nullptr;
}

std::vector<std::string> ChildTexts(HWND window) {
  std::vector<std::string> texts;
  EnumChildWindows(
      window,
      [](HWND child, LPARAM param) {
        reinterpret_cast<std::vector<std::string>*>(param)->push_back(wintest::WindowText(child));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

// The high word of wParam is 0, as in a real button click.
void Answer(HWND box, int button) { PostMessageA(box, WM_COMMAND, WPARAM(button), 0); }

std::string ListCell(HWND list, int row, int column) {
  // The item and its text buffer must live in the list's own process.
  DWORD process_id = 0;
  GetWindowThreadProcessId(list, &process_id);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process_id);
  if (!process) return {};
  constexpr size_t kText = 1024;
  // One block holds the item and, right behind it, the text it points to.
  auto* remote = static_cast<char*>(
      VirtualAllocEx(process, nullptr, sizeof(LVITEMA) + kText, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  std::string text;
  if (remote) {
    LVITEMA item{};
    item.iSubItem = column;
    item.cchTextMax = int(kText);
    item.pszText = remote + sizeof(LVITEMA);
    char buffer[kText] = {};
    // Reading one byte less than the zeroed buffer holds keeps the text terminated.
    if (WriteProcessMemory(process, remote, &item, sizeof(item), nullptr) &&
        SendMessageA(list, LVM_GETITEMTEXTA, WPARAM(row), reinterpret_cast<LPARAM>(remote)) >= 0 &&
        ReadProcessMemory(process, remote + sizeof(LVITEMA), buffer, kText - 1, nullptr))
      text = buffer;
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  CloseHandle(process);
  return text;
}

HWND FindById(HWND root, int id) {
  struct Search {
    int id;
    HWND found = nullptr;
  } search{id};
  EnumChildWindows(
      root,
      [](HWND child, LPARAM data) {
        auto* s = reinterpret_cast<Search*>(data);
        if (GetDlgCtrlID(child) != s->id) return TRUE;
        s->found = child;
        // FALSE ends the enumeration at the first match.
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string ControlText(HWND control) {
  char text[4096] = {};
  // GetWindowText would not ask a control of another process, but WM_GETTEXT does, and the system
  // carries the text across.
  SendMessageA(control, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text));
  return text;
}

}  // namespace melodeck::e2e
