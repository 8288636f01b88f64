// The central object of the player. This is its foundation: it binds the engine
// and hands it the stored audio settings, and keeps the directories, the owner
// window and the interface settings that the skin side reads.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/engine_binding.h"

namespace melodeck {

// The start-up screen, while there is one: the interface shows its progress there.
class StartupScreen {
 public:
  virtual void ShowStartupText(const std::string& text) = 0;

 protected:
  ~StartupScreen() = default;
};

// Why the interface could not be built; the program shows it and ends.
struct InterfaceFailure {
  std::string text;
  std::string caption;
};

class UserInterface {
 public:
  static constexpr const char* kSettingsSection = "PL";

  // Loads the engine and applies the stored settings. On failure returns null and
  // fills `failure`; nothing is left loaded.
  static std::unique_ptr<UserInterface> Create(HWND owner_window, StartupScreen* startup_screen,
                                               InterfaceFailure* failure);
  ~UserInterface() = default;
  UserInterface(const UserInterface&) = delete;
  UserInterface& operator=(const UserInterface&) = delete;

  const EngineBinding& Engine() const { return engine_; }
  HWND OwnerWindow() const { return owner_window_; }
  const std::string& ProgramDirectory() const { return program_directory_; }
  const std::string& HelpDirectory() const { return help_directory_; }
  const std::string& SkinDirectory() const { return skin_directory_; }

  int TintRed() const { return tint_red_; }
  int TintGreen() const { return tint_green_; }
  int TintBlue() const { return tint_blue_; }
  const std::string& FontName() const { return font_name_; }
  int FontSize() const { return font_size_; }

  // The main skin window receives the engine's audio block messages.
  void SetNotifyWindow(HWND window) const;

  // The settings store with the section fixed to "PL".
  int32_t ReadIntSetting(const char* name, int32_t default_value, bool store) const;
  std::string ReadTextSetting(const char* name, const std::string& default_value, bool store) const;
  void ReadBlockSetting(const char* name, void* block, size_t size) const;
  void WriteBlockSetting(const char* name, const void* data, size_t size) const;

  void ShowStartupText(const std::string& text) const;
  // A box with the caption "MELODECK" and an OK button.
  void ShowInterfaceMessage(const std::string& text) const;
  // Ends the message loop.
  void Quit() const;

 private:
  UserInterface(HWND owner_window, StartupScreen* startup_screen);
  void ApplyEngineSettings();
  void ReadInterfaceSettings();

  EngineBinding engine_;
  std::string program_directory_;
  std::string help_directory_;
  std::string skin_directory_;
  HWND owner_window_;
  StartupScreen* startup_screen_;
  int tint_red_ = 100;
  int tint_green_ = 100;
  int tint_blue_ = 100;
  std::string font_name_;
  int font_size_ = -1;
};

}  // namespace melodeck
