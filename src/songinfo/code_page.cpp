/*
 * Converts text between UTF-16, UTF-8, Latin-1 and an 8-bit code page, with UTF-16 as the meeting
 * point: the decoders produce it, and a CodePage or Utf16ToUtf8 turns it into bytes. Input that
 * cannot be converted does not stop a conversion; it leaves '?' in code page bytes or U+FFFD in
 * Unicode text. TableCodePage answers from a sorted character list and a lead byte map, both
 * filled in its constructor and unchanged afterwards. Off Windows the shared Windows-1252 table is
 * also the system code page.
 */
#include "songinfo/code_page.h"

#include <algorithm>
#include <cstdint>

namespace melodeck {

TableCodePage::TableCodePage(std::vector<std::pair<char16_t, std::string>> characters)
    : characters_(std::move(characters)) {
  // FromUtf16 searches this list by halving, so it must be sorted. Pairs compare by character and
  // then by bytes, so for a character listed twice the lower byte string is the one written.
  std::sort(characters_.begin(), characters_.end());
  for (const auto& [character, bytes] : characters_) {
    if (bytes.size() == 2) lead_[static_cast<unsigned char>(bytes[0])] = true;
  }
}

std::string TableCodePage::FromUtf16(std::u16string_view text) const {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    // A surrogate pair is one character beyond the table: one '?'.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
    // For a surrogate pair c still holds the high half, while i already stands on the low half, so
    // the pair gets a single lookup.
    auto found = std::lower_bound(characters_.begin(), characters_.end(), c,
                                  [](const auto& entry, char16_t key) { return entry.first < key; });
    if (found != characters_.end() && found->first == c) {
      out += found->second;
    } else {
      out.push_back('?');
    }
  }
  return out;
}

const TableCodePage& Windows1252Table() {
  // Built on the first call and shared from then on, so references to it stay valid while the
  // program runs.
  static const TableCodePage table = [] {
    std::vector<std::pair<char16_t, std::string>> characters;
    // From 0xA0 to 0xFF the byte equals the character number. The bytes 0x81, 0x8D, 0x8F, 0x90 and
    // 0x9D get no entry at all, so ToUtf16 gives U+FFFD for them.
    for (int c = 0xA0; c <= 0xFF; ++c) characters.emplace_back(static_cast<char16_t>(c), std::string(1, static_cast<char>(c)));
    const std::pair<char16_t, unsigned char> upper[] = {
        {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
        {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
        {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
        {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
        {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F}};
    for (const auto& [character, byte] : upper) characters.emplace_back(character, std::string(1, static_cast<char>(byte)));
    return TableCodePage(std::move(characters));
  }();
  return table;
}

#ifndef _WIN32
const CodePage& SystemCodePage() { return Windows1252Table(); }
#endif

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    // The leads 0xC0 and 0xC1 could start nothing but overlong forms, and 0x80 to 0xBF are
    // continuation bytes; both get length 0, which means malformed.
    size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead <= 0xDF ? 2 : 0;
    if (lead >= 0xF5) length = 0;
    char32_t code = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    size_t taken = 1;
    for (; length != 0 && taken < length && i + taken < text.size(); ++taken) {
      unsigned char next = static_cast<unsigned char>(text[i + taken]);
      // The byte that breaks the sequence is not taken, so it is decoded afresh: E2 41 gives
      // U+FFFD and then 'A'.
      if ((next & 0xC0) != 0x80) break;
      code = (code << 6) | (next & 0x3F);
    }
    // Complete sequences are still refused when they are overlong, encode a surrogate or pass
    // U+10FFFF.
    bool valid = length != 0 && taken == length &&
                 !(length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) &&
                 !(length == 4 && (code < 0x10000 || code > 0x10FFFF));
    if (!valid) {
      out.push_back(0xFFFD);
    } else if (code >= 0x10000) {
      // For F0 9F 98 80 code is 0x1F600; less 0x10000 it is 0xF600, whose upper bits 0x3D give
      // 0xD83D and whose lower ten bits 0x200 give 0xDE00.
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
    // taken is at least 1, so the loop moves on even after a malformed lead.
    i += taken;
  }
  return out;
}

std::u16string TableCodePage::ToUtf16(std::string_view bytes) const {
  std::u16string out;
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out += char16_t(b);
      ++i;
      continue;
    }
    // A lead byte at the very end has no partner and is looked up alone. An unknown two-byte pair
    // is consumed whole and gives one U+FFFD.
    const size_t width = lead_[b] && i + 1 < bytes.size() ? 2 : 1;
    const std::string_view wanted = bytes.substr(i, width);
    char16_t found = 0xFFFD;
    // The list is sorted by character, not by bytes, so this direction has to scan it; when two
    // characters share the same bytes, the lower one wins.
    for (const auto& [character, encoded] : characters_) {
      if (encoded == wanted) {
        found = character;
        break;
      }
    }
    out += found;
    i += width;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // U+20AC takes this branch and becomes E2 82 AC.
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string Latin1ToUtf16(std::string_view text) {
  // Taggers write Windows-1252 punctuation where Latin-1 has controls.
  static const char16_t kHigh[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                     0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  std::u16string out(text.size(), u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Each byte gives exactly one unit. The five positions without punctuation, such as 0x81, map
    // to themselves rather than to U+FFFD.
    out[i] = c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c;
  }
  return out;
}

std::u16string Utf16BytesToUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char a = static_cast<unsigned char>(bytes[2 * i]);
    unsigned char b = static_cast<unsigned char>(bytes[2 * i + 1]);
    // The bytes 41 00 give 0x0041 in little-endian order and 0x4100 in big-endian. Surrogates are
    // copied unchecked.
    out[i] = static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  }
  return out;
}

size_t CharacterBoundary(std::string_view text, size_t maxBytes, const CodePage& codePage) {
  size_t at = 0;
  while (at < text.size()) {
    // The walk has to start at the beginning, because a trail byte can have the same value as a
    // lead byte. With 'A' followed by a double-byte character and maxBytes 2, the result is 1.
    size_t step = codePage.IsLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
    if (at + step > maxBytes) break;
    at += step;
  }
  return at;
}

}  // namespace melodeck
