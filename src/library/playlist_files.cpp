#include "library/playlist_files.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "songinfo/text_util.h"

namespace melodeck {

PlaReadResult ParsePlaText(std::string_view text, char decimalSeparator) {
  PlaReadResult result;
  KeyValueLines lines(text);
  std::string_view key, value;
  while (lines.Next(&key, &value)) {
    if (key.empty() || value == "PLAY" || key == "//" || EqualsNoCase(key, "VERSION")) continue;
    if (EqualsNoCase(key, "ADD") || EqualsNoCase(key, "PLAY")) {
      result.Entries.push_back(PlaylistFileEntry{std::string(value), std::nullopt, std::nullopt});
    } else if (EqualsNoCase(key, "VOLUME") || EqualsNoCase(key, "SPEED")) {
      if (result.Entries.empty()) continue;
      float number = 0;
      if (!ParseFloatText(value, decimalSeparator, &number)) {
        result.BadNumber = true;
        result.BadText = std::string(value);
        break;
      }
      (EqualsNoCase(key, "VOLUME") ? result.Entries.back().Volume : result.Entries.back().Speed) = number;
    }
  }
  return result;
}

std::vector<std::string> ParseM3uText(std::string_view text) {
  std::vector<std::string> names;
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view name = text.substr(pos, end - pos);
    // An over-long line would be cut into some other path: it is skipped instead.
    if (!name.empty() && name.size() <= kMaxM3uName) names.emplace_back(name);
    pos = end;
    while (pos < text.size() && (text[pos] == '\r' || text[pos] == '\n')) ++pos;
  }
  return names;
}

std::string BuildPlaText(const std::vector<PlaylistFileRow>& rows, char decimalSeparator) {
  std::string text = "VERSION 10\r\n";
  for (const PlaylistFileRow& row : rows) {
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
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  char buffer[64];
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
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out;
  if (negative) out.push_back('-');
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
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out.append(digits);
    return out;
  }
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
  if (mantissaDigits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
    size_t expDigits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++expDigits) plain += text[i];
    if (expDigits == 0) return false;
  }
  if (i != text.size()) return false;
  double number = 0;
  auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), number);
  if (ec != std::errc() || end != plain.data() + plain.size()) return false;
  if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) return false;
  *value = static_cast<float>(number);
  return true;
}

}  // namespace melodeck
