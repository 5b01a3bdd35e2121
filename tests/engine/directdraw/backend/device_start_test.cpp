// The device owner's start-up: every failure it names, in both screen modes,
// leaves the engine not initialised and nothing of the stand-in alive once
// the engine is gone; and what a good start builds.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/engine/directdraw/backend/engine_fixture.h"
#include "tests/support/case_names.h"

namespace ddraw_engine_test {
namespace {

using platform::ddraw::Driver;
using platform::ddraw::Fault;
using platform::ddraw::FailNext;

// Starts the engine against a controllable DirectDraw driver and checks both the failing and the
// good paths. Each failure case picks a screen mode, arms a fault or takes a capability away, and
// only then starts, since the start is what consumes the fault. The remaining tests let the start
// succeed and inspect the window, the cooperative level, the buffers and the page locks it left.
// Settings and driver controls therefore have to be changed before Start is called.
struct StartFailureCase {
  std::string name;
  bool fullScreen;
  // Runs inside the test, after the screen mode is set and before the start.
  std::function<void()> provoke;
  std::string message;

  friend void PrintTo(const StartFailureCase& c, std::ostream* out) { *out << c.name; }
};

// Returns the arming as a function instead of doing it, because the table is built before any test
// runs and the fault must belong to its own case. The point is captured by value, as the parameter
// is gone by then.
std::function<void()> Fail(Fault point) {
  return [point] { FailNext(point, DDERR_GENERIC); };
}

// The pointer to member lets one helper serve different capability words. Only the given bits are
// cleared, so the driver still passes the checks on the others.
std::function<void()> ClearCaps(DWORD DDCAPS::*word, DWORD bits) {
  return [word, bits] { Driver().caps.*word &= ~bits; };
}

class StartFailureTest : public EngineTest, public ::testing::WithParamInterface<StartFailureCase> {};

TEST_P(StartFailureTest, NamesTheFailureAndLeavesNothingBehind) {
  const StartFailureCase& c = GetParam();
  settings.fullScreen = c.fullScreen;
  c.provoke();
  const KGError error = Start();
  EXPECT_EQ(error.GetErrorType(), KGErrorFormatted);
  EXPECT_EQ(Message(error), c.message);
  EXPECT_FALSE(engine->IsInitialized());
  // The device can still be asked after a failed start, and it too must report that it is not
  // initialised.
  EXPECT_FALSE(Device().IsInitialized());
  // The engine goes before the count, because its destruction is part of the clean-up being
  // checked; a value-initialised LiveObjects then means that nothing is left.
  engine.reset();
  EXPECT_EQ(platform::ddraw::CountLive(), platform::ddraw::LiveObjects{});
}

// A std::string, so that the literals in the table can be joined to it with +.
const std::string kGeneric = "Generic / Undefined Error";

// The screen mode decides which step a fault hits. A failing clipper creation is the primary
// surface's clipper in a window but the main clipping object in full screen, where the primary
// gets none. The back buffer is likewise a separate offscreen surface in a window and an attached
// surface of the flip chain in full screen. Steps that fail with a result code append its text,
// missing capabilities have none, and a refused display mode also adds the size asked for.
INSTANTIATE_TEST_SUITE_P(
    Steps, StartFailureTest,
    ::testing::Values(
        StartFailureCase{"ObjectCreation", false, Fail(Fault::kCreateObject),
                         "DirectDraw Object Creation Failure - " + kGeneric},
        StartFailureCase{"Capabilities", false, Fail(Fault::kGetCaps),
                         "Failure To Retrieve Driver Capabilities - " + kGeneric},
        StartFailureCase{"NoBlits", false, ClearCaps(&DDCAPS::dwCaps, DDCAPS_BLT),
                         "Driver Doesn't Support Blit Operations"},
        StartFailureCase{"NoColorKey", false, ClearCaps(&DDCAPS::dwCaps, DDCAPS_COLORKEY),
                         "Driver Doesn't Support Color Keying"},
        StartFailureCase{"NoHardware", false, [] { Driver().caps.dwCaps |= DDCAPS_NOHARDWARE; },
                         "Driver Doesn't Support Hardware Operations"},
        StartFailureCase{"NoSourceKeyBlits", false, ClearCaps(&DDCAPS::dwCKeyCaps, DDCKEYCAPS_SRCBLT),
                         "Driver Doesn't Support Source Key Blits"},
        StartFailureCase{"CooperativeLevel", false, Fail(Fault::kSetCooperativeLevel),
                         "Failure To Set Desired Cooperative Level - " + kGeneric},
        StartFailureCase{"DisplayMode", true, Fail(Fault::kSetDisplayMode),
                         "Failure To Set Desired Screen Resolution - " + kGeneric + " - 640 x 480 x 32"},
        StartFailureCase{"DisplayModeNotOffered", true, [] { Driver().modes = {{800, 600, 32}}; },
                         "Failure To Set Desired Screen Resolution - Unsupported Mode - 640 x 480 x 32"},
        StartFailureCase{"DesktopSettings", false, [] { platform::FailNextCurrentSettingsQuery(); },
                         "Failure To Retrieve Desktop Settings"},
        StartFailureCase{"SixteenBitDesktop", false, [] { platform::ReportDesktopBitsPerPixel(16); },
                         "Windows is Running at an Unsupported Color Depth"},
        StartFailureCase{"PrimaryInWindow", false, Fail(Fault::kCreatePrimary),
                         "Primary Surface Creation Failure - " + kGeneric},
        StartFailureCase{"PrimaryFullScreen", true, Fail(Fault::kCreatePrimary),
                         "Primary Surface Creation Failure - " + kGeneric},
        StartFailureCase{"WindowClipperCreation", false, Fail(Fault::kCreateClipper),
                         "Primary Surface Clipper Creation Failure - " + kGeneric},
        StartFailureCase{"WindowClipperInit", false, Fail(Fault::kSetHWnd),
                         "Primary Surface Clipper Init Failure - " + kGeneric},
        StartFailureCase{"WindowClipperAttach", false, Fail(Fault::kSetClipper),
                         "Primary Surface Clipper Attach Failure - " + kGeneric},
        StartFailureCase{"MainClipperCreation", true, Fail(Fault::kCreateClipper),
                         "Main Clipping Object Creation Failure - " + kGeneric},
        StartFailureCase{"MainClipperInit", false, Fail(Fault::kSetClipList),
                         "Main Clipping Object Init Failure - " + kGeneric},
        StartFailureCase{"WindowBackBuffer", false, Fail(Fault::kCreateOffscreenVideo),
                         "Secondary Surface Creation Failure - " + kGeneric},
        StartFailureCase{"FlipChainBackBuffer", true, Fail(Fault::kGetAttachedSurface),
                         "Secondary Surface Creation Failure - " + kGeneric},
        StartFailureCase{"BackBufferDescription", false, Fail(Fault::kGetSurfaceDesc),
                         "Secondary Surface Description Grab Failure - " + kGeneric},
        StartFailureCase{"SystemMemoryBuffer", false, Fail(Fault::kCreateOffscreenSystem),
                         "Secondary Surface (System Memory Version) Creation Failure - " + kGeneric},
        StartFailureCase{"Palette", false, Fail(Fault::kCreatePalette),
                         "Primary Palette Creation Failure - " + kGeneric},
        StartFailureCase{"ClearPrimary", true,
                         [] {
                           // Both faults are needed: a failed colour fill alone is made good by
                           // zeroing through a lock, so the lock has to fail too before the clear
                           // is reported.
                           FailNext(Fault::kColorFillBlt, DDERR_GENERIC);
                           FailNext(Fault::kLock, DDERR_GENERIC);
                         },
                         "Failed to Clear Primary Video Surface"},
        StartFailureCase{"ClearBackBuffer", false,
                         [] {
                           // In a window the same pair of faults strikes the clearing of the back
                           // buffer, hence the other message.
                           FailNext(Fault::kColorFillBlt, DDERR_GENERIC);
                           FailNext(Fault::kLock, DDERR_GENERIC);
                         },
                         "Failed to Clear Back Video Surface"}),
    test_support::ByPrintedCase());

TEST_F(EngineTest, AFailedClearFillFallsBackToZeroingThroughALock) {
  FailNext(Fault::kColorFillBlt, DDERR_GENERIC);
  ASSERT_FALSE(Start().IsError());
  EXPECT_TRUE(engine->IsInitialized());
  // One lock on the back buffer shows that the fallback ran, and ran once.
  EXPECT_EQ(platform::ddraw::CountsOf(Device().GetBackBuffer())->locks, 1);
}

TEST_F(EngineTest, ASecondDeviceStartIsRefusedAndChangesNothing) {
  ASSERT_FALSE(Start().IsError());
  // Remembered so that the comparison below can show that the refused start did not rebuild the
  // buffers.
  IDirectDrawSurface7* frameBuffer = Device().GetSystemMemoryBuffer();
  // Calls the device directly, past the engine's own start. Unlike a failed first start, the
  // refusal leaves the device initialised.
  const KGError error = Device().Initialize();
  EXPECT_EQ(Message(error), "DirectDraw Objects Already Initialized");
  EXPECT_EQ(Device().GetSystemMemoryBuffer(), frameBuffer);
  EXPECT_TRUE(Device().IsInitialized());
}

TEST_F(EngineTest, AWindowStartFramesCentresAndShowsTheWindow) {
  // Hidden first, so that a visible window afterwards can only be the work of the start.
  ShowWindow(window, SW_HIDE);
  ASSERT_FALSE(Start().IsError());
  const platform::WindowState state = *platform::ReadWindowState(window);
  EXPECT_TRUE(state.visible);
  // The style is a group of several bits; comparing with the whole mask requires all of them,
  // where a plain non-zero test would accept one.
  EXPECT_EQ(state.style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
  EXPECT_EQ(state.style & WS_POPUP, 0u);
  EXPECT_EQ(state.exStyle & WS_EX_TOPMOST, 0u);
  EXPECT_EQ(state.clientRect.right - state.clientRect.left, 640);
  EXPECT_EQ(state.clientRect.bottom - state.clientRect.top, 480);
  RECT desktop{};
  GetClientRect(GetDesktopWindow(), &desktop);
  // The sum takes in the right border only, like the right edge of a frame adjusted around a
  // client area that begins at 0. With a desktop 1024 wide and a border of 8 it is 648, and the
  // window's left edge is 512 - 324 = 188.
  const int adjustedRight = 640 + (state.windowRect.right - state.clientRect.right);
  EXPECT_EQ(state.windowRect.left, desktop.right / 2 - adjustedRight / 2) << "centred on the desktop";
  // The device records 2 for a window and 1 for full screen.
  EXPECT_EQ(Device().GetLastScreenMode(), 2);
  EXPECT_EQ(*platform::ddraw::CooperativeLevel(Device().GetDirectDraw()), DDSCL_NORMAL);
}

TEST_F(EngineTest, AFullScreenStartTakesTheExclusiveLevelAndTheMode) {
  settings.fullScreen = true;
  ASSERT_FALSE(Start().IsError());
  const platform::WindowState state = *platform::ReadWindowState(window);
  EXPECT_EQ(state.style & WS_POPUP, static_cast<DWORD>(WS_POPUP));
  EXPECT_EQ(state.style & WS_OVERLAPPEDWINDOW, 0u);
  EXPECT_EQ(state.exStyle & WS_EX_TOPMOST, static_cast<DWORD>(WS_EX_TOPMOST));
  // DirectDraw accepts the exclusive level only together with the full-screen flag, so the
  // combination is compared as a whole.
  EXPECT_EQ(*platform::ddraw::CooperativeLevel(Device().GetDirectDraw()),
            DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT);
  EXPECT_EQ(*platform::ddraw::DisplayModeSet(Device().GetDirectDraw()), (platform::ddraw::DisplayMode{640, 480, 32}));
  EXPECT_EQ(Device().GetLastScreenMode(), 1);
}

struct BufferSizeCase {
  std::string name;
  bool atEngineResolution;
  // Says which size is expected: the desktop's if true, the engine's 320 x 200 if false.
  bool desktopSize;

  friend void PrintTo(const BufferSizeCase& c, std::ostream* out) { *out << c.name; }
};

class BufferSizeTest : public EngineTest, public ::testing::WithParamInterface<BufferSizeCase> {};

TEST_P(BufferSizeTest, BothBackSurfacesTakeOneSize) {
  // A size unlike the 640 x 480 of the other tests, so that a fixed default would be noticed.
  settings.width = 320;
  settings.height = 200;
  settings.backSurfaceAtEngineResolution = GetParam().atEngineResolution;
  ASSERT_FALSE(Start().IsError());
  RECT desktop{};
  GetClientRect(GetDesktopWindow(), &desktop);
  const DWORD width = GetParam().desktopSize ? static_cast<DWORD>(desktop.right) : 320u;
  const DWORD height = GetParam().desktopSize ? static_cast<DWORD>(desktop.bottom) : 200u;
  // The video back buffer and the system-memory buffer must agree in size and depth, whichever
  // size was chosen.
  for (IDirectDrawSurface7* surface : {Device().GetBackBuffer(), Device().GetSystemMemoryBuffer()}) {
    DDSURFACEDESC2 description{};
    // DirectDraw checks this field before it fills in a description, so it is set for each new
    // one.
    description.dwSize = sizeof description;
    ASSERT_EQ(surface->GetSurfaceDesc(&description), DD_OK);
    EXPECT_EQ(description.dwWidth, width);
    EXPECT_EQ(description.dwHeight, height);
    EXPECT_EQ(description.ddpfPixelFormat.dwRGBBitCount, 32u);
  }
  // The back buffer remains the source of presentation for both sizes.
  EXPECT_EQ(Device().GetPresentationSource(), Device().GetBackBuffer());
}

INSTANTIATE_TEST_SUITE_P(Window, BufferSizeTest,
                         ::testing::Values(BufferSizeCase{"AtEngineResolution", true, false},
                                           BufferSizeCase{"DesktopSized", false, true}),
                         test_support::ByPrintedCase());

struct PageLockCase {
  std::string name;
  bool driverNeedsIt;

  friend void PrintTo(const PageLockCase& c, std::ostream* out) { *out << c.name; }
};

class PageLockTest : public EngineTest, public ::testing::WithParamInterface<PageLockCase> {};

TEST_P(PageLockTest, TheFrameBufferIsPageLockedOnlyWhenTheDriverAsks) {
  // The capability is a negative one: the bit set means that no page lock is required, so clearing
  // it makes the driver ask. It is cleared before the start, which decides about the locking.
  if (GetParam().driverNeedsIt) Driver().caps.dwSVBCaps2 &= ~DDCAPS2_NOPAGELOCKREQUIRED;
  ASSERT_FALSE(Start().IsError());
  EXPECT_EQ(Device().PageLockingNeeded(), GetParam().driverNeedsIt);
  // Only the system-memory buffer is locked, and exactly once; the back buffer's count stays 0 in
  // both cases.
  EXPECT_EQ(platform::ddraw::CountsOf(Device().GetSystemMemoryBuffer())->pageLocks, GetParam().driverNeedsIt ? 1 : 0);
  EXPECT_EQ(platform::ddraw::CountsOf(Device().GetBackBuffer())->pageLocks, 0);
}

INSTANTIATE_TEST_SUITE_P(Driver, PageLockTest,
                         ::testing::Values(PageLockCase{"NeedsPageLocks", true},
                                           PageLockCase{"NoPageLocksRequired", false}),
                         test_support::ByPrintedCase());

}  // namespace
}  // namespace ddraw_engine_test
