// The equalizer: 16 bands and a preamplifier line painted with the mouse,
// four presets kept in the settings and sent to the engine on every change.
#pragma once

#include "skin/equalizer_logic.h"
#include "skin/win32/skin_object.h"

namespace melodeck::skin {

class SkinEqualizer : public SkinObject {
 public:
  SkinEqualizer(SkinSet& set, std::string name, SkinObject* parent);
  ~SkinEqualizer() override;

  void Build(const ObjectBlock& block) override;
  void PaintContent(HDC dc) const override;

  const EqualizerPresets& presets() const { return presets_; }
  const EqualizerColours& colours() const { return colours_; }
  // EQLOADSETA..D: the preset becomes current, goes to the engine and shows.
  void LoadPreset(int preset);
  // EQRESET: the current preset becomes neutral and goes to the engine.
  void ResetPreset();
  void SendPreset();
  // Another equalizer's edit: its four presets are taken over and shown.
  void TakePresets(const EqualizerPresets& presets);
  // Writes EQCurrentSet and EQSet; done once, by the skin set or the destructor.
  void SaveValues();

 protected:
  LRESULT OnMouseMove(const forms::Message& m) override;
  LRESULT OnLeftButtonDown(const forms::Message& m) override;
  LRESULT OnLeftButtonUp(const forms::Message& m) override;
  LRESULT OnRightButtonDown(const forms::Message& m) override;
  LRESULT OnRightButtonUp(const forms::Message& m) override;
  LRESULT OnKindMessage(const forms::Message& m) override;

 private:
  void Press(const forms::Message& m);
  void Edit(const forms::Message& m);
  void Release();
  Size BandArea() const { return {common_.width, common_.height}; }

  EqualizerPresets presets_;
  std::optional<EqualizerEdit> last_edit_;  // the drag's previous edit
  EqualizerColours colours_;
  bool saved_ = false;
};

}  // namespace melodeck::skin
