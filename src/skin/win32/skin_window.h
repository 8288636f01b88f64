// A top-level skin window: dragging and sizing, saved place and modes
// (docking, auto-hide, pop-up, desktop bar, full screen).
#pragma once

#include "settings/settings_table.h"
#include "skin/win32/skin_object.h"
#include "skin/win32/window_mode_services.h"
#include "skin/window_geometry.h"

namespace melodeck::skin {

// A top-level skin window.
class SkinWindow : public SkinObject {
 public:
  SkinWindow(SkinSet& set, std::string name, SkinObject* parent);
  ~SkinWindow() override;

  void Build(const ObjectBlock& block) override;
  void ShowObject() override;
  void HideObject() override;
  void MinimizeObject() override;
  // In bar mode the part beyond the window's earlier width is black.
  void PaintContent(HDC dc) const override;

  const WindowProperties& properties() const { return window_properties_; }
  bool is_main() const { return main_; }
  WindowMode mode() const { return window_properties_.mode; }
  // The mode the window had when last hidden or minimised; Normal when none.
  WindowMode remembered_mode() const { return remembered_mode_; }

  // Enter or leave auto-hide, desktop bar and full-screen mode.
  void SetAutoHide(bool on);
  void SetLiraBar(bool on);
  void SetFullScreen(bool on);
  // A plain mode change, for normal, DOCKING and POPUP; the window menu
  // leaves the other modes through their operations first.
  void SetMode(WindowMode mode);
  bool always_on_top() const { return window_properties_.always_on_top; }
  // The flag, and the window into or out of the topmost layer in its place.
  void SetAlwaysOnTop(bool on);
  bool fast_move() const { return window_properties_.fast_move; }
  void SetFastMove(bool on) { window_properties_.fast_move = on; }
  // Whether the window is registered as a desktop bar, and the bar's edge.
  bool bar_registered() const { return bar_.registered; }
  BarEdge bar_edge() const { return bar_.edge; }
  DragOperation drag() const { return drag_; }
  // The window shape set from the key colour; empty when none.
  HRGN shape() const { return static_cast<HRGN>(region_.Get()); }
  // Writes the saved values; done once, at destruction by the skin set.
  void SaveValues();
  // Moves by an offset without activation (docking).
  void MoveBy(Point offset);

 protected:
  LRESULT OnSize(const forms::Message& m) override;
  LRESULT OnMouseMove(const forms::Message& m) override;
  LRESULT OnLeftButtonDown(const forms::Message& m) override;
  bool OnWheelAt(int notches, POINT screen) override;
  LRESULT OnLeftButtonUp(const forms::Message& m) override;
  LRESULT OnRightButtonDown(const forms::Message& m) override;
  LRESULT OnKindMessage(const forms::Message& m) override;

 private:
  LRESULT OnMove(const forms::Message& m);
  LRESULT OnActivate(const forms::Message& m);
  LRESULT OnSystemCommand(const forms::Message& m);
  std::string SettingName(settings::WindowField field) const;
  void ApplyShape();
  void StartDrag(Point cursor);
  void ContinueDrag(Point cursor);
  void EndDrag();
  void DrawOutline(const Rect& r) const;
  Size TileCell() const;
  // Hiding and minimising remember the mode and leave bar and full screen.
  void LeaveModeForHiding();
  void PlaceBar();
  void BarNotification(WPARAM code, LPARAM parameter);
  void AutoHideTick();
  // At destruction: the shell and the display are given back what the modes took.
  void LeaveModesForGood();

  struct BarState {
    bool registered = false;
    LONG_PTR style = 0;
    LONG_PTR ex_style = 0;
    bool always_on_top = false;
    Rect rect;
    BarEdge edge = BarEdge::Top;
    int thickness_across = 0;
    int thickness_down = 0;
    int width_before = 0;  // painted black to the right of this
  };
  struct FullScreenState {
    bool display_changed = false;
    bool always_on_top = false;
    Rect rect;
  };

  WindowProperties window_properties_;
  BarState bar_;
  FullScreenState full_screen_;
  bool auto_hide_always_on_top_ = false;
  bool main_ = false;
  bool saved_ = false;
  WindowMode remembered_mode_ = WindowMode::Normal;
  Size screen_;
  DragOperation drag_ = DragOperation::None;
  Point drag_anchor_;
  Rect drag_start_;
  Rect drag_rect_;
  bool outline_shown_ = false;
  Point last_position_;
};

}  // namespace melodeck::skin
