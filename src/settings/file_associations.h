// The file types the player can be associated with, and how an association is
// made so that it can be undone: the extension's previous default is kept
// beside it, and undoing puts it back, touching nothing else in the key.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace melodeck::associations {

// One association button: its control name, its caption and its extension keys
// (in exactly these letters). One line per kind.
struct FileTypeKind {
  const char* button;
  const char* caption;
  std::vector<const char*> extensions;
};
const std::vector<FileTypeKind>& FileTypeKinds();
// Every extension key any button writes, in table order.
std::vector<std::string> AllExtensionKeys();

// The open command: the program in quotation marks, then the file in quotation
// marks, so that paths with blanks reach the player whole.
std::string OpenCommand(const std::string& program_path);
// Whether an open command starts the given program (letter case aside).
bool CommandStartsProgram(const std::string& command, const std::string& program_path);

// Whether a stored default value names our file class (letter case and
// trailing terminators aside).
bool NamesOurClass(const std::string& value);

// Associating an extension key whose default and kept value are as given:
// what to do with the kept value before the default becomes ours.
enum class BackupAction { kKeep, kWrite, kDelete };
struct AssociationPlan {
  BackupAction backup = BackupAction::kKeep;
  std::string backup_value;  // kWrite
};
AssociationPlan PlanAssociation(const std::optional<std::string>& current_default,
                                const std::optional<std::string>& backup);

// Undoing: the default goes back to the kept value (or goes when nothing was
// kept) only while it still names us; the kept value is ours and always goes.
enum class DefaultAction { kLeave, kRestore, kDelete };
struct RestorePlan {
  DefaultAction default_action = DefaultAction::kLeave;
  std::string restored_value;  // kRestore
  bool delete_backup = false;
};
RestorePlan PlanRestore(const std::optional<std::string>& current_default, const std::optional<std::string>& backup);

}  // namespace melodeck::associations
