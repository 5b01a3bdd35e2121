// Blits into a locked buffer: with a clip inside the buffer they show what
// the blitter shows with that clip, pixel for pixel, mirrored or not; with a
// clip that reaches beyond it, what the blitter shows with the clip cut to
// the buffer, and nothing outside it. Far positions truncate within range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/directdraw/BlitPixels32.h"
#include "engine/directdraw/KGBufferBlit.h"

namespace {

constexpr int kWidth = 24;
constexpr int kHeight = 16;
// Pixels around the buffer, on every side and behind each row.
constexpr int kGuard = 8;
constexpr std::uint32_t kGuardValue = 0xA5A5A5A5;

// A buffer inside a guard band, with a description of its pixels only.
struct GuardedBuffer {
  static constexpr int kStride = kWidth + 2 * kGuard;
  std::vector<std::uint32_t> memory = std::vector<std::uint32_t>(kStride * (kHeight + 2 * kGuard), kGuardValue);
  DDSURFACEDESC2 description{};

  explicit GuardedBuffer(std::uint32_t seed) {
    std::mt19937 random(seed);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) At(x, y) = random();
    description.dwWidth = kWidth;
    description.dwHeight = kHeight;
    description.lPitch = kStride * 4;
    description.lpSurface = &At(0, 0);
  }
  std::uint32_t& At(int x, int y) { return memory[(y + kGuard) * kStride + x + kGuard]; }
  bool GuardIntact() const {
    for (int y = 0; y < kHeight + 2 * kGuard; ++y)
      for (int x = 0; x < kStride; ++x) {
        const bool inside = y >= kGuard && y < kGuard + kHeight && x >= kGuard && x < kGuard + kWidth;
        if (!inside && memory[y * kStride + x] != kGuardValue) return false;
      }
    return true;
  }
};

struct Source {
  std::vector<std::uint32_t> pixels;
  int width;

  Source(int w, int h, std::uint32_t seed) : pixels(static_cast<std::size_t>(w) * h), width(w) {
    std::mt19937 random(seed);
    // Some keyed pixels, some translucent ones.
    for (std::uint32_t& p : pixels) p = random() % 5 == 0 ? 0 : random();
  }
};

// One call: where the rectangle lands, its clip, and what it copies.
struct Blit {
  std::int32_t x = 0;
  std::int32_t y = 0;
  RECT clip{0, 0, 0, 0};
  KGBufferBlitSource source;
};

Blit RandomBlit(std::mt19937& random, const Source& source, int sourceHeight) {
  auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  Blit blit;
  KGBufferBlitSource& s = blit.source;
  s.width = between(1, 12);
  s.height = between(1, 10);
  s.x = between(0, source.width - s.width);
  s.y = between(0, sourceHeight - s.height);
  blit.x = between(-14, kWidth + 2);
  blit.y = between(-12, kHeight + 2);
  s.pixels = source.pixels.data();
  s.pitch = source.width * 4;
  s.horizontalMirror = between(0, 1) == 1;
  s.verticalMirror = between(0, 1) == 1;
  s.colourKey = between(0, 1) == 1;
  s.translucency = between(0, 2) == 0 ? 0u : static_cast<std::uint32_t>(between(1, 255));
  s.perPixelAlpha = between(0, 3) == 0;
  s.fillColour = between(0, 3) == 0 ? 0x00123456u : 0u;
  return blit;
}

void BlitWithTheBlittersClip(GuardedBuffer* buffer, const Blit& blit, RECT clip) {
  const KGBufferBlitSource& s = blit.source;
  BlitPixels32(buffer->description.lpSurface, buffer->description.lPitch, blit.x, blit.y, clip.left, clip.top,
               clip.right, clip.bottom, s.pixels, s.pitch, s.x, s.y, s.width, s.height, s.horizontalMirror,
               s.verticalMirror, s.colourKey, s.translucency, s.perPixelAlpha, s.fillColour);
}

void BlitThroughTheEngine(GuardedBuffer* buffer, const Blit& blit) {
  BlitIntoBuffer(buffer->description, blit.x, blit.y, blit.clip, blit.source);
}

// Clip rights from column 1 on: the blitter reads a right of 0 as no clip.
TEST(BufferBlitTest, WithAClipInsideTheBufferEachPixelIsWhatTheBlitterDraws) {
  const Source source(16, 12, 7);
  for (std::uint32_t seed = 1; seed <= 400; ++seed) {
    std::mt19937 random(seed);
    Blit blit = RandomBlit(random, source, 12);
    auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    blit.clip.left = between(0, kWidth - 1);
    blit.clip.right = between(std::max(1, static_cast<int>(blit.clip.left)), kWidth - 1);
    blit.clip.top = between(0, kHeight - 1);
    blit.clip.bottom = between(static_cast<int>(blit.clip.top), kHeight - 1);
    GuardedBuffer expected(seed);
    GuardedBuffer actual(seed);
    BlitWithTheBlittersClip(&expected, blit, blit.clip);
    BlitThroughTheEngine(&actual, blit);
    ASSERT_EQ(actual.memory, expected.memory) << "seed " << seed;
  }
}

// The blitter is the oracle with the clip cut to the buffer; a clip right
// of 0 stands for the whole buffer.
TEST(BufferBlitTest, AClipReachingBeyondTheBufferIsCutToIt) {
  const Source source(16, 12, 9);
  const RECT whole{0, 0, kWidth - 1, kHeight - 1};
  for (std::uint32_t seed = 1; seed <= 400; ++seed) {
    std::mt19937 random(seed);
    Blit blit = RandomBlit(random, source, 12);
    auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const bool off = between(0, 4) == 0;
    blit.clip = off ? RECT{between(-5, 5), between(-5, 5), 0, between(-5, 30)}
                    : RECT{between(-6, 3), between(-6, 3), between(kWidth - 3, kWidth + 6), between(kHeight - 3, kHeight + 6)};
    RECT cut = whole;
    if (!off) cut = RECT{std::max(blit.clip.left, whole.left), std::max(blit.clip.top, whole.top),
                         std::min(blit.clip.right, whole.right), std::min(blit.clip.bottom, whole.bottom)};
    GuardedBuffer expected(seed);
    GuardedBuffer actual(seed);
    BlitWithTheBlittersClip(&expected, blit, cut);
    BlitThroughTheEngine(&actual, blit);
    ASSERT_TRUE(actual.GuardIntact()) << "seed " << seed;
    ASSERT_EQ(actual.memory, expected.memory) << "seed " << seed;
  }
}

TEST(BufferBlitTest, NothingIsDrawnWhenTheClipMissesTheBuffer) {
  const Source source(4, 4, 3);
  struct Case {
    std::string name;
    RECT clip;
  };
  const Case cases[] = {{"left of it", RECT{-10, 0, -1, 15}},
                        {"below it", RECT{0, kHeight, 23, kHeight + 4}},
                        {"inverted", RECT{10, 5, 9, 8}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Blit blit;
    blit.x = -2;
    blit.clip = c.clip;
    blit.source.width = 4;
    blit.source.height = 4;
    blit.source.pixels = source.pixels.data();
    blit.source.pitch = 16;
    GuardedBuffer buffer(5);
    const GuardedBuffer untouched(5);
    EXPECT_FALSE(BlitIntoBuffer(buffer.description, blit.x, blit.y, blit.clip, blit.source));
    EXPECT_EQ(buffer.memory, untouched.memory);
  }
}

TEST(BufferBlitTest, PositionsTruncateTowardZeroWithinTwoToTheThirty) {
  struct Case {
    std::string name;
    double value;
    int pixel;
  };
  const Case cases[] = {
      {"10.9", 10.9, 10},
      {"-0.5", -0.5, 0},
      {"-10.9", -10.9, -10},
      {"2^30 exactly", 1073741824.0, 1073741824},
      {"far right", 1e20, 1073741824},
      {"far left", -1e20, -1073741824},
      {"infinity", std::numeric_limits<double>::infinity(), 1073741824},
      {"not a number", std::nan(""), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TruncateToPixel(c.value), c.pixel);
  }
}

}  // namespace
