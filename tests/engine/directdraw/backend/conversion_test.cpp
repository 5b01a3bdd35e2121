// The converting copy: pixel sizes, byte orders, palettes, colour keys,
// stretching and shrinking, clipping, and what each copy reports. Memory
// buffers stand on both sides except where a locked surface is the point.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/directdraw/KGDirectDrawConversion.h"
#include "tests/engine/directdraw/backend/engine_fixture.h"
#include "tests/support/case_names.h"

namespace ddraw_engine_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Drives the converting copy from surface 0 to surface 1 and compares the written bytes and the
// transparency flags with worked results. The tests describe both sides through setters and then
// call Blit; the conversion keeps what it was told, and the flags of its last copy, between calls.
// Convert does this for a single row and serves the pixel, palette and scaling tests, while the
// clipping tests lay out a two-dimensional picture in their own SetUp. The last test runs through
// the engine fixture instead, so that pitch, byte order and palette come from a locked surface.
class ConversionTest : public ::testing::Test {
 protected:
  // A one-row picture of the given pixel size into a one-row destination.
  Bytes Convert(const Bytes& pixels, int sourceBits, int destinationBits, std::uint32_t key, int width,
                int destinationWidth = 0, bool sourceRgb = true, bool destinationRgb = true) {
    // Zero stands for an unscaled copy, so only the scaling cases have to name a second width.
    if (destinationWidth == 0) destinationWidth = width;
    // The pixels are copied into the fixture because the conversion is handed a bare pointer,
    // which has to outlive the caller's own vector.
    source = pixels;
    // The 0xEE filling makes untouched bytes visible: a copy that writes nothing returns it
    // unchanged, as the 16-bit case expects.
    Bytes out(static_cast<std::size_t>(destinationWidth * destinationBits / 8), 0xEE);
    conversion.SetBlitSurfaceData(KGBlitSurface0, KGBlitMemoryBuffer, source.data());
    conversion.SetBlitSurfaceDimensions(KGBlitSurface0, width, 1, sourceBits);
    conversion.SetBlitSurfacePalette(KGBlitSurface0, sourcePalette.data(), 8);
    conversion.SetBlitSurfaceRGB(KGBlitSurface0, sourceRgb);
    conversion.SetBlitSurfaceData(KGBlitSurface1, KGBlitMemoryBuffer, out.data());
    conversion.SetBlitSurfaceDimensions(KGBlitSurface1, destinationWidth, 1, destinationBits);
    // Only four of the eight entries are offered to the nearest-colour search. The pixel (201, 1,
    // 0) therefore cannot find (200, 0, 0) at index 6 and settles on black at index 2.
    conversion.SetBlitSurfacePalette(KGBlitSurface1, destinationPalette, 4);
    conversion.SetBlitSurfaceRGB(KGBlitSurface1, destinationRgb);
    conversion.SetClipMode(KGDirectDrawClipNone);
    conversion.SetSrcTransparent(KGBlitSurface0, key);
    conversion.Blit(KGBlit0To1, 0, 0, 0, 0);
    return out;
  }

  // The conversion receives the address of this pointer, not its value, so the pointer is declared
  // first and is already null when the conversion is built.
  const unsigned char* surfacePalette = nullptr;
  KGDirectDrawConversion conversion{&surfacePalette};
  Bytes source;
  // Index 2 is black, index 5 a grey.
  Bytes sourcePalette = {9, 9, 9, 1, 2, 3, 0, 0, 0, 10, 20, 30, 40, 50, 60, 70, 70, 70, 200, 0, 0, 0, 0, 200};
  // Sharing the source's bytes makes both palettes the same by default, so a test that wants
  // indices remapped must point this elsewhere before calling Convert. It has to follow
  // sourcePalette, whose data it reads when initialised.
  unsigned char* destinationPalette = sourcePalette.data();
};

struct PixelCase {
  std::string name;
  int sourceBits;
  int destinationBits;
  // A colour key is written 0xRRGGBB whatever the byte order of the source; for an 8-bit source
  // the key is a palette index. The two constants below stand for no key and for the first pixel's
  // colour.
  std::uint32_t key;
  bool sourceRgb;
  Bytes in;
  Bytes out;
  bool transparency;
  bool perPixel;

  // GoogleTest finds this friend through argument-dependent lookup and prints the case by its name
  // instead of dumping its bytes.
  friend void PrintTo(const PixelCase& c, std::ostream* out) { *out << c.name; }
};

// WithParamInterface adds the parameter to the existing fixture, so these cases and the plain
// TEST_F cases share one Convert.
class PixelConversionTest : public ConversionTest, public ::testing::WithParamInterface<PixelCase> {};

// The destination of the 4-byte cases is in blue, green, red order, as a
// surface of the display's format is.
TEST_P(PixelConversionTest, EachPixelConvertsAndKeysAsItsSizesSay) {
  const PixelCase& c = GetParam();
  // The width follows from the byte count: six bytes at 24 bits are 6 / 3 = 2 pixels. The input
  // must therefore hold whole pixels.
  const int width = static_cast<int>(c.in.size()) / (c.sourceBits / 8);
  // Only an 8-bit destination is marked as red first, which is the order its palette is stored in.
  const Bytes out = Convert(c.in, c.sourceBits, c.destinationBits, c.key, width, 0, c.sourceRgb,
                            c.destinationBits == 8);
  EXPECT_EQ(out, c.out);
  EXPECT_EQ(conversion.GetHasTransparency(), c.transparency);
  EXPECT_EQ(conversion.GetHasPerPixelTransparency(), c.perPixel);
}

constexpr std::uint32_t kNone = kNoTransparentColor;
// The key is the colour of the first pixel without its alpha: after (5, 6, 7, 0x10), the pixel (5,
// 6, 7, 0xFF) vanishes too, while (5, 6, 8) stays.
constexpr std::uint32_t kCorner = kFirstPixelTransparent;

// A transparent pixel becomes four zero bytes. Without a key, black turns transparent when it
// comes from 24-bit pixels or a palette, but a 32-bit black keeps its own alpha. With a key only
// the keyed pixel goes, so black index 2 stays opaque under key 5. Identical palettes copy indices
// as they are, which is why 6 survives a four-entry destination. The nearest entry fits a sum of
// channel differences: (201, 1, 0) is 202 from black but 209 from (9, 9, 9), which squared
// distances would have preferred.
INSTANTIATE_TEST_SUITE_P(
    Pixels, PixelConversionTest,
    ::testing::Values(
        PixelCase{"RgbToSurfaceSwapsAndIsOpaque", 24, 32, kNone, true, {10, 20, 30}, {30, 20, 10, 0xFF}, false, false},
        PixelCase{"RgbBlackWithoutKeyIsTransparent", 24, 32, kNone, true, {0, 0, 0, 10, 20, 30},
                  {0, 0, 0, 0, 30, 20, 10, 0xFF}, true, false},
        PixelCase{"RgbaBlackStaysWithItsAlpha", 32, 32, kNone, true, {0, 0, 0, 0xFF, 1, 2, 3, 0x80},
                  {0, 0, 0, 0xFF, 3, 2, 1, 0x80}, false, true},
        PixelCase{"KeyInRgbOrder", 24, 32, 0x102030, true, {0x10, 0x20, 0x30, 0x30, 0x20, 0x10},
                  {0, 0, 0, 0, 0x10, 0x20, 0x30, 0xFF}, true, false},
        PixelCase{"KeyInBgrOrder", 24, 32, 0x102030, false, {0x10, 0x20, 0x30, 0x30, 0x20, 0x10},
                  {0x10, 0x20, 0x30, 0xFF, 0, 0, 0, 0}, true, false},
        PixelCase{"CornerKeyIgnoresAlpha", 32, 32, kCorner, true, {5, 6, 7, 0x10, 5, 6, 7, 0xFF, 5, 6, 8, 0xFF},
                  {0, 0, 0, 0, 0, 0, 0, 0, 8, 6, 5, 0xFF}, true, false},
        PixelCase{"IndexKeyLeavesBlackEntriesOpaque", 8, 32, 5, true, {5, 2, 3},
                  {0, 0, 0, 0, 0, 0, 0, 0xFF, 30, 20, 10, 0xFF}, true, false},
        PixelCase{"IndicesWithoutKeyMakeBlackTransparent", 8, 32, kNone, true, {2, 5},
                  {0, 0, 0, 0, 70, 70, 70, 0xFF}, true, false},
        PixelCase{"SamePaletteCopiesIndices", 8, 8, 7, true, {3, 6, 1}, {3, 6, 1}, false, false},
        PixelCase{"ColorsFindTheirNearestEntryAmongTheCount", 24, 8, kNone, true, {11, 21, 29, 201, 1, 0}, {3, 2}, false,
                  false},
        PixelCase{"TwoByteSidesWriteNothing", 16, 32, kNone, true, {0, 0}, {0xEE, 0xEE, 0xEE, 0xEE}, false,
                  false}),
    test_support::ByPrintedCase());

TEST_F(ConversionTest, AnotherPaletteMapsEachIndexToTheNearestEntry) {
  Bytes other = {0, 0, 0, 69, 71, 70, 11, 19, 31, 250, 0, 0};
  // Index 5 is (70, 70, 70) and lands on (69, 71, 70) at 1, index 3 lands on (11, 19, 31) at 2,
  // and index 6 on (250, 0, 0) at 3.
  destinationPalette = other.data();
  EXPECT_EQ(Convert({5, 3, 6}, 8, 8, 7, 3), (Bytes{1, 2, 3}));
}

TEST_F(ConversionTest, NearestEntriesTieToTheLowestIndexInEitherByteOrder) {
  const unsigned char palette[] = {10, 0, 0, 0, 10, 0, 0, 0, 10, 5, 5, 5};
  const unsigned char rgb[] = {5, 5, 0};
  // Red and green are both 10 away from (5, 5, 0), and the lower index wins. The count of 3
  // matters: the fourth entry, (5, 5, 5), is only 5 away.
  EXPECT_EQ(KGDirectDrawConversion::FindClosestPaletteEntry(rgb, palette, 3), 0);
  const unsigned char bgr[] = {0, 0, 9};
  EXPECT_EQ(KGDirectDrawConversion::FindClosestPaletteEntryBGR(bgr, palette, 4), 0) << "red 9 is nearest red";
  const unsigned char blueish[] = {9, 0, 0};
  // The palette stays red first while the colour is blue first, so a leading 9 is blue and picks
  // index 2.
  EXPECT_EQ(KGDirectDrawConversion::FindClosestPaletteEntryBGR(blueish, palette, 4), 2);
  // Index 0 is also the answer when there is nothing to search, so a caller cannot read it as
  // proof of a match.
  EXPECT_EQ(KGDirectDrawConversion::FindClosestPaletteEntry(rgb, palette, 0), 0) << "an empty palette";
}

struct ScaleCase {
  std::string name;
  int sourceWidth;
  int destinationWidth;
  // Holds the red byte of each destination pixel only.
  Bytes out;

  friend void PrintTo(const ScaleCase& c, std::ostream* out) { *out << c.name; }
};

class ScaleTest : public ConversionTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(ScaleTest, StretchingRepeatsAndShrinkingKeepsTheLaterPixel) {
  const ScaleCase& c = GetParam();
  Bytes in;
  // Red counts up from 1, so every output value names the source pixel it came from.
  for (int i = 0; i < c.sourceWidth; ++i) in.insert(in.end(), {std::uint8_t(i + 1), 0, 0});
  const Bytes out = Convert(in, 24, 24, kNone, c.sourceWidth, c.destinationWidth);
  Bytes reds;
  for (std::size_t i = 0; i < out.size(); i += 3) reds.push_back(out[i]);
  EXPECT_EQ(reds, c.out);
}

// Two pixels into four places gives each one twice; four into two keeps the second of each pair, 2
// and 4.
INSTANTIATE_TEST_SUITE_P(Widths, ScaleTest,
                         ::testing::Values(ScaleCase{"TwoToFour", 2, 4, {1, 1, 2, 2}},
                                           ScaleCase{"FourToTwo", 4, 2, {2, 4}},
                                           ScaleCase{"Same", 3, 3, {1, 2, 3}}),
                         test_support::ByPrintedCase());

// A 10 x 10 picture whose pixel (x, y) holds red x + 1 and green y + 1,
// blitted into a 100 x 100 buffer under the clip limits (0, 0, 100, 100).
class ClipTest : public ConversionTest {
 protected:
  void SetUp() override {
    // Counting from 1 keeps the whole picture free of black, which would count as transparent
    // without a key, and lets a zero in the target mean "never written".
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) picture.insert(picture.end(), {std::uint8_t(x + 1), std::uint8_t(y + 1), 0});
    target.assign(100 * 100 * 3, 0);
    conversion.SetBlitSurfaceData(KGBlitSurface0, KGBlitMemoryBuffer, picture.data());
    conversion.SetBlitSurfaceDimensions(KGBlitSurface0, 10, 10, 24);
    conversion.SetBlitSurfaceData(KGBlitSurface1, KGBlitMemoryBuffer, target.data());
    conversion.SetBlitSurfaceDimensions(KGBlitSurface1, 100, 100, 24);
    // The drawn area is set to the picture's own size, so the copy is not scaled and cut rows and
    // columns can be counted one for one.
    conversion.SetBlitDimensions(KGBlitSurface1, 10, 10);
    conversion.SetClipMode(KGDirectDrawClipToLimits);
    conversion.SetClipLimits(0, 0, 100, 100);
    conversion.SetSrcTransparent(KGBlitSurface0, kNone);
  }

  // Points at the red byte, with green next to it. Both coordinates must lie in 0 to 99, as
  // nothing checks them; (0, 95) is byte 28500.
  const std::uint8_t* At(int x, int y) const { return &target[static_cast<std::size_t>((y * 100 + x) * 3)]; }

  // SetUp passes raw pointers into both vectors, so a test may change their bytes but must not
  // resize them.
  Bytes picture;
  Bytes target;
};

TEST_F(ClipTest, ABlitAcrossTheLimitsCopiesOnlyWhatLiesInside) {
  // Columns -3 to 6 are asked for, so source column 3, whose red is 4, lands at x = 0 and column 9
  // at x = 6. Of rows 95 to 104 only 95 to 99 fit, the last being source row 4 with green 5.
  conversion.Blit(KGBlit0To1, 0, 0, -3, 95);
  EXPECT_EQ(At(0, 95)[0], 4) << "the source starts three columns in";
  EXPECT_EQ(At(0, 95)[1], 1);
  EXPECT_EQ(At(6, 99)[0], 10);
  EXPECT_EQ(At(6, 99)[1], 5) << "five rows fit";
  EXPECT_EQ(At(7, 95)[0], 0) << "seven columns are copied";
  EXPECT_FALSE(conversion.GetHasTransparency());
}

TEST_F(ClipTest, ABlitOutsideTheLimitsWritesNothingAndKeepsTheFlags) {
  // Blue is zero already, so clearing red and green makes the first pixel black and the first blit
  // raises the transparency flag.
  picture[0] = 0;
  picture[1] = 0;
  conversion.Blit(KGBlit0To1, 0, 0, 50, 50);
  ASSERT_TRUE(conversion.GetHasTransparency());
  const Bytes before = target;
  // The right limit is exclusive: x = 100 is the first column outside. A copy that is clipped away
  // entirely leaves the flags of the copy before it, so they do not describe this call.
  conversion.Blit(KGBlit0To1, 0, 0, 100, 0);
  EXPECT_EQ(target, before);
  EXPECT_TRUE(conversion.GetHasTransparency());
}

TEST_F(ClipTest, ClippingToTheSurfaceCutsAtItsEdges) {
  conversion.SetClipMode(KGDirectDrawClipToSurface);
  // Source row 2 lands at the top edge, giving green 3, and row 9 at y = 7. Columns 0 to 4 fill x
  // = 95 to 99.
  conversion.Blit(KGBlit0To1, 0, 0, 95, -2);
  EXPECT_EQ(At(95, 0)[0], 1);
  EXPECT_EQ(At(95, 0)[1], 3) << "two rows cut at the top";
  EXPECT_EQ(At(99, 7)[0], 5);
  EXPECT_EQ(At(99, 7)[1], 10);
}

TEST_F(ConversionTest, AMemoryDestinationWithoutPixelsGetsAZeroedBufferOfItsSize) {
  Bytes in = {1, 2, 3, 4, 5, 6};
  conversion.SetBlitSurfaceData(KGBlitSurface0, KGBlitMemoryBuffer, in.data());
  conversion.SetBlitSurfaceDimensions(KGBlitSurface0, 2, 1, 24);
  conversion.SetBlitSurfaceData(KGBlitSurface1, KGBlitMemoryBuffer, nullptr);
  conversion.SetBlitSurfaceDimensions(KGBlitSurface1, 2, 1, 32);
  conversion.SetClipMode(KGDirectDrawClipNone);
  conversion.SetSrcTransparent(KGBlitSurface0, kNone);
  conversion.Blit(KGBlit0To1, 0, 0, 0, 0);
  // This is a copy of the record, so its pointer can still be compared with the one held after the
  // second blit.
  const KGDirectDrawBlitSurface made = conversion.GetBlitSurface(KGBlitSurface1);
  ASSERT_NE(made.pixels, nullptr);
  // Two pixels of four bytes in one row.
  EXPECT_EQ(made.bufferSize, 8);
  const auto* bytes = static_cast<std::uint8_t*>(made.pixels);
  EXPECT_EQ(Bytes(bytes, bytes + 8), (Bytes{1, 2, 3, 0xFF, 4, 5, 6, 0xFF}));
  conversion.Blit(KGBlit0To1, 0, 0, 0, 0);
  EXPECT_EQ(conversion.GetBlitSurface(KGBlitSurface1).pixels, made.pixels) << "later blits reuse it";
  // The test owns the buffer that the blit allocated, and frees it only after the last copy that
  // uses it.
  delete[] bytes;
}

TEST_F(ConversionTest, AlignmentRoundsTheMemoryPitch) {
  conversion.SetBlitSurfaceData(KGBlitSurface1, KGBlitMemoryBuffer, nullptr);
  conversion.SetBlitSurfaceAlignment(KGBlitSurface1, 4);
  conversion.SetBlitSurfaceDimensions(KGBlitSurface1, 5, 2, 24);
  EXPECT_EQ(conversion.GetBlitSurface(KGBlitSurface1).pitch, 16);
  // A new alignment takes effect on the pitch at once, without setting the dimensions again: 5
  // pixels of 3 bytes make 15, which alignment 4 had rounded up to 16.
  conversion.SetBlitSurfaceAlignment(KGBlitSurface1, 1);
  EXPECT_EQ(conversion.GetBlitSurface(KGBlitSurface1).pitch, 15);
}

// A picture into a locked surface of the display's format: rows at the
// surface's pitch, blue-green-red order, the device's palette.
TEST_F(EngineTest, APictureConvertsIntoALockedSurfaceRowByRow) {
  // Set before the surface exists, so that its pitch is more than the 3 x 4 bytes of pixels and a
  // copy ignoring the pitch would misplace the second row.
  platform::ddraw::Driver().extraRowPadding = 12;
  ASSERT_FALSE(Start().IsError());
  KGDirectDrawSurface* record = Device().CreateOtherSurface(1, 3, 2);
  DDSURFACEDESC2 locked{};
  ASSERT_FALSE(Device().LockSurface(record->surface, &locked).IsError());
  Bytes picture = {10, 20, 30, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0};
  KGDirectDrawConversion& conversion = Device().Conversion();
  conversion.SetBlitSurfaceData(KGBlitSurface0, KGBlitMemoryBuffer, picture.data());
  conversion.SetBlitSurfaceDimensions(KGBlitSurface0, 3, 2, 24);
  // No dimensions, byte order or palette are set for this side; they come with the surface
  // description.
  conversion.SetBlitSurfaceData(KGBlitSurface1, KGBlitSurfaceDescription, &locked);
  conversion.SetClipMode(KGDirectDrawClipToSurface);
  conversion.SetSrcTransparent(KGBlitSurface0, kNone);
  conversion.Blit(KGBlit0To1, 0, 0, 0, 0);
  EXPECT_EQ(conversion.GetBlitSurface(KGBlitSurface1).paletteEntries, 256);
  const auto* rows = static_cast<const std::uint8_t*>(locked.lpSurface);
  // The pitch counts bytes, so it is added before the cast to 32-bit pixels.
  const auto* secondRow = reinterpret_cast<const std::uint32_t*>(rows + locked.lPitch);
  // The bytes 10, 20, 30 are 0x0A, 0x14, 0x1E; stored blue first with alpha last, they read as
  // 0xFF0A141E in a little-endian word.
  EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(rows)[0], 0xFF0A141Eu);
  EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(rows)[1], 0u);
  EXPECT_EQ(secondRow[1], 0xFF070809u);
  EXPECT_EQ(secondRow[2], 0u);
  EXPECT_TRUE(conversion.GetHasTransparency());
  // Unlocking comes last because the pixel pointer is valid only while the surface is locked.
  Device().UnlockSurface(record->surface);
}

}  // namespace
}  // namespace ddraw_engine_test
