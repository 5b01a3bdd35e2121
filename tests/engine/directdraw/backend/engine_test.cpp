// The DirectDraw engine's own slots: start-up refusals, screen-mode changes,
// gamma ramps on the display, the client area, screen captures and the
// performance log.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/KGViewPort.h"
#include "tests/engine/directdraw/backend/engine_fixture.h"
#include "tests/support/case_names.h"

namespace ddraw_engine_test {
namespace {

using platform::ddraw::Driver;
using platform::ddraw::Fault;
using platform::ddraw::FailNext;

// A file that cannot be opened gives an empty string, the same as an empty file, so a test that
// expects absence has to ask for it separately.
std::string ReadFile(const char* name) {
  std::ifstream file(name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST_F(EngineTest, AnySizeIsAResolutionButOnly32BitsADepth) {
  // Constructed but not initialised: both questions are answered without a device.
  engine = std::make_unique<TestEngine>(init);
  EXPECT_TRUE(engine->ResolutionSupported(1, 1));
  EXPECT_TRUE(engine->ResolutionSupported(640, 480));
  EXPECT_TRUE(engine->ColorDepthSupported(32));
  EXPECT_FALSE(engine->ColorDepthSupported(16));
}

TEST_F(EngineTest, A16BitDepthIsRefusedBeforeTheDeviceStarts) {
  settings.colorDepth = 16;
  const KGError error = Start();
  EXPECT_EQ(Message(error), "Desired Color Depth Not Supported");
  EXPECT_FALSE(engine->IsInitialized());
  // No DirectDraw object is left, so a refused depth needs no device clean-up.
  EXPECT_EQ(platform::ddraw::CountLive().objects, 0);
}

TEST_F(EngineTest, ASecondStartIsRefusedAndTheEngineRunsOn) {
  ASSERT_FALSE(Start().IsError());
  EXPECT_TRUE(engine->IsInitialized());
  // The refusal must come before anything is torn down or rebuilt, which is why both the engine
  // and the device are asked again afterwards.
  EXPECT_EQ(Message(engine->Initialize(&settings)), "Engine Already Initialized");
  EXPECT_TRUE(engine->IsInitialized());
  EXPECT_TRUE(Device().IsInitialized());
}

TEST_F(EngineTest, AFailedDeviceStartCanBeTriedAgain) {
  FailNext(Fault::kCreateObject, DDERR_GENERIC);
  ASSERT_TRUE(Start().IsError());
  EXPECT_FALSE(engine->IsInitialized());
  // The same engine object is used for the second attempt: the fault is spent, and the failed
  // start must have left nothing that blocks another one.
  EXPECT_FALSE(engine->Initialize(&settings).IsError());
  EXPECT_TRUE(engine->IsInitialized());
}

TEST_F(EngineTest, TheSameScreenModeIsRefusedAndTheEngineStaysInitialised) {
  ASSERT_FALSE(Start().IsError());
  // The fixture's settings start the engine in a window, so asking for a window again is no change
  // and the running engine is left alone.
  EXPECT_EQ(Message(engine->ChangeFullScreenMode(false)), "Screen Mode Already Chosen");
  EXPECT_TRUE(engine->IsInitialized());
}

TEST_F(EngineTest, AModeTheDeviceCannotSetRestoresTheFlagAndLeavesTheEngineStopped) {
  ASSERT_FALSE(Start().IsError());
  FailNext(Fault::kSetDisplayMode, DDERR_GENERIC);
  // The switch stops the engine before it asks for the new mode. When that fails, the flag goes
  // back to windowed but the old mode is not started again, so DrawFrame refuses below.
  const KGError error = engine->ToggleFullScreenMode();
  EXPECT_EQ(Message(error), "Failure To Set Desired Screen Resolution - Generic / Undefined Error - 640 x 480 x 32");
  EXPECT_FALSE(engine->GetFullScreenMode());
  EXPECT_FALSE(engine->IsInitialized());
  EXPECT_EQ(Message(engine->DrawFrame()), "Engine Not Initialized");
}

// Alt+Enter both ways: the same object, the same records and surfaces, a
// new set of buffers in the other mode, and the cursor where it was.
TEST_F(EngineTest, ScreenModeChangesKeepTheObjectAndTheSurfaceLists) {
  // Hiding the cursor lowers the display count by one. The check inside the loop requires it to
  // stay at exactly one below: a mode change that hid it again without showing it first would
  // drift to two.
  settings.showCursor = false;
  const int cursorBefore = platform::CursorDisplayCount();
  ASSERT_FALSE(Start().IsError());
  EXPECT_EQ(platform::CursorDisplayCount(), cursorBefore - 1);
  IDirectDraw7* object = Device().GetDirectDraw();
  KGDirectDrawSurface* other = Device().CreateOtherSurface(7, 16, 8);
  ASSERT_NE(other, nullptr);
  // Kept apart from the record, to show that a mode change preserves the DirectDraw surface itself
  // and does not build a new one under the same record.
  IDirectDrawSurface7* otherSurface = other->surface;
  for (bool fullScreen : {true, false}) {
    SCOPED_TRACE(fullScreen ? "to full screen" : "to a window");
    ASSERT_FALSE(engine->ChangeFullScreenMode(fullScreen).IsError());
    EXPECT_TRUE(engine->IsInitialized());
    EXPECT_EQ(engine->GetFullScreenMode(), fullScreen);
    EXPECT_EQ(Device().GetDirectDraw(), object);
    // The device notes the mode it last set up as 1 for full screen and 2 for a window.
    EXPECT_EQ(Device().GetLastScreenMode(), fullScreen ? 1 : 2);
    EXPECT_EQ(Device().GetOtherSurface(7), other);
    EXPECT_EQ(other->surface, otherSurface);
    EXPECT_EQ(platform::CursorDisplayCount(), cursorBefore - 1);
  }
  // The loop ends in a window, so the exclusive level taken for full screen must have been given
  // back.
  EXPECT_EQ(*platform::ddraw::CooperativeLevel(object), DDSCL_NORMAL);
  engine->Kill();
  EXPECT_EQ(platform::CursorDisplayCount(), cursorBefore);
  EXPECT_EQ(platform::ddraw::CountLive(), platform::ddraw::LiveObjects{});
}

TEST_F(EngineTest, GoingFullScreenAsksForTheRequestedDepth) {
  ASSERT_FALSE(Start().IsError());
  ASSERT_FALSE(engine->ChangeFullScreenMode(true).IsError());
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(*platform::ddraw::DisplayModeSet(Device().GetDirectDraw()), (platform::ddraw::DisplayMode{640, 480, 32}));
  EXPECT_EQ(engine->GetColorDepth(), 32);
  EXPECT_EQ(engine->RequestedColorDepth(), 32);
}

TEST_F(EngineTest, AFadeReachesTheDisplaysGammaAtOnce) {
  ASSERT_FALSE(Start().IsError());
  ASSERT_FALSE(engine->CreateGammaFade(0.5f, nullptr).IsError());
  // Read from the driver with no frame drawn in between, so the fade has to have reached the
  // display by itself.
  const platform::ChannelLookup tables = *platform::ddraw::GammaTables(Device().GetDirectDraw());
  // 255 x 0.5 is 127.5, cut to 127.
  EXPECT_EQ(tables.red[255], 127) << "half of full red";
  EXPECT_EQ(tables.blue[0], 0);
  EXPECT_EQ(engine->GetGammaRamp(0), nullptr) << "the engine's ramps are freed";
}

TEST_F(EngineTest, AFadeWithoutGammaHardwareFailsAndFreesTheRamps) {
  Driver().caps.dwCaps2 &= ~DDCAPS2_PRIMARYGAMMA;
  ASSERT_FALSE(Start().IsError());
  EXPECT_EQ(Message(engine->CreateGammaFade(0.5f, nullptr)), "Hardware Does Not Support Dynamic Gamma Ramps");
  // The ramps built for the fade are freed on the failing path too, so a refused fade leaves
  // nothing for a later one to trip over.
  EXPECT_EQ(engine->GetGammaRamp(0), nullptr);
  EXPECT_EQ(engine->GetGammaRamp(2), nullptr);
}

TEST_F(EngineTest, TheClientAreaIsTheWindowsClientRectangleOnTheScreen) {
  ASSERT_FALSE(Start().IsError());
  RECT frame{100, 50, 740, 530};
  // Enlarges the wanted client rectangle by whatever frame the window's current styles add, so
  // after the move the client area lies at exactly (100, 50) to (740, 530). The styles are read
  // after Start because start-up may change them.
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
  MoveWindow(window, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
  const RECT area = engine->GetClientArea();
  EXPECT_EQ(area.left, 100);
  EXPECT_EQ(area.top, 50);
  EXPECT_EQ(area.right, 740);
  EXPECT_EQ(area.bottom, 530);
}

struct ClientAreaCase {
  std::string name;
  RECT area;  // client coordinates of a 640 x 480 client area
  // Distances from each client edge inward, not coordinates. The area {1, 2, 637, 476} in a 640 x
  // 480 client gives {1, 2, 3, 4}, since 640 - 637 = 3 and 480 - 476 = 4.
  RECT expectedInsets;

  friend void PrintTo(const ClientAreaCase& c, std::ostream* out) { *out << c.name; }
};

class ClientAreaTest : public EngineTest, public ::testing::WithParamInterface<ClientAreaCase> {};

TEST_P(ClientAreaTest, SetClientAreaShrinksOnlyToAnAreaInsideTheClient) {
  ASSERT_FALSE(Start().IsError());
  // Sets insets of 10, 20, 10 and 10 beforehand. An area that is refused must leave exactly these,
  // and the whole client must bring them back to zero; from a fresh start those two outcomes would
  // look alike.
  engine->SetClientArea(RECT{10, 20, 630, 470});
  const RECT client = Device().GetClientScreenArea();
  engine->SetClientArea(GetParam().area);
  const RECT area = engine->GetClientArea();
  const RECT& insets = GetParam().expectedInsets;
  EXPECT_EQ(area.left - client.left, insets.left);
  EXPECT_EQ(area.top - client.top, insets.top);
  EXPECT_EQ(client.right - area.right, insets.right);
  EXPECT_EQ(client.bottom - area.bottom, insets.bottom);
}

INSTANTIATE_TEST_SUITE_P(
    Areas, ClientAreaTest,
    ::testing::Values(ClientAreaCase{"WholeClientClearsTheInsets", {0, 0, 640, 480}, {0, 0, 0, 0}},
                      ClientAreaCase{"InsideSetsFourInsets", {1, 2, 637, 476}, {1, 2, 3, 4}},
                      ClientAreaCase{"ReachingOutsideChangesNothing", {0, 0, 641, 480}, {10, 20, 10, 10}},
                      ClientAreaCase{"RightBeforeLeftChangesNothing", {300, 0, 200, 480}, {10, 20, 10, 10}}),
    test_support::ByPrintedCase());

TEST_F(EngineTest, AScreenCaptureIsRefusedAndAnEarlierCaptureSurvives) {
  ASSERT_FALSE(Start().IsError());
  {
    // The inner block closes the file before the capture is tried, so its contents are on disk
    // when it is read back.
    std::ofstream earlier("Screen000.png");
    earlier << "a picture of an earlier run";
  }
  EXPECT_EQ(Message(engine->ScreenCapture("Screen000.png")),
            "The Game Engine does not currently support screen captures while in 2D mode.");
  // The refusal has to come before the target file is opened for writing, which would have emptied
  // it; for the same reason the second name must not exist at all.
  EXPECT_EQ(ReadFile("Screen000.png"), "a picture of an earlier run");
  EXPECT_EQ(Message(engine->ScreenCapture("Screen001.png")),
            "The Game Engine does not currently support screen captures while in 2D mode.");
  EXPECT_FALSE(platform::FileExists("Screen001.png"));
}

TEST_F(EngineTest, AnEngineThatFailedToStartStillWritesItsLogAndLeavesNothing) {
  // Fails at the primary surface, after the DirectDraw object has been made, so the start is
  // abandoned halfway and what was already created must still be released.
  FailNext(Fault::kCreatePrimary, DDERR_GENERIC);
  ASSERT_TRUE(Start().IsError());
  // The log is written while the engine is destroyed. With no frames counted the averages must
  // come out as 0.00 and not as a division by zero.
  engine.reset();
  EXPECT_EQ(ReadFile("PerformanceLog.txt"), "Frame Construction: 0.00 avg ms\nVideo Hardware: 0.00 avg ms\n");
  EXPECT_EQ(platform::ddraw::CountLive(), platform::ddraw::LiveObjects{});
}

TEST_F(EngineTest, TheLogHoldsTheAverageFrameTime) {
  ASSERT_FALSE(Start().IsError());
  // A total of 700 ms over 100 frames gives the 7.00 in the log.
  engine->SetFrameTiming(700, 100);
  engine.reset();
  EXPECT_EQ(ReadFile("PerformanceLog.txt"), "Frame Construction: 7.00 avg ms\nVideo Hardware: 0.00 avg ms\n");
}

TEST_F(EngineTest, KillTwiceIsHarmlessAndTheEngineStartsAgain) {
  settings.showCursor = false;
  const int cursorBefore = platform::CursorDisplayCount();
  ASSERT_FALSE(Start().IsError());
  engine->Kill();
  // A second Kill must not show the cursor again: the count would then end one above where it
  // started.
  engine->Kill();
  EXPECT_FALSE(engine->IsInitialized());
  EXPECT_EQ(platform::CursorDisplayCount(), cursorBefore);
  EXPECT_EQ(platform::ddraw::CountLive(), platform::ddraw::LiveObjects{});
  // Kill ends the run, not the object; the same engine can be initialised again with the same
  // settings.
  EXPECT_FALSE(engine->Initialize(&settings).IsError());
  EXPECT_TRUE(engine->IsInitialized());
}

}  // namespace
}  // namespace ddraw_engine_test
