// The decisions of the skin equalizer: band geometry and colours, what a
// point under the mouse sets (a band with the left button alone, the
// preamplifier otherwise), and the four presets A-D with their stored form.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "skin/skin_types.h"

namespace melodeck::skin {

inline constexpr int kEqualizerBands = 16;
inline constexpr int kEqualizerValues = 17;  // the bands, then the preamplifier
inline constexpr int kEqualizerPresets = 4;
inline constexpr int kEqualizerSetBytes = kEqualizerPresets * kEqualizerValues * 4;
inline constexpr float kBandMinimum = 0.5f;
inline constexpr float kBandMaximum = 1.5f;
inline constexpr float kPreampMinimum = 0.6f;
inline constexpr float kPreampMaximum = 1.4f;

// Key state bits of a mouse message, as the message carries them.
inline constexpr unsigned kKeyLeftButton = 0x0001;
inline constexpr unsigned kKeyRightButton = 0x0002;
inline constexpr unsigned kKeyShift = 0x0004;
inline constexpr unsigned kKeyControl = 0x0008;

// The equalizer's width rounded down to whole bands.
int EqualizerWidth(int width);
// Under 16 pixels wide or without height an equalizer draws only its
// background and ignores the mouse.
bool EqualizerHasBands(Size size);

struct EqualizerColours {
  Colour maximum = 0;
  Colour minimum = 0;
  Colour preamp = 0;
  friend bool operator==(const EqualizerColours&, const EqualizerColours&) = default;
};
// Unset colours: maximum from brush and pen, minimum and preamplifier the pen.
EqualizerColours ChooseEqualizerColours(Colour brush, Colour pen, std::optional<Colour> maximum,
                                        std::optional<Colour> minimum, std::optional<Colour> preamp);

// One band's drawing, in the equalizer's client coordinates (size after rounding).
struct BandDrawing {
  int x0 = 0;      // frame from x0 to x1
  int x1 = 0;
  int top = 0;     // bar from top to the bottom; cleared above
  Colour bar = 0;
  friend bool operator==(const BandDrawing&, const BandDrawing&) = default;
};
BandDrawing DrawingOfBand(int band, float gain, Size size, const EqualizerColours& colours);
// The preamplifier line's y.
int PreampLineY(float preamp, int height);

// What a point under a pressed mouse sets.
struct EqualizerEdit {
  bool preamp = false;
  int band = 0;  // when not preamp
  float value = 1.0f;
  friend bool operator==(const EqualizerEdit&, const EqualizerEdit&) = default;
};
// x, y as the message carries them (unsigned 16-bit); nullopt for a point
// right of or below the equalizer, a band beyond the last, or an equalizer
// without bands.
std::optional<EqualizerEdit> EditAtPoint(Size size, unsigned x, unsigned y, unsigned key_state);

// The band edits a drag makes from its previous edit to this one: a quick
// move that jumps over bands sets those between on the straight line from
// the previous value. Only `now` when either is the preamplifier or there is
// no previous edit.
std::vector<EqualizerEdit> EditsAlongDrag(const std::optional<EqualizerEdit>& previous, const EqualizerEdit& now);

// The four presets and the one in use.
struct EqualizerPresets {
  std::array<std::array<float, kEqualizerValues>, kEqualizerPresets> sets;
  int current = 0;

  EqualizerPresets();
  std::array<float, kEqualizerValues>& Current() { return sets[current]; }
  const std::array<float, kEqualizerValues>& Current() const { return sets[current]; }
  void Apply(const EqualizerEdit& edit);
  void Load(int preset);        // a preset outside 0..3 loads A
  void ResetCurrent();          // every value of the current preset 1.0
};

// EQCurrentSet: a stored preset outside 0..3 reads as A.
int PresetFromSetting(int stored);
// EQSet: taken only at its full size; every value is kept in its range and a
// value that is not a number reads as neutral. False when ignored.
bool ReadPresetBlock(std::span<const std::uint8_t> block, EqualizerPresets& presets);
std::vector<std::uint8_t> WritePresetBlock(const EqualizerPresets& presets);

}  // namespace melodeck::skin
