// Every value the player keeps in the registry, with its section, kind and
// default, in one place. Callers name settings through these entries.
// Defaults that depend on the running program (its directory, the current
// directory, a skin's own state) are passed by the caller: those entries say so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/product_identity.h"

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

// The registry keys below HKEY_CURRENT_USER: Software\QVT\MELODECK. The vendor's
// name is also the class of every key the store creates.
inline constexpr const char* kSoftwareKeyPath = "Software";
inline constexpr const char* kVendorKeyName = identity::kVendorName;
inline constexpr const char* kProductKeyName = identity::kProductTitle;
inline constexpr const char* kVendorKeyPath = identity::kVendorKeyPath;
inline constexpr const char* kProductKeyPath = identity::kProductKeyPath;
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
inline constexpr IntSetting kPriority{kSectionPlayer, "Priority", 1};
inline constexpr IntSetting kBufferSize{kSectionPlayer, "BufferSize", 12};
inline constexpr IntSetting kOutputDevice{kSectionPlayer, "OutputDevice", -1};
inline constexpr TextSetting kOutputDirectory{kSectionPlayer, "OutputDirectory", nullptr};  // program directory
inline constexpr IntSetting kQuality{kSectionPlayer, "Quality", 0};
inline constexpr IntSetting kChannel{kSectionPlayer, "Channel", 0};
inline constexpr IntSetting kSilence{kSectionPlayer, "Silence", 0};
inline constexpr IntSetting kLimit{kSectionPlayer, "Limit", 0};
inline constexpr IntSetting kTintR{kSectionPlayer, "TintR", 100};
inline constexpr IntSetting kTintG{kSectionPlayer, "TintG", 100};
inline constexpr IntSetting kTintB{kSectionPlayer, "TintB", 100};
inline constexpr TextSetting kFontName{kSectionPlayer, "FontName", ""};
inline constexpr IntSetting kFontSize{kSectionPlayer, "FontSize", -1};
inline constexpr IntSetting kUseHotkey{kSectionPlayer, "UseHotkey", 0};
inline constexpr IntSetting kHotkey[10] = {{kSectionPlayer, "Hotkey0", 10}, {kSectionPlayer, "Hotkey1", 3}, {kSectionPlayer, "Hotkey2", 0},
                                           {kSectionPlayer, "Hotkey3", 2},  {kSectionPlayer, "Hotkey4", 6}, {kSectionPlayer, "Hotkey5", 1},
                                           {kSectionPlayer, "Hotkey6", 8},  {kSectionPlayer, "Hotkey7", 5}, {kSectionPlayer, "Hotkey8", 4},
                                           {kSectionPlayer, "Hotkey9", 7}};
inline constexpr IntSetting kUseJoystick{kSectionPlayer, "UseJoystick", 0};
// The keyboard's play/pause, stop, next and previous keys, from any program.
inline constexpr IntSetting kUseMediaKeys{kSectionPlayer, "UseMediaKeys", 1};
inline constexpr TextSetting kSpectrumAnalyzer{kSectionPlayer, "SpectrumAnalyzer", "DEFAULT.SA"};
inline constexpr TextSetting kPlayerDirOpenFile{kSectionPlayer, "DirOpenFile", nullptr};  // current directory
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
inline constexpr BlockSetting kEQSet{kSectionPlayer, "EQSet", 272};  // 4 presets x 17 floats, all 1.0 by default
inline constexpr IntSetting kSliderVolume{kSectionPlayer, "SliderVolume", 100};
inline constexpr IntSetting kSliderPan{kSectionPlayer, "SliderPan", 0};
inline constexpr IntSetting kSliderSpeed{kSectionPlayer, "SliderSpeed", 100};
// The playlist row and position (milliseconds) at the last exit; -1: none.
inline constexpr IntSetting kResumeRow{kSectionPlayer, "ResumeRow", -1};
inline constexpr IntSetting kResumePosition{kSectionPlayer, "ResumePosition", 0};

// Saved values of a skin window: "Save_" skin "_" window "_" field.
enum class WindowField { kLeft, kTop, kWidth, kHeight, kAlwaysOnTop, kFastMove, kVisible, kEx };
std::string WindowValueName(const std::string& skin, const std::string& window, WindowField field);

// Section MM: Music Manager.
inline constexpr IntSetting kManagerLeft{kSectionMusicManager, "Left", 100};
inline constexpr IntSetting kManagerTop{kSectionMusicManager, "Top", 100};
inline constexpr IntSetting kManagerWidth{kSectionMusicManager, "Width", 460};
inline constexpr IntSetting kManagerHeight{kSectionMusicManager, "Height", 460};
inline constexpr BlockSetting kPlaylistSetting{kSectionMusicManager, "PlaylistSetting", 56};  // 7 positions, 7 widths
inline constexpr BlockSetting kSonglistSetting{kSectionMusicManager, "SonglistSetting", 40};  // 5 positions, 5 widths
inline constexpr const char* kSortModeName = "SortMode";                      // default: current sort column
inline constexpr TextSetting kDirMusic{kSectionMusicManager, "DirMusic", nullptr};              // current directory
inline constexpr TextSetting kManagerDirOpenFile{kSectionMusicManager, "DirOpenFile", nullptr}; // current directory
inline constexpr IntSetting kAutoRead{kSectionMusicManager, "AutoRead", 1};
inline constexpr IntSetting kWordWrap{kSectionMusicManager, "WordWrap", 0};
// Lyric editor font: the defaults are the editor's design font.
inline constexpr const char* kEditorFontColorName = "FontColor";
inline constexpr const char* kEditorFontNameName = "FontName";
inline constexpr const char* kEditorFontSizeName = "FontSize";

// Section CF: Configuration window.
inline constexpr IntSetting kSplashScreen{kSectionConfiguration, "SplashScreen", 1};
inline constexpr TextSetting kLanguage{kSectionConfiguration, "Language", "ENGLISH"};
inline constexpr TextSetting kIconFile{kSectionConfiguration, "IconFile", nullptr};  // program directory + "LIRA.ICO"
inline constexpr IntSetting kConfigLeft{kSectionConfiguration, "Left", 100};
inline constexpr IntSetting kConfigTop{kSectionConfiguration, "Top", 100};
inline constexpr IntSetting kConfigWidth{kSectionConfiguration, "Width", 410};
inline constexpr IntSetting kConfigHeight{kSectionConfiguration, "Height", 380};

// Sections removed by the clean-up besides the three in use; nothing reads them.
inline constexpr const char* kCleanUpSections[] = {kSectionPlayer, kSectionMusicManager, kSectionConfiguration,
                                                   "EN", "SB"};

}  // namespace melodeck::settings
