/*
 * Decides what associating or undoing an extension should do, without touching the registry
 * itself. The caller reads the default and the kept value, passes them in as optional strings and
 * carries out the returned plan. Both plans depend on recognising our own class name, whatever its
 * letter case or trailing terminators.
 */
#include "settings/file_associations.h"

#include "settings/product_identity.h"

namespace melodeck::associations {
namespace {

// Changes only the letters a to z, so the result does not depend on the locale; accented letters
// in a path must match exactly.
std::string UpperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string WithoutTerminators(std::string text) {
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

}  // namespace

const std::vector<FileTypeKind>& FileTypeKinds() {
  static const std::vector<FileTypeKind> kinds = {
      {"BAssociateMP3", "MP3, MP2, M3U", {".MP3", ".MP2", ".M3u"}},
      {"BAssociateWAV", "WAV", {".WAV"}},
      {"BAssociateSHandPLA", "SH, PLA", {".SH", ".PLA"}},
      {"BAssociateVQF", "VQF", {".VQF"}},
      {"BAssociateFLAC", "FLAC, OGG", {".FLAC", ".OGG", ".OGA"}},
  };
  return kinds;
}

std::vector<std::string> AllExtensionKeys() {
  std::vector<std::string> keys;
  for (const FileTypeKind& kind : FileTypeKinds())
    for (const char* extension : kind.extensions) keys.emplace_back(extension);
  return keys;
}

std::string OpenCommand(const std::string& program_path) { return "\"" + program_path + "\" \"%1\""; }

// Takes the text between the first pair of quotation marks, or else everything up to the first
// blank. For "C:\My Music\p.exe" "%1" that is C:\My Music\p.exe. A blank command or an unclosed
// quotation mark matches no program.
bool CommandStartsProgram(const std::string& command, const std::string& program_path) {
  std::string text = WithoutTerminators(command);
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos || program_path.empty()) return false;
  std::string program;
  if (text[start] == '"') {
    size_t close = text.find('"', start + 1);
    if (close == std::string::npos) return false;
    program = text.substr(start + 1, close - start - 1);
  } else {
    size_t end = text.find_first_of(" \t", start);
    program = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }
  return UpperCase(program) == UpperCase(program_path);
}

bool NamesOurClass(const std::string& value) {
  // Only the value is put in capitals, so kFileClass must itself contain no small letters.
  return UpperCase(WithoutTerminators(value)) == identity::kFileClass;
}

// A first association over the default Other.File returns kWrite with that name. A repeated one
// finds our class and returns kKeep; otherwise our own name would replace Other.File as the kept
// value.
AssociationPlan PlanAssociation(const std::optional<std::string>& current_default,
                                const std::optional<std::string>& backup) {
  AssociationPlan plan;
  if (current_default && NamesOurClass(*current_default)) return plan;  // associated before: keep what was kept
  std::string current = current_default ? WithoutTerminators(*current_default) : std::string();
  if (!current.empty()) {
    plan.backup = BackupAction::kWrite;
    plan.backup_value = current;
  } else if (backup) {
    plan.backup = BackupAction::kDelete;  // kept from an association that no longer holds
  }
  return plan;
}

RestorePlan PlanRestore(const std::optional<std::string>& current_default, const std::optional<std::string>& backup) {
  RestorePlan plan;
  plan.delete_backup = backup.has_value();
  if (!current_default || !NamesOurClass(*current_default)) return plan;
  std::string kept = backup ? WithoutTerminators(*backup) : std::string();
  // Restoring our own name would leave the extension associated with us, so such a kept value
  // counts as none and the default is deleted.
  if (!kept.empty() && !NamesOurClass(kept)) {
    plan.default_action = DefaultAction::kRestore;
    plan.restored_value = kept;
  } else {
    plan.default_action = DefaultAction::kDelete;
  }
  return plan;
}

}  // namespace melodeck::associations
