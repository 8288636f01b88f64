/*
 * Forwards mouse moves and button messages that land on a panel to the root window object, with id
 * and parameters unchanged, so the panel acts as part of that window.
 */
#include "skin/win32/skin_panel.h"

namespace melodeck::skin {

SkinPanel::SkinPanel(SkinSet& set, std::string name, SkinObject* parent)
    : SkinObject(set, ObjectKind::Panel, std::move(name), parent) {}

LRESULT SkinPanel::PassToWindow(const forms::Message& m) {
  SkinObject* root = RootObject();
  // A panel that is its own root, or whose root is of another kind, has no window object to
  // forward to.
  if (root == this || root->kind() != ObjectKind::Window) return DefaultHandler(m);
  return root->HandleMessage(m.id, m.wparam, m.lparam);
}

LRESULT SkinPanel::OnMouseMove(const forms::Message& m) { return PassToWindow(m); }
LRESULT SkinPanel::OnLeftButtonDown(const forms::Message& m) { return PassToWindow(m); }
LRESULT SkinPanel::OnLeftButtonUp(const forms::Message& m) { return PassToWindow(m); }
LRESULT SkinPanel::OnRightButtonUp(const forms::Message& m) { return PassToWindow(m); }

LRESULT SkinPanel::OnRightButtonDown(const forms::Message& m) {
  // Runs first; its result is dropped once the root handles the message too.
  const LRESULT own = SkinObject::OnRightButtonDown(m);  // the panel's own popup, if it has one
  SkinObject* root = RootObject();
  if (root == this || root->kind() != ObjectKind::Window) return own;
  return root->HandleMessage(m.id, m.wparam, m.lparam);
}

}  // namespace melodeck::skin
