// A slider: a knob window travelling along a path in its parent, or a
// rectangle that draws a stretched background and a knob picture itself. Its
// value drives volume, pan, speed, the song position or a view's scrolling.
#pragma once

#include <span>

#include "skin/commands.h"
#include "skin/script_reader.h"
#include "skin/slider_logic.h"
#include "skin/win32/scroll_link.h"
#include "skin/win32/skin_object.h"

namespace melodeck::skin {

// The decisions are slider_logic's; this class reads the mouse, moves the
// knob and draws.
class SkinSlider : public SkinObject, public ScrollSlider {
 public:
  // The picture slots of a slider.
  static constexpr int kKnobSlot = 0;
  static constexpr int kPressedKnobSlot = 1;
  static constexpr int kBackgroundSlot = 2;
  static constexpr int kWorkSlot = 3;

  SkinSlider(SkinSet& set, std::string name, SkinObject* parent);
  ~SkinSlider() override;

  void Build(const ObjectBlock& block) override;

  Command command() const { return CommandFromName(function()); }
  SliderGeometry geometry() const { return slider_.geometry; }
  float slider_value() const { return value_; }
  bool dragging() const { return popup_open(); }
  SliderPath path() const {
    return SliderPath(slider_.way_points.data(), static_cast<std::size_t>(slider_.way_point_count));
  }

  // Carries out the slider's command for its value.
  void ApplySliderCommand();
  // Shows the value: moves the knob window or redraws the rectangle.
  void DrawSlider();
  // A broadcast of its name: take the value (a float's bits) and state,
  // apply when asked, draw at the value.
  void ReceiveBroadcast(bool run, uint32_t value, int state);
  // A POSITION slider follows the player unless it is dragged.
  void SetPositionFromPlayer(double seconds);
  // Its value set from outside (tests, menus): the same as a broadcast with run.
  void SetValue(float value);
  // Writes SliderVolume, SliderPan or SliderSpeed; done once, by the skin set.
  void SaveValue();
  // Anchored sliders: moved with their parent, drawn at their value again.
  void FollowParentResize();

  // A playlist or lyric view that names this slider as its TARGET scrolls by it.
  void LinkScrolledView(ScrolledView& view, SkinObject& view_object, Command value_name) override;
  void ShowScrollValue(float percent) override;

  // A press its parent received on the knob's track (the knob had moved on
  // from under it): the drag starts as on the knob, the knob under the pointer.
  bool TakeTrackPress(Point in_parent);
  // A point of the parent in the band the knob sweeps along its track.
  bool TrackContains(Point in_parent) const;

  // Steps the value by the unit its commands use; a scroll slider scrolls its view.
  bool OnWheel(int notches) override;

 protected:
  LRESULT OnSize(const forms::Message& m) override;
  LRESULT OnMouseMove(const forms::Message& m) override;
  LRESULT OnLeftButtonDown(const forms::Message& m) override;
  LRESULT OnLeftButtonUp(const forms::Message& m) override;
  LRESULT OnKindMessage(const forms::Message& m) override;

 private:
  void Finish();
  void MakeWorkPicture();
  void ComposeRectangle();
  void EndDrag();
  void Broadcast(bool run);
  void TakeValue(float value);
  // The pointer in the coordinates of the way points: the parent's client
  // area for a knob, the slider's own for a rectangle.
  Point PointerOnPath() const;

  SliderProperties slider_;
  SliderProperties scripted_;
  Size scripted_size_;
  float value_ = 0.0f;
  ScrolledView* scrolled_view_ = nullptr;
  SkinObject* scrolled_object_ = nullptr;
  int knob_slot_ = kKnobSlot;
  bool saved_ = false;
};

}  // namespace melodeck::skin
