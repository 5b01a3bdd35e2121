// Colour fills and stretched copies between surfaces, with and without
// clippers.
#include <string>

#include "tests/platform/directdraw7/ddraw_fixture.h"

namespace ddraw_test {
namespace {

// One depth and rectangle choice for the parameterised fill; bits is the surface's pixel size, and
// whole selects a null destination rectangle in place of the fixed one.
struct FillCase {
  std::string name;
  DWORD bits;
  bool whole;
  DWORD expected;  // the value a filled pixel reads as
};

class ColorFillTest : public DirectDrawTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(ColorFillTest, FillWritesTheRawValueInsideTheRectangleOnly) {
  const FillCase& c = GetParam();
  // The surface is not painted first, so the test also relies on a new one reading as zero outside
  // the filled part.
  IDirectDrawSurface7* surface = MakeOffscreen(6, 4, DDSCAPS_SYSTEMMEMORY, c.bits);
  RECT rect{1, 1, 4, 3};
  // Each byte of the colour differs, so truncation shows: 8 bits keep 0xEF, 16 bits keep 0xCDEF
  // and 32 bits keep it all.
  DDBLTFX fx = FillOf(0x89ABCDEF);
  ASSERT_EQ(surface->Blt(c.whole ? nullptr : &rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT,
                         &fx),
            DD_OK);
  ForEachPixel(surface, [&](int x, int y, std::uint8_t* bytes, int size) {
    // Zeroed first because the copy below brings in only 1, 2 or 4 bytes; leftover high bytes
    // would spoil the comparison at narrow depths.
    DWORD value = 0;
    std::memcpy(&value, bytes, size);
    // Right and bottom edges are exclusive: {1, 1, 4, 3} covers x 1 to 3 and y 1 to 2, six of the
    // 24 pixels.
    const bool inside = c.whole || (x >= 1 && x < 4 && y >= 1 && y < 3);
    EXPECT_EQ(value, inside ? c.expected : 0u) << x << "," << y;
  });
}

INSTANTIATE_TEST_SUITE_P(Depths, ColorFillTest,
                         ::testing::Values(FillCase{"Whole8", 8, true, 0xEF},
                                           FillCase{"Rect8", 8, false, 0xEF},
                                           FillCase{"Whole16", 16, true, 0xCDEF},
                                           FillCase{"Rect16", 16, false, 0xCDEF},
                                           FillCase{"Whole32", 32, true, 0x89ABCDEF},
                                           FillCase{"Rect32", 32, false, 0x89ABCDEF}),
                         [](const ::testing::TestParamInfo<FillCase>& info) {
                           return info.param.name;
                         });

TEST_F(DirectDrawTest, RectangleOutsideTheSurfaceIsRefusedUnlessAClipperCutsIt) {
  IDirectDrawSurface7* surface = MakeOffscreen(4, 4);
  RECT beyond{2, 2, 6, 6};
  DDBLTFX fx = FillOf(7);
  EXPECT_EQ(surface->Blt(&beyond, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx),
            DDERR_INVALIDRECT);
  // A refused fill must write nothing, not even the part of the rectangle that lies on the
  // surface.
  EXPECT_EQ(Read(surface), std::vector<DWORD>(16, 0u));
  // This clipper has neither a list nor a window, yet it is enough to cut the rectangle to the
  // surface: {2, 2, 6, 6} shrinks to columns 2 and 3 of rows 2 and 3, the indices 10, 11, 14 and
  // 15.
  ASSERT_EQ(surface->SetClipper(MakeClipper()), DD_OK);
  EXPECT_EQ(surface->Blt(&beyond, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
  EXPECT_EQ(Read(surface), (std::vector<DWORD>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 7, 0, 0, 7, 7}));
}

TEST_F(DirectDrawTest, ClipListOfTwoRectanglesLimitsTheFill) {
  IDirectDrawSurface7* surface = MakeOffscreen(4, 3);
  // The first rectangle is column 0 of all three rows, the second columns 2 and 3 of row 1. Column
  // 1 lies in neither and must stay 0.
  ASSERT_EQ(surface->SetClipper(MakeListClipper({RECT{0, 0, 1, 3}, RECT{2, 1, 4, 2}})), DD_OK);
  DDBLTFX fx = FillOf(9);
  ASSERT_EQ(surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
  EXPECT_EQ(Read(surface), (std::vector<DWORD>{9, 0, 0, 0, 9, 0, 9, 9, 9, 0, 0, 0}));
}

TEST_F(DirectDrawTest, StretchedCopiesTakeTheNearestSourcePixel) {
  struct Case {
    const char* name;
    int sourceWidth, sourceHeight, destWidth, destHeight;
    std::vector<DWORD> expected;  // source pixels are numbered 10 * y + x + 1
  };
  // The expected values match sampling at pixel centres, source x = floor((x + 0.5) * source width
  // / dest width). For 3 to 2 that gives floor(0.75) = 0 and floor(2.25) = 2, so pixels 1 and 3;
  // sampling at left edges would give 1 and 2.
  const Case cases[] = {
      {"2x1 to 4x2", 2, 1, 4, 2, {1, 1, 2, 2, 1, 1, 2, 2}},
      {"4x4 to 2x2", 4, 4, 2, 2, {12, 14, 32, 34}},
      {"3x1 to 2x1", 3, 1, 2, 1, {1, 3}},
      {"same size", 2, 2, 2, 2, {1, 2, 11, 12}},
  };
  for (const Case& c : cases) {
    IDirectDrawSurface7* source = MakeOffscreen(c.sourceWidth, c.sourceHeight);
    IDirectDrawSurface7* dest = MakeOffscreen(c.destWidth, c.destHeight);
    Paint(source, [](int x, int y) { return DWORD(10 * y + x + 1); });
    ASSERT_EQ(dest->Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr), DD_OK) << c.name;
    EXPECT_EQ(Read(dest), c.expected) << c.name;
  }
}

TEST_F(DirectDrawTest, ClippingCutsTheDestinationWithoutMovingTheMapping) {
  IDirectDrawSurface7* source = MakeOffscreen(2, 1);
  IDirectDrawSurface7* dest = MakeOffscreen(4, 1);
  Paint(source, [](int x, int) { return DWORD(x + 1); });
  ASSERT_EQ(dest->SetClipper(MakeClipper()), DD_OK);
  // Four columns wide for two source pixels, so each one covers two columns: 1 falls on -2 and -1,
  // 2 on 0 and 1. Only the 2s are visible; fitting the source to the visible part instead would
  // give {1, 2, 0, 0}.
  RECT rect{-2, 0, 2, 1};
  ASSERT_EQ(dest->Blt(&rect, source, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(Read(dest), (std::vector<DWORD>{2, 2, 0, 0}));
}

TEST_F(DirectDrawTest, CopyIsRefusedForOtherFormatsFlagsAndBusyOrLostSurfaces) {
  IDirectDrawSurface7* source = MakeOffscreen(4, 4);
  IDirectDrawSurface7* dest = MakeOffscreen(4, 4);
  IDirectDrawSurface7* narrow = MakeOffscreen(4, 4, DDSCAPS_SYSTEMMEMORY, 16);
  EXPECT_EQ(narrow->Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDPIXELFORMAT);
  // Surfaces and sizes are good here, so the extra flag bit alone causes the refusal.
  EXPECT_EQ(dest->Blt(nullptr, source, nullptr, DDBLT_WAIT | 0x100, nullptr), DDERR_UNSUPPORTED);
  // Reaches column and row 5 of a 4 by 4 source, which makes the source rectangle the only fault
  // in the call.
  RECT outside{2, 2, 5, 5};
  EXPECT_EQ(dest->Blt(nullptr, source, &outside, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
  DDSURFACEDESC2 locked{};
  locked.dwSize = sizeof locked;
  // The lock stays held across the next two calls: DDBLT_WAIT does not wait it out, and both kinds
  // of Blt report the surface as busy.
  ASSERT_EQ(dest->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
  DDBLTFX fx = FillOf(1);
  EXPECT_EQ(dest->Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACEBUSY);
  EXPECT_EQ(dest->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx),
            DDERR_SURFACEBUSY);
  // Unlocked before the surface is marked lost, so the results that follow come from the loss and
  // not from the lock.
  ASSERT_EQ(dest->Unlock(nullptr), DD_OK);
  ASSERT_TRUE(platform::ddraw::MarkLost(dest));
  EXPECT_EQ(dest->Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);
  EXPECT_EQ(dest->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx),
            DDERR_SURFACELOST);
}

}  // namespace
}  // namespace ddraw_test
