/*
 * Carries out associations in the Windows registry, below either the current user's or the
 * machine's classes. AssociateExtension and RestoreExtension read an extension's default and kept
 * value, ask for a plan and apply it; WriteFileClass creates the class those defaults name, and
 * RemoveAssociations undoes the extensions before deleting it. A second pair of functions adds and
 * removes the capabilities entry, which lives under the current user whatever classes are in use.
 * Keys are closed before they are deleted, and shared ones go only when empty.
 */
#include "settings/file_associations_registry.h"

#include <optional>

#include "forms/handles.h"
#include "settings/file_associations.h"
#include "settings/product_identity.h"

namespace melodeck::associations {
namespace {

constexpr const char* kOpenWithProgids = "OpenWithProgids";
constexpr const char* kUserChoicePath = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";

std::string Below(const ClassesRoot& classes, const std::string& key) { return std::string(classes.path) + "\\" + key; }

// Opens the key if it exists and creates it otherwise, including missing parents. Full access is
// requested because callers both read and write through the handle.
bool CreateKey(HKEY root, const std::string& path, forms::UniqueRegistryKey& key) {
  // The API takes the class name as a writable char pointer, hence the local copy.
  std::string key_class = identity::kVendorName;
  if (RegCreateKeyExA(root, path.c_str(), 0, key_class.data(), REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                      key.Receive(), nullptr) == ERROR_SUCCESS)
    return true;
  key.Release();
  return false;
}

bool SetText(HKEY key, const char* name, const std::string& value) {
  // The size includes the terminating null, as REG_SZ data should. A null name addresses the key's
  // default value.
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

bool WriteDefault(HKEY root, const std::string& path, const std::string& value) {
  forms::UniqueRegistryKey key;
  return CreateKey(root, path, key) && SetText(key.Get(), nullptr, value);
}

// Asks for type and size first, then for the data. A missing value, or one that is not text, gives
// nullopt, while a stored empty text gives an empty string. REG_EXPAND_SZ text comes back with its
// variables unexpanded.
std::optional<std::string> ReadText(HKEY key, const char* name) {
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return std::nullopt;
  std::string text(size, '\0');
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS)
    return std::nullopt;
  // The size reported by the second call is the one that counts; it may include stored
  // terminators, which are then stripped so that callers can compare the text directly.
  text.resize(size);
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

std::optional<std::string> ReadDefaultAt(HKEY root, const std::string& path) {
  forms::UniqueRegistryKey key;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS) return std::nullopt;
  return ReadText(key.Get(), nullptr);
}

bool IsEmptyKey(HKEY key) {
  DWORD subkeys = 0;
  DWORD values = 0;
  // A failed query counts as not empty, so a key of unknown content is kept.
  if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                       nullptr, nullptr) != ERROR_SUCCESS)
    return false;
  return subkeys == 0 && values == 0;
}

// RegDeleteKeyA refuses a key with subkeys but would delete one that still holds values, so both
// are counted first.
void DeleteIfEmpty(HKEY root, const std::string& path) {
  forms::UniqueRegistryKey key;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS) return;
  bool empty = IsEmptyKey(key.Get());
  key.Reset();
  if (empty) RegDeleteKeyA(root, path.c_str());
}

}  // namespace

ClassesRoot UserClasses() { return {HKEY_CURRENT_USER, identity::kUserClassesKeyPath}; }
ClassesRoot MachineClasses() { return {HKEY_LOCAL_MACHINE, identity::kUserClassesKeyPath}; }

std::vector<std::string> WriteFileClass(const ClassesRoot& classes, const std::string& program_path,
                                        const std::string& icon_file) {
  const std::string file_class = identity::kFileClass;
  const std::pair<std::string, std::string> keys[] = {
      {file_class, file_class},
      {file_class + "\\DefaultIcon", icon_file},
      {file_class + "\\Shell\\Open\\Command", OpenCommand(program_path)},
  };
  // A failure does not stop the loop; the caller gets the name of each key that could not be
  // written, and an empty list means success.
  std::vector<std::string> not_written;
  for (const auto& [key, value] : keys)
    if (!WriteDefault(classes.root, Below(classes, key), value)) not_written.push_back(key);
  return not_written;
}

// The previous default is stored before it is overwritten, so a failure in between loses nothing.
// A false result can also come from the later OpenWithProgids step, when the default is already
// ours; RestoreExtension undoes that state too.
bool AssociateExtension(const ClassesRoot& classes, const std::string& extension) {
  forms::UniqueRegistryKey key;
  if (!CreateKey(classes.root, Below(classes, extension), key)) return false;
  AssociationPlan plan = PlanAssociation(ReadText(key.Get(), nullptr), ReadText(key.Get(), identity::kBackupValueName));
  bool written = true;
  if (plan.backup == BackupAction::kWrite) written = SetText(key.Get(), identity::kBackupValueName, plan.backup_value);
  if (plan.backup == BackupAction::kDelete) RegDeleteValueA(key.Get(), identity::kBackupValueName);
  // Without its kept default the association could not be undone: leave the key as it is.
  if (!written) return false;
  if (!SetText(key.Get(), nullptr, identity::kFileClass)) return false;
  forms::UniqueRegistryKey progids;
  if (!CreateKey(key.Get(), kOpenWithProgids, progids)) return false;
  // Under OpenWithProgids the value's name carries the class, so the value is written without
  // data.
  return RegSetValueExA(progids.Get(), identity::kFileClass, 0, REG_NONE, nullptr, 0) == ERROR_SUCCESS;
}

void RestoreExtension(const ClassesRoot& classes, const std::string& extension) {
  const std::string path = Below(classes, extension);
  forms::UniqueRegistryKey key;
  if (RegOpenKeyExA(classes.root, path.c_str(), 0, KEY_ALL_ACCESS, key.Receive()) != ERROR_SUCCESS) return;
  // Both values are read before anything changes, because the steps below overwrite or delete
  // them.
  RestorePlan plan = PlanRestore(ReadText(key.Get(), nullptr), ReadText(key.Get(), identity::kBackupValueName));
  if (plan.default_action == DefaultAction::kRestore) SetText(key.Get(), nullptr, plan.restored_value);
  if (plan.default_action == DefaultAction::kDelete) RegDeleteValueA(key.Get(), nullptr);
  if (plan.delete_backup) RegDeleteValueA(key.Get(), identity::kBackupValueName);
  forms::UniqueRegistryKey progids;
  if (RegOpenKeyExA(key.Get(), kOpenWithProgids, 0, KEY_ALL_ACCESS, progids.Receive()) == ERROR_SUCCESS) {
    RegDeleteValueA(progids.Get(), identity::kFileClass);
    progids.Reset();
    // Goes before the check on the extension key, which would count as not empty while this subkey
    // exists.
    DeleteIfEmpty(classes.root, path + "\\" + kOpenWithProgids);
  }
  key.Reset();
  DeleteIfEmpty(classes.root, path);
}

bool RemoveAssociations(const ClassesRoot& classes, const std::string& program_path) {
  const std::string file_class = Below(classes, identity::kFileClass);
  std::optional<std::string> command = ReadDefaultAt(classes.root, file_class + "\\Shell\\Open\\Command");
  forms::UniqueRegistryKey class_key;
  bool class_exists = RegOpenKeyExA(classes.root, file_class.c_str(), 0, KEY_READ, class_key.Receive()) == ERROR_SUCCESS;
  class_key.Reset();
  // When the class opens with a different program, nothing is changed and the result is false. A
  // missing class or command does not stop the removal, so leftovers of an incomplete association
  // are still cleared.
  if (class_exists && command && !CommandStartsProgram(*command, program_path)) return false;
  // Extensions come first, so that their defaults stop naming the class before it disappears.
  for (const std::string& extension : AllExtensionKeys()) RestoreExtension(classes, extension);
  RegDeleteTreeA(classes.root, file_class.c_str());
  RegDeleteKeyA(classes.root, file_class.c_str());
  return true;
}

bool RegisterCapabilities() {
  forms::UniqueRegistryKey capabilities;
  if (!CreateKey(HKEY_CURRENT_USER, identity::kCapabilitiesKeyPath, capabilities)) return false;
  bool written = SetText(capabilities.Get(), "ApplicationName", identity::kProductName) &&
                 SetText(capabilities.Get(), "ApplicationDescription", "Melodeck plays and shows your music.");
  forms::UniqueRegistryKey types;
  if (!written || !CreateKey(capabilities.Get(), "FileAssociations", types)) return false;
  // SetText stands before && so that it runs for each extension even after a failure; the other
  // way round, the first failure would skip the rest.
  for (const std::string& extension : AllExtensionKeys())
    written = SetText(types.Get(), extension.c_str(), identity::kFileClass) && written;
  // The entry that points to the capabilities is written last, and only if all of the above
  // succeeded, so it does not announce an incomplete set.
  forms::UniqueRegistryKey registered;
  return written && CreateKey(HKEY_CURRENT_USER, identity::kRegisteredApplicationsKeyPath, registered) &&
         SetText(registered.Get(), identity::kRegisteredApplicationName, identity::kCapabilitiesKeyPath);
}

void RemoveCapabilities() {
  forms::UniqueRegistryKey registered;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, identity::kRegisteredApplicationsKeyPath, 0, KEY_ALL_ACCESS,
                    registered.Receive()) == ERROR_SUCCESS) {
    // Only the value that names our capabilities.
    std::optional<std::string> named = ReadText(registered.Get(), identity::kRegisteredApplicationName);
    // If the name points to some other path, the entry is left alone.
    if (named && *named == identity::kCapabilitiesKeyPath)
      RegDeleteValueA(registered.Get(), identity::kRegisteredApplicationName);
    registered.Reset();
    // Made for our value alone when no other program had registered itself.
    DeleteIfEmpty(HKEY_CURRENT_USER, identity::kRegisteredApplicationsKeyPath);
  }
  RegDeleteTreeA(HKEY_CURRENT_USER, identity::kCapabilitiesKeyPath);
  RegDeleteKeyA(HKEY_CURRENT_USER, identity::kCapabilitiesKeyPath);
}

// Windows lets a user's own choice in Explorer override the class default, so associating such an
// extension has no visible effect. This function only reads those choices. An extension without a
// choice, with an empty one or with our class is not listed.
std::vector<std::string> ExtensionsChosenElsewhere(const std::vector<std::string>& extensions) {
  std::vector<std::string> chosen;
  for (const std::string& extension : extensions) {
    forms::UniqueRegistryKey choice;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, (kUserChoicePath + extension + "\\UserChoice").c_str(), 0, KEY_READ,
                      choice.Receive()) != ERROR_SUCCESS)
      continue;
    std::optional<std::string> progid = ReadText(choice.Get(), "ProgId");
    if (progid && !progid->empty() && !NamesOurClass(*progid)) chosen.push_back(extension);
  }
  return chosen;
}

}  // namespace melodeck::associations
