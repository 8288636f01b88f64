// The Configuration window on a real registry, with a recording host and
// prompts. The test program sits in a directory of its own with a recording
// PLAYER.DLL beside it; it writes the skins, plug-in names and language files
// the window lists there.
#include "config/configuration_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "config/tests/recording_language_target.h"
#include "contract/player_contract.h"
#include "core/user_interface.h"
#include "forms/controls.h"
#include "forms/program_files.h"
#include "settings/settings_store.h"
#include "testing/wintest.h"

namespace melodeck::config {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kWindowSkin = "OBJECT MAIN = WINDOW { LEFT = 100 ; TOP = 100 ; WIDTH = 200 ; HEIGHT = 60 ; }\r\n";
// The window here is not called MAIN, yet it serves as a main window as well when the skin sits in
// the Main slot; the Apply tests rely on that.
constexpr const char* kAddOnSkin = "OBJECT BAR = WINDOW { LEFT = 100 ; TOP = 200 ; WIDTH = 100 ; HEIGHT = 40 ; }\r\n";
// A panel without a window, the shape for which Apply has to refuse a rebuild.
constexpr const char* kPanelOnlySkin = "OBJECT LOOSE = PANEL { LEFT = 0 ; TOP = 0 ; WIDTH = 10 ; HEIGHT = 10 ; }\r\n";

std::string ProgramDir() { return forms::ProgramDirectory(); }
std::string SkinFile(const std::string& skin) { return ProgramDir() + "SKIN\\" + skin + "\\UI.TXT"; }

// Binary mode keeps \r\n as it is on disk, so the result can be compared with the text a test put
// into the memo. A file that cannot be opened reads as empty.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}
// Missing folders are made first, so a test can add a skin by writing its script. The stream is a
// temporary and closes with the statement, so the text is on disk when the function returns.
void WriteFile(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string EngineLogPath() { return ProgramDir() + "engine.log"; }
// Emptying the log marks a starting point: what EngineSets finds later was caused by the steps
// after it.
void ClearEngineLog() { std::ofstream(EngineLogPath(), std::ios::trunc); }
// The engine's "set" lines ("set 117 15"), the notify window's left out.
std::vector<std::string> EngineSets() {
  std::vector<std::string> sets;
  std::ifstream log(EngineLogPath());
  // The space after 116 belongs to the match; without it a setting whose number merely begins with
  // 116 would be dropped as well.
  for (std::string line; std::getline(log, line);)
    if (line.rfind("set ", 0) == 0 && line.rfind("set 116 ", 0) != 0) sets.push_back(line);
  return sets;
}
std::string SetLine(int setting, const std::string& value) {
  std::string line = "set ";
  line += std::to_string(setting);
  line += ' ';
  line += value;
  return line;
}

// Plays the main form. A call is noted as one short text, such as "visible MSSkin2 0", and tests
// compare the whole text through Called. The interface is a real one when StartInterface has made
// it and null otherwise, so the window is tried in both states.
class RecordingHost final : public ConfigurationHost {
 public:
  UserInterface* Interface() override { return ui.get(); }
  // The call is noted before the null check, so tests without an interface see it too. The old
  // interface is destroyed before the new one is created, so the two never overlap; after a failed
  // Create, ui stays null.
  void RebuildInterface() override {
    calls.push_back("RebuildInterface");
    if (!ui) return;
    ui.reset();
    InterfaceFailure failure;
    ui = UserInterface::Create(nullptr, nullptr, &failure);
  }
  void SetMenuItemCaption(const std::string& item, const std::string& caption) override {
    calls.push_back("caption " + item + " " + caption);
  }
  void SetMenuItemVisible(const std::string& item, bool visible) override {
    calls.push_back("visible " + item + (visible ? " 1" : " 0"));
  }
  void OpenMenu(HostMenu menu, POINT) override {
    calls.push_back(menu == HostMenu::SongControl ? "OpenMenu song" : "OpenMenu sound");
  }
  void StopPlayback() override { calls.push_back("StopPlayback"); }
  void SetHotkeyAction(int digit, int action) override {
    calls.push_back("SetHotkeyAction " + std::to_string(digit) + " " + std::to_string(action));
  }
  void SetLiveHotkeys(bool on) override { calls.push_back(on ? "SetLiveHotkeys 1" : "SetLiveHotkeys 0"); }
  void RecaptureJoystick() override { calls.push_back("RecaptureJoystick"); }
  void SetMediaKeys(bool on) override { calls.push_back(on ? "SetMediaKeys 1" : "SetMediaKeys 0"); }
  bool AutoRead() const override { return auto_read; }
  void SetAutoRead(bool on) override {
    auto_read = on;
    calls.push_back(on ? "SetAutoRead 1" : "SetAutoRead 0");
  }
  LanguageTarget* MainFormLanguage() override { return &menus; }
  // Null puts the window in the situation where there is no Music Manager to translate.
  LanguageTarget* MusicManagerLanguage() override { return nullptr; }
  void Quit() override { calls.push_back("Quit"); }

  bool Called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

  std::unique_ptr<UserInterface> ui;
  std::vector<std::string> calls;
  bool auto_read = true;
  RecordingLanguageTarget menus;
};

// Answers at once in place of the dialogs, so no test waits for a user, and keeps the texts that
// would have been shown.
class RecordingPrompts final : public ConfigurationPrompts {
 public:
  // Cancel: the associations, shortcuts and Clean stop at their confirmation, before they write
  // anything.
  bool Confirm() override { return false; }
  void Tell(const std::string& text) override { told.push_back(text); }
  void ConversionError(const std::string& text) override { conversion_errors.push_back(text); }
  bool ChooseFont(std::string& name, int& height) override {
    // Kept before the name is overwritten, as it is what the window offered as the current font.
    preset_font = name;
    name = "Arial";
    // Negative as in a LOGFONT, where it gives the character height. The BChooseFont row expects
    // it in the settings as 16.
    height = -16;
    return true;
  }
  std::string ChooseFolder(const std::string&) override { return folder; }
  std::string ChooseIconFile(const std::string&) override { return {}; }

  std::vector<std::string> told;
  std::vector<std::string> conversion_errors;
  std::string preset_font;
  // Has no backslash at the end on purpose: the BBrowseDirectory row expects "C:\music out\" in
  // the settings, so the window must add it.
  std::string folder = "C:\\music out";
};

// Prepares the files the window lists and leaves both the window and the interface unmade. A test
// stores its settings, calls StartInterface if it needs a running engine, and then Open, because
// the window reads the settings while it is built.
class ConfigurationFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Takes away the skins an earlier test added, LOOSE for instance, which would otherwise turn
    // up in the lists.
    fs::remove_all(ProgramDir() + "SKIN");
    WriteFile(SkinFile("DEFAULT"), kWindowSkin);
    WriteFile(SkinFile("CONSOLE"), kAddOnSkin);
    WriteFile(SkinFile("ZETA"), kAddOnSkin);
    // A plain file among the skin folders, which the lists must leave out.
    WriteFile(ProgramDir() + "SKIN\\notes.txt", "not a skin");
    // The list goes by file names, so empty files are enough.
    WriteFile(ProgramDir() + "DEFAULT.SA", "");
    WriteFile(ProgramDir() + "SCOPELET.SA", "");
    // FALSE lets the copy replace the one an earlier test left.
    CopyFileA(MELODECK_SOURCE_DIR "/assets/LIRA.ICO", (ProgramDir() + "LIRA.ICO").c_str(), FALSE);
    fs::create_directories(ProgramDir() + "LANGUAGE");
    for (const char* language : {"ENGLISH", "GERMAN"}) {
      CopyFileA((std::string(MELODECK_SOURCE_DIR "/assets/LANGUAGE/") + language + ".LANGUAGE").c_str(),
                (ProgramDir() + "LANGUAGE\\" + language + ".LANGUAGE").c_str(), FALSE);
    }
    ClearEngineLog();
  }
  // The form reaches the interface through host_, so it goes first. The log is emptied last, so
  // that nothing written during the teardown is left for the next test.
  void TearDown() override {
    form_.reset();
    host_.ui.reset();
    ClearEngineLog();
  }

  // The assignment builds the new window before it destroys the old one. Tests that open a second
  // time therefore call form_.reset() first, so that the old window has stored its place before
  // the new one reads it.
  TFormConfiguration& Open() {
    form_ = std::make_unique<TFormConfiguration>(host_, &prompts_);
    return *form_;
  }
  void StartInterface() {
    InterfaceFailure failure;
    host_.ui = UserInterface::Create(nullptr, nullptr, &failure);
    ASSERT_TRUE(host_.ui) << failure.text;
    // Creating the interface may hand settings to the engine; those are not the window's doing and
    // must not be counted.
    ClearEngineLog();
  }
  HWND C(const char* name) const { return form_->Control(name); }
  // BM_CLICK makes the button notify its parent, and SendMessage returns after the window has
  // handled it, so results can be checked on the next line.
  void Click(const char* name) { SendMessageA(C(name), BM_CLICK, 0, 0); }
  void Choose(const char* name, int index) {
    HWND list = C(name);
    forms::SetComboSelection(list, index);
    // Selecting an entry by message does not make a combo box notify its parent, so the
    // notification a user's choice would cause is sent by hand.
    SendMessageA(form_->Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
  }
  // Looks the entry up by its text because positions differ between lists: ZETA is entry 2 in the
  // Main slot but entry 3 in an add-on slot, after "= none =".
  void Choose(const char* name, const std::string& item) {
    const std::vector<std::string> items = forms::ComboItems(C(name));
    const auto found = std::find(items.begin(), items.end(), item);
    ASSERT_NE(found, items.end()) << item;
    Choose(name, static_cast<int>(found - items.begin()));
  }
  std::string Text(const char* name) const { return forms::WindowText(C(name)); }
  std::string Shown(const char* list) const { return forms::ComboText(C(list)); }
  bool Checked(const char* name) const { return forms::IsChecked(C(name)); }

  // Members are destroyed in reverse order: form_ goes before the host and prompts it refers to,
  // and the registry cleanup comes last, after the form has stored its place.
  wintest::ScopedRegistryCleanup registry_;
  RecordingHost host_;
  RecordingPrompts prompts_;
  std::unique_ptr<TFormConfiguration> form_;
};

// Pins what a new user sees, and also which calls the main form gets while the window is being
// built.
TEST_F(ConfigurationFormTest, FromAnEmptyRegistryEveryControlShowsItsDefault) {
  TFormConfiguration& form = Open();
  EXPECT_FALSE(IsWindowVisible(form.Handle()));
  EXPECT_EQ("Configuration", forms::WindowText(form.Handle()));
  // This style gives the window a taskbar button of its own.
  EXPECT_EQ(WS_EX_APPWINDOW, GetWindowLongA(form.Handle(), GWL_EXSTYLE) & WS_EX_APPWINDOW);

  EXPECT_EQ("DEFAULT", Shown("CBSkin0"));
  EXPECT_EQ("CONSOLE", Shown("CBSkin1"));
  EXPECT_EQ("= none =", Shown("CBSkin2"));
  EXPECT_EQ("= none =", Shown("CBSkin3"));
  // Folders only, sorted; the Main slot has no "= none =".
  EXPECT_EQ((std::vector<std::string>{"CONSOLE", "DEFAULT", "ZETA"}), forms::ComboItems(C("CBSkin0")));
  // An add-on slot may stay empty, so its list has one entry more than the Main slot's.
  EXPECT_EQ((std::vector<std::string>{"= none =", "CONSOLE", "DEFAULT", "ZETA"}), forms::ComboItems(C("CBSkin3")));
  EXPECT_EQ("DEFAULT", Shown("CBSA"));
  EXPECT_EQ((std::vector<std::string>{"DEFAULT", "SCOPELET"}), forms::ComboItems(C("CBSA")));
  EXPECT_EQ("ENGLISH", Shown("CBLanguage"));
  for (const char* tint : {"ERed", "EGreen", "EBlue"}) EXPECT_EQ("100", Text(tint));
  EXPECT_EQ("", Text("EFont"));
  EXPECT_TRUE(Checked("RBSkin0"));
  EXPECT_EQ(kWindowSkin, Text("UI"));
  EXPECT_TRUE(Checked("RBHigh"));
  EXPECT_TRUE(Checked("RBStereo"));
  EXPECT_TRUE(Checked("RBPriority1"));
  EXPECT_TRUE(Checked("RBBufferSize12"));
  EXPECT_EQ("Wave Mapper (Default)", Shown("CBOutput"));
  EXPECT_EQ(ProgramDir(), Text("EDirectory"));
  EXPECT_FALSE(Checked("CHotkey"));
  EXPECT_TRUE(Checked("CMediaKeys"));
  EXPECT_FALSE(Checked("CJoystick"));
  EXPECT_TRUE(Checked("COptionSplash"));
  EXPECT_TRUE(Checked("COptionAutoRead"));
  // The keypad as the defaults lay it out.
  const std::pair<const char*, const char*> keys[] = {
      {"CBHotkey7", "Volume 10+"}, {"CBHotkey8", "Keep Down"}, {"CBHotkey9", "Speed 1+"},
      {"CBHotkey4", "Volume 10-"}, {"CBHotkey5", "Stop"},      {"CBHotkey6", "Speed 1-"},
      {"CBHotkey1", "Prev. Song"}, {"CBHotkey2", "Play"},      {"CBHotkey3", "Next Song"},
      {"CBHotkey0", "MusicManager"}};
  for (const auto& [list, action] : keys) EXPECT_EQ(action, Shown(list)) << list;
  // The actions are numbered 0 to 16, which is why 16 is the last entry another test can choose.
  EXPECT_EQ(17u, forms::ComboItems(C("CBHotkey0")).size());

  // The main form hears the remotes' values and the add-on item; nothing else.
  EXPECT_TRUE(host_.Called("SetLiveHotkeys 0"));
  // Key 7 goes over as action number 5, the entry its list shows as "Volume 10+".
  EXPECT_TRUE(host_.Called("SetHotkeyAction 7 5"));
  EXPECT_TRUE(host_.Called("SetMediaKeys 1"));
  EXPECT_TRUE(host_.Called("caption MSSkin1 CONSOLE"));
  // One add-on is set, so the separator shows; slot 2 is empty, so its menu item is hidden.
  EXPECT_TRUE(host_.Called("visible MSBreak 1"));
  EXPECT_TRUE(host_.Called("visible MSSkin2 0"));
  for (const char* never : {"StopPlayback", "RecaptureJoystick", "SetAutoRead 1", "RebuildInterface"})
    EXPECT_FALSE(host_.Called(never)) << never;
  EXPECT_EQ("ENGLISH", ReadSetting(settings::kLanguage));
  // -1 is the number behind "Wave Mapper (Default)".
  EXPECT_EQ(-1, ReadSetting(settings::kOutputDevice));
}

// Filling the controls must not run the code that a user's click runs. The stored values differ
// from the defaults, so controls really have to move, and a value passed on by mistake would show
// in the log or among the host's calls.
TEST_F(ConfigurationFormTest, ConstructionHandsTheRunningEngineNothing) {
  StartInterface();
  WriteSetting(settings::kPriority, 2);
  WriteSetting(settings::kQuality, 1);
  WriteSetting(settings::kUseJoystick, 1);
  Open();
  EXPECT_TRUE(Checked("RBPriority2"));
  EXPECT_TRUE(Checked("RBMedium"));
  EXPECT_TRUE(Checked("CJoystick"));
  EXPECT_EQ(std::vector<std::string>{}, EngineSets());
  EXPECT_FALSE(host_.Called("RecaptureJoystick"));
  // The interface was created before quality 1 was stored, so the variable still holds 0. A 1 here
  // would have come from the window.
  EXPECT_EQ(0, *host_.ui->Engine().IntVariable(pvQuality)) << "the interface set it; the window did not";
}

// Each control stores its value at once and hands it on.
TEST_F(ConfigurationFormTest, EachControlStoresItsValueAndTellsTheEngineOrTheMainForm) {
  StartInterface();
  Open();
  // One use of a control with its expected traces: the stored value, the engine's line and the
  // main form's call.
  struct Row {
    const char* control;
    std::function<void()> act;
    std::function<bool()> stored;
    std::string engine_set;   // "" when the engine hears nothing
    std::string host_call;    // "" when the main form hears nothing
  };
  // Refers into the running interface, so no row may press Apply: a rebuild would destroy the
  // object behind it.
  const EngineBinding& engine = host_.ui->Engine();
  // The rows run in order on one window and build on each other. BClearFont follows BChooseFont so
  // that there is a font to clear, and CBSkin2 is the last slot touched, as the checks after the
  // loop expect. A radio's number is not its value: RBPriority3 stores 15. Entry 0 of CBOutput is
  // the disk output and stores -2.
  const Row rows[] = {
      {"RBMedium", [&] { Click("RBMedium"); }, [] { return ReadSetting(settings::kQuality) == 1; }, "", ""},
      {"RBMono", [&] { Click("RBMono"); }, [] { return ReadSetting(settings::kChannel) == 1; }, "", ""},
      {"RBPriority3", [&] { Click("RBPriority3"); }, [] { return ReadSetting(settings::kPriority) == 15; },
       SetLine(psPriority, "15"), ""},
      {"RBPriority0", [&] { Click("RBPriority0"); }, [] { return ReadSetting(settings::kPriority) == 0; },
       SetLine(psPriority, "0"), ""},
      {"RBBufferSize16", [&] { Click("RBBufferSize16"); }, [] { return ReadSetting(settings::kBufferSize) == 16; },
       SetLine(psBufferSize, "16"), ""},
      {"CBOutput", [&] { Choose("CBOutput", 0); }, [] { return ReadSetting(settings::kOutputDevice) == -2; },
       SetLine(psOutputDevice, "-2"), "StopPlayback"},
      {"BBrowseDirectory", [&] { Click("BBrowseDirectory"); },
       [] { return ReadSetting(settings::kOutputDirectory) == "C:\\music out\\"; },
       SetLine(psOutputDirectory, "C:\\music out\\"), ""},
      {"CBHotkey3", [&] { Choose("CBHotkey3", 16); }, [] { return ReadSetting(settings::kHotkey[3]) == 16; }, "",
       "SetHotkeyAction 3 16"},
      {"CHotkey", [&] { Click("CHotkey"); }, [] { return ReadSetting(settings::kUseHotkey) == 1; }, "",
       "SetLiveHotkeys 1"},
      {"CJoystick", [&] { Click("CJoystick"); }, [] { return ReadSetting(settings::kUseJoystick) == 1; }, "",
       "RecaptureJoystick"},
      {"CMediaKeys", [&] { Click("CMediaKeys"); }, [] { return ReadSetting(settings::kUseMediaKeys) == 0; }, "",
       "SetMediaKeys 0"},
      {"COptionSplash", [&] { Click("COptionSplash"); }, [] { return ReadSetting(settings::kSplashScreen) == 0; }, "",
       ""},
      {"COptionAutoRead", [&] { Click("COptionAutoRead"); }, [] { return ReadSetting(settings::kAutoRead) == 0; },
       "", "SetAutoRead 0"},
      {"CBSA", [&] { Choose("CBSA", "SCOPELET"); },
       [] { return ReadSetting(settings::kSpectrumAnalyzer) == "SCOPELET.SA"; }, "", ""},
      {"CBSkin1", [&] { Choose("CBSkin1", "ZETA"); }, [] { return ReadSetting(settings::kSkin[1]) == "ZETA"; }, "",
       ""},
      {"CBSkin2", [&] { Choose("CBSkin2", 0); }, [] { return ReadSetting(settings::kSkin[2]) == "."; }, "", ""},
      {"BChooseFont", [&] { Click("BChooseFont"); },
       [] { return ReadSetting(settings::kFontName) == "Arial" && ReadSetting(settings::kFontSize) == 16; }, "", ""},
      {"BClearFont", [&] { Click("BClearFont"); },
       [] { return ReadSetting(settings::kFontName).empty() && ReadSetting(settings::kFontSize) == -1; }, "", ""},
      {"BSongControl", [&] { Click("BSongControl"); }, [] { return true; }, "", "OpenMenu song"},
      {"BSoundControl", [&] { Click("BSoundControl"); }, [] { return true; }, "", "OpenMenu sound"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.control);
    // Both records are emptied for each row, so a call made by an earlier row cannot satisfy a
    // later one.
    ClearEngineLog();
    host_.calls.clear();
    row.act();
    EXPECT_TRUE(row.stored());
    const std::vector<std::string> sets = EngineSets();
    if (row.engine_set.empty()) {
      EXPECT_EQ(std::vector<std::string>{}, sets);
    } else {
      // Comparing the whole list also catches a value that is sent twice or along with another.
      EXPECT_EQ(std::vector<std::string>{row.engine_set}, sets);
    }
    if (!row.host_call.empty()) {
      EXPECT_TRUE(host_.Called(row.host_call));
    }
  }
  // Quality and channel go straight into the engine's variables.
  EXPECT_EQ(1, *engine.IntVariable(pvQuality));
  EXPECT_EQ(1, *engine.IntVariable(pvChannel));
  // Choosing "= none =" checked slot 2 and emptied the memo.
  EXPECT_TRUE(Checked("RBSkin2"));
  EXPECT_EQ("", Text("UI"));
}

TEST_F(ConfigurationFormTest, OutOfRangeValuesAreShownAndStoredAsTheRulesSay) {
  struct Case {
    int priority, buffer_size, output_device, quality;
    const char* priority_radio;  // null: none checked
    const char* buffer_radio;
    int stored_priority, stored_output, stored_quality;
    const char* output_entry;
  };
  // Priority is held to 0 to 15: 20 becomes 15 and -3 becomes 0, while 7 stays but matches no
  // radio. Buffer size 9 shows the lowest radio, 99 the highest and 13 none. The unknown devices
  // -5 and 400 become -1, while -2 is the disk output. Quality 5 becomes 0.
  const Case cases[] = {
      {7, 13, -5, 5, nullptr, nullptr, 7, -1, 0, "Wave Mapper (Default)"},
      {20, 9, -2, 1, "RBPriority3", "RBBufferSize10", 15, -2, 1, "= Disk Output ="},
      {-3, 99, 400, 0, "RBPriority0", "RBBufferSize16", 0, -1, 0, "Wave Mapper (Default)"},
  };
  const char* priority_radios[] = {"RBPriority0", "RBPriority1", "RBPriority2", "RBPriority3"};
  const char* buffer_radios[] = {"RBBufferSize10", "RBBufferSize12", "RBBufferSize14", "RBBufferSize16"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.priority);
    WriteSetting(settings::kPriority, c.priority);
    WriteSetting(settings::kBufferSize, c.buffer_size);
    WriteSetting(settings::kOutputDevice, c.output_device);
    WriteSetting(settings::kQuality, c.quality);
    Open();
    // Goes over the whole group, so a second checked radio fails too. With a null name, each radio
    // is expected to be unchecked.
    for (const char* radio : priority_radios)
      EXPECT_EQ(c.priority_radio && std::string(radio) == c.priority_radio, Checked(radio)) << radio;
    for (const char* radio : buffer_radios)
      EXPECT_EQ(c.buffer_radio && std::string(radio) == c.buffer_radio, Checked(radio)) << radio;
    EXPECT_EQ(c.stored_priority, ReadSetting(settings::kPriority));
    // Compared with the value written above: a buffer size no radio stands for is shown as well as
    // possible but not corrected in the settings.
    EXPECT_EQ(c.buffer_size, ReadSetting(settings::kBufferSize));
    EXPECT_EQ(c.stored_output, ReadSetting(settings::kOutputDevice));
    EXPECT_EQ(c.stored_quality, ReadSetting(settings::kQuality));
    EXPECT_EQ(c.output_entry, Shown("CBOutput"));
    form_.reset();
  }
}

TEST_F(ConfigurationFormTest, TheWindowKeepsItsSmallestSizeAndStaysOnTheScreen) {
  TFormConfiguration& form = Open();
  // Asks for 300 x 300, which is too small in both directions; the window answers with 410 x 400.
  SetWindowPos(form.Handle(), nullptr, 0, 0, 300, 300, SWP_NOMOVE | SWP_NOZORDER);
  RECT r;
  GetWindowRect(form.Handle(), &r);
  EXPECT_EQ(410, r.right - r.left);
  EXPECT_EQ(400, r.bottom - r.top);

  // Minimised when the program ends: the normal place is stored.
  SetWindowPos(form.Handle(), nullptr, 120, 90, 500, 450, SWP_NOZORDER);
  // While minimised, GetWindowRect no longer gives the normal place. Storing its result would lose
  // 120, 90, 500 and 450, so the form has to take the restored position.
  ShowWindow(form.Handle(), SW_SHOWMINNOACTIVE);
  form_.reset();
  EXPECT_EQ(120, ReadSetting(settings::kConfigLeft));
  EXPECT_EQ(90, ReadSetting(settings::kConfigTop));
  EXPECT_EQ(500, ReadSetting(settings::kConfigWidth));
  EXPECT_EQ(450, ReadSetting(settings::kConfigHeight));

  // A stored place off every screen is brought back.
  WriteSetting(settings::kConfigLeft, -20000);
  WriteSetting(settings::kConfigTop, 30000);
  Open();
  GetWindowRect(form_->Handle(), &r);
  // With this flag the result is null when the rectangle touches no monitor, so any other value
  // shows that part of the window can be seen.
  EXPECT_NE(nullptr, MonitorFromRect(&r, MONITOR_DEFAULTTONULL));
  // Bringing the window back moves it but keeps the stored width.
  EXPECT_EQ(500, r.right - r.left);

  // A place partly below the work area comes back whole inside it.
  form_.reset();
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  WriteSetting(settings::kConfigLeft, 60);
  // With a height of 450, a top 100 pixels above the lower edge leaves 350 pixels outside. The
  // window has to move up by those 350, with its left edge and its height unchanged.
  WriteSetting(settings::kConfigTop, work.bottom - 100);
  Open();
  GetWindowRect(form_->Handle(), &r);
  EXPECT_EQ(60, r.left);
  EXPECT_EQ(work.bottom, r.bottom);
  EXPECT_EQ(450, r.bottom - r.top);
}

TEST_F(ConfigurationFormTest, TheMemoSavesOnlyIntoTheScriptItCameFrom) {
  Open();
  // Slot 1 selected, then its skin changed while it stays selected: the memo follows.
  Click("RBSkin1");
  EXPECT_EQ(1, form_->SelectedSkinSlot());
  EXPECT_EQ(kAddOnSkin, Text("UI"));
  // CONSOLE and ZETA start with the same script, so ZETA gets a text of its own; otherwise the
  // memo could keep the old script unnoticed.
  WriteFile(SkinFile("ZETA"), "ZETA SCRIPT\r\n");
  Choose("CBSkin1", "ZETA");
  EXPECT_EQ("ZETA SCRIPT\r\n", Text("UI"));
  SetWindowTextA(C("UI"), "EDITED\r\n");
  Click("BSaveUI");
  EXPECT_EQ("EDITED\r\n", ReadFile(SkinFile("ZETA")));
  // CONSOLE was loaded when the slot was selected, so a save that remembered the first file would
  // have overwritten it.
  EXPECT_EQ(kAddOnSkin, ReadFile(SkinFile("CONSOLE")));
  EXPECT_EQ(std::vector<std::string>{}, prompts_.told);

  // A script that cannot be read leaves the memo with its own file.
  fs::remove(SkinFile("CONSOLE"));
  // The slot now names CONSOLE while the memo still holds ZETA's text. Saving has to go by the
  // file that was loaded, not by the slot, or ZETA's text would appear as CONSOLE's script.
  Choose("CBSkin1", "CONSOLE");
  EXPECT_EQ("EDITED\r\n", Text("UI"));
  SetWindowTextA(C("UI"), "EDITED AGAIN\r\n");
  Click("BSaveUI");
  EXPECT_FALSE(fs::exists(SkinFile("CONSOLE")));
  EXPECT_EQ("EDITED AGAIN\r\n", ReadFile(SkinFile("ZETA")));

  // A failed save (the script held open by another program) says so and
  // leaves the script whole, with no copy beside it.
  Click("BLoadUI");
  // Share mode 0 refuses other attempts to open the file while this handle lives, so the save can
  // neither write nor replace the script.
  HANDLE held = CreateFileA(SkinFile("ZETA").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  SetWindowTextA(C("UI"), "LOST\r\n");
  Click("BSaveUI");
  // Released before the checks, because reading the script back would be refused as well.
  CloseHandle(held);
  ASSERT_EQ(1u, prompts_.told.size());
  EXPECT_NE(std::string::npos, prompts_.told[0].find("could not be saved"));
  EXPECT_EQ("EDITED AGAIN\r\n", ReadFile(SkinFile("ZETA")));
  // Counts names that begin with UI.TXT, so a leftover such as UI.TXT.tmp beside the script would
  // make it 2.
  size_t named_alike = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(SkinFile("ZETA")).parent_path()))
    named_alike += entry.path().filename().string().rfind("UI.TXT", 0) == 0;
  EXPECT_EQ(1u, named_alike) << "only the script itself";
}

TEST_F(ConfigurationFormTest, AStoredSkinThatIsGoneGivesTheMemoNoFile) {
  WriteSetting(settings::kSkin[0], "MISSING");
  Open();
  // MISSING is not among the folders, so no entry can be selected.
  EXPECT_EQ(-1, forms::ComboSelection(C("CBSkin0")));
  EXPECT_EQ("", Text("UI"));
  SetWindowTextA(C("UI"), "TEXT\r\n");
  Click("BSaveUI");
  // The two places a careless save could reach: a path made without a skin name, and the folder of
  // the stored name.
  EXPECT_FALSE(fs::exists(ProgramDir() + "SKIN\\UI.TXT"));
  EXPECT_FALSE(fs::exists(SkinFile("MISSING")));
}

TEST_F(ConfigurationFormTest, LanguagesReachTheTitleAndTheMenus) {
  WriteSetting(settings::kLanguage, "GERMAN");
  Open();
  EXPECT_EQ("GERMAN", Shown("CBLanguage"));
  EXPECT_EQ("Einstellungen", forms::WindowText(form_->Handle()));
  // The menu texts go to the recording target, so no real main form is needed to see them.
  EXPECT_EQ("&Einstellungen", host_.menus.Caption("MSConfiguration"));

  // Switches both ways, because a language has to replace the texts the one before it left.
  Choose("CBLanguage", "ENGLISH");
  EXPECT_EQ("Configuration", forms::WindowText(form_->Handle()));
  EXPECT_EQ("ENGLISH", ReadSetting(settings::kLanguage));
  Choose("CBLanguage", "GERMAN");
  EXPECT_EQ("Einstellungen", forms::WindowText(form_->Handle()));
  EXPECT_EQ("GERMAN", ReadSetting(settings::kLanguage));
  // The window's own controls take captions by name, also before they exist.
  form_->SetCaption("BApplySkin", "Anwenden");
  EXPECT_EQ("Anwenden", Text("BApplySkin"));
  EXPECT_EQ("Anwenden", form_->Caption("BApplySkin"));
}

TEST_F(ConfigurationFormTest, ApplyStoresTheTintRebuildsOnceAndFollowsTheNewSkins) {
  StartInterface();
  Open();
  Choose("CBSkin2", "ZETA");
  SetWindowTextA(C("ERed"), "50");
  // Choosing the skin has already caused calls; the checks below are about Apply alone.
  host_.calls.clear();
  Click("BApplySkin");
  EXPECT_EQ(50, ReadSetting(settings::kTintR));
  // Counted rather than looked up, since Called would also accept two rebuilds.
  EXPECT_EQ(1, std::count(host_.calls.begin(), host_.calls.end(), "RebuildInterface"));
  EXPECT_TRUE(host_.Called("caption MSSkin2 ZETA"));
  EXPECT_TRUE(host_.Called("visible MSSkin2 1"));
  ASSERT_TRUE(host_.ui);
  // The new interface picked up 50, which shows that the tint is stored before the rebuild.
  EXPECT_EQ(50, host_.ui->TintRed());
  EXPECT_EQ(kAddOnSkin, Text("UI")) << "Reopen after Apply";

  // A tint that is no number stops Apply at that field.
  SetWindowTextA(C("ERed"), "70");
  SetWindowTextA(C("EGreen"), "abc");
  host_.calls.clear();
  Click("BApplySkin");
  EXPECT_EQ(std::vector<std::string>{"abc"}, prompts_.conversion_errors);
  // The fields are taken in the order red, green, blue. Red is already stored as 70 when "abc"
  // stops the run, and green keeps its 100.
  EXPECT_EQ(70, ReadSetting(settings::kTintR));
  EXPECT_EQ(100, ReadSetting(settings::kTintG));
  EXPECT_FALSE(host_.Called("RebuildInterface"));
}

TEST_F(ConfigurationFormTest, ApplyKeepsTheInterfaceWhenTheMainSkinGivesNoMainWindow) {
  // DEFAULT loses its window as well, so it cannot supply one in LOOSE's place.
  WriteFile(SkinFile("DEFAULT"), kPanelOnlySkin);
  WriteFile(SkinFile("LOOSE"), kPanelOnlySkin);
  WriteSetting(settings::kSkin[0], "LOOSE");
  // "." is how "= none =" is stored; it keeps the default add-on CONSOLE, which has a window, out
  // of the first half.
  WriteSetting(settings::kSkin[1], ".");
  Open();
  Click("BApplySkin");
  EXPECT_FALSE(host_.Called("RebuildInterface"));
  ASSERT_EQ(1u, prompts_.told.size());
  EXPECT_NE(std::string::npos, prompts_.told[0].find("LOOSE gives no main window")) << prompts_.told[0];

  // An add-on's window never stands in for the main one.
  prompts_.told.clear();
  // CONSOLE does have a window, but in an add-on slot, so the refusal must stay.
  Choose("CBSkin3", "CONSOLE");
  Click("BApplySkin");
  EXPECT_FALSE(host_.Called("RebuildInterface"));
  EXPECT_EQ(1u, prompts_.told.size());

  // Once the main skin has a window of its own, Apply goes ahead.
  prompts_.told.clear();
  // Apply has to read the script again now, since LOOSE was refused a moment ago with the same
  // name in the slot.
  WriteFile(SkinFile("LOOSE"), kAddOnSkin);
  Click("BApplySkin");
  EXPECT_TRUE(host_.Called("RebuildInterface"));
  EXPECT_EQ(std::vector<std::string>{}, prompts_.told);
}

TEST_F(ConfigurationFormTest, ShownCentredOnTheSystemPageAndClosingOnlyHides) {
  TFormConfiguration& form = Open();
  form.ShowSystemPage();
  EXPECT_TRUE(IsWindowVisible(form.Handle()));
  EXPECT_EQ(TFormConfiguration::kPageSystem, form.CurrentPage());
  RECT r;
  GetWindowRect(form.Handle(), &r);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  // The work area leaves out the taskbar, and the checks allow one pixel because halving an odd
  // size rounds.
  GetMonitorInfoA(MonitorFromWindow(form.Handle(), MONITOR_DEFAULTTOPRIMARY), &info);
  EXPECT_NEAR((info.rcWork.left + info.rcWork.right) / 2, (r.left + r.right) / 2, 1);
  EXPECT_NEAR((info.rcWork.top + info.rcWork.bottom) / 2, (r.top + r.bottom) / 2, 1);
  // Left to Windows, WM_CLOSE would destroy the window; the form has to catch it and hide, so that
  // it can be shown again.
  SendMessageA(form.Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(form.Handle()));
  EXPECT_FALSE(IsWindowVisible(form.Handle()));
}

// Pictures of the five pages, for a look at the layout.
TEST_F(ConfigurationFormTest, ScreenshotsOfThePages) {
  // Checks just that the pictures can be taken and saved; the layout itself is for a person to
  // judge.
  TFormConfiguration& form = Open();
  form.ShowWindowPage();
  const std::string folder = MELODECK_TEST_TMP_DIR "/config";
  fs::create_directories(folder);
  // In page order, because the page number picks the file name.
  const char* names[] = {"visual", "audio", "controller", "system", "about"};
  for (int page = 0; page < 5; ++page) {
    form.ShowPage(page);
    // Repaints the window and its children before returning, and the pause after it lets waiting
    // messages through, so the picture does not show the page before.
    RedrawWindow(form.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    wintest::PumpMessages(150ms);
    const wintest::Pixels shown = wintest::CaptureScreen(form.Handle());
    ASSERT_GT(shown.width, 0);
    EXPECT_TRUE(wintest::SaveBitmap(shown, folder + "/configuration_" + names[page] + ".bmp"));
  }
}

}  // namespace
}  // namespace melodeck::config
