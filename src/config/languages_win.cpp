/*
 * Connects the language logic to Windows: the folder beside the program, a directory search and
 * the settings store. Start-up and a new choice both end in overloads that take the name or a
 * storing callback, so those need no registry.
 */
#include "config/languages_win.h"

#include <windows.h>

#include "config/language_file.h"
#include "forms/handles.h"
#include "forms/program_files.h"
#include "settings/settings_store.h"

namespace melodeck::config {
std::string LanguageDirectory() { return forms::ProgramDirectory() + "LANGUAGE\\"; }

std::vector<std::string> ListLanguages(const std::string& language_directory) {
  std::vector<std::string> files;
  WIN32_FIND_DATAA found{};
  forms::UniqueFindHandle search(FindFirstFileA((language_directory + "*" + kLanguageExtension).c_str(), &found));
  // A missing folder and a folder without matches both end here, as an empty list.
  if (!search) return {};
  do {
    // A folder named like a language file matches the pattern too.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    files.emplace_back(found.cFileName);
  } while (FindNextFileA(search.Get(), &found));
  return LanguageNames(files);
}

std::string ApplyStoredLanguage(const std::string& language_directory, const LanguageTargets& targets) {
  return ApplyStoredLanguage(language_directory, ReadSetting(settings::kLanguage), targets);
}

void ChooseLanguage(const std::string& language_directory, const std::string& chosen_name,
                    const LanguageTargets& targets) {
  ChooseLanguage(
      language_directory, chosen_name,
      [](const std::string& name) { WriteSetting(settings::kLanguage, name); }, targets);
}

}  // namespace melodeck::config
