// The pure geometry and decisions of skin windows: drag and sizing zones,
// keeping windows on screen, saved values, docking, auto-hide and the desktop
// bar's edge and rectangle. The Win32 window object reads the cursor, the
// screen and the shell's answers and hands them in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "skin/skin_types.h"

namespace melodeck::skin {

inline constexpr int kSizingZone = 16;

enum class DragOperation : int {
  None = 0,
  SizeTopLeft = 1,
  SizeTopRight = 2,
  SizeBottomRight = 3,
  SizeBottomLeft = 4,
  Move = 5,
};

// The zone of the window the cursor (screen coordinates) is in.
DragOperation DragZone(Point cursor, const Rect& window);

// The operation a left button down starts: None when the window may neither
// move nor size, is a bar or full screen, or may not do what the zone asks.
DragOperation StartDrag(Point cursor, const Rect& window, bool can_move, bool can_size, WindowMode mode);

enum class SizingCursor { Arrow, NorthWestSouthEast, NorthEastSouthWest };
// The cursor shown while no operation runs.
SizingCursor CursorForZone(Point cursor, const Rect& window, bool can_size);

// The rectangle during a drag: start is the rectangle at the button down,
// anchor the cursor then. tile_cell is the picture's cell (a third of it) for
// TILE windows and 0 x 0 otherwise; sizing then moves in whole cells and the
// edges opposite the dragged corner stay put.
Rect DragRectangle(DragOperation operation, const Rect& start, Point anchor, Point cursor, Size tile_cell);

// At the end of sizing: width and height raised to the minimum size, and to
// at least one pixel so the window cannot vanish.
Rect FinishSizing(const Rect& rect, int minimum_width, int minimum_height);

// The fast-move and sizing outline: one pixel outside the window.
Rect OutlineRect(const Rect& window);

// At creation: a window whose left (top) edge is off screen starts at 0.
Rect KeepReachable(const Rect& window, Size screen);

// Saved width or height: taken when above 0 and not above the screen's.
bool AcceptSavedLength(int saved, int screen_length);

// The size of a sizeable window at creation: TILE windows round the size and
// the minimum size down to whole cells, then the size is raised to the minimum.
void SettleCreationSize(Rect& window, int& minimum_width, int& minimum_height, Size tile_cell);

// A saved mode outside 0..5 reads as normal.
WindowMode WindowModeFromSetting(int value);
// The mode written at destruction: the remembered one when there is one.
int ModeToSave(WindowMode mode, WindowMode remembered);

// Showing a hidden window re-enters the bar or full-screen mode it had when
// it was hidden or minimised; nullopt when there is none to re-enter.
std::optional<WindowMode> ModeToReenter(bool was_hidden, WindowMode remembered);
// Hiding or minimising leaves these modes first.
bool LeavesModeOnHide(WindowMode mode);
// Full-screen mode needs both FULLSCREEN values.
bool CanEnterFullScreen(int full_screen_width, int full_screen_height);

// The position a move message yields: from the message, or from the window
// rectangle when the message's coordinates exceed the screen; nullopt when it
// lies at or beyond the right or bottom screen edge.
std::optional<Point> AcceptMovePosition(Point message, Point window_position, Size screen);

// Follows the main window's position so docked windows move by the same
// offset. One per skin set.
class DockingTracker {
 public:
  // The offset since the last known position; nullopt for the first position
  // and when it did not change.
  std::optional<Point> MainWindowMoved(Point position);

 private:
  std::optional<Point> last_;
};

// A docked window's new rectangle: moved by the offset, same size.
Rect MoveDocked(const Rect& window, Point offset);

enum class AutoHideAction { None, Hide, Show };
struct AutoHideDecision {
  AutoHideAction action = AutoHideAction::None;
  Point position;  // the window's new left and top for Show
  friend bool operator==(const AutoHideDecision&, const AutoHideDecision&) = default;
};

// The 300 ms auto-hide tick. The previous cursor position is one value for the
// skin set, so one tracker serves every auto-hide window of the set.
class AutoHideTracker {
 public:
  AutoHideDecision Tick(Point cursor, const Rect& window, bool visible, bool dragging, bool popup_open,
                        Size screen);

 private:
  std::optional<Point> previous_;
};

// Desktop bar edges, numbered as the shell numbers them.
enum class BarEdge : int { Left = 0, Top = 1, Right = 2, Bottom = 3 };

// Taskbar in the upper half: the bar goes to the bottom; otherwise to the top.
BarEdge ChooseBarEdge(const Rect& taskbar, Size screen);
// The rectangle proposed to the shell for an edge.
Rect BarProposal(BarEdge edge, Size screen, int thickness);
// The shell's answer with the thickness restored on the side away from the edge.
Rect RestoreBarThickness(const Rect& answer, BarEdge edge, int thickness);
// With a vertical taskbar the bar is shortened on the taskbar's side by the
// taskbar's width minus 2 pixels.
Rect FitBarBesideTaskbar(const Rect& bar, const Rect& taskbar, Size screen);

// What a registered bar does on a shell notification (code and parameter as
// the shell sends them: 0 state change, 1 position changed, 2 a full-screen
// application opening (parameter not 0) or closing, 3 window arrangement).
enum class BarResponse { None, Replace, Bottom, Topmost };
BarResponse RespondToBarNotification(unsigned code, bool opening);

// The rectangle a window saves at destruction: in bar or full-screen mode it
// is the one the window had before the mode, not the mode's own.
Rect RectToSave(const Rect& current, WindowMode mode, const Rect& before_mode);

}  // namespace melodeck::skin
