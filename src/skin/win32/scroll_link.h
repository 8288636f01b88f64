// A scroll slider and the view it scrolls refer to each other. The view names
// the slider through its TARGET, links it on first use and shows its top row
// as a value; the slider hands a value the user set back to the view.
#pragma once

#include "skin/commands.h"

namespace melodeck::skin {

class SkinObject;

class ScrolledView {
 public:
  // The user moved the linked slider to `percent` (0 to 100).
  virtual void ScrollFromSlider(float percent) = 0;

 protected:
  ~ScrolledView() = default;
};

class ScrollSlider {
 public:
  // Binds the slider to the view both ways; its value name becomes
  // `value_name` (SCROLLPLAYLIST or SCROLLLYRIC).
  virtual void LinkScrolledView(ScrolledView& view, SkinObject& view_object, Command value_name) = 0;
  // Shows the view's position as a value (0 to 100) without acting on it.
  virtual void ShowScrollValue(float percent) = 0;

 protected:
  ~ScrollSlider() = default;
};

}  // namespace melodeck::skin
