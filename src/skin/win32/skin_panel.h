// A panel: a picture on its window; dragging or right-clicking it acts on the
// window it belongs to.
#pragma once

#include "skin/win32/skin_object.h"

namespace melodeck::skin {

class SkinPanel : public SkinObject {
 public:
  SkinPanel(SkinSet& set, std::string name, SkinObject* parent);

 protected:
  LRESULT OnMouseMove(const forms::Message& m) override;
  LRESULT OnLeftButtonDown(const forms::Message& m) override;
  LRESULT OnLeftButtonUp(const forms::Message& m) override;
  LRESULT OnRightButtonDown(const forms::Message& m) override;
  LRESULT OnRightButtonUp(const forms::Message& m) override;

 private:
  // The message goes on to the window the panel lies on.
  LRESULT PassToWindow(const forms::Message& m);
};

}  // namespace melodeck::skin
