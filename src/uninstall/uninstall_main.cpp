// uninstall.exe: removes Melodeck in two passes. The first, started from the
// installation with /uninstall, asks and hands over to a copy of itself in a
// temporary folder, leaving a one-time marker beside it that names the folder;
// the second (/D:<folder>) runs only for that folder and removes what this
// installation wrote: its associations, the shortcuts, the folder, its entry,
// and, when no other installation remains, the settings and HISTORY.PLA.
#include <windows.h>
#include <bcrypt.h>
#include <objbase.h>
#include <shlobj.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "forms/handles.h"
#include "settings/file_associations_registry.h"
#include "settings/settings_store.h"
#include "setup/installation.h"
#include "setup/installer_win.h"
#include "setup/setup_logic.h"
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

bool g_silent = false;  // /S: set once at start, before anything is shown

int Tell(const std::string& text, UINT flags) {
  if (g_silent) return IDOK;
  return installation::ShowBox(nullptr, text, flags);
}

std::string RandomBytes(size_t count) {
  std::string bytes(count, '\0');
  if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(bytes.data()), static_cast<ULONG>(count),
                                      BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
    return {};
  return bytes;
}

bool WriteMarker(const std::string& temporary_folder, const std::string& folder) {
  std::string random = RandomBytes(16);
  if (random.empty()) return false;
  std::ofstream marker(temporary_folder + "\\" + MarkerFileName(random), std::ios::binary);
  marker << MarkerText(folder);
  return static_cast<bool>(marker.flush());
}

// The marker beside this program that names folder; deleted once read, so it
// serves one run only. False when there is none.
bool TakeMarker(const std::string& own_folder, const std::string& folder) {
  WIN32_FIND_DATAA found{};
  forms::UniqueFindHandle search(FindFirstFileA((own_folder + "\\*.marker").c_str(), &found));
  if (!search) return false;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !IsMarkerFileName(found.cFileName)) continue;
    const std::string path = own_folder + "\\" + found.cFileName;
    std::ifstream marker(path, std::ios::binary);
    std::stringstream text;
    text << marker.rdbuf();
    marker.close();
    if (MarkerNamesFolder(text.str(), folder)) return DeleteFileA(path.c_str()) != 0;
  } while (FindNextFileA(search.Get(), &found));
  return false;
}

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
  if (g_silent) {
    if (installation::PlayerIsRunning()) return kExitPlayerRunning;
  } else if (Tell(ConfirmationText(folder), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES ||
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
  // Not waited for: this program lies in the folder the copy removes.
  if (!WriteMarker(temporary_folder, folder) ||
      !installation::StartProgram(copy, SecondPassCommandLine(copy, folder, g_silent), temporary_folder)) {
    DeleteFileA(copy.c_str());
    RemoveDirectoryA(temporary_folder.c_str());
    Tell(kFailedText, MB_OK | MB_ICONERROR);
    return kFailure;
  }
  return 0;
}

// Associations that start this installation's player are undone, per user and
// machine-wide (where older versions wrote them); another installation's stay.
void RemoveAssociations(const std::string& folder) {
  const std::string player = folder + "\\" + installation::kPlayerFile;
  for (const associations::ClassesRoot& classes : {associations::UserClasses(), associations::MachineClasses()})
    associations::RemoveAssociations(classes, player);
  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

// Only the history the player wrote there; the folder goes when nothing else is in it.
void RemoveUserData() {
  std::string user_data = installation::ShellFolder(CSIDL_APPDATA);
  if (user_data.empty()) return;
  user_data += std::string("\\") + identity::kUserDataFolder;
  DeleteFileA((user_data + "\\" + identity::kHistoryFile).c_str());
  RemoveDirectoryA(user_data.c_str());  // fails, as it should, while anything is left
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
  const std::string own = OwnPath();
  // Only the folder the first pass named, once; anything else is refused untouched.
  if (folder.empty() || !installation::FileExists(folder + "\\" + installation::kPlayerFile) ||
      !installation::FileExists(folder + "\\" + installation::kUninstallFile) ||
      !TakeMarker(own.substr(0, own.find_last_of('\\')), folder))
    return kFailure;
  if (g_silent ? installation::PlayerIsRunning() : !installation::WaitForPlayerToClose(nullptr)) {
    Tell(kCanceledText, MB_OK | MB_ICONERROR);
    ScheduleOwnRemoval();
    return g_silent ? kExitPlayerRunning : 0;
  }

  std::vector<setup::RegisteredInstallation> others;
  std::string entry_name;
  for (const setup::RegisteredInstallation& entry : installation::RegisteredInstallations()) {
    if (setup::SameFolder(entry.location, folder)) entry_name = entry.key_name;
    else if (HoldsInstallation(WithoutTrailingBackslash(entry.location))) others.push_back(entry);
  }
  RemoveAssociations(folder);
  RemoveShortcuts(folder);
  // Settings and the history are shared by every installation of this user.
  if (others.empty()) {
    associations::RemoveCapabilities();
    CleanUpRegistry();
    RemoveUserData();
  }
  installation::ShellDelete(nullptr, folder, /*show_errors=*/!g_silent);

  std::vector<std::string> remaining;
  if (installation::FolderExists(folder)) remaining.push_back(folder);
  // The entry goes only once the folder no longer holds the installation, so
  // that an unfinished removal can be run again from the list.
  if (HoldsInstallation(folder)) {
    remaining.push_back(std::string("The entry \"") + installation::kEntryName + "\" in the list of installed programs");
  } else if (!entry_name.empty()) {
    forms::UniqueRegistryKey uninstall_key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, installation::kUninstallKeyPath, 0, KEY_ALL_ACCESS,
                      uninstall_key.Receive()) == ERROR_SUCCESS)
      RegDeleteKeyA(uninstall_key.Get(), entry_name.c_str());
  }
  ScheduleOwnRemoval();
  if (remaining.empty()) {
    Tell(kCompletedText, MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  Tell(RemainsText(remaining), MB_OK | MB_ICONWARNING);
  return g_silent ? kExitIncomplete : 0;
}

}  // namespace
}  // namespace melodeck::uninstall

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  using namespace melodeck::uninstall;
  melodeck::installation::RestrictDllSearch();
  Arguments arguments = ReadArguments(ArgumentsOf(GetCommandLineA()));
  if (arguments.pass == Pass::kNothing) return 0;
  g_silent = arguments.silent;
  if (arguments.pass == Pass::kConfirm) return ConfirmPass();
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  int exit_code = RemovePass(arguments.folder);
  if (SUCCEEDED(com)) CoUninitialize();
  return exit_code;
}
