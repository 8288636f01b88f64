// Another program holding one hot key: registers it, writes READY_FILE once it
// holds it, and ends with 0 when the key reached it, 2 when it could not take
// the key, 1 after a minute without it.
//   hotkey_holder VIRTUAL_KEY READY_FILE
#include <windows.h>

#include <cstdlib>
#include <fstream>

int main(int argc, char** argv) {
  if (argc != 3) return 3;
  const UINT key = static_cast<UINT>(std::strtoul(argv[1], nullptr, 0));
  if (!RegisterHotKey(nullptr, 1, 0, key)) return 2;
  std::ofstream(argv[2]) << "holding " << key << "\n";
  SetTimer(nullptr, 0, 60000, nullptr);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_HOTKEY) return 0;
    if (message.message == WM_TIMER) return 1;
  }
  return 1;
}
