// Frames of the DirectDraw engine: what reaches the window, the frame
// buffer's hand-out, each failure of the frame leaving nothing locked, lost
// surfaces, the window's client area, and the once-per-pass surface locks.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/KGCustomObject.h"
#include "engine/core/KGViewPort.h"
#include "platform/clock.h"
#include "tests/engine/directdraw/backend/engine_fixture.h"
#include "tests/support/case_names.h"

namespace ddraw_engine_test {
namespace {

using platform::ddraw::Fault;
using platform::ddraw::FailNext;

// Fixture for tests that draw through probe objects. A test changes settings first, then calls
// StartWithProbes, adds probes whose callbacks run while a frame is drawn, calls DrawFrame and
// reads back the result.
class FrameTest : public EngineTest {
 protected:
  void StartWithProbes() {
    ASSERT_FALSE(Start().IsError());
    ProbeType type;
    ASSERT_TRUE(engine->RegisterCustomObjectType(&type));
  }

  // The callback is stored after creation, so it first runs in the next DrawFrame. The callbacks
  // here capture the test's locals by reference, so those locals must live as long as frames are
  // drawn.
  ProbeObject* AddProbe(std::function<void()> draw, bool onTop = false) {
    KGCustomObjectInitData data(onTop ? KGBindNoneOnTop : KGBindNoneNotOnTop, KGBindNoneOnTop, KGBindNoneOnTop, 0,
                                onTop, true);
    KGCustomObject* object = nullptr;
    EXPECT_FALSE(engine->CreateCustomObject(&object, kProbeType, &data).IsError());
    auto* probe = static_cast<ProbeObject*>(object);
    probe->draw = std::move(draw);
    return probe;
  }

  // Fills a rectangle of the locked frame buffer.
  void Paint(int left, int top, int right, int bottom, std::uint32_t colour) {
    // The frame buffer is null outside a frame, so Paint has to be called from a probe's callback.
    // Right and bottom are exclusive: Paint(5, 6, 9, 8) writes columns 5 to 8 of rows 6 and 7.
    DDSURFACEDESC2* frame = engine->GetFrameBuffer();
    ASSERT_NE(frame, nullptr);
    for (int y = top; y < bottom; ++y) {
      // lPitch counts bytes and can exceed the width of a row, so the row address is worked out on
      // a byte pointer first.
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(frame->lpSurface) + y * frame->lPitch);
      for (int x = left; x < right; ++x) row[x] = colour;
    }
  }

  platform::ddraw::Pixels Shown() { return platform::ddraw::ShownPicture(window); }

  // MoveWindow takes the outer size, so the wanted client size is first grown by the borders of
  // the window's current styles. The adjusted left and top can be negative, hence the differences.
  void SizeClientArea(int width, int height) {
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
    MoveWindow(window, 0, 0, frame.right - frame.left, frame.bottom - frame.top, TRUE);
  }

  void ExpectNothingLocked() {
    for (IDirectDrawSurface7* surface : {Device().GetSystemMemoryBuffer(), Device().GetBackBuffer()}) {
      const platform::ddraw::SurfaceCounts counts = *platform::ddraw::CountsOf(surface);
      EXPECT_EQ(counts.locks, counts.unlocks) << "a surface was left locked";
    }
    EXPECT_EQ(engine->GetFrameBuffer(), nullptr);
  }
};

TEST_F(FrameTest, AWindowFrameShowsWhatTheObjectsDrewAndTheFrameBufferOnlyDuringIt) {
  settings.clearBackBuffer = true;
  settings.backBufferColor = 0x00102030;
  StartWithProbes();
  DDSURFACEDESC2* seen = nullptr;
  AddProbe([&] {
    seen = engine->GetFrameBuffer();
    Paint(5, 6, 9, 8, 0x00FF8000);
  });
  EXPECT_EQ(engine->GetFrameBuffer(), nullptr) << "before the first frame";
  ASSERT_FALSE(engine->DrawFrame().IsError());
  EXPECT_NE(seen, nullptr);
  EXPECT_EQ(engine->GetFrameBuffer(), nullptr) << "between frames";
  const platform::ddraw::Pixels shown = Shown();
  ASSERT_EQ(shown.width, 640);
  ASSERT_EQ(shown.height, 480);
  EXPECT_EQ(shown.At(5, 6) & 0xFFFFFF, 0xFF8000u);
  // Painting ends at column 8 and row 7, so this is the last painted pixel and (9, 7) lies just
  // beyond it.
  EXPECT_EQ(shown.At(8, 7) & 0xFFFFFF, 0xFF8000u);
  EXPECT_EQ(shown.At(9, 7) & 0xFFFFFF, 0x102030u) << "the clear colour around it";
  EXPECT_EQ(shown.At(639, 479) & 0xFFFFFF, 0x102030u);
  EXPECT_EQ(platform::ddraw::PresentCount(window), 1);
  ExpectNothingLocked();
}

TEST_F(FrameTest, AFullScreenFrameIsFlippedOntoTheDisplay) {
  settings.fullScreen = true;
  StartWithProbes();
  AddProbe([&] { Paint(0, 0, 2, 2, 0x00ABCDEF); });
  ASSERT_FALSE(engine->DrawFrame().IsError());
  const platform::ddraw::Pixels shown = Shown();
  ASSERT_EQ(shown.width, 640);
  EXPECT_EQ(shown.At(1, 1) & 0xFFFFFF, 0xABCDEFu);
  EXPECT_EQ(shown.At(2, 2) & 0xFFFFFF, 0u);
  ExpectNothingLocked();
}

TEST_F(FrameTest, TheWholeBackBufferIsStretchedIntoAClientOfAnotherSize) {
  StartWithProbes();
  // Only the right half is painted. At half the size its left edge moves from column 320 to 160,
  // so 159 stays dark and 160 is white; a frame cropped to the client instead of stretched would
  // be dark in all 320 columns.
  AddProbe([&] { Paint(320, 0, 640, 480, 0x00FFFFFF); });
  SizeClientArea(320, 240);
  ASSERT_FALSE(engine->DrawFrame().IsError());
  const platform::ddraw::Pixels shown = Shown();
  ASSERT_EQ(shown.width, 320);
  ASSERT_EQ(shown.height, 240);
  EXPECT_EQ(shown.At(159, 100) & 0xFFFFFF, 0u);
  EXPECT_EQ(shown.At(160, 100) & 0xFFFFFF, 0xFFFFFFu) << "the right half of the frame fills the right half";
}

TEST_F(FrameTest, BuffersOfTheClientSizeFollowTheClientAndShowOnlyItsPart) {
  settings.backSurfaceAtEngineResolution = false;
  settings.clearBackBuffer = true;
  settings.backBufferColor = 0x00FF0000;
  StartWithProbes();
  // The viewport is made for 640 x 480, with an inclusive right edge of 639. Once the client is
  // 400 wide, the next frame must have moved that edge to 399.
  ASSERT_FALSE(engine->CreateViewPort(0, RECT{0, 0, 639, 479}, 640, 480, false).IsError());
  SizeClientArea(400, 300);
  ASSERT_FALSE(engine->DrawFrame().IsError());
  EXPECT_EQ(engine->GetViewPort(0)->screen.right, 399) << "the viewport follows the client size";
  const platform::ddraw::Pixels shown = Shown();
  ASSERT_EQ(shown.width, 400);
  EXPECT_EQ(shown.At(399, 299) & 0xFFFFFF, 0u) << "cleared without fill: zero, not the colour";
}

TEST_F(FrameTest, AFrameWithoutViewportsIsPresented) {
  StartWithProbes();
  ASSERT_FALSE(engine->DrawFrame().IsError());
  EXPECT_EQ(platform::ddraw::PresentCount(window), 1);
}

TEST_F(FrameTest, AnEmptyClientAreaRefusesEveryFrameAndTheRestoredOneDraws) {
  StartWithProbes();
  SizeClientArea(0, 0);
  // Two frames, so a refusal that happens only the first time would be caught. The present count
  // of 1 at the end then shows that neither refused frame reached the window.
  for (int frame = 0; frame < 2; ++frame)
    EXPECT_EQ(Message(engine->DrawFrame()), "Yikes! Invalid client rectangle for the game window.");
  ExpectNothingLocked();
  SizeClientArea(640, 480);
  EXPECT_FALSE(engine->DrawFrame().IsError());
  EXPECT_EQ(platform::ddraw::PresentCount(window), 1);
}

struct FrameFailureCase {
  std::string name;
  bool fullScreen;
  Fault fault;
  std::string message;

  friend void PrintTo(const FrameFailureCase& c, std::ostream* out) { *out << c.name; }
};

class FrameFailureTest : public FrameTest, public ::testing::WithParamInterface<FrameFailureCase> {};

TEST_P(FrameFailureTest, TheFrameEndsWithNothingLockedAndTheNextOneDraws) {
  settings.fullScreen = GetParam().fullScreen;
  settings.clearBackBuffer = false;
  StartWithProbes();
  int drawn = 0;
  AddProbe([&] { ++drawn; });
  // Armed after the start, so that creating the surfaces cannot use up the fault. It hits one
  // call, which is why the second DrawFrame succeeds.
  FailNext(GetParam().fault, DDERR_GENERIC);
  EXPECT_EQ(Message(engine->DrawFrame()), GetParam().message);
  ExpectNothingLocked();
  EXPECT_FALSE(engine->DrawFrame().IsError());
  // The failing step can come before or after the objects are drawn, so the probe has run once or
  // twice by now; only the lower bound holds for all cases.
  EXPECT_GE(drawn, 1);
  ExpectNothingLocked();
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FrameFailureTest,
    ::testing::Values(
        FrameFailureCase{"ScreenClipList", false, Fault::kSetClipList, "Failure To Set Clipper Limits To Screen"},
        FrameFailureCase{"FrameBufferLock", false, Fault::kLock, "Surface Lock Failure"},
        FrameFailureCase{"WindowPresentation", false, Fault::kCopyBlt,
                         "Failed to Copy Back Video Buffer to Primary Surface"},
        FrameFailureCase{"Flip", true, Fault::kFlip, "Failed to Flip Video Surface Chain"}),
    test_support::ByPrintedCase());

TEST_F(FrameTest, AVideoBufferThatCannotBeLockedEndsTheFrame) {
  StartWithProbes();
  // By the time the callback runs the frame buffer is already locked, so the armed fault falls on
  // the next lock, the one of the video buffer. Armed before DrawFrame it would give "Surface Lock
  // Failure" instead.
  AddProbe([&] { FailNext(Fault::kLock, DDERR_GENERIC); });
  EXPECT_EQ(Message(engine->DrawFrame()), "Could Not Lock Video Buffer for Sys-to-Vid Blit");
  ExpectNothingLocked();
}

TEST_F(FrameTest, AnUninitialisedEngineRefusesTheFrame) {
  engine = std::make_unique<TestEngine>(init);
  EXPECT_EQ(Message(engine->DrawFrame()), "Engine Not Initialized");
  EXPECT_EQ(engine->GetFrameBuffer(), nullptr);
}

struct LostCase {
  std::string name;
  bool fullScreen;
  bool primary;

  friend void PrintTo(const LostCase& c, std::ostream* out) { *out << c.name; }
};

class LostSurfaceTest : public FrameTest, public ::testing::WithParamInterface<LostCase> {};

TEST_P(LostSurfaceTest, ALostSurfaceIsRestoredOnceAndTheNextFrameDraws) {
  settings.fullScreen = GetParam().fullScreen;
  StartWithProbes();
  platform::ddraw::MarkLost(GetParam().primary ? Device().GetPrimarySurface() : Device().GetBackBuffer());
  // The frame that meets the loss restores the surface but still reports an error, with the same
  // message whichever surface was lost. The two frames after it must succeed, which shows that the
  // restoring is not repeated.
  EXPECT_EQ(Message(engine->DrawFrame()), "Had to Restore Primary Surface");
  ExpectNothingLocked();
  EXPECT_FALSE(engine->DrawFrame().IsError());
  EXPECT_FALSE(engine->DrawFrame().IsError());
}

INSTANTIATE_TEST_SUITE_P(Surfaces, LostSurfaceTest,
                         ::testing::Values(LostCase{"WindowPrimary", false, true},
                                           LostCase{"WindowBackBuffer", false, false},
                                           LostCase{"FlipChain", true, true},
                                           LostCase{"FlipChainBackBuffer", true, false}),
                         test_support::ByPrintedCase());

TEST_F(FrameTest, TwentyObjectsFromOneSurfaceLockItOncePerPass) {
  StartWithProbes();
  KGDirectDrawSurface* picture = Device().CreateOtherSurface(10, 8, 8);
  ASSERT_NE(picture, nullptr);
  std::vector<DDSURFACEDESC2*> descriptions;
  for (int i = 0; i < 20; ++i) AddProbe([&] { descriptions.push_back(engine->LockOtherSurface(picture)); });
  const int locksBefore = platform::ddraw::CountsOf(picture->surface)->locks;
  ASSERT_FALSE(engine->DrawFrame().IsError());
  ASSERT_EQ(descriptions.size(), 20u);
  for (DDSURFACEDESC2* description : descriptions) EXPECT_EQ(description, descriptions[0]);
  // Twenty null pointers would also be equal to each other, so the first one is checked as well.
  ASSERT_NE(descriptions[0], nullptr);
  const platform::ddraw::SurfaceCounts counts = *platform::ddraw::CountsOf(picture->surface);
  EXPECT_EQ(counts.locks - locksBefore, 1) << "the lock count is the contract";
  EXPECT_EQ(counts.locks, counts.unlocks);
}

// Slots follow removals, so a surface listed after a removed one is still
// the one the tables lock and release.
TEST_F(FrameTest, SurfacesAddedOrMovedBetweenFramesLockAndUnlockTheRightRecord) {
  StartWithProbes();
  ASSERT_NE(Device().CreateOtherSurface(1, 4, 4), nullptr);
  KGDirectDrawSurface* kept = Device().CreateOtherSurface(2, 4, 4);
  DDSURFACEDESC2* description = nullptr;
  AddProbe([&] { description = engine->LockOtherSurface(kept); });
  ASSERT_FALSE(engine->DrawFrame().IsError());
  EXPECT_NE(description, nullptr);
  // Removing surface 1 moves kept to another slot. The first probe is still there in the second
  // frame, so kept is locked again from its new place while added is locked beside it.
  ASSERT_TRUE(Device().RemoveOtherSurface(1));
  KGDirectDrawSurface* added = Device().CreateOtherSurface(3, 4, 4);
  DDSURFACEDESC2* addedDescription = nullptr;
  AddProbe([&] { addedDescription = engine->LockOtherSurface(added); });
  ASSERT_FALSE(engine->DrawFrame().IsError());
  EXPECT_NE(description, nullptr);
  EXPECT_NE(addedDescription, nullptr);
  for (KGDirectDrawSurface* record : {kept, added}) {
    // Unlocking through a stale slot would release the wrong record and leave the counts of one of
    // these unequal.
    const platform::ddraw::SurfaceCounts counts = *platform::ddraw::CountsOf(record->surface);
    EXPECT_EQ(counts.locks, counts.unlocks) << "surface " << record->id << " left locked";
  }
}

TEST_F(FrameTest, ASurfaceMadeDuringThePassIsNotLockable) {
  StartWithProbes();
  ASSERT_NE(Device().CreateOtherSurface(1, 4, 4), nullptr);
  // A non-null start value tells a null returned by LockOtherSurface apart from a callback that
  // never ran; it is never dereferenced.
  DDSURFACEDESC2* description = reinterpret_cast<DDSURFACEDESC2*>(1);
  KGDirectDrawSurface* late = nullptr;
  AddProbe([&] {
    late = Device().CreateOtherSurface(2, 4, 4);
    description = engine->LockOtherSurface(late);
  });
  ASSERT_FALSE(engine->DrawFrame().IsError());
  EXPECT_EQ(description, nullptr);
  EXPECT_EQ(platform::ddraw::CountsOf(late->surface)->locks, 0);
}

TEST_F(FrameTest, TheLogAveragesTheMeasuredFrames) {
  // Time passes here only in the callback. At 1,000,000,000 ticks to the second, its 7,000,000
  // ticks make each frame last 7 ms, so the average is 7.00 whatever number of frames goes into
  // it.
  platform::ManualClock clock(1'000'000'000ull, 0);
  platform::Clock* previous = platform::SetClock(&clock);
  StartWithProbes();
  AddProbe([&] { clock.Advance(7'000'000ull); });
  for (int frame = 0; frame < 100; ++frame) ASSERT_FALSE(engine->DrawFrame().IsError());
  // The engine is destroyed before the log is opened, so that its output is complete, and before
  // the local clock it was timed by is replaced.
  engine.reset();
  platform::SetClock(previous);
  std::FILE* log = std::fopen("PerformanceLog.txt", "r");
  ASSERT_NE(log, nullptr);
  char line[64] = {};
  ASSERT_NE(std::fgets(line, sizeof line, log), nullptr);
  std::fclose(log);
  EXPECT_STREQ(line, "Frame Construction: 7.00 avg ms\n");
}

}  // namespace
}  // namespace ddraw_engine_test
