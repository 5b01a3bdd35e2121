// The frame driver's clock on a started game, with time that moves only when
// the test moves it: pacing, the smoothing ring, the step accumulator, the
// limits on what one frame may charge, lost devices and the sphere buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "engine/direct3d/KGraphicsEngineDirect3D.h"
#include "game/shell/FrameDriver.h"
#include "game/shell/GameState.h"
#include "tests/game/shell/game_fixture.h"

namespace {

using shell_test::GameTest;

// Needs a running Direct3D engine; with another back end the cast gives null and must not be
// followed.
IDirect3DDevice9* Device() {
  return dynamic_cast<KGraphicsEngineDirect3D*>(Game.Engine)->GetD3DObjects()->GetDevice();
}

class FrameDriverTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    ASSERT_TRUE(StartGame());
    ASSERT_FALSE(RunFrame().IsError()) << "the first frame only sets the frame clock";
  }

  // The time one frame of `elapsed` ms handed to the logic steps.
  std::uint32_t CountedBy(std::uint32_t elapsed) {
    // Whole steps go into GameTime and the rest waits in StepAccumulator, so only their sum shows
    // all the time a frame handed over. A frame that counts 30 ms adds 20 to the one and leaves 10
    // in the other.
    const std::uint32_t before = Game.GameTime + Game.StepAccumulator;
    AdvanceMilliseconds(elapsed);
    EXPECT_FALSE(RunFrame().IsError());
    return Game.GameTime + Game.StepAccumulator - before;
  }

  // The frame driver's timing as at program start, the frame clock set.
  void RestartFrameClock() {
    // A fresh GameState supplies the starting values, and only the timing fields are copied, so
    // the running game is left as it is. The frame at the end sets the clock again; without it the
    // first sample would be measured from the starting value.
    const GameState start;
    std::copy(std::begin(start.ElapsedSamples), std::end(start.ElapsedSamples), std::begin(Game.ElapsedSamples));
    Game.SampleWriteIndex = start.SampleWriteIndex;
    Game.SampleReadIndex = start.SampleReadIndex;
    Game.SampleCount = start.SampleCount;
    Game.SampleSum = start.SampleSum;
    Game.PreviousElapsed = start.PreviousElapsed;
    Game.LastFrameTime = start.LastFrameTime;
    ASSERT_FALSE(RunFrame().IsError());
  }

  std::uint32_t StepsBy(std::uint32_t elapsed) {
    const std::uint32_t before = Game.GameTime;
    CountedBy(elapsed);
    // A logic step is 20 ms. Time left over in the accumulator is not counted here but can
    // complete a step in a later call.
    return (Game.GameTime - before) / 20;
  }
};

TEST_F(FrameDriverTest, TheFrameRateCapSetsTheLeastIntervalForTheNextFrame) {
  struct Case {
    int cap;
    std::uint32_t interval;
  };
  // The interval is 1000 divided by the cap, so 25 gives 40 ms, and a cap of 0 leaves 1 ms. Each
  // frame comes after 50 ms, longer than the largest interval here, so none is skipped before it
  // has set the new value.
  for (const Case& c : {Case{25, 40}, Case{50, 20}, Case{100, 10}, Case{0, 1}}) {
    Game.FramerateCap = c.cap;
    CountedBy(50);
    EXPECT_EQ(Game.MinFrameInterval, c.interval) << "cap " << c.cap;
  }
}

TEST_F(FrameDriverTest, AFrameSoonerThanTheIntervalChangesNothing) {
  Game.FramerateCap = 25;
  // With vertical sync off a frame counts its own time and not a mean, so the sums below are
  // exact.
  Game.VerticalSync = false;
  // This frame puts the 40 ms interval into force for the frames after it.
  CountedBy(40);
  const std::uint32_t lastFrame = Game.LastFrameTime;
  const std::uint32_t gameTime = Game.GameTime;
  const std::uint32_t accumulated = Game.StepAccumulator;
  // A frame that comes too soon must leave LastFrameTime alone: only then do these 39 ms and the 1
  // ms that follows add up to a frame of 40.
  AdvanceMilliseconds(39);
  EXPECT_FALSE(RunFrame().IsError());
  EXPECT_EQ(Game.LastFrameTime, lastFrame);
  EXPECT_EQ(Game.GameTime, gameTime);
  EXPECT_EQ(Game.StepAccumulator, accumulated);
  AdvanceMilliseconds(1);
  EXPECT_FALSE(RunFrame().IsError());
  EXPECT_EQ(Game.LastFrameTime, lastFrame + 40) << "the 40th ms is due again, with all of it";
  EXPECT_EQ(Game.GameTime + Game.StepAccumulator, gameTime + accumulated + 40);
}

std::vector<std::uint32_t> Repeated(std::uint32_t value, int count) {
  return std::vector<std::uint32_t>(static_cast<std::size_t>(count), value);
}

std::vector<std::uint32_t> Joined(std::vector<std::uint32_t> a, const std::vector<std::uint32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(FrameDriverTest, VerticalSyncCountsTheRoundedMeanOfTheLastTwentySamples) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> elapsed;
    std::uint32_t lastCounted;
  };
  // The previous sample starts at 1, so 4 is the largest first sample that is not a spike, which
  // is why the other series begin with it. 4, 4, 16 gives 24 / 3 = 8; with 17 the last counts as 4
  // and the mean is 4; 4, 16, 64 gives (4 + 16 + 50) / 3 = 23.3, so 23.
  const Case cases[] = {
      {"the first sample counts as the 1 ms before it", {16}, 1},
      {"four times the previous is no spike", {4, 4, 16}, 8},
      {"above four times the previous counts as the previous", {4, 4, 17}, 4},
      {"a sample counts at most 50 ms", {4, 16, 64}, 23},
      {"the mean rounds half away from zero", {4, 5}, 5},
      {"a half below rounds down", {4, 4, 5}, 4},
      {"the oldest sample leaves the ring", Joined(Repeated(4, 20), Repeated(8, 20)), 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the ring, so samples of one case do not weigh on the mean of the next.
    RestartFrameClock();
    std::uint32_t counted = 0;
    for (std::uint32_t elapsed : c.elapsed) counted = CountedBy(elapsed);
    EXPECT_EQ(counted, c.lastCounted);
  }
}

TEST_F(FrameDriverTest, WithoutVerticalSyncAFrameRunsItsStepsUpToOneSecond) {
  Game.VerticalSync = false;
  EXPECT_EQ(StepsBy(500), 25u);
  // The 5000 ms are cut to 1000, which makes 50 steps of 20 ms, and the other 4000 are dropped,
  // not saved for later frames.
  EXPECT_EQ(StepsBy(5000), 50u) << "a stall counts one second at most";
  EXPECT_EQ(StepsBy(30), 1u);
  // Of the 30 ms one step takes 20; the 10 left are half a step, hence the fraction 0.5.
  EXPECT_EQ(Game.StepAccumulator, 10u);
  EXPECT_DOUBLE_EQ(Game.InterpolationFraction, 0.5);
}

// A device that is lost and cannot be reset yet is only given up on after a
// reset failed; from then on its frames are skipped until a reset succeeds.
TEST_F(FrameDriverTest, ALostDeviceSkipsTheFrameAndDropsItsTime) {
  using platform::d3d::DeviceCondition;
  Game.VerticalSync = false;
  CountedBy(20);
  ASSERT_TRUE(platform::d3d::SetDeviceCondition(Device(), DeviceCondition::kNotReset));
  platform::d3d::FailNext(platform::d3d::Fault::kReset, D3DERR_DEVICELOST);
  CountedBy(20);  // its presentation finds the device lost and the reset fails
  ASSERT_TRUE(platform::d3d::SetDeviceCondition(Device(), DeviceCondition::kLost));
  // These 200 ms are lost for good: after the reset the next frame counts its own 40 and not 240.
  EXPECT_EQ(CountedBy(200), 0u);
  ASSERT_TRUE(platform::d3d::SetDeviceCondition(Device(), DeviceCondition::kNotReset));
  EXPECT_EQ(CountedBy(40), 40u) << "after the reset only the new frame's time counts";
  ASSERT_NE(Game.SphereBuffer, nullptr);
  EXPECT_NE(Game.SphereBuffer->buffer, nullptr);
  EXPECT_FALSE(Game.SphereBuffer->lost) << "the sphere is refilled after the reset";
}

TEST_F(FrameDriverTest, ASphereLeftWithoutABufferIsMadeAnew) {
  // The sphere is made by the first frame after the one that sets the clock, so one has to run
  // before there is a buffer to take away.
  CountedBy(20);
  ASSERT_NE(Game.SphereBuffer, nullptr);
  // What a reset leaves when it cannot make the buffer again.
  Game.SphereBuffer->buffer->Release();
  Game.SphereBuffer->buffer = nullptr;
  // With the lost mark cleared, the missing buffer alone has to make the driver build the sphere
  // again.
  Game.SphereBuffer->lost = false;
  CountedBy(20);
  ASSERT_NE(Game.SphereBuffer, nullptr);
  EXPECT_NE(Game.SphereBuffer->buffer, nullptr);
  EXPECT_FALSE(Game.SphereBuffer->lost);
}

TEST_F(FrameDriverTest, AnInactiveApplicationRunsAndDrawsNothing) {
  Game.AppActive = false;
  EXPECT_EQ(CountedBy(100), 0u);
  Game.AppActive = true;
  // Only asks for more than nothing, since this test leaves vertical sync as it was and the count
  // may be a smoothed mean.
  EXPECT_GT(CountedBy(20), 0u);
}

class FailingSphereTest : public GameTest {};

TEST_F(FailingSphereTest, ASphereThatCannotBeMadeIsFatal) {
  ASSERT_TRUE(StartGame());
  ASSERT_FALSE(RunFrame().IsError()) << "the first frame only sets the frame clock";
  AdvanceMilliseconds(20);
  // Set after the first frame, so that it strikes the vertex buffer the next frame creates for the
  // sphere.
  platform::d3d::FailNext(platform::d3d::Fault::kCreateVertexBuffer, E_OUTOFMEMORY);
  testing::internal::CaptureStderr();
  const KGError error = RunFrame();
  const std::string box = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(error.IsError());
  EXPECT_STREQ(error.GetErrorMessage(), "Fatal Error While Maintaining Global Vertex Buffers");
  EXPECT_EQ(Game.Engine, nullptr) << "the fatal path shut the game down";
  EXPECT_EQ(Game.ScreenMode, 11);
  EXPECT_NE(box.find("Error: Sphere Creation Error"), std::string::npos) << box;
  // The queue is emptied to the end, because other messages may stand before the quit message.
  MSG message{};
  bool quitPosted = false;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) quitPosted = quitPosted || message.message == WM_QUIT;
  EXPECT_TRUE(quitPosted);
  const std::string log = LogText();
  // Position 21 ties the message to the head of the log, after the 21 characters that lead its
  // first entry.
  EXPECT_EQ(log.find("Sphere Creation Error"), 21u) << log;
}

}  // namespace
