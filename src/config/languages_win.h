// The language files of the program's LANGUAGE\ folder as the Configuration
// window uses them: listing, the stored language at start and a new choice.
#pragma once

#include <string>
#include <vector>

#include "config/language_applier.h"

namespace melodeck::config {

// Program directory + "LANGUAGE\".
std::string LanguageDirectory();

// The names of the folder's *.LANGUAGE files without the extension, sorted.
std::vector<std::string> ListLanguages(const std::string& language_directory);

// Applies CF\Language (English when its file is missing; the stored value
// stays) and returns the name applied.
std::string ApplyStoredLanguage(const std::string& language_directory, const LanguageTargets& targets);

// Stores the chosen name as CF\Language, then applies English and the choice.
void ChooseLanguage(const std::string& language_directory, const std::string& chosen_name,
                    const LanguageTargets& targets);

}  // namespace melodeck::config
