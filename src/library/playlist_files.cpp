/*
 * Turns the text of .PLA and .M3U playlists into names and numbers, and rows back into text. The
 * functions work on the strings they are given and keep no state between calls. For an M3U,
 * M3uTextInCodePage has to run before ParseM3uText, which does not strip a byte-order mark and
 * would leave it on the first name; M3uNameAsPath then turns each name into a path. For a PLA,
 * ParsePlaText reads numbers through ParseFloatText and BuildPlaText writes them through
 * FormatGeneralFloat, so a file reads back only with the decimal separator it was written with.
 */
#include "library/playlist_files.h"

#include <charconv>
#include <cmath>

#include "songinfo/text_util.h"

namespace melodeck {

PlaReadResult ParsePlaText(std::string_view text, char decimalSeparator) {
  PlaReadResult result;
  KeyValueLines lines(text);
  std::string_view key, value;
  while (lines.Next(&key, &value)) {
    // The value is tested before the kind of key, so a line whose value is exactly PLAY yields no
    // entry, whatever its key.
    if (key.empty() || value == "PLAY" || key == "//" || EqualsNoCase(key, "VERSION")) continue;
    if (EqualsNoCase(key, "ADD") || EqualsNoCase(key, "PLAY")) {
      // Volume and speed start unset, so a caller can tell a missing line from a written number.
      result.Entries.push_back(PlaylistFileEntry{std::string(value), std::nullopt, std::nullopt});
    } else if (EqualsNoCase(key, "VOLUME") || EqualsNoCase(key, "SPEED")) {
      // The numbers belong to the entry above them; before the first entry they are dropped
      // without being counted.
      if (result.Entries.empty()) continue;
      float number = 0;
      if (!ParseFloatText(value, decimalSeparator, &number)) {
        ++result.SkippedLines;
        continue;
      }
      (EqualsNoCase(key, "VOLUME") ? result.Entries.back().Volume : result.Entries.back().Speed) = number;
    }
  }
  return result;
}

std::vector<std::string> ParseM3uText(std::string_view text, int* skippedLines) {
  std::vector<std::string> names;
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    // Either character ends a line and the whole run of them is passed over below, so CR, LF and
    // CRLF files read alike and blank lines give no names.
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view name = text.substr(pos, end - pos);
    // An over-long line would be cut into some other path: it is skipped instead.
    if (name.size() > kMaxM3uName && skippedLines != nullptr) ++*skippedLines;
    if (!name.empty() && name.size() <= kMaxM3uName && name[0] != '#') names.emplace_back(name);
    pos = end;
    while (pos < text.size() && (text[pos] == '\r' || text[pos] == '\n')) ++pos;
  }
  return names;
}

std::string M3uTextInCodePage(std::string_view bytes, bool utf8Name, const CodePage& codePage) {
  bool bom = bytes.substr(0, 3) == "\xEF\xBB\xBF";
  if (bom) bytes.remove_prefix(3);
  if (!bom && !utf8Name) return std::string(bytes);
  return codePage.FromUtf16(Utf8ToUtf16(bytes));
}

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "%XX" escapes decoded; a run of escapes that spells UTF-8 is converted, the
// rest of the text is already in the code page.
std::string PercentDecoded(std::string_view text, const CodePage& codePage) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    std::string escaped;
    // Adjacent escapes are gathered before converting because one character may span several:
    // "%C3%A9" is two bytes but one letter. A "%" without two hex digits after it is copied as it
    // stands.
    while (i + 2 < text.size() && text[i] == '%' && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      escaped += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 3;
    }
    if (!escaped.empty()) {
      std::u16string wide = Utf8ToUtf16(escaped);
      // A replacement character means the bytes were not valid UTF-8; they are then kept
      // unconverted, as code page text.
      out += wide.find(u'\xFFFD') == std::u16string::npos ? codePage.FromUtf16(wide) : escaped;
      continue;
    }
    out += text[i++];
  }
  return out;
}

// "scheme:" of two or more characters ("C:" is a drive).
size_t SchemeLength(std::string_view name) {
  size_t i = 0;
  while (i < name.size() && ((name[i] >= 'a' && name[i] <= 'z') || (name[i] >= 'A' && name[i] <= 'Z') ||
                             (i > 0 && ((name[i] >= '0' && name[i] <= '9') || name[i] == '+' || name[i] == '-' ||
                                        name[i] == '.')))) {
    ++i;
  }
  // The length leaves out the colon, so "file:" gives 4; 0 means there is no scheme.
  return i >= 2 && i < name.size() && name[i] == ':' ? i : 0;
}

}  // namespace

std::optional<std::string> M3uNameAsPath(std::string_view name, const CodePage& codePage) {
  size_t scheme = SchemeLength(name);
  if (scheme == 0) return std::string(name);
  if (!EqualsNoCase(name.substr(0, scheme), "file")) return std::nullopt;
  std::string_view rest = name.substr(scheme + 1);
  std::string path;
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    size_t slash = rest.find('/');
    std::string_view host = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    if (!host.empty() && !EqualsNoCase(host, "localhost")) path = "\\\\" + std::string(host);
  }
  // "/C:/Music" names a drive; a path without one stays rooted.
  if (path.empty() && rest.size() >= 3 && rest[0] == '/' && rest[2] == ':' &&
      ((rest[1] >= 'a' && rest[1] <= 'z') || (rest[1] >= 'A' && rest[1] <= 'Z'))) {
    rest.remove_prefix(1);
  }
  path += PercentDecoded(rest, codePage);
  if (path.empty()) return std::nullopt;
  // Runs after decoding, so a slash written as "%2F" is turned as well.
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::string BuildPlaText(const std::vector<PlaylistFileRow>& rows, char decimalSeparator) {
  std::string text = "VERSION 10\r\n";
  for (const PlaylistFileRow& row : rows) {
    // ADD must lead its group, since ParsePlaText gives VOLUME and SPEED to the latest entry.
    text += "ADD    " + row.Path + "\r\n";
    text += "VOLUME " + FormatGeneralFloat(row.Volume, decimalSeparator) + "\r\n";
    text += "SPEED  " + FormatGeneralFloat(row.Speed, decimalSeparator) + "\r\n";
  }
  return text;
}

std::string BuildM3uText(const std::vector<PlaylistFileRow>& rows) {
  std::string text;
  for (const PlaylistFileRow& row : rows) text += row.Path + "\r\n";
  return text;
}

std::string FormatGeneralFloat(float value, char decimalSeparator) {
  // ParseFloatText refuses these words, so such a line counts as skipped when the file is loaded.
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  char buffer[64];
  // Without a precision, to_chars gives the shortest digits that read back as the same float: 98.5
  // becomes "9.85e+01", hence digits "985" and exponent 1.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::scientific);
  if (ec != std::errc()) return "0";
  std::string_view sci(buffer, static_cast<size_t>(end - buffer));
  bool negative = sci.front() == '-';
  if (negative) sci.remove_prefix(1);
  size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e)) {
    if (c != '.') digits += c;
  }
  int exponent = 0;
  // from_chars accepts a leading minus but no plus, so the plus is stepped over.
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out;
  if (negative) out.push_back('-');
  // The exponent gets at least two digits: 1e15 is written "1E+15", 0.0000025 as "2.5E-06".
  if (exponent >= 15 || exponent < -5) {
    out.push_back(digits[0]);
    if (digits.size() > 1) {
      out.push_back(decimalSeparator);
      out.append(digits, 1, std::string::npos);
    }
    out.append(exponent < 0 ? "E-" : "E+");
    int magnitude = std::abs(exponent);
    if (magnitude < 10) out.push_back('0');
    out.append(std::to_string(magnitude));
    return out;
  }
  if (exponent < 0) {
    out.push_back('0');
    out.push_back(decimalSeparator);
    // For 0.05 the exponent is -2, which puts one zero before the digit.
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out.append(digits);
    return out;
  }
  // Digits before the separator: 98.5 has 2. For 100 it is 3 with the single digit "1", so two
  // zeros are appended.
  size_t whole = static_cast<size_t>(exponent) + 1;
  if (digits.size() <= whole) {
    out.append(digits);
    out.append(whole - digits.size(), '0');
    return out;
  }
  out.append(digits, 0, whole);
  out.push_back(decimalSeparator);
  out.append(digits, whole, std::string::npos);
  return out;
}

// Rebuilds the text in the form from_chars takes, with "." as separator and no leading plus. The
// result is stored only on success; on false the caller's value is untouched.
bool ParseFloatText(std::string_view text, char decimalSeparator, float* value) {
  text = TrimBlanks(text);
  std::string plain;
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') plain += '-';
    ++i;
  }
  size_t mantissaDigits = 0;
  bool separator = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      plain += c;
      ++mantissaDigits;
    } else if (c == decimalSeparator && !separator) {
      plain += '.';
      separator = true;
    } else {
      break;
    }
  }
  // One digit on either side of the separator is enough: ".5" and "5." pass, a lone separator does
  // not.
  if (mantissaDigits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
    size_t expDigits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++expDigits) plain += text[i];
    if (expDigits == 0) return false;
  }
  // Anything left over refuses the whole text, such as a second separator or "1,5" when the
  // separator is ".".
  if (i != text.size()) return false;
  // Read as a float directly: through a double, FLT_MAX as written ("3.4028235E+38")
  // would lie above the float range and be refused.
  float number = 0;
  auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), number);
  // A number beyond the float range, such as "1E+99", is refused rather than clamped.
  if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(number)) return false;
  *value = number;
  return true;
}

}  // namespace melodeck
