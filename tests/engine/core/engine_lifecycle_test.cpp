// The engine's start-up refusals, settings, mode changes, client-area maths,
// the not-initialised guards and teardown.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "tests/engine/core/HeadlessEngine.h"
#include "tests/support/case_names.h"

namespace {

using headless::HeadlessEngine;

// The error's text may be null, which std::string cannot be built from.
std::string MessageOf(const KGError& error) {
  return error.GetErrorMessage() != nullptr ? error.GetErrorMessage() : "<null>";
}

// Settings for the tests that call Initialize themselves; the others use Start, which also gives
// 640 by 480 at depth 32. The refusal cases pass depth 33 to get an unsupported one.
KGraphicsEngineInit Settings(int depth = 32) {
  KGraphicsEngineInit init;
  init.width = 640;
  init.height = 480;
  init.colorDepth = depth;
  init.refreshRate = 75;
  init.fullScreen = false;
  init.backBufferColor = 0xFF112233;
  return init;
}

// The flags put obstacles in the way of Initialize; type and message tell which of them it met
// first.
struct RefusalCase {
  const char* name;
  bool created;
  bool alreadyInitialized;
  bool acceptResolution;
  int depth;
  KGErrorTypeEnum type;
  const char* message;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class InitializeRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// Cases keep the obstacles of later checks in place: depth 33 is bad in all four, and the
// resolution is refused in the first three. The message thus proves the order: creation, already
// initialised, resolution, colour depth. Swapping two checks would change a message.
TEST_P(InitializeRefusalTest, RefusesInOrderAndKeepsTheFirstSettings) {
  const RefusalCase& c = GetParam();
  HeadlessEngine engine;
  // Start has to run before the obstacles below are set, because it initialises the engine itself
  // and would be refused too.
  if (c.alreadyInitialized) {
    ASSERT_FALSE(engine.Start().IsError());
  }
  if (!c.created) engine.MarkCreationFailed();
  engine.acceptResolution = c.acceptResolution;
  KGraphicsEngineInit init = Settings(c.depth);
  // Differs from the 640 that Start uses, so the last check can tell whether a refused call
  // overwrote the width. An engine that was never initialised reports 0.
  init.width = 800;
  const KGError error = engine.Initialize(&init);
  EXPECT_EQ(error.GetErrorType(), c.type);
  EXPECT_EQ(MessageOf(error), c.message);
  EXPECT_EQ(engine.IsInitialized(), c.alreadyInitialized);
  EXPECT_EQ(engine.GetHorizResolution(), c.alreadyInitialized ? 640 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InitializeRefusalTest,
    ::testing::Values(
        RefusalCase{"NotCreated", false, false, false, 33, KGErrorCreation, "Main Objects Creation"},
        RefusalCase{"AlreadyInitialized", true, true, false, 33, KGErrorFormatted, "Engine Already Initialized"},
        RefusalCase{"Resolution", true, false, false, 33, KGErrorFormatted, "Desired Screen Resolution Not Supported"},
        RefusalCase{"ColorDepth", true, false, true, 33, KGErrorFormatted, "Desired Color Depth Not Supported"}),
    test_support::ByPrintedCase());

TEST(EngineLifecycleTest, InitializeCopiesTheSettings) {
  HeadlessEngine engine;
  // An entry left from before must be gone after Initialize, which empties the list; the last
  // check expects 0 items.
  engine.GetRefreshRateList()->Add(60);
  KGraphicsEngineInit init = Settings();
  ASSERT_FALSE(engine.Initialize(&init).IsError());
  EXPECT_TRUE(engine.IsInitialized());
  EXPECT_EQ(engine.GetHorizResolution(), 640);
  EXPECT_EQ(engine.GetVertResolution(), 480);
  EXPECT_EQ(engine.GetColorDepth(), 32);
  EXPECT_EQ(engine.BytesPerPixel(), 4);
  EXPECT_EQ(engine.GetRefreshRate(), 75);
  EXPECT_EQ(engine.GetBackBufferColor(), 0xFF112233u);
  EXPECT_EQ(engine.GetRefreshRateList()->NumItems(), 0);
}

TEST(EngineLifecycleTest, FullScreenModeChanges) {
  HeadlessEngine engine;
  EXPECT_EQ(MessageOf(engine.ChangeFullScreenMode(true)), "Can't Change Windowed Mode: Engine Not Initialized");
  ASSERT_FALSE(engine.Start().IsError());
  // Asking for the mode already in use is an error, but a harmless one: the engine stays
  // initialised.
  EXPECT_EQ(MessageOf(engine.ChangeFullScreenMode(false)), "Screen Mode Already Chosen");
  EXPECT_TRUE(engine.IsInitialized());
  // A real change stores the new mode and leaves the engine uninitialised. The caller has to
  // initialise it again before anything else, as the refused call at the end shows.
  EXPECT_FALSE(engine.ToggleFullScreenMode().IsError());
  EXPECT_TRUE(engine.GetFullScreenMode());
  EXPECT_FALSE(engine.IsInitialized());
  EXPECT_EQ(MessageOf(engine.ChangeFullScreenMode(true)), "Can't Change Windowed Mode: Engine Not Initialized");
}

// Resolution and colour depth change independently: 800 by 600 keeps depth 32, and depth 16 then
// keeps the width of 800.
TEST(EngineLifecycleTest, ResolutionChangeKeepsDepthAndTellsEveryViewPort) {
  HeadlessEngine engine;
  ASSERT_FALSE(engine.Start().IsError());
  // Two viewports, one covering the screen and one in a corner, show that the news reaches each of
  // them whatever its size.
  auto* first = engine.AddViewPort(0, RECT{0, 0, 639, 479});
  auto* second = engine.AddViewPort(1, RECT{0, 0, 99, 99});
  EXPECT_FALSE(engine.ChangeResolution(800, 600).IsError());
  EXPECT_EQ(engine.GetHorizResolution(), 800);
  EXPECT_EQ(engine.GetVertResolution(), 600);
  EXPECT_EQ(engine.GetColorDepth(), 32);
  // Once when made, once for the new resolution.
  EXPECT_EQ(first->viewPortChanges, 2);
  EXPECT_EQ(second->viewPortChanges, 2);
  EXPECT_FALSE(engine.ChangeColorDepth(16).IsError());
  EXPECT_EQ(engine.GetColorDepth(), 16);
  EXPECT_EQ(engine.GetHorizResolution(), 800);
}

TEST(EngineLifecycleTest, ViewPortIdsAreUnique) {
  HeadlessEngine engine;
  ASSERT_FALSE(engine.Start().IsError());
  ASSERT_NE(engine.AddViewPort(3, RECT{0, 0, 9, 9}), nullptr);
  EXPECT_EQ(MessageOf(engine.CreateViewPort(3, RECT{0, 0, 9, 9}, 640, 480, false)), "Viewport ID Already in Use\nID: 3");
  // Id 4 is still free, so the failure comes from making the object and not from the check for
  // repeated ids.
  engine.failNewObjects = true;
  EXPECT_EQ(MessageOf(engine.CreateViewPort(4, RECT{0, 0, 9, 9}, 640, 480, false)), "Failed to Create New Viewport\nID: 4");
  EXPECT_TRUE(engine.DeleteViewPort(3));
  // Deleting an id that is already gone is reported as false and does no harm.
  EXPECT_FALSE(engine.DeleteViewPort(3));
  EXPECT_EQ(engine.GetViewPort(3), nullptr);
}

// The steps build on each other: each call starts from the binding the one before left, so their
// order matters.
TEST(EngineLifecycleTest, SetViewPortLevelBindsUnbindsAndRefuses) {
  HeadlessEngine engine;
  EXPECT_EQ(MessageOf(engine.SetViewPortLevel(0, 1)), "Engine Not Initialized");
  ASSERT_FALSE(engine.Start().IsError());
  auto* viewPort = engine.AddViewPort(0, RECT{0, 0, 639, 479});
  auto* level = engine.AddLevel(1, 2);
  EXPECT_EQ(MessageOf(engine.SetViewPortLevel(5, 1)), "Failed to Find Viewport\nID: 5");
  EXPECT_FALSE(engine.SetViewPortLevel(0, 1).IsError());
  EXPECT_EQ(viewPort->GetLevel(), level);
  // An unknown level id is refused, but the old level has already been unbound by then. A caller
  // cannot count on the former level still showing after this error.
  EXPECT_EQ(MessageOf(engine.SetViewPortLevel(0, 9)), "Viewport Level ID Invalid");
  EXPECT_EQ(viewPort->GetLevel(), nullptr);
  EXPECT_EQ(level->unbinds, 1);
  // The level's own error comes back unchanged, and the viewport is left without a level instead
  // of half bound to one that refused.
  level->bindError = KGError("Bind Refused");
  EXPECT_EQ(MessageOf(engine.SetViewPortLevel(0, 1)), "Bind Refused");
  EXPECT_EQ(viewPort->GetLevel(), nullptr);
}

// The area is what is passed in; expected is what GetClientArea must answer afterwards.
struct ClientAreaCase {
  const char* name;
  RECT area;
  RECT expected;
};

void PrintTo(const ClientAreaCase& c, std::ostream* os) { *os << c.name; }

class ClientAreaTest : public ::testing::TestWithParam<ClientAreaCase> {};

TEST_P(ClientAreaTest, InsetsApplyOnlyForAreasInsideTheClientRectangle) {
  HeadlessEngine engine;
  // This first area is accepted and stored with the insets added, 100 across and 50 down: (110,
  // 70, 730, 520). An area that is then refused leaves exactly these values, which the last two
  // cases expect.
  engine.SetClientArea(RECT{10, 20, 630, 470});
  engine.SetClientArea(GetParam().area);
  const RECT area = engine.GetClientArea();
  const RECT& e = GetParam().expected;
  EXPECT_EQ(area.left, e.left);
  EXPECT_EQ(area.top, e.top);
  EXPECT_EQ(area.right, e.right);
  EXPECT_EQ(area.bottom, e.bottom);
}

// "Inside" becomes 5 + 100, 6 + 50, 600 + 100 and 400 + 50. "Whole" reaches 640 by 480 exactly and
// is accepted, while a right edge of 641 is one too far. "Inverted" has its left edge beyond its
// right one and is refused.
INSTANTIATE_TEST_SUITE_P(Cases, ClientAreaTest,
                         ::testing::Values(ClientAreaCase{"Inside", RECT{5, 6, 600, 400}, RECT{105, 56, 700, 450}},
                                           ClientAreaCase{"Whole", RECT{0, 0, 640, 480}, RECT{100, 50, 740, 530}},
                                           ClientAreaCase{"ReachesOut", RECT{0, 0, 641, 480}, RECT{110, 70, 730, 520}},
                                           ClientAreaCase{"Inverted", RECT{50, 0, 40, 480}, RECT{110, 70, 730, 520}}),
                         test_support::ByPrintedCase());

// Points count from the area's own corner, not the screen's. The area spans 630 - 10 = 620 across
// and 470 - 20 = 450 down, and the point (620, 450) still counts as inside.
TEST(EngineLifecycleTest, IsWithinClientAreaIncludesTheRightAndBottomEdges) {
  HeadlessEngine engine;
  engine.SetClientArea(RECT{10, 20, 630, 470});
  EXPECT_TRUE(engine.IsWithinClientArea(0, 0));
  EXPECT_FALSE(engine.IsWithinClientArea(-1, 0));
  EXPECT_FALSE(engine.IsWithinClientArea(0, -1));
  EXPECT_TRUE(engine.IsWithinClientArea(620, 450));
  EXPECT_FALSE(engine.IsWithinClientArea(621, 450));
  EXPECT_FALSE(engine.IsWithinClientArea(620, 451));
}

// Holding the call as a function lets one test body cover methods with different parameters.
struct GuardCase {
  const char* name;
  std::function<KGError(HeadlessEngine&)> call;
  KGErrorTypeEnum type;
};

void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

class NotInitializedGuardTest : public ::testing::TestWithParam<GuardCase> {};

// The engine is deliberately not started. The guard has to come before the arguments are looked
// at, since a failed file or id lookup would answer with another message.
TEST_P(NotInitializedGuardTest, AnswersEngineNotInitialized) {
  HeadlessEngine engine;
  const KGError error = GetParam().call(engine);
  EXPECT_EQ(MessageOf(error), "Engine Not Initialized");
  EXPECT_EQ(error.GetErrorType(), GetParam().type);
}

// The text is the same throughout but the error type is not: loading, saving and making tile sets
// or levels answer KGErrorEngine, the other calls KGErrorFormatted. Code that tells errors apart
// by type depends on this split.
INSTANTIATE_TEST_SUITE_P(
    Calls, NotInitializedGuardTest,
    ::testing::Values(GuardCase{"LoadTileSet", [](HeadlessEngine& e) { return e.LoadTileSet("a.KGT", 1); }, KGErrorEngine},
                      GuardCase{"NewVirtualTileSet", [](HeadlessEngine& e) { return e.NewVirtualTileSet(1, 1, 8, 8, 4); },
                                KGErrorEngine},
                      GuardCase{"NewLevel", [](HeadlessEngine& e) { return e.NewLevel(1, 1, 8, 8, 1, 1); }, KGErrorEngine},
                      GuardCase{"LoadLevel", [](HeadlessEngine& e) { return e.LoadLevel("a.KGL", 1); }, KGErrorEngine},
                      GuardCase{"SaveLevel", [](HeadlessEngine& e) { return e.SaveLevel("a.KGL", 1); }, KGErrorEngine},
                      GuardCase{"FreeTileSet", [](HeadlessEngine& e) { return e.FreeTileSet(1); }, KGErrorFormatted},
                      GuardCase{"FreeLevel", [](HeadlessEngine& e) { return e.FreeLevel(1); }, KGErrorFormatted},
                      GuardCase{"DrawFrame", [](HeadlessEngine& e) { return e.DrawFrame(); }, KGErrorFormatted},
                      GuardCase{"LoadGammaRamp", [](HeadlessEngine& e) { return e.LoadGammaRamp("gamma.bin"); },
                                KGErrorFormatted},
                      GuardCase{"CreateGammaFade", [](HeadlessEngine& e) { return e.CreateGammaFade(0.5f, nullptr); },
                                KGErrorFormatted}),
    test_support::ByPrintedCase());

// The viewport and level are really made before Kill, so the null answers cannot come from ids
// that were never used. SetCameraPos reports false in the same state.
TEST(EngineLifecycleTest, LookupsAnswerNullBeforeInitialize) {
  HeadlessEngine engine;
  ASSERT_FALSE(engine.Start().IsError());
  engine.AddViewPort(0, RECT{0, 0, 9, 9});
  engine.AddLevel(1, 1);
  ASSERT_FALSE(engine.Kill().IsError());
  EXPECT_EQ(engine.GetViewPort(0), nullptr);
  EXPECT_EQ(engine.GetLevel(1), nullptr);
  EXPECT_EQ(engine.GetLayer(1, 0), nullptr);
  EXPECT_FALSE(engine.SetCameraPos(0, 1.0, 1.0));
}

// The terminate callback is a plain function without context, so the count lives at file scope and
// the test resets it first.
int terminateCalls = 0;
void CountTerminate() { ++terminateCalls; }

TEST(EngineLifecycleTest, DestructionCallsTheTerminateFunctionOnce) {
  terminateCalls = 0;
  {
    // The inner scope ends the engine's life before the count is read. Kill is not called, so the
    // destructor alone has to make the call.
    HeadlessEngine engine;
    engine.SetOnTerminateFunction(&CountTerminate);
    ASSERT_FALSE(engine.Start().IsError());
  }
  EXPECT_EQ(terminateCalls, 1);
}

// Deleting through a base pointer is defined only if that base has a virtual destructor. The
// destroyed level shows that the engine's own teardown ran, not just the base part.
TEST(EngineLifecycleTest, TheGameDeletesTheEngineThroughItsVirtualBase) {
  headless::HeadlessLevel::destroyed = 0;
  auto* engine = new HeadlessEngine;
  ASSERT_FALSE(engine->Start().IsError());
  engine->AddLevel(1, 3);
  KGBoundObjectBase* base = engine;
  delete base;
  EXPECT_EQ(headless::HeadlessLevel::destroyed, 1);
}

}  // namespace
