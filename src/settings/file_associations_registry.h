// File associations in the registry, per user below HKEY_CURRENT_USER\Software\Classes
// (what HKEY_CLASSES_ROOT shows that user), made and undone as file_associations.h
// decides. The Configuration window, Clean and uninstall share them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace melodeck::associations {

// A classes tree: HKEY_CURRENT_USER\Software\Classes for the user's own
// associations, HKEY_LOCAL_MACHINE\Software\Classes for machine-wide ones.
struct ClassesRoot {
  HKEY root;
  const char* path;
};
ClassesRoot UserClasses();
ClassesRoot MachineClasses();

// MELODECK.FILE with its name, icon and open command; returns the keys
// (relative to the classes tree) that could not be written.
std::vector<std::string> WriteFileClass(const ClassesRoot& classes, const std::string& program_path,
                                        const std::string& icon_file);

// Points an extension key at MELODECK.FILE, keeping the default it replaces and
// adding the class to OpenWithProgids. False when it could not be written.
bool AssociateExtension(const ClassesRoot& classes, const std::string& extension);

// Undoes AssociateExtension: the kept default back (or none), our class out of
// OpenWithProgids, and the key gone only when nothing else is left in it.
void RestoreExtension(const ClassesRoot& classes, const std::string& extension);

// When the classes tree's MELODECK.FILE starts program_path, or there is none:
// every extension restored and the class removed. A class that starts another
// installation's player is left with its extensions; then false.
bool RemoveAssociations(const ClassesRoot& classes, const std::string& program_path);

// Lists the player among the programs Windows offers for these types
// (Capabilities\FileAssociations and RegisteredApplications, per user).
bool RegisterCapabilities();
void RemoveCapabilities();

// The extensions whose handler the user chose in Windows (UserChoice), naming
// another class: writing ours would not change what opens them.
std::vector<std::string> ExtensionsChosenElsewhere(const std::vector<std::string>& extensions);

}  // namespace melodeck::associations
