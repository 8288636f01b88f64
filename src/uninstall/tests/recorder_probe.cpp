// A program that only notes that it ran: "<its own path>.ran" gets its command
// line. Put where a command line cut at its first blank would start it.
#include <windows.h>

#include <fstream>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::ofstream(std::string(path) + ".ran", std::ios::binary) << GetCommandLineA();
  return 0;
}
