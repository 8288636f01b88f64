// The stored layout of the Music Manager's two lists and the explorer's sort
// column, read back so that a damaged or foreign value gives the defaults
// instead of a broken list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace melodeck {

constexpr int kPlaylistViewColumns = 7;  // Title, Artist, Album, Genre, Time, Vol, Spd
constexpr int kSongListViewColumns = 5;  // without Vol and Spd
constexpr int kMaxStoredColumnWidth = 400;

struct ColumnLayout {
  std::vector<int> Order;   // the column shown at each position
  std::vector<int> Widths;  // 0: the column's design width
  bool operator==(const ColumnLayout&) const = default;
};

// The default: columns in their own order at their design widths.
ColumnLayout DefaultColumnLayout(int count);

// count order numbers then count widths, each signed 32-bit little-endian.
// A block of another size gives the default; an order that is not a
// permutation of 0...count-1 gives the default order (the widths stay).
// limitWidths: a width below 0 becomes 0, one above 399 becomes 400.
ColumnLayout DecodeColumnBlock(std::string_view block, int count, bool limitWidths);
std::string EncodeColumnBlock(const ColumnLayout& layout);

bool IsColumnPermutation(const std::vector<int>& order, int count);

// The explorer's stored sort column when it is one of 0...4 (Title ... Time), else fallback.
int ValidSortMode(int32_t stored, int fallback);

}  // namespace melodeck
