/*
 * Checks the equalizer's path from mouse position to stored preset and back to the drawn bars. A
 * point becomes an edit of one band or of the preamplifier, a drag fills in the bands between two
 * edits, and applying an edit changes the current one of four presets. Bands run from 0.5 to 1.5
 * and the preamplifier from 0.6 to 1.4, with 1.0 as neutral, and the same limits apply to values
 * read from a stored block.
 */
#include "skin/equalizer_logic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace melodeck::skin {
namespace {

constexpr Size kSize{170, 100};

TEST(EqualizerGeometry, BandsOfWholePixels) {
  // The width is cut to a multiple of the 16 bands: 170 / 16 gives 10 pixels each, so 160 are used
  // and 10 on the right stay free.
  EXPECT_EQ(EqualizerWidth(170), 160);
  const BandDrawing band3 = DrawingOfBand(3, 1.0f, kSize, EqualizerColours{});
  // Band 3 starts at 3 * 10 = 30 and stops at 38, which leaves a gap before band 4 at 40.
  EXPECT_EQ(band3.x0, 30);
  EXPECT_EQ(band3.x1, 38);
  EXPECT_EQ(band3.top, 50) << "a neutral band fills the lower half";
  EXPECT_EQ(DrawingOfBand(0, 1.5f, kSize, EqualizerColours{}).top, 0);
  EXPECT_EQ(DrawingOfBand(0, 0.5f, kSize, EqualizerColours{}).top, 100);
  // The preamplifier shares the vertical scale of the bands, so its maximum of 1.4 lies at (1.5 -
  // 1.4) * 100 = 10 and not at the top edge.
  EXPECT_EQ(PreampLineY(1.4f, 100), 10);
  EXPECT_EQ(PreampLineY(1.0f, 100), 50);
}

TEST(EqualizerGeometry, TooSmallForBands) {
  struct Case {
    const char* label;
    Size size;
    bool bands;
  } cases[] = {
      {"16 wide", {16, 10}, true}, {"15 wide", {15, 10}, false}, {"no height", {160, 0}, false},
      {"negative", {-32, 10}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EqualizerHasBands(c.size), c.bands) << c.label;
    if (!c.bands) {
      // With no whole pixel per band, a hit test would have to divide by a band width of 0, so the
      // mouse must get no edit at all.
      EXPECT_EQ(EditAtPoint(c.size, 0, 0, kKeyLeftButton), std::nullopt) << c.label << ": mouse ignored";
    }
  }
}

TEST(EqualizerColours, DerivedAndBarColours) {
  // The empty optionals stand for colours the script did not give; these are derived from the
  // first two arguments.
  const EqualizerColours colours =
      ChooseEqualizerColours(MakeColour(0, 0, 0), MakeColour(255, 255, 255), std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(colours.maximum, MakeColour(63, 63, 63));
  EXPECT_EQ(colours.minimum, MakeColour(255, 255, 255));
  EXPECT_EQ(colours.preamp, MakeColour(255, 255, 255));
  EXPECT_EQ(DrawingOfBand(0, 1.5f, kSize, colours).bar, MakeColour(63, 63, 63)) << "full bar";
  EXPECT_EQ(DrawingOfBand(0, 0.5f, kSize, colours).bar, MakeColour(255, 255, 255)) << "empty bar";
  // A neutral bar is half way between the two ends: (63 + 255) / 2 = 159 in each channel.
  EXPECT_EQ(DrawingOfBand(0, 1.0f, kSize, colours).bar, MakeColour(159, 159, 159));
  const EqualizerColours scripted = ChooseEqualizerColours(0, 0, MakeColour(1, 2, 3), MakeColour(4, 5, 6), 7u);
  EXPECT_EQ(scripted, (EqualizerColours{MakeColour(1, 2, 3), MakeColour(4, 5, 6), 7u}));
}

TEST(EqualizerMouse, KeyStateRule) {
  struct Case {
    const char* label;
    // Coordinates are unsigned, so a point above the window arrives as a large number such as
    // 65520 and fails the same upper limit as a point below.
    unsigned x, y, keys;
    std::optional<EqualizerEdit> edit;
  } cases[] = {
      {"top edge of band 5", 55, 0, kKeyLeftButton, EqualizerEdit{false, 5, 1.5f}},
      {"bottom edge of band 5", 55, 100, kKeyLeftButton, EqualizerEdit{false, 5, 0.5f}},
      {"right button to the top", 55, 0, kKeyRightButton, EqualizerEdit{true, 0, 1.4f}},
      {"right button to the bottom", 55, 100, kKeyRightButton, EqualizerEdit{true, 0, 0.6f}},
      {"left with shift", 55, 50, kKeyLeftButton | kKeyShift, EqualizerEdit{true, 0, 1.0f}},
      {"left with control", 55, 50, kKeyLeftButton | kKeyControl, EqualizerEdit{true, 0, 1.0f}},
      {"right of the equalizer", 161, 50, kKeyLeftButton, std::nullopt},
      {"below the equalizer", 55, 101, kKeyLeftButton, std::nullopt},
      {"right edge has no band", 160, 50, kKeyLeftButton, std::nullopt},
      {"above the window reads as far below", 55, 0xFFF0, kKeyLeftButton, std::nullopt},
  };
  // Both edges, 0 and 100, still count vertically. Horizontally 160 is within the width, but 160 /
  // 10 would be band 16, which does not exist. The preamplifier ignores x and reports band 0.
  for (const auto& c : cases) EXPECT_EQ(EditAtPoint(kSize, c.x, c.y, c.keys), c.edit) << c.label;
}

TEST(EqualizerPresets, EditLoadReset) {
  EqualizerPresets presets;
  presets.Apply(EqualizerEdit{false, 5, 1.5f});
  presets.Apply(EqualizerEdit{true, 0, 1.4f});
  EXPECT_EQ(presets.Current()[5], 1.5f);
  // Entries 0 to 15 of a preset are the bands and entry 16 is the preamplifier.
  EXPECT_EQ(presets.Current()[16], 1.4f);
  presets.Load(2);
  EXPECT_EQ(presets.current, 2);
  EXPECT_EQ(presets.Current()[5], 1.0f) << "preset C is its own";
  presets.Load(9);
  EXPECT_EQ(presets.current, 0) << "outside 0..3 loads A";
  presets.ResetCurrent();
  EXPECT_EQ(presets.Current()[5], 1.0f);
  EXPECT_EQ(presets.Current()[16], 1.0f);
}

TEST(EqualizerPresets, StoredForms) {
  EXPECT_EQ(PresetFromSetting(3), 3);
  EXPECT_EQ(PresetFromSetting(4), 0);
  EXPECT_EQ(PresetFromSetting(-1), 0);

  EqualizerPresets written;
  written.sets[2][7] = 0.75f;
  written.sets[3][16] = 0.6f;
  std::vector<std::uint8_t> block = WritePresetBlock(written);
  // 4 presets of 17 floats with 4 bytes each make 272 bytes.
  ASSERT_EQ(block.size(), 272u);
  EqualizerPresets read;
  ASSERT_TRUE(ReadPresetBlock(block, read));
  EXPECT_EQ(read.sets, written.sets);

  EqualizerPresets untouched;
  EXPECT_FALSE(ReadPresetBlock(std::span(block).first(271), untouched)) << "a block of another size";
  // A refused block must leave the target as it was, so a caller can keep its defaults.
  EXPECT_EQ(untouched.sets, EqualizerPresets{}.sets);

  // The index counts floats through the whole block: 16 is the preamplifier of the first preset,
  // and 33 = 17 + 16 that of the second.
  auto put = [&block](int index, float value) { std::memcpy(block.data() + index * 4, &value, 4); };
  // Comparisons with NaN are false, so limiting by comparison alone would let it through; it needs
  // a check of its own.
  put(0, std::numeric_limits<float>::quiet_NaN());
  put(1, 9.0f);
  put(2, -3.0f);
  put(16, 2.0f);
  put(33, 0.0f);
  // Bad values do not make the block invalid: it is accepted, and each value is brought into range
  // separately.
  ASSERT_TRUE(ReadPresetBlock(block, read));
  EXPECT_EQ(read.sets[0][0], 1.0f) << "not a number reads as neutral";
  EXPECT_EQ(read.sets[0][1], 1.5f);
  EXPECT_EQ(read.sets[0][2], 0.5f);
  EXPECT_EQ(read.sets[0][16], 1.4f) << "preamplifier range";
  EXPECT_EQ(read.sets[1][16], 0.6f);
}

TEST(EqualizerDrag, AQuickMoveSetsTheBandsItJumpedOver) {
  const EqualizerEdit at2{false, 2, 1.0f};
  const EqualizerEdit at6{false, 6, 1.4f};
  const std::vector<EqualizerEdit> filled = EditsAlongDrag(at2, at6);
  // The start band is left out because its edit was already made, so bands 3 to 6 remain. The
  // value rises evenly, (1.4 - 1.0) / 4 = 0.1 per band.
  ASSERT_EQ(filled.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(filled[i].band, 3 + i);
    EXPECT_NEAR(filled[i].value, 1.0f + 0.1f * static_cast<float>(i + 1), 1e-6);
  }
  const std::vector<EqualizerEdit> back = EditsAlongDrag(at6, at2);
  ASSERT_EQ(back.size(), 4u);
  EXPECT_EQ(back.front().band, 5);
  EXPECT_EQ(back.back().band, 2);
  // The last edit carries the exact value under the mouse, not an interpolated one, so it can be
  // compared without a tolerance.
  EXPECT_EQ(back.back().value, 1.0f);

  const EqualizerEdit preamp{true, 0, 1.2f};
  EXPECT_EQ(EditsAlongDrag(std::nullopt, at6), std::vector<EqualizerEdit>{at6}) << "the first edit of a drag";
  EXPECT_EQ(EditsAlongDrag(at2, EqualizerEdit{false, 3, 0.7f}).size(), 1u) << "the next band";
  // The preamplifier has no place among the bands, so a move from or to it has nothing to fill in.
  EXPECT_EQ(EditsAlongDrag(preamp, at6), std::vector<EqualizerEdit>{at6}) << "from the preamplifier";
  EXPECT_EQ(EditsAlongDrag(at2, preamp), std::vector<EqualizerEdit>{preamp}) << "to the preamplifier";
}

}  // namespace
}  // namespace melodeck::skin
