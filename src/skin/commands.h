// The command and value names carried in FUNCTION and on the command bus,
// with the fixed facts every user of a name needs (saved setting, default
// popup, engine setting, preset).
#pragma once

#include <optional>
#include <string_view>

#include "contract/player_contract.h"
#include "skin/skin_types.h"

namespace melodeck::skin {

enum class Command : int {
  None = 0,  // any name not below: does nothing when run by a button
  Play,
  Stop,
  NextSong,
  PrevSong,
  Show,
  Hide,
  ShowAndHide,
  ShuffleState,
  RepeatState,
  HelpState,
  TopState,
  PopupState,
  DockingState,
  Popup,
  MusicManager,
  Configuration,
  OpenFile,
  SavePlaylist,
  Minimize,
  Close,
  EqState,
  TeState,
  CrState,
  WsState,
  VrState,
  EqReset,
  EqLoadSetA,
  EqLoadSetB,
  EqLoadSetC,
  EqLoadSetD,
  LyricPageDown,
  LyricPageUp,
  LyricDown,
  LyricUp,
  PlaylistPageDown,
  PlaylistPageUp,
  PlaylistDown,
  PlaylistUp,
  PlaylistMoveDown,
  PlaylistMoveUp,
  PlaylistMovePageDown,
  PlaylistMovePageUp,
  // Value names, carried by sliders; the broadcast passes a float value.
  Volume,
  Pan,
  Speed,
  Position,
  ScrollPlaylist,
  ScrollLyric,
};

inline constexpr int kCommandCount = static_cast<int>(Command::ScrollLyric) + 1;

// Exact, case-sensitive; Command::None for any other name (also the empty one).
Command CommandFromName(std::string_view name);
// The script word of a command; "" for Command::None.
const char* CommandName(Command command);

bool IsValueName(Command command);
// Commands that set the button's slot to its command state before acting.
bool IsStateCommand(Command command);

// Integer setting that keeps a button's state between runs (RepeatState, ...);
// nullptr for commands whose state is not saved.
const char* SavedStateSetting(Command command);

// Popup name a button, slider or display gets when its script names none;
// nullptr when there is no default.
const char* DefaultButtonPopup(Command command);
const char* DefaultSliderPopup(Command command);
const char* DefaultDisplayPopup(DisplayType type);

// EQLOADSETA..D: preset 0..3.
std::optional<int> EqualizerPresetOf(Command command);
// EQSTATE, TESTATE, CRSTATE, WSSTATE, VRSTATE: the engine setting they set.
std::optional<PlayerSetting> EffectSettingOf(Command command);

// What a right click or a popup command opens.
enum class PopupTarget {
  AddMenu,
  RemoveMenu,
  ItemMenu,
  WindowMenu,
  SystemMenu,
  SongControlMenu,
  SoundControlMenu,
  NamedWindow,  // a top-level skin window of that name, when one exists
};
PopupTarget PopupTargetFromName(std::string_view name);

}  // namespace melodeck::skin
