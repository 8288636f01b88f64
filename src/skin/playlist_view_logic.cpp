/*
 * Answers the playlist view's layout, scrolling and mouse questions with plain functions over
 * numbers, plus one small class that keeps the mouse state. The scroll functions take the current
 * first shown row and return the next one, so the caller stores the position and passes it back.
 * Sums that could leave the int range are made in long long or with the saturating helpers.
 * PlaylistSelection turns presses and drags into Select and Deselect calls on the PlaylistRows it
 * is handed.
 */
#include "skin/playlist_view_logic.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace melodeck::skin {

namespace {

bool InList(int row, int count) { return row >= 0 && row < count; }

// Calls visit for every row from a to b (either order) that lies in the list.
template <typename Visit>
void ForRange(int a, int b, int count, Visit visit) {
  // Both ends are cut to the list: from 7 to -2 with 5 entries visits 0 to 4. With no entries high
  // is -1 and nothing is visited.
  const int low = std::max(0, std::min(a, b));
  const int high = std::min(count - 1, std::max(a, b));
  for (int i = low; i <= high; ++i) visit(i);
}

}  // namespace

int PlaylistRowHeight(int scripted_row_height, int font_size) {
  // Widened before adding, so a huge font size cannot overflow. A negative scripted height is
  // taken here and ends up as 1.
  const long long height = scripted_row_height != 0 ? scripted_row_height : static_cast<long long>(font_size) + 2;
  return std::max(1, SaturateToInt(height));
}

int RowsPerPage(int height, int row_height) { return std::max(1, height / std::max(1, row_height)); }

int RowAtY(int y, int row_height, int first_shown) {
  // Division rounds toward zero: with rows of 16, y = -5 still gives first_shown and y = -16 the
  // row before it.
  return AddSaturated(y / std::max(1, row_height), first_shown);
}

std::string PlaylistEntryText(std::string_view title, std::string_view artist, std::string_view file_name) {
  if (title.empty()) return std::string(file_name);
  if (artist.empty()) return std::string(title);
  return std::string(title) + " - " + std::string(artist);
}

std::string PlaylistRowText(int index, std::string_view entry_text) {
  return std::to_string(static_cast<long long>(index) + 1) + ". " + std::string(entry_text);
}

std::string PlaylistLengthText(float seconds) {
  // This must come before the cast, because converting NaN to an integer is undefined.
  if (!(seconds > 0) || std::isnan(seconds)) return "--:--";
  // A broken header can claim any length; past ten thousand hours it reads as that.
  const long long whole = static_cast<long long>(std::min(static_cast<double>(seconds), 36000000.0));
  // 125.9 seconds become 125 whole ones, 2 minutes and 5 seconds, shown as 2:05.
  const long long secs = whole % 60;
  std::string text = std::to_string(whole / 60);
  text += ':';
  text += static_cast<char>('0' + secs / 10);
  text += static_cast<char>('0' + secs % 10);
  return text;
}

PlaylistRowColumns PlaylistRowLayout(int view_width, int length_text_width) {
  PlaylistRowColumns columns;
  columns.title_left = kPlaylistRowMargin;
  // A view of 200 with a length text of 30 gives the length 168 to 198 and the title 2 to 162. The
  // outer max calls keep every edge at or right of the left margin.
  columns.length_right = std::max(kPlaylistRowMargin, view_width - kPlaylistRowMargin);
  columns.length_left = std::max(kPlaylistRowMargin, columns.length_right - std::max(0, length_text_width));
  columns.title_right = std::max(columns.title_left, columns.length_left - kPlaylistLengthGap);
  return columns;
}

Colour SelectedBackground(Colour selected, Colour brush) {
  if (selected != 0) return selected;
  const int r = RedOf(brush), g = GreenOf(brush), b = BlueOf(brush);
  // Bright brushes get darker and dark ones lighter, so the selection stands out: 200 in each
  // channel gives 33 * 5 = 165, and 60 gives 10 * 7 = 70.
  const int factor = r + g + b >= 384 ? 5 : 7;
  return MakeColour(r / 6 * factor % 256, g / 6 * factor % 256, b / 6 * factor % 256);
}

int LimitFirstShownRow(int first_shown, int entry_count) {
  // The max comes last because an empty list makes the upper limit -1.
  return std::max(0, std::min(first_shown, entry_count - 1));
}

int PageDownFirstRow(int first_shown, int entry_count, int rows) {
  // A page may end up partly filled: with 50 entries and 20 rows the steps are 0, 20, 40, and then
  // it stays.
  const long long next = static_cast<long long>(first_shown) + rows;
  return next < entry_count ? static_cast<int>(next) : first_shown;
}

int PageUpFirstRow(int first_shown, int rows) {
  if (first_shown <= 0) return first_shown;
  return std::max(0, SubtractSaturated(first_shown, rows));
}

int RowDownFirstRow(int first_shown, int entry_count, int rows) {
  // Stops once the last entry is on the bottom row: 50 entries in 20 rows stop at 30.
  return static_cast<long long>(first_shown) < static_cast<long long>(entry_count) - rows ? first_shown + 1
                                                                                            : first_shown;
}

int RowUpFirstRow(int first_shown) { return first_shown > 0 ? first_shown - 1 : first_shown; }

int FirstRowAfterWheel(int first_shown, int notches, int entry_count, int rows) {
  constexpr long long kRowsPerNotch = 3;
  const long long wanted = static_cast<long long>(first_shown) - kRowsPerNotch * notches;
  // Wheel up, or no movement at all, ends here and stops at row 0.
  if (wanted <= first_shown) return static_cast<int>(std::max(0LL, std::min<long long>(wanted, first_shown)));
  // Down as far as row-down goes, and never up.
  const long long last = std::max<long long>(first_shown, static_cast<long long>(entry_count) - rows);
  return static_cast<int>(std::min(wanted, last));
}

int FirstRowAfterPageMove(int first_shown, int moved) { return std::max(0, AddSaturated(first_shown, moved)); }

int FirstRowAfterMoveDown(int first_shown, int entry_count, int rows, int last_selected) {
  // With first_shown 10 and 20 rows the last visible row is 29. A selection at 30 lies below it,
  // so the view follows by one row.
  if (static_cast<long long>(last_selected) - first_shown > rows - 1) {
    return RowDownFirstRow(first_shown, entry_count, rows);
  }
  if (last_selected < first_shown || static_cast<long long>(last_selected) >= static_cast<long long>(first_shown) + rows - 1) {
    // Puts the selected row on the bottom line: 29 keeps the view at 10, while a selection above
    // the view at 5 gives 0.
    return std::max(0, SaturateToInt(static_cast<long long>(last_selected) - rows + 1));
  }
  return first_shown;
}

int FirstRowAfterMoveUp(int first_shown, int rows, int first_selected) {
  if (first_selected < first_shown) return RowUpFirstRow(first_shown);
  // A selection below the view is jumped to and becomes the top row.
  if (static_cast<long long>(first_selected) >= static_cast<long long>(first_shown) + rows) return first_selected;
  return first_shown;
}

float PlaylistSliderValue(int first_shown, int entry_count, int rows) {
  if (entry_count <= 0) return 0.0f;
  if (rows < entry_count) {
    // The scale ends where row-down stops: 50 entries, 20 rows and first row 15 give 15 / 30, a
    // value of 50.
    return static_cast<float>(static_cast<double>(first_shown) / (static_cast<double>(entry_count) - rows) * 100.0);
  }
  return static_cast<float>(static_cast<double>(first_shown) / entry_count * 100.0);
}

DragScroll DragScrollAt(int y, int row_height, int rows) {
  if (y < 0) return DragScroll::Up;
  // With 20 rows of 16, y = 319 is still row 19 and 320 scrolls, even if part of another row shows
  // there.
  if (y / std::max(1, row_height) > rows - 1) return DragScroll::Down;
  return DragScroll::None;
}

int DragScrollStep(DragScroll direction, int first_shown, int entry_count, int rows) {
  switch (direction) {
    case DragScroll::Up: return RowUpFirstRow(first_shown);
    case DragScroll::Down: return RowDownFirstRow(first_shown, entry_count, rows);
    case DragScroll::None: break;
  }
  return first_shown;
}

void PlaylistSelection::Press(PlaylistRows& rows, int row, bool shift, bool control) {
  const int count = rows.EntryCount();
  anchor_ = row;
  drag_last_ = row;  // every drag starts at its own press
  // Shift extends only from a last clicked row that is still in the list and selected; otherwise
  // the press counts as one without Shift. last_clicked_ stays put, so repeated Shift presses all
  // measure from the same row.
  if (shift && InList(last_clicked_, count) && rows.IsSelected(last_clicked_)) {
    rows.DeselectAll();
    ForRange(anchor_, last_clicked_, count, [&rows](int i) { rows.Select(i); });
    return;
  }
  // Clearing comes before the IsSelected test, so a press without Ctrl selects its row, and only
  // Ctrl can toggle one off. A press outside the list without Ctrl just clears.
  if (!control) rows.DeselectAll();
  if (!InList(row, count)) return;
  if (rows.IsSelected(row)) {
    rows.Deselect(row);
  } else {
    rows.Select(row);
    last_clicked_ = row;
  }
}

void PlaylistSelection::DragTo(PlaylistRows& rows, int row, bool control) {
  const int count = rows.EntryCount();
  // The old range is released before the new one is selected, or their common rows would be lost.
  // From anchor 3, going to 7 and back to 5 releases 3 to 7 and then selects 3 to 5. With Ctrl,
  // rows once passed over stay selected.
  if (!control) ForRange(anchor_, drag_last_, count, [&rows](int i) { rows.Deselect(i); });
  drag_last_ = row;
  ForRange(anchor_, drag_last_, count, [&rows](int i) { rows.Select(i); });
}

bool PlaylistSelection::PressRight(PlaylistRows& rows, int row) {
  // A row that is already selected keeps the whole selection as it is.
  if (!InList(row, rows.EntryCount()) || rows.IsSelected(row)) return false;
  rows.DeselectAll();
  rows.Select(row);
  return true;
}

}  // namespace melodeck::skin
