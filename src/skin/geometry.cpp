/*
 * Breaks each draw type into source-to-destination copies and hands them one by one to a visitor.
 * The tiling functions work out their cells, let Steps walk the repeated positions inside the
 * clip, and pass each piece to Emit, which filters it. Fixed ends and corners are emitted after
 * the repeated middle, because the last middle piece may overrun its limit and has to be painted
 * over. Sums are made in 64 bits and narrowed only at the end, so extreme int sizes do not wrap.
 * The remaining functions place children and popups.
 */
#include "skin/geometry.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace melodeck::skin {

namespace {

using Wide = std::int64_t;

// Edges are half-open: a piece covering 0 to 10 does not meet a clip that starts at 10.
bool Meets(Wide x, Wide y, Wide w, Wide h, const Rect& clip) {
  return x < Wide{clip.left} + clip.width && x + w > clip.left && y < Wide{clip.top} + clip.height &&
         y + h > clip.top;
}

void Emit(Wide sx, Wide sy, Wide w, Wide h, Wide dx, Wide dy, const Rect& clip, const BlitVisitor& visit) {
  if (w <= 0 || h <= 0 || !Meets(dx, dy, w, h, clip)) return;
  // Only the destination can leave the int range, for instance W - c with a hugely negative area
  // width. Source offsets and sizes are parts of an int-sized picture.
  if (dx < INT_MIN || dx > INT_MAX || dy < INT_MIN || dy > INT_MAX) return;
  visit(Blit{static_cast<int>(sx), static_cast<int>(sy), static_cast<int>(w), static_cast<int>(h),
             static_cast<int>(dx), static_cast<int>(dy)});
}

// Calls on_step(pos) for pos = start, start + step, ... while pos < limit,
// skipping the steps whose piece [pos, pos + step) lies before lo, and
// stopping at hi, so the work is bounded by the clip.
template <typename F>
void Steps(Wide start, Wide step, Wide limit, Wide lo, Wide hi, F&& on_step) {
  if (step <= 0) return;
  Wide pos = start;
  // Jumps by whole steps so positions stay on the grid. With start 0, step 10 and lo 95 it lands
  // on 80; the loop then passes over 80 and first calls on_step at 90. Without the jump, a far-off
  // clip would cost one iteration per hidden step.
  if (lo - step > pos) pos += (lo - step - pos) / step * step;
  for (; pos < limit && pos < hi; pos += step) {
    if (pos + step > lo) on_step(pos);
  }
}

Wide ClipRight(const Rect& clip) { return Wide{clip.left} + clip.width; }
Wide ClipBottom(const Rect& clip) { return Wide{clip.top} + clip.height; }

}  // namespace

void BitmapBlits(Size picture, const Rect& clip, const BlitVisitor& visit) {
  Emit(0, 0, picture.width, picture.height, 0, 0, clip, visit);
}

void PatternBlits(Size picture, Size area, const Rect& clip, const BlitVisitor& visit) {
  const Wide w = picture.width;
  const Wide h = picture.height;
  if (w <= 0 || h <= 0) return;
  // Pieces are not cut at the area's edge: a picture 10 wide in an area 25 wide is placed at 0, 10
  // and 20, the last reaching to 30.
  Steps(0, h, area.height, clip.top, ClipBottom(clip), [&](Wide y) {
    Steps(0, w, area.width, clip.left, ClipRight(clip), [&](Wide x) { Emit(0, 0, w, h, x, y, clip, visit); });
  });
}

void NinePartBlits(Size picture, Size area, const Rect& clip, const BlitVisitor& visit) {
  // Division drops the remainder, so a picture 32 wide has cells of 10 and its last 2 columns are
  // never copied.
  const Wide c = picture.width / 3;
  const Wide d = picture.height / 3;
  const Wide W = area.width;
  const Wide H = area.height;
  if (c <= 0 || d <= 0 || W <= 0 || H <= 0) return;
  const Wide cl = clip.left, cr = ClipRight(clip), ct = clip.top, cb = ClipBottom(clip);
  // centre
  Steps(d, d, H - d, ct, cb, [&](Wide y) {
    // With W = 35 and c = 10 the centre goes to x = 10 and 20. The second piece runs to 30, over
    // the right edge that begins at 25, so the edges must be drawn afterwards.
    Steps(c, c, W - c, cl, cr, [&](Wide x) { Emit(c, d, c, d, x, y, clip, visit); });
  });
  // top and bottom edges
  Steps(c, c, W - c, cl, cr, [&](Wide x) {
    Emit(c, 0, c, d, x, 0, clip, visit);
    Emit(c, 2 * d, c, d, x, H - d, clip, visit);
  });
  // left and right edges
  Steps(d, d, H - d, ct, cb, [&](Wide y) {
    Emit(0, d, c, d, 0, y, clip, visit);
    Emit(2 * c, d, c, d, W - c, y, clip, visit);
  });
  // corners
  Emit(0, 0, c, d, 0, 0, clip, visit);
  // If W is below 2 * c the left and right corners overlap, and the right one wins because it
  // comes later.
  Emit(2 * c, 0, c, d, W - c, 0, clip, visit);
  Emit(0, 2 * d, c, d, 0, H - d, clip, visit);
  Emit(2 * c, 2 * d, c, d, W - c, H - d, clip, visit);
}

void HBarBlits(Size picture, Size area, int repeat_start, int repeat_length, const Rect& clip,
               const BlitVisitor& visit) {
  const Wide w = picture.width;
  const Wide s = repeat_start != 0 ? repeat_start : w / 3;
  const Wide r = repeat_length != 0 ? repeat_length : w / 3;
  // The end part takes what is left: a picture 32 wide with both settings 0 splits into 10, 10 and
  // 12.
  const Wide e = w - s - r;
  // Guards the values from outside: a negative start, a repeat that would not advance, or parts
  // that together exceed the picture. Past this point s, r and e add up to exactly w.
  if (s < 0 || r <= 0 || e < 0 || picture.height <= 0) return;
  const Wide W = area.width;
  const Wide h = std::min<Wide>(area.height, picture.height);
  Steps(s, r, W - e, clip.left, ClipRight(clip), [&](Wide x) { Emit(s, 0, r, h, x, 0, clip, visit); });
  Emit(0, 0, s, h, 0, 0, clip, visit);
  // Placed from the right, over any overrun of the middle. An e of 0 is legal, and Emit then drops
  // the piece.
  Emit(s + r, 0, e, h, W - e, 0, clip, visit);
}

void VBarBlits(Size picture, Size area, int repeat_start, int repeat_length, const Rect& clip,
               const BlitVisitor& visit) {
  // Mirrors HBarBlits with the axes swapped; a change to the rules of one belongs in the other
  // too.
  const Wide h = picture.height;
  const Wide s = repeat_start != 0 ? repeat_start : h / 3;
  const Wide r = repeat_length != 0 ? repeat_length : h / 3;
  const Wide e = h - s - r;
  if (s < 0 || r <= 0 || e < 0 || picture.width <= 0) return;
  const Wide H = area.height;
  const Wide w = std::min<Wide>(area.width, picture.width);
  Steps(s, r, H - e, clip.top, ClipBottom(clip), [&](Wide y) { Emit(0, s, w, r, 0, y, clip, visit); });
  Emit(0, 0, w, s, 0, 0, clip, visit);
  Emit(0, s + r, w, e, 0, H - e, clip, visit);
}

// Unlike the bars, the cells are always thirds and keep the picture's full size across the strip,
// even where the area is thinner.
void ThreeCellBlits(Size picture, Size area, bool vertical, const Rect& clip, const BlitVisitor& visit) {
  if (!vertical) {
    const Wide c = picture.width / 3;
    const Wide h = picture.height;
    if (c <= 0 || h <= 0) return;
    const Wide W = area.width;
    Steps(c, c, W - c, clip.left, ClipRight(clip), [&](Wide x) { Emit(c, 0, c, h, x, 0, clip, visit); });
    Emit(0, 0, c, h, 0, 0, clip, visit);
    Emit(2 * c, 0, c, h, W - c, 0, clip, visit);
  } else {
    const Wide c = picture.height / 3;
    const Wide w = picture.width;
    if (c <= 0 || w <= 0) return;
    const Wide H = area.height;
    Steps(c, c, H - c, clip.top, ClipBottom(clip), [&](Wide y) { Emit(0, c, w, c, 0, y, clip, visit); });
    Emit(0, 0, w, c, 0, 0, clip, visit);
    Emit(0, 2 * c, w, c, 0, H - c, clip, visit);
  }
}

std::optional<Blit> ParentBackgroundPiece(const Rect& child, Size parent_picture) {
  const Wide left = std::max<Wide>(child.left, 0);
  const Wide top = std::max<Wide>(child.top, 0);
  const Wide right = std::min<Wide>(Wide{child.left} + child.width, parent_picture.width);
  const Wide bottom = std::min<Wide>(Wide{child.top} + child.height, parent_picture.height);
  if (right <= left || bottom <= top) return std::nullopt;
  // The source is in parent coordinates and the destination in the child's. A child at left -5 and
  // 20 wide over a picture 100 wide copies 15 columns from source 0 to destination 5.
  return Blit{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
              static_cast<int>(bottom - top), static_cast<int>(left - child.left), static_cast<int>(top - child.top)};
}

Colour LabelFillColour(Colour brush, Colour state_colour) { return brush != 0 ? brush : state_colour; }

// The visitor refers to the local list, so the producer must finish with it before returning and
// not keep a copy.
std::vector<Blit> CollectBlits(const std::function<void(const BlitVisitor&)>& producer) {
  std::vector<Blit> blits;
  producer([&blits](const Blit& b) { blits.push_back(b); });
  return blits;
}

// Turns the anchoring into up to two independent actions per call, then applies them with
// saturation. BC with dx = 10 and dy = 5 moves left by 10 and adds 5 to the height. Sizes have no
// lower bound, so a shrinking parent can leave a child with a zero or negative size.
Rect AnchorChild(const Rect& child, Anchoring anchoring, int dx, int dy) {
  bool move_x = false, move_y = false, grow_x = false, grow_y = false;
  switch (anchoring) {
    case Anchoring::None: break;
    case Anchoring::B: move_x = true; break;
    case Anchoring::C: move_x = move_y = true; break;
    case Anchoring::D: move_y = true; break;
    case Anchoring::AB: grow_x = true; break;
    case Anchoring::BC: move_x = grow_y = true; break;
    case Anchoring::CD: move_y = grow_x = true; break;
    case Anchoring::DA: grow_y = true; break;
    case Anchoring::ABCD: grow_x = grow_y = true; break;
  }
  Rect r = child;
  if (move_x) r.left = AddSaturated(r.left, dx);
  if (move_y) r.top = AddSaturated(r.top, dy);
  if (grow_x) r.width = AddSaturated(r.width, dx);
  if (grow_y) r.height = AddSaturated(r.height, dy);
  return r;
}

Point PopupMenuPoint(Point cursor) { return Point{cursor.x, AddSaturated(cursor.y, 6)}; }

Point PlacePopupWindow(Point cursor, Size screen, const Rect& window) {
  const Wide half_w = screen.width / 2;
  const Wide half_h = screen.height / 2;
  Wide x = window.left;
  Wide y = window.top;
  // Both comparisons are strict: a cursor exactly on either centre line matches no quadrant, and
  // the window keeps its own left and top as the starting point.
  const bool right = cursor.x > half_w;
  const bool left = cursor.x < half_w;
  const bool below = cursor.y > half_h;
  const bool above = cursor.y < half_h;
  // On a 1024 x 768 screen, a cursor at (900, 100) and a window of 300 x 200 give x = 600 and y =
  // 100.
  if (right && below) x = Wide{cursor.x} - window.width, y = Wide{cursor.y} - window.height;
  else if (right && above) x = Wide{cursor.x} - window.width, y = cursor.y;
  else if (left && below) x = cursor.x, y = Wide{cursor.y} - window.height;
  else if (left && above) x = cursor.x, y = cursor.y;
  if (x + window.width > screen.width) x = Wide{screen.width} - window.width;
  if (y + window.height > screen.height) y = Wide{screen.height} - window.height;
  // Has to follow the right and bottom limits: a window wider than the screen gets a negative x
  // there, which this brings back to 0.
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  return Point{SaturateToInt(x), SaturateToInt(y)};
}

}  // namespace melodeck::skin
