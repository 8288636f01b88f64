#include "shell/startup.h"

#include <windows.h>

#include <memory>

#include "core/engine_binding.h"
#include "settings/settings_store.h"
#include "forms/handles.h"
#include "forms/message_box.h"
#include "forms/message_loop.h"
#include "shell/application_window.h"
#include "shell/command_line.h"
#include "shell/instance_mutex.h"
#include "shell/main_form.h"

namespace melodeck::shell {
namespace {

// Returns true when settings from another version were wiped.
bool CheckVersionStamp() {
  std::string stored = ReadSetting(settings::kVersion);
  if (IsCurrentVersionStamp(stored)) return false;
  CleanUpRegistry();
  WriteSetting(settings::kVersion, settings::kVersionStamp);
  return true;
}

// Creates the single-instance mutex (kept open in `mutex` for the whole run).
// When another copy already runs, hands it the command line and returns true.
bool HandOverToRunningCopy(ApplicationWindow& application, const std::string& command_line,
                           forms::UniqueKernelHandle& mutex) {
  std::string title = application.Title();
  mutex.Reset(CreateMutexA(nullptr, FALSE, InstanceMutexName(title).c_str()));
  if (mutex && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  // Our own window must not be the one found.
  application.SetTitle("_" + title);
  if (!FindWindowA(kApplicationClass, title.c_str())) return false;
  if (HWND running = FindWindowA(kMainFormClass, nullptr)) HandCommandLineTo(running, command_line);
  return true;
}

// A song or playlist named relative to the current folder is made absolute, so
// that a running copy (with a folder of its own) opens the same file.
std::string WithAbsoluteFileName(const std::string& command_line) {
  const std::string name = CommandLineFileName(command_line);
  if (ClassifyCommandLineFile(name) == CommandLineFile::kNothing) return command_line;
  char full[MAX_PATH];
  DWORD length = GetFullPathNameA(name.c_str(), MAX_PATH, full, nullptr);
  if (length == 0 || length >= MAX_PATH) return command_line;
  return std::string(full, length);
}

}  // namespace

int RunPlayer(const std::string& given_command_line, const ShellParts& parts) {
  RestrictLibrarySearch();
  const std::string command_line = WithAbsoluteFileName(given_command_line);
  bool open_configuration = CheckVersionStamp();
  if (AsksForConfiguration(command_line)) open_configuration = true;

  ApplicationWindow application;
  forms::UniqueKernelHandle instance_mutex;
  if (HandOverToRunningCopy(application, command_line, instance_mutex)) return 0;

  application.MakeToolWindow();
  application.SetTitle(forms::kProductCaption);

  // Torn down in reverse: the main form (and with it the interface) first.
  std::unique_ptr<MusicManagerPart> music_manager;
  std::unique_ptr<ConfigurationPart> configuration;
  auto main_form = std::make_unique<MainForm>(application.Handle(), parts);
  if (main_form->Failed()) {
    forms::ShowMessage(nullptr, main_form->FailureText(), forms::kProductCaption, MB_OK | MB_ICONERROR);
    return 0;
  }

  main_form->ShowStartupText("Initializing MusicManager...");
  if (parts.make_music_manager) music_manager = parts.make_music_manager(*main_form, command_line);
  main_form->SetMusicManager(music_manager.get());

  main_form->ShowStartupText("Initializing Configuration...");
  if (parts.make_configuration) configuration = parts.make_configuration(*main_form);
  main_form->SetConfiguration(configuration.get());

  InterfaceFailure failure;
  if (!main_form->StartInterface(&failure)) {
    forms::ShowMessage(main_form->Handle(), failure.text, failure.caption.c_str());
    main_form.reset();
    return 0;
  }
  if (configuration) configuration->InterfaceBuilt();
  ShowWindow(main_form->Handle(), SW_HIDE);
  if (open_configuration && configuration) configuration->ShowSystemPage();

  forms::RunMessageLoop();
  // From here on this copy is closing: a second start must not hand its file
  // to it (it would be lost with it) but start on its own.
  instance_mutex.Reset();
  application.SetTitle({});
  main_form.reset();
  return 0;
}

}  // namespace melodeck::shell
