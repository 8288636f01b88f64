// Stored column layouts of any bytes: the layout read back is always a
// permutation with one width per column, and writes back to a block of the
// stored size.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "library/playlist_view_settings.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view block(reinterpret_cast<const char*>(data), size);
  for (int count : {melodeck::kPlaylistViewColumns, melodeck::kSongListViewColumns}) {
    for (bool limit : {true, false}) {
      melodeck::ColumnLayout layout = melodeck::DecodeColumnBlock(block, count, limit);
      Check(melodeck::IsColumnPermutation(layout.Order, count));
      Check(layout.Widths.size() == static_cast<size_t>(count));
      for (int width : layout.Widths) Check(!limit || (width >= 0 && width <= melodeck::kMaxStoredColumnWidth));
      Check(melodeck::EncodeColumnBlock(layout).size() == static_cast<size_t>(count) * 8);
    }
  }
  int32_t mode = 0;
  for (size_t i = 0; i < size && i < 4; ++i) mode |= static_cast<int32_t>(data[i]) << (8 * i);
  int sort = melodeck::ValidSortMode(mode, 0);
  Check(sort >= 0 && sort <= 4);
  return 0;
}
