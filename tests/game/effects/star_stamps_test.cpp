// The stars of a software-composed frame: each stamp blended bit for bit
// into a memory frame buffer, the mask colour, and the clip rectangle.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/KGraphicsEngine.h"
#include "game/effects/StarStamps.h"
#include "tests/support/case_names.h"

namespace {

constexpr int kSize = 16;

struct Buffer {
  explicit Buffer(std::uint32_t fill) : pixels(kSize * kSize, fill) {}
  // The default clip is the whole frame, with right and bottom exclusive. The pitch is in bytes,
  // 16 * 4 = 64. The view points into pixels, so the Buffer must outlive it.
  StarFrameBuffer View(int left = 0, int top = 0, int right = kSize, int bottom = kSize) {
    return StarFrameBuffer{pixels.data(), kSize * 4, left, top, right, bottom};
  }
  std::uint32_t At(int x, int y) const { return pixels[y * kSize + x]; }
  std::vector<std::uint32_t> pixels;
};

struct StampCase {
  int sizeClass;
  // Expected intensity of each texel, row by row. The grid must be square, because its row count
  // is used as the edge in both directions.
  std::vector<std::vector<int>> rows;
};
void PrintTo(const StampCase& c, std::ostream* out) { *out << "class " << c.sizeClass; }

class StarStamps : public ::testing::TestWithParam<StampCase> {};

// White at alpha 200 over a grey frame, centred at (8.7, 8.2).
TEST_P(StarStamps, BlendEachTexelByItsIntensityTimesAlpha) {
  Buffer frame(0xFF404040);
  StampStar(frame.View(), 8.7, 8.2, 0x00FFFFFF, GetParam().sizeClass, 200, 0);
  const int edge = static_cast<int>(GetParam().rows.size());
  // The centre (8.7, 8.2) is cut down to pixel (8, 8), not rounded. An edge of 3 then covers 7 to
  // 9 and an edge of 7 covers 5 to 11. Both axes share this start because both centres fall on 8.
  const int left = 8 - edge / 2;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const int sx = x - left;
      const int sy = y - left;
      const bool inside = sx >= 0 && sy >= 0 && sx < edge && sy < edge;
      // The product is shifted down by 8, so at alpha 200 an intensity of 255 gives 199, 128 gives
      // 100 and 64 gives 50. Weight 0 must leave the frame's pixel exactly as it was, inside the
      // square as well as outside.
      const std::uint32_t weight = inside ? static_cast<std::uint32_t>(GetParam().rows[sy][sx] * 200) >> 8 : 0;
      const std::uint32_t expected = weight != 0 ? ColorBlend(0xFF404040, 0x00FFFFFF, weight) : 0xFF404040;
      ASSERT_EQ(frame.At(x, y), expected) << x << ", " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Classes, StarStamps,
    ::testing::Values(StampCase{0, {{0, 64, 0}, {64, 255, 0}, {0, 64, 0}}},
                      StampCase{1, {{128, 192, 128}, {192, 255, 192}, {128, 192, 128}}},
                      StampCase{2,
                                {{0, 0, 128, 0, 0},
                                 {0, 64, 192, 64, 0},
                                 {128, 192, 255, 192, 128},
                                 {0, 64, 192, 64, 0},
                                 {0, 0, 128, 0, 0}}},
                      StampCase{3,
                                {{0, 0, 0, 128, 0, 0, 0},
                                 {0, 0, 0, 192, 0, 0, 0},
                                 {0, 0, 192, 230, 192, 0, 0},
                                 {128, 192, 230, 255, 230, 192, 128},
                                 {0, 0, 192, 230, 192, 0, 0},
                                 {0, 0, 0, 192, 0, 0, 0},
                                 {0, 0, 0, 128, 0, 0, 0}}}),
    test_support::ByPrintedCase());

// Class 4 is the first one past the table. The six-class size tables also hold classes 4 and 5, so
// such a class has to be refused without touching the frame.
TEST(StarStampsOutsideTheTable, AClassAbove3HasNoShapeAndDrawsNothing) {
  const std::uint8_t* stamp = nullptr;
  int edge = 0;
  EXPECT_FALSE(GetStarShape(4, &stamp, &edge));
  Buffer frame(0xFF000000);
  StampStar(frame.View(), 8.0, 8.0, 0x00FFFFFF, 4, 255, 0);
  for (std::uint32_t pixel : frame.pixels) ASSERT_EQ(pixel, 0xFF000000u);
}

TEST(StarStampsMask, OnlyPixelsOfTheMaskColourTakeTheStar) {
  Buffer frame(0xFF010101);
  // Even columns of row 8 differ from the mask in the lowest bit alone, which shows that the whole
  // colour is compared. Row 8 is the middle row of the class 3 shape and has no zero texel, so the
  // odd columns from 5 to 11 must all change.
  for (int x = 0; x < kSize; x += 2) frame.pixels[8 * kSize + x] = 0xFF010102;
  StampStar(frame.View(), 8.0, 8.0, 0x00FFFFFF, 3, 255, 0xFF010101);
  for (int x = 0; x < kSize; ++x) {
    const std::uint32_t pixel = frame.At(x, 8);
    if (x % 2 == 0) {
      EXPECT_EQ(pixel, 0xFF010102u) << x;
    } else if (x >= 5 && x <= 11) {
      EXPECT_NE(pixel, 0xFF010101u) << x;
    }
  }
}

// The frame's colour does not match the mask in its lower bytes either. If the mask were in force
// nothing would be drawn, so a changed centre pixel proves that it is off.
TEST(StarStampsMask, AMaskWithoutItsTopByteIsOff) {
  Buffer frame(0xFF202020);
  StampStar(frame.View(), 8.0, 8.0, 0x00FFFFFF, 1, 255, 0x00010101);
  EXPECT_NE(frame.At(8, 8), 0xFF202020u);
}

TEST(StarStampsClip, TouchOnlyPixelsInsideTheClipRectangle) {
  Buffer frame(0xFF000000);
  // The star covers 5 to 11 on both axes, and the clip cuts it to columns 6 to 8 and to rows from
  // 7 down. Pixel (8, 7) lies on the top edge of the clip and must be drawn, so that edge is
  // inclusive.
  StampStar(frame.View(6, 7, 9, 16), 8.0, 8.0, 0x00FFFFFF, 3, 255, 0);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if (x < 6 || x >= 9 || y < 7) {
        ASSERT_EQ(frame.At(x, y), 0xFF000000u) << x << ", " << y;
      }
    }
  }
  EXPECT_NE(frame.At(8, 8), 0xFF000000u);
  EXPECT_NE(frame.At(8, 7), 0xFF000000u);
}

}  // namespace
