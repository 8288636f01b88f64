/*
 * Turns cursor positions, window rectangles and screen sizes into a skin window's next rectangle,
 * mode or action. StartDrag picks an operation through DragZone, DragRectangle then works from the
 * rectangle and cursor at the button down, and FinishSizing applies the minimum size that
 * DragRectangle leaves out. For a bar, the chosen edge shapes the proposal and later tells
 * RestoreBarThickness which side of the answer to hold. Only DockingTracker and AutoHideTracker
 * keep state between calls; the other functions depend on their arguments alone.
 */
#include "skin/window_geometry.h"

#include <algorithm>

namespace melodeck::skin {

namespace {
using Wide = long long;
}  // namespace

// Distances are taken in Wide so that extreme coordinates cannot overflow. There is no lower
// bound, so a cursor left of or above the window still counts as near that edge. In a window too
// small for separate corners the first match wins, top left before the others. For left 0 and
// width 100, x = 15 is in the left zone and x = 85 (rx = 15) in the right one, but x = 84 is in
// neither.
DragOperation DragZone(Point cursor, const Rect& w) {
  const Wide dx = Wide{cursor.x} - w.left;
  const Wide dy = Wide{cursor.y} - w.top;
  const Wide rx = Wide{w.left} + w.width - cursor.x;
  const Wide by = Wide{w.top} + w.height - cursor.y;
  if (dx < kSizingZone && dy < kSizingZone) return DragOperation::SizeTopLeft;
  if (rx < kSizingZone && dy < kSizingZone) return DragOperation::SizeTopRight;
  if (rx < kSizingZone && by < kSizingZone) return DragOperation::SizeBottomRight;
  if (dx < kSizingZone && by < kSizingZone) return DragOperation::SizeBottomLeft;
  return DragOperation::Move;
}

DragOperation StartDrag(Point cursor, const Rect& window, bool can_move, bool can_size, WindowMode mode) {
  if (!can_move && !can_size) return DragOperation::None;
  if (mode == WindowMode::Bar || mode == WindowMode::FullScreen) return DragOperation::None;
  const DragOperation zone = DragZone(cursor, window);
  // A corner never falls back to moving: a window that can move but not size yields None there.
  if (zone == DragOperation::Move) return can_move ? zone : DragOperation::None;
  return can_size ? zone : DragOperation::None;
}

SizingCursor CursorForZone(Point cursor, const Rect& window, bool can_size) {
  if (!can_size) return SizingCursor::Arrow;
  switch (DragZone(cursor, window)) {
    case DragOperation::SizeTopLeft:
    case DragOperation::SizeBottomRight:
      return SizingCursor::NorthWestSouthEast;
    case DragOperation::SizeTopRight:
    case DragOperation::SizeBottomLeft:
      return SizingCursor::NorthEastSouthWest;
    default:
      return SizingCursor::Arrow;
  }
}

// Works from the start rectangle and the total cursor travel, not from the previous step, so
// rounding to cells does not accumulate over a drag. The size may reach zero or below here;
// FinishSizing raises it.
Rect DragRectangle(DragOperation op, const Rect& s, Point anchor, Point cursor, Size tile_cell) {
  const Wide mx = Wide{cursor.x} - anchor.x;
  const Wide my = Wide{cursor.y} - anchor.y;
  Wide width = s.width;
  Wide height = s.height;
  bool moves_left = false;
  bool moves_top = false;
  switch (op) {
    case DragOperation::None:
      return s;
    case DragOperation::Move:
      return Rect{SaturateToInt(s.left + mx), SaturateToInt(s.top + my), s.width, s.height};
    case DragOperation::SizeTopLeft:
      width -= mx;
      height -= my;
      moves_left = moves_top = true;
      break;
    case DragOperation::SizeTopRight:
      width += mx;
      height -= my;
      moves_top = true;
      break;
    case DragOperation::SizeBottomRight:
      width += mx;
      height += my;
      break;
    case DragOperation::SizeBottomLeft:
      width -= mx;
      height += my;
      moves_left = true;
      break;
  }
  Rect r = s;
  r.width = SaturateToInt(width);
  r.height = SaturateToInt(height);
  // Rounds to whole cells before the left and top are derived below. With left 100, width 90, cell
  // 30 and the left corner dragged 10 to the right, width goes 80, then 60, and left becomes 130,
  // keeping the right edge at 190.
  if (tile_cell.width > 0) r.width = r.width / tile_cell.width * tile_cell.width;
  if (tile_cell.height > 0) r.height = r.height / tile_cell.height * tile_cell.height;
  // The dragged edge follows the (rounded) size so the opposite edge stays.
  if (moves_left) r.left = SaturateToInt(Wide{s.left} + s.width - r.width);
  if (moves_top) r.top = SaturateToInt(Wide{s.top} + s.height - r.height);
  return r;
}

// Left and top are kept, so a rectangle raised to the minimum grows to the right and down.
Rect FinishSizing(const Rect& rect, int minimum_width, int minimum_height) {
  Rect r = rect;
  r.width = std::max({r.width, minimum_width, 1});
  r.height = std::max({r.height, minimum_height, 1});
  return r;
}

Rect OutlineRect(const Rect& w) {
  return Rect{SubtractSaturated(w.left, 1), SubtractSaturated(w.top, 1), AddSaturated(w.width, 2),
              AddSaturated(w.height, 2)};
}

// Tests the whole span, not just the left or top edge: left -50 with width 200 stays, while left
// -300 with width 200 ends at -100 and is reset to 0. The axes are handled separately.
Rect KeepReachable(const Rect& window, Size screen) {
  Rect r = window;
  if (Wide{r.left} + r.width < 0 || r.left > screen.width) r.left = 0;
  if (Wide{r.top} + r.height < 0 || r.top > screen.height) r.top = 0;
  return r;
}

bool AcceptSavedLength(int saved, int screen_length) { return saved > 0 && saved <= screen_length; }

// Also rewrites the caller's minimums. Both values are rounded before the maximum is taken, so the
// result is still whole cells: cell 30, width 50 and minimum 100 become 30 and 90, giving 90.
void SettleCreationSize(Rect& window, int& minimum_width, int& minimum_height, Size tile_cell) {
  if (tile_cell.width > 0) {
    window.width = window.width / tile_cell.width * tile_cell.width;
    minimum_width = minimum_width / tile_cell.width * tile_cell.width;
  }
  if (tile_cell.height > 0) {
    window.height = window.height / tile_cell.height * tile_cell.height;
    minimum_height = minimum_height / tile_cell.height * tile_cell.height;
  }
  window.width = std::max(window.width, minimum_width);
  window.height = std::max(window.height, minimum_height);
}

// The range check must come before the cast, as the setting can hold any int.
WindowMode WindowModeFromSetting(int value) {
  return value >= 0 && value <= 5 ? static_cast<WindowMode>(value) : WindowMode::Normal;
}

// Normal in remembered stands for "nothing remembered".
int ModeToSave(WindowMode mode, WindowMode remembered) {
  return static_cast<int>(remembered != WindowMode::Normal ? remembered : mode);
}

std::optional<WindowMode> ModeToReenter(bool was_hidden, WindowMode remembered) {
  if (was_hidden && (remembered == WindowMode::Bar || remembered == WindowMode::FullScreen)) return remembered;
  return std::nullopt;
}

bool LeavesModeOnHide(WindowMode mode) { return mode == WindowMode::Bar || mode == WindowMode::FullScreen; }

bool CanEnterFullScreen(int full_screen_width, int full_screen_height) {
  return full_screen_width > 0 && full_screen_height > 0;
}

// The fallback is per message, not per axis: one coordinate beyond the screen replaces both. A
// coordinate equal to the screen size does not trigger it and is rejected by the second test.
std::optional<Point> AcceptMovePosition(Point message, Point window_position, Size screen) {
  Point p = message;
  if (message.x > screen.width || message.y > screen.height) p = window_position;
  if (p.x >= screen.width || p.y >= screen.height) return std::nullopt;
  return p;
}

// The new position is stored before any return, so the first call sets the baseline. Positions
// (10, 10) then (15, 8) yield the offset (5, -2).
std::optional<Point> DockingTracker::MainWindowMoved(Point position) {
  const std::optional<Point> last = last_;
  last_ = position;
  if (!last || *last == position) return std::nullopt;
  return Point{SubtractSaturated(position.x, last->x), SubtractSaturated(position.y, last->y)};
}

Rect MoveDocked(const Rect& window, Point offset) {
  return Rect{AddSaturated(window.left, offset.x), AddSaturated(window.top, offset.y), window.width, window.height};
}

// Acts only when two successive ticks agree: the cursor outside a visible window hides it, the
// cursor resting on one screen corner pixel shows a hidden one. previous_ is replaced on every
// call, even when nothing is decided.
AutoHideDecision AutoHideTracker::Tick(Point cursor, const Rect& window, bool visible, bool dragging,
                                       bool popup_open, Size screen) {
  const std::optional<Point> previous = previous_;
  previous_ = cursor;
  AutoHideDecision decision;
  if (visible) {
    if (window.Contains(cursor)) return decision;
    const bool was_outside = previous && !window.Contains(*previous);
    if (was_outside && !dragging && !popup_open) decision.action = AutoHideAction::Hide;
    return decision;
  }
  if (!previous || *previous != cursor) return decision;
  const int right = SubtractSaturated(screen.width, 1);
  const int bottom = SubtractSaturated(screen.height, 1);
  const bool at_left = cursor.x == 0;
  const bool at_right = cursor.x == right;
  const bool at_top = cursor.y == 0;
  const bool at_bottom = cursor.y == bottom;
  if (!(at_left || at_right) || !(at_top || at_bottom)) return decision;
  decision.action = AutoHideAction::Show;
  // Places the window in the cursor's corner: on a 1920 x 1080 screen, a 300 x 200 window called
  // from (1919, 1079) goes to (1620, 880).
  decision.position.x = at_left ? 0 : SubtractSaturated(screen.width, window.width);
  decision.position.y = at_top ? 0 : SubtractSaturated(screen.height, window.height);
  return decision;
}

// A vertical taskbar starting at top 0 also counts as upper half, so the bar goes to the bottom.
BarEdge ChooseBarEdge(const Rect& taskbar, Size screen) {
  return taskbar.top < screen.height / 2 ? BarEdge::Bottom : BarEdge::Top;
}

Rect BarProposal(BarEdge edge, Size screen, int thickness) {
  switch (edge) {
    case BarEdge::Left:
      return Rect{0, 0, thickness, screen.height};
    case BarEdge::Top:
      return Rect{0, 0, screen.width, thickness};
    case BarEdge::Right:
      return Rect{SubtractSaturated(screen.width, thickness), 0, thickness, screen.height};
    case BarEdge::Bottom:
      return Rect{0, SubtractSaturated(screen.height, thickness), screen.width, thickness};
  }
  return Rect{};
}

// The side on the screen edge is the fixed one. For Right, an answer with left 1800 and width 120
// at thickness 80 gives left 1840, so the right edge stays at 1920.
Rect RestoreBarThickness(const Rect& answer, BarEdge edge, int thickness) {
  Rect r = answer;
  switch (edge) {
    case BarEdge::Left:
    case BarEdge::Top:
      if (edge == BarEdge::Left) r.width = thickness;
      else r.height = thickness;
      break;
    case BarEdge::Right:
      r.left = SaturateToInt(Wide{answer.left} + answer.width - thickness);
      r.width = thickness;
      break;
    case BarEdge::Bottom:
      r.top = SaturateToInt(Wide{answer.top} + answer.height - thickness);
      r.height = thickness;
      break;
  }
  return r;
}

Rect FitBarBesideTaskbar(const Rect& bar, const Rect& taskbar, Size screen) {
  // Only a taskbar taller than wide shortens the bar; a square one counts as horizontal.
  if (taskbar.width >= taskbar.height) return bar;
  const int cut = SubtractSaturated(taskbar.width, 2);
  if (cut <= 0) return bar;
  Rect r = bar;
  r.width = SubtractSaturated(r.width, cut);
  // The taskbar's midpoint decides its side. A taskbar 62 wide at left 0 cuts 60: a 1920 bar
  // becomes 1860 wide and starts at 60. On the right, only the width shrinks.
  const bool taskbar_on_left = Wide{taskbar.left} + taskbar.width / 2 < screen.width / 2;
  if (taskbar_on_left) r.left = AddSaturated(r.left, cut);
  return r;
}

// The opening flag matters for code 2 alone; code 0 and unknown codes ask for nothing.
BarResponse RespondToBarNotification(unsigned code, bool opening) {
  switch (code) {
    case 1:
      return BarResponse::Replace;
    case 2:
      return opening ? BarResponse::Bottom : BarResponse::Topmost;
    case 3:
      return BarResponse::Topmost;
    default:
      return BarResponse::None;
  }
}

Rect RectToSave(const Rect& current, WindowMode mode, const Rect& before_mode) {
  return mode == WindowMode::Bar || mode == WindowMode::FullScreen ? before_mode : current;
}

}  // namespace melodeck::skin
