// Geometry of skin object painting and layout on plain rectangles: which
// piece of a picture goes where for every draw type, how children follow a
// resized parent, and where a popup window opens. The Win32 objects turn the
// pieces into block transfers.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "skin/skin_types.h"

namespace melodeck::skin {

// One whole piece of a picture copied to the object: source (src_x, src_y),
// size width x height, destination (dst_x, dst_y).
struct Blit {
  int src_x = 0;
  int src_y = 0;
  int width = 0;
  int height = 0;
  int dst_x = 0;
  int dst_y = 0;
  friend bool operator==(const Blit&, const Blit&) = default;
};

using BlitVisitor = std::function<void(const Blit&)>;

// Every function below produces the pieces in drawing order (a later piece
// overwrites an earlier one) and only those that meet `clip`, the part of the
// object that needs drawing in object coordinates, so huge object sizes cost
// no more than their visible part. A missing picture, or a cell, step or
// middle part of 0 pixels, produces nothing.

// BITMAP: the picture at (0, 0) at its own size.
void BitmapBlits(Size picture, const Rect& clip, const BlitVisitor& visit);
// PATTERN: the picture repeated from (0, 0) until area is covered.
void PatternBlits(Size picture, Size area, const Rect& clip, const BlitVisitor& visit);
// TILE and FREETILE: the nine-part stretch with cells of a third of the picture.
void NinePartBlits(Size picture, Size area, const Rect& clip, const BlitVisitor& visit);
// HBAR: fixed left part, repeated middle, fixed right part; repeat_start and
// repeat_length of 0 mean a third of the picture's width. Parts that do not
// fit the picture (negative or longer than the picture) produce nothing;
// pieces are never taller than the picture.
void HBarBlits(Size picture, Size area, int repeat_start, int repeat_length, const Rect& clip,
               const BlitVisitor& visit);
// VBAR: the same down the picture's height.
void VBarBlits(Size picture, Size area, int repeat_start, int repeat_length, const Rect& clip,
               const BlitVisitor& visit);
// Background of a rectangle slider: three cells of a third of the picture
// across (vertical = false) or down (vertical = true).
void ThreeCellBlits(Size picture, Size area, bool vertical, const Rect& clip, const BlitVisitor& visit);

// CutParentBackground: the piece of the parent's picture under a child at
// `child` (relative to the parent), cut to the picture; nothing when the
// child lies outside it.
std::optional<Blit> ParentBackgroundPiece(const Rect& child, Size parent_picture);

// LABEL: the brush colour fills the box unless it is 0; then the colour of
// the current state slot does.
Colour LabelFillColour(Colour brush, Colour state_colour);

// All pieces of one of the above, for callers that want a list.
std::vector<Blit> CollectBlits(const std::function<void(const BlitVisitor&)>& producer);

// A child's rectangle after its parent changed size by (dx, dy).
Rect AnchorChild(const Rect& child, Anchoring anchoring, int dx, int dy);

// The point a popup menu opens at: 6 pixels below the cursor.
Point PopupMenuPoint(Point cursor);

// Where a named popup window opens: the quadrant of the cursor decides which
// corner of the window goes to it (kept on a centre line), then the window is
// kept inside the screen; a window larger than the screen keeps its top-left
// corner on it.
Point PlacePopupWindow(Point cursor, Size screen, const Rect& window);

}  // namespace melodeck::skin
