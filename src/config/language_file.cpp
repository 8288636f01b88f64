/*
 * Splits language text into key and value pairs, removes access-key marks from captions, and
 * converts between language names and file names. ParseLanguageText cuts the bytes into lines and
 * hands them to ParseLine, which appends one pair or nothing. No state is kept between calls.
 */
#include "config/language_file.h"

#include <algorithm>
#include <cctype>

namespace melodeck::config {
namespace {

// Control characters and the space; bytes of 0x80 and above are characters.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// The cast matters where char is signed: std::tolower is undefined for negative values other than
// EOF, and bytes from 0x80 up would be negative.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The sizes are compared first because std::equal reads as many characters from b as a has.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return Lower(x) == Lower(y);
         });
}

// The result is a view into the caller's text, not a copy.
std::string_view TrimStart(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view Trim(std::string_view text) {
  text = TrimStart(text);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

void ParseLine(std::string_view raw, std::vector<LanguageLine>& lines) {
  // Works on a copy because separators are rewritten in place. "MM_BAdd\t Add\r" is trimmed to
  // "MM_BAdd\t Add", the tab becomes a space, and the pair is "MM_BAdd" and "Add".
  std::string line(Trim(raw));
  if (line.empty()) return;
  for (char& c : line)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  size_t space = line.find(' ');
  if (space == std::string::npos) return;
  std::string_view value = TrimStart(std::string_view(line).substr(space + 1));
  if (value.empty()) return;
  lines.push_back({line.substr(0, space), std::string(value)});
}

}  // namespace

std::vector<LanguageLine> ParseLanguageText(std::string_view bytes) {
  // Without a zero byte find returns npos, and substr then keeps the whole text.
  bytes = bytes.substr(0, bytes.find('\0'));
  std::vector<LanguageLine> lines;
  size_t start = 0;
  for (;;) {
    // After a final line feed start equals the size; the empty last piece is dropped by ParseLine.
    size_t end = bytes.find('\n', start);
    std::string_view line = bytes.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    ParseLine(line, lines);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

std::string StripAccessKeys(std::string_view caption) {
  std::string plain;
  plain.reserve(caption.size());
  for (size_t i = 0; i < caption.size(); ++i) {
    // East Asian captions name the key in parentheses after the text: "(&P)" goes whole.
    if (caption.substr(i, 2) == "(&" && i + 3 < caption.size() && caption[i + 2] != '&' && caption[i + 3] == ')') {
      while (!plain.empty() && plain.back() == ' ') plain.pop_back();
      // Together with the loop's own step this passes all four characters, so "Open (&P)" gives
      // "Open", the space before the parenthesis having been removed too.
      i += 3;
    } else if (caption[i] != '&') {
      plain += caption[i];
    } else if (i + 1 < caption.size() && caption[i + 1] == '&') {
      // "A && B" gives "A & B"; the extra step keeps the second ampersand from being read as a
      // mark of its own. A lone or trailing ampersand matches no branch and is dropped.
      plain += '&';
      ++i;
    }
  }
  return plain;
}

std::vector<std::string> LanguageNames(const std::vector<std::string>& file_names) {
  const std::string_view extension = kLanguageExtension;
  std::vector<std::string> names;
  for (const std::string& file : file_names) {
    // Keeps the subtraction below from wrapping, and leaves out a file named just ".LANGUAGE",
    // whose language name would be empty.
    if (file.size() <= extension.size()) continue;
    std::string_view ending = std::string_view(file).substr(file.size() - extension.size());
    if (EqualIgnoringCase(ending, extension)) names.push_back(file.substr(0, file.size() - extension.size()));
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Lower(x) < Lower(y); });
  });
  return names;
}

int IndexOfLanguage(const std::vector<std::string>& names, std::string_view name) {
  for (size_t i = 0; i < names.size(); ++i)
    if (EqualIgnoringCase(names[i], name)) return static_cast<int>(i);
  return -1;
}

std::string LanguageFilePath(const std::string& language_directory, const std::string& name) {
  return language_directory + name + kLanguageExtension;
}

}  // namespace melodeck::config
