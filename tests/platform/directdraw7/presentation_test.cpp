// What the window shows: presentation onto the window primary, flipping, and
// the software gamma ramp.
#include "tests/platform/directdraw7/ddraw_fixture.h"

namespace ddraw_test {
namespace {

using platform::ddraw::PictureBeforeGamma;
using platform::ddraw::PresentCount;
using platform::ddraw::ShownPicture;

// Entry i becomes i * 257 * scale with the fraction cut off. 257 spreads a byte over a WORD, so at
// scale 1.0 entry 255 is 65535 and the high byte of entry i is i itself, which makes that ramp the
// identity. At 0.5 entry 255 is 32767, high byte 127; at 0.25 it is 16383, high byte 63. Keep
// scale within 0 to 1, as a larger one pushes the top entries past what a WORD holds.
DDGAMMARAMP RampOf(double scale) {
  DDGAMMARAMP ramp{};
  for (int i = 0; i < 256; ++i) {
    const auto value = static_cast<WORD>(i * 257 * scale);
    ramp.red[i] = ramp.green[i] = ramp.blue[i] = value;
  }
  return ramp;
}

// Red tells the column and green the row, so a shifted or wrongly scaled picture shows up as wrong
// pixels. Each pixel is distinct while x is below 64 and y below 52, where x * 4 and y * 5 still
// fit their bytes. On the 640 x 480 chain they spill into the next channel, which does no harm
// there because that test compares with what it read back. Blue stays at 255, which gives the
// gamma tests a fixed input.
DWORD Known(int x, int y) { return 0xFF000000u | DWORD(x * 4) << 16 | DWORD(y * 5) << 8 | 0xFF; }

// The window set-up of the back end: a primary whose clipper follows the
// window, and a back buffer of the client's size holding a known picture.
class PresentationTest : public DirectDrawTest {
 protected:
  // The base set-up has to run first, since it supplies the object and window used here. The
  // cooperative level comes before the primary, and the clipper gets its window before it is
  // attached to the primary.
  void SetUp() override {
    DirectDrawTest::SetUp();
    ASSERT_EQ(object_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
    primary_ = Make(WindowPrimaryDescription());
    IDirectDrawClipper* clipper = MakeClipper();
    ASSERT_EQ(clipper->SetHWnd(0, window_), DD_OK);
    ASSERT_EQ(primary_->SetClipper(clipper), DD_OK);
    back_ = MakeOffscreen(kClientWidth, kClientHeight, DDSCAPS_VIDEOMEMORY);
    Paint(back_, Known);
  }

  // Takes the corner in screen coordinates, not client ones, so kWindowX, kWindowY covers the
  // client area from its top left. The null source rectangle sends the whole of back_, stretched
  // if width and height differ from its size.
  HRESULT PresentAt(int x, int y, int width, int height) {
    RECT screen{x, y, x + width, y + height};
    return primary_->Blt(&screen, back_, nullptr, DDBLT_WAIT, nullptr);
  }

  // Queries anew on each call and hands the reference to Keep. EXPECT is used because ASSERT
  // cannot stand in a function that returns a value; a failed query therefore yields null.
  IDirectDrawGammaControl* GammaControl() {
    IDirectDrawGammaControl* gamma = nullptr;
    EXPECT_EQ(primary_->QueryInterface(IID_IDirectDrawGammaControl,
                                       reinterpret_cast<void**>(&gamma)),
              S_OK);
    return gamma != nullptr ? Keep(gamma) : nullptr;
  }

  IDirectDrawSurface7* primary_ = nullptr;
  IDirectDrawSurface7* back_ = nullptr;
};

TEST_F(PresentationTest, BlitInScreenCoordinatesLandsOnTheClientArea) {
  ASSERT_EQ(PresentAt(kWindowX, kWindowY, kClientWidth, kClientHeight), DD_OK);
  EXPECT_EQ(PresentCount(window_), 1);
  const platform::ddraw::Pixels shown = ShownPicture(window_);
  ASSERT_EQ(shown.width, kClientWidth);
  ASSERT_EQ(shown.height, kClientHeight);
  EXPECT_EQ(shown.argb, Read(back_));
}

// The source is half the client size each way, so each of its pixels must cover a 2 x 2 block
// without blending: shown pixel (63, 47) comes from source pixel (31, 23), and (1, 1) still from
// (0, 0).
TEST_F(PresentationTest, SmallerSourceIsStretchedOverTheClientArea) {
  IDirectDrawSurface7* small = MakeOffscreen(kClientWidth / 2, kClientHeight / 2);
  Paint(small, Known);
  RECT screen{kWindowX, kWindowY, kWindowX + kClientWidth, kWindowY + kClientHeight};
  ASSERT_EQ(primary_->Blt(&screen, small, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  const platform::ddraw::Pixels shown = ShownPicture(window_);
  for (const auto& [x, y] : {std::pair{0, 0}, {1, 1}, {63, 47}, {20, 31}}) {
    EXPECT_EQ(shown.At(x, y), Known(x / 2, y / 2)) << x << "," << y;
  }
}

TEST_F(PresentationTest, PartsOutsideTheClientAreaAreCutAndTheRestStays) {
  ASSERT_EQ(PresentAt(kWindowX, kWindowY, kClientWidth, kClientHeight), DD_OK);
  IDirectDrawSurface7* white = MakeOffscreen(kClientWidth, kClientHeight);
  Paint(white, [](int, int) { return 0xFFFFFFFFu; });
  // The rectangle keeps the client's size but starts 4 columns before its right edge and 10 rows
  // above its top. What overlaps is the last 4 columns of rows 0 to kClientHeight - 11.
  RECT screen{kWindowX + kClientWidth - 4, kWindowY - 10, kWindowX + 2 * kClientWidth - 4,
              kWindowY + kClientHeight - 10};
  ASSERT_EQ(primary_->Blt(&screen, white, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  const platform::ddraw::Pixels shown = ShownPicture(window_);
  EXPECT_EQ(shown.At(kClientWidth - 4, 0), 0xFFFFFFFFu);
  EXPECT_EQ(shown.At(kClientWidth - 1, kClientHeight - 11), 0xFFFFFFFFu);
  // First row below the white part, still holding the earlier picture. The 38 is kClientHeight -
  // 10 written out, so it has to change if the fixture's client height does.
  EXPECT_EQ(shown.At(kClientWidth - 1, kClientHeight - 10), Known(kClientWidth - 1, 38));
  EXPECT_EQ(shown.At(kClientWidth - 5, 0), Known(kClientWidth - 5, 0));
  // A blit that is partly cut away still counts as one present.
  EXPECT_EQ(PresentCount(window_), 2);
}

// Walks through half, quarter and identity ramps after a single blit. Each ramp must be applied to
// the picture as presented, not to the already faded one, and each must show it again without
// another Blt.
TEST_F(PresentationTest, HalfFadeMapsEachChannelByTheRampsHighByte) {
  ASSERT_EQ(PresentAt(kWindowX, kWindowY, kClientWidth, kClientHeight), DD_OK);
  const DDGAMMARAMP half = RampOf(0.5);
  ASSERT_EQ(GammaControl()->SetGammaRamp(0, &half), DD_OK);
  EXPECT_EQ(PresentCount(window_), 2) << "a new ramp shows the last picture again at once";
  const platform::ddraw::Pixels shown = ShownPicture(window_);
  const platform::ddraw::Pixels before = PictureBeforeGamma(window_);
  for (int i = 0; i < kClientWidth * kClientHeight; ++i) {
    const DWORD pixel = before.argb[i];
    // One lambda reads half.red for the three channels, which works because RampOf fills red,
    // green and blue alike. The top byte of the 16-bit entry is the shown value; alpha passes
    // through unmapped.
    const auto channel = [&](int shift) { return DWORD(half.red[(pixel >> shift) & 0xFF] >> 8); };
    EXPECT_EQ(shown.argb[i], (pixel & 0xFF000000u) | channel(16) << 16 | channel(8) << 8 |
                                 channel(0))
        << i;
  }
  // Blue 255 looks up entry 255, which is 32767, and 32767 >> 8 is 127.
  EXPECT_EQ(shown.At(0, 0) & 0xFF, 127u);
  // The fade touches only what is shown: the picture before gamma still equals the back buffer.
  EXPECT_EQ(before.argb, Read(back_));

  const DDGAMMARAMP quarter = RampOf(0.25);
  ASSERT_EQ(GammaControl()->SetGammaRamp(0, &quarter), DD_OK);
  // 63 is the quarter ramp's answer for the original 255. Had it been laid over the half fade, the
  // input would be 127 and the result 31.
  EXPECT_EQ(ShownPicture(window_).At(0, 0) & 0xFF, 63u) << "a changed ramp replaces the tables";

  const DDGAMMARAMP identity = RampOf(1.0);
  ASSERT_EQ(GammaControl()->SetGammaRamp(0, &identity), DD_OK);
  // One blit and three ramps make four presents.
  EXPECT_EQ(PresentCount(window_), 4);
  EXPECT_EQ(ShownPicture(window_).argb, Read(back_));
}

// The ramp is set before the first present here, so it must be remembered and used by the later
// blit. Black clears the colour channels only, leaving 0xFF000000.
TEST_F(PresentationTest, FadeAppliesToLaterPresentsAndBlackShowsNothing) {
  const DDGAMMARAMP black = RampOf(0.0);
  ASSERT_EQ(GammaControl()->SetGammaRamp(0, &black), DD_OK);
  EXPECT_EQ(PresentCount(window_), 0) << "nothing was presented to show again";
  ASSERT_EQ(PresentAt(kWindowX, kWindowY, kClientWidth, kClientHeight), DD_OK);
  for (const DWORD pixel : ShownPicture(window_).argb) {
    ASSERT_EQ(pixel, 0xFF000000u);
  }
}

TEST_F(PresentationTest, GammaControlBelongsToPrimariesWhileTheDriverReportsIt) {
  // Starts as a non-null pointer so that the null check below proves the refused query wrote to
  // it.
  void* gamma = &primary_;
  EXPECT_EQ(back_->QueryInterface(IID_IDirectDrawGammaControl, &gamma), E_NOINTERFACE);
  EXPECT_EQ(gamma, nullptr);
  // With the second caps word cleared, even the primary must refuse the interface. The check is
  // made at query time, as primary_ was created while the default caps were in place.
  platform::ddraw::Driver().caps.dwCaps2 = 0;
  EXPECT_EQ(primary_->QueryInterface(IID_IDirectDrawGammaControl, &gamma), E_NOINTERFACE);
  EXPECT_EQ(gamma, nullptr);
  const DDGAMMARAMP identity = RampOf(1.0);
  // The default caps have to be back before GammaControl(), which expects its query to succeed.
  // The error then comes from the flags argument of 1, not from the missing capability.
  platform::ddraw::RestoreDefaultDriver();
  EXPECT_EQ(GammaControl()->SetGammaRamp(1, &identity), DDERR_INVALIDPARAMS);
}

// The tables belong to one DirectDraw object. Fading the first must leave a second, made while the
// fade is active, with tables that map each value to itself.
TEST_F(PresentationTest, NewObjectStartsAtTheIdentity) {
  const DDGAMMARAMP half = RampOf(0.5);
  ASSERT_EQ(GammaControl()->SetGammaRamp(0, &half), DD_OK);
  EXPECT_EQ(platform::ddraw::GammaTables(object_)->green[255], 127);
  IDirectDraw7* second = nullptr;
  ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&second), IID_IDirectDraw7,
                               nullptr),
            DD_OK);
  Keep(second);
  const platform::ChannelLookup tables = *platform::ddraw::GammaTables(second);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(tables.red[i], i);
    ASSERT_EQ(tables.green[i], i);
    ASSERT_EQ(tables.blue[i], i);
  }
}

// Built on the plain fixture so that no clipper gets attached. The window given to
// SetCooperativeLevel is then the only one the primary can present into.
TEST_F(DirectDrawTest, PrimaryWithoutAWindowClipperPresentsIntoTheLevelsWindow) {
  ASSERT_EQ(object_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
  IDirectDrawSurface7* primary = Make(WindowPrimaryDescription());
  IDirectDrawSurface7* frame = MakeOffscreen(kClientWidth, kClientHeight);
  Paint(frame, Known);
  RECT screen{kWindowX, kWindowY, kWindowX + kClientWidth, kWindowY + kClientHeight};
  ASSERT_EQ(primary->Blt(&screen, frame, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(PresentCount(window_), 1);
  EXPECT_EQ(ShownPicture(window_).argb, Read(frame));
}

// A flip exchanges the pixels while both pointers keep their roles: primary stays the front and
// back stays the back buffer. The chain takes its size from the display mode, so the level and
// mode are set before it is made.
TEST_F(DirectDrawTest, FlipSwapsFrontAndBackAndShowsTheFront) {
  ASSERT_EQ(object_->SetCooperativeLevel(window_, kExclusive), DD_OK);
  ASSERT_EQ(object_->SetDisplayMode(640, 480, 32, 0, 0), DD_OK);
  IDirectDrawSurface7* primary = Make(FlipChainDescription());
  IDirectDrawSurface7* back = BackBufferOf(primary);
  Paint(back, Known);
  // Saved before the flip, because afterwards back holds the blue that was painted on the primary.
  const std::vector<DWORD> drawn = Read(back);
  Paint(primary, [](int, int) { return 0xFF0000FFu; });

  ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(Read(primary), drawn);
  EXPECT_EQ(Read(back), std::vector<DWORD>(640 * 480, 0xFF0000FFu));
  // Only the flip counts as a present; painting either surface beforehand adds nothing.
  EXPECT_EQ(PresentCount(window_), 1);
  EXPECT_EQ(ShownPicture(window_).width, 640);
  EXPECT_EQ(ShownPicture(window_).argb, drawn);

  // Flip is accepted on the front of the chain only.
  EXPECT_EQ(back->Flip(nullptr, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);
  DDSURFACEDESC2 locked{};
  locked.dwSize = sizeof locked;
  ASSERT_EQ(back->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
  // The lock is on the back buffer, yet it blocks the flip asked of the primary, since the flip
  // needs both surfaces.
  EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACEBUSY);
  ASSERT_EQ(back->Unlock(nullptr), DD_OK);
}

}  // namespace
}  // namespace ddraw_test
