/*
 * Turns the bytes of a language file into calls on the forms. ParseLanguageText splits the bytes
 * into lines, FindLanguageKey gives the targets of each key, and Apply sends the value to each
 * target whose form is present. Only after the last line are the window titles read back from the
 * main form's menu captions, so they follow the language just applied. The file functions add a
 * size-limited read and the fall-back to English around this.
 */
#include "config/language_applier.h"

#include <fstream>

#include "config/language_file.h"
#include "config/language_keys.h"
#include "songinfo/file_access.h"

namespace melodeck::config {
namespace {

// Null stands for a form the caller did not supply; Apply then drops the target without an error.
LanguageTarget* TargetOf(LanguageForm form, const LanguageTargets& targets) {
  switch (form) {
    case LanguageForm::kMainForm: return targets.main_form;
    case LanguageForm::kMusicManager: return targets.music_manager;
    case LanguageForm::kConfiguration: return targets.configuration;
  }
  return nullptr;
}

void Apply(const LanguageTargetRef& ref, const std::string& value, const LanguageTargets& targets) {
  LanguageTarget* target = TargetOf(ref.form, targets);
  if (!target) return;
  // A caption that is nothing but access keys would show blank: the control
  // keeps the caption it has.
  const std::string plain = StripAccessKeys(value);
  switch (ref.kind) {
    case LanguageTargetKind::kCaption:
      // The stripped text only decides whether to set the caption; the control gets the value with
      // its access keys. With the suffix " :", "&Title" arrives as "&Title :", while a lone "&"
      // strips to nothing and is skipped.
      if (!plain.empty()) target->SetCaption(ref.control, value + std::string(ref.suffix));
      break;
    case LanguageTargetKind::kColumn:
      // Column headers show an ampersand as it stands.
      if (!plain.empty()) target->SetColumnCaption(ref.control, ref.column, plain);
      break;
    case LanguageTargetKind::kFont:
      // A font name is passed on as read, because an ampersand in it marks no access key.
      target->SetFontName(ref.control, value);
      break;
  }
}

// Reads through main_form unchecked, so callers must first make sure it is there.
std::string MenuTitle(const LanguageTargets& targets, std::string_view item) {
  return StripAccessKeys(targets.main_form->Caption(item));
}

}  // namespace

void ApplyLanguageText(std::string_view bytes, const LanguageTargets& targets) {
  for (const LanguageLine& line : ParseLanguageText(bytes)) {
    const LanguageKey* key = FindLanguageKey(line.key);
    if (!key) continue;
    for (const LanguageTargetRef& ref : key->targets) Apply(ref, line.value, targets);
  }
  if (!targets.main_form) return;
  // The titles come from what the menu items show now, even when this file had no line for them.
  // An empty caption leaves the window's title alone.
  std::string manager = MenuTitle(targets, "MSMusicManager");
  std::string configuration = MenuTitle(targets, "MSConfiguration");
  if (targets.music_manager && !manager.empty()) targets.music_manager->SetTitle(manager);
  if (targets.configuration && !configuration.empty()) targets.configuration->SetTitle(configuration);
}

bool ApplyLanguageFile(const std::string& path, const LanguageTargets& targets) {
  std::string bytes;
  // The whole file is read before any target is touched, so a failed read cannot leave the forms
  // half changed.
  if (ReadWholeFile(path, kMaxLanguageFileBytes, &bytes) != WholeFileRead::kRead) return false;
  ApplyLanguageText(bytes, targets);
  return true;
}

bool LanguageFileExists(const std::string& language_directory, const std::string& name) {
  return static_cast<bool>(std::ifstream(LanguageFilePath(language_directory, name), std::ios::binary));
}

std::string ApplyStoredLanguage(const std::string& language_directory, const std::string& stored_name,
                                const LanguageTargets& targets) {
  std::string name = LanguageFileExists(language_directory, stored_name) ? stored_name : kEnglishLanguage;
  ApplyLanguageFile(LanguageFilePath(language_directory, name), targets);
  return name;
}

void ChooseLanguage(const std::string& language_directory, const std::string& chosen_name,
                    const std::function<void(const std::string&)>& store, const LanguageTargets& targets) {
  std::string name = LanguageFileExists(language_directory, chosen_name) ? chosen_name : kEnglishLanguage;
  // The chosen name is stored, not the fall-back, so the choice takes effect again once its file
  // is back.
  if (store) store(chosen_name);
  ApplyLanguageFile(LanguageFilePath(language_directory, kEnglishLanguage), targets);
  ApplyLanguageFile(LanguageFilePath(language_directory, name), targets);
}

}  // namespace melodeck::config
