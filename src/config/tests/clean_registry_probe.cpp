// Runs Clean as the System page does, answering the confirmation with the
// command line ("ok" or "cancel"), then shuts down as the player would: what
// it writes on the way out must not reach the registry.
#include <windows.h>

#include <string>

#include "config/shell_integration.h"
#include "settings/settings_store.h"

namespace {

class AnsweringPrompts final : public melodeck::config::ShellPrompts {
 public:
  explicit AnsweringPrompts(bool ok) : ok_(ok) {}
  bool Confirm() override { return ok_; }
  void Tell(const std::string&) override {}

 private:
  bool ok_;
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR command_line, int) {
  AnsweringPrompts prompts(std::string(command_line) == "ok");
  if (!melodeck::config::CleanRegistry(prompts, "C:\\Program Files\\Melo Deck\\MELODECK.EXE")) return 3;
  MSG message;
  int exit_code = 2;  // no quit message arrived
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  if (message.message == WM_QUIT) exit_code = static_cast<int>(message.wParam);
  melodeck::WriteSetting(melodeck::settings::kConfigLeft, 55);
  return exit_code;
}
