/*
 * Checks the arithmetic of sliders with literal numbers and no window. A path of way points ties
 * pixels to values: the first tests go from value to knob position and back from the pointer, the
 * later ones from a wheel turn, a press or a saved setting to a new value, and from there to the
 * effect on the player. Most tests walk a local table of cases and print the row's label on
 * failure. The functions take all they need as arguments; only the wheel's notch counter carries
 * state from one call to the next.
 */
#include "skin/slider_logic.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "skin/tests/skin_printers.h"

namespace melodeck::skin {
namespace {

// Both paths span 100 pixels for 100 values, so one value is one pixel and expected numbers can be
// read off: value 50 lies at x = 10 + 50 = 60. On the leftward path x falls as the value grows, so
// 25 lies at 110 - 25 = 85.
const std::vector<WayPoint> kRightward{{10, 5, 0.0f}, {110, 5, 100.0f}};
const std::vector<WayPoint> kLeftward{{110, 5, 0.0f}, {10, 5, 100.0f}};

TEST(SliderPointAtValue, Table) {
  // The bent path runs right up to value 50 and then changes only y, so 75 is halfway along the
  // second segment, at y 50.
  const std::vector<WayPoint> bent{{0, 0, 0.0f}, {50, 0, 50.0f}, {50, 100, 100.0f}};
  // Both ends have the value 20, which leaves a span of 0 to divide by. The expected answer is no
  // point, not one of the ends.
  const std::vector<WayPoint> flat{{0, 0, 20.0f}, {40, 0, 20.0f}};
  struct Case {
    const char* label;
    const std::vector<WayPoint>* path;
    float value;
    std::optional<Point> point;
  } cases[] = {
      {"middle of a straight path", &kRightward, 50.0f, Point{60, 5}},
      {"fraction truncated first", &kRightward, 50.9f, Point{60, 5}},
      {"below the range clamps", &kRightward, -30.0f, Point{10, 5}},
      {"above the range clamps", &kRightward, 400.0f, Point{110, 5}},
      {"value growing leftward", &kLeftward, 25.0f, Point{85, 5}},
      {"second segment of a bent path", &bent, 75.0f, Point{50, 50}},
      {"corner of a bent path", &bent, 50.0f, Point{50, 0}},
      {"equal values give no point", &flat, 20.0f, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PointAtValue(*c.path, c.value), c.point) << c.label;
  }
  // Without way points there is no end to clamp to, so the result is empty and callers have to
  // test it before use.
  EXPECT_EQ(PointAtValue({}, 10.0f), std::nullopt);
}

TEST(SliderPointAtValue, KnobCentredOnThePoint) {
  // An 8-pixel knob at value 50 of (10,5,0)-(110,5,100) has its left edge at 56.
  const Point centre = *PointAtValue(kRightward, 50.0f);
  // Half the knob is taken off on each axis: 60 - 8 / 2 = 56 and 5 - 6 / 2 = 2.
  EXPECT_EQ(CentredAt(centre, Size{8, 6}), (Point{56, 2}));
}

TEST(SliderDrag, TheKnobStaysUnderThePointer) {
  // The main skin's position track: 392 pixels for 0...100.
  const std::vector<WayPoint> track{{24, 116, 0.0f}, {416, 116, 100.0f}};
  // This path has 84 pixels for 200 values. The pointer at 382 is 47 pixels in, and 47 / 84 * 200
  // - 100 = 11.904762, so the value under the pointer keeps its fraction.
  const std::vector<WayPoint> balance{{335, 84, -100.0f}, {419, 84, 100.0f}};
  // The value grows as y falls: a pointer at y 25 is 75 pixels up from 100 and gives 75. Its x of
  // 99, far off the path, plays no part.
  const std::vector<WayPoint> upward{{5, 100, 0.0f}, {5, 0, 100.0f}};
  struct Case {
    const char* label;
    const std::vector<WayPoint>* path;
    SliderGeometry geometry;
    Point pointer;
    float value;
  } cases[] = {
      {"a quarter along the track", &track, SliderGeometry::Horizontal, {122, 300}, 25.0f},
      {"y does not matter on a horizontal track", &track, SliderGeometry::Horizontal, {122, -40}, 25.0f},
      {"left of the track", &track, SliderGeometry::Horizontal, {3, 116}, 0.0f},
      {"right of the track", &track, SliderGeometry::Horizontal, {900, 116}, 100.0f},
      {"balance: the middle is centred", &balance, SliderGeometry::Horizontal, {377, 84}, 0.0f},
      {"balance: 47 pixels from the left end", &balance, SliderGeometry::Horizontal, {382, 84}, 11.904762f},
      {"a vertical path growing upward", &upward, SliderGeometry::VerticalRect, {99, 25}, 75.0f},
  };
  for (const auto& c : cases) {
    // The last argument is the value to keep when the path can't give one. No row expects 40, so a
    // row that wrongly fell back to it would fail.
    const float value = ValueUnderPointer(*c.path, c.geometry, c.pointer, 40.0f);
    EXPECT_FLOAT_EQ(value, c.value) << c.label;
    // Where the knob is drawn for that value is where the pointer is.
    if (c.value > c.path->front().value && c.value < c.path->back().value && !IsVerticalSlider(c.geometry)) {
      // PointAtValue drops the fraction of the value, which can cost nearly one value, or 392 /
      // 100 = 3.92 pixels on the long track. The extra 1 allows for whole pixels.
      EXPECT_NEAR(PointAtValue(*c.path, value)->x, c.pointer.x, 1.0 + 392.0 / 100) << c.label;
    }
  }
  // 131 pixels right of 0:44 on a 3:00 song is a minute on, not the end.
  const float from = 44.0f / 180.0f * 100.0f;
  // From 24.44 the knob is drawn at value 24, x 118, so the pointer ends at 249. That gives 225 /
  // 392 * 180 = 103.3 seconds against the ideal 104.2; the tolerance of one second covers the
  // dropped fraction.
  const int x = PointAtValue(track, from)->x + 131;
  EXPECT_NEAR(ValueUnderPointer(track, SliderGeometry::Horizontal, {x, 116}, from) / 100.0f * 180.0f,
              44.0 + 131.0 * 180 / 392, 1.0);
  EXPECT_EQ(ValueUnderPointer({}, SliderGeometry::Horizontal, {5, 5}, 40.0f), 40.0f) << "no path";
}

TEST(SliderDrag, APressOnTheTrackBelongsToTheKnob) {
  const std::vector<WayPoint> track{{24, 116, 0.0f}, {416, 116, 100.0f}};
  // Centred on the path's ends, this knob covers x from 24 - 7 = 17 up to but not including 416 +
  // 7 = 423, and y from 116 - 6 = 110 up to but not including 122. The rows test the last pixel
  // inside and the first outside.
  const Size knob{14, 12};
  struct Case {
    const char* label;
    Point point;
    bool on_track;
  } cases[] = {
      {"on the path", {200, 116}, true},
      {"where a knob at the start reaches", {17, 110}, true},
      {"where a knob at the end reaches", {422, 121}, true},
      {"right of every knob place", {423, 116}, false},
      {"left of every knob place", {16, 116}, false},
      {"above the band", {200, 109}, false},
      {"below the band", {200, 122}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(PressOnKnobTrack(track, knob, c.point), c.on_track) << c.label;
  EXPECT_FALSE(PressOnKnobTrack({}, knob, {0, 0})) << "no path";
}

TEST(SliderWheel, StepsByTheCommandsUnits) {
  const std::vector<WayPoint> percent{{0, 0, 0.0f}, {100, 0, 100.0f}};
  const std::vector<WayPoint> pan{{0, 0, -100.0f}, {100, 0, 100.0f}};
  // This path starts at 10 and not at 0, yet one notch still adds 10, so the step does not depend
  // on where the path begins.
  const std::vector<WayPoint> speed{{0, 0, 10.0f}, {100, 0, 200.0f}};
  struct Case {
    const char* label;
    Command command;
    const std::vector<WayPoint>* path;
    float value;
    int notches;
    std::optional<float> after;
  } cases[] = {
      {"volume up", Command::Volume, &percent, 50.0f, 1, 55.0f},
      {"volume down two notches", Command::Volume, &percent, 50.0f, -2, 40.0f},
      {"volume stops at 100", Command::Volume, &percent, 98.0f, 1, 100.0f},
      {"pan", Command::Pan, &pan, -95.0f, -1, -100.0f},
      {"speed", Command::Speed, &speed, 100.0f, 1, 110.0f},
      {"position: 5 s of a 200 s song", Command::Position, &percent, 50.0f, 1, 52.5f},
      {"position back", Command::Position, &percent, 1.0f, -1, 0.0f},
      {"scroll sliders scroll their view instead", Command::ScrollPlaylist, &percent, 50.0f, 1, std::nullopt},
  };
  for (const auto& c : cases) {
    // The last argument is the song's length in seconds. For the position rows a notch is 5
    // seconds, and 5 / 200 of the path is 2.5, so 50 becomes 52.5. Results are held to the path's
    // ends: 1 - 2.5 gives 0.
    EXPECT_EQ(ValueAfterWheel(c.command, c.value, c.notches, *c.path, 200.0), c.after) << c.label;
  }
  // With length 0, five seconds can't be turned into a share of the song, so there is no new value
  // and nothing to seek to.
  EXPECT_EQ(ValueAfterWheel(Command::Position, 50.0f, 1, percent, 0.0), std::nullopt) << "no song";
  EXPECT_EQ(ValueAfterWheel(Command::Volume, 50.0f, 1, {}, 0.0), std::nullopt) << "no path";
}

TEST(SliderWheel, APositionNotchStepsFromTheSongsPlaceNotFromTheKnob) {
  const std::vector<WayPoint> percent{{0, 0, 0.0f}, {100, 0, 100.0f}};
  // The song's place is scaled to the path's last value: 31.3 of 60 seconds is 521.67 here and
  // 52.167 on the percent path. Both have to come back to the same second.
  const std::vector<WayPoint> thousandths{{0, 0, 0.0f}, {100, 0, 1000.0f}};
  struct Case {
    const char* label;
    const std::vector<WayPoint>* path;
    double seconds;
    int notches;
    float sought;
  } cases[] = {
      {"back a notch", &percent, 31.3, -1, 26.3f},
      {"on two notches", &percent, 31.3, 2, 41.3f},
      {"a path to 1000", &thousandths, 31.3, -1, 26.3f},
      {"back past the start", &percent, 3.0, -1, 0.0f},
      {"on past the end", &percent, 58.0, 1, 60.0f},
  };
  // Each row goes the whole way round: seconds to path value, one wheel step, and back to seconds
  // through the seek. Cutting 52.167 to 52 on the way would give 26.2 instead of 26.3, which the
  // tolerance of 0.01 rejects.
  for (const auto& c : cases) {
    const std::optional<float> now = PositionValueNow(c.seconds, 60.0, *c.path);
    // ASSERT is needed here and below because the optional is dereferenced next. It ends the whole
    // test at the first failing row, so later rows are not tried.
    ASSERT_TRUE(now.has_value()) << c.label;
    const std::optional<float> after = ValueAfterWheel(Command::Position, *now, c.notches, *c.path, 60.0);
    ASSERT_TRUE(after.has_value()) << c.label;
    // The resolution of 1 must not cut a position to whole values: 43.83 cut to 43 would seek to
    // 25.8 seconds.
    const SliderEffect seek = ApplySliderValue(Command::Position, *after, 1, false, *c.path, 60.0);
    EXPECT_NEAR(seek.setting_value, c.sought, 0.01f) << c.label;
  }
  EXPECT_EQ(PositionValueNow(10.0, 0.0, percent), std::nullopt) << "no song";
  EXPECT_EQ(PositionValueNow(10.0, 60.0, {}), std::nullopt) << "no path";
}

TEST(SliderWheel, NotchesAddUpFromSmallDeltas) {
  // One counter serves the whole test, so the order of the calls matters. A notch is 120 units;
  // smaller deltas give 0 and are kept until they add up, in either direction. Each group ends on
  // a whole notch, so no remainder leaks into the next one.
  WheelNotches wheel;
  EXPECT_EQ(wheel.Add(120), 1);
  EXPECT_EQ(wheel.Add(-240), -2);
  EXPECT_EQ(wheel.Add(40), 0);
  EXPECT_EQ(wheel.Add(40), 0);
  EXPECT_EQ(wheel.Add(40), 1) << "three thirds of a notch";
  EXPECT_EQ(wheel.Add(-60), 0);
  EXPECT_EQ(wheel.Add(-60), -1);
}

TEST(SliderPress, RectangleSliderPointSelectsTheValue) {
  const std::vector<WayPoint> path{{10, 4, 0.0f}, {60, 4, 50.0f}, {110, 4, 100.0f}};
  struct Case {
    const char* label;
    int x;
    float value;
  } cases[] = {
      {"on the first segment", 35, 25.0f},
      {"on a joint", 60, 50.0f},
      {"on the second segment", 85, 75.0f},
      {"10 pixels beyond the end", 120, 100.0f},
      {"before the start", 0, 0.0f},
  };
  for (const auto& c : cases) {
    // Only x counts for this geometry, which is why y can be 99. Each segment is interpolated by
    // itself: 35 is halfway from 10 to 60 and gives 25. Presses beyond either end take that end's
    // value.
    EXPECT_FLOAT_EQ(ValueAtPress(path, SliderGeometry::HorizontalRect, Point{c.x, 99}, 40.0f), c.value) << c.label;
  }
  EXPECT_EQ(ValueAtPress(path, SliderGeometry::Horizontal, Point{35, 0}, 40.0f), 40.0f) << "knob sliders";
  // Both way points share one place, so the segment has no length to divide by and the current
  // value is kept.
  const std::vector<WayPoint> zero{{10, 4, 0.0f}, {10, 4, 100.0f}};
  EXPECT_EQ(ValueAtPress(zero, SliderGeometry::HorizontalRect, Point{10, 0}, 40.0f), 40.0f) << "segment of length 0";
}

TEST(SliderCommand, VolumePanSpeed) {
  // A VOLUME slider with resolution 5 released at 47.6 gives the engine 45.
  SliderEffect volume = ApplySliderValue(Command::Volume, 47.6f, 5, false, kRightward, 0);
  EXPECT_EQ(volume.setting, psVolume);
  EXPECT_EQ(volume.setting_value, 45.0f);
  EXPECT_TRUE(volume.show_levels);
  EXPECT_EQ(volume.read_out, std::nullopt);

  // While dragging, the value is shown as text with its fraction cut off, 47.6 as 47; on release,
  // as above, there is no text.
  EXPECT_EQ(ApplySliderValue(Command::Volume, 47.6f, 1, true, kRightward, 0).read_out, "Volume = 47%");
  EXPECT_EQ(ApplySliderValue(Command::Pan, -20.0f, 1, true, kRightward, 0).read_out, "Pan = -20%");
  // Pan sets the engine during the drag as well, unlike speed below.
  EXPECT_EQ(ApplySliderValue(Command::Pan, -20.0f, 1, true, kRightward, 0).setting, psPan);

  // 150 lies beyond this path's last value of 100 and still comes out unchanged: the value is not
  // clamped to the path here.
  SliderEffect dragged = ApplySliderValue(Command::Speed, 150.0f, 1, true, kRightward, 0);
  EXPECT_EQ(dragged.setting, std::nullopt) << "speed reaches the engine only on release";
  EXPECT_EQ(dragged.read_out, "Speed = 150%");
  EXPECT_EQ(ApplySliderValue(Command::Speed, 150.0f, 1, false, kRightward, 0).setting, psSpeed);
}

TEST(SliderCommand, Position) {
  // The seek target is the value's share of the path's last value times the song's length: 25 /
  // 100 * 240 = 60 seconds.
  SliderEffect release = ApplySliderValue(Command::Position, 25.0f, 1, false, kRightward, 240.0);
  EXPECT_EQ(release.setting, psSeek);
  EXPECT_EQ(release.setting_value, 60.0f);
  EXPECT_TRUE(release.followed_seek);

  SliderEffect dragging = ApplySliderValue(Command::Position, 25.0f, 1, true, kRightward, 240.0);
  // Dragging only shows the time; the seek waits for the release.
  EXPECT_EQ(dragging.setting, std::nullopt);
  EXPECT_EQ(dragging.read_out, "Position = 01:00/04:00");

  // The last value is the divisor of the seek, so a path that ends at 0 yields an empty effect
  // even though it starts at 100.
  const std::vector<WayPoint> ends_at_zero{{10, 5, 100.0f}, {110, 5, 0.0f}};
  EXPECT_EQ(ApplySliderValue(Command::Position, 25.0f, 1, false, {}, 240.0), SliderEffect{}) << "no way points";
  EXPECT_EQ(ApplySliderValue(Command::Position, 25.0f, 1, false, ends_at_zero, 240.0), SliderEffect{})
      << "last value 0";
  EXPECT_EQ(ApplySliderValue(Command::ScrollPlaylist, 25.0f, 1, false, kRightward, 240.0), SliderEffect{});
}

TEST(SliderStart, SavedValuesAndDefaults) {
  // Saved speeds are held to the range 10 to 200, so a stored number outside it can't reach the
  // slider.
  EXPECT_EQ(StartingValue(Command::Speed, 300, 1, 0), 200.0f);
  EXPECT_EQ(StartingValue(Command::Speed, 3, 1, 0), 10.0f);
  EXPECT_EQ(StartingValue(Command::Volume, std::nullopt, 1, 0), 100.0f);
  EXPECT_EQ(StartingValue(Command::Volume, 47, 5, 0), 45.0f);
  EXPECT_EQ(StartingValue(Command::Pan, std::nullopt, 1, 7), 0.0f);
  EXPECT_EQ(StartingValue(Command::Position, std::nullopt, 1, 7), 0.0f);
  // The last argument is the start only for the scroll command here; pan and position above get
  // the same 7 and still start at 0.
  EXPECT_EQ(StartingValue(Command::ScrollLyric, std::nullopt, 1, 7), 7.0f);
  // The value is cut down to a multiple of the resolution, not rounded to the nearest, which would
  // be 50.
  EXPECT_EQ(SavedSliderValue(47.6f, 5), 45);
  EXPECT_EQ(SavedSliderValue(47.6f, 0), 47) << "resolution 0 counts as 1";
  EXPECT_EQ(SavedSliderSetting(Command::Pan), &settings::kSliderPan);
  // Position has no setting to save to, so callers have to expect a null pointer.
  EXPECT_EQ(SavedSliderSetting(Command::Position), nullptr);
  EXPECT_TRUE(DragAppliesOnlyHere(Command::Speed));
  EXPECT_FALSE(DragAppliesOnlyHere(Command::Volume));
}

TEST(SliderPosition, FromThePlayer) {
  EXPECT_EQ(PositionSliderValue(60.0, 240.0, false), 25.0f);
  // An unknown or empty song length gives 0 and avoids a division by zero.
  EXPECT_EQ(PositionSliderValue(60.0, 0.0, false), 0.0f);
  // With the last flag set there is no value at all, which is different from 0: the slider is to
  // be left as it is.
  EXPECT_EQ(PositionSliderValue(60.0, 240.0, true), std::nullopt);
}

TEST(SliderScroll, TopFromValue) {
  // SCROLLPLAYLIST at 100 with 30 entries and 10 rows shows rows 20 to 29.
  EXPECT_EQ(ScrollTopFromValue(30, 10, 100.0f), 20);
  // The top row can move over 30 - 10 = 20 places, and 55 percent of 20 is 11. When the entries
  // are fewer than the rows this span would be negative, so the result is held at 0.
  EXPECT_EQ(ScrollTopFromValue(30, 10, 55.0f), 11);
  EXPECT_EQ(ScrollTopFromValue(3, 10, 100.0f), 0) << "everything fits";
}

TEST(SliderAnchored, WayPointsFollowTheSize) {
  const std::array<WayPoint, 3> scripted{{{5, 5, 0.0f}, {50, 10, 50.0f}, {95, 15, 100.0f}}};
  std::array<WayPoint, 3> points = scripted;
  // The size doubles on both axes. The first point keeps its distance to the left and top, the
  // middle one scales from 50, 10 to 100, 20, and the last stays 5 pixels from the right and
  // bottom. The values of the points do not change.
  RescaleWayPoints(points, scripted, Size{100, 20}, Size{200, 40});
  EXPECT_EQ(points[0], scripted[0]);
  EXPECT_EQ(points[1], (WayPoint{100, 20, 50.0f}));
  EXPECT_EQ(points[2], (WayPoint{195, 35, 100.0f})) << "keeps its distance to the right and bottom edges";

  std::array<WayPoint, 3> kept = scripted;
  // A single zero axis is enough to leave the points alone on both axes, although the height alone
  // could be scaled.
  RescaleWayPoints(kept, scripted, Size{0, 20}, Size{200, 40});
  EXPECT_EQ(kept, scripted) << "scripted size 0 keeps the points";
  RescaleWayPoints(kept, scripted, Size{100, 20}, Size{0, 40});
  EXPECT_EQ(kept, scripted) << "new size 0 keeps the points";
}

}  // namespace
}  // namespace melodeck::skin
