/*
 * Turns pointer positions, wheel turns and play positions into slider values, and values back into
 * knob positions. The caller passes in the path, geometry and current value and carries out what
 * comes back: new values mostly pass through ClampToPath, ApplySliderValue then describes their
 * effect, and PointAtValue with CentredAt gives the knob's place. The only state kept between
 * calls is the wheel remainder in WheelNotches; RescaleWayPoints is the one function that writes
 * to the caller's data. Paths may run in either direction, in position and in value, so
 * comparisons of ends cover both.
 */
#include "skin/slider_logic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "settings/settings_table.h"

namespace melodeck::skin {

namespace {

int AxisOf(Point p, bool vertical) { return vertical ? p.y : p.x; }
int AxisOf(const WayPoint& p, bool vertical) { return vertical ? p.y : p.x; }

std::string Percent(const char* label, float value) {
  return std::string(label) + std::to_string(TruncateToInt(value)) + "%";
}

}  // namespace

bool IsKnobSlider(SliderGeometry g) { return g == SliderGeometry::Horizontal || g == SliderGeometry::Vertical; }
bool IsRectangleSlider(SliderGeometry g) {
  return g == SliderGeometry::HorizontalRect || g == SliderGeometry::VerticalRect;
}
// SliderGeometry::None gives false here as well, so the functions below read x for it.
bool IsVerticalSlider(SliderGeometry g) { return g == SliderGeometry::Vertical || g == SliderGeometry::VerticalRect; }

// The ends are sorted first because std::clamp needs its low bound below its high one: on a path
// from 100 down to 0, a value of 120 becomes 100.
float ClampToPath(SliderPath path, float value) {
  if (path.empty()) return value;
  const float a = path.front().value;
  const float b = path.back().value;
  const float low = std::min(a, b);
  const float high = std::max(a, b);
  // std::clamp would hand NaN back, since comparisons with it are false; the low end stands in
  // instead.
  if (std::isnan(value)) return low;
  return std::clamp(value, low, high);
}

// Finds the first segment whose values enclose the value and interpolates along it. From (10, 0)
// with value 0 to (210, 0) with value 100, 25.7 counts as 25, the fraction is 0.25 and x is 10 +
// 0.25 * 200 = 60.
std::optional<Point> PointAtValue(SliderPath path, float value) {
  if (path.empty()) return std::nullopt;
  if (path.size() == 1) return Point{path[0].x, path[0].y};
  // The value and the bounds are whole units.
  const double first = TruncateToInt(path.front().value);
  const double last = TruncateToInt(path.back().value);
  double v = TruncateToInt(value);
  v = std::clamp(v, std::min(first, last), std::max(first, last));
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const double a = path[i].value;
    const double b = path[i + 1].value;
    // Tests both directions so falling segments match too. A value shared by two segments goes to
    // the earlier one, at its far end.
    if (!((a <= v && v <= b) || (a >= v && v >= b))) continue;
    const double d = std::abs(static_cast<double>(TruncateToInt(b - a)));
    // The difference was cut to a whole number, so end values less than 1 apart count as equal
    // too. Returning here avoids dividing by zero.
    if (d == 0) return std::nullopt;
    const double f = std::abs(static_cast<double>(TruncateToInt(v - a))) / d;
    const double x = path[i].x + f * (static_cast<double>(path[i + 1].x) - path[i].x);
    const double y = path[i].y + f * (static_cast<double>(path[i + 1].y) - path[i].y);
    return Point{TruncateToInt(x), TruncateToInt(y)};
  }
  // Reached when no neighbouring points enclose the value, for instance because a point's value is
  // NaN.
  return std::nullopt;
}

// Halves round down, so 24 pixels centred on 100 cover 88 to 111 and 25 pixels cover 88 to 112.
// PressOnKnobTrack relies on the same rounding.
Point CentredAt(Point centre, Size size) {
  return Point{SubtractSaturated(centre.x, size.width / 2), SubtractSaturated(centre.y, size.height / 2)};
}

// Rounds toward zero on both sides: with a resolution of 5, 57 gives 55 and -57 gives -55. NaN
// gives 0.
float SnapToResolution(float value, int resolution) {
  if (resolution <= 0) resolution = 1;
  if (std::isnan(value)) return 0.0f;
  return static_cast<float>(resolution * std::trunc(static_cast<double>(value) / resolution));
}

// Looks at one axis and ignores how far the pointer is from the path on the other. With x 10 at
// value 0 and x 110 at value 100, a pointer at x 60 is halfway and gives 50.
float ValueUnderPointer(SliderPath path, SliderGeometry geometry, Point point, float current) {
  if (path.empty()) return current;
  const bool vertical = IsVerticalSlider(geometry);
  const int p = AxisOf(point, vertical);
  const int first = AxisOf(path.front(), vertical);
  const int last = AxisOf(path.back(), vertical);
  float value = current;
  bool found = false;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const int a = AxisOf(path[i], vertical);
    const int b = AxisOf(path[i + 1], vertical);
    if (!((a <= p && p <= b) || (a >= p && p >= b))) continue;
    found = true;
    // A segment without length on this axis has no single value for the position, so the current
    // one stands; this test also keeps the division below from a zero span.
    if (a != b) {
      const double span = std::abs(static_cast<double>(b) - a);
      const double f = std::abs(static_cast<double>(p) - a) / span;
      value = static_cast<float>(path[i].value + f * TruncateToInt(path[i + 1].value - path[i].value));
    }
    break;
  }
  // With two or more points, a miss means the position lies outside all of them, so one of the two
  // tests holds. On a path from x 100 to x 0, "past the last" means below 0.
  if (!found) {
    // Beyond the end the point lies nearer to.
    const bool past_last = first <= last ? p > last : p < last;
    const bool before_first = first <= last ? p < first : p > first;
    if (past_last) value = path.back().value;
    else if (before_first) value = path.front().value;
  }
  // Still needed after the search: the current value may lie outside the path's range or be NaN,
  // and inner points may hold values beyond those of the ends. On a path of one point it gives
  // that point's value.
  return ClampToPath(path, value);
}

float ValueAtPress(SliderPath path, SliderGeometry geometry, Point point, float current) {
  // For a knob the current value comes back as it is, without clamping.
  if (!IsRectangleSlider(geometry)) return current;
  return ValueUnderPointer(path, geometry, point, current);
}

// Takes the box around all way points, so on a bent path the area between its arms counts as track
// too. Coordinates are widened to long long so that adding the knob size cannot overflow.
bool PressOnKnobTrack(SliderPath path, Size knob, Point point) {
  if (path.empty()) return false;
  long long left = path.front().x, right = left, top = path.front().y, bottom = top;
  for (const WayPoint& p : path) {
    left = std::min<long long>(left, p.x);
    right = std::max<long long>(right, p.x);
    top = std::min<long long>(top, p.y);
    bottom = std::max<long long>(bottom, p.y);
  }
  // A knob centred on (x, y) covers x - w/2 ... x - w/2 + w - 1, as CentredAt places it.
  const long long width = std::max(0, knob.width), height = std::max(0, knob.height);
  // The right and bottom limits are exclusive. Points from x 10 to 110 at y 20 with a 12 x 12 knob
  // accept x 4 to 115 and y 14 to 25.
  return point.x >= left - width / 2 && point.x < right - width / 2 + width && point.y >= top - height / 2 &&
         point.y < bottom - height / 2 + height;
}

// Compares the two ends and ignores the points between. A path from x 100, value 100 to x 0, value
// 0 still grows with x. Ends equal in position or in value give false, an empty path true.
bool ValueGrowsAlong(SliderPath path, SliderGeometry geometry) {
  if (path.empty()) return true;
  const bool vertical = IsVerticalSlider(geometry);
  const int first = AxisOf(path.front(), vertical);
  const int last = AxisOf(path.back(), vertical);
  const float v0 = path.front().value;
  const float vn = path.back().value;
  return (last > first && v0 < vn) || (last < first && v0 > vn);
}

int WheelNotches::Add(int delta) {
  // The delta Windows sends for one full notch (WHEEL_DELTA).
  constexpr int kNotch = 120;
  const long long sum = static_cast<long long>(rest_) + delta;
  const long long notches = sum / kNotch;
  // Division rounds toward zero, so the remainder keeps its sign and stays under one notch. Deltas
  // of 50, 50, 50 return 0, 0, 1 and leave 30; a following -50 returns 0 and leaves -20.
  rest_ = static_cast<int>(sum - notches * kNotch);
  return static_cast<int>(notches);
}

std::optional<float> ValueAfterWheel(Command command, float value, int notches, SliderPath path,
                                     double song_seconds) {
  if (path.empty()) return std::nullopt;
  double step = 0;
  switch (command) {
    case Command::Volume: step = 5; break;
    case Command::Pan:
    case Command::Speed: step = 10; break;
    case Command::Position: {
      // Written as a negated comparison so that a NaN length is refused along with 0 and negative
      // ones.
      if (!(song_seconds > 0) || std::isnan(path.back().value)) return std::nullopt;
      // Converts 5 seconds to the path's own units: in a 200 second song on a path from 0 to 100 a
      // notch is 2.5. The absolute span keeps positive notches raising the value on falling paths
      // as well.
      step = 5.0 / song_seconds * std::abs(static_cast<double>(path.back().value) - path.front().value);
      break;
    }
    default: return std::nullopt;
  }
  const double moved = static_cast<double>(std::isnan(value) ? 0.0f : value) + notches * step;
  return ClampToPath(path, static_cast<float>(moved));
}

std::optional<float> PositionValueNow(double seconds, double song_seconds, SliderPath path) {
  // The length is a divisor below, so it has to be checked first.
  if (path.empty() || !(song_seconds > 0) || std::isnan(seconds) || std::isnan(path.back().value)) return std::nullopt;
  return ClampToPath(path, static_cast<float>(seconds / song_seconds * path.back().value));
}

bool DragAppliesOnlyHere(Command command) { return command == Command::Position || command == Command::Speed; }

// The pointer refers to a shared setting and is not the caller's to free. StartingValue
// dereferences it unchecked, so a command added to its first group needs a case here too.
const settings::IntSetting* SavedSliderSetting(Command command) {
  switch (command) {
    case Command::Volume: return &settings::kSliderVolume;
    case Command::Pan: return &settings::kSliderPan;
    case Command::Speed: return &settings::kSliderSpeed;
    default: return nullptr;
  }
}

float StartingValue(Command command, std::optional<int> saved, int resolution, float scripted) {
  switch (command) {
    case Command::Volume:
    case Command::Pan:
    case Command::Speed: {
      const float start =
          SnapToResolution(static_cast<float>(saved.value_or(SavedSliderSetting(command)->default_value)), resolution);
      // Clamping comes after snapping because snapping can fall below the limit: 12 at a
      // resolution of 15 snaps to 0 and then becomes 10. The result may thus be no multiple of the
      // resolution.
      return command == Command::Speed ? std::clamp(start, 10.0f, 200.0f) : start;
    }
    case Command::Position: return 0.0f;
    default: return std::isnan(scripted) ? 0.0f : scripted;
  }
}

int SavedSliderValue(float value, int resolution) { return TruncateToInt(SnapToResolution(value, resolution)); }

// Changes nothing itself; the caller applies the fields that are set. Commands outside the four
// handled here get an empty effect.
SliderEffect ApplySliderValue(Command command, float value, int resolution, bool dragging, SliderPath path,
                              double song_seconds) {
  SliderEffect effect;
  const float snapped = SnapToResolution(value, resolution);
  switch (command) {
    case Command::Volume:
    case Command::Pan:
    case Command::Speed: {
      effect.show_levels = true;
      // Volume and pan change during the drag; speed changes once it is over and until then just
      // shows its read-out.
      if (command != Command::Speed || !dragging) {
        effect.setting = command == Command::Volume ? psVolume : command == Command::Pan ? psPan : psSpeed;
        effect.setting_value = snapped;
      }
      if (dragging) {
        const char* label = command == Command::Volume ? "Volume = " : command == Command::Pan ? "Pan = " : "Speed = ";
        effect.read_out = Percent(label, snapped);
      }
      break;
    }
    case Command::Position: {
      if (std::isnan(song_seconds) || song_seconds < 0) song_seconds = 0;
      if (dragging) {
        // The read-out takes the value as a percentage of the song: 25 in a 200 second song shows
        // "00:50/03:20". No seek is set until the drag ends.
        effect.read_out =
            "Position = " + MinutesSeconds(value / 100.0 * song_seconds) + "/" + MinutesSeconds(song_seconds);
        break;
      }
      if (path.empty() || path.back().value == 0.0f || std::isnan(path.back().value)) break;
      effect.setting = psSeek;
      // Uses the value unsnapped, so the resolution does not coarsen a seek. With a last way point
      // of 100, a value of 50 in a 200 second song seeks to second 100.
      effect.setting_value = static_cast<float>(value / path.back().value * song_seconds);
      effect.followed_seek = true;
      break;
    }
    default:
      break;
  }
  return effect;
}

// Gives a percentage: 50 seconds into 200 is 25. The drag test comes first so that a song of no
// length cannot send a dragged knob to 0.
std::optional<float> PositionSliderValue(double seconds, double song_seconds, bool dragging) {
  if (dragging) return std::nullopt;
  if (!(song_seconds > 0) || std::isnan(seconds)) return 0.0f;
  return static_cast<float>(seconds / song_seconds * 100.0);
}

// With 50 rows, 10 of them shown, a value of 50 gives row 20. When all rows fit, the difference is
// zero or negative and the top is 0.
int ScrollTopFromValue(int total, int shown, float value) {
  if (std::isnan(value)) return 0;
  const double top = (static_cast<double>(total) - shown) * value / 100.0;
  return std::max(0, TruncateToInt(top));
}

// Computes from the scripted points and not from the current ones, so repeated resizing does not
// pile up rounding errors. When the width goes from 200 to 400, an inner x of 50 becomes 100 and a
// last x of 190, 10 from the edge, becomes 390.
void RescaleWayPoints(std::span<WayPoint> points, SliderPath scripted, Size scripted_size, Size new_size) {
  const std::size_t n = std::min(points.size(), scripted.size());
  if (n == 0 || new_size.width <= 0 || new_size.height <= 0) return;
  if (scripted_size.width <= 0 || scripted_size.height <= 0) return;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    points[i].x = TruncateToInt(static_cast<double>(scripted[i].x) * new_size.width / scripted_size.width);
    points[i].y = TruncateToInt(static_cast<double>(scripted[i].y) * new_size.height / scripted_size.height);
  }
  points[0] = scripted[0];
  // A lone point counts as the first one and stays put instead of following the right and bottom
  // edges.
  if (n > 1) {
    points[n - 1].x = SaturateToInt(static_cast<long long>(new_size.width) - (static_cast<long long>(scripted_size.width) - scripted[n - 1].x));
    points[n - 1].y = SaturateToInt(static_cast<long long>(new_size.height) - (static_cast<long long>(scripted_size.height) - scripted[n - 1].y));
  }
}

// Minutes run on past 59, as there is no hours field: 3725 seconds read "62:05". NaN counts as 0.
std::string MinutesSeconds(double seconds) {
  const int whole = std::max(0, TruncateToInt(seconds));
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", whole / 60, whole % 60);
  return text;
}

}  // namespace melodeck::skin
