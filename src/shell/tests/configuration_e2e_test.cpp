// MELODECK.EXE with the real engine and the delivered skins, its Configuration
// window driven with real mouse and keyboard input: where it opens, the system
// menu's items, Apply while a song plays (the tint and an add-on skin seen on
// screen, the song stopped and playable again, Keep Down kept, nothing leaked
// over many Applies) and Clean. What plays is read from the audio capture.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/configuration_form.h"
#include "shell/tests/test_media.h"
#include "shell/tests/process_resources.h"
#include "shell/tests/skin_object_windows.h"
#include "testing/wintest.h"

namespace melodeck {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testmedia::WriteTone;
using testmedia::WriteSolidBitmap;
using config::TFormConfiguration;

constexpr int kRate = 44100;
// A song counts as playing once the recent peak passes half of this, 6000.
constexpr int kToneAmplitude = 12000;

// The loudest sample of the last `seconds` captured (left channel).
int RecentPeak(double seconds) {
  const std::vector<int16_t> samples = wintest::ReadCapturedSamples();
  // Frames are counted before doubling for the two channels, so the span is even: 0.5 seconds
  // gives 22050 frames, 44100 samples. With whole frames captured, the loop then starts on a left
  // sample and its step of two stays on that channel.
  const size_t span = static_cast<size_t>(seconds * kRate) * 2;
  // A capture shorter than the span is read from its start, since the unsigned subtraction would
  // wrap.
  const size_t from = samples.size() > span ? samples.size() - span : 0;
  int peak = 0;
  for (size_t i = from; i < samples.size(); i += 2) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
  return peak;
}

HWND FindChildById(HWND parent, int id) {
  struct Search {
    int id;
    HWND found = nullptr;
  } search{id};
  // The enumeration also reaches nested children, which GetDlgItem would not, so controls on a
  // page inside the window are found. The callback captures nothing, as the Windows callback type
  // demands; the id and the result travel through the parameter, and returning FALSE stops at the
  // first match.
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        if (GetDlgCtrlID(child) != s->id) return TRUE;
        s->found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

POINT Centre(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  // A client rectangle starts at 0,0, so halving right and bottom gives the middle in client
  // coordinates.
  return {r.right / 2, r.bottom / 2};
}

uint32_t PixelAt(HWND window, POINT client) {
  // Each call captures the whole client area anew, so two calls can compare the window before and
  // after a change.
  const wintest::Pixels shot = wintest::CaptureClient(window);
  return shot.At(client.x, client.y);
}

class ConfigurationE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program runs from a scratch copy, so its skins and playlist can be changed here without
    // touching the build. Screenshots go to a folder named after the running test, so one test's
    // pictures do not replace another's.
    dir_ = wintest::ScratchDirectory("configuration_e2e");
    artifacts_ = wintest::ScratchDirectory(std::string("configuration_e2e_") +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    for (const char* file : {"MELODECK.EXE", "PLAYER.DLL", "DEFAULT.SA", "splash.bmp"})
      ASSERT_TRUE(CopyFileA((std::string(MELODECK_PROGRAM_DIR "/") + file).c_str(), (dir_ + "/" + file).c_str(), FALSE))
          << file;
    fs::copy(fs::path(MELODECK_SOURCE_DIR) / "assets" / "SKIN", dir_ + "/SKIN", fs::copy_options::recursive);
    // An add-on skin of one white window, so its tint reads plainly.
    fs::create_directories(dir_ + "/SKIN/STAGE");
    // Binary mode keeps the \r\n as written; text mode would make it \r\r\n. The temporary stream
    // closes at the end of the statement, so the file is complete before the program starts.
    std::ofstream(dir_ + "/SKIN/STAGE/UI.TXT", std::ios::binary)
        << "OBJECT STAGE = WINDOW {\r\n    LEFT = 40 ; TOP = 520 ; WIDTH = FIT ; HEIGHT = FIT ;\r\n"
           "    BITMAP_DEFAULT = stage.bmp ;\r\n    TYPE = BITMAP | CANMOVE ;\r\n}\r\n";
    WriteSolidBitmap(dir_ + "/SKIN/STAGE/stage.bmp", 120, 60, 255, 255, 255);
    WriteTone(dir_ + "/a.wav", 440, 30);
    WriteTone(dir_ + "/b.wav", 1000, 30);
    // A playlist of two songs in the form of a previous run's, a.wav first; that is the name
    // expected on the main window later.
    std::string history = "VERSION 10\r\n";
    for (const char* song : {"a.wav", "b.wav"})
      history.append("ADD ").append(fs::path(dir_ + "/" + song).make_preferred().string()).append(
          "\r\nVOLUME 100\r\nSPEED 100\r\n");
    std::ofstream(dir_ + "/HISTORY.PLA", std::ios::binary) << history;
  }

  std::string Command(const std::string& arguments = "") const {
    // The quotes keep a scratch path with blanks together as the program name, so what follows it
    // is the argument alone.
    std::string command = "\"";
    command.append(fs::path(dir_ + "/MELODECK.EXE").make_preferred().string()).append("\"");
    if (!arguments.empty()) command += " " + arguments;
    return command;
  }

  // The main skin window once start-up is over (the PLAY button's window).
  HWND WaitForSkin(DWORD pid, HWND other_than = nullptr) {
    HWND play = nullptr;
    // During an Apply the old main window may still be on screen. Passing it as `other_than` keeps
    // the wait from accepting its PLAY button as the new one.
    wintest::WaitUntil(
        [&] {
          play = FindSkinObject(pid, "PLAYBUTTON");
          return play && IsWindowVisible(play) && GetAncestor(play, GA_ROOT) != other_than;
        },
        30s);
    return play ? GetAncestor(play, GA_ROOT) : nullptr;
  }

  // Searches below config_, so a test must have found the Configuration window first.
  HWND Control(int id) const { return FindChildById(config_, id); }
  void ClickControl(int id) {
    HWND control = Control(id);
    // A failed assertion leaves this helper only; the calling test runs on with the failure
    // recorded.
    ASSERT_NE(nullptr, control) << id;
    wintest::Click(control, Centre(control));
    wintest::PumpMessages(100ms);
  }
  int CurrentPage() const {
    // The message carries plain numbers and no pointers, so it works on a control that belongs to
    // another process.
    return static_cast<int>(SendMessageA(Control(TFormConfiguration::kIdTabs), TCM_GETCURSEL, 0, 0));
  }
  // A page through its tab, clicked.
  void ShowPage(int page) {
    HWND tabs = Control(TFormConfiguration::kIdTabs);
    RECT area{};
    GetClientRect(tabs, &area);
    // The tabs' widths are not known here, so the clicks move along the strip in steps of 12
    // pixels until the wanted page is selected. If the strip ends first, the page stays wrong and
    // the caller has to notice.
    for (int x = 8; x < area.right && CurrentPage() != page; x += 12) {
      // When the selection is past the wanted page, the sweep goes back to the left end and
      // approaches it from there.
      if (CurrentPage() > page) x = 8;
      wintest::Click(tabs, POINT{x, 10});
      if (CurrentPage() == page) break;
    }
    wintest::PumpMessages(100ms);
  }
  // The system menu opened from the skin's menu button, then an item by its place.
  void ChooseSystemMenuItem(DWORD pid, int downs, const std::string& shot = {}) {
    HWND button = FindSkinObject(pid, "MENUBUTTON");
    ASSERT_NE(nullptr, button);
    wintest::Click(button, Centre(button));
    // #32768 is the window class of popup menus. Keys sent before the menu shows would go to
    // whatever has the focus.
    ASSERT_TRUE(wintest::WaitUntil(
        [&] {
          HWND menu = wintest::FindTopWindow("#32768", "", pid);
          return menu && IsWindowVisible(menu);
        },
        5s));
    wintest::PumpMessages(200ms);
    // The Down key steps over separators, so `downs` counts items only: 3 reaches "Configuration"
    // and 4 the first add-on below the line.
    for (int i = 0; i < downs; ++i) wintest::PressKey(VK_DOWN);
    wintest::PumpMessages(200ms);
    if (!shot.empty()) Screenshot(shot);
    wintest::PressKey(VK_RETURN);
    wintest::PumpMessages(300ms);
  }
  void Screenshot(const std::string& name) {
    const std::string path = artifacts_ + "/" + name + ".bmp";
    // A picture that cannot be saved is reported but does not end the test.
    EXPECT_TRUE(wintest::SaveBitmap(wintest::CaptureScreen(), path)) << path;
  }
  // Apply, clicked; returns the new main skin window.
  HWND Apply(DWORD pid, HWND old_main) {
    ClickControl(TFormConfiguration::kIdBApplySkin);
    HWND rebuilt = WaitForSkin(pid, old_main);
    // The new main window shows while the later slots are still being read:
    // an answer from the player's thread means the Apply is over.
    DWORD_PTR ignored = 0;
    // WM_NULL has no effect of its own, so sending it merely waits for the player's thread to
    // answer, for at most 20 seconds.
    SendMessageTimeoutA(config_, WM_NULL, 0, 0, SMTO_BLOCK, 20000, &ignored);
    return rebuilt;
  }

  // As fixture members these two exist before SetUp and outlive the player, which is a local of
  // the test body; the settings are therefore cleaned up after the program object is gone.
  wintest::ScopedRegistryCleanup clean_;
  wintest::ScopedAudioDevice paced_{wintest::AudioDevice::kPaced};
  std::string dir_;
  std::string artifacts_;
  HWND config_ = nullptr;
};

TEST_F(ConfigurationE2eTest, FirstStartOpensTheSystemPageAndTheSystemMenuReachesWindowAndAddOn) {
  // First start: no settings, so the window opens centred on its System page.
  wintest::RunningProgram player(Command());
  ASSERT_TRUE(player.Started());
  const DWORD pid = player.ProcessId();
  HWND main = WaitForSkin(pid);
  ASSERT_NE(nullptr, main);
  config_ = wintest::WaitForTopWindow(TFormConfiguration::kClassName, "", 10s, pid);
  ASSERT_NE(nullptr, config_);
  // The window is created hidden and shown later, so finding it and seeing it are two separate
  // waits.
  ASSERT_TRUE(wintest::WaitUntil([&] { return IsWindowVisible(config_) != FALSE; }, 5s));
  RECT placed{};
  GetWindowRect(config_, &placed);
  // Halving an odd difference rounds, hence the tolerance of one pixel.
  EXPECT_NEAR((GetSystemMetrics(SM_CXSCREEN) - (placed.right - placed.left)) / 2, placed.left, 1);
  EXPECT_NEAR((GetSystemMetrics(SM_CYSCREEN) - (placed.bottom - placed.top)) / 2, placed.top, 1);
  EXPECT_EQ(TFormConfiguration::kPageSystem, CurrentPage());
  Screenshot("first_start");

  // Closing hides it; the system menu's "Configuration" shows it again.
  PostMessageA(config_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(wintest::WaitUntil([&] { return !IsWindowVisible(config_); }, 5s));
  ChooseSystemMenuItem(pid, 3);
  EXPECT_TRUE(wintest::WaitUntil([&] { return IsWindowVisible(config_) != FALSE; }, 5s));

  // MSSkin1 is the CONSOLE add-on: it shows the console window again.
  HWND console = GetAncestor(FindSkinObject(pid, "EQUALIZER"), GA_ROOT);
  ASSERT_NE(nullptr, console);
  // Looked up below the console window, so that the button clicked is the console's own and not
  // another window's.
  HWND console_close = FindDescendant(console, "CLOSEBUTTON");
  ASSERT_NE(nullptr, console_close);
  wintest::Click(console_close, Centre(console_close));
  ASSERT_TRUE(wintest::WaitUntil([&] { return !IsWindowVisible(console); }, 5s));
  ChooseSystemMenuItem(pid, 4, "system_menu");
  EXPECT_TRUE(wintest::WaitUntil([&] { return IsWindowVisible(console) != FALSE; }, 5s))
      << "the item below the separator shows slot 1's window";

  // Closing the main form ends the message loop and with it the program; hiding the Configuration
  // window did not.
  PostMessageA(wintest::FindTopWindow("TFormMain", "", pid), WM_CLOSE, 0, 0);
  EXPECT_FALSE(player.Wait(20s).timed_out);
}

TEST_F(ConfigurationE2eTest, ApplyWhileASongPlaysShowsTheNewLookAndKeepsTheSong) {
  // Started without a command line, so the previous run's playlist is read.
  wintest::WriteRegistryValue(HKEY_CURRENT_USER, "Software\\QVT\\MELODECK", "Version", REG_SZ, "1.0BETA", 8);
  // The stamp just written matches the program's own, so the start neither wipes the settings nor
  // opens the Configuration window.
  wintest::RunningProgram player(Command());
  ASSERT_TRUE(player.Started());
  const DWORD pid = player.ProcessId();
  HWND main = WaitForSkin(pid);
  ASSERT_NE(nullptr, main);
  config_ = wintest::WaitForTopWindow(TFormConfiguration::kClassName, "", 10s, pid);
  ASSERT_NE(nullptr, config_);
  wintest::PumpMessages(500ms);

  // A song plays.
  HWND play = FindSkinObject(pid, "PLAYBUTTON");
  wintest::Click(play, Centre(play));
  ASSERT_TRUE(wintest::WaitUntil([] { return RecentPeak(0.5) > kToneAmplitude / 2; }, 10s));
  // The same client point is read before and after the Apply, so the two colours differ by the
  // tint alone.
  const POINT probe = Centre(main);
  const uint32_t before = PixelAt(main, probe);

  // Tint 50/100/100 and the STAGE add-on in slot 2, typed and clicked.
  ChooseSystemMenuItem(pid, 3);
  ShowPage(TFormConfiguration::kPageVisual);
  ASSERT_EQ(TFormConfiguration::kPageVisual, CurrentPage());
  // The click puts the focus into the red field. End and four Backspaces then empty it of up to
  // four characters, so "100" is gone before 50 is typed.
  ClickControl(TFormConfiguration::kIdERed);
  wintest::PressKey(VK_END);
  for (int i = 0; i < 4; ++i) wintest::PressKey(VK_BACK);
  wintest::PressKey('5');
  wintest::PressKey('0');
  ClickControl(TFormConfiguration::kIdCBSkin2);
  // A combo box drops its list in a top-level window of class ComboLBox, not in a child of the
  // form.
  HWND list = wintest::WaitForTopWindow("ComboLBox", "", 5s, pid);
  ASSERT_NE(nullptr, list);
  ASSERT_TRUE(wintest::WaitUntil([&] { return IsWindowVisible(list) != FALSE; }, 5s));
  Screenshot("skin_list_open");
  // = none =, CONSOLE, DEFAULT, STAGE: the fourth row.
  const int row = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
  // The middle of the fourth row: with rows 16 pixels high, y is 16 * 3 + 8 = 56, inside the row
  // from 48 to 63.
  wintest::Click(list, POINT{10, row * 3 + row / 2});
  wintest::PumpMessages(300ms);
  HWND slot2 = Control(TFormConfiguration::kIdCBSkin2);
  EXPECT_EQ(3, SendMessageA(slot2, CB_GETCURSEL, 0, 0));
  std::vector<uint8_t> stored;
  // The choice is expected in the registry already here, before Apply is clicked.
  ASSERT_TRUE(wintest::ReadRegistryValue(HKEY_CURRENT_USER, "Software\\QVT\\MELODECK\\PL", "Skin2", nullptr, &stored));
  // c_str() ends the text at its first null, so the terminator stored with the value does not
  // count as a difference.
  EXPECT_EQ(std::string("STAGE"), std::string(stored.begin(), stored.end()).c_str());

  HWND applied = Apply(pid, main);
  ASSERT_NE(nullptr, applied);
  EXPECT_FALSE(IsWindow(main)) << "the old main window is gone";
  main = applied;
  HWND stage = wintest::FindTopWindow("OBJECT", "STAGE", pid);
  // Runs only when the add-on window was not found: it collects the evidence for the failure, and
  // the assertion below then ends the test.
  if (!stage) {
    Screenshot("applied_without_stage");
    struct Dump { DWORD pid; std::string text; } dump{pid, {}};
    EnumWindows([](HWND w, LPARAM p) -> BOOL {
      auto* d = reinterpret_cast<Dump*>(p);
      DWORD owner = 0;
      GetWindowThreadProcessId(w, &owner);
      // The enumeration covers the top-level windows of every process, so the player's are picked
      // by their process id.
      if (owner == d->pid) {
        RECT r{};
        GetWindowRect(w, &r);
        d->text += wintest::WindowClass(w) + "/" + wintest::WindowText(w) + (IsWindowVisible(w) ? " shown " : " hidden ") +
                   std::to_string(r.left) + "," + std::to_string(r.top) + "\n";
      }
      return TRUE;
    }, reinterpret_cast<LPARAM>(&dump));
    HWND eq = FindSkinObject(pid, "EQUALIZER");
    HWND stage_child = FindDescendant(main, "STAGE");
    ADD_FAILURE() << dump.text << "equalizer " << eq << " root " << (eq ? wintest::WindowText(GetAncestor(eq, GA_ROOT)) : "")
                  << " parent " << (eq ? wintest::WindowText(GetParent(GetParent(eq))) : "") << " stage child " << stage_child;
    // Read once more, so the message below shows what is stored after the Apply and not what was
    // there before it.
    stored.clear();
    wintest::ReadRegistryValue(HKEY_CURRENT_USER, "Software\\QVT\\MELODECK\\PL", "Skin2", nullptr, &stored);
  }
  ASSERT_NE(nullptr, stage) << "the add-on skin is built; Skin2 " << std::string(stored.begin(), stored.end());
  wintest::PumpMessages(500ms);
  Screenshot("applied_tint_and_stage");
  const uint32_t stage_pixel = PixelAt(stage, Centre(stage));
  // White at half red: 255 * 50 / 100 is 127.5, so 127 with a little room for rounding. Green and
  // blue stay at 255.
  EXPECT_NEAR(127, static_cast<int>(stage_pixel >> 16), 2) << std::hex << stage_pixel;
  EXPECT_EQ(0xFFu, (stage_pixel >> 8) & 0xFF);
  EXPECT_EQ(0xFFu, stage_pixel & 0xFF);
  const uint32_t after = PixelAt(main, probe);
  // Red must be half of what it was, so 200 would become 100.
  EXPECT_NEAR(static_cast<int>((before >> 16) & 0xFF) / 2, static_cast<int>((after >> 16) & 0xFF), 2)
      << std::hex << before << " -> " << after;
  EXPECT_EQ(before & 0xFFFF, after & 0xFFFF) << "green and blue untouched";

  // The song was stopped and loaded again: silence, its name shown, and PLAY plays it.
  wintest::ClearCapture();
  wintest::PumpMessages(700ms);
  // 4096 bytes are 1024 frames of 16-bit stereo, about 23 ms of sound. A song still playing would
  // have delivered far more in the 700 ms since the capture was cleared.
  EXPECT_LT(wintest::CapturedByteCount(), 4096u) << "nothing plays after Apply";
  EXPECT_EQ("a.wav", wintest::WindowText(main));
  // Looked up again, because the button's earlier window went away with the old main window.
  play = FindSkinObject(pid, "PLAYBUTTON");
  wintest::Click(play, Centre(play));
  EXPECT_TRUE(wintest::WaitUntil([] { return RecentPeak(0.5) > kToneAmplitude / 2; }, 10s));

  // Twenty Applies leave the process's handles and GDI objects as they were.
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  ASSERT_NE(nullptr, process);
  // One Apply comes before the counts are taken, so anything set up just once is already in them.
  main = Apply(pid, main);
  wintest::PumpMessages(500ms);
  const int handles = resources::HandleCount(pid);
  const int gdi = resources::GdiObjectCount(process);
  for (int i = 0; i < 20; ++i) {
    main = Apply(pid, main);
    ASSERT_NE(nullptr, main) << i;
  }
  wintest::PumpMessages(500ms);
  // Compared exactly: a single handle lost per Apply would show as a difference of 20.
  EXPECT_EQ(handles, resources::HandleCount(pid));
  EXPECT_EQ(gdi, resources::GdiObjectCount(process));
  CloseHandle(process);

  // Clean, confirmed: the program ends and leaves no settings behind.
  ShowPage(TFormConfiguration::kPageSystem);
  ClickControl(TFormConfiguration::kIdBCleanRegistry);
  HWND box = wintest::WaitForTopWindow("#32770", "", 5s, pid);
  ASSERT_NE(nullptr, box);
  // The Enter key goes to the foreground window, so the message box must be in front for its
  // default button to be pressed.
  SetForegroundWindow(box);
  wintest::PressKey(VK_RETURN);
  wintest::ProgramResult result = player.Wait(20s);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(0u, result.exit_code);
  // The whole key has to be gone, including the version stamp written at the top of this test.
  EXPECT_FALSE(wintest::RegistryKeyExists(HKEY_CURRENT_USER, "Software\\QVT\\MELODECK"));
}

TEST_F(ConfigurationE2eTest, SlashCOpensTheSystemPageOnLaterStartsToo) {
  // Seven characters and the terminating null make 8 bytes. Without this stamp the start would
  // count as a first one and open the window with or without /c.
  wintest::WriteRegistryValue(HKEY_CURRENT_USER, "Software\\QVT\\MELODECK", "Version", REG_SZ, "1.0BETA", 8);
  {
    wintest::RunningProgram plain(Command());
    const DWORD pid = plain.ProcessId();
    ASSERT_NE(nullptr, WaitForSkin(pid));
    // The window is there even on a plain start, just not visible, so its absence would be an
    // error too.
    HWND window = wintest::FindTopWindow(TFormConfiguration::kClassName, "", pid);
    ASSERT_NE(nullptr, window);
    // Leaves time for the window to appear; checked at once, it could still be about to show.
    wintest::PumpMessages(300ms);
    EXPECT_FALSE(IsWindowVisible(window)) << "a later start without /C keeps it hidden";
    PostMessageA(wintest::FindTopWindow("TFormMain", "", pid), WM_CLOSE, 0, 0);
    // The first copy must have ended before the next one starts, or the second would hand its
    // command line over and exit.
    EXPECT_FALSE(plain.Wait(20s).timed_out);
  }
  wintest::RunningProgram player(Command("/c"));
  const DWORD pid = player.ProcessId();
  ASSERT_NE(nullptr, WaitForSkin(pid));
  config_ = wintest::WaitForTopWindow(TFormConfiguration::kClassName, "", 10s, pid);
  ASSERT_NE(nullptr, config_);
  EXPECT_TRUE(wintest::WaitUntil([&] { return IsWindowVisible(config_) != FALSE; }, 5s));
  // The window alone is not enough: /c must also bring up the System page.
  EXPECT_EQ(TFormConfiguration::kPageSystem, CurrentPage());
  PostMessageA(wintest::FindTopWindow("TFormMain", "", pid), WM_CLOSE, 0, 0);
  EXPECT_FALSE(player.Wait(20s).timed_out);
}

}  // namespace
}  // namespace melodeck
