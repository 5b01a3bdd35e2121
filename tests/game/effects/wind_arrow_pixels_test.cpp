// The DirectDraw wind arrow's pixel work on memory frames: the pattern runs
// on without a seam from the head through every cell and moves with the
// phase, the mirrored arrow is the exact mirror image, the shapes cover the
// pattern, and the clip rectangle keeps every pixel outside it.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "game/effects/WindArrowPixels.h"
#include "tests/support/case_names.h"

namespace {

constexpr std::uint32_t kBackground = 0x00203040;
constexpr int kFrameWidth = 200;
constexpr int kFrameHeight = 48;

struct Picture {
  Picture(int w, int h, std::uint32_t fill) : width(w), height(h), pixels(static_cast<std::size_t>(w * h), fill) {}
  LockedPixels Locked() { return LockedPixels{reinterpret_cast<std::uint8_t*>(pixels.data()), width * 4}; }
  std::uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
  int width;
  int height;
  std::vector<std::uint32_t> pixels;
};

// Pattern column c (0 to 63 of its repeat) in red, so a drawn pixel tells
// which column it shows; blue keeps every pixel off the colour key.
std::uint32_t PatternPixel(int column) { return 0xFF0000FFu | static_cast<std::uint32_t>(4 * column) << 16; }

// The source picture with see-through shapes (alpha 0) unless `shapeColour`
// is given, and the pattern from x 80 repeating every 64 pixels.
Picture ArrowSource(std::uint32_t shapeColour = 0) {
  Picture source(kArrowSourceWidth, kArrowSourceHeight, 0);
  for (int y = 0; y < kArrowSourceHeight; ++y) {
    for (int x = 0; x < 80; ++x) source.At(x, y) = shapeColour;
    for (int x = 80; x < 192; ++x) source.At(x, y) = PatternPixel((x - 80) % 64);
  }
  return source;
}

std::uint8_t Channel(std::uint32_t pixel, int shift) { return static_cast<std::uint8_t>(pixel >> shift); }

std::uint32_t Blend(std::uint32_t over, std::uint32_t under, std::uint32_t weight) {
  std::uint32_t result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    result |= ((Channel(over, shift) * weight + Channel(under, shift) * (255 - weight)) / 256) << shift;
  }
  return result;
}

// What a frame pixel becomes when the arrow shows pattern column c there:
// the pattern under a see-through shape, then 192/255 of it over the frame.
std::uint32_t ShownPattern(int column) { return Blend(Blend(0, PatternPixel(column), 0), kBackground, 192); }

Picture Draw(ArrowPlacement arrow, ArrowClip clip = {0, 0, kFrameWidth - 1, kFrameHeight - 1},
             std::uint32_t shapeColour = 0) {
  Picture frame(kFrameWidth, kFrameHeight, kBackground);
  Picture source = ArrowSource(shapeColour);
  DrawWindArrowPixels(frame.Locked(), clip, source.Locked(), arrow);
  return frame;
}

struct ArrowCase {
  int segments;
  bool headAtLeft;
  int phase;
};

void PrintTo(const ArrowCase& c, std::ostream* out) {
  *out << c.segments << "Segments" << (c.headAtLeft ? "HeadLeft" : "HeadRight") << "Phase" << c.phase;
}

class WindArrowPatternTest : public testing::TestWithParam<ArrowCase> {};

// Column k of the arrow box shows pattern column (phase + k) mod 64 on the
// lower half, and on the upper half over the head's top cells only.
TEST_P(WindArrowPatternTest, ThePatternRunsOnFromTheHeadThroughEveryCell) {
  const ArrowCase c = GetParam();
  const int left = 10;
  const int top = 8;
  const int width = 32 * c.segments;
  const Picture frame = Draw(ArrowPlacement{left, top, c.segments, true, 192, c.phase});
  Picture shown = frame;
  for (int k = 0; k < width; ++k) {
    const int x = left + k;
    for (int row = 0; row < 16; ++row) {
      ASSERT_EQ(shown.At(x, top + 16 + row), ShownPattern((c.phase + k) % 64)) << "box column " << k;
      const std::uint32_t upper = k >= 16 && k < 48 ? ShownPattern((c.phase + k) % 64) : kBackground;
      ASSERT_EQ(shown.At(x, top + row), upper) << "box column " << k << ", upper half";
    }
  }
  EXPECT_EQ(shown.At(left - 1, top + 20), kBackground);
  EXPECT_EQ(shown.At(left + width, top + 20), kBackground);
}

TEST_P(WindArrowPatternTest, TheArrowWithItsHeadOnTheRightIsTheMirrorImage) {
  const ArrowCase c = GetParam();
  const int left = 10;
  Picture normal = Draw(ArrowPlacement{left, 8, c.segments, true, 192, c.phase});
  Picture mirrored = Draw(ArrowPlacement{left, 8, c.segments, false, 192, c.phase});
  const int right = left + 32 * c.segments - 1;
  for (int y = 0; y < kFrameHeight; ++y) {
    for (int x = 0; x < kFrameWidth; ++x) {
      const int mirror = x >= left && x <= right ? left + right - x : x;
      ASSERT_EQ(mirrored.At(x, y), normal.At(mirror, y)) << "at (" << x << ", " << y << ")";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Arrows, WindArrowPatternTest,
                         testing::Values(ArrowCase{2, true, 0}, ArrowCase{4, true, 17}, ArrowCase{5, true, 63}),
                         test_support::ByPrintedCase());

TEST(WindArrowPixelsTest, OpaqueShapesCoverThePatternAtTheArrowsAlpha) {
  const std::uint32_t shape = 0xFF00C000;
  Picture frame = Draw(ArrowPlacement{10, 8, 3, true, 192, 5}, {0, 0, kFrameWidth - 1, kFrameHeight - 1}, shape);
  const std::uint32_t covered = Blend(Blend(shape, PatternPixel(5), 255), kBackground, 192);
  EXPECT_EQ(covered, 0x00079B0Fu) << "the shape's green over the frame's blue-grey";
  for (const int x : {10, 30, 57, 58, 105}) EXPECT_EQ(frame.At(x, 8 + 20), covered) << "x " << x;
  EXPECT_EQ(frame.At(30, 8), covered) << "the head's upper cells";
}

TEST(WindArrowPixelsTest, NothingOutsideTheClipRectangleChanges) {
  const ArrowPlacement arrow{10, 8, 4, false, 192, 9};
  const ArrowClip clip{40, 20, 99, 30};
  Picture whole = Draw(arrow);
  Picture clipped = Draw(arrow, clip);
  for (int y = 0; y < kFrameHeight; ++y) {
    for (int x = 0; x < kFrameWidth; ++x) {
      const bool inside = x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom;
      ASSERT_EQ(clipped.At(x, y), inside ? whole.At(x, y) : kBackground) << "at (" << x << ", " << y << ")";
    }
  }
}

}  // namespace
