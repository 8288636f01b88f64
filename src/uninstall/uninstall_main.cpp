// uninstall.exe: removes Melodeck in two passes. The first, started from the
// installation with /uninstall, asks and hands over to a copy of itself in a
// temporary folder; the second (/D:<folder>) removes the settings, the file
// class, the shortcuts and the folder, then the entry.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "settings/settings_store.h"
#include "forms/handles.h"
#include "setup/installation.h"
#include "setup/installer_win.h"
#include "uninstall/uninstall_logic.h"

namespace melodeck::uninstall {
namespace {

constexpr int kFailure = -1;

std::string OwnPath() {
  char path[MAX_PATH * 2] = {};
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
  return std::string(path, length < sizeof(path) ? length : 0);
}

std::string WithoutTrailingBackslash(std::string folder) {
  while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  return folder;
}

int Tell(const std::string& text, UINT flags) { return installation::ShowBox(nullptr, text, flags); }

// A new folder of its own below the temporary folder, so that nothing already
// there (a planted library, another copy) is used or overwritten.
std::string MakeTemporaryFolder() {
  char temp[MAX_PATH + 1] = {};
  if (!GetTempPathA(sizeof(temp), temp)) return {};
  unsigned seed = GetTickCount() ^ (GetCurrentProcessId() << 16);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::string folder = TemporaryFolder(temp, seed + attempt);
    if (CreateDirectoryA(folder.c_str(), nullptr)) return folder;
  }
  return {};
}

int ConfirmPass() {
  const std::string folder = WithoutTrailingBackslash(installation::ProgramFolder());
  if (Tell(ConfirmationText(folder), MB_YESNO | MB_ICONWARNING) != IDYES ||
      !installation::WaitForPlayerToClose(nullptr)) {
    Tell(kCanceledText, MB_OK | MB_ICONERROR);
    return 0;
  }
  const std::string source = OwnPath();
  const std::string temporary_folder = MakeTemporaryFolder();
  const std::string copy = temporary_folder + "\\" + installation::kUninstallFile;
  if (temporary_folder.empty() || !CopyFileA(source.c_str(), copy.c_str(), TRUE)) {
    if (!temporary_folder.empty()) RemoveDirectoryA(temporary_folder.c_str());
    Tell(CopyFailedText(source, copy), MB_OK);
    Tell(kFailedText, MB_OK | MB_ICONERROR);
    return kFailure;
  }
  // Started in the temporary folder: the current folder may lie in the one it removes.
  if (!installation::StartProgram(copy, SecondPassCommandLine(copy, folder), temporary_folder)) {
    DeleteFileA(copy.c_str());
    RemoveDirectoryA(temporary_folder.c_str());
    Tell(kFailedText, MB_OK | MB_ICONERROR);
    return kFailure;
  }
  return 0;
}

void DeleteFileClass() {
  for (const char* key : kFileClassKeys) {
    RegDeleteKeyA(HKEY_CLASSES_ROOT, key);
    RegDeleteKeyA(HKEY_CURRENT_USER, (std::string("Software\\Classes\\") + key).c_str());
  }
}

// Extension keys that still name the removed class would leave those files
// opening nothing; keys naming another class stay as they are.
void ClearExtensionKeys() {
  for (const char* extension : installation::kExtensionKeys) {
    forms::UniqueRegistryKey key;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, extension, 0, KEY_ALL_ACCESS, key.Receive()) != ERROR_SUCCESS) continue;
    char value[256] = {};
    DWORD size = sizeof(value) - 1;
    DWORD type = 0;
    bool has_value = RegQueryValueExA(key.Get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
                         ERROR_SUCCESS &&
                     (type == REG_SZ || type == REG_EXPAND_SZ);
    DWORD subkeys = 0;
    DWORD values = 0;
    RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                     nullptr, nullptr);
    bool other_content = subkeys > 0 || values > (has_value ? 1u : 0u);
    ExtensionAction action = DecideExtensionKey(has_value, std::string(value, has_value ? size : 0), other_content);
    if (action == ExtensionAction::kLeave) continue;
    RegDeleteValueA(key.Get(), nullptr);
    key.Reset();
    if (action == ExtensionAction::kClearValueAndDeleteKey) RegDeleteKeyA(HKEY_CLASSES_ROOT, extension);
  }
}

std::string ShortcutTarget(const std::string& link) {
  std::string target;
  IShellLinkA* shell_link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&shell_link))))
    return target;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(shell_link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    std::wstring wide(MAX_PATH, L'\0');
    int length = MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide.data(), MAX_PATH);
    char path[MAX_PATH] = {};
    if (length > 0 && SUCCEEDED(file->Load(wide.c_str(), STGM_READ)) &&
        shell_link->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH) == S_OK)
      target = path;
    file->Release();
  }
  shell_link->Release();
  return target;
}

void RemoveShortcuts(const std::string& folder) {
  for (int place : {CSIDL_DESKTOPDIRECTORY, CSIDL_STARTMENU}) {
    std::string shell_folder = installation::ShellFolder(place);
    if (shell_folder.empty()) continue;
    std::string link = shell_folder + "\\" + installation::kShortcutFile;
    if (installation::FileExists(link) && ShortcutTargetsInstallation(ShortcutTarget(link), folder))
      DeleteFileA(link.c_str());
  }
}

bool HoldsInstallation(const std::string& folder) {
  return installation::FileExists(folder + "\\" + installation::kPlayerFile) ||
         installation::FileExists(folder + "\\" + installation::kUninstallFile);
}

// The temporary copy and its folder go at the next restart.
void ScheduleOwnRemoval() {
  std::string own = OwnPath();
  MoveFileExA(own.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  std::string own_folder = own.substr(0, own.find_last_of('\\'));
  if (IsTemporaryFolder(own_folder)) MoveFileExA(own_folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

int RemovePass(const std::string& named_folder) {
  const std::string folder = RemovableFolder(named_folder);
  if (folder.empty() || !installation::FileExists(folder + "\\" + installation::kPlayerFile) ||
      !installation::FileExists(folder + "\\" + installation::kUninstallFile))
    return kFailure;
  if (!installation::WaitForPlayerToClose(nullptr)) {
    Tell(kCanceledText, MB_OK | MB_ICONERROR);
    ScheduleOwnRemoval();
    return 0;
  }

  CleanUpRegistry();
  DeleteFileClass();
  ClearExtensionKeys();
  RemoveShortcuts(folder);
  std::string user_data = installation::ShellFolder(CSIDL_APPDATA);
  if (!user_data.empty()) {
    user_data += std::string("\\") + installation::kUserDataFolder;
    if (installation::FolderExists(user_data)) installation::ShellDelete(nullptr, user_data);
  }
  installation::ShellDelete(nullptr, folder, /*show_errors=*/true);

  std::vector<std::string> remaining;
  if (installation::FolderExists(folder)) remaining.push_back(folder);
  // The entry goes only once the folder no longer holds the installation, so
  // that an unfinished removal can be run again from the list.
  if (HoldsInstallation(folder)) {
    remaining.push_back(std::string("The entry \"") + installation::kEntryName + "\" in the list of installed programs");
  } else {
    forms::UniqueRegistryKey uninstall_key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, installation::kUninstallKeyPath, 0, KEY_ALL_ACCESS,
                      uninstall_key.Receive()) == ERROR_SUCCESS)
      RegDeleteKeyA(uninstall_key.Get(), installation::kEntryName);
  }
  ScheduleOwnRemoval();
  if (remaining.empty()) {
    Tell(kCompletedText, MB_OK | MB_ICONINFORMATION);
  } else {
    Tell(RemainsText(remaining), MB_OK | MB_ICONWARNING);
  }
  return 0;
}

}  // namespace
}  // namespace melodeck::uninstall

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  using namespace melodeck::uninstall;
  melodeck::installation::RestrictDllSearch();
  Arguments arguments = ReadArguments(ArgumentsOf(GetCommandLineA()));
  if (arguments.pass == Pass::kNothing) return 0;
  if (arguments.pass == Pass::kConfirm) return ConfirmPass();
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  int exit_code = RemovePass(arguments.folder);
  if (SUCCEEDED(com)) CoUninitialize();
  return exit_code;
}
