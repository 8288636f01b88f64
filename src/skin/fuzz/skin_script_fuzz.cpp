// Feeds arbitrary bytes to the skin reader as UI.TXT, then runs the pure
// logic the objects apply to what was read (target resolution, painting
// geometry, button presses), all of which must stay inside their buffers
// and finish quickly whatever the script says.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "skin/button_logic.h"
#include "skin/geometry.h"
#include "skin/script_check.h"
#include "skin/script_reader.h"
#include "skin/window_geometry.h"
#include "skin/testing/recording_factory.h"

using namespace melodeck::skin;

namespace {
// Pictures by the length of their name: some missing, some unreadable, the rest of odd sizes.
class FuzzPictures final : public SkinFiles {
 public:
  // The answer depends on the path's length alone, so a failing input replays identically. Some
  // readable pictures still have an empty side: length 37 gives width 0 and height 8.
  PictureLook LookAtPicture(const std::string& path) override {
    if (path.size() % 5 == 0) return {};
    if (path.size() % 5 == 1) return {PictureState::Unreadable, {}};
    return {PictureState::Read, {static_cast<int>(path.size() % 37), static_cast<int>(path.size() % 29)}};
  }
  bool FileExists(const std::string& path) override { return path.size() % 2 == 0; }
};
}  // namespace

// The entry point libFuzzer calls once per input. The context, factory and container are locals,
// so one run's objects do not carry over into the next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  SkinContext skin{"SKIN\\FUZZ\\", "FUZZ", {}};
  // The parity of the input length picks the tint, so both settings are reached without taking any
  // bytes away from the script.
  if (size % 2 == 1) skin.tint = {50, 150, 100};
  test_support::RecordingFactory factory;
  // Uses the same size formula as FuzzPictures, but without its missing and unreadable cases.
  factory.any_picture = [](const std::string& path) {
    return Size{static_cast<int>(path.size() % 37), static_cast<int>(path.size() % 29)};
  };
  ScriptNode container;
  ReadSkinScript(script, skin, &container, factory);
  FuzzPictures pictures;
  const SkinCheck check = CheckSkinScript(script, skin, pictures);
  // The texts are discarded; the two calls run only so that a fault inside them shows up.
  FormatSkinProblems("UI.TXT", check.problems);
  MainSkinProblem("FUZZ", check);

  const auto& objects = factory.objects;
  const auto name_at = [&objects](std::size_t i) -> std::string_view { return objects[i]->name; };
  const Rect clip{0, 0, 1024, 768};
  std::size_t pieces = 0;
  const BlitVisitor count = [&pieces](const Blit& b) {
    // Emit in geometry.cpp drops empty pieces, so one arriving here means that rule broke. The
    // trap stops the process, which makes the fuzzer report the input.
    if (b.width <= 0 || b.height <= 0) __builtin_trap();
    ++pieces;
  };
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const auto& o = *objects[i];
    const CommonProperties& p = o.common;
    ResolveTarget(p.target, i, objects.size(), name_at);
    // The slot is tested before it indexes bitmaps; one out of range is replaced by a default
    // Size.
    const Size picture = p.state_slot >= 0 && p.state_slot < kStateSlots ? o.bitmaps[p.state_slot] : Size{};
    const Size area{p.width, p.height};
    NinePartBlits(picture, area, clip, count);
    HBarBlits(picture, area, p.repeat_start, p.repeat_length, clip, count);
    VBarBlits(picture, area, p.repeat_start, p.repeat_length, clip, count);
    PatternBlits(picture, area, clip, count);
    ThreeCellBlits(picture, area, p.width < p.height, clip, count);
    const Rect rect{p.left, p.top, p.width, p.height};
    // The parent change is +width and -height, so an ABCD child doubles its width and shrinks to
    // height 0. SubtractSaturated does the negation because plain -height would overflow for
    // INT_MIN.
    const Rect moved = AnchorChild(rect, p.anchoring, p.width, SubtractSaturated(0, p.height));
    PlacePopupWindow(Point{p.left, p.top}, Size{1024, 768}, moved);
    ParentBackgroundPiece(moved, picture);
    for (DragOperation op : {DragOperation::SizeTopLeft, DragOperation::SizeBottomRight, DragOperation::Move}) {
      const Rect dragged = DragRectangle(op, rect, Point{p.minimum_width, p.minimum_height},
                                         Point{p.maximum_width, p.maximum_height}, picture);
      // Chains the steps, so each works on whatever extreme rectangle the one before it returned.
      FinishSizing(OutlineRect(KeepReachable(dragged, Size{1024, 768})), p.minimum_width, p.minimum_height);
    }
    DragZone(Point{p.repeat_start, p.repeat_length}, rect);
    if (o.kind == ObjectKind::Button) {
      ButtonState button{o.button.behaviour, CommandFromName(p.function), o.button.state, false, 0};
      // Presses the same button three times without resetting it, so later rounds start from the
      // state the earlier ones left. Only the second round passes true to MoveOverButton.
      for (int press = 0; press < 3; ++press) {
        PressButton(button, o.button.group_count);
        MoveOverButton(button, press == 1);
        ReleaseButton(button);
        // After every release the state must map to a slot from 0 to 2.
        if (SlotForState(button.state) < 0 || SlotForState(button.state) > 2) __builtin_trap();
      }
    }
  }
  return 0;
}
