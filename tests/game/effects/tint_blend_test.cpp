// The screen tint's frame-buffer blend, bit for bit against its formula.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "game/effects/ScreenTint.h"

namespace {

// The shift divides by 256 while the weights add up to 255, so the result never reaches 255: 255 *
// 255 = 65025 shifted by 8 is 254. The sum stays below 65535, so the cap does not change a value
// here.
std::uint8_t Expected(std::uint8_t old, std::uint8_t colour, std::uint8_t alpha) {
  return static_cast<std::uint8_t>(std::min(65535u, old * (255u - alpha) + colour * alpha) >> 8);
}

struct BlendCase {
  std::string name;
  std::uint32_t pixel;
  std::uint32_t colour;
  std::uint8_t alpha;
  std::uint32_t blended;
};

void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

class TintBlendTest : public ::testing::TestWithParam<BlendCase> {};

TEST_P(TintBlendTest, EachByteFollowsTheFormula) {
  const BlendCase& c = GetParam();
  // Two pixels in one row of 8 bytes, because a rectangle one pixel wide is refused, as the empty
  // cases below show.
  std::vector<std::uint32_t> frame(2, c.pixel);
  ASSERT_TRUE(BlendTintIntoFrame(reinterpret_cast<std::uint8_t*>(frame.data()), 8, TintArea{0, 0, 2, 1}, c.colour,
                                 c.alpha));
  EXPECT_EQ(frame[0], c.blended);
  EXPECT_EQ(frame[1], c.blended);
}

// Half black over white is 255 * 127 = 32385, shifted to 126 or 7E. For half red over blue, red is
// 255 * 128, shifted to 7F, and blue is 7E. The transparent case shows that the top byte is
// blended as well and that even alpha 0 lowers FF to FE.
INSTANTIATE_TEST_SUITE_P(Pixels, TintBlendTest,
                         ::testing::Values(BlendCase{"OpaqueBlackOverWhite", 0x00FFFFFF, 0, 255, 0},
                                           BlendCase{"HalfBlackOverWhite", 0x00FFFFFF, 0, 128, 0x007E7E7E},
                                           BlendCase{"TransparentKeepsAlmostAll", 0xFFFFFFFF, 0, 0, 0xFEFEFEFE},
                                           BlendCase{"OpaqueWhiteOverBlack", 0, 0x00FFFFFF, 255, 0x00FEFEFE},
                                           BlendCase{"HalfRedOverBlue", 0x000000FF, 0x00FF0000, 128, 0x007F007E}),
                         [](const auto& info) { return info.param.name; });

// A frame of distinct bytes, a rectangle inside it of odd width; every byte
// inside follows the formula, every byte outside is untouched.
TEST(TintBlend, OnlyTheRectangleIsBlendedAndOddWidthsReachTheLastPixel) {
  constexpr int kWidth = 9;
  constexpr int kHeight = 5;
  // Each row has 4 bytes of padding after its 9 pixels. The loop below goes over the full pitch,
  // so a write into the padding is caught.
  constexpr int kPitch = kWidth * 4 + 4;
  std::vector<std::uint8_t> frame(kPitch * kHeight);
  // The factor 37 is odd, so the values repeat only after 256 bytes, and all 200 bytes of the
  // frame differ. A byte blended from the wrong place therefore shows.
  for (std::size_t k = 0; k < frame.size(); ++k) frame[k] = static_cast<std::uint8_t>(k * 37 + 11);
  const std::vector<std::uint8_t> before = frame;
  const TintArea area{2, 1, 5, 3};
  const std::uint32_t colour = 0x00C08040;
  ASSERT_TRUE(BlendTintIntoFrame(frame.data(), kPitch, area, colour, 200));
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kPitch; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * kPitch + x;
      const bool inside = y >= area.y && y < area.y + area.height && x >= area.x * 4 && x < (area.x + area.width) * 4;
      // Picks the colour byte by its place in the pixel, lowest first: 40, 80, C0, then 00 for the
      // top byte. Using x alone works because the pitch is a multiple of 4.
      const std::uint8_t colourByte = static_cast<std::uint8_t>(colour >> (8 * (x % 4)));
      EXPECT_EQ(frame[at], inside ? Expected(before[at], colourByte, 200) : before[at]) << "x " << x << " y " << y;
    }
  }
}

struct EmptyCase {
  std::string name;
  TintArea area;
};

void PrintTo(const EmptyCase& c, std::ostream* os) { *os << c.name; }

class TintBlendEmptyTest : public ::testing::TestWithParam<EmptyCase> {};

TEST_P(TintBlendEmptyTest, DrawsNothing) {
  std::vector<std::uint32_t> frame(16, 0x12345678);
  // Colour 0 at alpha 255 would turn any blended pixel to 0, so the comparison after it would
  // notice a single write.
  EXPECT_FALSE(BlendTintIntoFrame(reinterpret_cast<std::uint8_t*>(frame.data()), 16, GetParam().area, 0, 255));
  EXPECT_EQ(frame, std::vector<std::uint32_t>(16, 0x12345678));
}

// The areas are given as x, y, width, height. One pixel wide counts as empty even with four rows,
// so the narrowest area that is blended is two pixels wide.
INSTANTIATE_TEST_SUITE_P(Areas, TintBlendEmptyTest,
                         ::testing::Values(EmptyCase{"OnePixelWide", {0, 0, 1, 4}}, EmptyCase{"NoRows", {0, 0, 4, 0}},
                                           EmptyCase{"NoColumns", {0, 0, 0, 4}}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
