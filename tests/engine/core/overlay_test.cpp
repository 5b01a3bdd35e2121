// Overlays through the headless back end: interpolation of location, colour
// and alpha, the saved state, creation failures and the delete calls.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/engine/core/HeadlessEngine.h"
#include "tests/support/case_names.h"

namespace {

using namespace headless;

// Each test starts a headless engine, makes overlays in it, changes them and checks the record
// that a frame leaves in the draw list. The clock drives the blending: what a visible overlay
// holds when SetTime steps becomes its saved state, what is set afterwards is its current state,
// and Frame draws a mix of the two. So the order of set, step, set and draw matters wherever a
// test expects a value in between.
constexpr std::uint32_t T = KGBindNoneOnTop;
// The bind message expected in CreationFailures shows the values: N prints as 4294967294 and T as
// 4294967295.
constexpr std::uint32_t N = KGBindNoneNotOnTop;

std::string MessageOf(const KGError& error) {
  return error.GetErrorMessage() != nullptr ? error.GetErrorMessage() : "<null>";
}

class OverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(engine.Start().IsError());
    engine.AddViewPort(3, RECT{0, 0, 639, 479});
  }

  KGOverlay* Make(std::uint32_t viewPort = T, std::uint32_t level = T, bool onTop = true) {
    KGOverlay* overlay = nullptr;
    const KGError error = engine.CreateOverlay(&overlay, viewPort, level, T, 1, 0, 0, 64, 32, 0, onTop);
    // A fatal assertion cannot stand in a function that returns a value, so a failed creation is
    // reported here and the test goes on with the pointer as it is.
    EXPECT_FALSE(error.IsError()) << MessageOf(error);
    return overlay;
  }

  // The overlay's recorded draw of one frame, or null when it drew nothing.
  const DrawRecord* Frame(float amount) {
    // The amount must be set before the frame is drawn, and the old records cleared so that the
    // result belongs to this frame. The next call clears them again, so use the returned pointer
    // before then.
    engine.Interpolate(amount);
    engine.draws.clear();
    EXPECT_FALSE(engine.DrawFrame().IsError());
    return engine.draws.empty() ? nullptr : &engine.draws.back();
  }

  HeadlessEngine engine;
};

struct OverlayState {
  double x, y;
  std::uint32_t color;
  std::uint8_t alpha;
};

struct InterpolationCase {
  const char* name;
  OverlayState from, to;
  float amount;
  OverlayState drawn;
};

// GoogleTest finds this overload by the argument's namespace and shows a case by its name instead
// of its bytes.
void PrintTo(const InterpolationCase& c, std::ostream* os) { *os << c.name; }

class OverlayInterpolationTest : public OverlayTest, public ::testing::WithParamInterface<InterpolationCase> {};

void Apply(KGOverlay* overlay, const OverlayState& s) {
  overlay->SetLocation(s.x, s.y);
  overlay->SetColor(s.color);
  overlay->SetAlpha(s.alpha);
}

TEST_P(OverlayInterpolationTest, DrawsBetweenTheStepAndTheCurrentState) {
  const InterpolationCase& c = GetParam();
  KGOverlay* overlay = Make();
  Apply(overlay, c.from);
  // The step saves the first state; without it the second would simply be drawn as it is.
  engine.SetTime(20);
  Apply(overlay, c.to);
  const DrawRecord* drawn = Frame(c.amount);
  ASSERT_NE(drawn, nullptr);
  EXPECT_DOUBLE_EQ(drawn->x, c.drawn.x);
  EXPECT_DOUBLE_EQ(drawn->y, c.drawn.y);
  EXPECT_EQ(drawn->color0, c.drawn.color);
  EXPECT_EQ(drawn->alpha, c.drawn.alpha);
}

// Location is linear: 0 to 100 at 0.5 gives 50. Colour 0 counts as no colour, so it is not blended
// but switched: still 0 at 0.4, the full new colour at 0.6. Two real colours blend by channel,
// where the rising one gives 0x7E and the falling one 0x7F. Alpha 127.5 is cut to 127.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverlayInterpolationTest,
    ::testing::Values(
        InterpolationCase{"Location", {0, 10, 0, 255}, {100, 30, 0, 255}, 0.5f, {50, 20, 0, 255}},
        InterpolationCase{"ColorFromNoneStaysBelowHalf", {0, 0, 0, 255}, {0, 0, 0xFF0000, 255}, 0.4f, {0, 0, 0, 255}},
        InterpolationCase{"ColorFromNoneSwitchesAboveHalf",
                          {0, 0, 0, 255},
                          {0, 0, 0xFF0000, 255},
                          0.6f,
                          {0, 0, 0xFF0000, 255}},
        InterpolationCase{"ColorsBlend", {0, 0, 0x0000FF, 255}, {0, 0, 0xFF0000, 255}, 0.5f, {0, 0, 0x7E007F, 255}},
        InterpolationCase{"AlphaTruncates", {0, 0, 0, 255}, {0, 0, 0, 0}, 0.5f, {0, 0, 0, 127}}),
    test_support::ByPrintedCase());

TEST_F(OverlayTest, AnInvisibleInterpolatedAlphaDrawsNothing) {
  KGOverlay* overlay = Make();
  engine.SetTime(20);
  overlay->SetAlpha(0);
  EXPECT_NE(Frame(0.0f), nullptr);
  EXPECT_EQ(Frame(1.0f), nullptr);
}

TEST_F(OverlayTest, WithoutASavedStateTheCurrentStateIsDrawn) {
  KGOverlay* overlay = Make();
  overlay->SetLocation(40, 60);
  // No step has run yet, so even amount 0 draws the current place. After the step 40 is saved, and
  // halfway to 100 is 70.
  EXPECT_DOUBLE_EQ(Frame(0.0f)->x, 40);
  engine.SetTime(20);
  overlay->SetLocationX(100);
  EXPECT_DOUBLE_EQ(Frame(0.5f)->x, 70);
  overlay->InvalidateState();
  EXPECT_DOUBLE_EQ(Frame(0.5f)->x, 100);
}

TEST_F(OverlayTest, AnOverlayHiddenAtTheStepStartsFromItsCurrentState) {
  KGOverlay* overlay = Make();
  overlay->SetVisibility(false);
  engine.SetTime(20);
  overlay->SetVisibility(true);
  overlay->SetLocation(KGPointReal(30, 30));
  EXPECT_DOUBLE_EQ(Frame(0.5f)->x, 30);
}

TEST_F(OverlayTest, LoadStoresTheSizeAndTheDrawOnTopFlag) {
  KGOverlay* overlay = Make(3, T, false);
  EXPECT_EQ(overlay->GetWidth(), 64);
  EXPECT_EQ(overlay->GetHeight(), 32);
  EXPECT_FALSE(overlay->GetDrawOnTop());
  // The level was asked for as T, but with the flag off the overlay answers N.
  EXPECT_EQ(overlay->GetLevelID(), N);
  EXPECT_EQ(overlay->GetObjectType(), KGObjectOverlay);
}

TEST_F(OverlayTest, CreationFailures) {
  KGOverlay* overlay = nullptr;
  EXPECT_EQ(MessageOf(engine.CreateOverlay(nullptr, T, T, T, 1, 0, 0, 8, 8, 0, true)), "Null Overlay Pointer Passed");
  engine.failNewObjects = true;
  EXPECT_EQ(MessageOf(engine.CreateOverlay(&overlay, T, T, T, 1, 0, 0, 8, 8, 0, true)),
            "Failed To Create New Overlay Instance");
  engine.failNewObjects = false;
  EXPECT_EQ(MessageOf(engine.CreateOverlay(&overlay, T, T, T, 1, 0, 0, 0, 8, 0, true)),
            "Overlay Source Coordinates Are Invalid");
  EXPECT_EQ(MessageOf(engine.CreateOverlay(&overlay, 8, N, T, 1, 0, 0, 8, 8, 0, true)),
            "Failed to Bind Object to Level or Viewport.\nViewport: 8  Level: 4294967294  Layer: 4294967295");
  EXPECT_EQ(overlay, nullptr);
  // Ids count from 0, so 3 shows that three of the four failed calls used one up.
  EXPECT_EQ(Make()->GetInstanceID(), 3);
}

TEST_F(OverlayTest, DeleteCalls) {
  Make();
  KGOverlay* second = Make();
  EXPECT_EQ(engine.GetOverlay(1), second);
  EXPECT_TRUE(engine.DeleteOverlay(0));
  EXPECT_FALSE(engine.DeleteOverlay(0));
  // The cast picks the overload that takes a pointer; a bare nullptr would also fit the one that
  // takes a pointer's address, which sets the caller's pointer to null.
  EXPECT_FALSE(engine.DeleteOverlay(static_cast<KGOverlay*>(nullptr)));
  EXPECT_TRUE(engine.DeleteOverlay(&second));
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(engine.GetOverlay(1), nullptr);
  EXPECT_EQ(Frame(1.0f), nullptr);
}

}  // namespace
