/*
 * Turns mouse points into equalizer edits, edits into preset values, and values into pixels and
 * colours. EditAtPoint gives one edit, EditsAlongDrag widens it to the bands a quick move jumped
 * over, and EqualizerPresets::Apply stores an edit in the current set. DrawingOfBand and
 * PreampLineY undo the 0.5 offset that EditAtPoint adds, so a drawn level lands at about the
 * height that was clicked.
 */
#include "skin/equalizer_logic.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace melodeck::skin {

namespace {

// NaN needs its own test because it fails both comparisons inside std::clamp and would come back
// unchanged. Infinities simply clamp to an end of the range.
float KeepInRange(float value, float low, float high) {
  if (std::isnan(value)) return 1.0f;
  return std::clamp(value, low, high);
}

}  // namespace

int EqualizerWidth(int width) { return width <= 0 ? 0 : width - width % kEqualizerBands; }

bool EqualizerHasBands(Size size) { return size.width >= kEqualizerBands && size.height > 0; }

EqualizerColours ChooseEqualizerColours(Colour brush, Colour pen, std::optional<Colour> maximum,
                                        std::optional<Colour> minimum, std::optional<Colour> preamp) {
  // Averages the brush with the midpoint of brush and pen, so the brush weighs about three
  // quarters: 200 and 100 give (200 + 150) / 2 = 175.
  auto mix = [](int b, int p) { return (b + (b + p) / 2) / 2; };
  EqualizerColours c;
  c.maximum = maximum.value_or(MakeColour(mix(RedOf(brush), RedOf(pen)), mix(GreenOf(brush), GreenOf(pen)),
                                          mix(BlueOf(brush), BlueOf(pen))));
  c.minimum = minimum.value_or(pen);
  c.preamp = preamp.value_or(pen);
  return c;
}

BandDrawing DrawingOfBand(int band, float gain, Size size, const EqualizerColours& colours) {
  BandDrawing d;
  const int h = size.height;
  const int b = EqualizerWidth(size.width) / kEqualizerBands;
  d.x0 = band * b;
  // Width 100 rounds to 96, so bands start every 6 pixels and band 1 runs from x0 = 6 to x1 = 10.
  d.x1 = d.x0 + b - 2;
  // Gain 1.5 puts the top at 0 and gain 0.5 at h; with h = 100, gain 1.0 gives 50.
  d.top = TruncateToInt(h - (static_cast<double>(gain) - 0.5) * h);
  const double f = h > 0 ? static_cast<double>(h - d.top) / h : 0.0;
  auto component = [f](int maximum, int minimum) {
    return std::abs(TruncateToInt(f * (maximum - minimum) + minimum)) % 256;
  };
  d.bar = MakeColour(component(RedOf(colours.maximum), RedOf(colours.minimum)),
                     component(GreenOf(colours.maximum), GreenOf(colours.minimum)),
                     component(BlueOf(colours.maximum), BlueOf(colours.minimum)));
  return d;
}

int PreampLineY(float preamp, int height) {
  return TruncateToInt(height - height * (static_cast<double>(preamp) - 0.5));
}

std::optional<EqualizerEdit> EditAtPoint(Size size, unsigned x, unsigned y, unsigned key_state) {
  // Only the low 16 bits count, so a coordinate of -1 becomes 65535 and normally fails the right
  // and bottom test below.
  x &= 0xFFFF;
  y &= 0xFFFF;
  const int w = EqualizerWidth(size.width);
  const int h = size.height;
  if (!EqualizerHasBands(Size{w, h})) return std::nullopt;
  if (x > static_cast<unsigned>(w) || y > static_cast<unsigned>(h)) return std::nullopt;
  // 0.0625 is 1/16, making the divisor one band's width: w = 96 and x = 50 give 50 / 6, band 8.
  // The point x = w yields 16, which only the preamplifier branch accepts.
  const int band = TruncateToInt(x / (w * 0.0625));
  const float value = std::max(0.1f, static_cast<float>(static_cast<double>(h - static_cast<int>(y)) / h + 0.5));
  EqualizerEdit edit;
  edit.value = value;
  // Compares the whole key state, not one bit, so the left button together with Shift or Control
  // sets the preamplifier.
  if (key_state == kKeyLeftButton) {
    if (band < 0 || band >= kEqualizerBands) return std::nullopt;
    edit.band = band;
    return edit;
  }
  edit.preamp = true;
  edit.value = std::clamp(value, kPreampMinimum, kPreampMaximum);
  return edit;
}

std::vector<EqualizerEdit> EditsAlongDrag(const std::optional<EqualizerEdit>& previous, const EqualizerEdit& now) {
  if (!previous || previous->preamp || now.preamp) return {now};
  const int from = previous->band;
  const int steps = std::abs(now.band - from);
  if (steps <= 1) return {now};
  const int direction = now.band > from ? 1 : -1;
  std::vector<EqualizerEdit> edits;
  for (int i = 1; i <= steps; ++i) {
    EqualizerEdit edit = now;
    edit.band = from + direction * i;
    // From band 2 at 1.0 to band 5 at 1.3, bands 3, 4 and 5 get 1.1, 1.2 and 1.3. The previous
    // band is not repeated.
    edit.value = previous->value + (now.value - previous->value) * static_cast<float>(i) / static_cast<float>(steps);
    edits.push_back(edit);
  }
  return edits;
}

EqualizerPresets::EqualizerPresets() {
  for (auto& set : sets) set.fill(1.0f);
}

void EqualizerPresets::Apply(const EqualizerEdit& edit) {
  if (edit.preamp) {
    Current()[kEqualizerBands] = edit.value;
  } else if (edit.band >= 0 && edit.band < kEqualizerBands) {
    Current()[edit.band] = edit.value;
  }
}

void EqualizerPresets::Load(int preset) { current = PresetFromSetting(preset); }

void EqualizerPresets::ResetCurrent() { Current().fill(1.0f); }

int PresetFromSetting(int stored) { return stored >= 0 && stored < kEqualizerPresets ? stored : 0; }

bool ReadPresetBlock(std::span<const std::uint8_t> block, EqualizerPresets& presets) {
  // Checked before anything is copied, so a refused block leaves the presets untouched and the
  // reads below stay within the 4 * 17 * 4 = 272 bytes.
  if (block.size() != static_cast<std::size_t>(kEqualizerSetBytes)) return false;
  std::size_t at = 0;
  for (auto& set : presets.sets) {
    for (int i = 0; i < kEqualizerValues; ++i) {
      float value;
      std::memcpy(&value, block.data() + at, sizeof value);
      at += sizeof value;
      set[i] = i < kEqualizerBands ? KeepInRange(value, kBandMinimum, kBandMaximum)
                                   : KeepInRange(value, kPreampMinimum, kPreampMaximum);
    }
  }
  return true;
}

// Must keep the order ReadPresetBlock expects: set after set, the preamplifier last in each. The
// index of the preset in use is not part of the block.
std::vector<std::uint8_t> WritePresetBlock(const EqualizerPresets& presets) {
  std::vector<std::uint8_t> block(kEqualizerSetBytes);
  std::size_t at = 0;
  for (const auto& set : presets.sets) {
    for (float value : set) {
      std::memcpy(block.data() + at, &value, sizeof value);
      at += sizeof value;
    }
  }
  return block;
}

}  // namespace melodeck::skin
