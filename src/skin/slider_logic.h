// The value maths of skin sliders: where the knob sits for a value, how a
// press, a drag (the knob follows the pointer along the path) or a wheel
// notch changes the value, what each value name does with the value, and how
// anchored rectangle sliders follow their new size. The Win32 slider reads
// the mouse, moves windows and draws; everything it decides comes from here.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "contract/player_contract.h"
#include "settings/settings_table.h"
#include "skin/commands.h"
#include "skin/script_reader.h"
#include "skin/skin_types.h"

namespace melodeck::skin {

using SliderPath = std::span<const WayPoint>;

bool IsKnobSlider(SliderGeometry geometry);
bool IsRectangleSlider(SliderGeometry geometry);
bool IsVerticalSlider(SliderGeometry geometry);

// The value limited to the range of the first and last way point (either may
// be the larger). An empty path leaves the value as it is.
float ClampToPath(SliderPath path, float value);

// The point of the path for a value; nullopt for an empty path or when the
// enclosing segment's values are equal (the knob then stays where it was).
std::optional<Point> PointAtValue(SliderPath path, float value);

// Top-left corner of a picture or window of `size` centred on `centre`.
Point CentredAt(Point centre, Size size);

// resolution x trunc(value / resolution); a resolution of 0 or less counts as 1.
float SnapToResolution(float value, int resolution);

// The value whose place on the path lies under `point` along the slider's
// axis (x for horizontal, y for vertical geometries), in the coordinates of
// the way points, clamped; beyond either end of the path it is that end's
// value. An empty path or a segment of no length keeps `current`.
float ValueUnderPointer(SliderPath path, SliderGeometry geometry, Point point, float current);

// The value a press at `point` (the slider's client coordinates) selects on a
// rectangle slider (ValueUnderPointer); knob sliders keep `current`.
float ValueAtPress(SliderPath path, SliderGeometry geometry, Point point, float current);

// Whether a press at `point` (the parent's client coordinates) falls within
// the band a knob of `knob` size sweeps along its path. A knob the player
// keeps moving may have left the place the user aimed at by the time the
// press arrives; the press still belongs to the knob.
bool PressOnKnobTrack(SliderPath path, Size knob, Point point);

// Whether the value grows with x (horizontal) or y (vertical) along the path.
bool ValueGrowsAlong(SliderPath path, SliderGeometry geometry);

// Whole wheel notches out of WM_MOUSEWHEEL deltas; a fine-grained wheel's
// small deltas add up until they make a notch.
class WheelNotches {
 public:
  // Positive notches turn away from the user.
  int Add(int delta);

 private:
  int rest_ = 0;
};

// The value after `notches` wheel notches over a VOLUME (5 a notch), PAN or
// SPEED (10) or POSITION (5 seconds of the song) slider, clamped to the path;
// nullopt for other names, an empty path and a POSITION slider without a
// song length.
std::optional<float> ValueAfterWheel(Command command, float value, int notches, SliderPath path,
                                     double song_seconds);

// The value of a POSITION slider for the song's place now (the inverse of the
// seek ApplySliderValue makes); nullopt without a song length or a path.
// The knob shows the place only about once a second, so a wheel notch steps
// from here rather than from the knob.
std::optional<float> PositionValueNow(double seconds, double song_seconds, SliderPath path);

// POSITION and SPEED apply a drag to the dragged slider only and broadcast
// without run; every other name broadcasts with run.
bool DragAppliesOnlyHere(Command command);

// The value a VOLUME, PAN or SPEED slider starts with: the saved setting
// (or its default) snapped to the resolution, SPEED then kept in 10...200;
// POSITION starts at 0; other names keep the scripted value.
float StartingValue(Command command, std::optional<int> saved, int resolution, float scripted);
// The setting a VOLUME, PAN or SPEED slider is saved in; nullptr for other names.
const settings::IntSetting* SavedSliderSetting(Command command);
// The integer written at destruction.
int SavedSliderValue(float value, int resolution);

// What ApplySliderCommand does for VOLUME, PAN, SPEED and POSITION.
struct SliderEffect {
  std::optional<PlayerSetting> setting;  // engine setting to change
  float setting_value = 0.0f;
  bool show_levels = false;              // info displays show volume, pan and speed
  std::optional<std::string> read_out;   // text shown in every text display
  bool followed_seek = false;            // POSITION seek: lyric views follow, time displays show setting_value
  friend bool operator==(const SliderEffect&, const SliderEffect&) = default;
};
// song_seconds: the engine's song length. A POSITION slider without way points
// or whose last value is 0 does not seek.
SliderEffect ApplySliderValue(Command command, float value, int resolution, bool dragging, SliderPath path,
                              double song_seconds);

// SetPositionFromPlayer: the value for a play position, nullopt while the
// slider is dragged (the drag wins); 0 for a song of no length.
std::optional<float> PositionSliderValue(double seconds, double song_seconds, bool dragging);

// The first shown row or line a scroll slider asks for: trunc((total - shown)
// x value / 100), at least 0.
int ScrollTopFromValue(int total, int shown, float value);

// Anchored rectangle sliders: the inner way points scale with the size, the
// last keeps its distance to the right and bottom edges, the first stays.
// Nothing changes for an empty path, a new size of 0 or less, or a scripted
// size of 0 (which would divide by zero).
void RescaleWayPoints(std::span<WayPoint> points, SliderPath scripted, Size scripted_size, Size new_size);

// "MM:SS" of whole seconds (negative counts as 0).
std::string MinutesSeconds(double seconds);

}  // namespace melodeck::skin
