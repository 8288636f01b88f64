// The popup menus on a real interface: a recording PLAYER.DLL beside the test
// program, a small skin written into the program directory, items chosen as
// the menu sends them (WM_COMMAND to the main form) or by real keys in an
// open menu.
#include "shell/control_menus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/win32/interface_playback.h"
#include "forms/program_files.h"
#include "library/playlist.h"
#include "settings/settings_store.h"
#include "shell/main_form.h"
#include "skin/win32/skin_button.h"
#include "skin/win32/skin_window.h"
#include "testing/wintest.h"

namespace melodeck::shell {
namespace {

using namespace std::chrono_literals;
using Id = MenuItemId;

// The TYPE flags drive the greying tests: MAIN may go full screen but not become a bar, CONSOLE
// the other way round. Only TE and preset B of the sound commands have a button, so only these can
// report a state or run a command after a broadcast. The clicks at 10,10 hit the middle of the 20
// by 20 buttons.
constexpr const char* kSkinWithStateButtons = R"(
OBJECT MAIN = WINDOW { LEFT = 100 ; TOP = 100 ; WIDTH = 200 ; HEIGHT = 60 ; TYPE = CANMOVE | CANFULLSCREEN ;
  FULLSCREEN = 640 , 480 ;
  OBJECT REPEAT = BUTTON { FUNCTION = REPEATSTATE ; TYPE = TRIPLESTATEBUTTON ; LEFT = 5 ; TOP = 5 ; WIDTH = 20 ; HEIGHT = 20 ; }
  OBJECT SHUFFLE = BUTTON { FUNCTION = SHUFFLESTATE ; TYPE = DOUBLESTATEBUTTON ; LEFT = 30 ; TOP = 5 ; WIDTH = 20 ; HEIGHT = 20 ; }
  OBJECT TE = BUTTON { FUNCTION = TESTATE ; TYPE = TRIPLESTATEBUTTON ; LEFT = 55 ; TOP = 5 ; WIDTH = 20 ; HEIGHT = 20 ; }
  OBJECT PRESETB = BUTTON { FUNCTION = EQLOADSETB ; TYPE = DOUBLESTATEBUTTON ; LEFT = 80 ; TOP = 5 ; WIDTH = 20 ; HEIGHT = 20 ; }
}
OBJECT CONSOLE = WINDOW { LEFT = 100 ; TOP = 200 ; WIDTH = 100 ; HEIGHT = 40 ; TYPE = CANMOVE | CANLIRABAR ; }
)";

// With no buttons a broadcast finds no object, and with no TYPE neither bar nor full screen is
// asked for.
constexpr const char* kSkinWithoutButtons = R"(
OBJECT MAIN = WINDOW { LEFT = 100 ; TOP = 100 ; WIDTH = 200 ; HEIGHT = 60 ; }
)";

// The name is appended directly, so the directory has to come with its closing backslash.
std::string EngineLogPath() { return forms::ProgramDirectory() + "engine.log"; }

// The engine's "set" lines since the log was emptied ("set 102 32").
std::vector<std::string> EngineSets() {
  std::vector<std::string> sets;
  std::ifstream log(EngineLogPath());
  // rfind with position 0 tests only the start of the line. Lines for setting 116 are left out, so
  // they do not appear in the expected lists.
  for (std::string line; std::getline(log, line);)
    if (line.rfind("set ", 0) == 0 && line.rfind("set 116 ", 0) != 0) sets.push_back(line);
  return sets;
}

// Opening with trunc empties the file, and the temporary stream closes it at once.
void ClearEngineLog() { std::ofstream(EngineLogPath(), std::ios::trunc); }

// MF_BYCOMMAND also searches the submenus, so the top menu's handle is enough for an item such as
// ControlVolume75. Ask only for items that are in the menu: for an absent one GetMenuState returns
// all bits set, which would read as checked.
bool Checked(HMENU menu, Id id) {
  return (GetMenuState(menu, static_cast<UINT>(id), MF_BYCOMMAND) & MF_CHECKED) != 0;
}
bool Greyed(HMENU menu, Id id) {
  return (GetMenuState(menu, static_cast<UINT>(id), MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) != 0;
}

// #32768 is the window class Windows uses for popup menus. Each search goes on behind the last
// window found, because a menu window can exist without being visible.
HWND ShownMenuWindow() {
  for (HWND w = FindWindowExA(nullptr, nullptr, "#32768", nullptr); w; w = FindWindowExA(nullptr, w, "#32768", nullptr))
    if (IsWindowVisible(w)) return w;
  return nullptr;
}

// Types keys into the next menu that shows, from a second thread; a menu
// still open afterwards is cancelled so the test cannot hang in it.
class KeysIntoMenu {
 public:
  // Has to be created before the menu opens: an open menu runs its own message loop and holds the
  // test's thread until it closes. The thread works on this object, so the object must stay where
  // it is until Join.
  KeysIntoMenu(HWND owner, std::vector<WORD> keys)
      : thread_([this, owner, keys] {
          // Waits up to 300 * 10 ms = 3 s for a menu. If none comes, shown_ stays false and the
          // test's assertion on MenuShown reports it.
          for (int i = 0; i < 300 && !ShownMenuWindow(); ++i) Sleep(10);
          shown_ = ShownMenuWindow() != nullptr;
          Sleep(100);
          for (WORD key : keys) {
            wintest::PressKey(key);
            Sleep(50);
          }
          // The keys normally close the menu; it gets 100 * 10 ms = 1 s for that. WM_CANCELMODE is
          // posted to the owner because the menu loop runs on that window's thread.
          for (int i = 0; i < 100 && ShownMenuWindow(); ++i) Sleep(10);
          if (ShownMenuWindow()) PostMessageA(owner, WM_CANCELMODE, 0, 0);
        }) {}
  ~KeysIntoMenu() { Join(); }
  // Tests call this to wait for the keys, and the destructor calls it again; joinable makes the
  // second call do nothing.
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  // Final only after Join, since the thread may still be waiting for the menu before that.
  bool MenuShown() const { return shown_; }

 private:
  // Declared before the thread: members are built in this order, and the thread writes the flag
  // while it runs.
  std::atomic<bool> shown_{false};
  std::thread thread_;
};

class ControlMenusTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The form goes first, because shutting down still writes engine lines; emptying the log
    // afterwards keeps them out of the next test.
    form_.reset();
    ClearEngineLog();
  }

  // Writes the skin as the only slot (with an add-on in slot 1 when given)
  // and starts the main form on it.
  void Start(const char* script, const char* add_on = nullptr) {
    // CreateDirectoryA makes one level at a time, so SKIN comes before the skin's own directory. A
    // directory that is already there makes the call fail, which does no harm, and UI.TXT is
    // overwritten.
    auto write = [](const std::string& name, const char* text) {
      const std::string skin = forms::ProgramDirectory() + "SKIN\\" + name + "\\";
      CreateDirectoryA((forms::ProgramDirectory() + "SKIN").c_str(), nullptr);
      CreateDirectoryA(skin.c_str(), nullptr);
      std::ofstream(skin + "UI.TXT") << text;
    };
    write("MENUS", script);
    if (add_on) write("MENUSADDON", add_on);
    WriteSetting(settings::kSplashScreen, 0);
    WriteSetting(settings::kSkin[0], "MENUS");
    // The add-on slot is written in either case, with "." for no skin, so nothing left in that
    // setting is loaded.
    WriteSetting(settings::kSkin[1], add_on ? "MENUSADDON" : ".");
    // Both hooks write to one list, so a test can check the order of documents and the music
    // manager together. They are set before the form is built, because the form receives parts_ in
    // its constructor.
    parts_.menu_hooks.open_document = [this](const std::string& document) { documents_.push_back(document); };
    parts_.menu_hooks.show_music_manager = [this] { documents_.push_back("music manager"); };
    form_ = std::make_unique<MainForm>(nullptr, parts_);
    InterfaceFailure failure;
    ASSERT_TRUE(form_->StartInterface(&failure)) << failure.text;
    // Drops what starting up has logged, so a test sees only the lines it causes.
    ClearEngineLog();
  }

  UserInterface& Ui() { return *form_->Interface(); }
  HMENU Menu(MenuKind kind) { return form_->Menus().Handle(kind); }
  // Delivers the id the way a menu does. SendMessageA returns only after the form has handled it,
  // so the result can be checked on the next line.
  void Send(Id id) { SendMessageA(form_->Handle(), WM_COMMAND, static_cast<WPARAM>(id), 0); }
  // A reference into the engine's own variable. Tests write through it to pose as the value the
  // engine now plays with.
  float& EngineFloat(PlayerVariable v) { return *Ui().Engine().FloatVariable(v); }
  skin::SkinObject* Object(const char* name) { return Ui().Skins()->Find(name); }
  // PM_REMOVE takes the message out, so one quit is counted once and does not end a message loop
  // that runs later.
  bool QuitPosted() {
    MSG message;
    return PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
  }

  // form_ is declared last and so destroyed first, while the parts and the list its hooks write to
  // are still there; the registry cleanup comes last of all.
  wintest::ScopedRegistryCleanup registry_;
  ShellParts parts_;
  std::vector<std::string> documents_;
  std::unique_ptr<MainForm> form_;
};

// The interface's command table on a real skin: the effect buttons run from
// the menu reach it as the buttons do.
TEST_F(ControlMenusTest, EachButtonCommandRunsTheOneHandlerTheInterfaceHoldsForIt) {
  using skin::Command;
  Start(kSkinWithStateButtons);
  for (Command own : {Command::Popup, Command::TopState, Command::PopupState, Command::DockingState,
                      Command::OpenFile, Command::ShuffleState, Command::RepeatState, Command::HelpState,
                      Command::EqState, Command::TeState, Command::CrState, Command::WsState, Command::VrState}) {
    EXPECT_TRUE(Ui().HasCommandHandler(own)) << skin::CommandName(own);
  }

  // Playback control adds the song buttons and takes them away again.
  Playlist playlist;
  std::vector<std::string> shown;
  {
    // A playlist window that notes only the request to show it; the other calls are required by
    // the interface and have no part in this test.
    struct Window final : PlaylistWindow {
      explicit Window(std::vector<std::string>& shown) : shown_(shown) {}
      void ShowPlaylist() override { shown_.push_back("music manager"); }
      void RefreshStatus() override {}
      void LyricLoaded(const tagMusicInformation&, const LyricCuts&) override {}
      std::vector<std::string>& shown_;
    } window(shown);
    // The inner block matters: the song commands are there while this object lives, and its end at
    // the closing brace takes them away, which is checked right after.
    InterfacePlayback playback(Ui(), playlist, window);
    for (Command song : {Command::Play, Command::Stop, Command::NextSong, Command::PrevSong, Command::MusicManager})
      EXPECT_TRUE(Ui().HasCommandHandler(song)) << skin::CommandName(song);
    // TE serves only as the button argument. The command passed in decides which handler runs, not
    // the button's own function.
    Ui().RunSkinCommand(static_cast<skin::SkinButton&>(*Object("TE")), Command::MusicManager);
    EXPECT_EQ((std::vector<std::string>{"music manager"}), shown);
  }
  EXPECT_FALSE(Ui().HasCommandHandler(Command::Play));
  EXPECT_TRUE(Ui().HasCommandHandler(Command::TeState)) << "the interface's own stay";

  // A replaced handler is the only one that runs: the engine hears the menu, not the button.
  std::vector<int> states;
  Ui().SetCommandHandler(Command::TeState,
                         [&](skin::SkinButton& button) { states.push_back(button.command_state()); });
  // The menu sets the engine itself and then broadcasts TESTATE, which puts the button in state 2
  // and runs its command. With the handler replaced, that second step lands in states, so the log
  // holds one line and not the two of the normal route.
  Send(Id::ControlTE);
  EXPECT_EQ((std::vector<int>{2}), states);
  EXPECT_EQ((std::vector<std::string>{"set 108 2"}), EngineSets());

  // Without a handler the button's command does nothing, and nothing breaks.
  Ui().SetCommandHandler(Command::TeState, nullptr);
  ClearEngineLog();
  // The effect was on, so this choice switches it off. The list of states stays at one entry
  // because the removed handler is not called.
  Send(Id::ControlTE);
  EXPECT_EQ(1u, states.size());
  EXPECT_EQ(1u, EngineSets().size()) << "the menu's own setting only";
  Ui().RunSkinCommand(static_cast<skin::SkinButton&>(*Object("TE")), Command::Configuration);
}

TEST_F(ControlMenusTest, KeepDownLowersTheEngineAndTheShutdownTakesItBack) {
  Start(kSkinWithStateButtons);
  // The volume is written by hand before each step, so that each choice starts from the value the
  // last one asked for.
  EngineFloat(pvVolume) = 80;
  Send(Id::ControlKeepDown);
  EXPECT_TRUE(Checked(Menu(MenuKind::SoundControl), Id::ControlKeepDown));
  EngineFloat(pvVolume) = 32;
  Send(Id::ControlVolume75);
  EXPECT_FALSE(Checked(Menu(MenuKind::SoundControl), Id::ControlKeepDown));
  EngineFloat(pvVolume) = 75;
  Send(Id::ControlKeepDown);
  // 80 * 0.4 = 32, then the chosen 75 with no 80 in between, then 75 * 0.4 = 30.
  EXPECT_EQ((std::vector<std::string>{"set 102 32", "set 102 75", "set 102 30"}), EngineSets());

  // Torn down with Keep Down on: the saved volume goes back before the engine is stopped.
  ClearEngineLog();
  // Called directly so that the log can be read before TearDown, which empties it.
  form_->FormDestroy();
  std::ifstream log(EngineLogPath());
  std::vector<std::string> lines;
  // Every line is read here, not just the settings, because the order against the action line is
  // the point.
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  // Asserted, since the two lines below index into the list.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ("set 102 75", lines[0]);
  EXPECT_EQ("action 201 -", lines[1]);
}

TEST_F(ControlMenusTest, EffectAndResetItemsReachTheEngineAndTheSkinButtons) {
  Start(kSkinWithStateButtons);
  Send(Id::ControlTE);
  EXPECT_EQ(2, Object("TE")->command_state());
  Send(Id::ControlEQSetB);
  EXPECT_EQ(1, Object("PRESETB")->command_state());
  Send(Id::ControlResetAll);
  EXPECT_EQ(0, Object("TE")->command_state());
  const std::vector<std::string> sets = EngineSets();
  // The menu's own settings, each followed by the button's as it runs its command.
  EXPECT_EQ((std::vector<std::string>{"set 108 2", "set 108 2", "set 102 100", "set 103 0", "set 104 100", "set 107 0",
                                      "set 108 0", "set 109 0", "set 110 0", "set 111 0", "set 108 0"}),
            sets);

  // A skin button set Techno Enhancer to level 1: marked, and the menu switches it off.
  *Ui().Engine().IntVariable(pvTEState) = 1;
  // Prepare reads the engine and the buttons again, as needed here because the level was changed
  // behind the menu's back. Preset B is still marked since the reset does not touch presets.
  form_->Menus().Prepare(MenuKind::SoundControl);
  EXPECT_TRUE(Checked(Menu(MenuKind::SoundControl), Id::ControlTE));
  EXPECT_TRUE(Checked(Menu(MenuKind::SoundControl), Id::ControlEQSetB)) << "from the preset button";
  ClearEngineLog();
  Send(Id::ControlTE);
  EXPECT_EQ((std::vector<std::string>{"set 108 0", "set 108 0"}), EngineSets());
}

TEST_F(ControlMenusTest, SongItemsSetTheModesThroughTheButtonsAndMarksFollowTheSkin) {
  Start(kSkinWithStateButtons);
  Send(Id::SCRepeatAll);
  Send(Id::SCShuffle);
  Send(Id::SCGap3);
  Send(Id::SCLimit1);
  EXPECT_EQ(2, Ui().RepeatMode());
  EXPECT_EQ(1, Ui().Shuffle());
  EXPECT_EQ(2, Object("REPEAT")->command_state());
  // Repeat and shuffle change modes of the interface through their buttons and log no setting.
  // Only gap and limit reach the engine here, the limit as 1 * 60 = 60 seconds.
  EXPECT_EQ((std::vector<std::string>{"set 112 3", "set 113 60"}), EngineSets());

  // Changed elsewhere: a click on the repeat button, a gap set outside the menu.
  wintest::Click(Object("REPEAT")->window(), {10, 10});
  wintest::PumpMessages(100ms);
  // The state after the click is read, not assumed; what matters is that it is no longer 2, so the
  // mark has to move.
  const int repeat = Object("REPEAT")->command_state();
  ASSERT_NE(2, repeat);
  EngineFloat(pvGap) = 1;
  form_->Menus().Prepare(MenuKind::SongControl);
  HMENU song = Menu(MenuKind::SongControl);
  // Works because the ids of the repeat items follow each other in the order of the states: 0
  // gives SCRepeatNone, 1 the item after it.
  EXPECT_TRUE(Checked(song, static_cast<Id>(static_cast<int>(Id::SCRepeatNone) + repeat)));
  EXPECT_FALSE(Checked(song, Id::SCRepeatAll));
  EXPECT_TRUE(Checked(song, Id::SCGap1));
  EXPECT_FALSE(Checked(song, Id::SCGap3));
  EXPECT_TRUE(Checked(song, Id::SCShuffle));
}

TEST_F(ControlMenusTest, RepeatWithoutARepeatButtonOnlyMovesTheMark) {
  Start(kSkinWithoutButtons);
  Send(Id::SCRepeatAll);
  // The repeat mode is changed by the button's command, so without a button it stays 0 although
  // the menu shows the mark.
  EXPECT_EQ(0, Ui().RepeatMode());
  form_->Menus().Prepare(MenuKind::SongControl);
  EXPECT_TRUE(Checked(Menu(MenuKind::SongControl), Id::SCRepeatAll));
}

TEST_F(ControlMenusTest, WindowMenuOfTheMainWindowGreysDockingAndCloseEndsTheProgram) {
  Start(kSkinWithStateButtons);
  skin::SkinObject* main = Ui().MainWindow();
  // Up from the top selects the last item, Close.
  KeysIntoMenu keys(form_->Handle(), {VK_UP, VK_RETURN});
  // Returns once the menu is closed, so the helper with the keys must already be running.
  Ui().OpenPopup({150, 150}, "WINDOW", main);
  keys.Join();
  ASSERT_TRUE(keys.MenuShown());
  // The target outlives the menu: the commands of the window menu need it after the menu has
  // closed.
  EXPECT_EQ(main, form_->Menus().PopupTarget());
  EXPECT_FALSE(main->popup_open());
  HMENU window_menu = Menu(MenuKind::Window);
  // Docking is greyed because this is the main window, the bar because the skin's TYPE for MAIN
  // lacks CANLIRABAR.
  EXPECT_TRUE(Greyed(window_menu, Id::MWDocking));
  EXPECT_TRUE(Greyed(window_menu, Id::MWLiraBar));
  EXPECT_FALSE(Greyed(window_menu, Id::MWFullScreen));
  EXPECT_TRUE(QuitPosted());
  EXPECT_TRUE(IsWindowVisible(main->window())) << "the main window is not hidden, the program ends";
}

TEST_F(ControlMenusTest, ARightClickOnAWindowThatIsNotTheMainOneOpensItsMenuForIt) {
  Start(kSkinWithStateButtons);
  auto* console = static_cast<skin::SkinWindow*>(Object("CONSOLE"));
  ASSERT_FALSE(console->is_main());
  KeysIntoMenu keys(form_->Handle(), {VK_ESCAPE});
  // The last argument makes it a right click; 50,20 is the middle of the 100 by 40 window. Escape
  // closes the menu without a choice, and the item is then sent by hand.
  wintest::Click(console->window(), {50, 20}, true);
  keys.Join();
  ASSERT_TRUE(keys.MenuShown());
  // Its Close then hides the console; it is not the player's Quit.
  EXPECT_EQ(console, form_->Menus().PopupTarget());
  Send(Id::MWClose);
  EXPECT_FALSE(QuitPosted());
  EXPECT_FALSE(IsWindowVisible(console->window()));
}

TEST_F(ControlMenusTest, TheFirstWindowOfAnAddOnSkinIsNoMainWindowInItsMenu) {
  // SIDE is the first window of its own skin, yet must not be taken for the main one. DOCKING in
  // its TYPE makes it start docked, which the mark below relies on.
  Start(kSkinWithoutButtons, R"(
OBJECT SIDE = WINDOW { LEFT = 100 ; TOP = 200 ; WIDTH = 100 ; HEIGHT = 40 ; TYPE = CANMOVE | DOCKING ;
  OBJECT SIDECLOSE = BUTTON { FUNCTION = CLOSE ; LEFT = 80 ; TOP = 2 ; WIDTH = 16 ; HEIGHT = 16 ; }
}
)");
  auto* side = static_cast<skin::SkinWindow*>(Object("SIDE"));
  ASSERT_NE(nullptr, side);
  EXPECT_FALSE(side->is_main());
  EXPECT_EQ(Object("MAIN"), Ui().MainWindow());
  // Its close button's right click opens the window menu for it.
  KeysIntoMenu keys(form_->Handle(), {VK_ESCAPE});
  wintest::Click(Object("SIDECLOSE")->window(), {8, 8}, true);
  keys.Join();
  ASSERT_TRUE(keys.MenuShown());
  // The click was on the button, but the menu is for the window that holds it.
  EXPECT_EQ(side, form_->Menus().PopupTarget());
  HMENU window_menu = Menu(MenuKind::Window);
  EXPECT_FALSE(Greyed(window_menu, Id::MWDocking));
  EXPECT_TRUE(Checked(window_menu, Id::MWDocking)) << "it docks";
  Send(Id::MWClose);
  EXPECT_FALSE(QuitPosted()) << "Close hides it; it does not end the player";
  EXPECT_FALSE(IsWindowVisible(side->window()));
  EXPECT_TRUE(IsWindowVisible(Ui().MainWindow()->window()));
}

TEST_F(ControlMenusTest, WindowMenuActsOnTheWindowItWasOpenedFor) {
  Start(kSkinWithStateButtons);
  auto* console = static_cast<skin::SkinWindow*>(Object("CONSOLE"));
  KeysIntoMenu keys(form_->Handle(), {VK_ESCAPE});
  Ui().OpenPopup({150, 250}, "WINDOW", console);
  keys.Join();
  ASSERT_TRUE(keys.MenuShown());
  HMENU window_menu = Menu(MenuKind::Window);
  // The reverse of MAIN: CONSOLE is not the main window and has CANLIRABAR but not CANFULLSCREEN.
  EXPECT_FALSE(Greyed(window_menu, Id::MWDocking));
  EXPECT_FALSE(Greyed(window_menu, Id::MWLiraBar));
  EXPECT_TRUE(Greyed(window_menu, Id::MWFullScreen));

  // The menu is closed by now, so these commands find the console only through the remembered
  // target.
  Send(Id::MWDocking);
  EXPECT_EQ(skin::WindowMode::Docking, console->mode());
  Send(Id::MWAlwaysOnTop);
  EXPECT_TRUE(console->always_on_top());
  // Checks the real window style too, not just the flag the skin object keeps.
  EXPECT_EQ(WS_EX_TOPMOST, GetWindowLongA(console->window(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  // Brings the marks up to date with the two changes before they are read.
  form_->Menus().Prepare(MenuKind::Window);
  EXPECT_TRUE(Checked(window_menu, Id::MWDocking));
  EXPECT_TRUE(Checked(window_menu, Id::MWAlwaysOnTop));
  Send(Id::MWDocking);
  EXPECT_EQ(skin::WindowMode::Normal, console->mode());

  Send(Id::MWClose);
  EXPECT_FALSE(IsWindowVisible(console->window()));
  EXPECT_FALSE(QuitPosted());
}

TEST_F(ControlMenusTest, SystemItemsShowWindowsAndOpenOnlyOurOwnDocuments) {
  Start(kSkinWithStateButtons);
  skin::SkinObject* main = Ui().MainWindow();
  // Hidden first, so that MSPlayer has something to bring back.
  main->HideObject();
  ASSERT_FALSE(IsWindowVisible(main->window()));
  Send(Id::MSPlayer);
  EXPECT_TRUE(IsWindowVisible(main->window()));
  Send(Id::MSMusicManager);
  Send(Id::MSConfiguration);  // no Configuration window yet: nothing happens
  Send(Id::MSHelp);
  Send(Id::MSCantavox);
  // The player and configuration items leave no entry, so the list also shows that they open no
  // document.
  EXPECT_EQ((std::vector<std::string>{"music manager", forms::ProgramDirectory() + "HELP\\INDEX.HTML", kMakerSite}),
            documents_);
  EXPECT_FALSE(QuitPosted());
  Send(Id::MSExit);
  EXPECT_TRUE(QuitPosted());
}

TEST_F(ControlMenusTest, OpenFilesOpensTheAddMenuForTheMainWindow) {
  std::vector<skin::PopupTarget> opened;
  // Set before Start, because the form is given its parts there; Start fills in other hooks and
  // leaves this one alone.
  parts_.menu_hooks.open_music_manager_menu = [&](skin::PopupTarget menu, skin::Point) { opened.push_back(menu); };
  Start(kSkinWithStateButtons);
  Send(Id::MSOpenFile);
  EXPECT_EQ((std::vector<skin::PopupTarget>{skin::PopupTarget::AddMenu}), opened);
  // The hook is not told which window the menu is for, so the main window has to be the popup
  // target by then.
  EXPECT_EQ(Ui().MainWindow(), form_->Menus().PopupTarget());
}

TEST_F(ControlMenusTest, ARightClickOnTheShuffleButtonOpensSongControl) {
  Start(kSkinWithStateButtons);
  // Shuffle is the last item: Up from the top reaches it.
  KeysIntoMenu keys(form_->Handle(), {VK_UP, VK_RETURN});
  wintest::Click(Object("SHUFFLE")->window(), {10, 10}, true);
  keys.Join();
  ASSERT_TRUE(keys.MenuShown());
  // The chosen command can still be waiting in the queue when the menu closes, so messages are
  // pumped before the shuffle state is read.
  wintest::PumpMessages(100ms);
  EXPECT_EQ(1, Ui().Shuffle());
  EXPECT_EQ(1, Object("SHUFFLE")->command_state());
  EXPECT_FALSE(Object("MAIN")->popup_open());
}

TEST_F(ControlMenusTest, CaptionsAndHiddenItemsChangeByItemName) {
  Start(kSkinWithoutButtons);
  ControlMenus& menus = form_->Menus();
  HMENU system = Menu(MenuKind::System);
  // What GetMenuState returns for an id the menu does not hold. A hidden item is absent from the
  // menu, not merely greyed.
  constexpr UINT kNoItem = 0xFFFFFFFF;
  EXPECT_EQ(kNoItem, GetMenuState(system, static_cast<UINT>(Id::MSSkin1), MF_BYCOMMAND)) << "hidden in the design";
  // The caption is given while the item is still hidden and has to be kept until it is shown by
  // the next call.
  ASSERT_TRUE(menus.SetItemCaption("MSSkin1", "CONSOLE"));
  ASSERT_TRUE(menus.SetItemVisible("MSSkin1", true));
  ASSERT_TRUE(menus.SetItemCaption("ControlVolume", "Lautstaerke"));
  // An unknown name is reported with false and changes nothing that is checked below.
  EXPECT_FALSE(menus.SetItemCaption("MSNothing", "x"));

  char text[64] = {};
  // The handle is asked for again, so the check does not depend on the one fetched before the
  // changes.
  GetMenuStringA(Menu(MenuKind::System), static_cast<UINT>(Id::MSSkin1), text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ("CONSOLE", text);
  // Read by position, because this entry opens a submenu; the volume submenu is the first entry of
  // sound control.
  GetMenuStringA(Menu(MenuKind::SoundControl), 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ("Lautstaerke", text);
  // The renamed submenu keeps its items.
  EXPECT_NE(kNoItem, GetMenuState(Menu(MenuKind::SoundControl), static_cast<UINT>(Id::ControlVolume25), MF_BYCOMMAND));
}

}  // namespace
}  // namespace melodeck::shell
