/*
 * Drives the menu logic with no real menu, engine or window behind it: choices go into a
 * ControlMenuState, and two fakes note what comes out, in order, as short strings. RecordingEngine
 * answers reads from maps the test fills and does not feed sent values back, so a test that needs
 * the engine to have followed a setting writes the map itself. FakeWindow does take over the
 * changes, because a second toggle has to see the result of the first. Expected lists are compared
 * whole, so an extra call, a missing one or a changed order fails.
 */
#include "shell/control_menu_logic.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "config/language_keys.h"

namespace melodeck::shell {
namespace {

using Id = MenuItemId;
using skin::WindowMode;

// Records what the menus send; engine variables and command states are set by the test.
class RecordingEngine : public MenuEngine {
 public:
  // A variable the test has not set reads as 0, so the maps need to hold only what a test is
  // about.
  float FloatVariable(PlayerVariable variable) const override {
    auto it = floats.find(variable);
    return it == floats.end() ? 0.0f : it->second;
  }
  int32_t IntVariable(PlayerVariable variable) const override {
    auto it = ints.find(variable);
    return it == ints.end() ? 0 : it->second;
  }
  void SetFloat(PlayerSetting setting, float value) override {
    // Number rather than to_string formats the value, because to_string(75.0f) would give
    // "75.000000" and the expected line is "set 102 75".
    calls.push_back("set " + std::to_string(setting) + " " + Number(value));
  }
  void SetInt(PlayerSetting setting, int32_t value) override {
    calls.push_back("set " + std::to_string(setting) + " " + std::to_string(value));
  }
  // The value travels as the bit pattern of a float inside a uint32_t. It is turned back here, so
  // a broadcast of 75.0f is noted as "VOLUME 75 0", while the state is a plain integer printed as
  // it is.
  void Broadcast(const std::string& name, uint32_t value, int state) override {
    calls.push_back(name + " " + Number(FloatFromBits(value)) + " " + std::to_string(state));
  }
  // No value means that no object carries this command, which is different from an object in state
  // 0. The refresh tests rest on this: 0 clears a mark, no value leaves it as it was.
  std::optional<int> CommandState(const std::string& name) const override {
    auto it = states.find(name);
    if (it == states.end()) return std::nullopt;
    return it->second;
  }

  // %g drops trailing zeros, so 75 prints as "75" and 2.5 as "2.5". With its six significant
  // digits the text fits well inside the 32 bytes.
  static std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
  }

  std::map<PlayerVariable, float> floats;
  std::map<PlayerVariable, int32_t> ints;
  std::map<std::string, int> states;
  std::vector<std::string> calls;
};

class FakeWindow : public WindowMenuTarget {
 public:
  bool IsWindow() const override { return is_window; }
  bool IsMain() const override { return is_main; }
  WindowMode Mode() const override { return mode; }
  bool AlwaysOnTop() const override { return always_on_top; }
  bool FastMove() const override { return fast_move; }
  bool CanBar() const override { return can_bar; }
  bool CanFullScreen() const override { return can_full_screen; }
  // The new value is stored as well as logged, since the next choice of the item must find it
  // switched.
  void SetAlwaysOnTop(bool on) override {
    Log("SetAlwaysOnTop", on);
    always_on_top = on;
  }
  void SetFastMove(bool on) override {
    Log("SetFastMove", on);
    fast_move = on;
  }
  // Logs the enumerator's number; the expected strings below use 0 for Normal, 1 for Docking and 4
  // for Popup.
  void SetMode(WindowMode m) override {
    calls.push_back("SetMode " + std::to_string(static_cast<int>(m)));
    mode = m;
  }
  // Auto-hide, bar and full screen have their own on/off calls, while docking and popup go through
  // SetMode. The fake keeps the two routes apart in the log, so a test can tell which one was
  // taken.
  void SetAutoHide(bool on) override { Switch("SetAutoHide", on, WindowMode::AutoHide); }
  void SetLiraBar(bool on) override { Switch("SetLiraBar", on, WindowMode::Bar); }
  void SetFullScreen(bool on) override { Switch("SetFullScreen", on, WindowMode::FullScreen); }
  void Minimize() override { calls.push_back("Minimize"); }
  void Hide() override { calls.push_back("Hide"); }
  void Quit() override { calls.push_back("Quit"); }

  void Log(const char* what, bool on) { calls.push_back(std::string(what) + (on ? " on" : " off")); }
  // Switching off lands in Normal whatever the mode was before. A change from Bar to FullScreen
  // therefore runs Bar, Normal, FullScreen, logged as "SetLiraBar off" and "SetFullScreen on".
  void Switch(const char* what, bool on, WindowMode m) {
    Log(what, on);
    mode = on ? m : WindowMode::Normal;
  }

  // The defaults describe an ordinary window that is not the main one and may enter any mode, so a
  // test changes only the property it is about.
  bool is_window = true;
  bool is_main = false;
  WindowMode mode = WindowMode::Normal;
  bool always_on_top = false;
  bool fast_move = false;
  bool can_bar = true;
  bool can_full_screen = true;
  std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

TEST(ControlMenuItems, NamesAndIdsAreUniqueAndEveryItemSitsInASubmenuOfItsOwnMenu) {
  std::set<std::string> names;
  std::set<int> ids;
  for (const MenuItemDefinition& item : MenuItems()) {
    // insert reports false when the value is already in the set, so a duplicate fails at its
    // second entry and is named in the message.
    EXPECT_TRUE(names.insert(item.name).second) << item.name;
    EXPECT_TRUE(ids.insert(static_cast<int>(item.id)).second) << item.name;
    // Compared by address: both lookups have to lead to this very table entry, not to a copy or to
    // another entry with the same key.
    EXPECT_EQ(&item, FindMenuItem(item.name));
    EXPECT_EQ(&item, FindMenuItem(item.id));
    // Id::None stands for an item that sits directly in its menu. For the others the parent is
    // asserted, not just expected, because the next lines read through the pointer.
    if (item.submenu != Id::None) {
      const MenuItemDefinition* parent = FindMenuItem(item.submenu);
      ASSERT_NE(nullptr, parent) << item.name;
      EXPECT_EQ(ItemType::Submenu, parent->type) << item.name;
      EXPECT_EQ(item.menu, parent->menu) << item.name;
    }
  }
  // 33 is a percentage the menu does not offer; an unknown name has to give null, not the nearest
  // item.
  EXPECT_EQ(nullptr, FindMenuItem("ControlVolume33"));
  // The captions the language files start from.
  EXPECT_STREQ("[100%]", FindMenuItem("ControlVolume100")->caption);
  EXPECT_STREQ("+75", FindMenuItem("ControlPanR75")->caption);
  EXPECT_STREQ("93%", FindMenuItem("ControlSpeed93")->caption);
  EXPECT_STREQ("Gap - 5 Sec.", FindMenuItem("SCGap5")->caption);
  EXPECT_STREQ("Limit - 3 Min.", FindMenuItem("SCLimit3")->caption);
  // Hidden items stay in the table and are found by name like the rest; only their visible flag is
  // off.
  for (const char* hidden : {"MSBreak", "MSSkin1", "MSSkin3", "ControlBreak", "ControlDSP0", "ControlDSP3"})
    EXPECT_FALSE(FindMenuItem(hidden)->visible) << hidden;
}

// Every menu item a language key names exists, and every item the user can
// read is reached by a key (numbers such as "75%" are the same in every language).
TEST(ControlMenuItems, LanguageKeysNameExistingItems) {
  // A set, because several keys may name the same item and the count below is of distinct items.
  std::set<std::string> reached;
  for (const config::LanguageKey& key : config::LanguageKeys()) {
    for (const config::LanguageTargetRef& target : key.targets) {
      // A key can also have targets on other forms, whose controls are not menu items and would
      // fail the lookup.
      if (target.form != config::LanguageForm::kMainForm) continue;
      std::string name(target.control);
      const MenuItemDefinition* item = FindMenuItem(name);
      ASSERT_NE(nullptr, item) << key.key << " -> " << name;
      EXPECT_NE(ItemType::Separator, item->type) << name;
      reached.insert(name);
    }
  }
  // The count is exact, so a key added for another menu item, or one taken away, has to be matched
  // by a new number here.
  EXPECT_EQ(45u, reached.size());
  for (const char* item : {"MSExit", "ControlEqualizer", "ControlKeepDown", "SCShuffle", "MWClose"})
    EXPECT_TRUE(reached.count(item)) << item;
}

TEST(ControlMenuState, SoundAndSongItemsSetTheEngineAndBroadcast) {
  // Where an item both sets and broadcasts, the setting comes first. Gap and limit items only set,
  // with the limit in seconds: two minutes is 2 * 60 = 120. Repeat and shuffle only broadcast. A
  // preset sends all four preset commands, 1 for the chosen one and 0 for the others, so that the
  // buttons of the other presets go out. ControlTE switches on with 2, where the other effects use
  // 1. ControlDSP1 is accepted but sends nothing.
  struct Case {
    Id item;
    Calls calls;
  } cases[] = {
      {Id::ControlVolume75, {"set 102 75", "VOLUME 75 0"}},
      {Id::ControlVolume0, {"set 102 0", "VOLUME 0 0"}},
      {Id::ControlPanL100, {"set 103 -100", "PAN -100 0"}},
      {Id::ControlPan0, {"set 103 0", "PAN 0 0"}},
      {Id::ControlPanR25, {"set 103 25", "PAN 25 0"}},
      {Id::ControlSpeed107, {"set 104 107", "SPEED 107 0"}},
      {Id::ControlSpeed100, {"set 104 100", "SPEED 100 0"}},
      {Id::ControlSpeed93, {"set 104 93", "SPEED 93 0"}},
      {Id::ControlEQSetC, {"EQLOADSETA 0 0", "EQLOADSETB 0 0", "EQLOADSETC 0 1", "EQLOADSETD 0 0"}},
      {Id::ControlEQ, {"set 107 1", "EQSTATE 0 1"}},
      {Id::ControlCR, {"set 109 1", "CRSTATE 0 1"}},
      {Id::ControlWS, {"set 110 1", "WSSTATE 0 1"}},
      {Id::ControlVR, {"set 111 1", "VRSTATE 0 1"}},
      {Id::ControlTE, {"set 108 2", "TESTATE 0 2"}},
      {Id::SCGapNone, {"set 112 0"}},
      {Id::SCGap3, {"set 112 3"}},
      {Id::SCLimit2, {"set 113 120"}},
      {Id::SCLimitNone, {"set 113 0"}},
      {Id::SCRepeatSingle, {"REPEATSTATE 0 1"}},
      {Id::SCRepeatAll, {"REPEATSTATE 0 2"}},
      {Id::SCShuffle, {"SHUFFLESTATE 0 1"}},
      {Id::ControlDSP1, {}},
  };
  for (const Case& c : cases) {
    // New objects for each row, so no mark or saved volume carries over; a toggle would otherwise
    // depend on the rows before it.
    ControlMenuState menus;
    RecordingEngine engine;
    // The result tells whether the item belongs to these menus, not whether something was sent:
    // ControlDSP1 gives true with an empty list.
    EXPECT_TRUE(menus.Choose(c.item, engine)) << FindMenuItem(c.item)->name;
    EXPECT_EQ(c.calls, engine.calls) << FindMenuItem(c.item)->name;
  }
}

TEST(ControlMenuState, ItemsOfOtherMenusAreNotTakenAsSoundOrSongItems) {
  ControlMenuState menus;
  RecordingEngine engine;
  // Covers items of the system and window menus, the "no item" id and a number that is not in the
  // table. All are refused before anything reaches the engine.
  for (Id item : {Id::MSExit, Id::MWClose, Id::None, static_cast<Id>(9999)}) EXPECT_FALSE(menus.Choose(item, engine));
  EXPECT_TRUE(engine.calls.empty());
}

TEST(ControlMenuState, RadioGroupsAndTogglesKeepTheirMarks) {
  ControlMenuState menus;
  RecordingEngine engine;
  menus.Choose(Id::SCGap2, engine);
  menus.Choose(Id::SCLimit1, engine);
  menus.Choose(Id::SCRepeatAll, engine);
  // A second gap choice moves the mark within the gap group only, while the limit and repeat marks
  // set before it must survive.
  menus.Choose(Id::SCGap4, engine);
  EXPECT_FALSE(menus.Checked(Id::SCGap2));
  EXPECT_TRUE(menus.Checked(Id::SCGap4));
  EXPECT_TRUE(menus.Checked(Id::SCLimit1)) << "another group is left alone";
  EXPECT_TRUE(menus.Checked(Id::SCRepeatAll));

  menus.Choose(Id::ControlEQSetB, engine);
  menus.Choose(Id::ControlEQSetD, engine);
  EXPECT_FALSE(menus.Checked(Id::ControlEQSetB));
  EXPECT_TRUE(menus.Checked(Id::ControlEQSetD));

  engine.calls.clear();
  menus.Choose(Id::SCShuffle, engine);
  menus.Choose(Id::SCShuffle, engine);
  // The fake still reads pvCRState as 0 after the first choice, so the second one can send 0 only
  // because the menu goes by its own mark.
  menus.Choose(Id::ControlCR, engine);
  menus.Choose(Id::ControlCR, engine);
  EXPECT_EQ((Calls{"SHUFFLESTATE 0 1", "SHUFFLESTATE 0 0", "set 109 1", "CRSTATE 0 1", "set 109 0", "CRSTATE 0 0"}),
            engine.calls);
}

TEST(ControlMenuState, TechnoEnhancerSendsOffOrLevelTwoOnly) {
  ControlMenuState menus;
  RecordingEngine engine;
  // A skin button set level 1: shown as marked, and the menu switches it off.
  engine.ints[pvTEState] = 1;
  menus.RefreshSoundControl(engine);
  EXPECT_TRUE(menus.Checked(Id::ControlTE));
  // The first choice finds the mark set and sends 0. The second sends 2 and not the 1 it started
  // from, since the earlier level is not remembered.
  menus.Choose(Id::ControlTE, engine);
  menus.Choose(Id::ControlTE, engine);
  EXPECT_EQ((Calls{"set 108 0", "TESTATE 0 0", "set 108 2", "TESTATE 0 2"}), engine.calls);
  EXPECT_TRUE(menus.Checked(Id::ControlTE));
}

TEST(ControlMenuState, KeepDownLowersToFortyPercentAndRestoresTheSavedVolume) {
  ControlMenuState menus;
  RecordingEngine engine;
  engine.floats[pvVolume] = 80;
  // Switching on saves the current volume and sends 40 percent of it: 80 * 0.4 = 32.
  menus.Choose(Id::ControlKeepDown, engine);
  EXPECT_TRUE(menus.KeepDownOn());
  EXPECT_EQ(80.0f, menus.SavedVolume());
  engine.floats[pvVolume] = 32;  // what the engine now plays at
  // With 32 as the live volume, a restore that read the engine would send 32 again. The expected
  // 80 shows that it uses the saved value.
  menus.Choose(Id::ControlKeepDown, engine);
  EXPECT_FALSE(menus.KeepDownOn());
  EXPECT_EQ((Calls{"set 102 32", "VOLUME 32 0", "set 102 80", "VOLUME 80 0"}), engine.calls);

  // Taking it back does nothing while it is off.
  engine.calls.clear();
  // Because this is a no-op while Keep Down is off, a caller need not ask for the state first.
  menus.TakeBackKeepDown(engine);
  EXPECT_TRUE(engine.calls.empty());
}

TEST(ControlMenuState, AVolumeItemClearsKeepDownWithoutRestoring) {
  ControlMenuState menus;
  RecordingEngine engine;
  engine.floats[pvVolume] = 80;
  menus.Choose(Id::ControlKeepDown, engine);
  engine.calls.clear();
  // A restore would show up as "set 102 80" ahead of the 75. The list has only the chosen volume,
  // so the saved 80 is dropped.
  menus.Choose(Id::ControlVolume75, engine);
  EXPECT_FALSE(menus.KeepDownOn());
  EXPECT_EQ((Calls{"set 102 75", "VOLUME 75 0"}), engine.calls);

  // Switched on again, it saves the new volume.
  engine.floats[pvVolume] = 75;
  engine.calls.clear();
  // The lowering starts from the volume of now: 75 * 0.4 = 30, with 75 saved in place of the
  // earlier 80.
  menus.Choose(Id::ControlKeepDown, engine);
  EXPECT_EQ(75.0f, menus.SavedVolume());
  EXPECT_EQ((Calls{"set 102 30", "VOLUME 30 0"}), engine.calls);
  // Shutting down with it on brings 75 back, so that is what the sliders store.
  engine.calls.clear();
  menus.TakeBackKeepDown(engine);
  EXPECT_EQ((Calls{"set 102 75", "VOLUME 75 0"}), engine.calls);
}

TEST(ControlMenuState, ResetAllSetsDefaultsInOrderAndForgetsKeepDown) {
  ControlMenuState menus;
  RecordingEngine engine;
  // A volume unlike the default of 100, so that a wrong restore after the reset would be seen as
  // 60.
  engine.floats[pvVolume] = 60;
  menus.Choose(Id::ControlKeepDown, engine);
  engine.calls.clear();
  menus.Choose(Id::ControlResetAll, engine);
  // All eight settings go out first and the eight broadcasts follow in the same order. Volume and
  // speed go to 100, the rest to 0. Presets, gap, limit, repeat and shuffle are not part of the
  // reset.
  EXPECT_EQ((Calls{"set 102 100", "set 103 0", "set 104 100", "set 107 0", "set 108 0", "set 109 0", "set 110 0",
                   "set 111 0", "VOLUME 100 0", "PAN 0 0", "SPEED 100 0", "EQSTATE 0 0", "TESTATE 0 0",
                   "CRSTATE 0 0", "WSSTATE 0 0", "VRSTATE 0 0"}),
            engine.calls);
  EXPECT_FALSE(menus.KeepDownOn());
  engine.calls.clear();
  menus.TakeBackKeepDown(engine);
  EXPECT_TRUE(engine.calls.empty()) << "the saved volume is never restored";
}

TEST(ControlMenuState, SoundMarksComeFromTheEngineAndThePresetButtons) {
  ControlMenuState menus;
  RecordingEngine engine;
  menus.Choose(Id::ControlEQSetB, engine);  // marked by the menu itself
  // Any value other than 0 counts as on, which is why pvCRState is 3 here and the button of preset
  // C reports 2.
  engine.ints = {{pvEQState, 1}, {pvTEState, 0}, {pvCRState, 3}, {pvWSState, 0}, {pvVRState, 1}};
  // Only presets A and C have buttons; B keeps its mark.
  engine.states = {{"EQLOADSETA", 0}, {"EQLOADSETC", 2}};
  menus.RefreshSoundControl(engine);
  EXPECT_TRUE(menus.Checked(Id::ControlEQ));
  EXPECT_FALSE(menus.Checked(Id::ControlTE));
  EXPECT_TRUE(menus.Checked(Id::ControlCR));
  EXPECT_FALSE(menus.Checked(Id::ControlWS));
  EXPECT_TRUE(menus.Checked(Id::ControlVR));
  EXPECT_FALSE(menus.Checked(Id::ControlEQSetA));
  // B and C are both marked after this refresh: it treats each preset by itself and does not clear
  // the group, unlike a choice from the menu.
  EXPECT_TRUE(menus.Checked(Id::ControlEQSetB));
  EXPECT_TRUE(menus.Checked(Id::ControlEQSetC));
  EXPECT_FALSE(menus.Checked(Id::ControlEQSetD));
}

TEST(ControlMenuState, SongMarksFollowExactValuesAndKeepThePreviousOtherwise) {
  ControlMenuState menus;
  RecordingEngine engine;
  // Gap is matched in seconds, limit as minutes times 60, so 180 marks SCLimit3. The repeat state
  // picks the item directly: 0 none, 1 single, 2 all.
  engine.floats = {{pvGap, 2}, {pvLimit, 180}};
  engine.states = {{"REPEATSTATE", 1}, {"SHUFFLESTATE", 1}};
  menus.RefreshSongControl(engine);
  EXPECT_TRUE(menus.Checked(Id::SCGap2));
  EXPECT_TRUE(menus.Checked(Id::SCLimit3));
  EXPECT_TRUE(menus.Checked(Id::SCRepeatSingle));
  EXPECT_TRUE(menus.Checked(Id::SCShuffle));

  // Values the items do not offer, a repeat state out of range, no shuffle button.
  engine.floats = {{pvGap, 2.5f}, {pvLimit, 90}};
  engine.states = {{"REPEATSTATE", 7}};
  menus.RefreshSongControl(engine);
  EXPECT_TRUE(menus.Checked(Id::SCGap2));
  EXPECT_TRUE(menus.Checked(Id::SCLimit3));
  EXPECT_TRUE(menus.Checked(Id::SCRepeatSingle));
  EXPECT_TRUE(menus.Checked(Id::SCShuffle));

  // Zero is a value with an item of its own, so the marks move to the None items and are not kept
  // as they were for unmatched values.
  engine.floats = {{pvGap, 0}, {pvLimit, 0}};
  engine.states = {{"REPEATSTATE", 0}, {"SHUFFLESTATE", 0}};
  menus.RefreshSongControl(engine);
  EXPECT_TRUE(menus.Checked(Id::SCGapNone));
  EXPECT_FALSE(menus.Checked(Id::SCGap2));
  EXPECT_TRUE(menus.Checked(Id::SCLimitNone));
  EXPECT_TRUE(menus.Checked(Id::SCRepeatNone));
  EXPECT_FALSE(menus.Checked(Id::SCRepeatSingle));
  EXPECT_FALSE(menus.Checked(Id::SCShuffle));
}

TEST(ControlMenuState, RepeatWithoutARepeatButtonShowsThePreviousMarkNextTime) {
  ControlMenuState menus;
  RecordingEngine engine;  // no REPEATSTATE object
  menus.Choose(Id::SCRepeatAll, engine);
  EXPECT_TRUE(menus.Checked(Id::SCRepeatAll));
  // With no object to report a repeat state, the refresh has nothing to go by and leaves the mark
  // that Choose set.
  menus.RefreshSongControl(engine);
  EXPECT_TRUE(menus.Checked(Id::SCRepeatAll));
}

TEST(ControlMenuWindow, MarksAndEnabledItemsFollowTheTarget) {
  ControlMenuState menus;
  FakeWindow window;
  window.always_on_top = true;
  window.mode = WindowMode::Popup;
  window.can_bar = false;
  // RefreshWindow copies marks and greying from the target. Popup is the mode, so it alone of the
  // mode items asked here is marked, and can_bar = false greys the bar item.
  menus.RefreshWindow(window);
  EXPECT_TRUE(menus.Checked(Id::MWAlwaysOnTop));
  EXPECT_FALSE(menus.Checked(Id::MWFastMove));
  EXPECT_TRUE(menus.Checked(Id::MWPopup));
  EXPECT_FALSE(menus.Checked(Id::MWDocking));
  EXPECT_FALSE(menus.Enabled(Id::MWLiraBar));
  EXPECT_TRUE(menus.Enabled(Id::MWFullScreen));
  EXPECT_TRUE(menus.Enabled(Id::MWDocking));

  FakeWindow main;
  main.is_main = true;
  main.mode = WindowMode::Docking;  // a stale saved mode
  main.can_full_screen = false;
  // The same menus are refreshed for another target, so nothing of the first may remain: the bar
  // item, greyed before, is enabled again. The main window does not dock, hence its Docking mode
  // gives neither a mark nor an enabled item.
  menus.RefreshWindow(main);
  EXPECT_FALSE(menus.Enabled(Id::MWDocking));
  EXPECT_FALSE(menus.Checked(Id::MWDocking));
  EXPECT_FALSE(menus.Enabled(Id::MWFullScreen));
  EXPECT_TRUE(menus.Enabled(Id::MWLiraBar));
}

TEST(ControlMenuWindow, ModeItemsLeaveTheOtherModesFirst) {
  struct Case {
    const char* label;
    WindowMode from;
    Id item;
    Calls calls;
    WindowMode to;
  } cases[] = {
      {"docking from full screen", WindowMode::FullScreen, Id::MWDocking, {"SetFullScreen off", "SetMode 1"},
       WindowMode::Docking},
      {"docking again undocks", WindowMode::Docking, Id::MWDocking, {"SetMode 0"}, WindowMode::Normal},
      {"popup from bar", WindowMode::Bar, Id::MWPopup, {"SetLiraBar off", "SetMode 4"}, WindowMode::Popup},
      {"bar from auto-hide", WindowMode::AutoHide, Id::MWLiraBar, {"SetAutoHide off", "SetLiraBar on"},
       WindowMode::Bar},
      {"bar off", WindowMode::Bar, Id::MWLiraBar, {"SetLiraBar off"}, WindowMode::Normal},
      {"auto-hide from full screen", WindowMode::FullScreen, Id::MWAutoHide, {"SetFullScreen off", "SetAutoHide on"},
       WindowMode::AutoHide},
      {"full screen from docking", WindowMode::Docking, Id::MWFullScreen, {"SetFullScreen on"},
       WindowMode::FullScreen},
      {"full screen from bar", WindowMode::Bar, Id::MWFullScreen, {"SetLiraBar off", "SetFullScreen on"},
       WindowMode::FullScreen},
  };
  for (const Case& c : cases) {
    ControlMenuState menus;
    FakeWindow window;
    window.mode = c.from;
    // The menu is brought in line with the target before the choice, as it would be when it opens.
    menus.RefreshWindow(window);
    EXPECT_TRUE(menus.ChooseWindowItem(c.item, window)) << c.label;
    EXPECT_EQ(c.calls, window.calls) << c.label;
    EXPECT_EQ(c.to, window.mode) << c.label;
  }
}

TEST(ControlMenuWindow, FlagsToggleAndCloseEndsTheProgramOnlyForTheMainWindow) {
  ControlMenuState menus;
  FakeWindow window;
  window.always_on_top = true;
  menus.RefreshWindow(window);
  // The window starts on top, so the first toggle switches it off; fast move starts off and goes
  // on, then off.
  menus.ChooseWindowItem(Id::MWAlwaysOnTop, window);
  menus.ChooseWindowItem(Id::MWFastMove, window);
  menus.ChooseWindowItem(Id::MWFastMove, window);
  menus.ChooseWindowItem(Id::MWMinimize, window);
  menus.ChooseWindowItem(Id::MWClose, window);
  EXPECT_EQ((Calls{"SetAlwaysOnTop off", "SetFastMove on", "SetFastMove off", "Minimize", "Hide"}), window.calls);

  FakeWindow main;
  main.is_main = true;
  menus.RefreshWindow(main);
  menus.ChooseWindowItem(Id::MWDocking, main);  // greyed: nothing
  // For the main window Close sends Quit alone, with no Hide before it.
  menus.ChooseWindowItem(Id::MWClose, main);
  EXPECT_EQ((Calls{"Quit"}), main.calls);
}

TEST(ControlMenuWindow, DisabledModesAndNonWindowTargetsChangeNothing) {
  ControlMenuState menus;
  FakeWindow window;
  window.can_bar = false;
  window.can_full_screen = false;
  menus.RefreshWindow(window);
  menus.ChooseWindowItem(Id::MWLiraBar, window);
  menus.ChooseWindowItem(Id::MWFullScreen, window);
  EXPECT_TRUE(window.calls.empty());

  FakeWindow panel;
  panel.is_window = false;
  // A target that is not a window can only be hidden. The other items are still taken as window
  // menu items and return true, but no call reaches the target.
  for (Id item : {Id::MWAlwaysOnTop, Id::MWFastMove, Id::MWDocking, Id::MWPopup, Id::MWAutoHide, Id::MWClose})
    EXPECT_TRUE(menus.ChooseWindowItem(item, panel));
  EXPECT_EQ((Calls{"Hide"}), panel.calls);
  // False here is about the item, which belongs to song control, and not about the kind of target.
  EXPECT_FALSE(menus.ChooseWindowItem(Id::SCShuffle, panel));
}

}  // namespace
}  // namespace melodeck::shell
