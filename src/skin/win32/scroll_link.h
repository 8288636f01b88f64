// A scroll slider and the view it scrolls refer to each other. The view names
// the slider through its TARGET, links it on first use and shows its top row
// as a value; the slider hands a value the user set back to the view.
#pragma once

#include "skin/commands.h"
#include "skin/win32/skin_object.h"

namespace melodeck::skin {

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

// What the playlist and lyric views share: a slider named by their TARGET
// follows them, and a new size lays their rows out anew.
class ScrollLinkedView : public SkinObject, public ScrolledView {
 public:
  ScrollLinkedView(SkinSet& set, ObjectKind kind, std::string name, SkinObject* parent, Command value_name)
      : SkinObject(set, kind, std::move(name), parent), value_name_(value_name) {}

 protected:
  // The slider named by TARGET shows `percent`; on first use it is linked to
  // this view both ways. Any object of another kind named there is left alone.
  void ShowInScrollSlider(float percent) {
    SkinObject* target = Target();
    if (!target || target->kind() != ObjectKind::Slider) return;
    auto* slider = dynamic_cast<ScrollSlider*>(target);
    if (!slider) return;
    if (!slider_linked_) {
      slider_linked_ = true;
      slider->LinkScrolledView(*this, *this, value_name_);
    }
    slider->ShowScrollValue(percent);
  }
  // A new size lays the rows out anew: the whole face is painted again.
  LRESULT OnSize(const forms::Message& m) override {
    const LRESULT result = SkinObject::OnSize(m);
    InvalidateRect(window(), nullptr, FALSE);
    return result;
  }

 private:
  Command value_name_;
  bool slider_linked_ = false;
};

}  // namespace melodeck::skin
