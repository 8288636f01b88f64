/*
 * Describes the player's system, sound, song and window menus and carries out what is chosen from
 * the last three, without calling the platform's menu functions. A constant table lists the items,
 * and ControlMenuState keeps their marks and enabled flags. The Refresh methods bring the marks in
 * line with the engine or the window; Choose and ChooseWindowItem act on an item and then adjust
 * the marks. Many values are found by subtracting item ids, so the order of the MenuItemId values
 * must agree with the small value tables here.
 */
#include "shell/control_menu_logic.h"

#include <algorithm>
#include <cstring>

namespace melodeck::shell {
namespace {

using Id = MenuItemId;
using skin::WindowMode;
constexpr MenuKind kSys = MenuKind::System;
constexpr MenuKind kSound = MenuKind::SoundControl;
constexpr MenuKind kSong = MenuKind::SongControl;
constexpr MenuKind kWin = MenuKind::Window;
constexpr ItemType kCmd = ItemType::Command;
constexpr ItemType kRadio = ItemType::Radio;
constexpr ItemType kSub = ItemType::Submenu;
constexpr ItemType kSep = ItemType::Separator;

// Rows inside a submenu name it as their parent, and others have None. The last flag is false for
// the rows with empty captions and for the separators that precede them. The captions in brackets
// are the values ResetAll returns to: volume 100, pan 0 and speed 100.
constexpr MenuItemDefinition kItems[] = {
    {Id::MSPlayer, "MSPlayer", "Player", kSys, Id::None, kCmd, true},
    {Id::MSMusicManager, "MSMusicManager", "Music Manager", kSys, Id::None, kCmd, true},
    {Id::MSConfiguration, "MSConfiguration", "Configuration", kSys, Id::None, kCmd, true},
    {Id::MSBreak, "MSBreak", "-", kSys, Id::None, kSep, false},
    {Id::MSSkin1, "MSSkin1", "", kSys, Id::None, kCmd, false},
    {Id::MSSkin2, "MSSkin2", "", kSys, Id::None, kCmd, false},
    {Id::MSSkin3, "MSSkin3", "", kSys, Id::None, kCmd, false},
    {Id::MSOpenFile, "MSOpenFile", "Open Files", kSys, Id::None, kCmd, true},
    {Id::MSCantavox, "MSCantavox", "Cantavox", kSys, Id::None, kCmd, true},
    {Id::MSHelp, "MSHelp", "Help", kSys, Id::None, kCmd, true},
    {Id::MSExit, "MSExit", "Exit", kSys, Id::None, kCmd, true},

    {Id::ControlVolume, "ControlVolume", "Volume", kSound, Id::None, kSub, true},
    {Id::ControlVolume100, "ControlVolume100", "[100%]", kSound, Id::ControlVolume, kCmd, true},
    {Id::ControlVolume75, "ControlVolume75", "75%", kSound, Id::ControlVolume, kCmd, true},
    {Id::ControlVolume50, "ControlVolume50", "50%", kSound, Id::ControlVolume, kCmd, true},
    {Id::ControlVolume25, "ControlVolume25", "25%", kSound, Id::ControlVolume, kCmd, true},
    {Id::ControlVolume0, "ControlVolume0", "0%", kSound, Id::ControlVolume, kCmd, true},
    {Id::ControlPan, "ControlPan", "Pan", kSound, Id::None, kSub, true},
    {Id::ControlPanL100, "ControlPanL100", "-100", kSound, Id::ControlPan, kCmd, true},
    {Id::ControlPanL75, "ControlPanL75", "-75", kSound, Id::ControlPan, kCmd, true},
    {Id::ControlPanL50, "ControlPanL50", "-50", kSound, Id::ControlPan, kCmd, true},
    {Id::ControlPanL25, "ControlPanL25", "-25", kSound, Id::ControlPan, kCmd, true},
    {Id::ControlPan0, "ControlPan0", "[0]", kSound, Id::ControlPan, kCmd, true},
    {Id::ControlPanR25, "ControlPanR25", "+25", kSound, Id::ControlPan, kCmd, true},
    {Id::ControlPanR50, "ControlPanR50", "+50", kSound, Id::ControlPan, kCmd, true},
    {Id::ControlPanR75, "ControlPanR75", "+75", kSound, Id::ControlPan, kCmd, true},
    {Id::ControlPanR100, "ControlPanR100", "+100", kSound, Id::ControlPan, kCmd, true},
    {Id::ControlSpeed, "ControlSpeed", "Speed", kSound, Id::None, kSub, true},
    {Id::ControlSpeed107, "ControlSpeed107", "107%", kSound, Id::ControlSpeed, kCmd, true},
    {Id::ControlSpeed106, "ControlSpeed106", "106%", kSound, Id::ControlSpeed, kCmd, true},
    {Id::ControlSpeed105, "ControlSpeed105", "105%", kSound, Id::ControlSpeed, kCmd, true},
    {Id::ControlSpeed104, "ControlSpeed104", "104%", kSound, Id::ControlSpeed, kCmd, true},
    {Id::ControlSpeed103, "ControlSpeed103", "103%", kSound, Id::ControlSpeed, kCmd, true},
    {Id::ControlSpeed102, "ControlSpeed102", "102%", kSound, Id::ControlSpeed, kCmd, true},
    {Id::ControlSpeed101, "ControlSpeed101", "101%", kSound, Id::ControlSpeed, kCmd, true},
    {Id::ControlSpeed100, "ControlSpeed100", "[100%]", kSound, Id::ControlSpeed, kCmd, true},
    {Id::ControlSpeed99, "ControlSpeed99", "99%", kSound, Id::ControlSpeed, kCmd, true},
    {Id::ControlSpeed98, "ControlSpeed98", "98%", kSound, Id::ControlSpeed, kCmd, true},
    {Id::ControlSpeed97, "ControlSpeed97", "97%", kSound, Id::ControlSpeed, kCmd, true},
    {Id::ControlSpeed96, "ControlSpeed96", "96%", kSound, Id::ControlSpeed, kCmd, true},
    {Id::ControlSpeed95, "ControlSpeed95", "95%", kSound, Id::ControlSpeed, kCmd, true},
    {Id::ControlSpeed94, "ControlSpeed94", "94%", kSound, Id::ControlSpeed, kCmd, true},
    {Id::ControlSpeed93, "ControlSpeed93", "93%", kSound, Id::ControlSpeed, kCmd, true},
    {Id::ControlEqualizer, "ControlEqualizer", "Equalizer", kSound, Id::None, kSub, true},
    {Id::ControlEQSetA, "ControlEQSetA", "Preset A", kSound, Id::ControlEqualizer, kRadio, true},
    {Id::ControlEQSetB, "ControlEQSetB", "Preset B", kSound, Id::ControlEqualizer, kRadio, true},
    {Id::ControlEQSetC, "ControlEQSetC", "Preset C", kSound, Id::ControlEqualizer, kRadio, true},
    {Id::ControlEQSetD, "ControlEQSetD", "Preset D", kSound, Id::ControlEqualizer, kRadio, true},
    {Id::ControlEQBreak, "ControlEQBreak", "-", kSound, Id::ControlEqualizer, kSep, true},
    {Id::ControlEQ, "ControlEQ", "Enabled", kSound, Id::ControlEqualizer, kCmd, true},
    {Id::ControlTE, "ControlTE", "Techno Enhancer", kSound, Id::None, kCmd, true},
    {Id::ControlCR, "ControlCR", "Crystalizer", kSound, Id::None, kCmd, true},
    {Id::ControlWS, "ControlWS", "Wide Stereo", kSound, Id::None, kCmd, true},
    {Id::ControlVR, "ControlVR", "Vocal Reducer", kSound, Id::None, kCmd, true},
    {Id::ControlBreak, "ControlBreak", "-", kSound, Id::None, kSep, false},
    {Id::ControlDSP0, "ControlDSP0", "", kSound, Id::None, kCmd, false},
    {Id::ControlDSP1, "ControlDSP1", "", kSound, Id::None, kCmd, false},
    {Id::ControlDSP2, "ControlDSP2", "", kSound, Id::None, kCmd, false},
    {Id::ControlDSP3, "ControlDSP3", "", kSound, Id::None, kCmd, false},
    {Id::ControlKeepDownBreak, "ControlKeepDownBreak", "-", kSound, Id::None, kSep, true},
    {Id::ControlKeepDown, "ControlKeepDown", "Keep Down", kSound, Id::None, kCmd, true},
    {Id::ControlResetAll, "ControlResetAll", "Reset All", kSound, Id::None, kCmd, true},

    {Id::SCGapNone, "SCGapNone", "Gap - None", kSong, Id::None, kRadio, true},
    {Id::SCGap1, "SCGap1", "Gap - 1 Sec.", kSong, Id::None, kRadio, true},
    {Id::SCGap2, "SCGap2", "Gap - 2 Sec.", kSong, Id::None, kRadio, true},
    {Id::SCGap3, "SCGap3", "Gap - 3 Sec.", kSong, Id::None, kRadio, true},
    {Id::SCGap4, "SCGap4", "Gap - 4 Sec.", kSong, Id::None, kRadio, true},
    {Id::SCGap5, "SCGap5", "Gap - 5 Sec.", kSong, Id::None, kRadio, true},
    {Id::SCLimitBreak, "SCLimitBreak", "-", kSong, Id::None, kSep, true},
    {Id::SCLimitNone, "SCLimitNone", "Limit - None", kSong, Id::None, kRadio, true},
    {Id::SCLimit1, "SCLimit1", "Limit - 1 Min.", kSong, Id::None, kRadio, true},
    {Id::SCLimit2, "SCLimit2", "Limit - 2 Min.", kSong, Id::None, kRadio, true},
    {Id::SCLimit3, "SCLimit3", "Limit - 3 Min.", kSong, Id::None, kRadio, true},
    {Id::SCRepeatBreak, "SCRepeatBreak", "-", kSong, Id::None, kSep, true},
    {Id::SCRepeatNone, "SCRepeatNone", "Repeat - None", kSong, Id::None, kRadio, true},
    {Id::SCRepeatSingle, "SCRepeatSingle", "Repeat - Single", kSong, Id::None, kRadio, true},
    {Id::SCRepeatAll, "SCRepeatAll", "Repeat - All", kSong, Id::None, kRadio, true},
    {Id::SCShuffleBreak, "SCShuffleBreak", "-", kSong, Id::None, kSep, true},
    {Id::SCShuffle, "SCShuffle", "Shuffle", kSong, Id::None, kCmd, true},

    {Id::MWAlwaysOnTop, "MWAlwaysOnTop", "Always On Top", kWin, Id::None, kCmd, true},
    {Id::MWFastMove, "MWFastMove", "Fast Move", kWin, Id::None, kCmd, true},
    {Id::MWModeBreak, "MWModeBreak", "-", kWin, Id::None, kSep, true},
    {Id::MWDocking, "MWDocking", "Docking", kWin, Id::None, kRadio, true},
    {Id::MWPopup, "MWPopup", "Popup", kWin, Id::None, kRadio, true},
    {Id::MWLiraBar, "MWLiraBar", "LiraBar", kWin, Id::None, kRadio, true},
    {Id::MWAutoHide, "MWAutoHide", "Auto Hide", kWin, Id::None, kRadio, true},
    {Id::MWFullScreen, "MWFullScreen", "Full Screen", kWin, Id::None, kRadio, true},
    {Id::MWWindowBreak, "MWWindowBreak", "-", kWin, Id::None, kSep, true},
    {Id::MWMinimize, "MWMinimize", "Minimize", kWin, Id::None, kCmd, true},
    {Id::MWClose, "MWClose", "Close", kWin, Id::None, kCmd, true},
};

int Number(Id id) { return static_cast<int>(id); }
// There is no range check, so the caller must keep n within the run of ids it means.
Id Offset(Id first, int n) { return static_cast<Id>(Number(first) + n); }
// Both ends are included. The test is meaningful only for items whose ids are consecutive.
bool InRange(Id id, Id first, Id last) { return Number(id) >= Number(first) && Number(id) <= Number(last); }

// Indexed by the distance from ControlVolume100, so ControlVolume50, two further on, gives 50. A
// new step needs its id and its value at the same position.
constexpr float kVolumes[] = {100, 75, 50, 25, 0};
// Indexed from ControlPanL100; the middle item, ControlPan0, has index 4 and gives 0.
constexpr float kPans[] = {-100, -75, -50, -25, 0, 25, 50, 75, 100};
// Seconds for limits that the menu shows in minutes: SCLimit2 has index 2 and gives 120.
constexpr int kLimits[] = {0, 60, 120, 180};
constexpr const char* kPresetCommands[] = {"EQLOADSETA", "EQLOADSETB", "EQLOADSETC", "EQLOADSETD"};

// Ties a menu item to the variable its mark is read from, the setting a choice writes and the
// command that is broadcast afterwards.
struct Effect {
  Id item;
  PlayerVariable variable;
  PlayerSetting setting;
  const char* command;
};
constexpr Effect kEffects[] = {
    {Id::ControlEQ, pvEQState, psEQState, "EQSTATE"}, {Id::ControlTE, pvTEState, psTEState, "TESTATE"},
    {Id::ControlCR, pvCRState, psCRState, "CRSTATE"}, {Id::ControlWS, pvWSState, psWSState, "WSSTATE"},
    {Id::ControlVR, pvVRState, psVRState, "VRSTATE"},
};

// The window modes of the radio items, in the order of the mode numbers' items.
struct ModeItem {
  Id item;
  WindowMode mode;
};
constexpr ModeItem kModeItems[] = {
    {Id::MWDocking, WindowMode::Docking}, {Id::MWAutoHide, WindowMode::AutoHide},
    {Id::MWLiraBar, WindowMode::Bar},     {Id::MWPopup, WindowMode::Popup},
    {Id::MWFullScreen, WindowMode::FullScreen},
};

// Leaves the listed modes, in that order. A mode the window is not in is left
// alone: leaving it would restore flags saved by an earlier, finished mode.
void LeaveModes(WindowMenuTarget& target, std::initializer_list<WindowMode> modes) {
  // The mode is asked again for each entry, so if leaving one mode puts the window into another
  // that comes later in the list, that one is left too.
  for (WindowMode mode : modes) {
    if (target.Mode() != mode) continue;
    switch (mode) {
      case WindowMode::FullScreen: target.SetFullScreen(false); break;
      case WindowMode::AutoHide: target.SetAutoHide(false); break;
      case WindowMode::Bar: target.SetLiraBar(false); break;
      // Docking and Popup need no leaving step here; the callers list only the three modes above.
      default: break;
    }
  }
}

}  // namespace

std::span<const MenuItemDefinition> MenuItems() { return kItems; }

// Returns null for an id without a row, so callers must check.
const MenuItemDefinition* FindMenuItem(MenuItemId id) {
  for (const MenuItemDefinition& item : kItems)
    if (item.id == id) return &item;
  return nullptr;
}

// The whole name must match, including letter case; the first match wins.
const MenuItemDefinition* FindMenuItem(std::string_view name) {
  for (const MenuItemDefinition& item : kItems)
    if (name == item.name) return &item;
  return nullptr;
}

// Copies the bit pattern, not the number, because broadcasts carry floats in an integer: 100
// becomes 0x42C80000, not 0x64.
uint32_t FloatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The exact reverse of FloatBits, so a value that goes through both comes back unchanged.
float FloatFromBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Items start out enabled; RefreshWindow later sets the flags of the three that depend on the
// window.
ControlMenuState::ControlMenuState() { enabled_.fill(true); }

// An id beyond the slots shares the last one instead of reaching outside the arrays.
std::size_t ControlMenuState::Index(MenuItemId id) {
  return std::min<std::size_t>(static_cast<std::size_t>(id), kMenuItemSlots - 1);
}

// Sets or clears each item of the run, so exactly one is marked when chosen lies in it and none
// when it does not.
void ControlMenuState::CheckRadio(MenuItemId first, MenuItemId last, MenuItemId chosen) {
  for (int n = Number(first); n <= Number(last); ++n) Check(static_cast<Id>(n), n == Number(chosen));
}

void ControlMenuState::RefreshSoundControl(const MenuEngine& engine) {
  // Any value but zero counts as on, so the Techno Enhancer is marked at level 1 as well as at
  // level 2.
  for (const Effect& effect : kEffects) Check(effect.item, engine.IntVariable(effect.variable) != 0);
  for (int preset = 0; preset < 4; ++preset) {
    // A preset for which the engine has no state keeps the mark it had.
    if (auto state = engine.CommandState(kPresetCommands[preset]))
      Check(Offset(Id::ControlEQSetA, preset), *state != 0);
  }
}

void ControlMenuState::RefreshSongControl(const MenuEngine& engine) {
  if (auto shuffle = engine.CommandState("SHUFFLESTATE")) Check(Id::SCShuffle, *shuffle != 0);
  // The range is checked before the number is turned into an id: a 3 would point past SCRepeatAll,
  // and CheckRadio would then clear all three marks.
  if (auto repeat = engine.CommandState("REPEATSTATE"); repeat && *repeat >= 0 && *repeat <= 2)
    CheckRadio(Id::SCRepeatNone, Id::SCRepeatAll, Offset(Id::SCRepeatNone, *repeat));
  const float gap = engine.FloatVariable(pvGap);
  // Whole seconds are exact as floats, so comparing for equality works. A gap of 2.5 matches no
  // item and leaves the earlier mark in place.
  for (int seconds = 0; seconds <= 5; ++seconds)
    if (gap == static_cast<float>(seconds)) CheckRadio(Id::SCGapNone, Id::SCGap5, Offset(Id::SCGapNone, seconds));
  const float limit = engine.FloatVariable(pvLimit);
  // A limit of 120 matches kLimits[2] and marks SCLimit2; a value outside the table, such as 90,
  // changes nothing.
  for (int n = 0; n < 4; ++n)
    if (limit == static_cast<float>(kLimits[n])) CheckRadio(Id::SCLimitNone, Id::SCLimit3, Offset(Id::SCLimitNone, n));
}

void ControlMenuState::RefreshWindow(const WindowMenuTarget& target) {
  // Without a window the marks and flags stay as they were.
  if (!target.IsWindow()) return;
  Check(Id::MWAlwaysOnTop, target.AlwaysOnTop());
  Check(Id::MWFastMove, target.FastMove());
  // A window in Normal mode matches no row, so all five mode marks are cleared.
  for (const ModeItem& item : kModeItems) Check(item.item, target.Mode() == item.mode);
  enabled_[Index(Id::MWLiraBar)] = target.CanBar();
  enabled_[Index(Id::MWFullScreen)] = target.CanFullScreen();
  enabled_[Index(Id::MWDocking)] = !target.IsMain();
  // Has to follow the loop above, which may just have marked Docking from the mode.
  if (target.IsMain()) Check(Id::MWDocking, false);
}

// The new state is the opposite of the mark, not of the engine's value, so the marks should be
// fresh from RefreshSoundControl. The setting is written before the broadcast, so it already holds
// the new state when that goes out.
void ControlMenuState::ToggleEffect(MenuItemId id, PlayerSetting setting, const char* command, MenuEngine& engine) {
  const bool mark = !Checked(id);
  Check(id, mark);
  engine.SetInt(setting, mark ? 1 : 0);
  // Broadcasts carry a float's bits in the second argument and a switch or level in the third; the
  // unused one is 0.
  engine.Broadcast(command, 0, mark ? 1 : 0);
}

// The first call lowers the volume and remembers the old one, the next puts it back. The mark
// tells which of the two is due, so whatever sets a new volume from the menu also clears it.
void ControlMenuState::ToggleKeepDown(MenuEngine& engine) {
  if (KeepDownOn()) {
    Check(Id::ControlKeepDown, false);
    const float restored = FloatFromBits(saved_volume_);
    engine.SetFloat(psVolume, restored);
    engine.Broadcast("VOLUME", saved_volume_, 0);
    return;
  }
  Check(Id::ControlKeepDown, true);
  const float volume = engine.FloatVariable(pvVolume);
  // Kept as bits, so the volume comes back exactly and can be broadcast without conversion.
  saved_volume_ = FloatBits(volume);
  // Comes to 0.4 of the volume: 100 is lowered to 40, and 80 to 32.
  const float lowered = 0.2f * volume * 2.0f;
  engine.SetFloat(psVolume, lowered);
  engine.Broadcast("VOLUME", FloatBits(lowered), 0);
}

// The check matters: with Keep Down off, the toggle would lower the volume instead of restoring
// it.
void ControlMenuState::TakeBackKeepDown(MenuEngine& engine) {
  if (KeepDownOn()) ToggleKeepDown(engine);
}

// Writes all settings first and then broadcasts them. Of the marks only that of Keep Down is
// changed here; the effects' marks are left to the next RefreshSoundControl.
void ControlMenuState::ResetAll(MenuEngine& engine) {
  engine.SetFloat(psVolume, 100);
  engine.SetFloat(psPan, 0);
  engine.SetFloat(psSpeed, 100);
  for (PlayerSetting setting : {psEQState, psTEState, psCRState, psWSState, psVRState}) engine.SetInt(setting, 0);
  engine.Broadcast("VOLUME", FloatBits(100), 0);
  engine.Broadcast("PAN", FloatBits(0), 0);
  engine.Broadcast("SPEED", FloatBits(100), 0);
  for (const Effect& effect : kEffects) engine.Broadcast(effect.command, 0, 0);
  // Also drops the remembered volume, so that TakeBackKeepDown does not later replace the 100 just
  // set.
  Check(Id::ControlKeepDown, false);
}

// Finds the group an id belongs to by its range and takes the value from its place in that range.
// The result says whether the item is one of the sound or song menu, not whether anything changed.
bool ControlMenuState::Choose(MenuItemId id, MenuEngine& engine) {
  if (InRange(id, Id::ControlVolume100, Id::ControlVolume0)) {
    const float volume = kVolumes[Number(id) - Number(Id::ControlVolume100)];
    engine.SetFloat(psVolume, volume);
    engine.Broadcast("VOLUME", FloatBits(volume), 0);
    // A volume picked by hand ends Keep Down without bringing the remembered one back.
    Check(Id::ControlKeepDown, false);
  } else if (InRange(id, Id::ControlPanL100, Id::ControlPanR100)) {
    // ControlPanR25 is five ids after the first, so it gives kPans[5], which is 25.
    const float pan = kPans[Number(id) - Number(Id::ControlPanL100)];
    engine.SetFloat(psPan, pan);
    engine.Broadcast("PAN", FloatBits(pan), 0);
  } else if (InRange(id, Id::ControlSpeed107, Id::ControlSpeed93)) {
    // The ids run downwards in speed: ControlSpeed100 is seven after ControlSpeed107, and 107 - 7
    // gives 100.
    const float speed = static_cast<float>(107 - (Number(id) - Number(Id::ControlSpeed107)));
    engine.SetFloat(psSpeed, speed);
    engine.Broadcast("SPEED", FloatBits(speed), 0);
  } else if (InRange(id, Id::ControlEQSetA, Id::ControlEQSetD)) {
    // All four presets are broadcast, the chosen one with 1 and the others with 0, so that
    // whatever shows an earlier preset is told to drop it.
    for (int preset = 0; preset < 4; ++preset)
      engine.Broadcast(kPresetCommands[preset], 0, Offset(Id::ControlEQSetA, preset) == id ? 1 : 0);
    CheckRadio(Id::ControlEQSetA, Id::ControlEQSetD, id);
  } else if (id == Id::ControlTE) {
    // The menu switches between off and level 2; level 1 comes only from a skin button.
    const int level = Checked(id) ? 0 : 2;
    // Since level 1 is marked too, choosing the item at that level switches the effect off rather
    // than up to 2.
    engine.SetInt(psTEState, level);
    engine.Broadcast("TESTATE", 0, level);
    Check(id, level != 0);
  } else if (id == Id::ControlEQ || id == Id::ControlCR || id == Id::ControlWS || id == Id::ControlVR) {
    // The Techno Enhancer also has a row in this table but is handled above, because ToggleEffect
    // knows only 0 and 1.
    for (const Effect& effect : kEffects)
      if (effect.item == id) ToggleEffect(id, effect.setting, effect.command, engine);
  } else if (id == Id::ControlKeepDown) {
    ToggleKeepDown(engine);
  } else if (id == Id::ControlResetAll) {
    ResetAll(engine);
  } else if (InRange(id, Id::SCGapNone, Id::SCGap5)) {
    CheckRadio(Id::SCGapNone, Id::SCGap5, id);
    // The distance from SCGapNone is the gap in seconds, so SCGap3 sets 3. Gap and limit are only
    // set, with no broadcast.
    engine.SetFloat(psGap, static_cast<float>(Number(id) - Number(Id::SCGapNone)));
  } else if (InRange(id, Id::SCLimitNone, Id::SCLimit3)) {
    CheckRadio(Id::SCLimitNone, Id::SCLimit3, id);
    engine.SetFloat(psLimit, static_cast<float>(kLimits[Number(id) - Number(Id::SCLimitNone)]));
  } else if (InRange(id, Id::SCRepeatNone, Id::SCRepeatAll)) {
    // None, Single and All go out as 0, 1 and 2, the same numbers that RefreshSongControl reads
    // back. Repeat and shuffle have no engine setting written here, only the broadcast.
    engine.Broadcast("REPEATSTATE", 0, Number(id) - Number(Id::SCRepeatNone));
    CheckRadio(Id::SCRepeatNone, Id::SCRepeatAll, id);
  } else if (id == Id::SCShuffle) {
    const bool mark = !Checked(id);
    Check(id, mark);
    engine.Broadcast("SHUFFLESTATE", 0, mark ? 1 : 0);
  } else {
    const MenuItemDefinition* item = FindMenuItem(id);
    // Submenu titles, separators and other rows without an action of their own count as handled in
    // these two menus; items of the system and window menus are left to the caller.
    return item && (item->menu == MenuKind::SoundControl || item->menu == MenuKind::SongControl);
  }
  return true;
}

// Returns false only for an item outside the window menu. A choice the window cannot follow, such
// as a bar where CanBar is false, still counts as handled.
bool ControlMenuState::ChooseWindowItem(MenuItemId id, WindowMenuTarget& target) {
  const MenuItemDefinition* item = FindMenuItem(id);
  if (!item || item->menu != MenuKind::Window) return false;
  // Minimize and Close come before the IsWindow check, so they also reach a target that is no
  // window.
  if (id == Id::MWMinimize) {
    target.Minimize();
    return true;
  }
  if (id == Id::MWClose) {
    // Closing the main window ends the player; any other target is only hidden.
    if (target.IsWindow() && target.IsMain()) {
      target.Quit();
    } else {
      target.Hide();
    }
    return true;
  }
  if (!target.IsWindow()) return true;
  // Read before anything changes, since it decides between entering and leaving: choosing the
  // marked mode again leads back out of it.
  const bool marked = Checked(id);
  switch (id) {
    case Id::MWAlwaysOnTop:
      target.SetAlwaysOnTop(!marked);
      break;
    case Id::MWFastMove:
      target.SetFastMove(!marked);
      break;
    case Id::MWDocking:
      // The main window is what the others dock to.
      if (target.IsMain()) break;
      // The special modes are left before the new one is set, because leaving them restores saved
      // flags, which would otherwise overwrite it. From full screen this means
      // SetFullScreen(false) first and then SetMode(Docking).
      LeaveModes(target, {WindowMode::FullScreen, WindowMode::AutoHide, WindowMode::Bar});
      target.SetMode(marked ? WindowMode::Normal : WindowMode::Docking);
      break;
    case Id::MWPopup:
      LeaveModes(target, {WindowMode::FullScreen, WindowMode::AutoHide, WindowMode::Bar});
      target.SetMode(marked ? WindowMode::Normal : WindowMode::Popup);
      break;
    case Id::MWLiraBar:
      // Checked here as well as in the enabled flag, so a choice that gets past the greyed item
      // has no effect.
      if (!target.CanBar()) break;
      // Bar itself is not in the list, because SetLiraBar below handles both entering and leaving.
      // Auto Hide and Full Screen omit their own mode in the same way.
      LeaveModes(target, {WindowMode::FullScreen, WindowMode::AutoHide});
      target.SetLiraBar(!marked);
      break;
    case Id::MWAutoHide:
      LeaveModes(target, {WindowMode::FullScreen, WindowMode::Bar});
      target.SetAutoHide(!marked);
      break;
    case Id::MWFullScreen:
      if (!target.CanFullScreen()) break;
      LeaveModes(target, {WindowMode::AutoHide, WindowMode::Bar});
      target.SetFullScreen(!marked);
      break;
    default:
      break;
  }
  // The marks follow at once, so a second choice before the next opening undoes the first.
  RefreshWindow(target);
  return true;
}

}  // namespace melodeck::shell
