/*
 * Pins the tables that tie script names to commands and commands to their properties, such as
 * saved settings, default popups, equalizer presets and effect settings. Most checks start from
 * the script name and go through CommandFromName, so a broken name lookup shows up in them as
 * well. Properties that a command lacks come back as a null pointer or an empty optional, and each
 * such table is also tested with a command that has none.
 */
#include "skin/commands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace melodeck::skin {
namespace {

TEST(SkinCommands, EveryNameRoundTrips) {
  std::set<std::string> names;
  // None has an empty name, which the assertion in the loop would reject, so counting starts at 1.
  for (int i = 1; i < kCommandCount; ++i) {
    const Command c = static_cast<Command>(i);
    const std::string name = CommandName(c);
    ASSERT_FALSE(name.empty()) << i;
    EXPECT_EQ(CommandFromName(name), c) << name;
    names.insert(name);
  }
  // Two commands sharing a name would collapse into one set entry and make the count fall short.
  EXPECT_EQ(names.size(), static_cast<std::size_t>(kCommandCount - 1));
  for (const char* name : {"PLAY", "NEXTSONG", "PLAYLISTMOVEPAGEUP", "LYRICPAGEDOWN", "SCROLLLYRIC", "EQRESET"}) {
    EXPECT_TRUE(names.count(name)) << name;
  }
}

TEST(SkinCommands, UnknownNamesAreNone) {
  // The match is exact: lower case, a trailing space, the mere beginning of NEXTSONG and one
  // letter too many are all refused.
  for (const char* name : {"", "play", "PLAY ", "KNOB", "NEXT", "SHOWANDHIDES"}) {
    EXPECT_EQ(CommandFromName(name), Command::None) << '"' << name << '"';
  }
  EXPECT_STREQ(CommandName(Command::None), "");
}

TEST(SkinCommands, ValueNamesAndStateCommands) {
  for (const char* name : {"VOLUME", "PAN", "SPEED", "POSITION", "SCROLLPLAYLIST", "SCROLLLYRIC"}) {
    EXPECT_TRUE(IsValueName(CommandFromName(name))) << name;
  }
  EXPECT_FALSE(IsValueName(Command::Play));
  // The ending STATE does not decide this: SHOWANDHIDE and the EQLOADSET names count as state
  // commands, while TOPSTATE, POPUPSTATE and DOCKINGSTATE below do not.
  for (const char* name : {"SHOWANDHIDE", "SHUFFLESTATE", "REPEATSTATE", "HELPSTATE", "EQSTATE", "TESTATE",
                           "CRSTATE", "WSSTATE", "VRSTATE", "EQLOADSETA", "EQLOADSETD"}) {
    EXPECT_TRUE(IsStateCommand(CommandFromName(name))) << name;
  }
  for (const char* name : {"PLAY", "TOPSTATE", "POPUPSTATE", "DOCKINGSTATE", "EQRESET", "CLOSE"}) {
    EXPECT_FALSE(IsStateCommand(CommandFromName(name))) << name;
  }
}

TEST(SkinCommands, SavedStateSettings) {
  const struct {
    const char* command;
    const char* setting;
  } cases[] = {
      {"REPEATSTATE", "RepeatState"}, {"SHUFFLESTATE", "ShuffleState"}, {"EQSTATE", "EQState"},
      {"TESTATE", "TEState"},         {"CRSTATE", "CRState"},           {"WSSTATE", "WSState"},
      {"VRSTATE", "VRState"},
  };
  // The setting's spelling differs from the script name in case, so it cannot be replaced by the
  // command name.
  for (const auto& c : cases) EXPECT_STREQ(SavedStateSetting(CommandFromName(c.command)), c.setting) << c.command;
  // Both are state commands by the test above, yet they have no saved setting; callers must expect
  // a null pointer here.
  EXPECT_EQ(SavedStateSetting(Command::HelpState), nullptr);
  EXPECT_EQ(SavedStateSetting(Command::EqLoadSetA), nullptr);
}

TEST(SkinCommands, DefaultPopups) {
  const struct {
    const char* command;
    const char* popup;
  } buttons[] = {
      {"MINIMIZE", "WINDOW"},       {"CLOSE", "WINDOW"},          {"PLAY", "PLAYLIST"},
      {"STOP", "PLAYLIST"},         {"NEXTSONG", "PLAYLIST"},     {"PREVSONG", "PLAYLIST"},
      {"REPEATSTATE", "SONGCONTROL"}, {"SHUFFLESTATE", "SONGCONTROL"}, {"TESTATE", "SOUNDCONTROL"},
      {"EQSTATE", "SOUNDCONTROL"},  {"EQRESET", "SOUNDCONTROL"},  {"EQLOADSETC", "SOUNDCONTROL"},
  };
  for (const auto& c : buttons) EXPECT_STREQ(DefaultButtonPopup(CommandFromName(c.command)), c.popup) << c.command;
  // Having no default popup is reported as null, not as an empty string, and holds for a real
  // command as well as for None.
  EXPECT_EQ(DefaultButtonPopup(Command::ShowAndHide), nullptr);
  EXPECT_EQ(DefaultButtonPopup(Command::None), nullptr);
  EXPECT_STREQ(DefaultSliderPopup(Command::Position), "SONGCONTROL");
  EXPECT_STREQ(DefaultSliderPopup(Command::Speed), "SOUNDCONTROL");
  EXPECT_EQ(DefaultSliderPopup(Command::ScrollLyric), nullptr);
  EXPECT_STREQ(DefaultDisplayPopup(DisplayType::Time), "SONGCONTROL");
  EXPECT_STREQ(DefaultDisplayPopup(DisplayType::Text), "PLAYLIST");
  EXPECT_STREQ(DefaultDisplayPopup(DisplayType::Wave), "SOUNDCONTROL");
}

TEST(SkinCommands, PresetsEffectsAndPopupTargets) {
  EXPECT_EQ(EqualizerPresetOf(Command::EqLoadSetA), 0);
  EXPECT_EQ(EqualizerPresetOf(Command::EqLoadSetD), 3);
  EXPECT_FALSE(EqualizerPresetOf(Command::EqReset).has_value());
  EXPECT_EQ(EffectSettingOf(Command::EqState), psEQState);
  EXPECT_EQ(EffectSettingOf(Command::VrState), psVRState);
  // Checks the number itself and not just the enumerator, so renumbering the settings fails here.
  EXPECT_EQ(static_cast<int>(*EffectSettingOf(Command::TeState)), 108);
  EXPECT_FALSE(EffectSettingOf(Command::RepeatState).has_value());
  EXPECT_EQ(PopupTargetFromName("ADD"), PopupTarget::AddMenu);
  EXPECT_EQ(PopupTargetFromName("ITEM"), PopupTarget::ItemMenu);
  EXPECT_EQ(PopupTargetFromName("SOUNDCONTROL"), PopupTarget::SoundControlMenu);
  // A name that is not one of the built-in menus is taken as the name of a window. Case matters,
  // so the lower-case word ends up there too.
  EXPECT_EQ(PopupTargetFromName("PLAYLIST"), PopupTarget::NamedWindow);
  EXPECT_EQ(PopupTargetFromName("system"), PopupTarget::NamedWindow);
}

}  // namespace
}  // namespace melodeck::skin
