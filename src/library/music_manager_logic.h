// What the Music Manager window decides, kept apart from its controls: the item
// menu's enabled entries, the stored column layouts, the volume and speed
// panel's input, the editor's field widths and the explorer's status texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/lead_bytes.h"
#include "library/playlist.h"

namespace melodeck {

enum class ManagerPage : int { kPlaylist = 0, kExplorer = 1, kEditor = 2 };

struct ItemMenuState {
  bool Play = false;
  bool Edit = false;
  bool SelectAll = false;
  bool ToPlaylist = false;
  bool SortBy = true;
  bool RemoveSelected = false;
  bool RemoveDeadLinks = false;
  bool Delete = false;
  bool Volume = false;
  bool Speed = false;
};

// The item menu as it opens: from a skin it acts on the playlist whatever page
// is shown. Entries that act on the chosen rows are greyed while none is
// chosen; the list it acts on has selectedRows and count rows.
ItemMenuState ItemMenuFor(ManagerPage page, bool fromSkin, int selectedRows, int count);

// A list's stored column layout: the column shown at each position, then each
// column's width (0 keeps the design width).
struct ColumnLayout {
  std::vector<int> Order;
  std::vector<int> Widths;
};
// Decodes columns*2 little-endian 32-bit numbers. An order that is not a
// permutation of 0...columns-1, or a block of the wrong size, gives the design
// order; widths are held to 0...400 when limitWidths is set.
ColumnLayout DecodeColumnLayout(const std::vector<uint8_t>& block, int columns, bool limitWidths);
std::vector<uint8_t> EncodeColumnLayout(const ColumnLayout& layout);

// The volume and speed panel: each field that is not empty must hold a whole
// number; one between 10 and 300 is applied.
struct PanelInput {
  std::optional<int> Volume;
  std::optional<int> Speed;
  // The first field that did not convert ("" when both did).
  std::string BadText;
};
PanelInput ReadPanelInput(const std::string& volume, const std::string& speed);
constexpr int kPanelMinimum = 10;
constexpr int kPanelMaximum = 300;

// The editor's fields reach to the information panel's right edge less 4.
inline int EditorFieldWidth(int panelWidth, int fieldLeft) {
  const int width = panelWidth - fieldLeft - 4;
  return width > 0 ? width : 0;
}

// Explorer page status: "Song : n", and the folder with how many songs of it
// did not fit into the list.
std::string ExplorerSongCountText(int count);
std::string ExplorerFolderText(const std::string& folder, int notListed);

// A folder as the explorer keeps it: ending in a backslash.
std::string WithTrailingBackslash(const std::string& folder);
// The folder of a path, without its backslash except for a drive root ("C:\").
std::string FolderOfPath(const std::string& path);

// Whether a caption's access key (the character after a single "&"; "&&" is
// an ampersand) is key: ASCII letters without regard to case, other bytes
// exactly, and never the second byte of a double-byte character.
bool HasAccessKey(std::string_view caption, char key, const LeadByteRule& rule);

// Rows chosen in a list, in list order.
std::vector<int> SelectedRows(const Playlist& list);

}  // namespace melodeck
