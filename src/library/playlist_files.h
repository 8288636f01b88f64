// The texts of the .PLA and .M3U playlist files: reading them into names and
// numbers, and building them from the rows. Paths stay as written here; the
// playlist resolves them against the file's directory.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "songinfo/code_page.h"

namespace melodeck {

constexpr size_t kMaxM3uName = 255;

struct PlaylistFileEntry {
  std::string Path;             // as written in the file
  std::optional<float> Volume;  // the last VOLUME line after this entry
  std::optional<float> Speed;
};

struct PlaReadResult {
  std::vector<PlaylistFileEntry> Entries;
  int SkippedLines = 0;  // VOLUME/SPEED values that are no number; reading went on
};

PlaReadResult ParsePlaText(std::string_view text, char decimalSeparator = '.');
// One name per line; names longer than kMaxM3uName are left out (and counted
// in skippedLines), and so are lines beginning with "#" (the comments and
// #EXTINF lines of extended M3U).
std::vector<std::string> ParseM3uText(std::string_view text, int* skippedLines = nullptr);
// An M3U file's bytes in the system code page: a .M3U8 file, or one that starts
// with a UTF-8 byte-order mark, is UTF-8; any other is taken as it stands.
std::string M3uTextInCodePage(std::string_view bytes, bool utf8Name, const CodePage& codePage);
// A name from an M3U as a path: a "file:" URL is percent-decoded (escaped
// UTF-8 converted into the code page); a URL of any other kind gives nothing;
// any other name comes back as it is.
std::optional<std::string> M3uNameAsPath(std::string_view name, const CodePage& codePage);

struct PlaylistFileRow {
  std::string Path;  // already relative to the playlist file
  float Volume = 100;
  float Speed = 100;
};

std::string BuildPlaText(const std::vector<PlaylistFileRow>& rows, char decimalSeparator = '.');
std::string BuildM3uText(const std::vector<PlaylistFileRow>& rows);

// Numbers in the general form: the shortest digits that read back as the same
// float, positional unless the exponent is 15 or more or below -5 ("100", "98.5").
std::string FormatGeneralFloat(float value, char decimalSeparator = '.');
// Optional blanks, sign, digits with one decimal separator, optional exponent.
bool ParseFloatText(std::string_view text, char decimalSeparator, float* value);

}  // namespace melodeck
