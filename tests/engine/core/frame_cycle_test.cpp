// The frame cycle through the headless back end: the clock and its 32-bit
// wrap, interpolation, the per-frame calls to levels and sprite instances,
// and the camera calls.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "tests/engine/core/HeadlessEngine.h"
#include "tests/support/case_names.h"

namespace {

using namespace headless;

// The tests drive the engine one step at a time by setting the clock, updating, interpolating and
// drawing, then read back times, counters and camera positions. Setting a time makes the old
// current time the previous one, and interpolation places a fraction between the two. The clock
// tests run this from a table, including a step over the 32-bit limit. The others use a fixture
// with one viewport that shows a level and one that does not, so calls can be checked with and
// without a target.
struct ClockCase {
  const char* name;
  std::vector<std::uint32_t> times;
  float fraction;
  std::uint32_t previous;
  std::uint32_t current;
  std::uint32_t delta;
  double interpolatedTime;
  double interpolatedDif;
};

void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

class ClockTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockTest, StepsAndInterpolates) {
  const ClockCase& c = GetParam();
  HeadlessEngine engine;
  // The engine has to be started before the first time is set, as an engine that was not started
  // ignores it.
  ASSERT_FALSE(engine.Start().IsError());
  // Only the last two times decide the result; a single entry steps from 0.
  for (std::uint32_t t : c.times) engine.SetTime(t);
  engine.Interpolate(c.fraction);
  EXPECT_EQ(engine.GetPreviousTime(), c.previous);
  EXPECT_EQ(engine.GetTickCount(), c.current);
  EXPECT_EQ(engine.GetTimeDelta(), c.delta);
  EXPECT_FLOAT_EQ(engine.GetInterpolationAmount(), c.fraction);
  EXPECT_DOUBLE_EQ(engine.GetInterpolatedTime(), c.interpolatedTime);
  EXPECT_DOUBLE_EQ(engine.GetInterpolatedTimeDif(), c.interpolatedDif);
}

// The interpolated time is previous + fraction * delta. In the wrap case the unsigned difference
// 10 - 4294967290 comes out as 16, half of it is 8, and 4294967290 + 8 = 4294967298.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClockTest,
    ::testing::Values(ClockCase{"TwoSteps", {1000, 1020}, 0.5f, 1000, 1020, 20, 1010.0, 10.0},
                      ClockCase{"FirstStepFromZero", {500}, 1.0f, 0, 500, 500, 500.0, 500.0},
                      ClockCase{"NoFraction", {1000, 1020}, 0.0f, 1000, 1020, 20, 1000.0, 0.0},
                      // The interpolated time runs on past 2^32 instead of wrapping.
                      ClockCase{"Wrap", {4294967290u, 10}, 0.5f, 4294967290u, 10, 16, 4294967298.0, 8.0}),
    test_support::ByPrintedCase());

// Start is left out on purpose: the time is ignored and stays 0, while the fraction is still
// stored.
TEST(FrameCycleTest, BeforeInitializeOnlyTheFractionIsKept) {
  HeadlessEngine engine;
  engine.SetTime(1000);
  engine.Interpolate(0.25f);
  EXPECT_EQ(engine.GetTickCount(), 0u);
  EXPECT_EQ(engine.GetTimeDelta(), 0u);
  EXPECT_FLOAT_EQ(engine.GetInterpolationAmount(), 0.25f);
  EXPECT_DOUBLE_EQ(engine.GetInterpolatedTime(), 0.0);
}

class FrameCycleLevelsTest : public ::testing::Test {
 protected:
  // The level has id 4 and one layer and is shown in viewport 0. Viewport 1 exists but stays
  // empty.
  void SetUp() override {
    ASSERT_FALSE(engine.Start().IsError());
    withLevel = engine.AddViewPort(0, RECT{0, 0, 639, 479});
    withoutLevel = engine.AddViewPort(1, RECT{0, 0, 99, 99});
    level = engine.AddLevel(4, 1);
    ASSERT_FALSE(engine.SetViewPortLevel(0, 4).IsError());
  }

  HeadlessEngine engine;
  HeadlessViewPort* withLevel = nullptr;
  HeadlessViewPort* withoutLevel = nullptr;
  HeadlessLevel* level = nullptr;
};

TEST_F(FrameCycleLevelsTest, EachStepReachesLevelsAndSpriteInstances) {
  KGSpriteObject* object = engine.NewSpriteObject(1, 0);
  // The instance's primary item is read below, so the object gets a root item before the instance
  // is made from it.
  ASSERT_NE(object->NewSpriteObjectItem(KGSpriteObject::NoParent, 1, 0), nullptr);
  KGSpriteInstance* instance = engine.NewSpriteInstance(1, 4, 0);
  ASSERT_NE(instance, nullptr);
  // A new instance has no saved state until the first UpdateFrame.
  EXPECT_FALSE(instance->GetPrimaryItem()->IsStateValid());
  engine.SetTime(20);
  engine.UpdateFrame();
  engine.Interpolate(1.0f);
  // A step may be interpolated several times: the level counts one update but two interpolations.
  engine.Interpolate(0.5f);
  // The step snapshots every item's state.
  EXPECT_TRUE(instance->GetPrimaryItem()->IsStateValid());
  EXPECT_EQ(level->updates, 1);
  EXPECT_EQ(level->interpolations, 2);
}

TEST_F(FrameCycleLevelsTest, CameraCallsNeedAViewPortWithALevel) {
  // Viewport 1 has no level and viewport 9 does not exist; both calls return false, and the
  // existing camera stays put.
  EXPECT_FALSE(engine.ScrollLevel(1, 5.0, 5.0));
  EXPECT_DOUBLE_EQ(withoutLevel->cameraX, 0.0);
  EXPECT_FALSE(engine.ScrollLevel(9, 5.0, 5.0));
  EXPECT_TRUE(engine.SetCameraPos(0, 10.0, 20.0));
  // Scrolling adds to the position set before: 10 + 1.5 = 11.5 and 20 - 2 = 18.
  EXPECT_TRUE(engine.ScrollLevel(0, 1.5, -2.0));
  EXPECT_DOUBLE_EQ(withLevel->cameraX, 11.5);
  EXPECT_DOUBLE_EQ(withLevel->cameraY, 18.0);
  EXPECT_FALSE(engine.SetCameraPos(9, 1.0, 1.0));
}

TEST_F(FrameCycleLevelsTest, ZoomCallsIgnoreUnknownViewPorts) {
  engine.ChangeViewPortZoomLevel(0, 0.5);
  EXPECT_DOUBLE_EQ(withLevel->zoom, 1.5);
  engine.SetViewPortZoomLevel(0, 3.0);
  // This call returns nothing to check, so the test makes sure viewport 0 keeps its 3.0.
  engine.SetViewPortZoomLevel(9, 7.0);
  EXPECT_DOUBLE_EQ(withLevel->zoom, 3.0);
}

TEST_F(FrameCycleLevelsTest, DrawFrameClearsTheSpriteChangeFlag) {
  // Adding a sprite raises the change flag, which stays up until a frame is drawn.
  ASSERT_TRUE(engine.Sprites().AddSprite(new KGSprite(&engine, 1)));
  EXPECT_TRUE(engine.Sprites().IsDirty());
  ASSERT_FALSE(engine.DrawFrame().IsError());
  EXPECT_FALSE(engine.Sprites().IsDirty());
  // The current viewport is only set during drawing and must be null again afterwards.
  EXPECT_EQ(engine.GetCurrentViewPort(), nullptr);
}

}  // namespace
