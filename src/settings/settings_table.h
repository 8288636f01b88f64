// Every value the player keeps in the registry, with its section, kind and
// default, in one place. Callers name settings through these entries.
// Defaults that depend on the running program (its directory, the current
// directory, a skin's own state) are passed by the caller: those entries say so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace melodeck::settings {

struct IntSetting {
  const char* section;
  const char* name;
  int32_t default_value;
};

struct TextSetting {
  const char* section;
  const char* name;
  const char* default_value;  // null: the caller supplies the default
};

struct BlockSetting {
  const char* section;
  const char* name;
  size_t size;  // bytes
};

inline constexpr const char* kProductKeyPath = "Software\\QVT\\MELODECK";
inline constexpr const char* kVendorKeyPath = "Software\\QVT";
inline constexpr const char* kSectionPlayer = "PL";
inline constexpr const char* kSectionMusicManager = "MM";
inline constexpr const char* kSectionConfiguration = "CF";
inline constexpr const char* kSectionProduct = "";
inline constexpr size_t kMaxTextLength = 255;

// Product key.
inline constexpr TextSetting kVersion{kSectionProduct, "Version", ""};
inline constexpr const char* kVersionStamp = "1.0BETA";

// Section PL: player and skin state.
// A skin slot holding this name is switched off.
inline constexpr const char* kSkinSlotOff = ".";
inline constexpr TextSetting kSkin[4] = {{kSectionPlayer, "Skin0", "DEFAULT"},
                                         {kSectionPlayer, "Skin1", "CONSOLE"},
                                         {kSectionPlayer, "Skin2", kSkinSlotOff},
                                         {kSectionPlayer, "Skin3", kSkinSlotOff}};
inline constexpr IntSetting kPriority{"PL", "Priority", 1};
inline constexpr IntSetting kBufferSize{"PL", "BufferSize", 12};
inline constexpr IntSetting kOutputDevice{"PL", "OutputDevice", -1};
inline constexpr TextSetting kOutputDirectory{"PL", "OutputDirectory", nullptr};  // program directory
inline constexpr IntSetting kQuality{"PL", "Quality", 0};
inline constexpr IntSetting kChannel{"PL", "Channel", 0};
inline constexpr IntSetting kSilence{"PL", "Silence", 0};
inline constexpr IntSetting kLimit{"PL", "Limit", 0};
inline constexpr IntSetting kTintR{"PL", "TintR", 100};
inline constexpr IntSetting kTintG{"PL", "TintG", 100};
inline constexpr IntSetting kTintB{"PL", "TintB", 100};
inline constexpr TextSetting kFontName{"PL", "FontName", ""};
inline constexpr IntSetting kFontSize{"PL", "FontSize", -1};
inline constexpr IntSetting kUseHotkey{"PL", "UseHotkey", 0};
inline constexpr IntSetting kHotkey[10] = {{"PL", "Hotkey0", 10}, {"PL", "Hotkey1", 3}, {"PL", "Hotkey2", 0},
                                           {"PL", "Hotkey3", 2},  {"PL", "Hotkey4", 6}, {"PL", "Hotkey5", 1},
                                           {"PL", "Hotkey6", 8},  {"PL", "Hotkey7", 5}, {"PL", "Hotkey8", 4},
                                           {"PL", "Hotkey9", 7}};
inline constexpr IntSetting kUseJoystick{"PL", "UseJoystick", 0};
inline constexpr TextSetting kSpectrumAnalyzer{"PL", "SpectrumAnalyzer", "DEFAULT.SA"};
inline constexpr TextSetting kPlayerDirOpenFile{"PL", "DirOpenFile", nullptr};  // current directory
// States of the skin buttons with these functions; the default is the button's skin state.
inline constexpr const char* kRepeatStateName = "RepeatState";
inline constexpr const char* kShuffleStateName = "ShuffleState";
inline constexpr const char* kEqStateName = "EQState";
inline constexpr const char* kTeStateName = "TEState";
inline constexpr const char* kCrStateName = "CRState";
inline constexpr const char* kWsStateName = "WSState";
inline constexpr const char* kVrStateName = "VRState";
inline constexpr const char* kButtonStateNames[] = {kRepeatStateName, kShuffleStateName, kEqStateName, kTeStateName,
                                                    kCrStateName,     kWsStateName,      kVrStateName};
inline constexpr IntSetting kEQCurrentSet{kSectionPlayer, "EQCurrentSet", 0};
inline constexpr BlockSetting kEQSet{"PL", "EQSet", 272};  // 4 presets x 17 floats, all 1.0 by default
inline constexpr IntSetting kSliderVolume{"PL", "SliderVolume", 100};
inline constexpr IntSetting kSliderPan{"PL", "SliderPan", 0};
inline constexpr IntSetting kSliderSpeed{"PL", "SliderSpeed", 100};

// Saved values of a skin window: "Save_" skin "_" window "_" field.
enum class WindowField { kLeft, kTop, kWidth, kHeight, kAlwaysOnTop, kFastMove, kVisible, kEx };
std::string WindowValueName(const std::string& skin, const std::string& window, WindowField field);

// Section MM: Music Manager.
inline constexpr IntSetting kManagerLeft{"MM", "Left", 100};
inline constexpr IntSetting kManagerTop{"MM", "Top", 100};
inline constexpr IntSetting kManagerWidth{"MM", "Width", 460};
inline constexpr IntSetting kManagerHeight{"MM", "Height", 460};
inline constexpr BlockSetting kPlaylistSetting{"MM", "PlaylistSetting", 56};  // 7 positions, 7 widths
inline constexpr BlockSetting kSonglistSetting{"MM", "SonglistSetting", 40};  // 5 positions, 5 widths
inline constexpr const char* kSortModeName = "SortMode";                      // default: current sort column
inline constexpr TextSetting kDirMusic{"MM", "DirMusic", nullptr};              // current directory
inline constexpr TextSetting kManagerDirOpenFile{"MM", "DirOpenFile", nullptr}; // current directory
inline constexpr IntSetting kAutoRead{"MM", "AutoRead", 1};
inline constexpr IntSetting kWordWrap{"MM", "WordWrap", 0};
// Lyric editor font: the defaults are the editor's design font.
inline constexpr const char* kEditorFontColorName = "FontColor";
inline constexpr const char* kEditorFontNameName = "FontName";
inline constexpr const char* kEditorFontSizeName = "FontSize";

// Section CF: Configuration window.
inline constexpr IntSetting kSplashScreen{"CF", "SplashScreen", 1};
inline constexpr TextSetting kLanguage{"CF", "Language", "ENGLISH"};
inline constexpr TextSetting kIconFile{"CF", "IconFile", nullptr};  // program directory + "LIRA.ICO"
inline constexpr IntSetting kConfigLeft{"CF", "Left", 100};
inline constexpr IntSetting kConfigTop{"CF", "Top", 100};
inline constexpr IntSetting kConfigWidth{"CF", "Width", 410};
inline constexpr IntSetting kConfigHeight{"CF", "Height", 380};

// Sections removed by the clean-up besides the three in use; nothing reads them.
inline constexpr const char* kCleanUpSections[] = {"PL", "MM", "CF", "EN", "SB"};

}  // namespace melodeck::settings
