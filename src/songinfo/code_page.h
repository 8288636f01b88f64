// Text from today's tags and playlists (UTF-16, UTF-8, Latin-1) turned into the
// system's 8-bit code page, which is what every record and file of the player
// holds. The product converts with the system (code_page_win.cpp); elsewhere a
// table of characters stands in, so the readers run natively and under fuzzing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace melodeck {

class CodePage {
 public:
  virtual ~CodePage() = default;
  // A character the code page lacks becomes one '?'; an unpaired surrogate too.
  virtual std::string FromUtf16(std::u16string_view text) const = 0;
  // Back the other way, for files whose tags are written in UTF-8; a byte the
  // code page does not define becomes U+FFFD.
  virtual std::u16string ToUtf16(std::string_view bytes) const = 0;
  // The first byte of a double-byte character.
  virtual bool IsLeadByte(unsigned char byte) const = 0;
};

// The code page of the system the player runs on (Windows-1252 off Windows).
const CodePage& SystemCodePage();

// A code page given as a table: ASCII maps to itself, the table adds the rest
// (one or two bytes each); lead bytes are those that start a two-byte entry.
class TableCodePage final : public CodePage {
 public:
  explicit TableCodePage(std::vector<std::pair<char16_t, std::string>> characters);
  std::string FromUtf16(std::u16string_view text) const override;
  std::u16string ToUtf16(std::string_view bytes) const override;
  bool IsLeadByte(unsigned char byte) const override { return lead_[byte]; }

 private:
  std::vector<std::pair<char16_t, std::string>> characters_;  // sorted by character
  bool lead_[256] = {};
};

const TableCodePage& Windows1252Table();

// Decoders into UTF-16. Malformed sequences give U+FFFD (which no 8-bit code page holds).
// Latin-1 takes 0x80...0x9F as the Windows-1252 punctuation taggers put there.
std::u16string Utf8ToUtf16(std::string_view text);
std::u16string Latin1ToUtf16(std::string_view text);
// Surrogate pairs become one four-byte character; an unpaired one U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// bigEndian chooses the byte order; an odd last byte is dropped.
std::u16string Utf16BytesToUtf16(std::string_view bytes, bool bigEndian);

// The longest start of text of at most maxBytes bytes that does not end in the
// middle of a double-byte character.
size_t CharacterBoundary(std::string_view text, size_t maxBytes, const CodePage& codePage);

}  // namespace melodeck
