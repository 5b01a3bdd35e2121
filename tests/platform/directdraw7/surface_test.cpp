// Making surfaces, their descriptions and pitch, and locking them.
#include <string>

#include "tests/platform/directdraw7/ddraw_fixture.h"

namespace ddraw_test {
namespace {

using platform::ddraw::CountsOf;
using platform::ddraw::Driver;
using platform::ddraw::MarkLost;

// One CreateSurface call: the state to set up first, the description to pass and the result it
// must give.
struct CreationCase {
  // Becomes part of the test's name through the lambda at the end of the table, so it must be
  // unique and made of letters, digits or underscores.
  std::string name;
  DWORD level;  // 0: none
  // Creates a window primary before the call, for the case where a primary already exists.
  bool primaryFirst;
  DDSURFACEDESC2 description;
  HRESULT result;

  // GoogleTest finds this through the argument's type and prints the name instead of the struct's
  // raw bytes.
  friend void PrintTo(const CreationCase& c, std::ostream* out) { *out << c.name; }
};

// Works on its own copy and changes only the declared size, so a refusal can be put down to dwSize
// and not to another field.
DDSURFACEDESC2 WithSize(DDSURFACEDESC2 description, DWORD size) {
  description.dwSize = size;
  return description;
}

class SurfaceCreationTest : public DirectDrawTest,
                            public ::testing::WithParamInterface<CreationCase> {};

TEST_P(SurfaceCreationTest, DescriptionGivesTheResult) {
  const CreationCase& c = GetParam();
  if (c.level != 0) {
    ASSERT_EQ(object_->SetCooperativeLevel(window_, c.level), DD_OK);
  }
  if (c.primaryFirst) {
    Make(WindowPrimaryDescription());
  }
  // GetParam() is const while CreateSurface takes a pointer it may write through, hence the copy.
  DDSURFACEDESC2 description = c.description;
  IDirectDrawSurface7* surface = reinterpret_cast<IDirectDrawSurface7*>(&description);
  EXPECT_EQ(object_->CreateSurface(&description, &surface, nullptr), c.result);
  if (c.result == DD_OK) {
    ASSERT_NE(surface, nullptr);
    Keep(surface);
  } else {
    EXPECT_EQ(surface, nullptr);
  }
}

// Most refusals differ from an accepted neighbour in one point. System24 fails on its depth where
// 8 and 16 bits pass, and a zero width or height fails before the kind of memory matters.
// VideoBeyondBudget asks for 4097 x 4096 pixels, at four bytes each 67,125,248 bytes, which is
// 16,384 over 64 MiB. Surfaces in system memory do not draw on the video budget.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, SurfaceCreationTest,
    ::testing::Values(
        CreationCase{"WindowPrimary", DDSCL_NORMAL, false, WindowPrimaryDescription(), DD_OK},
        CreationCase{"FlipChainExclusive", kExclusive, false, FlipChainDescription(), DD_OK},
        CreationCase{"FlipChainWithoutExclusiveLevel", DDSCL_NORMAL, false,
                     FlipChainDescription(), DDERR_NOEXCLUSIVEMODE},
        CreationCase{"SecondPrimary", kExclusive, true, FlipChainDescription(),
                     DDERR_PRIMARYSURFACEALREADYEXISTS},
        CreationCase{"Video32", 0, false, OffscreenDescription(16, 8, DDSCAPS_VIDEOMEMORY), DD_OK},
        CreationCase{"System8", 0, false, OffscreenDescription(16, 8, DDSCAPS_SYSTEMMEMORY, 8),
                     DD_OK},
        CreationCase{"System16", 0, false, OffscreenDescription(16, 8, DDSCAPS_SYSTEMMEMORY, 16),
                     DD_OK},
        CreationCase{"Video16", 0, false, OffscreenDescription(16, 8, DDSCAPS_VIDEOMEMORY, 16),
                     DD_OK},
        CreationCase{"System24", 0, false, OffscreenDescription(16, 8, DDSCAPS_SYSTEMMEMORY, 24),
                     DDERR_INVALIDPIXELFORMAT},
        CreationCase{"Size124", 0, false,
                     WithSize(OffscreenDescription(16, 8, DDSCAPS_SYSTEMMEMORY), 124),
                     DDERR_INVALIDPARAMS},
        CreationCase{"WidthZero", 0, false, OffscreenDescription(0, 8, DDSCAPS_SYSTEMMEMORY),
                     DDERR_INVALIDPARAMS},
        CreationCase{"HeightZero", 0, false, OffscreenDescription(8, 0, DDSCAPS_VIDEOMEMORY),
                     DDERR_INVALIDPARAMS},
        CreationCase{"VideoBeyondBudget", 0, false,
                     OffscreenDescription(4097, 4096, DDSCAPS_VIDEOMEMORY),
                     DDERR_OUTOFVIDEOMEMORY},
        CreationCase{"SystemBeyondVideoBudget", 0, false,
                     OffscreenDescription(4096, 4096, DDSCAPS_SYSTEMMEMORY), DD_OK}),
    [](const ::testing::TestParamInfo<CreationCase>& info) { return info.param.name; });

TEST_F(DirectDrawTest, VideoBudgetCountsTheSurfacesAlive) {
  // Room for exactly two surfaces: 64 x 64 x 4 is 16,384 bytes, and a 256-byte row is already a
  // multiple of 16, so alignment adds nothing.
  Driver().videoMemoryBytes = 2 * 64 * 64 * 4;
  IDirectDrawSurface7* first = MakeOffscreen(64, 64, DDSCAPS_VIDEOMEMORY);
  MakeOffscreen(64, 64, DDSCAPS_VIDEOMEMORY);
  DDSURFACEDESC2 third = OffscreenDescription(64, 64, DDSCAPS_VIDEOMEMORY);
  IDirectDrawSurface7* surface = nullptr;
  EXPECT_EQ(object_->CreateSurface(&third, &surface, nullptr), DDERR_OUTOFVIDEOMEMORY);
  // first was made first, so its entry is at the front of made_. Dropping it before the Release
  // keeps the fixture from holding on to a surface the test has given back itself.
  made_.erase(made_.begin());
  first->Release();
  // The same description that was just refused now fits, which shows that releasing a surface
  // returns its bytes to the budget.
  EXPECT_EQ(object_->CreateSurface(&third, &surface, nullptr), DD_OK);
  Keep(surface);
}

// The pitch is the row's bytes rounded up to a multiple of 16, with the driver's padding added
// after that. 5 pixels of 32 bits are 20 bytes and give 32; 9 of 16 bits are 18 and give 32 too.
// Padded by 12, 4 pixels give 16 + 12 = 28, where rounding last would give 32.
TEST_F(DirectDrawTest, DescriptionsGiveSizePitchAndTheDisplaysFormat) {
  struct Case {
    const char* name;
    DWORD width;
    // 0 leaves the depth out, and the surface takes the display's 32-bit format.
    DWORD bits;
    int padding;
    LONG pitch;
  };
  const Case cases[] = {
      {"32 bits, 5 wide", 5, 0, 0, 32},  {"32 bits, 4 wide", 4, 0, 0, 16},
      {"16 bits, 9 wide", 9, 16, 0, 32}, {"8 bits, 3 wide", 3, 8, 0, 16},
      {"padded by 12", 4, 0, 12, 28},
  };
  for (const Case& c : cases) {
    // Set before the surface is made, and again in each round so that the padding of one case does
    // not carry into the next.
    Driver().extraRowPadding = c.padding;
    IDirectDrawSurface7* surface = MakeOffscreen(c.width, 3, DDSCAPS_VIDEOMEMORY, c.bits);
    DDSURFACEDESC2 described{};
    described.dwSize = sizeof described;
    ASSERT_EQ(surface->GetSurfaceDesc(&described), DD_OK) << c.name;
    DDSURFACEDESC2 locked{};
    locked.dwSize = sizeof locked;
    ASSERT_EQ(surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK) << c.name;
    // GetSurfaceDesc and Lock must agree, since callers may take the pitch from either.
    for (const DDSURFACEDESC2& d : {described, locked}) {
      EXPECT_EQ(d.dwWidth, c.width) << c.name;
      EXPECT_EQ(d.dwHeight, 3u) << c.name;
      EXPECT_EQ(d.lPitch, c.pitch) << c.name;
      // Compared whole, not by mask, so an extra caps bit would fail as well.
      EXPECT_EQ(d.ddsCaps.dwCaps, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY) << c.name;
    }
    EXPECT_NE(locked.lpSurface, nullptr);
    if (c.bits == 0) {
      const DDPIXELFORMAT& format = locked.ddpfPixelFormat;
      EXPECT_EQ(format.dwRGBBitCount, 32u);
      EXPECT_EQ(format.dwRBitMask, 0x00FF0000u);
      EXPECT_EQ(format.dwGBitMask, 0x0000FF00u);
      EXPECT_EQ(format.dwBBitMask, 0x000000FFu);
    }
    ASSERT_EQ(surface->Unlock(nullptr), DD_OK);
  }
}

// The chain's description names no size in this test; 640 x 480 comes from the mode set before it.
// The lookup works from the front only: asked for a back buffer of its own, the back buffer has
// none.
TEST_F(DirectDrawTest, FlipChainTakesTheModeSizeAndHandsOutItsBackBuffer) {
  ASSERT_EQ(object_->SetCooperativeLevel(window_, kExclusive), DD_OK);
  ASSERT_EQ(object_->SetDisplayMode(640, 480, 32, 0, 0), DD_OK);
  IDirectDrawSurface7* primary = Make(FlipChainDescription());
  IDirectDrawSurface7* back = BackBufferOf(primary);
  DDSURFACEDESC2 described{};
  described.dwSize = sizeof described;
  ASSERT_EQ(back->GetSurfaceDesc(&described), DD_OK);
  EXPECT_EQ(described.dwWidth, 640u);
  EXPECT_EQ(described.dwHeight, 480u);
  EXPECT_NE(described.ddsCaps.dwCaps & DDSCAPS_BACKBUFFER, 0u);
  DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
  IDirectDrawSurface7* none = nullptr;
  EXPECT_EQ(back->GetAttachedSurface(&caps, &none), DDERR_NOTFOUND);
  EXPECT_EQ(none, nullptr);
}

TEST_F(DirectDrawTest, FreshSurfacesHoldZeros) {
  for (DWORD bits : {8u, 16u, 32u}) {
    const std::vector<DWORD> pixels = Read(MakeOffscreen(7, 5, DDSCAPS_SYSTEMMEMORY, bits));
    // 35 is 7 x 5: Read returns the pixels alone, without the bytes that fill each row up to its
    // pitch.
    EXPECT_EQ(pixels, std::vector<DWORD>(35, 0u)) << bits;
  }
}

// The steps build on each other. Each refusal must leave the surface as it was, which the next
// call then shows, and the counters at the end add up the whole sequence.
TEST_F(DirectDrawTest, LockRefusals) {
  IDirectDrawSurface7* surface = MakeOffscreen(8, 8);
  DDSURFACEDESC2 locked{};
  locked.dwSize = sizeof locked;
  RECT part{0, 0, 4, 4};
  EXPECT_EQ(surface->Unlock(nullptr), DDERR_NOTLOCKED);
  EXPECT_EQ(surface->Lock(&part, &locked, DDLOCK_WAIT, nullptr), DDERR_UNSUPPORTED);
  // Any size but that of DDSURFACEDESC2 is refused. The right size is put back afterwards, and the
  // lock that follows succeeds because this attempt did not hold the surface.
  locked.dwSize = 124;
  EXPECT_EQ(surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DDERR_INVALIDPARAMS);
  locked.dwSize = sizeof locked;
  ASSERT_EQ(surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
  // Locks do not nest. The refused second one leaves the first in place, so a single Unlock ends
  // it and another finds nothing locked.
  EXPECT_EQ(surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
  EXPECT_EQ(surface->Unlock(nullptr), DD_OK);
  EXPECT_EQ(surface->Unlock(nullptr), DDERR_NOTLOCKED);
  ASSERT_TRUE(MarkLost(surface));
  EXPECT_EQ(surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
  // A lost surface refuses locks until it is restored; after that it can be locked as before.
  EXPECT_EQ(surface->Restore(), DD_OK);
  EXPECT_EQ(surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
  EXPECT_EQ(surface->Unlock(nullptr), DD_OK);
  // Only calls that succeeded are counted: two of the six Lock calls and two of the four Unlock
  // calls on this surface.
  EXPECT_EQ(CountsOf(surface)->locks, 2);
  EXPECT_EQ(CountsOf(surface)->unlocks, 2);
  IDirectDrawSurface7* primary = Make(WindowPrimaryDescription());
  EXPECT_EQ(primary->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DDERR_UNSUPPORTED);
}

// Only the primary is restored, and its back buffer has to come back with it. No display mode is
// set, so 640 x 480 is the size the chain has without one.
TEST_F(DirectDrawTest, RestoredSurfacesHoldZerosAndAChainRestoresItsBackBuffer) {
  ASSERT_EQ(object_->SetCooperativeLevel(window_, kExclusive), DD_OK);
  IDirectDrawSurface7* primary = Make(FlipChainDescription());
  IDirectDrawSurface7* back = BackBufferOf(primary);
  // Non-zero pixels, so that the zeros counted later can only come from losing and restoring the
  // surface.
  Paint(back, [](int, int) { return 0x123456u; });
  ASSERT_TRUE(platform::ddraw::MarkAllLost(object_));
  EXPECT_EQ(primary->Restore(), DD_OK);
  EXPECT_EQ(back->IsLost(), DD_OK);
  const std::vector<DWORD> pixels = Read(back);
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0u), 640 * 480);
}

// Each case writes one byte just outside the pixels. A row of 3 pixels is 12 bytes, rounded to 16
// and padded by 4, so the pitch is 20. Row 4 is the first below the 4 rows, at byte 80, and column
// 12 of row 1 is the first byte after its pixels, at 32.
TEST_F(DirectDrawTest, WritesBesideThePixelsAreFoundAtUnlock) {
  struct Case {
    const char* name;
    int row;     // from the first pixel row
    int column;  // in bytes from the row's first pixel
  };
  const Case cases[] = {{"row above", -1, 0}, {"row below", 4, 0}, {"past the row", 1, 12}};
  Driver().extraRowPadding = 4;
  for (const Case& c : cases) {
    // The previous case left the written-outside flag raised, and the check before Unlock needs it
    // down. The padding follows the reset, so it is in place when the surface is made.
    platform::ddraw::RestoreDefaultDriver();
    Driver().extraRowPadding = 4;
    IDirectDrawSurface7* surface = MakeOffscreen(3, 4);
    DDSURFACEDESC2 locked{};
    locked.dwSize = sizeof locked;
    ASSERT_EQ(surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
    static_cast<std::uint8_t*>(locked.lpSurface)[c.row * locked.lPitch + c.column] = 1;
    // The write alone raises nothing; the bytes around the pixels are examined when the surface is
    // unlocked.
    EXPECT_FALSE(platform::ddraw::SurfaceWrittenOutside()) << c.name;
    ASSERT_EQ(surface->Unlock(nullptr), DD_OK);
    EXPECT_TRUE(platform::ddraw::SurfaceWrittenOutside()) << c.name;
    // Put right, so that the release does not find it again.
    static_cast<std::uint8_t*>(locked.lpSurface)[c.row * locked.lPitch + c.column] = 0xA5;
  }
  // Lowers the flag that the last case raised on purpose.
  platform::ddraw::RestoreDefaultDriver();
}

}  // namespace
}  // namespace ddraw_test
