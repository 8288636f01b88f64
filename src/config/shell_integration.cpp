/*
 * Carries out the System page's buttons on the real shell and registry. An operation asks through
 * ShellPrompts first where a confirmation is due, then writes, then tells the shell, and reports
 * failures at the end instead of stopping at the first key. The icon path travels through the
 * settings store: ChangeFileIcon stores it and RegisterFileClass reads it back, so the order of
 * the two matters.
 */
#include "config/shell_integration.h"

#include <objbase.h>
#include <objidl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "forms/message_box.h"
#include "forms/program_files.h"
#include "settings/file_associations_registry.h"
#include "settings/settings_store.h"

namespace melodeck::config {
namespace {

void TellShellAssociationsChanged() { SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr); }

std::string SpecialFolder(ShortcutFolder folder, HWND owner) {
  const int id = folder == ShortcutFolder::kDesktop ? CSIDL_DESKTOPDIRECTORY : CSIDL_STARTMENU;
  LPITEMIDLIST items = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(owner, id, &items)) || !items) return {};
  char path[MAX_PATH] = {};
  BOOL named = SHGetPathFromIDListA(items, path);
  // The shell hands the item list over to the caller, so it is freed whether or not a path came
  // out of it.
  CoTaskMemFree(items);
  return named ? std::string(path) : std::string();
}

}  // namespace

bool MessageBoxPrompts::Confirm() {
  return forms::ShowMessage(owner_, kConfirmationText, forms::kProductCaption, MB_OKCANCEL) == IDOK;
}

void MessageBoxPrompts::Tell(const std::string& text) {
  forms::ShowMessage(owner_, text, forms::kProductCaption, MB_OK | MB_ICONWARNING);
}

void ShellPrompts::OpenDefaultApps() {
  ShellExecuteA(nullptr, "open", "ms-settings:defaultapps", nullptr, nullptr, SW_SHOWNORMAL);
}

std::string StoredIconFile() {
  return ReadSetting(settings::kIconFile, forms::ProgramDirectory() + kDefaultIconFileName);
}

std::vector<std::string> RegisterFileClass(const std::string& program_path) {
  return associations::WriteFileClass(associations::UserClasses(), program_path, StoredIconFile());
}

bool AssociateFileTypes(FileTypeGroup group, const std::string& program_path, ShellPrompts& prompts) {
  if (!prompts.Confirm()) return false;
  // Failures of the class, the extensions and the capabilities gather in this one list. A key that
  // fails does not keep the later ones from being tried.
  std::vector<std::string> not_written = RegisterFileClass(program_path);
  const std::vector<std::string> extensions = ExtensionKeys(group);
  for (const std::string& extension : extensions)
    if (!associations::AssociateExtension(associations::UserClasses(), extension)) not_written.push_back(extension);
  if (!associations::RegisterCapabilities()) not_written.push_back(identity::kCapabilitiesKeyPath);
  // Sent after the last write, so that the shell rereads finished associations.
  TellShellAssociationsChanged();
  if (!not_written.empty()) prompts.Tell(NotWrittenMessage(not_written));
  std::vector<std::string> chosen = associations::ExtensionsChosenElsewhere(extensions);
  if (!chosen.empty()) {
    prompts.Tell(ChosenElsewhereMessage(chosen));
    prompts.OpenDefaultApps();
  }
  // Failed keys were reported above and still count as done; just a cancelled confirmation gives
  // false.
  return true;
}

// An icon loaded from a file without LR_SHARED belongs to the caller, so the handle goes into an
// owner that releases it.
forms::UniqueIcon LoadIconFile(const std::string& path) {
  return forms::UniqueIcon(
      static_cast<HICON>(LoadImageA(nullptr, path.c_str(), IMAGE_ICON, 32, 32, LR_LOADFROMFILE)));
}

forms::UniqueIcon ChangeFileIcon(const std::string& icon_path, const std::string& program_path,
                                 ShellPrompts& prompts) {
  forms::UniqueIcon icon = LoadIconFile(icon_path);
  if (!icon) {
    prompts.Tell("The file " + icon_path + " cannot be shown as an icon; the icon stays as it was.");
    return icon;
  }
  // Has to come before RegisterFileClass, which takes the icon path from the store; the other way
  // round DefaultIcon would be written with the old file.
  WriteSetting(settings::kIconFile, icon_path);
  std::vector<std::string> not_written = RegisterFileClass(program_path);
  TellShellAssociationsChanged();
  if (!not_written.empty()) prompts.Tell(NotWrittenMessage(not_written));
  return icon;
}

bool WriteShortcut(const std::string& link_path, const std::string& target_path, std::string* why_not) {
  const std::string failed = "No shortcut was made: " + link_path + " could not be written.";
  wchar_t wide_path[kMaxPathChars] = {};
  // 259 bytes and the terminator just fill the 260 places. The length -1 makes the conversion
  // include the terminator.
  if (link_path.size() >= kMaxPathChars ||
      !MultiByteToWideChar(CP_ACP, 0, link_path.c_str(), -1, wide_path, static_cast<int>(kMaxPathChars))) {
    *why_not = "No shortcut was made: its path is longer than Windows allows:\n" + link_path;
    return false;
  }
  // Declared before the COM pointers and so destroyed after them: the interfaces are released
  // while COM is still initialised.
  forms::ComScope com;
  forms::ComPointer<IShellLinkA> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.Receive())) ||
      !link) {
    *why_not = failed;
    return false;
  }
  link->SetDescription(kShortcutDescription);
  link->SetPath(target_path.c_str());
  forms::ComPointer<IPersistFile> file;
  // The link object saves itself through its second interface, which takes a wide path; hence the
  // conversion above.
  if (FAILED(link->QueryInterface(IID_IPersistFile, file.Receive())) || !file ||
      FAILED(file->Save(wide_path, TRUE))) {
    *why_not = failed;
    return false;
  }
  return true;
}

bool MakeShortcut(ShortcutFolder folder, HWND owner, ShellPrompts& prompts) {
  if (!prompts.Confirm()) return false;
  std::string why_not;
  std::optional<std::string> link_path =
      ShortcutPath(SpecialFolder(folder, owner), folder == ShortcutFolder::kDesktop ? "desktop" : "start menu",
                   &why_not);
  // The first step that fails ends the condition, so why_not holds that step's reason.
  if (!link_path || !WriteShortcut(*link_path, forms::ProgramDirectory() + kProgramFileName, &why_not)) {
    prompts.Tell(why_not);
    return false;
  }
  return true;
}

bool CleanRegistry(ShellPrompts& prompts, const std::string& program_path) {
  if (!prompts.Confirm()) return false;
  DisableRegistry();
  // Keys an older version wrote machine-wide are undone too where the user may.
  for (const associations::ClassesRoot& classes : {associations::UserClasses(), associations::MachineClasses()})
    associations::RemoveAssociations(classes, program_path);
  associations::RemoveCapabilities();
  TellShellAssociationsChanged();
  CleanUpRegistry();
  // The quit message goes to the calling thread's queue, so this must run on the thread whose
  // message loop keeps the program alive.
  PostQuitMessage(0);
  return true;
}

}  // namespace melodeck::config
