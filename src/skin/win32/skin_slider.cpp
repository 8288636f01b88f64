/*
 * Turns mouse, wheel, broadcast and player input into one float value, carries that value out as a
 * command, and shows it as a knob window moved in its parent or as a rectangle composed off
 * screen. Input handlers store the value through TakeValue, then either apply it here and
 * broadcast without run, or broadcast with run so that the receivers apply it. The popup-open flag
 * doubles as the drag state and holds back reports from a scrolled view. Build reads the script
 * before Finish, which picks the starting value, keeps the scripted path and draws for the first
 * time.
 */
#include "skin/win32/skin_slider.h"

#include <windowsx.h>

#include <bit>

#include "skin/geometry.h"
#include "skin/win32/skin_display.h"
#include "skin/win32/skin_host.h"
#include "skin/win32/skin_set.h"

namespace melodeck::skin {
namespace {

// Commands carry a 32-bit integer, so the float travels as its bit pattern: 1.0f goes out as
// 0x3F800000 and ReceiveBroadcast casts it back without rounding.
uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

}  // namespace

SkinSlider::SkinSlider(SkinSet& set, std::string name, SkinObject* parent)
    : SkinObject(set, ObjectKind::Slider, std::move(name), parent) {}

SkinSlider::~SkinSlider() {
  // Writes nothing if the value was saved earlier, since saved_ is set by the first call.
  SaveValue();
  set().Places().position.Release(this);
}

void SkinSlider::Build(const ObjectBlock& block) {
  slider_.resolution = 1;
  CreateObjectWindow();
  ScanSlider(block, slider_);
  RunCommonScan(block, this, common_, *this);
  Finish();
  // Comes after Finish, which has by then placed the knob at the starting value or composed the
  // rectangle's picture.
  if (visible_) ShowObject();
  // A knob travels across the panels beside it and stays above them.
  if (IsKnobSlider(slider_.geometry) && window()) {
    SetWindowPos(window(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void SkinSlider::Finish() {
  // A zero from the script counts as 1 before StartingValue and the later snapping use it.
  if (slider_.resolution == 0) slider_.resolution = 1;
  const Command c = command();
  // Stays empty only for a command without a saved setting. Otherwise it holds the stored number
  // or the setting's default, so the command is applied below even at a first start.
  std::optional<int> saved;
  if (const settings::IntSetting* setting = SavedSliderSetting(c)) {
    saved = host().ReadIntSetting(setting->name, setting->default_value);
  }
  TakeValue(StartingValue(c, saved, slider_.resolution, slider_.value));
  if (saved) ApplySliderCommand();
  if (c == Command::Position) set().Places().position.Take(this);

  // Copied before any resize. OnSize computes the path from this copy each time.
  scripted_ = slider_;
  scripted_size_ = {common_.width, common_.height};
  common_.draw_type = DrawType::Bitmap;
  // A rectangle's window paints the work picture, so the state slot points there and
  // ComposeRectangle draws into it. A knob window paints its own picture slots.
  if (IsRectangleSlider(slider_.geometry)) {
    MakeWorkPicture();
    SetStateSlot(kWorkSlot);
  }
  DrawSlider();
  if (common_.popup.empty()) {
    if (const char* popup = DefaultSliderPopup(c)) common_.popup = popup;
  }
}

// Keeps value_ and the command's integer in step and leaves the command state as it was. It
// neither applies nor draws, so callers do that afterwards in the order they need.
void SkinSlider::TakeValue(float value) {
  value_ = value;
  SetCommand(Bits(value), command_state());
}

// Goes straight to this slider's own handler, so other objects with the same function name are not
// told.
void SkinSlider::SetValue(float value) { ReceiveBroadcast(true, Bits(value), command_state()); }

void SkinSlider::LinkScrolledView(ScrolledView& view, SkinObject& view_object, Command value_name) {
  // One view kept as two pointers that are not owned: scrolling goes through the first, wheel
  // turns through the second.
  scrolled_view_ = &view;
  scrolled_object_ = &view_object;
  common_.function = CommandName(value_name);
}

void SkinSlider::ShowScrollValue(float percent) {
  if (dragging()) return;  // the user's drag wins over the view's report
  // The command is not applied here: the report comes from the view, and applying it would scroll
  // that view again.
  TakeValue(percent);
  DrawSlider();
}

void SkinSlider::SaveValue() {
  if (saved_) return;
  // The first call decides what is stored; a value changed after it is not written.
  saved_ = true;
  if (const settings::IntSetting* setting = SavedSliderSetting(command())) {
    host().WriteIntSetting(setting->name, SavedSliderValue(value_, slider_.resolution));
  }
}

void SkinSlider::ApplySliderCommand() {
  SkinObject* target = Target();
  const Command c = command();
  SkinHost& h = host();
  switch (c) {
    case Command::Volume:
    case Command::Pan:
    case Command::Speed:
    case Command::Position: {
      // The result is a list of optional parts, and only the parts present are carried out. The
      // drag state is passed in because a value may act differently during a drag and at its end.
      const SliderEffect effect =
          ApplySliderValue(c, value_, slider_.resolution, dragging(), path(), h.EngineFloat(pvLength));
      if (effect.setting) h.SetEngineFloat(*effect.setting, effect.setting_value);
      if (effect.show_levels) h.ShowSoundLevels();
      if (effect.read_out) ShowTextInDisplays(set(), *effect.read_out);
      if (effect.followed_seek) {
        h.FollowSeek(effect.setting_value);
        ShowPositionInDisplays(set(), effect.setting_value, false);
      }
      break;
    }
    case Command::ScrollPlaylist:
    case Command::ScrollLyric: {
      // The linked view, else a target of the right kind; any other object is left alone.
      const ObjectKind kind = c == Command::ScrollPlaylist ? ObjectKind::Playlist : ObjectKind::Lyric;
      ScrolledView* view = scrolled_view_;
      // The kind is compared first, so a playlist command does not scroll a lyric view. The cast
      // gives null for an object that is no ScrolledView, and then nothing scrolls.
      if (!view && target && target->kind() == kind) view = dynamic_cast<ScrolledView*>(target);
      if (view) view->ScrollFromSlider(value_);
      break;
    }
    default:
      break;
  }
}

// Replaces the work picture with one of the present size. With a zero width or height it stays
// empty, which ComposeRectangle tests for.
void SkinSlider::MakeWorkPicture() {
  Picture work;
  const int w = common_.width;
  const int h = common_.height;
  if (w > 0 && h > 0) {
    forms::WindowDc screen(nullptr);
    // Made from the screen's DC: a bitmap compatible with a fresh memory DC would be monochrome.
    work.bitmap.Reset(CreateCompatibleBitmap(screen.Get(), w, h));
    work.size = {w, h};
  }
  SetPicture(kWorkSlot, std::move(work));
}

// Draws two layers, background and then knob; the other way round the background would cover the
// knob.
void SkinSlider::ComposeRectangle() {
  const Picture& work = picture(kWorkSlot);
  if (!work) return;
  forms::WindowDc screen(nullptr);
  forms::UniqueMemoryDc dc(CreateCompatibleDC(screen.Get()));
  forms::SelectedObject onto(dc.Get(), work.bitmap.Get());
  const Size area = work.size;
  const Picture& background = picture(kBackgroundSlot);
  if (background) {
    forms::UniqueMemoryDc from(CreateCompatibleDC(screen.Get()));
    forms::SelectedObject source(from.Get(), background.bitmap.Get());
    ThreeCellBlits(background.size, area, IsVerticalSlider(slider_.geometry), Rect{0, 0, area.width, area.height},
                   [&](const Blit& b) {
                     BitBlt(dc.Get(), b.dst_x, b.dst_y, b.width, b.height, from.Get(), b.src_x, b.src_y, SRCCOPY);
                   });
  } else {
    forms::UniqueGdiObject pen(CreatePen(PS_SOLID, 1, common_.pen_colour));
    forms::UniqueGdiObject brush(CreateSolidBrush(common_.brush_colour));
    // GDI does not delete an object that is still selected. Declared after the pen and the brush,
    // the selections go out of scope before them.
    forms::SelectedObject p(dc.Get(), pen.Get());
    forms::SelectedObject b(dc.Get(), brush.Get());
    Rectangle(dc.Get(), 0, 0, area.width, area.height);
  }
  const Picture& knob = picture(knob_slot_);
  const std::optional<Point> at = PointAtValue(path(), value_);
  if (knob && at) {
    const Point corner = CentredAt(*at, knob.size);
    forms::UniqueMemoryDc from(CreateCompatibleDC(screen.Get()));
    forms::SelectedObject source(from.Get(), knob.bitmap.Get());
    // A plain copy without a mask: the knob picture's whole rectangle covers the background.
    BitBlt(dc.Get(), corner.x, corner.y, knob.size.width, knob.size.height, from.Get(), 0, 0, SRCCOPY);
  }
}

void SkinSlider::DrawSlider() {
  if (IsRectangleSlider(slider_.geometry)) {
    ComposeRectangle();
    PaintObject(true);
    return;
  }
  // A path that gives no point leaves the knob where it is.
  const std::optional<Point> at = PointAtValue(path(), value_);
  if (!at) return;
  const Point corner = CentredAt(*at, {common_.width, common_.height});
  // Frequent reports from the player often land on the same pixel; the window is then neither
  // moved nor repainted.
  if (corner.x == common_.left && corner.y == common_.top) return;
  common_.left = corner.x;
  common_.top = corner.y;
  if (!window()) return;
  SetWindowPos(window(), nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The place the knob left is drawn again at once.
  if (HWND parent_window = GetParent(window())) UpdateWindow(parent_window);
}

void SkinSlider::ReceiveBroadcast(bool run, uint32_t value, int state) {
  // Command and value are both stored before the command runs, because ApplySliderCommand reads
  // value_.
  SetCommand(value, state);
  value_ = std::bit_cast<float>(value);
  if (run) ApplySliderCommand();
  DrawSlider();
}

void SkinSlider::SetPositionFromPlayer(double seconds) {
  const std::optional<float> value = PositionSliderValue(seconds, host().EngineFloat(pvLength), dragging());
  if (!value) return;
  // Only shown, not applied: applying it would seek the song to the place it is already playing.
  TakeValue(*value);
  DrawSlider();
}

void SkinSlider::FollowParentResize() { DrawSlider(); }

LRESULT SkinSlider::OnSize(const forms::Message& m) {
  const LRESULT result = SkinObject::OnSize(m);
  // Minimising is passed over, and so are sliders without anchoring, whose path keeps its scripted
  // size.
  if (m.wparam == SIZE_RESTORED && IsRectangleSlider(slider_.geometry) && common_.anchoring != Anchoring::None) {
    MakeWorkPicture();
    const std::size_t n = static_cast<std::size_t>(slider_.way_point_count);
    // Scaled from the script's points, not from the last result, so rounding does not add up.
    // Scripted 100 wide, resized to 150 and then 200, the second step scales 100 to 200, not 150
    // to 200.
    RescaleWayPoints(std::span<WayPoint>(slider_.way_points.data(), n),
                     SliderPath(scripted_.way_points.data(), n), scripted_size_, {common_.width, common_.height});
    DrawSlider();
  }
  return result;
}

Point SkinSlider::PointerOnPath() const {
  // The coordinates in a mouse message are relative to the knob's window, which itself moves
  // during the drag, so the screen position is converted instead.
  const Point cursor = MessageCursor();
  POINT p{cursor.x, cursor.y};
  HWND frame = IsKnobSlider(slider_.geometry) ? GetParent(window()) : window();
  if (frame) ScreenToClient(frame, &p);
  return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

bool SkinSlider::OnWheel(int notches) {
  // Taken but ignored during a drag, so the value does not leave the pointer.
  if (dragging()) return true;
  const Command c = command();
  if (c == Command::ScrollPlaylist || c == Command::ScrollLyric) {
    SkinObject* view = scrolled_object_ ? scrolled_object_ : Target();
    // The check against this stops endless recursion when the slider's target is the slider
    // itself.
    return view && view != this && view->OnWheel(notches);
  }
  const float length = host().EngineFloat(pvLength);
  float from = value_;
  // A seek by wheel starts from where the engine is now; the stored value serves only if that
  // gives no answer.
  if (c == Command::Position) from = PositionValueNow(host().EngineFloat(pvPosition), length, path()).value_or(value_);
  const std::optional<float> after = ValueAfterWheel(c, from, notches, path(), length);
  if (!after) return false;
  // A seek keeps its fraction of a unit: five seconds stay five seconds.
  TakeValue(c == Command::Position ? *after : SnapToResolution(*after, slider_.resolution));
  ApplySliderCommand();
  // The command has just been applied, so the others only take over the value; with run it would
  // be carried out again.
  Broadcast(false);
  return true;
}

void SkinSlider::Broadcast(bool run) {
  if (function().empty()) {
    // No name to carry the value: this slider alone follows.
    if (run) ApplySliderCommand();
    DrawSlider();
    return;
  }
  set().BroadcastCommand(run, function(), Bits(value_), command_state());
}

LRESULT SkinSlider::OnLeftButtonDown(const forms::Message& m) {
  if (slider_.way_point_count < 1) return 0;
  // This flag is what dragging() reads. The capture keeps moves and the release coming here when
  // the pointer leaves the window.
  SetPopupOpen(true);
  SetCapture(window());
  if (IsKnobSlider(slider_.geometry)) {
    // The value waits for the first move: a click on the knob seeks nowhere.
    SetStateSlot(kPressedKnobSlot);
    PaintObject(true);
  } else {
    const Point pressed{GET_X_LPARAM(m.lparam), GET_Y_LPARAM(m.lparam)};
    TakeValue(ValueAtPress(path(), slider_.geometry, pressed, value_));
    knob_slot_ = kPressedKnobSlot;
    DrawSlider();
  }
  return 0;
}

bool SkinSlider::TrackContains(Point in_parent) const {
  return IsKnobSlider(slider_.geometry) && slider_.way_point_count >= 1 && IsShown() &&
         PressOnKnobTrack(path(), {common_.width, common_.height}, in_parent);
}

bool SkinSlider::TakeTrackPress(Point in_parent) {
  // Refused during a drag, so a second press cannot start another one.
  if (dragging() || !TrackContains(in_parent)) return false;
  SetPopupOpen(true);
  SetCapture(window());
  SetStateSlot(kPressedKnobSlot);
  PaintObject(true);
  // The press is beside the knob, so unlike a press on it the value changes at once.
  TakeValue(ValueUnderPointer(path(), slider_.geometry, in_parent, value_));
  if (DragAppliesOnlyHere(command())) {
    ApplySliderCommand();
    Broadcast(false);
  } else {
    Broadcast(true);
  }
  return true;
}

LRESULT SkinSlider::OnMouseMove(const forms::Message& m) {
  if (slider_.way_point_count < 1 || !dragging()) return DefaultHandler(m);
  // The knob's centre follows the pointer along the path.
  TakeValue(ValueUnderPointer(path(), slider_.geometry, PointerOnPath(), value_));
  // Either the command runs once here and the receivers just follow, or the receivers run it
  // themselves. Doing both would apply it twice.
  if (DragAppliesOnlyHere(command())) {
    ApplySliderCommand();
    Broadcast(false);
  } else {
    Broadcast(true);
  }
  return 0;
}

LRESULT SkinSlider::OnLeftButtonUp(const forms::Message&) {
  // A release without a drag, such as one after a lost capture, must not apply the command again.
  if (slider_.way_point_count < 1 || !dragging()) return 0;
  EndDrag();
  return 0;
}

LRESULT SkinSlider::OnKindMessage(const forms::Message& m) {
  // Capture taken away (another window, a task switch): the drag ends as a
  // release ends it, so the cursor comes back and the slider hears the player.
  if (m.id == WM_CAPTURECHANGED && dragging() && reinterpret_cast<HWND>(m.lparam) != window()) {
    EndDrag();
    return 0;
  }
  return DefaultHandler(m);
}

void SkinSlider::EndDrag() {
  // Cleared first: the command below then runs as the end of a drag, and the WM_CAPTURECHANGED
  // sent by ReleaseCapture does not end the drag a second time.
  SetPopupOpen(false);
  TakeValue(SnapToResolution(value_, slider_.resolution));
  ApplySliderCommand();
  Broadcast(false);
  host().ShowCurrentSongInfo();
  if (IsKnobSlider(slider_.geometry)) {
    SetStateSlot(kKnobSlot);
    PaintObject(true);
  } else {
    knob_slot_ = kKnobSlot;
    DrawSlider();
  }
  // After a lost capture another window may hold it, and it is left alone.
  if (GetCapture() == window()) ReleaseCapture();
  PurgeMouseMessages();
}

}  // namespace melodeck::skin
