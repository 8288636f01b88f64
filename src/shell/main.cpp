#include <windows.h>

#include "shell/command_line.h"
#include "shell/startup.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  melodeck::shell::ShellParts parts;
  return melodeck::shell::RunPlayer(melodeck::shell::CommandLineTail(GetCommandLineA()), parts);
}
