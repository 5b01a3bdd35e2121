// The device owner's surface records, locks, gamma ramp and clipping, on a
// started engine.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/KGViewPort.h"
#include "engine/directdraw/KGViewPortDirectDraw.h"
#include "tests/engine/directdraw/backend/engine_fixture.h"
#include "tests/support/case_names.h"

namespace ddraw_engine_test {
namespace {

using platform::ddraw::Driver;
using platform::ddraw::Fault;
using platform::ddraw::FailNext;

// Masks the caps down to the two memory bits, so a test can compare the result with one DDSCAPS
// flag; the other bits a surface reports would break that equality. DirectDraw refuses a
// description whose dwSize is not filled in, so it is set before the call.
DWORD MemoryCaps(IDirectDrawSurface7* surface) {
  DDSURFACEDESC2 description{};
  description.dwSize = sizeof description;
  EXPECT_EQ(surface->GetSurfaceDesc(&description), DD_OK);
  return description.ddsCaps.dwCaps & (DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY);
}

// One row of the placement table. The flags are what the test sets up; kind is what the record
// must say and memory is where the surface really lies. The two can disagree: a video surface that
// the driver refuses stays kVideo on its record while its pixels are in system memory.
struct SurfaceKindCase {
  std::string name;
  KGDirectDrawSurfaceType asked;
  // Goes to CreateSurface as its last argument. When true, the kind asked for outweighs the
  // settings: KeptVideo forces system memory, sets the system-memory flag and takes shrinking from
  // the driver, and still gets a video surface.
  bool keepKind;
  bool allowVideoMemory;
  bool forceSystemMemory;
  bool systemMemoryOnly;
  bool driverStretches;
  bool videoRefused;
  KGDirectDrawSurfaceType kind;
  DWORD memory;

  friend void PrintTo(const SurfaceKindCase& c, std::ostream* out) { *out << c.name; }
};

class SurfaceKindTest : public EngineTest, public ::testing::WithParamInterface<SurfaceKindCase> {};

// Settings, init and driver caps are changed before Start so that they are in place when the
// engine is built and initialised.
TEST_P(SurfaceKindTest, TheRecordKeepsTheKindAskedAndTheSurfaceLiesWhereTheRulesSay) {
  const SurfaceKindCase& c = GetParam();
  settings.allowVideoMemory = c.allowVideoMemory;
  settings.forceSystemMemory = c.forceSystemMemory;
  init.systemMemorySurfaces = c.systemMemoryOnly ? 1 : 0;
  // Clearing the shrink bit alone is enough to fail the check: CheckWithoutStretchCaps and
  // CheckPassedByCapableDriver differ in this flag and end in different memory.
  if (!c.driverStretches) Driver().caps.dwFXCaps &= ~DDFXCAPS_BLTSHRINKY;
  ASSERT_FALSE(Start().IsError());
  // Armed after Start, so the failure falls on the CreateSurface call below and not on a surface
  // made during start-up.
  if (c.videoRefused) FailNext(Fault::kCreateOffscreenVideo, DDERR_OUTOFVIDEOMEMORY);
  KGDirectDrawSurface* record = Device().CreateSurface(24, 10, c.asked, c.keepKind);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->requestedKind, c.asked);
  EXPECT_EQ(record->kind, c.kind);
  // A surface made this way carries no id of its own; -1 stays until a caller assigns one, as the
  // tile page test does.
  EXPECT_EQ(record->id, -1);
  EXPECT_EQ(record->width, 24);
  EXPECT_EQ(record->height, 10);
  EXPECT_EQ(MemoryCaps(record->surface), c.memory);
  // The caller owns what CreateSurface returns, so the test has to delete the record itself.
  delete record;
}

constexpr auto kSystem = KGDirectDrawSystemMemory;
constexpr auto kVideo = KGDirectDrawVideoMemory;

// After the name, a row gives the kind asked, the six flags in the order of the struct, then the
// expected kind and memory. With keepKind false, allowVideoMemory turns the check on:
// NoCheckLetsVideoStand and CheckWithSystemOnlyFlag both set systemMemoryOnly, but just the second
// has the check and moves to system memory. forceSystemMemory gives system memory without that
// check.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SurfaceKindTest,
    ::testing::Values(
        SurfaceKindCase{"KeptVideo", kVideo, true, true, true, true, false, false, kVideo, DDSCAPS_VIDEOMEMORY},
        SurfaceKindCase{"KeptSystem", kSystem, true, false, false, false, true, false, kSystem,
                        DDSCAPS_SYSTEMMEMORY},
        SurfaceKindCase{"VideoRefusedLandsInSystemMemoryAsVideo", kVideo, true, false, false, false, true, true,
                        kVideo, DDSCAPS_SYSTEMMEMORY},
        SurfaceKindCase{"NoCheckLetsVideoStand", kVideo, false, false, false, true, false, false, kVideo,
                        DDSCAPS_VIDEOMEMORY},
        SurfaceKindCase{"CheckWithSystemOnlyFlag", kVideo, false, true, false, true, true, false, kSystem,
                        DDSCAPS_SYSTEMMEMORY},
        SurfaceKindCase{"CheckWithoutStretchCaps", kVideo, false, true, false, false, false, false, kSystem,
                        DDSCAPS_SYSTEMMEMORY},
        SurfaceKindCase{"CheckPassedByCapableDriver", kVideo, false, true, false, false, true, false, kVideo,
                        DDSCAPS_VIDEOMEMORY},
        SurfaceKindCase{"ForcedSystemMemory", kVideo, false, false, true, false, true, false, kSystem,
                        DDSCAPS_SYSTEMMEMORY}),
    test_support::ByPrintedCase());

TEST_F(EngineTest, ANewSurfaceIsClearedAndBothAttemptsFailingGiveNull) {
  ASSERT_FALSE(Start().IsError());
  // A request for system memory has one attempt, so one fault is enough to get null.
  FailNext(Fault::kCreateOffscreenSystem, DDERR_OUTOFMEMORY);
  EXPECT_EQ(Device().CreateSurface(8, 8, KGDirectDrawSystemMemory, true), nullptr);
  // A video request falls back to system memory after a refusal, so both kinds of creation must
  // fail before CreateSurface gives up and returns null.
  FailNext(Fault::kCreateOffscreenVideo, DDERR_OUTOFVIDEOMEMORY);
  FailNext(Fault::kCreateOffscreenSystem, DDERR_OUTOFMEMORY);
  EXPECT_EQ(Device().CreateSurface(8, 8, KGDirectDrawVideoMemory, true), nullptr);
  EXPECT_EQ(platform::ddraw::CountLive().surfaces, 3) << "only the primary and the two back surfaces";
}

TEST_F(EngineTest, OtherSurfacesAreFoundByIdAndAnIdInUseIsRefused) {
  ASSERT_FALSE(Start().IsError());
  KGDirectDrawSurface* first = Device().CreateOtherSurface(5, 16, 16);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->id, 5);
  // Counted before the refused call, to show that a duplicate id creates no surface, not even for
  // a moment that leaves one behind.
  const int surfacesBefore = platform::ddraw::CountLive().surfaces;
  // The other size makes no difference: the id alone decides, and the 16 x 16 record stays in
  // place.
  EXPECT_EQ(Device().CreateOtherSurface(5, 32, 32), nullptr);
  EXPECT_EQ(platform::ddraw::CountLive().surfaces, surfacesBefore);
  EXPECT_EQ(Device().GetOtherSurfaces()->NumItems(), 1);
  EXPECT_EQ(Device().GetOtherSurface(5), first);
  EXPECT_EQ(Device().GetOtherSurface(6), nullptr);
  EXPECT_TRUE(Device().RemoveOtherSurface(5));
  // The answer tells whether the id was found, so a second removal of the same id gives false.
  EXPECT_FALSE(Device().RemoveOtherSurface(5));
  // Removal releases the DirectDraw surface along with the record, hence one fewer than before.
  EXPECT_EQ(platform::ddraw::CountLive().surfaces, surfacesBefore - 1);
}

TEST_F(EngineTest, RecreatingASurfaceKeepsTheRecordWithAFreshClearSurface) {
  ASSERT_FALSE(Start().IsError());
  KGDirectDrawSurface* record = Device().CreateOtherSurface(1, 4, 4);
  ASSERT_NE(record, nullptr);
  // Recreation swaps the surface inside the record. Pointers to the record stay good, but a
  // surface pointer copied out earlier must not be used afterwards.
  EXPECT_TRUE(Device().RecreateSurface(record));
  EXPECT_NE(record->surface, nullptr);
  EXPECT_EQ(MemoryCaps(record->surface), DDSCAPS_SYSTEMMEMORY);
  FailNext(Fault::kCreateOffscreenSystem, DDERR_OUTOFMEMORY);
  EXPECT_FALSE(Device().RecreateSurface(record));
  // The old surface is given up even when its replacement fails, so the record survives with a
  // null surface and its users have to allow for that.
  EXPECT_EQ(record->surface, nullptr);
}

TEST_F(EngineTest, FreeingATileSetRemovesAllItsPagesAdjacentOnesIncluded) {
  ASSERT_FALSE(Start().IsError());
  // The 3s stand in pairs on both sides of the 4. A removal loop that steps forward after taking
  // out a page would skip the neighbour that moved into its place, and more than one page would
  // remain.
  for (int id : {3, 3, 4, 3, 3}) {
    KGDirectDrawSurface* page = Device().CreateSurface(8, 8, KGDirectDrawSystemMemory, true);
    // CreateSurface leaves the id at -1, so the tile set's number is written in by hand before the
    // page joins the list.
    page->id = id;
    Device().GetTilePageSurfaces()->Add(page);
  }
  Device().FreeTileSetSurfaces(3);
  ASSERT_EQ(Device().GetTilePageSurfaces()->NumItems(), 1);
  EXPECT_EQ(Device().GetTilePageSurfaces()->Get(0)->id, 4);
}

// heldLocked puts a lock on the surface first, fault names the driver call to fail, and locks says
// whether LockSurface is expected to succeed.
struct LockCase {
  std::string name;
  bool heldLocked;
  std::optional<Fault> fault;
  // The code the failing call returns. Rows without a fault do not use it, so their DD_OK has no
  // effect.
  HRESULT result;
  bool locks;

  friend void PrintTo(const LockCase& c, std::ostream* out) { *out << c.name; }
};

class LockTest : public EngineTest, public ::testing::WithParamInterface<LockCase> {};

// In HeldElsewhere the first attempt finds the surface busy, the holder's lock is released and the
// second attempt succeeds. In BusyAndUnlockFails that release fails, so the attempt ends there. In
// Lost one Lock call fails for another reason; a retry would succeed, so the expected error shows
// that no retry is made.
TEST_P(LockTest, ABusySurfaceIsUnlockedAndLockedOnceMore) {
  const LockCase& c = GetParam();
  ASSERT_FALSE(Start().IsError());
  IDirectDrawSurface7* surface = Device().CreateOtherSurface(1, 8, 4)->surface;
  DDSURFACEDESC2 held{};
  held.dwSize = sizeof held;
  if (c.heldLocked) {
    ASSERT_EQ(surface->Lock(nullptr, &held, DDLOCK_WAIT, nullptr), DD_OK);
  }
  if (c.fault) FailNext(*c.fault, c.result);
  // Zeroed but without dwSize, unlike held above: held goes straight to DirectDraw, while
  // LockSurface is given a description whose size the caller has not set.
  DDSURFACEDESC2 description{};
  const KGError error = Device().LockSurface(surface, &description);
  if (c.locks) {
    EXPECT_FALSE(error.IsError());
    EXPECT_NE(description.lpSurface, nullptr);
    EXPECT_EQ(description.dwWidth, 8u);
    // One unlock is enough even after HeldElsewhere, because the holder's lock was already
    // released to make room for this one.
    EXPECT_FALSE(Device().UnlockSurface(surface).IsError());
  } else {
    EXPECT_EQ(Message(error), "Surface Lock Failure");
    if (c.heldLocked) {
      EXPECT_EQ(surface->Unlock(nullptr), DD_OK) << "the holder's lock stays";
    }
  }
  // By now the surface must be free in each of the four cases, so one more unlock has to fail; if
  // it succeeded, a lock would have been left over.
  const KGError second = Device().UnlockSurface(surface);
  EXPECT_EQ(second.GetErrorType(), KGErrorFailed) << "nothing is left locked";
  // Checked against null directly, since Message() would turn a null message into an empty string
  // and hide the difference.
  EXPECT_EQ(second.GetErrorMessage(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Locks, LockTest,
    ::testing::Values(LockCase{"Free", false, std::nullopt, DD_OK, true},
                      LockCase{"HeldElsewhere", true, std::nullopt, DD_OK, true},
                      LockCase{"BusyAndUnlockFails", true, Fault::kUnlock, DDERR_GENERIC, false},
                      LockCase{"Lost", false, Fault::kLock, DDERR_SURFACELOST, false}),
    test_support::ByPrintedCase());

TEST_F(EngineTest, ClearingWithoutFillZeroesOnlyTheRectangle) {
  ASSERT_FALSE(Start().IsError());
  IDirectDrawSurface7* surface = Device().CreateOtherSurface(1, 6, 4)->surface;
  // Paints the whole surface first, a null rectangle meaning all of it, so that pixels the second
  // call should leave alone are recognisable.
  ASSERT_FALSE(Device().ClearSurface(surface, true, nullptr, 0x00FF0000).IsError());
  // Right and bottom are exclusive: columns 1 to 3 and rows 1 to 2, six pixels in all.
  RECT area{1, 1, 4, 3};
  // The same colour is passed again, but with the fill flag false it is ignored and the rectangle
  // becomes zero.
  ASSERT_FALSE(Device().ClearSurface(surface, false, &area, 0x00FF0000).IsError());
  DDSURFACEDESC2 description{};
  ASSERT_FALSE(Device().LockSurface(surface, &description).IsError());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      // lPitch counts bytes and may exceed the 24 bytes of six pixels, so the row's address is
      // worked out in bytes before the cast to 32-bit pixels.
      const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(description.lpSurface) +
                                                               y * description.lPitch);
      const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
      EXPECT_EQ(row[x], inside ? 0u : 0x00FF0000u) << "pixel " << x << ", " << y;
    }
  Device().UnlockSurface(surface);
}

struct GammaCase {
  std::string name;
  bool started;
  // A plain function pointer, so the lambdas in the table capture nothing and act on the driver's
  // shared state.
  void (*provoke)();
  std::string message;

  friend void PrintTo(const GammaCase& c, std::ostream* out) { *out << c.name; }
};

class GammaTest : public EngineTest, public ::testing::WithParamInterface<GammaCase> {};

TEST_P(GammaTest, ARampTheDisplayCannotTakeLeavesTheOldOne) {
  const GammaCase& c = GetParam();
  // Runs before the engine exists, so missing caps are already in place at start-up. The armed
  // gamma faults stay pending through initialisation and take effect in ChangeGammaRamp, as the
  // expected messages show.
  c.provoke();
  // Built by hand instead of through Start, because the NotInitialized case needs an engine that
  // has not been initialised.
  engine = std::make_unique<TestEngine>(init);
  if (c.started) {
    ASSERT_FALSE(engine->Initialize(&settings).IsError());
  }
  std::vector<std::uint16_t> dark(256, 0);
  // The three channels share one all-zero ramp. Had it been accepted, entry 200 would read 0 and
  // not the 200 checked below.
  std::uint16_t* ramps[3] = {dark.data(), dark.data(), dark.data()};
  const KGError error = Device().ChangeGammaRamp(ramps);
  EXPECT_EQ(Message(error), c.message);
  if (c.started) {
    const platform::ChannelLookup tables = *platform::ddraw::GammaTables(Device().GetDirectDraw());
    EXPECT_EQ(tables.red[200], 200) << "the identity stays";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, GammaTest,
    ::testing::Values(GammaCase{"NotInitialized", false, [] {}, "DirectDraw Objects Not Initialized"},
                      GammaCase{"NoGammaHardware", true,
                                [] { Driver().caps.dwCaps2 &= ~DDCAPS2_PRIMARYGAMMA; },
                                "Hardware Does Not Support Dynamic Gamma Ramps"},
                      GammaCase{"NoGammaControl", true,
                                [] { FailNext(Fault::kQueryGammaControl, E_NOINTERFACE); },
                                "Could Not Query Surface For Gamma Control Interface"},
                      GammaCase{"RampRefused", true, [] { FailNext(Fault::kSetGammaRamp, DDERR_GENERIC); },
                                "Surface Failed To Accept New Gamma Ramp"}),
    test_support::ByPrintedCase());

TEST_F(EngineTest, TheMainClipperFollowsTheScreenOrOneViewport) {
  ASSERT_FALSE(Start().IsError());
  ASSERT_FALSE(engine->CreateViewPort(2, RECT{10, 20, 330, 260}, 640, 480, false).IsError());
  ASSERT_FALSE(Device().ClipToViewPort(2).IsError());
  std::vector<RECT> clip = *platform::ddraw::ClipList(Device().GetMainClipper());
  ASSERT_EQ(clip.size(), 1u);
  // The expected edges come from the viewport's own screen rectangle, not from the RECT passed to
  // CreateViewPort, so the test holds even if the engine adjusts that rectangle.
  const RECT viewPortArea = engine->GetViewPort(2)->screen;
  EXPECT_EQ(clip[0].left, viewPortArea.left);
  EXPECT_EQ(clip[0].bottom, viewPortArea.bottom);
  EXPECT_EQ(Message(Device().ClipToViewPort(9)), "Failed to Find Viewport\nID: 9");
  // The viewport exists this time, so the lookup passes and the error comes from setting the clip
  // list.
  FailNext(Fault::kSetClipList, DDERR_GENERIC);
  EXPECT_EQ(Message(Device().ClipToViewPort(2)), "Failure To Set Clipper Limits To Viewport");
  // Replaces the viewport's rectangle: the list again holds a single entry, now reaching to 640 x
  // 480.
  ASSERT_FALSE(Device().ClipToScreen().IsError());
  clip = *platform::ddraw::ClipList(Device().GetMainClipper());
  ASSERT_EQ(clip.size(), 1u);
  EXPECT_EQ(clip[0].right, 640);
  EXPECT_EQ(clip[0].bottom, 480);
  FailNext(Fault::kSetClipList, DDERR_GENERIC);
  EXPECT_EQ(Message(Device().ClipToScreen()), "Failure To Set Clipper Limits To Screen");
}

TEST_F(EngineTest, ClipLimitsFromAViewportLoseOneColumnAndRow) {
  ASSERT_FALSE(Start().IsError());
  ASSERT_FALSE(engine->CreateViewPort(1, RECT{0, 0, 640, 480}, 640, 480, false).IsError());
  // Confirms that the viewport itself reaches 640, so the column missing below is lost in the
  // conversion to clip limits.
  ASSERT_EQ(engine->GetViewPort(1)->screen.right, 640);
  // Recognisable values, so that the call with an unknown viewport id can be seen to leave them
  // alone.
  Device().SetClipLimits(5, 6, 7, 8);
  Device().SetClipLimitsToViewPort(4);
  EXPECT_EQ(Device().GetClipLimits().right, 7) << "an unknown viewport changes nothing";
  Device().SetClipLimitsToViewPort(1);
  const RECT limits = Device().GetClipLimits();
  EXPECT_EQ(limits.left, 0);
  EXPECT_EQ(limits.top, 0);
  // The viewport's right edge is exclusive and the clip limit is the last column that may be
  // drawn: 640 becomes 639, and likewise 480 becomes 479.
  EXPECT_EQ(limits.right, 639);
  EXPECT_EQ(limits.bottom, 479);
}

}  // namespace
}  // namespace ddraw_engine_test
