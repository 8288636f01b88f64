/*
 * Each function here works out an answer from plain arguments and returns it, with no state kept
 * between calls. One decides which menu entries are enabled, and a pair turns a list's column
 * layout into a byte block and back. The rest check typed numbers, build status and folder
 * strings, collect chosen rows and look for a caption's access key. Input that doesn't fit leads
 * to a default or an empty result, not an exception.
 */
#include "library/music_manager_logic.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace melodeck {

// On the explorer page with 2 of 5 rows chosen and no skin involved, Play, Edit, SelectAll,
// ToPlaylist and Delete come on, while the removing entries and Volume stay off.
ItemMenuState ItemMenuFor(ManagerPage page, bool fromSkin, int selectedRows, int count) {
  const bool playlistActs = fromSkin || page == ManagerPage::kPlaylist;
  const bool chosen = selectedRows > 0;
  ItemMenuState state;
  state.Play = chosen;
  state.Edit = chosen;
  state.SelectAll = count > 0;
  state.SortBy = true;
  state.RemoveSelected = playlistActs && chosen;
  state.RemoveDeadLinks = playlistActs && count > 0;
  state.ToPlaylist = !playlistActs && page == ManagerPage::kExplorer && chosen;
  state.Delete = !playlistActs && page == ManagerPage::kExplorer && chosen;
  // Opened from a skin, the menu never offers Volume or Speed, even with rows chosen.
  state.Volume = playlistActs && !fromSkin && chosen;
  state.Speed = state.Volume;
  return state;
}

ColumnLayout DecodeColumnLayout(const std::vector<uint8_t>& block, int columns, bool limitWidths) {
  ColumnLayout layout;
  for (int i = 0; i < columns; ++i) layout.Order.push_back(i);
  layout.Widths.assign(static_cast<size_t>(columns), 0);
  // This check also keeps number() inside the block: its highest index is 2 * columns - 1, which
  // ends at byte 8 * columns - 1.
  if (block.size() != static_cast<size_t>(columns) * 8) return layout;
  auto number = [&](int index) {
    const size_t at = static_cast<size_t>(index) * 4;
    // Each byte is widened to unsigned before the shift, so a high top byte can't overflow a
    // signed int. Bytes 2C 01 00 00 give 300.
    return static_cast<int32_t>(static_cast<uint32_t>(block[at]) | static_cast<uint32_t>(block[at + 1]) << 8 |
                                static_cast<uint32_t>(block[at + 2]) << 16 |
                                static_cast<uint32_t>(block[at + 3]) << 24);
  };
  std::vector<int> order;
  for (int i = 0; i < columns; ++i) order.push_back(number(i));
  std::vector<int> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  bool permutation = true;
  // Sorted, a permutation reads 0, 1, 2 and so on: {2, 0, 1} passes, while {0, 0, 2} fails at i =
  // 1. A bad order doesn't discard the widths.
  for (int i = 0; i < columns; ++i) permutation = permutation && sorted[static_cast<size_t>(i)] == i;
  if (permutation) layout.Order = order;
  for (int i = 0; i < columns; ++i) {
    int width = number(columns + i);
    if (limitWidths) width = std::clamp(width, 0, 400);
    // Negative widths would make the column unreachable.
    layout.Widths[static_cast<size_t>(i)] = std::max(width, 0);
  }
  return layout;
}

// Decoding accepts the result only when Order and Widths each hold one number per column.
std::vector<uint8_t> EncodeColumnLayout(const ColumnLayout& layout) {
  std::vector<uint8_t> block;
  auto put = [&](int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) block.push_back(static_cast<uint8_t>(bits >> shift));
  };
  for (int column : layout.Order) put(column);
  for (int width : layout.Widths) put(width);
  return block;
}

namespace {

// A whole number with optional blanks around it and a sign; nothing else.
std::optional<int> WholeNumber(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t");
  const size_t end = text.find_last_not_of(" \t");
  if (begin == std::string::npos) return std::nullopt;
  const std::string digits = text.substr(begin, end - begin + 1);
  size_t i = (digits[0] == '+' || digits[0] == '-') ? 1 : 0;
  // A lone sign has no digits and is refused.
  if (i == digits.size()) return std::nullopt;
  for (size_t k = i; k < digits.size(); ++k) {
    if (digits[k] < '0' || digits[k] > '9') return std::nullopt;
  }
  // strtol sets errno on overflow but doesn't clear it on success, so an old ERANGE would
  // otherwise reject a good number.
  errno = 0;
  const long value = std::strtol(digits.c_str(), nullptr, 10);
  // ERANGE covers platforms where long has 32 bits, the comparisons those where it is wider.
  if (errno == ERANGE || value > 2147483647L || value < -2147483647L - 1) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

PanelInput ReadPanelInput(const std::string& volume, const std::string& speed) {
  PanelInput input;
  for (int field = 0; field < 2; ++field) {
    const std::string& text = field == 0 ? volume : speed;
    if (text.empty()) continue;
    const std::optional<int> value = WholeNumber(text);
    if (!value) {
      // Nothing more is applied after a field that does not convert.
      input.BadText = text;
      return input;
    }
    // An out-of-range number is ignored without setting BadText: volume "5" stays unset and speed
    // is still read.
    if (*value < kPanelMinimum || *value > kPanelMaximum) continue;
    (field == 0 ? input.Volume : input.Speed) = *value;
  }
  return input;
}

std::string ExplorerSongCountText(int count) { return "Song : " + std::to_string(count); }

std::string ExplorerFolderText(const std::string& folder, int notListed) {
  if (notListed <= 0) return folder;
  return folder + " (" + std::to_string(notListed) + (notListed == 1 ? " song" : " songs") + " not listed)";
}

std::string WithTrailingBackslash(const std::string& folder) {
  if (folder.empty() || folder.back() == '\\') return folder;
  return folder + "\\";
}

std::string FolderOfPath(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return {};
  std::string folder = path.substr(0, slash);
  // "C:\a.mp3" is cut to "C:", which would mean the drive's current folder, so the backslash goes
  // back on.
  if (folder.size() == 2 && folder[1] == ':') folder += '\\';
  return folder;
}

std::vector<int> SelectedRows(const Playlist& list) {
  std::vector<int> rows;
  for (int row = 0; row < list.Count(); ++row) {
    if (list.IsSelected(row)) rows.push_back(row);
  }
  return rows;
}

bool HasAccessKey(std::string_view caption, char key, const LeadByteRule& rule) {
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  for (size_t i = 0; i < caption.size();) {
    // Stepping by whole characters keeps a second byte that equals '&' from being taken for a
    // marker.
    const size_t length = CharacterLength(caption, i, rule);
    if (caption[i] != '&' || i + 1 >= caption.size()) {
      i += length;
      continue;
    }
    // In "A&&B &C" the pair is passed over and C is the key. The first single "&" decides, and
    // later ones aren't looked at.
    if (caption[i + 1] == '&') {
      i += 2;
      continue;
    }
    // A double-byte character cannot be typed as one key.
    return CharacterLength(caption, i + 1, rule) == 1 && upper(caption[i + 1]) == upper(key);
  }
  return false;
}

}  // namespace melodeck
