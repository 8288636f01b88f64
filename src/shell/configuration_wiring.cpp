/*
 * Passes the Configuration window's requests on to the main form or the Music Manager. It keeps
 * only borrowed references, and asks the main form for playback and remote controls at each call,
 * because either may be null.
 */
#include "shell/configuration_wiring.h"

#include "library/win32/music_manager.h"
#include "settings/settings_store.h"

namespace melodeck::shell {

// The main form and any Music Manager passed in must outlive this object.
ConfigurationWiring::ConfigurationWiring(MainForm& main_form, MusicManager* music_manager,
                                         config::LanguageTarget* music_manager_language)
    : main_form_(main_form), music_manager_(music_manager), music_manager_language_(music_manager_language) {}

void ConfigurationWiring::SetMenuItemCaption(const std::string& item, const std::string& caption) {
  main_form_.Menus().SetItemCaption(item, caption);
}

void ConfigurationWiring::SetMenuItemVisible(const std::string& item, bool visible) {
  main_form_.Menus().SetItemVisible(item, visible);
}

void ConfigurationWiring::OpenMenu(config::HostMenu menu, POINT screen_point) {
  // Any value other than SongControl opens the sound menu.
  main_form_.Menus().Popup(menu == config::HostMenu::SongControl ? MenuKind::SongControl : MenuKind::SoundControl,
                           screen_point);
}

void ConfigurationWiring::StopPlayback() {
  if (PlaybackHost* playback = main_form_.Playback()) playback->Stop();
}

void ConfigurationWiring::SetHotkeyAction(int digit, int action) {
  // Before the interface exists the remote controls read the stored table when made.
  if (Remotes* remotes = main_form_.RemoteControls()) remotes->SetHotkeyAction(digit, action);
}

// The old capture is released before a new one is set up; without remote controls nothing happens.
void ConfigurationWiring::RecaptureJoystick() {
  if (Remotes* remotes = main_form_.RemoteControls()) {
    remotes->ReleaseJoystick();
    remotes->SetUpJoystick();
  }
}

void ConfigurationWiring::SetMediaKeys(bool on) {
  if (Remotes* remotes = main_form_.RemoteControls()) remotes->SetMediaKeys(on);
}

// The Music Manager's model answers while there is one, otherwise the stored setting; SetAutoRead
// makes the same choice, so both use one place.
bool ConfigurationWiring::AutoRead() const {
  return music_manager_ ? music_manager_->PlaylistModel().AutoRead() : ReadSetting(settings::kAutoRead) != 0;
}

void ConfigurationWiring::SetAutoRead(bool on) {
  if (music_manager_) {
    music_manager_->SetAutoRead(on);
  } else {
    WriteSetting(settings::kAutoRead, on ? 1 : 0);
  }
}

config::LanguageTarget* ConfigurationWiring::MusicManagerLanguage() {
  return music_manager_language_;
}

}  // namespace melodeck::shell
