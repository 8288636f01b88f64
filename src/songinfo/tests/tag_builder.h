// Small ID3v2 tags built byte by byte for the tests and the benchmark.
#pragma once

#include <cstdint>
#include <string>

namespace melodeck::tagbuild {

inline std::string Be32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
  return s;
}

inline std::string SyncSafe(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (21 - 7 * i)) & 0x7F);
  return s;
}

// A text frame's data: encoding byte, then the bytes as given.
inline std::string Text(int encoding, const std::string& bytes) { return std::string(1, static_cast<char>(encoding)) + bytes; }

inline std::string Utf16(const std::u16string& text, bool bigEndian, bool bom) {
  std::string out;
  if (bom) out += bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : text) {
    char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
    out += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return out;
}

inline std::string Frame(int version, const std::string& id, const std::string& data, uint16_t flags = 0) {
  uint32_t size = static_cast<uint32_t>(data.size());
  if (version == 2) return id + Be32(size).substr(1) + data;
  std::string flagBytes{static_cast<char>(flags >> 8), static_cast<char>(flags & 0xFF)};
  return id + (version == 4 ? SyncSafe(size) : Be32(size)) + flagBytes + data;
}

inline std::string Header(int version, int flags, uint32_t size, const char* magic = "ID3") {
  return std::string(magic, 3) + static_cast<char>(version) + '\0' + static_cast<char>(flags) + SyncSafe(size);
}

// The whole tag; a footer follows when flags ask for one.
inline std::string Tag(int version, const std::string& body, int flags = 0) {
  std::string tag = Header(version, flags, static_cast<uint32_t>(body.size())) + body;
  if (flags & 0x10) tag += Header(version, flags, static_cast<uint32_t>(body.size()), "3DI");
  return tag;
}

// Every 0xFF gets a 0x00 after it.
inline std::string Unsynchronise(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    out += c;
    if (static_cast<unsigned char>(c) == 0xFF) out += '\0';
  }
  return out;
}

// Audio stand-in: no tag magic, no frame sync.
inline std::string Audio(size_t size) { return std::string(size, '\x55'); }

// The player's own 128-byte tag (title, genre, lyric length).
inline std::string V1Tag(const std::string& title, const std::string& genre, int lyricSize) {
  std::string tag = "TAG" + title;
  tag.resize(97, ' ');
  tag += genre;
  tag.resize(121, ' ');
  tag += std::string(1, '\0') + (lyricSize ? "L" : std::string(1, '\0')) + std::string(1, '\0');
  tag += static_cast<char>(lyricSize & 0xFF);
  tag += static_cast<char>((lyricSize >> 8) & 0xFF);
  tag += "\xFF\xFF";
  return tag;
}

}  // namespace melodeck::tagbuild
