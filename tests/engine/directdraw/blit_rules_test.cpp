// The drawing rules on small pictures with known results, held against both
// implementations: combining modes with exact pixel values, and placement
// under clipping and mirroring.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "blit_test_support.h"
#include "engine/directdraw/BlitPixels32.h"

namespace {

using blitter::BlitRequest;
using blitter_test::Argb;
using blitter_test::Implementation;

// --- Combining one pixel -------------------------------------------------

struct CombineCase {
  const char* name;
  uint32_t source;
  uint32_t destination;
  // When set, a source pixel that is zero in all four bytes is skipped; opaque black has alpha 255
  // and is still drawn.
  bool colourKey;
  // Runs from 0, no translucency, to 255, where the source no longer contributes. Without
  // per-pixel alpha the source weight is 255 minus this value.
  uint32_t translucency;
  // The source alpha byte becomes the weight, reduced further by translucency: alpha 128 under
  // translucency 128 acts as weight 63, and 255 * 63 >> 8 gives 62.
  bool perPixelAlpha;
  // Zero means no fill. Otherwise this colour replaces the source colour, while the source pixel
  // still decides keying and alpha.
  uint32_t fillColour;
  // Compared with its alpha byte: plain copies keep the source alpha, blended pixels end with 0.
  uint32_t expected;
};

constexpr uint32_t kWhite = Argb(255, 255, 255, 255);
constexpr uint32_t kGrey170 = Argb(170, 170, 170, 170);
constexpr uint32_t kFill = Argb(0, 171, 205, 239);

// The blended rows follow (source * weight + destination * (255 - weight)) >> 8, truncated once
// after the sum. The weights add up to 255 while the shift divides by 256, hence the loss of one
// step: white over white at translucency 1 gives (255 * 254 + 255 * 1) >> 8 = 254. In
// FillTranslucent the weight is 255 - 64 = 191, so red is (171 * 191 + 170 * 64) >> 8 = 170.
const CombineCase kCombineCases[] = {
    {"ExactCopyKeepsAlpha", Argb(17, 1, 2, 3), kWhite, false, 0, false, 0, Argb(17, 1, 2, 3)},
    {"KeyedZeroLeavesDestination", 0, kGrey170, true, 0, false, 0, kGrey170},
    {"KeyedOpaqueBlackIsDrawn", Argb(255, 0, 0, 0), kGrey170, true, 0, false, 0, Argb(255, 0, 0, 0)},
    {"UnkeyedZeroIsCopied", 0, kGrey170, false, 0, false, 0, 0},
    {"AlphaOpaqueIsOneStepDarker", Argb(255, 32, 64, 96), Argb(9, 200, 100, 50), false, 0, true, 0, Argb(0, 31, 63, 95)},
    {"AlphaTransparentDarkensDestination", 0, kWhite, false, 0, true, 0, Argb(0, 254, 254, 254)},
    {"AlphaIgnoresColourKey", 0, kWhite, true, 0, true, 0, Argb(0, 254, 254, 254)},
    {"AlphaHalf", Argb(128, 255, 255, 255), 0, false, 0, true, 0, Argb(0, 127, 127, 127)},
    {"AlphaHalfWithTranslucency", Argb(128, 255, 255, 255), 0, false, 128, true, 0, Argb(0, 62, 62, 62)},
    {"AlphaWithFillKeepsSourceAlpha", Argb(128, 18, 52, 86), 0, false, 0, true, Argb(0, 255, 128, 0), Argb(0, 127, 64, 0)},
    {"TranslucencyHalf", Argb(0, 255, 255, 255), 0, false, 128, false, 0, Argb(0, 126, 126, 126)},
    {"TranslucencyOneOverItself", kWhite, kWhite, false, 1, false, 0, Argb(0, 254, 254, 254)},
    {"TranslucencyFullHidesSource", kWhite, 0, false, 255, false, 0, 0},
    {"TranslucencyFullDarkensDestination", 0, kWhite, false, 255, false, 0, Argb(0, 254, 254, 254)},
    {"FillKeyedPixelStays", 0, kGrey170, true, 0, false, kFill, kGrey170},
    {"FillReplacesDrawnPixel", Argb(255, 1, 2, 3), kGrey170, true, 0, false, kFill, kFill},
    {"FillTranslucent", Argb(255, 1, 2, 3), kGrey170, true, 64, false, kFill, Argb(0, 170, 195, 220)},
    {"FillTranslucentKeyedPixelStays", 0, kGrey170, true, 64, false, kFill, kGrey170},
};

// GoogleTest finds this overload by argument type and prints the case name in failures instead of
// the bytes of the struct.
void PrintTo(const CombineCase& c, std::ostream* out) { *out << c.name; }

class CombineTest : public testing::TestWithParam<std::tuple<Implementation, CombineCase>> {};

// Seven pixels: one group of four and a tail of three single pixels.
TEST_P(CombineTest, EveryPixelOfARowGetsTheResult) {
  const auto& [implementation, c] = GetParam();
  constexpr int kWidth = 7;
  const std::vector<uint32_t> source(kWidth, c.source);
  std::vector<uint32_t> destination(kWidth, c.destination);
  BlitRequest request;
  request.destination = reinterpret_cast<std::byte*>(destination.data());
  // Pitches are in bytes, so a row of seven pixels is 28.
  request.destinationPitch = 4 * kWidth;
  request.source = reinterpret_cast<const std::byte*>(source.data());
  request.sourcePitch = 4 * kWidth;
  request.width = kWidth;
  request.height = 1;
  request.colourKey = c.colourKey;
  request.translucency = c.translucency;
  request.perPixelAlpha = c.perPixelAlpha;
  request.fillColour = c.fillColour;
  implementation.blit(request);
  // Comparing the whole row means the group of four and the tail pixels must agree with the same
  // expected value.
  EXPECT_EQ(destination, std::vector<uint32_t>(kWidth, c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CombineTest,
    testing::Combine(testing::Values(blitter_test::kReference, blitter_test::kPacked),
                     testing::ValuesIn(kCombineCases)),
    [](const auto& info) {
      // Yields names such as Packed_AlphaHalf. GoogleTest needs them unique and made of letters,
      // digits and underscores, so a new case name must keep to that.
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// --- Placement: clipping and mirroring ------------------------------------

// The source is 5 x 2 pixels named a-e and f-j; the destination a canvas of
// 8 x 4 where '.' is a pixel the blit must not touch.
constexpr int kSourceWidth = 5;
constexpr int kSourceHeight = 2;
constexpr int kCanvasWidth = 8;
constexpr int kCanvasHeight = 4;
constexpr char kUntouched = '.';
// Must differ from every pixel SourcePixelNamed makes, or CanvasPicture could not tell drawn from
// untouched.
constexpr uint32_t kCanvasColour = 0xEEEEEEEE;

// Right and bottom are inclusive: left 2 and right 4 leave the three columns 2, 3 and 4.
struct Clip {
  int32_t left, top, right, bottom;
};
constexpr Clip kNoClip{3, 3, 0, 0};  // clip right 0: the other edges must not matter
constexpr Clip kWholeCanvas{0, 0, kCanvasWidth - 1, kCanvasHeight - 1};

struct PlacementCase {
  const char* name;
  // Canvas position of the picture's top left corner; it may be negative or leave part of the
  // picture outside the canvas, provided the clip keeps the drawing inside.
  int32_t x, y;
  Clip clip;
  bool horizontalMirror, verticalMirror;
  // One string per canvas row, top row first, one character per pixel.
  std::vector<std::string> expected;
};

// Mirroring applies to the whole rectangle and clipping to the result. At x = -2 the mirrored row
// edcba covers columns -2 to 2, so columns 0 to 2 show cba; clipping the source first and
// mirroring what was left would show edc. The edge cases come in pairs one pixel apart: with clip
// right 4, a picture at x = 5 draws nothing and one at x = 4 draws a single column.
const PlacementCase kPlacementCases[] = {
    {"ClipRightZeroDrawsEverything", 1, 1, kNoClip, false, false,
     {"........", ".abcde..", ".fghij..", "........"}},
    {"HorizontalMirror", 1, 1, kNoClip, true, false,
     {"........", ".edcba..", ".jihgf..", "........"}},
    {"VerticalMirror", 1, 1, kNoClip, false, true,
     {"........", ".fghij..", ".abcde..", "........"}},
    {"BothMirrors", 1, 1, kNoClip, true, true,
     {"........", ".jihgf..", ".edcba..", "........"}},
    {"MirroredRowsClippedOnBothSides", 1, 1, {2, 0, 4, 3}, true, false,
     {"........", "..dcb...", "..ihg...", "........"}},
    {"MirroredColumnsClippedAtTop", 1, 1, {0, 2, 7, 3}, false, true,
     {"........", "........", ".abcde..", "........"}},
    {"MirroredColumnsClippedAtBottom", 1, 1, {0, 0, 7, 1}, false, true,
     {"........", ".fghij..", "........", "........"}},
    {"NegativePositionClippedAtLeft", -2, 1, kWholeCanvas, false, false,
     {"........", "cde.....", "hij.....", "........"}},
    {"MirroredNegativePositionClippedAtLeft", -2, 1, kWholeCanvas, true, false,
     {"........", "cba.....", "hgf.....", "........"}},
    {"WhollyLeftOfClip", 0, 1, {5, 0, 7, 3}, false, false,
     {"........", "........", "........", "........"}},
    {"WhollyAboveClip", 1, 0, {0, 2, 7, 3}, false, false,
     {"........", "........", "........", "........"}},
    {"WhollyRightOfClip", 5, 1, {0, 0, 4, 3}, false, false,
     {"........", "........", "........", "........"}},
    {"WhollyBelowClip", 1, 3, {0, 0, 7, 2}, false, false,
     {"........", "........", "........", "........"}},
    {"LeftEdgeOnClipRightDrawsOneColumn", 4, 1, {0, 0, 4, 3}, false, false,
     {"........", "....a...", "....f...", "........"}},
    {"MirroredLeftEdgeOnClipRightDrawsOneColumn", 4, 1, {0, 0, 4, 3}, true, false,
     {"........", "....e...", "....j...", "........"}},
    {"RightEdgeOnClipLeftDrawsOneColumn", 0, 1, {4, 0, 7, 3}, false, false,
     {"........", "....e...", "....j...", "........"}},
    {"MirroredRightEdgeOnClipLeftDrawsOneColumn", 0, 1, {4, 0, 7, 3}, true, false,
     {"........", "....a...", "....f...", "........"}},
};

void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

// The letter travels in the blue byte: 'a' becomes 0xFF000061, which CanvasPicture recognises by
// its upper three bytes and turns back into 'a'.
uint32_t SourcePixelNamed(char name) { return Argb(255, 0, 0, static_cast<uint32_t>(name)); }

std::vector<std::string> CanvasPicture(const std::vector<uint32_t>& canvas) {
  // Cells start as '?', and a pixel that is neither canvas colour nor a named source pixel leaves
  // it there. No expected picture contains '?', so a wrong colour fails the comparison.
  std::vector<std::string> rows(kCanvasHeight, std::string(kCanvasWidth, '?'));
  for (int y = 0; y < kCanvasHeight; ++y) {
    for (int x = 0; x < kCanvasWidth; ++x) {
      const uint32_t pixel = canvas[y * kCanvasWidth + x];
      if (pixel == kCanvasColour) {
        rows[y][x] = kUntouched;
      } else if ((pixel >> 8) == 0xFF0000) {
        rows[y][x] = static_cast<char>(pixel & 0xFF);
      }
    }
  }
  return rows;
}

class PlacementTest
    : public testing::TestWithParam<std::tuple<Implementation, PlacementCase>> {};

TEST_P(PlacementTest, DrawsTheExpectedPicture) {
  const auto& [implementation, c] = GetParam();
  std::vector<uint32_t> source;
  // Fills the source row by row, a-e and then f-j, with no padding between the rows.
  for (char name = 'a'; name < 'a' + kSourceWidth * kSourceHeight; ++name) {
    source.push_back(SourcePixelNamed(name));
  }
  std::vector<uint32_t> canvas(kCanvasWidth * kCanvasHeight, kCanvasColour);
  BlitRequest request;
  request.destination = reinterpret_cast<std::byte*>(canvas.data());
  // The canvas pitch is 32 bytes and the source pitch 20, so mixing up the two would spoil the
  // picture.
  request.destinationPitch = 4 * kCanvasWidth;
  request.destinationX = c.x;
  request.destinationY = c.y;
  request.clipLeft = c.clip.left;
  request.clipTop = c.clip.top;
  request.clipRight = c.clip.right;
  request.clipBottom = c.clip.bottom;
  request.source = reinterpret_cast<const std::byte*>(source.data());
  request.sourcePitch = 4 * kSourceWidth;
  request.width = kSourceWidth;
  request.height = kSourceHeight;
  request.horizontalMirror = c.horizontalMirror;
  request.verticalMirror = c.verticalMirror;
  implementation.blit(request);
  // The whole canvas is compared, so a pixel drawn outside the clipped rectangle fails as surely
  // as a missing one.
  EXPECT_EQ(CanvasPicture(canvas), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Geometry, PlacementTest,
    testing::Combine(testing::Values(blitter_test::kReference, blitter_test::kPacked),
                     testing::ValuesIn(kPlacementCases)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// --- The public entry ------------------------------------------------------

TEST(BlitPixels32Test, SizesBelowOneDrawNothing) {
  const uint32_t source = kWhite;
  // Zero and negative sizes are tried on each axis while the other stays at 1, so each axis has to
  // be checked by itself.
  for (const auto& [width, height] : {std::pair{0, 1}, {1, 0}, {-1, 1}, {1, -5}}) {
    uint32_t destination = kGrey170;
    // Clip right 0 turns clipping off and white differs from the grey destination, so only the
    // size can keep the pixel from changing.
    BlitPixels32(&destination, 4, 0, 0, 0, 0, 0, 0, &source, 4, 0, 0, width, height, 0, 0,
                 0, 0, 0, 0);
    EXPECT_EQ(destination, kGrey170) << width << " x " << height;
  }
}

// Callers may leave anything in the upper three bytes of a switch's word.
TEST(BlitPixels32Test, ReadsOnlyTheLowByteOfEachSwitch) {
  // The zero in the middle shows whether keying is on: it is copied when the key is off and would
  // leave the grey when it is on.
  const uint32_t source[3] = {1, 0, 3};
  uint32_t destination[3] = {kGrey170, kGrey170, kGrey170};
  constexpr uint32_t kOn = 0xABCDEF01;
  // The word as a whole is nonzero, so testing all 32 bits would wrongly turn the switch on.
  constexpr uint32_t kOff = 0xFFFFFF00;
  BlitPixels32(destination, 12, 0, 0, 0, 0, 0, 0, source, 12, 0, 0, 3, 1, kOn, kOff, kOff, 0,
               kOff, 0);
  // The row 1, 0, 3 arrives as 3, 0, 1, so the horizontal mirror was read as on. The values are
  // exact copies, so per-pixel alpha was read as off; with source alpha 0 it would have left a
  // darkened destination.
  EXPECT_EQ(destination[0], 3u);
  EXPECT_EQ(destination[1], 0u) << "the colour key must be off";
  EXPECT_EQ(destination[2], 1u);
}

}  // namespace
