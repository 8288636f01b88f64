// The decisions of the skin's playlist view: rows and their texts, the
// selected background, scrolling and moving rows, the mouse selection with
// Shift, Ctrl and drags, and the linked scroll slider's value. The entries and
// their selection live in the playlist model, reached through PlaylistRows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "skin/skin_types.h"

namespace melodeck::skin {

// Row height: ROW_HEIGHT, or the font size + 2 when it is 0; at least 1.
int PlaylistRowHeight(int scripted_row_height, int font_size);
// Whole rows in a view of that height; at least 1.
int RowsPerPage(int height, int row_height);
// The row under a client y (the point's signed 16-bit coordinate).
int RowAtY(int y, int row_height, int first_shown);

// An entry's text: the title, title " - " artist, or the file name without a title.
std::string PlaylistEntryText(std::string_view title, std::string_view artist, std::string_view file_name);
// A row's text: its number from 1, ". " and the entry's text.
std::string PlaylistRowText(int index, std::string_view entry_text);

// A row's song length as "m:ss" (minutes not padded, any number of them);
// "--:--" while the length is not known (zero, negative or not a number).
std::string PlaylistLengthText(float seconds);

// Where a row's two texts go across the view: the title from the left margin
// to a gap before the length, the length right-aligned at the right margin.
// A view too narrow for both keeps the length whole; the title box may then
// be empty (right == left).
struct PlaylistRowColumns {
  int title_left = 0;
  int title_right = 0;
  int length_left = 0;
  int length_right = 0;
  friend bool operator==(const PlaylistRowColumns&, const PlaylistRowColumns&) = default;
};
inline constexpr int kPlaylistRowMargin = 2;
inline constexpr int kPlaylistLengthGap = 6;
PlaylistRowColumns PlaylistRowLayout(int view_width, int length_text_width);

// COLOR_SELECTED, or when it is 0 a colour derived from the brush.
Colour SelectedBackground(Colour selected, Colour brush);

// The first shown row kept within the list (0 for an empty one).
int LimitFirstShownRow(int first_shown, int entry_count);

// Scrolling; each answers the new first shown row (unchanged when it may not move).
int PageDownFirstRow(int first_shown, int entry_count, int rows);
int PageUpFirstRow(int first_shown, int rows);
int RowDownFirstRow(int first_shown, int entry_count, int rows);
int RowUpFirstRow(int first_shown);
// The first shown row (or lyric line) after wheel notches: three rows a
// notch, up for positive notches, never past where row-down stops.
int FirstRowAfterWheel(int first_shown, int notches, int entry_count, int rows);
// After the selection moved by `moved` rows a page at a time.
int FirstRowAfterPageMove(int first_shown, int moved);
// After the selection moved one row down, with the last selected index.
int FirstRowAfterMoveDown(int first_shown, int entry_count, int rows, int last_selected);
// After the selection moved one row up, with the first selected index.
int FirstRowAfterMoveUp(int first_shown, int rows, int first_selected);

// The linked scroll slider's value for the first shown row. The row the
// slider asks for in turn is ScrollTopFromValue (slider_logic.h).
float PlaylistSliderValue(int first_shown, int entry_count, int rows);

// Dragging the selection past the view's edges scrolls one row per timer step.
enum class DragScroll { None, Up, Down };
DragScroll DragScrollAt(int y, int row_height, int rows);
// The first shown row after one step; unchanged at the ends (the timer stops).
int DragScrollStep(DragScroll direction, int first_shown, int entry_count, int rows);

// The playlist model as the view sees it.
class PlaylistRows {
 public:
  virtual int EntryCount() const = 0;
  virtual bool IsSelected(int index) const = 0;
  virtual void Select(int index) = 0;
  virtual void Deselect(int index) = 0;
  virtual void DeselectAll() = 0;

 protected:
  ~PlaylistRows() = default;
};

// The mouse selection: the drag's anchor and last row and the last clicked
// row, one set for the skin set. Rows outside the list select nothing and
// ranges are cut to the list.
class PlaylistSelection {
 public:
  // Left button down on `row`.
  void Press(PlaylistRows& rows, int row, bool shift, bool control);
  // A mouse move while selecting, over `row`.
  void DragTo(PlaylistRows& rows, int row, bool control);
  // Right button down: an unselected row becomes the only selection; true
  // when the selection changed.
  bool PressRight(PlaylistRows& rows, int row);

  int anchor() const { return anchor_; }
  int last_clicked() const { return last_clicked_; }

 private:
  int anchor_ = 0;
  int drag_last_ = 0;
  int last_clicked_ = -1;
};

}  // namespace melodeck::skin
