/*
 * Converts between a stored byte block and a column layout, and vets a stored sort column.
 * Decoding starts from the default layout and overwrites it piece by piece, so a part that fails
 * its check leaves the default behind. Encoding appends the order and then the widths, the
 * sequence decoding expects, and checks nothing itself.
 */
#include "library/playlist_view_settings.h"

#include <algorithm>

namespace melodeck {
namespace {

int32_t ReadLe32(std::string_view bytes, size_t at) {
  uint32_t v = 0;
  // Builds the value from the highest byte down, so 90 01 00 00 gives 400. The caller makes sure
  // that four bytes follow at.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
  return static_cast<int32_t>(v);
}

void AppendLe32(std::string& out, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

ColumnLayout DefaultColumnLayout(int count) {
  ColumnLayout layout;
  for (int i = 0; i < count; ++i) layout.Order.push_back(i);
  layout.Widths.assign(static_cast<size_t>(std::max(count, 0)), 0);
  return layout;
}

bool IsColumnPermutation(const std::vector<int>& order, int count) {
  // The right size, the range check and the ban on repeats together mean that no column is
  // missing: {0, 0, 2} fails at its second 0.
  if (static_cast<int>(order.size()) != count) return false;
  std::vector<bool> seen(static_cast<size_t>(count), false);
  for (int column : order) {
    if (column < 0 || column >= count || seen[static_cast<size_t>(column)]) return false;
    seen[static_cast<size_t>(column)] = true;
  }
  return true;
}

ColumnLayout DecodeColumnBlock(std::string_view block, int count, bool limitWidths) {
  ColumnLayout layout = DefaultColumnLayout(count);
  // Seven columns need exactly 56 bytes; the reads below rely on it.
  if (count <= 0 || block.size() != static_cast<size_t>(count) * 8) return layout;
  std::vector<int> order;
  for (int i = 0; i < count; ++i) order.push_back(ReadLe32(block, static_cast<size_t>(i) * 4));
  if (IsColumnPermutation(order, count)) layout.Order = order;
  for (int i = 0; i < count; ++i) {
    int width = ReadLe32(block, static_cast<size_t>(count + i) * 4);
    if (limitWidths) width = std::clamp(width, 0, kMaxStoredColumnWidth);
    layout.Widths[static_cast<size_t>(i)] = width;
  }
  return layout;
}

std::string EncodeColumnBlock(const ColumnLayout& layout) {
  std::string out;
  for (int column : layout.Order) AppendLe32(out, column);
  for (int width : layout.Widths) AppendLe32(out, width);
  return out;
}

int ValidSortMode(int32_t stored, int fallback) { return stored >= 0 && stored <= 4 ? stored : fallback; }

}  // namespace melodeck
