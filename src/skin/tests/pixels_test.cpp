/*
 * Pins the arithmetic and the buffer checks behind tinting skin pictures and finding their
 * transparent outline. The tint tests change byte buffers in place and compare the bytes, while
 * the shape tests read a PixelView and compare the runs that come back. Both sides take size,
 * stride and depth from the caller and must refuse a picture whose rows do not fit its buffer.
 */
#include "skin/pixels.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "skin/tests/skin_printers.h"

#include <vector>

namespace melodeck::skin {
namespace {

using ::testing::ElementsAre;

// A component is raised to at least 10, multiplied by the percentage, divided by 100 and limited
// to 0..255. So 255 at 50 gives 127 with the fraction dropped, and 200 at 200 gives 400, cut to
// 255.
TEST(SkinTint, ComponentRule) {
  EXPECT_EQ(TintComponent(0, 50), 5) << "raised to 10 first";
  EXPECT_EQ(TintComponent(0, 100), 10);
  EXPECT_EQ(TintComponent(255, 50), 127);
  EXPECT_EQ(TintComponent(200, 200), 255);
  EXPECT_EQ(TintComponent(200, -10), 0);
}

TEST(SkinTint, TwentyFourBitPixelsKeepTheirPadding) {
  // 3 x 2 pixels: 9 bytes a row, padded to 12.
  const int stride = DibStride(3, 24);
  ASSERT_EQ(stride, 12);
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride) * 2, 0);
  bits[9] = bits[10] = bits[11] = 0xEE;  // padding
  bits[3] = 200;                         // blue of the second pixel
  ASSERT_TRUE(TintPixels(MutablePixels{bits.data(), bits.size(), 3, 2, stride, 24}, TintPercent{50, 100, 100}));
  // Black turns into red 5, green 10, blue 10 (stored blue, green, red).
  EXPECT_THAT(std::vector<std::uint8_t>(bits.begin(), bits.begin() + 3), ElementsAre(10, 10, 5));
  EXPECT_EQ(bits[3], 200);
  EXPECT_THAT(std::vector<std::uint8_t>(bits.begin() + 9, bits.begin() + 12), ElementsAre(0xEE, 0xEE, 0xEE));
  // The second row starts at the stride, byte 12, not right behind the first row's 9 pixel bytes.
  EXPECT_THAT(std::vector<std::uint8_t>(bits.begin() + 12, bits.begin() + 15), ElementsAre(10, 10, 5));
}

TEST(SkinTint, NeutralTintAndUnsupportedPictures) {
  std::vector<std::uint8_t> bits(12, 0);
  // A neutral tint has to skip the raise to 10 as well, or these black bytes would come back as
  // 10.
  EXPECT_TRUE(TintPixels(MutablePixels{bits.data(), bits.size(), 3, 1, 12, 24}, TintPercent{}));
  EXPECT_EQ(bits, std::vector<std::uint8_t>(12, 0));
  EXPECT_FALSE(TintPixels(MutablePixels{bits.data(), bits.size(), 3, 2, 12, 24}, TintPercent{50, 50, 50}))
      << "rows that do not fit the buffer";
  EXPECT_FALSE(TintPixels(MutablePixels{bits.data(), bits.size(), 4, 1, 4, 24}, TintPercent{50, 50, 50}))
      << "a stride shorter than a row";
  // Six 16-bit pixels fill the 12-byte stride exactly, so only the depth is refused here.
  EXPECT_FALSE(TintPixels(MutablePixels{bits.data(), bits.size(), 6, 1, 12, 16}, TintPercent{50, 50, 50}));
  EXPECT_EQ(bits, std::vector<std::uint8_t>(12, 0));
}

TEST(SkinTint, ThirtyTwoBitPixelsAndPalettes) {
  std::vector<std::uint8_t> bits = {0, 100, 255, 77};
  ASSERT_TRUE(TintPixels(MutablePixels{bits.data(), bits.size(), 1, 1, 4, 32}, TintPercent{50, 100, 200}));
  // Blue 0 is raised to 10 and doubled to 20, red 255 is halved to 127, and the fourth byte stays.
  EXPECT_THAT(bits, ElementsAre(20, 100, 127, 77));
  std::vector<std::uint8_t> palette = {0, 0, 0, 0, 40, 60, 80, 9};
  TintPalette(palette.data(), 2, TintPercent{50, 100, 100});
  EXPECT_THAT(palette, ElementsAre(10, 10, 5, 0, 40, 60, 40, 9));
}

TEST(SkinShape, RunsDifferentFromTheKeyColour) {
  // 8-bit, 4 x 3, bottom-up: the first stored row is the bottom row; key = index 7.
  const int stride = DibStride(4, 8);
  const std::vector<std::uint8_t> bits = {
      7, 1, 1, 7,  // bottom row
      7, 7, 7, 7,  // middle row: all key
      2, 7, 3, 3,  // top row: run to the right edge includes the last column
  };
  const auto shape = TransparentShape(PixelView{bits.data(), bits.size(), 4, 3, stride, 8, true});
  ASSERT_TRUE(shape.has_value());
  // The key 7 is the first stored pixel, at the bottom left; the top-left pixel 2 belongs to the
  // shape. Rectangles count y from the top, so the bottom row has y = 2.
  EXPECT_THAT(*shape, ElementsAre(Rect{0, 0, 1, 1}, Rect{2, 0, 2, 1}, Rect{1, 2, 2, 1}));
}

TEST(SkinShape, TwentyFourBitComparesWholeColours) {
  const int stride = DibStride(3, 24);  // 12
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride), 0);
  // key (1,2,3); pixel 1 differs in red only; pixel 2 equals the key.
  const std::uint8_t row[9] = {1, 2, 3, 1, 2, 4, 1, 2, 3};
  std::copy(row, row + 9, bits.begin());
  const auto shape = TransparentShape(PixelView{bits.data(), bits.size(), 3, 1, stride, 24, false});
  ASSERT_TRUE(shape.has_value());
  EXPECT_THAT(*shape, ElementsAre(Rect{1, 0, 1, 1}));
  // Two rows of 12 need 24 bytes and the buffer holds 12.
  EXPECT_FALSE(TransparentShape(PixelView{bits.data(), bits.size(), 3, 2, stride, 24, false}).has_value());
  EXPECT_FALSE(TransparentShape(PixelView{nullptr, 0, 3, 1, stride, 24, false}).has_value());
  EXPECT_FALSE(TransparentShape(PixelView{bits.data(), bits.size(), 3, 1, stride, 4, false}).has_value());
}

}  // namespace
}  // namespace melodeck::skin
