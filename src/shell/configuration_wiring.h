// What the Configuration window reaches of the running player: the main form
// with its interface, menus and remote controls, and the Music Manager.
#pragma once

#include "config/configuration_host.h"
#include "shell/main_form.h"

namespace melodeck {
class MusicManager;
}

namespace melodeck::shell {

class ConfigurationWiring final : public config::ConfigurationHost {
 public:
  // The Music Manager and the language target of its captions are borrowed
  // (made before this; null when the player runs without them).
  ConfigurationWiring(MainForm& main_form, MusicManager* music_manager,
                      config::LanguageTarget* music_manager_language = nullptr);

  UserInterface* Interface() override { return main_form_.Interface(); }
  void RebuildInterface() override { main_form_.RebuildInterface(); }
  void SetMenuItemCaption(const std::string& item, const std::string& caption) override;
  void SetMenuItemVisible(const std::string& item, bool visible) override;
  void OpenMenu(config::HostMenu menu, POINT screen_point) override;
  void StopPlayback() override;
  void SetHotkeyAction(int digit, int action) override;
  void SetLiveHotkeys(bool on) override { main_form_.SetLiveHotkeys(on); }
  void RecaptureJoystick() override;
  void SetMediaKeys(bool on) override;
  bool AutoRead() const override;
  void SetAutoRead(bool on) override;
  config::LanguageTarget* MainFormLanguage() override { return &main_form_.Menus(); }
  config::LanguageTarget* MusicManagerLanguage() override;
  // The loop ends; the forms are torn down and store what they keep (nothing
  // after a registry clean-up, which switches the store off).
  void Quit() override { PostQuitMessage(0); }

 private:
  MainForm& main_form_;
  MusicManager* music_manager_;
  config::LanguageTarget* music_manager_language_;
};

}  // namespace melodeck::shell
