#include "skin/slider_logic.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "skin/tests/skin_printers.h"

namespace melodeck::skin {
namespace {

const std::vector<WayPoint> kRightward{{10, 5, 0.0f}, {110, 5, 100.0f}};
const std::vector<WayPoint> kLeftward{{110, 5, 0.0f}, {10, 5, 100.0f}};

TEST(SliderPointAtValue, Table) {
  const std::vector<WayPoint> bent{{0, 0, 0.0f}, {50, 0, 50.0f}, {50, 100, 100.0f}};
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
  EXPECT_EQ(PointAtValue({}, 10.0f), std::nullopt);
}

TEST(SliderPointAtValue, KnobCentredOnThePoint) {
  // An 8-pixel knob at value 50 of (10,5,0)-(110,5,100) has its left edge at 56.
  const Point centre = *PointAtValue(kRightward, 50.0f);
  EXPECT_EQ(CentredAt(centre, Size{8, 6}), (Point{56, 2}));
}

TEST(SliderDrag, OneUnitPerPixelInTheValuesDirection) {
  SliderDrag drag;
  // The first move only records where the drag starts.
  EXPECT_EQ(drag.Move(kRightward, SliderGeometry::Horizontal, 50.0f, Point{300, 300}), 50.0f);
  EXPECT_EQ(drag.Move(kRightward, SliderGeometry::Horizontal, 50.0f, Point{320, 310}), 70.0f);
  drag.Reset();
  drag.Move(kLeftward, SliderGeometry::Horizontal, 50.0f, Point{300, 300});
  EXPECT_EQ(drag.Move(kLeftward, SliderGeometry::Horizontal, 50.0f, Point{320, 300}), 30.0f)
      << "a path growing leftward loses value when the mouse goes right";
  EXPECT_EQ(drag.Move(kLeftward, SliderGeometry::Horizontal, 30.0f, Point{500, 300}), 0.0f) << "clamped";

  const std::vector<WayPoint> upward{{5, 100, 0.0f}, {5, 0, 100.0f}};
  drag.Reset();
  drag.Move(upward, SliderGeometry::VerticalRect, 10.0f, Point{0, 50});
  EXPECT_EQ(drag.Move(upward, SliderGeometry::VerticalRect, 10.0f, Point{99, 45}), 15.0f);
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
    EXPECT_FLOAT_EQ(ValueAtPress(path, SliderGeometry::HorizontalRect, Point{c.x, 99}, 40.0f), c.value) << c.label;
  }
  EXPECT_EQ(ValueAtPress(path, SliderGeometry::Horizontal, Point{35, 0}, 40.0f), 40.0f) << "knob sliders";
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

  EXPECT_EQ(ApplySliderValue(Command::Volume, 47.6f, 1, true, kRightward, 0).read_out, "Volume = 47%");
  EXPECT_EQ(ApplySliderValue(Command::Pan, -20.0f, 1, true, kRightward, 0).read_out, "Pan = -20%");
  EXPECT_EQ(ApplySliderValue(Command::Pan, -20.0f, 1, true, kRightward, 0).setting, psPan);

  SliderEffect dragged = ApplySliderValue(Command::Speed, 150.0f, 1, true, kRightward, 0);
  EXPECT_EQ(dragged.setting, std::nullopt) << "speed reaches the engine only on release";
  EXPECT_EQ(dragged.read_out, "Speed = 150%");
  EXPECT_EQ(ApplySliderValue(Command::Speed, 150.0f, 1, false, kRightward, 0).setting, psSpeed);
}

TEST(SliderCommand, Position) {
  SliderEffect release = ApplySliderValue(Command::Position, 25.0f, 1, false, kRightward, 240.0);
  EXPECT_EQ(release.setting, psSeek);
  EXPECT_EQ(release.setting_value, 60.0f);
  EXPECT_TRUE(release.followed_seek);

  SliderEffect dragging = ApplySliderValue(Command::Position, 25.0f, 1, true, kRightward, 240.0);
  EXPECT_EQ(dragging.setting, std::nullopt);
  EXPECT_EQ(dragging.read_out, "Position = 01:00/04:00");

  const std::vector<WayPoint> ends_at_zero{{10, 5, 100.0f}, {110, 5, 0.0f}};
  EXPECT_EQ(ApplySliderValue(Command::Position, 25.0f, 1, false, {}, 240.0), SliderEffect{}) << "no way points";
  EXPECT_EQ(ApplySliderValue(Command::Position, 25.0f, 1, false, ends_at_zero, 240.0), SliderEffect{})
      << "last value 0";
  EXPECT_EQ(ApplySliderValue(Command::ScrollPlaylist, 25.0f, 1, false, kRightward, 240.0), SliderEffect{});
}

TEST(SliderStart, SavedValuesAndDefaults) {
  EXPECT_EQ(StartingValue(Command::Speed, 300, 1, 0), 200.0f);
  EXPECT_EQ(StartingValue(Command::Speed, 3, 1, 0), 10.0f);
  EXPECT_EQ(StartingValue(Command::Volume, std::nullopt, 1, 0), 100.0f);
  EXPECT_EQ(StartingValue(Command::Volume, 47, 5, 0), 45.0f);
  EXPECT_EQ(StartingValue(Command::Pan, std::nullopt, 1, 7), 0.0f);
  EXPECT_EQ(StartingValue(Command::Position, std::nullopt, 1, 7), 0.0f);
  EXPECT_EQ(StartingValue(Command::ScrollLyric, std::nullopt, 1, 7), 7.0f);
  EXPECT_EQ(SavedSliderValue(47.6f, 5), 45);
  EXPECT_EQ(SavedSliderValue(47.6f, 0), 47) << "resolution 0 counts as 1";
  EXPECT_EQ(SavedSliderSetting(Command::Pan), &settings::kSliderPan);
  EXPECT_EQ(SavedSliderSetting(Command::Position), nullptr);
  EXPECT_TRUE(DragAppliesOnlyHere(Command::Speed));
  EXPECT_FALSE(DragAppliesOnlyHere(Command::Volume));
}

TEST(SliderPosition, FromThePlayer) {
  EXPECT_EQ(PositionSliderValue(60.0, 240.0, false), 25.0f);
  EXPECT_EQ(PositionSliderValue(60.0, 0.0, false), 0.0f);
  EXPECT_EQ(PositionSliderValue(60.0, 240.0, true), std::nullopt);
}

TEST(SliderScroll, TopFromValue) {
  // SCROLLPLAYLIST at 100 with 30 entries and 10 rows shows rows 20 to 29.
  EXPECT_EQ(ScrollTopFromValue(30, 10, 100.0f), 20);
  EXPECT_EQ(ScrollTopFromValue(30, 10, 55.0f), 11);
  EXPECT_EQ(ScrollTopFromValue(3, 10, 100.0f), 0) << "everything fits";
}

TEST(SliderAnchored, WayPointsFollowTheSize) {
  const std::array<WayPoint, 3> scripted{{{5, 5, 0.0f}, {50, 10, 50.0f}, {95, 15, 100.0f}}};
  std::array<WayPoint, 3> points = scripted;
  RescaleWayPoints(points, scripted, Size{100, 20}, Size{200, 40});
  EXPECT_EQ(points[0], scripted[0]);
  EXPECT_EQ(points[1], (WayPoint{100, 20, 50.0f}));
  EXPECT_EQ(points[2], (WayPoint{195, 35, 100.0f})) << "keeps its distance to the right and bottom edges";

  std::array<WayPoint, 3> kept = scripted;
  RescaleWayPoints(kept, scripted, Size{0, 20}, Size{200, 40});
  EXPECT_EQ(kept, scripted) << "scripted size 0 keeps the points";
  RescaleWayPoints(kept, scripted, Size{100, 20}, Size{0, 40});
  EXPECT_EQ(kept, scripted) << "new size 0 keeps the points";
}

}  // namespace
}  // namespace melodeck::skin
