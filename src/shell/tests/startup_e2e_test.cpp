// MELODECK.EXE started as the user starts it, from a scratch program directory
// holding a copy of the program, the start-up picture and a stand-in engine.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "settings/settings_store.h"
#include "testing/wintest.h"

namespace melodeck {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Settings live under HKEY_CURRENT_USER below this key. The tests add "\\PL" or "\\CF" for the
// subkeys, while the version stamp sits directly in it.
constexpr char kProduct[] = "Software\\QVT\\MELODECK";

// Binary mode keeps the bytes as written, so carriage returns reach Lines. A file that is missing
// or cannot be opened gives an empty string rather than an error, which lets a caller poll for a
// log that does not exist yet.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A newline at the very end adds no empty last line, but an empty line in the middle is kept:
// "a\r\n\r\nb\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // std::getline takes off the line feed and leaves the carriage return of a Windows line end,
    // which would spoil the exact comparisons.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Compares whole lines, case included. To look for a part of a text, search the strings with find,
// as the missing picture test does.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

// The marker for a missing value keeps it apart from a value stored as empty text. The registry
// type is read but not checked.
std::string RegistryText(const std::string& path, const std::string& name) {
  DWORD type = 0;
  std::vector<uint8_t> data;
  if (!wintest::ReadRegistryValue(HKEY_CURRENT_USER, path, name, &type, &data)) return "<missing>";
  // The stored bytes can include the terminating zero, which would make the string unequal to a
  // literal, so zeros are dropped from the end.
  std::string text(data.begin(), data.end());
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

// A missing value and one that is not four bytes long both give -12345, a number no test here
// expects, so either makes the comparison fail and shows up in its output.
int32_t RegistryInt(const std::string& path, const std::string& name) {
  DWORD type = 0;
  std::vector<uint8_t> data;
  if (!wintest::ReadRegistryValue(HKEY_CURRENT_USER, path, name, &type, &data) || data.size() != 4) return -12345;
  int32_t value;
  memcpy(&value, data.data(), 4);
  return value;
}

// Writes below PL, where the player settings are. A value of another subkey, such as SPLASHSCREEN
// in CF, has to be written directly.
void SetRegistryInt(const std::string& name, int32_t value) {
  wintest::WriteRegistryValue(HKEY_CURRENT_USER, std::string(kProduct) + "\\PL", name, REG_DWORD, &value, 4);
}

void SetRegistryText(const std::string& path, const std::string& name, const std::string& text) {
  // The size counts the terminating zero, which REG_SZ data is expected to include.
  wintest::WriteRegistryValue(HKEY_CURRENT_USER, path, name, REG_SZ, text.c_str(), text.size() + 1);
}

// Every child window's text, to find what a message box says.
std::vector<std::string> ChildTexts(HWND window) {
  std::vector<std::string> texts;
  // EnumChildWindows returns after the last callback, so handing it a pointer to the local vector
  // is sound. It also goes down into children of children.
  EnumChildWindows(
      window,
      [](HWND child, LPARAM param) {
        reinterpret_cast<std::vector<std::string>*>(param)->push_back(wintest::WindowText(child));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

// The engine log without what the skin objects cause (sliders setting volume,
// pan and speed 102-104, equalizers 106, effect buttons 107-111, the notify
// window 116, the stop at shutdown), which depends on the skins.
std::vector<std::string> WithoutSkinLines(const std::vector<std::string>& log) {
  std::vector<std::string> kept;
  for (const std::string& line : log) {
    bool skin = false;
    // The blank that ends a prefix makes the whole number match: "set 110 " does not catch a line
    // beginning "set 1100". Settings 117, 118, 121 and 122 are not listed, so they stay in the log
    // for the tests to compare.
    for (const char* prefix : {"set 102 ", "set 103 ", "set 104 ", "set 106 ", "set 107 ", "set 108 ", "set 109 ",
                               "set 110 ", "set 111 ", "set 116 ", "action 201 "}) {
      // rfind with position 0 can match at the start of the line and nowhere else, so this is a
      // starts-with test.
      skin = skin || line.rfind(prefix, 0) == 0;
    }
    if (skin) continue;
    kept.push_back(line);
  }
  return kept;
}

// Runs the player as a separate process and judges it from outside, by its windows, its exit code,
// the registry and engine.log. The usual order is to write the settings, make the directory, start
// the program, wait with WaitUntilStarted or AnswerMessageBox, and read the complete log after the
// process has ended.
class StartupTest : public ::testing::Test {
 protected:
  // A program directory with the player (or the recording shell) and, unless
  // `engine` is empty, the stand-in engine of that variant.
  std::string MakeProgramDirectory(const std::string& name, const std::string& engine,
                                   const char* program = MELODECK_PLAYER_EXE, bool with_skins = true) {
    // The copies below do not overwrite: copy_file throws when its target exists. The scratch
    // directory must therefore come without these files, even when one test asks for the same name
    // twice, as the stored settings test does.
    std::string dir = wintest::ScratchDirectory("shell_" + name);
    // Whichever program is passed in, it is named MELODECK.EXE here, so Command works for the
    // recording shell as well.
    fs::copy_file(program, dir + "/MELODECK.EXE");
    fs::copy_file(MELODECK_SOURCE_DIR "/assets/splash.bmp", dir + "/splash.bmp");
    if (!engine.empty()) fs::copy_file(MELODECK_FAKE_ENGINE_DIR "/" + engine + "/PLAYER.DLL", dir + "/PLAYER.DLL");
    if (with_skins) {
      fs::copy(MELODECK_PROGRAM_DIR "/SKIN", dir + "/SKIN", fs::copy_options::recursive);
      // The skins' wave displays cannot do without the default plug-in.
      fs::copy_file(MELODECK_PROGRAM_DIR "/DEFAULT.SA", dir + "/DEFAULT.SA");
    }
    return dir;
  }

  // Quotes the program path but adds the arguments as they are. A caller passing a path with
  // blanks has to put quotes round it itself, or it would arrive as several arguments.
  static std::string Command(const std::string& dir, const std::string& arguments = "") {
    std::string command = "\"";
    command += fs::path(dir + "/MELODECK.EXE").make_preferred().string();
    command += "\"";
    if (!arguments.empty()) {
      command += ' ';
      command += arguments;
    }
    return command;
  }

  // The hidden main form of a started player, once start-up has finished: the
  // engine has been loaded (so the form exists and, as the start-up screen, is
  // visible) and the form has been hidden again.
  static HWND WaitUntilStarted(const wintest::RunningProgram& program, const std::string& dir) {
    // Set inside the polling lambda and returned after it, so a null result means that no form was
    // found in the 20 seconds.
    HWND form = nullptr;
    wintest::WaitUntil(
        [&] {
          // Without this check, a form that has been created but not yet shown would pass for one
          // hidden again after start-up. A log left from an earlier run in the same directory
          // would defeat it, so wait on a fresh directory.
          if (!fs::exists(dir + "/engine.log")) return false;
          form = wintest::FindTopWindow("TFormMain", "", program.ProcessId());
          return form && !IsWindowVisible(form);
        },
        20s);
    return form;
  }

  // Closes the player the way its main form closes, and waits for the end.
  static wintest::ProgramResult Close(wintest::RunningProgram& program, HWND form) {
    // Posted, not sent, so the test does not block inside the player's shutdown; Wait then limits
    // how long that may take.
    PostMessageA(form, WM_CLOSE, 0, 0);
    return program.Wait(20s);
  }

  // The message box a failing start shows: its texts, then OK pressed.
  static std::vector<std::string> AnswerMessageBox(const wintest::RunningProgram& program,
                                                   const char* caption = "Melodeck") {
    // "#32770" is the window class Windows gives to dialogs, message boxes included. The process
    // id keeps a box of some other program from being answered.
    HWND box = wintest::WaitForTopWindow("#32770", caption, 20s, program.ProcessId());
    // The empty list makes the caller's search for its message fail, so a box that never came is
    // reported there.
    if (!box) return {};
    // Found as soon as it is created: let it be laid out and shown first.
    wintest::WaitUntil([&] { return IsWindowVisible(box) != FALSE; }, 10s);
    wintest::PumpMessages(300ms);
    // The texts have to be read before the click, because pressing OK destroys the box and its
    // children.
    std::vector<std::string> texts = ChildTexts(box);
    HWND ok = GetDlgItem(box, IDOK);
    RECT r{};
    GetClientRect(ok, &r);
    wintest::Click(ok, POINT{r.right / 2, r.bottom / 2});
    return texts;
  }

  // As a fixture member it exists before the test body starts and is destroyed after the body's
  // own objects, the running programs among them.
  wintest::ScopedRegistryCleanup clean_;
};

TEST_F(StartupTest, FirstStartStampsTheVersionAndGivesTheEngineTheDefaults) {
  std::string dir = MakeProgramDirectory("first", "ok");
  wintest::RunningProgram player(Command(dir));
  ASSERT_TRUE(player.Started());
  HWND form = WaitUntilStarted(player, dir);
  ASSERT_NE(nullptr, form);
  EXPECT_EQ("Melodeck", wintest::WindowText(form));

  std::string pl = std::string(kProduct) + "\\PL";
  EXPECT_EQ("1.0BETA", RegistryText(kProduct, "VERSION"));
  EXPECT_EQ(1, RegistryInt(std::string(kProduct) + "\\CF", "SPLASHSCREEN"));
  struct Default {
    const char* name;
    int32_t value;
  } defaults[] = {{"PRIORITY", 1}, {"BUFFERSIZE", 12}, {"OUTPUTDEVICE", -1}, {"QUALITY", 0},  {"CHANNEL", 0},
                  {"SILENCE", 0},  {"LIMIT", 0},       {"TINTR", 100},       {"TINTG", 100}, {"TINTB", 100},
                  {"FONTSIZE", -1}, {"USEHOTKEY", 0}};
  // The values are read back from the registry, so this checks that a first start stores its
  // defaults and does not merely use them.
  for (const Default& d : defaults) EXPECT_EQ(d.value, RegistryInt(pl, d.name)) << d.name;
  // The expected default has backslashes throughout and one at the end. The same string is
  // expected in the engine's "set 122" line below.
  std::string program_dir = fs::path(dir).make_preferred().string() + "\\";
  EXPECT_EQ(program_dir, RegistryText(pl, "OUTPUTDIRECTORY"));
  EXPECT_EQ("", RegistryText(pl, "FONTNAME"));

  wintest::ProgramResult result = Close(player, form);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(0u, result.exit_code);
  // Read after the process has ended, since "detach" is the last line expected. The unfiltered log
  // is kept because WithoutSkinLines removes the two lines checked next.
  std::vector<std::string> full_log = Lines(ReadFile(dir + "/engine.log"));
  // The skins hand over the main window, and the interface stops the engine on the way out.
  EXPECT_TRUE(Contains(full_log, "set 116 window")) << ::testing::PrintToString(full_log);
  EXPECT_TRUE(Contains(full_log, "action 201 -")) << ::testing::PrintToString(full_log);
  std::vector<std::string> log = WithoutSkinLines(full_log);
  // Compared as a whole, so an extra line, a missing one or a change of order fails the test. The
  // numbers follow the stored defaults: PRIORITY 1 gives "set 117 1" and BUFFERSIZE 12 gives "set
  // 118 12".
  std::vector<std::string> expected = {"attach",
                                       "set 117 1",
                                       "set 118 12",
                                       "set 121 -1",
                                       "set 122 " + program_dir,
                                       "quality 0 channel 0 gap 0 limit 0",
                                       "detach"};
  EXPECT_EQ(expected, log);
}

TEST_F(StartupTest, StoredSettingsReachTheEngineWithTheirCorrections) {
  // The inputs lie on or beyond the limits. Buffer size 20 becomes 16 and 3 becomes 10, quality 5
  // becomes 0 and channel -1 becomes 0, while priorities 15 and 0 and device -2 pass unchanged.
  struct Case {
    const char* label;
    int32_t priority, buffer_size, device, quality, channel, silence, limit;
    const char* directory;
    std::vector<std::string> engine;
    int32_t buffer_size_after, quality_after;
  } cases[] = {
      {"upper bounds", 15, 20, -2, 5, 1, 3, 60, "C:\\OUT\\",
       {"attach", "set 117 15", "set 118 16", "set 121 -2", "set 122 C:\\OUT\\",
        "quality 0 channel 1 gap 3 limit 60", "detach"},
       16, 0},
      // The session has two output devices: a third falls back to the wave mapper.
      {"lower bounds", 0, 3, 2, 1, -1, 0, 180, "D:\\",
       {"attach", "set 117 0", "set 118 10", "set 121 -1", "set 122 D:\\", "quality 1 channel 0 gap 0 limit 180",
        "detach"},
       10, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Clears what the previous case and its player stored. The stamp must then be written along
    // with the settings, because a start that finds an outdated version wipes them.
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\QVT");
    SetRegistryText(kProduct, "VERSION", "1.0beta");  // a lower-case stamp is current too
    SetRegistryInt("PRIORITY", c.priority);
    SetRegistryInt("BUFFERSIZE", c.buffer_size);
    SetRegistryInt("OUTPUTDEVICE", c.device);
    SetRegistryInt("QUALITY", c.quality);
    SetRegistryInt("CHANNEL", c.channel);
    SetRegistryInt("SILENCE", c.silence);
    SetRegistryInt("LIMIT", c.limit);
    SetRegistryText(std::string(kProduct) + "\\PL", "OUTPUTDIRECTORY", c.directory);

    std::string dir = MakeProgramDirectory("stored", "ok");
    wintest::RunningProgram player(Command(dir));
    HWND form = WaitUntilStarted(player, dir);
    ASSERT_NE(nullptr, form);
    EXPECT_EQ(0u, Close(player, form).exit_code);
    EXPECT_EQ(c.engine, WithoutSkinLines(Lines(ReadFile(dir + "/engine.log"))));
    std::string pl = std::string(kProduct) + "\\PL";
    // The corrected size is also written back: the first case stores 20 and finds 16 afterwards.
    EXPECT_EQ(c.buffer_size_after, RegistryInt(pl, "BUFFERSIZE"));
    // The Configuration window, made before the interface, stores an
    // out-of-range quality back as 0.
    EXPECT_EQ(c.quality_after, RegistryInt(pl, "QUALITY"));
  }
}

TEST_F(StartupTest, AnOldVersionStampWipesTheSettings) {
  SetRegistryText(kProduct, "VERSION", "0.9");
  // Differs from the default of 1, so a setting that survived the wipe would show both in the
  // registry and in the engine log.
  SetRegistryInt("PRIORITY", 2);
  std::string dir = MakeProgramDirectory("stale", "ok");
  wintest::RunningProgram player(Command(dir));
  HWND form = WaitUntilStarted(player, dir);
  ASSERT_NE(nullptr, form);
  EXPECT_EQ("1.0BETA", RegistryText(kProduct, "VERSION"));
  EXPECT_EQ(1, RegistryInt(std::string(kProduct) + "\\PL", "PRIORITY"));
  Close(player, form);
  EXPECT_TRUE(Contains(Lines(ReadFile(dir + "/engine.log")), "set 117 1"));
}

TEST_F(StartupTest, EngineFailuresShowTheirMessageAndEndWithExitCodeZero) {
  struct Case {
    const char* engine;
    const char* message;
  } cases[] = {
      {"", "Can't load PLAYER.DLL."},
      {"no_action", "Failed to import functions."},
      {"null_variable", "Failed to import variables."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The engine variant is part of the name, which gives the three cases separate directories.
    std::string dir = MakeProgramDirectory(std::string("failing_") + c.engine, c.engine);
    wintest::RunningProgram player(Command(dir));
    std::vector<std::string> texts = AnswerMessageBox(player);
    EXPECT_TRUE(Contains(texts, c.message)) << ::testing::PrintToString(texts);
    wintest::ProgramResult result = player.Wait(20s);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(0u, result.exit_code);
    // Nothing of the start-up is left behind.
    EXPECT_EQ(nullptr, wintest::FindTopWindow("TFormMain", "", player.ProcessId()));
  }
}

TEST_F(StartupTest, WithoutAnySkinTheStartEndsWithAMessage) {
  // The last argument leaves out the SKIN folder and DEFAULT.SA, while the engine is present, so
  // the start gets past loading it.
  std::string dir = MakeProgramDirectory("no_skin", "ok", MELODECK_PLAYER_EXE, false);
  wintest::RunningProgram player(Command(dir));
  std::vector<std::string> texts = AnswerMessageBox(player, "MELODECK");
  EXPECT_TRUE(Contains(texts, "Can't Find UI.TXT File!")) << ::testing::PrintToString(texts);
  wintest::ProgramResult result = player.Wait(20s);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(0u, result.exit_code);
}

TEST_F(StartupTest, AnEngineInTheCurrentDirectoryIsNeverLoaded) {
  std::string dir = MakeProgramDirectory("no_engine", "");
  std::string planted = wintest::ScratchDirectory("shell_planted");
  fs::copy_file(MELODECK_FAKE_ENGINE_DIR "/ok/PLAYER.DLL", planted + "/PLAYER.DLL");
  // The second argument makes the planted folder the current directory, while the program's own
  // folder has no engine. Loading by bare name through the usual search order could find the
  // planted copy.
  wintest::RunningProgram player(Command(dir), planted);
  std::vector<std::string> texts = AnswerMessageBox(player);
  EXPECT_TRUE(Contains(texts, "Can't load PLAYER.DLL.")) << ::testing::PrintToString(texts);
  EXPECT_EQ(0u, player.Wait(20s).exit_code);
  EXPECT_FALSE(fs::exists(planted + "/engine.log")) << "the planted library was loaded";
}

TEST_F(StartupTest, MissingStartupPictureEndsTheStartWithAMessage) {
  std::string dir = MakeProgramDirectory("no_splash", "ok");
  fs::remove(dir + "/splash.bmp");
  wintest::RunningProgram player(Command(dir));
  std::vector<std::string> texts = AnswerMessageBox(player);
  bool named = false;
  // The message is searched for the file name because its full wording is not fixed here.
  for (const std::string& t : texts) named = named || t.find("splash.bmp") != std::string::npos;
  EXPECT_TRUE(named) << ::testing::PrintToString(texts);
  EXPECT_EQ(0u, player.Wait(20s).exit_code);
  // No engine log means the start ended before the engine was loaded.
  EXPECT_FALSE(fs::exists(dir + "/engine.log"));
}

TEST_F(StartupTest, WithoutTheStartupScreenThePictureIsNotNeeded) {
  // A current stamp is needed here, or the start would wipe the setting written next and show the
  // start-up screen after all.
  SetRegistryText(kProduct, "VERSION", "1.0BETA");
  wintest::WriteRegistryValue(HKEY_CURRENT_USER, std::string(kProduct) + "\\CF", "SPLASHSCREEN", REG_DWORD,
                              "\0\0\0\0", 4);
  std::string dir = MakeProgramDirectory("splash_off", "ok");
  fs::remove(dir + "/splash.bmp");
  wintest::RunningProgram player(Command(dir));
  HWND form = WaitUntilStarted(player, dir);
  ASSERT_NE(nullptr, form);
  EXPECT_EQ(0u, Close(player, form).exit_code);
}

TEST_F(StartupTest, SecondStartHandsItsCommandLineToTheRunningCopy) {
  std::string dir = MakeProgramDirectory("running", "ok");
  wintest::RunningProgram first(Command(dir));
  HWND form = WaitUntilStarted(first, dir);
  ASSERT_NE(nullptr, form);

  for (const char* line : {"C:\\MUSIC\\A.MP3", ""}) {
    SCOPED_TRACE(line);
    // RunProgram returns once the second copy has ended. The title is compared without waiting, so
    // the handover must be complete before that copy exits.
    wintest::ProgramResult second = wintest::RunProgram(Command(dir, line), 20s);
    EXPECT_TRUE(second.started);
    EXPECT_FALSE(second.timed_out);
    EXPECT_EQ(0u, second.exit_code);
    EXPECT_EQ(line, wintest::WindowText(form));
  }
  // A name relative to the second copy's folder reaches the running copy as a full path.
  wintest::ProgramResult relative = wintest::RunProgram(Command(dir, "SONG.MP3"), 20s, dir);
  // The last argument is the second copy's current directory, against which SONG.MP3 is resolved.
  // No such file is created, so the name is completed without the file having to exist.
  EXPECT_EQ(0u, relative.exit_code);
  EXPECT_EQ(fs::path(dir + "/SONG.MP3").make_preferred().string(), wintest::WindowText(form));
  EXPECT_EQ(1, [&] {
    int forms = 0;
    EnumWindows(
        [](HWND w, LPARAM p) {
          // Counts forms of all processes, since a second form would belong to another process. A
          // player left running elsewhere in the session would therefore fail this check.
          if (wintest::WindowClass(w) == "TFormMain") ++*reinterpret_cast<int*>(p);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&forms));
    return forms;
  }()) << "the second copy built nothing";
  EXPECT_EQ(0u, Close(first, form).exit_code);
}

TEST_F(StartupTest, RunningCopyOpensWhatASecondStartHandsOver) {
  // The recording shell: its Music Manager and playback stand-ins log each call.
  std::string dir = MakeProgramDirectory("probe", "ok", MELODECK_SHELL_PROBE);
  std::string log = dir + "/probe.log";
  wintest::RunningProgram first(Command(dir, "C:\\MUSIC\\LIST.PLA"));
  HWND form = WaitUntilStarted(first, dir);
  ASSERT_NE(nullptr, form);
  // The running copy acts on a handover in its own time, perhaps after the second copy has ended,
  // so the log is polled. This waits for at least that many lines; the exact comparison after it
  // catches wrong ones.
  auto logged = [&](size_t count) {
    return wintest::WaitUntil([&] { return Lines(ReadFile(log)).size() >= count; }, 10s);
  };
  // Start-up: the start position, then the command line the Music Manager handed over.
  ASSERT_TRUE(logged(5));
  // No "RemoveAll" is expected at start-up, unlike in the handovers below, where the new file
  // replaces the list already there.
  EXPECT_EQ((std::vector<std::string>{"StartPosition", "LoadPlaylistFile C:\\MUSIC\\LIST.PLA", "PlayEntry 0",
                                      "RefreshStatus", "Stop"}),
            Lines(ReadFile(log)));

  // Lets the next comparison start from an empty log. The recording shell opens the file anew for
  // each line and closes it again, so it can be deleted while that shell runs and comes back with
  // the next call.
  fs::remove(log);
  EXPECT_EQ(0u, wintest::RunProgram(Command(dir, "C:\\MUSIC\\A.MP3"), 20s).exit_code);
  ASSERT_TRUE(logged(5));
  EXPECT_EQ((std::vector<std::string>{"RemoveAll", "AddFile C:\\MUSIC\\A.MP3", "PlayEntry 0", "RefreshStatus",
                                      "Stop"}),
            Lines(ReadFile(log)));

  fs::remove(log);
  // A path with blanks arrives quoted, as every Windows shell passes it.
  EXPECT_EQ(0u, wintest::RunProgram(Command(dir, "\"C:\\MY MUSIC\\A.MP3\""), 20s).exit_code);
  ASSERT_TRUE(logged(5));
  // The quotes are gone and the blank is kept, so the path arrives as one file and not as two.
  EXPECT_EQ((std::vector<std::string>{"RemoveAll", "AddFile C:\\MY MUSIC\\A.MP3", "PlayEntry 0", "RefreshStatus",
                                      "Stop"}),
            Lines(ReadFile(log)));
  EXPECT_EQ(0u, Close(first, form).exit_code);
}

}  // namespace
}  // namespace melodeck
