// Making the object, its capabilities, and the end of everything it made.
#include "tests/platform/directdraw7/ddraw_fixture.h"

namespace ddraw_test {
namespace {

using platform::ddraw::CountLive;
using platform::ddraw::Driver;
using platform::ddraw::LiveObjects;

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class CreationTest : public DirectDrawTest {};

TEST_F(CreationTest, DefaultCapsReportBlitsStretchingGammaAndNoPageLocking) {
  DDCAPS caps{};
  caps.dwSize = sizeof(DDCAPS);
  ASSERT_EQ(object_->GetCaps(&caps, nullptr), DD_OK);
  EXPECT_EQ(caps.dwCaps, 0x00400240u);
  EXPECT_EQ(caps.dwCaps & DDCAPS_NOHARDWARE, 0u);
  EXPECT_EQ(caps.dwCKeyCaps, 0x200u);
  EXPECT_EQ(caps.dwFXCaps, 0x15400u);
  EXPECT_EQ(caps.dwCaps2, 0x20000u);
  EXPECT_EQ(caps.dwSVBCaps2, 0x800u);
}

TEST_F(CreationTest, EveryCapsWordFollowsTheDriverSettings) {
  // A reference, so the changes reach the driver settings themselves, after SetUp has already made
  // the object; GetCaps must therefore follow the current settings. TearDown restores the
  // defaults.
  DDCAPS& settings = Driver().caps;
  // Five different values, so two words swapped on the way would show.
  settings.dwCaps = 1;
  settings.dwCaps2 = 2;
  settings.dwCKeyCaps = 3;
  settings.dwFXCaps = 4;
  settings.dwSVBCaps2 = 5;
  DDCAPS caps{};
  caps.dwSize = sizeof(DDCAPS);
  ASSERT_EQ(object_->GetCaps(&caps, nullptr), DD_OK);
  EXPECT_EQ(caps.dwCaps, 1u);
  EXPECT_EQ(caps.dwCaps2, 2u);
  EXPECT_EQ(caps.dwCKeyCaps, 3u);
  EXPECT_EQ(caps.dwFXCaps, 4u);
  EXPECT_EQ(caps.dwSVBCaps2, 5u);
}

TEST_F(CreationTest, CapsNeedTheirRecordSize) {
  DDCAPS caps{};
  // The record is otherwise usable, so its size alone decides the refusal.
  caps.dwSize = 380;
  EXPECT_EQ(object_->GetCaps(&caps, nullptr), DDERR_INVALIDPARAMS);
  EXPECT_EQ(object_->GetCaps(nullptr, nullptr), DDERR_INVALIDPARAMS);
}

TEST_F(CreationTest, OnlyTheDefaultDriverUnaggregatedAnswers) {
  struct Case {
    const char* name;
    GUID* driver;
    const IID* interfaceId;
    bool outer;
    HRESULT result;
  };
  // Only its address matters for the driver argument: any driver other than null is to be refused,
  // even with the right interface.
  GUID someDriver = IID_IDirectDraw7;
  const Case cases[] = {
      {"gamma interface", nullptr, &IID_IDirectDrawGammaControl, false, DDERR_INVALIDPARAMS},
      {"unknown interface", nullptr, &IID_IUnknown, false, DDERR_INVALIDPARAMS},
      {"another driver", &someDriver, &IID_IDirectDraw7, false, DDERR_INVALIDPARAMS},
      {"outer object", nullptr, &IID_IDirectDraw7, true, CLASS_E_NOAGGREGATION},
  };
  for (const Case& c : cases) {
    // Starts non-null so that the check below proves a failed call clears the output pointer.
    void* object = &someDriver;
    EXPECT_EQ(DirectDrawCreateEx(c.driver, &object, *c.interfaceId,
                                 c.outer ? reinterpret_cast<IUnknown*>(object_) : nullptr),
              c.result)
        << c.name;
    EXPECT_EQ(object, nullptr) << c.name;
  }
  // Only the fixture's object is counted, so none of the refused calls left one behind.
  EXPECT_EQ(CountLive().objects, 1);
}

// The back end's set-up, then its Kill order; its window clipper's creation
// reference is never given back.
TEST_F(CreationTest, ReleasingInTheBackEndsOrderLeavesNothingAndFreesTheExclusiveLevel) {
  ASSERT_EQ(object_->SetCooperativeLevel(window_, kExclusive), DD_OK);
  // The objects in this test are not passed to Keep, because it releases them itself in a chosen
  // order and TearDown would release them again.
  IDirectDrawSurface7* primary = nullptr;
  DDSURFACEDESC2 chain = FlipChainDescription();
  ASSERT_EQ(object_->CreateSurface(&chain, &primary, nullptr), DD_OK);
  DDSCAPS2 backCaps{DDSCAPS_BACKBUFFER, 0, 0, 0};
  IDirectDrawSurface7* back = nullptr;
  ASSERT_EQ(primary->GetAttachedSurface(&backCaps, &back), DD_OK);
  IDirectDrawClipper* windowClipper = nullptr;
  ASSERT_EQ(object_->CreateClipper(0, &windowClipper, nullptr), DD_OK);
  ASSERT_EQ(windowClipper->SetHWnd(0, window_), DD_OK);
  ASSERT_EQ(primary->SetClipper(windowClipper), DD_OK);
  IDirectDrawClipper* mainClipper = nullptr;
  ASSERT_EQ(object_->CreateClipper(0, &mainClipper, nullptr), DD_OK);
  ASSERT_EQ(back->SetClipper(mainClipper), DD_OK);
  DDSURFACEDESC2 system = OffscreenDescription(640, 480, DDSCAPS_SYSTEMMEMORY);
  IDirectDrawSurface7* frame = nullptr;
  ASSERT_EQ(object_->CreateSurface(&system, &frame, nullptr), DD_OK);
  const std::vector<PALETTEENTRY> blank(256, PALETTEENTRY{});
  IDirectDrawPalette* palette = nullptr;
  ASSERT_EQ(object_->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, blank.data(), &palette,
                                   nullptr),
            DD_OK);
  // One object; three surfaces, namely the primary, its back buffer and the frame; two clippers;
  // one palette.
  EXPECT_EQ(CountLive(), (LiveObjects{1, 3, 2, 1, 0}));
  ASSERT_EQ(frame->PageLock(0), DD_OK);
  ASSERT_EQ(frame->PageUnlock(0), DD_OK);
  EXPECT_EQ(platform::ddraw::CountsOf(frame)->pageLocks, 1);
  EXPECT_EQ(platform::ddraw::CountsOf(frame)->pageUnlocks, 1);

  palette->Release();
  mainClipper->Release();
  EXPECT_EQ(CountLive().clippers, 2) << "the back buffer holds its clipper";
  // Takes the count from three surfaces to two. Releasing back only returns the reference that
  // GetAttachedSurface handed out, so the back buffer itself remains.
  frame->Release();
  back->Release();
  EXPECT_EQ(CountLive().surfaces, 2) << "the chain lives while the primary does";
  // Ends the whole chain, and with the back buffer goes the last hold on mainClipper. The one
  // clipper left is windowClipper, whose creation reference the test still owns.
  primary->Release();
  EXPECT_EQ(CountLive(), (LiveObjects{1, 0, 1, 0, 0}));
  // The object takes the remaining clipper with it, although that clipper was never released.
  ReleaseObject();
  EXPECT_EQ(CountLive(), LiveObjects{});

  // A new object can become exclusive only if the released one gave the level up. It is released
  // here, since TearDown expects nothing alive.
  IDirectDraw7* next = nullptr;
  ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&next), IID_IDirectDraw7,
                               nullptr),
            DD_OK);
  EXPECT_EQ(next->SetCooperativeLevel(window_, kExclusive), DD_OK);
  next->Release();
}

TEST_F(CreationTest, ReleasingTheObjectFreesWhatItMadeThatIsStillAlive) {
  MakeOffscreen(8, 8);
  Make(WindowPrimaryDescription())->SetClipper(MakeClipper());
  const std::vector<PALETTEENTRY> blank(256, PALETTEENTRY{});
  IDirectDrawPalette* palette = nullptr;
  // Not kept on purpose of the count below: the palette's one reference stays open, and only the
  // object's release can end it.
  ASSERT_EQ(object_->CreatePalette(DDPCAPS_8BIT, blank.data(), &palette, nullptr), DD_OK);
  EXPECT_EQ(CountLive(), (LiveObjects{1, 2, 1, 1, 0}));
  // Also empties made_, so TearDown does not release the surfaces and the clipper a second time.
  ReleaseObject();
  EXPECT_EQ(CountLive(), LiveObjects{});
}

}  // namespace
}  // namespace ddraw_test
