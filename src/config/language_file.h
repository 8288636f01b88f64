// Language files: LANGUAGE\<name>.LANGUAGE, 8-bit text in the system code page,
// one "key value" pair a line. Reading is portable; the files are applied
// through language_applier.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace melodeck::config {

inline constexpr const char* kLanguageExtension = ".LANGUAGE";
inline constexpr const char* kEnglishLanguage = "ENGLISH";

struct LanguageLine {
  std::string key;
  std::string value;
  bool operator==(const LanguageLine&) const = default;
};

// Every "key value" line in file order, comments and unknown keys included.
// The text ends at its first zero byte; CR LF or a lone LF ends a line; each
// line is cut of blanks and control characters at both ends (bytes of 0x80 and
// above are text, never blanks, so double-byte characters pass unchanged);
// tabs and stray CRs inside become spaces; the key runs up to the first space
// and the value starts after the blanks that follow it. Lines without a value
// are left out.
std::vector<LanguageLine> ParseLanguageText(std::string_view bytes);

// A caption without its access-key marks: "&&" stays one "&", a lone "&" goes,
// and a key named in parentheses after the text ("(&P)") goes with them.
std::string StripAccessKeys(std::string_view caption);

// The language names among a folder's file names: those ending in ".LANGUAGE"
// (any letter case), without it, sorted without regard to letter case.
std::vector<std::string> LanguageNames(const std::vector<std::string>& file_names);

// The index of the first name equal to `name` without regard to letter case; -1 when none.
int IndexOfLanguage(const std::vector<std::string>& names, std::string_view name);

// language_directory ends in a backslash (or slash).
std::string LanguageFilePath(const std::string& language_directory, const std::string& name);

}  // namespace melodeck::config
