// The running player put together in one place: the Music Manager with its
// playlist, the Configuration window over what it reaches of the player, and,
// with each interface, the playback control wired to the Music Manager. The
// start-up asks for the parts in its order through Parts(); the player hands
// each the parts made before it.
#pragma once

#include <memory>
#include <string>

#include "shell/shell_parts.h"

namespace melodeck::shell {

class MusicManagerForShell;
class ConfigurationForShell;

class Player {
 public:
  Player();
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Valid as long as the player; the main form and the start-up borrow them.
  const ShellParts& Parts() const { return parts_; }

 private:
  friend class MusicManagerForShell;
  friend class ConfigurationForShell;

  std::unique_ptr<MusicManagerPart> MakeMusicManager(MainForm& main_form, const std::string& command_line);
  std::unique_ptr<ConfigurationPart> MakeConfiguration(MainForm& main_form);
  std::shared_ptr<PlaybackHost> MakePlayback(UserInterface& ui);
  void OpenMusicManagerMenu(skin::PopupTarget menu, skin::Point at);

  ShellParts parts_;
  // The parts the start-up owns, while they live (each says when it goes).
  MusicManagerForShell* music_manager_ = nullptr;
  ConfigurationForShell* configuration_ = nullptr;
};

}  // namespace melodeck::shell
