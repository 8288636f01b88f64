/*
 * Turns mouse drags into edits of the current equalizer preset, repaints the bars and sends the
 * gains to the engine while the drag is still going. Press opens the drag and takes the mouse
 * capture, Edit works only while it is open, and Release closes it and hands the presets to the
 * set's other equalizers. Build fills the presets from the settings; SaveValues writes them back
 * once, at the latest from the destructor.
 */
#include "skin/win32/skin_equalizer.h"

#include <vector>

#include "settings/settings_table.h"
#include "skin/win32/skin_host.h"
#include "skin/win32/skin_set.h"

namespace melodeck::skin {

SkinEqualizer::SkinEqualizer(SkinSet& set, std::string name, SkinObject* parent)
    : SkinObject(set, ObjectKind::Equalizer, std::move(name), parent) {}

SkinEqualizer::~SkinEqualizer() { SaveValues(); }

void SkinEqualizer::Build(const ObjectBlock& block) {
  CreateObjectWindow();
  RunCommonScan(block, this, common_, *this);
  EqualizerProperties properties;
  ScanEqualizer(block, properties);
  // Too narrow for bands it keeps its size and shows its background.
  if (EqualizerWidth(common_.width) > 0) common_.width = EqualizerWidth(common_.width);
  colours_ = ChooseEqualizerColours(common_.brush_colour, common_.pen_colour, properties.maximum_colour,
                                    properties.minimum_colour, properties.preamp_colour);

  const auto& current = settings::kEQCurrentSet;
  presets_.current = PresetFromSetting(host().ReadIntSetting(current.name, current.default_value));
  // Packing the presets first gives the buffer its right size and valid contents. ReadBlockSetting
  // leaves it alone when the setting is missing or of another size, so unpacking then returns what
  // was packed.
  std::vector<std::uint8_t> block_bytes = WritePresetBlock(presets_);
  host().ReadBlockSetting(settings::kEQSet.name, block_bytes.data(), block_bytes.size());
  ReadPresetBlock(block_bytes, presets_);
  // Read again after unpacking, so this separate setting has the last word on which preset is
  // current.
  presets_.current = PresetFromSetting(host().ReadIntSetting(current.name, current.default_value));

  LoadPreset(presets_.current);
  // Indexed by preset number, so the order must follow presets 0 to 3: preset 2 announces
  // EqLoadSetC.
  static constexpr Command kPresetButtons[] = {Command::EqLoadSetA, Command::EqLoadSetB, Command::EqLoadSetC,
                                               Command::EqLoadSetD};
  set().BroadcastCommand(false, CommandName(kPresetButtons[presets_.current]), 0, 1);
  SendPreset();
  if (visible_) ShowObject();
  PaintObject(true);
}

void SkinEqualizer::SaveValues() {
  // Once saved, later changes to the presets are no longer written, and the destructor's call does
  // nothing.
  if (saved_) return;
  saved_ = true;
  host().WriteIntSetting(settings::kEQCurrentSet.name, presets_.current);
  const std::vector<std::uint8_t> block = WritePresetBlock(presets_);
  host().WriteBlockSetting(settings::kEQSet.name, block.data(), block.size());
}

void SkinEqualizer::SendPreset() { host().SendEqualizer(presets_.Current().data()); }

void SkinEqualizer::LoadPreset(int preset) {
  presets_.Load(preset);
  SendPreset();
  PaintObject(true);
}

void SkinEqualizer::ResetPreset() {
  presets_.ResetCurrent();
  SendPreset();
}

void SkinEqualizer::TakePresets(const EqualizerPresets& presets) {
  // The number of the current preset is not copied, and nothing is sent: the equalizer that was
  // edited has already sent its values.
  presets_.sets = presets.sets;
  PaintObject(true);
}

void SkinEqualizer::PaintContent(HDC dc) const {
  const Size size = BandArea();
  if (!EqualizerHasBands(size)) {
    SkinObject::PaintContent(dc);
    return;
  }
  const int h = size.height;
  forms::UniqueGdiObject background_pen(CreatePen(PS_SOLID, 1, common_.brush_colour));
  forms::UniqueGdiObject background_brush(CreateSolidBrush(common_.brush_colour));
  {
    // A width resized to no whole number of bands leaves a strip on the right.
    const RECT all{0, 0, size.width, h};
    FillRect(dc, &all, static_cast<HBRUSH>(background_brush.Get()));
  }
  forms::UniqueGdiObject frame_pen(CreatePen(PS_SOLID, 1, common_.pen_colour));
  forms::UniqueGdiObject preamp_pen(CreatePen(PS_SOLID, 1, colours_.preamp));
  const auto& values = presets_.Current();
  for (int band = 0; band < kEqualizerBands; ++band) {
    const BandDrawing d = DrawingOfBand(band, values[band], size, colours_);
    {
      forms::SelectedObject p(dc, background_pen.Get());
      forms::SelectedObject b(dc, background_brush.Get());
      // Rectangle leaves out its right and bottom edges, so the background ends just above d.top,
      // where the bar begins.
      Rectangle(dc, d.x0 + 1, 1, d.x1, d.top);
    }
    {
      forms::UniqueGdiObject bar_pen(CreatePen(PS_SOLID, 1, d.bar));
      forms::UniqueGdiObject bar_brush(CreateSolidBrush(d.bar));
      // Declared after the pen and brush, the selections end before those are deleted; GDI does
      // not delete a pen or brush still selected.
      forms::SelectedObject p(dc, bar_pen.Get());
      forms::SelectedObject b(dc, bar_brush.Get());
      Rectangle(dc, d.x0 + 1, d.top, d.x1, h);
    }
    forms::SelectedObject p(dc, frame_pen.Get());
    MoveToEx(dc, d.x0, 0, nullptr);
    LineTo(dc, d.x1, 0);
    LineTo(dc, d.x1, h - 1);
    LineTo(dc, d.x0, h - 1);
    LineTo(dc, d.x0, 0);
  }
  const int b = size.width / kEqualizerBands;
  const int y = PreampLineY(values[kEqualizerBands], h);
  forms::SelectedObject p(dc, preamp_pen.Get());
  for (int band = 0; band < kEqualizerBands; ++band) {
    // LineTo leaves out its end point. At a width of 160 b is 10, so band 0 gets the dash x 1 to 7
    // and band 1 x 11 to 17.
    MoveToEx(dc, band * b + 1, y, nullptr);
    LineTo(dc, (band + 1) * b - 2, y);
  }
}

void SkinEqualizer::Press(const forms::Message& m) {
  if (!EqualizerHasBands(BandArea())) return;
  // The popup flag marks the drag as open and must be set before Edit, which returns at once
  // without it.
  SetPopupOpen(true);
  SetCapture(window());
  // Otherwise the first edit would be joined to the point where the previous drag ended.
  last_edit_.reset();
  Edit(m);
}

void SkinEqualizer::Edit(const forms::Message& m) {
  if (!popup_open()) return;
  const auto edit = EditAtPoint(BandArea(), LOWORD(m.lparam), HIWORD(m.lparam), static_cast<unsigned>(m.wparam));
  if (!edit) return;
  // Two mouse moves can lie several bands apart, so the edits from the previous point to this one
  // are applied together, followed by one repaint and one send.
  for (const EqualizerEdit& each : EditsAlongDrag(last_edit_, *edit)) presets_.Apply(each);
  last_edit_ = edit;
  PaintObject(true);
  SendPreset();
}

void SkinEqualizer::Release() {
  if (!popup_open()) return;
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once and so calls Release
  // again; that inner call then stops at the check above.
  SetPopupOpen(false);
  // After a lost capture another window may hold the mouse, and its capture must stay.
  if (GetCapture() == window()) ReleaseCapture();
  // Every equalizer of the skins shows the same presets.
  for (std::size_t i = 0; i < set().count(); ++i) {
    SkinObject* o = set().at(i);
    if (o->kind() == ObjectKind::Equalizer && o != this) static_cast<SkinEqualizer*>(o)->TakePresets(presets_);
  }
  PaintObject(true);
  PurgeMouseMessages();
}

LRESULT SkinEqualizer::OnMouseMove(const forms::Message& m) {
  Edit(m);
  return 0;
}

LRESULT SkinEqualizer::OnLeftButtonDown(const forms::Message& m) {
  Press(m);
  return 0;
}

LRESULT SkinEqualizer::OnRightButtonDown(const forms::Message& m) {
  Press(m);
  return 0;
}

LRESULT SkinEqualizer::OnLeftButtonUp(const forms::Message&) {
  Release();
  return 0;
}

LRESULT SkinEqualizer::OnRightButtonUp(const forms::Message&) {
  Release();
  return 0;
}

LRESULT SkinEqualizer::OnKindMessage(const forms::Message& m) {
  // Capture taken away mid-drag (a window popping up) ends the edit as a release does.
  if (m.id == WM_CAPTURECHANGED && reinterpret_cast<HWND>(m.lparam) != window()) {
    Release();
    return 0;
  }
  return DefaultHandler(m);
}

}  // namespace melodeck::skin
