// Plain types shared by the skin reader, the skin objects and their geometry.
// The numbers of these enums are stored in settings or picked by window
// procedures, so they keep their values.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>

namespace melodeck::skin {

// Colours are 0x00BBGGRR, as GDI takes them.
using Colour = std::uint32_t;

constexpr Colour MakeColour(int red, int green, int blue) {
  return static_cast<Colour>(red & 0xFF) | (static_cast<Colour>(green & 0xFF) << 8) |
         (static_cast<Colour>(blue & 0xFF) << 16);
}
constexpr int RedOf(Colour c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(Colour c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(Colour c) { return static_cast<int>((c >> 16) & 0xFF); }

enum class ObjectKind : int {
  Window = 1,
  Slider = 2,
  Display = 3,
  Button = 4,
  Equalizer = 5,
  Playlist = 6,
  Panel = 7,
  Lyric = 8,
};

enum class DrawType : int {
  None = 0,
  Tile = 1,
  FreeTile = 2,
  HBar = 3,
  VBar = 4,
  Pattern = 5,
  Bitmap = 6,
  Label = 7,
};

// Letters name the parent's corners: A top-left, B top-right, C bottom-right, D bottom-left.
enum class Anchoring : int {
  None = 0,
  ABCD = 1,
  B = 2,
  C = 3,
  D = 4,
  AB = 5,
  BC = 6,
  CD = 7,
  DA = 8,
};

enum class WindowMode : int {
  Normal = 0,
  Docking = 1,
  AutoHide = 2,
  Bar = 3,
  Popup = 4,
  FullScreen = 5,
};

enum class ButtonBehaviour : int {
  Push = 0,
  DoubleState = 1,
  TripleState = 2,
  Group = 3,
};

enum class DisplayType : int {
  None = 0,
  Time = 1,
  Text = 2,
  Info = 3,
  Wave = 4,
};

enum class SliderGeometry : int {
  None = 0,
  Horizontal = 1,
  Vertical = 2,
  HorizontalRect = 3,
  VerticalRect = 4,
};

// Sizes and positions come from scripts and settings, so sums of them may
// exceed int: geometry saturates instead of overflowing.
constexpr int SaturateToInt(long long value) {
  return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}
constexpr int AddSaturated(int a, int b) { return SaturateToInt(static_cast<long long>(a) + b); }
constexpr int SubtractSaturated(int a, int b) { return SaturateToInt(static_cast<long long>(a) - b); }
// Values from floats toward zero, the way the value maths of sliders,
// displays and the equalizer take them: saturated, NaN as 0.
inline int TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// left, top, width, height: the form every skin object keeps its rectangle in.
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int Right() const { return AddSaturated(left, width); }
  int Bottom() const { return AddSaturated(top, height); }
  bool Contains(Point p) const {
    return p.x >= left && static_cast<long long>(p.x) < static_cast<long long>(left) + width && p.y >= top &&
           static_cast<long long>(p.y) < static_cast<long long>(top) + height;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Tint percentages of the interface core (TintR, TintG, TintB).
struct TintPercent {
  int red = 100;
  int green = 100;
  int blue = 100;
  bool IsNeutral() const { return red == 100 && green == 100 && blue == 100; }
};

// A button lit (its action picture) while the player is in a state:
// TYPE LITWHENPLAYING or LITWHENPAUSED.
enum class PlayerStateLight { None, Playing, Paused };

}  // namespace melodeck::skin
