#include <windows.h>

#include "forms/dpi.h"
#include "shell/command_line.h"
#include "shell/player_parts.h"
#include "shell/startup.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Skin windows are pictures the system scales; the Music Manager scales itself.
  melodeck::forms::UseSystemScalingForThread();
  const melodeck::shell::ShellParts parts = melodeck::shell::MakePlayerParts();
  return melodeck::shell::RunPlayer(melodeck::shell::CommandLineTail(GetCommandLineA()), parts);
}
