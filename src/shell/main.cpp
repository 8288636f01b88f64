#include <windows.h>

#include "forms/dpi.h"
#include "shell/command_line.h"
#include "shell/player.h"
#include "shell/startup.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Skin windows are pictures the system scales; the Music Manager scales itself.
  melodeck::forms::UseSystemScalingForThread();
  const melodeck::shell::Player player;
  return melodeck::shell::RunPlayer(melodeck::shell::CommandLineTail(GetCommandLineA()), player.Parts());
}
