/*
 * Translates script words to Command values and back, and answers fixed questions about a command.
 * Both name lookups search the one table kCommands, while the remaining facts come from switches
 * whose default means that there is no answer: false, nullptr or nullopt. The popup functions hand
 * out words that PopupTargetFromName can turn into a target. A new command must have a table row
 * to compile, but nothing forces it into the switches, so each of them has to be considered by
 * hand.
 */
#include "skin/commands.h"

#include "settings/settings_table.h"

namespace melodeck::skin {

namespace {

// The words are string literals, so a pointer returned by CommandName stays valid for the whole
// run.
struct CommandWord {
  const char* word;
  Command command;
};

// Command::None has no row; both lookups reach it, or its empty name, by finding nothing. The
// search is linear, so the order of rows does not affect the result as long as words and commands
// are unique.
constexpr CommandWord kCommands[] = {
    {"PLAY", Command::Play},
    {"STOP", Command::Stop},
    {"NEXTSONG", Command::NextSong},
    {"PREVSONG", Command::PrevSong},
    {"SHOW", Command::Show},
    {"HIDE", Command::Hide},
    {"SHOWANDHIDE", Command::ShowAndHide},
    {"SHUFFLESTATE", Command::ShuffleState},
    {"REPEATSTATE", Command::RepeatState},
    {"HELPSTATE", Command::HelpState},
    {"TOPSTATE", Command::TopState},
    {"POPUPSTATE", Command::PopupState},
    {"DOCKINGSTATE", Command::DockingState},
    {"POPUP", Command::Popup},
    {"MUSICMANAGER", Command::MusicManager},
    {"CONFIGURATION", Command::Configuration},
    {"OPENFILE", Command::OpenFile},
    {"SAVEPLAYLIST", Command::SavePlaylist},
    {"MINIMIZE", Command::Minimize},
    {"CLOSE", Command::Close},
    {"EQSTATE", Command::EqState},
    {"TESTATE", Command::TeState},
    {"CRSTATE", Command::CrState},
    {"WSSTATE", Command::WsState},
    {"VRSTATE", Command::VrState},
    {"EQRESET", Command::EqReset},
    {"EQLOADSETA", Command::EqLoadSetA},
    {"EQLOADSETB", Command::EqLoadSetB},
    {"EQLOADSETC", Command::EqLoadSetC},
    {"EQLOADSETD", Command::EqLoadSetD},
    {"LYRICPAGEDOWN", Command::LyricPageDown},
    {"LYRICPAGEUP", Command::LyricPageUp},
    {"LYRICDOWN", Command::LyricDown},
    {"LYRICUP", Command::LyricUp},
    {"PLAYLISTPAGEDOWN", Command::PlaylistPageDown},
    {"PLAYLISTPAGEUP", Command::PlaylistPageUp},
    {"PLAYLISTDOWN", Command::PlaylistDown},
    {"PLAYLISTUP", Command::PlaylistUp},
    {"PLAYLISTMOVEDOWN", Command::PlaylistMoveDown},
    {"PLAYLISTMOVEUP", Command::PlaylistMoveUp},
    {"PLAYLISTMOVEPAGEDOWN", Command::PlaylistMovePageDown},
    {"PLAYLISTMOVEPAGEUP", Command::PlaylistMovePageUp},
    {"VOLUME", Command::Volume},
    {"PAN", Command::Pan},
    {"SPEED", Command::Speed},
    {"POSITION", Command::Position},
    {"SCROLLPLAYLIST", Command::ScrollPlaylist},
    {"SCROLLLYRIC", Command::ScrollLyric},
};

// The one subtracted is Command::None: ScrollLyric is 48, kCommandCount is 49 and the table has 48
// rows. Only the counts are compared, so the pairing of word and command must be kept right by
// hand.
static_assert(sizeof(kCommands) / sizeof(kCommands[0]) == kCommandCount - 1, "every command has its word");

}  // namespace

// Compares whole names, so PLAY does not match PLAYLISTUP, and the view needs no terminating zero.
Command CommandFromName(std::string_view name) {
  for (const CommandWord& c : kCommands) {
    if (name == c.word) return c.command;
  }
  return Command::None;
}

const char* CommandName(Command command) {
  for (const CommandWord& c : kCommands) {
    if (c.command == command) return c.word;
  }
  return "";
}

// Relies on the order of the enum: the six value names stand together at its end. A command
// inserted between Volume and ScrollLyric would count as a value name, and one added after
// ScrollLyric would need this bound and kCommandCount moved.
bool IsValueName(Command command) { return command >= Command::Volume && command <= Command::ScrollLyric; }

// TopState, PopupState and DockingState are left out in spite of their names: PressButton sets a
// double-state button with one of them back to 0 in the same press.
bool IsStateCommand(Command command) {
  switch (command) {
    case Command::ShowAndHide:
    case Command::ShuffleState:
    case Command::RepeatState:
    case Command::HelpState:
    case Command::EqState:
    case Command::TeState:
    case Command::CrState:
    case Command::WsState:
    case Command::VrState:
    case Command::EqLoadSetA:
    case Command::EqLoadSetB:
    case Command::EqLoadSetC:
    case Command::EqLoadSetD:
      return true;
    default:
      return false;
  }
}

// Covers fewer commands than IsStateCommand. EqLoadSetA to EqLoadSetD give nullptr because their
// pressed button is found from the stored preset by PressedAtStart.
const char* SavedStateSetting(Command command) {
  switch (command) {
    case Command::RepeatState: return settings::kRepeatStateName;
    case Command::ShuffleState: return settings::kShuffleStateName;
    case Command::EqState: return settings::kEqStateName;
    case Command::TeState: return settings::kTeStateName;
    case Command::CrState: return settings::kCrStateName;
    case Command::WsState: return settings::kWsStateName;
    case Command::VrState: return settings::kVrStateName;
    default: return nullptr;
  }
}

// WINDOW, SONGCONTROL and SOUNDCONTROL are menu words to PopupTargetFromName, but PLAYLIST is not
// among them and so leads to a skin window of that name.
const char* DefaultButtonPopup(Command command) {
  switch (command) {
    case Command::Minimize:
    case Command::Close:
      return "WINDOW";
    case Command::Play:
    case Command::Stop:
    case Command::NextSong:
    case Command::PrevSong:
      return "PLAYLIST";
    case Command::RepeatState:
    case Command::ShuffleState:
      return "SONGCONTROL";
    case Command::TeState:
    case Command::CrState:
    case Command::WsState:
    case Command::VrState:
    case Command::EqState:
    case Command::EqReset:
    case Command::EqLoadSetA:
    case Command::EqLoadSetB:
    case Command::EqLoadSetC:
    case Command::EqLoadSetD:
      return "SOUNDCONTROL";
    default:
      return nullptr;
  }
}

// The sliders ScrollPlaylist and ScrollLyric have no default, nor does any command that is not a
// value name.
const char* DefaultSliderPopup(Command command) {
  switch (command) {
    case Command::Position: return "SONGCONTROL";
    case Command::Volume:
    case Command::Pan:
    case Command::Speed:
      return "SOUNDCONTROL";
    default:
      return nullptr;
  }
}

const char* DefaultDisplayPopup(DisplayType type) {
  switch (type) {
    case DisplayType::Time: return "SONGCONTROL";
    case DisplayType::Text: return "PLAYLIST";
    case DisplayType::Info:
    case DisplayType::Wave:
      return "SOUNDCONTROL";
    default:
      return nullptr;
  }
}

// The answer is optional because 0 is a real preset, that of EqLoadSetA, and cannot also stand for
// no preset. PressedAtStart compares these numbers with the stored one, so renumbering them would
// change which button starts pressed.
std::optional<int> EqualizerPresetOf(Command command) {
  switch (command) {
    case Command::EqLoadSetA: return 0;
    case Command::EqLoadSetB: return 1;
    case Command::EqLoadSetC: return 2;
    case Command::EqLoadSetD: return 3;
    default: return std::nullopt;
  }
}

// These five commands also have a saved setting in SavedStateSetting; RepeatState and ShuffleState
// are saved too but give nullopt here.
std::optional<PlayerSetting> EffectSettingOf(Command command) {
  switch (command) {
    case Command::EqState: return psEQState;
    case Command::TeState: return psTEState;
    case Command::CrState: return psCRState;
    case Command::WsState: return psWSState;
    case Command::VrState: return psVRState;
    default: return std::nullopt;
  }
}

// There is no error result: an empty name, a lower-case "add" or a misspelt menu word comes back
// as NamedWindow, and the caller has to cope with finding no such window.
PopupTarget PopupTargetFromName(std::string_view name) {
  if (name == "ADD") return PopupTarget::AddMenu;
  if (name == "REMOVE") return PopupTarget::RemoveMenu;
  if (name == "ITEM") return PopupTarget::ItemMenu;
  if (name == "WINDOW") return PopupTarget::WindowMenu;
  if (name == "SYSTEM") return PopupTarget::SystemMenu;
  if (name == "SONGCONTROL") return PopupTarget::SongControlMenu;
  if (name == "SOUNDCONTROL") return PopupTarget::SoundControlMenu;
  return PopupTarget::NamedWindow;
}

}  // namespace melodeck::skin
