// Snowfall: the flakes of the first draw, the culling margins, batching,
// the refused interval and the capped store, and the flakes' pixels on both
// drawing paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "game/effects/EffectInitData.h"
#include "game/effects/Snowfall.h"
#include "tests/engine/direct3d/recording_device.h"
#include "tests/game/effects/effect_fixture.h"

namespace {

using effects_test::Brightness;
using effects_test::EffectTest;

// An interval of 1e9 ms is more than eleven days, so no flake falls due during a test. With an
// initial time of zero the sky stays empty but for the flakes a test adds.
constexpr float kNever = 1.0e9f;

class SnowfallTest : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    ShowLevel(5);
  }

  // The level is shown anew after the restart. The tests read nothing from an earlier snowfall
  // once they have called this.
  void Restart() {
    RestartWithoutPointSprites();
    ShowLevel(5);
  }

  KSnowfall* AddSnowfall(float interval, double initialTime = 10000.0) {
    KSnowfallInitData record(0, effects_test::kLevel, 4, 0x7FFFFFFF, true, true);
    record.initialTime = initialTime;
    record.flakeInterval = interval;
    return Create<KSnowfall>(KEffectSnowfall, &record);
  }

  // A flake of fixed size falling straight down, in layer pixels.
  static void AddFlake(KSnowfall* snowfall, float x, float y, float speed) {
    // The angle of pi / 2 points straight down because y grows downwards. The flake is handed over
    // to the snowfall's list, and nothing here deletes it.
    auto* flake = new KSnowflake{x, y, 3.0f, speed, static_cast<float>(std::numbers::pi / 2.0), 192, nullptr};
    // In an empty list the flake becomes the first as well as the last.
    if (snowfall->lastFlake != nullptr) {
      snowfall->lastFlake->next = flake;
    } else {
      snowfall->firstFlake = flake;
    }
    snowfall->lastFlake = flake;
    // The count has to keep step with the links, since the tests compare it with what was drawn.
    snowfall->flakeCount += 1;
  }

  static void AddRowOfFlakes(KSnowfall* snowfall, double top, float speed) {
    // The flakes stand at x = 20 to 600, 20 pixels apart, so that flakes of size 3 do not overlap,
    // and 100 pixels below the top of the view, clear of its margin.
    for (int k = 0; k < 30; ++k) AddFlake(snowfall, 20.0f + 20.0f * k, static_cast<float>(top + 100.0), speed);
  }
};

// At most 10000 / 5 = 2000 flakes are made, fewer remain because some have already fallen out of
// the margins, and the rest is drawn in batches of up to 1000 points.
TEST_F(SnowfallTest, TheFirstDrawFillsTheSkyWithTheInitialTimesFlakes) {
  KSnowfall* snowfall = AddSnowfall(5.0f);
  d3d_engine_test::DeviceRecording recording(Objects());
  FrameAt(0);
  int drawn = 0;
  int draws = 0;
  for (const auto& call : recording.device.calls) {
    if (call.name != "DrawPrimitive") continue;
    EXPECT_EQ(call.first, static_cast<DWORD>(D3DPT_POINTLIST));
    EXPECT_LE(call.value, 1000u);
    drawn += static_cast<int>(call.value);
    ++draws;
  }
  EXPECT_GE(snowfall->flakeCount, 1000);
  EXPECT_LE(snowfall->flakeCount, 2000);
  // For a point list the primitive count is the number of points, so the sum shows that no flake
  // is left out or drawn twice.
  EXPECT_EQ(drawn, snowfall->flakeCount);
  EXPECT_GE(draws, 2);
  // 10000 is a multiple of 5, so no time is left over.
  EXPECT_EQ(snowfall->timeStore, 0.0);
}

// A short initial time, so that no flake has fallen out of the margins yet.
TEST_F(SnowfallTest, TheFirstDrawMakesOneFlakePerIntervalOfTheInitialTime) {
  KSnowfall* snowfall = AddSnowfall(5.0f, 400.0);
  FrameAt(0);
  // 400 / 5 = 80. Without point sprites the interval doubles to 10, which gives 40 below.
  EXPECT_EQ(snowfall->flakeCount, 80);
  Restart();
  KSnowfall* quads = AddSnowfall(5.0f, 400.0);
  FrameAt(0);
  EXPECT_EQ(quads->flakeCount, 40);
}

TEST_F(SnowfallTest, WithoutPointSpritesTheIntervalDoublesToGiveAThousand) {
  Restart();
  KSnowfall* snowfall = AddSnowfall(5.0f);
  EXPECT_FALSE(snowfall->pointSprites);
  EXPECT_EQ(snowfall->interval, 10.0f);
  EXPECT_EQ(snowfall->batchSize, 250);
  d3d_engine_test::DeviceRecording recording(Objects());
  FrameAt(0);
  int quads = 0;
  for (const auto& call : recording.device.calls) {
    if (call.name != "DrawPrimitive") continue;
    EXPECT_EQ(call.first, static_cast<DWORD>(D3DPT_TRIANGLESTRIP));
    // Two triangles of a strip make one quad, so here each flake has a draw call of its own.
    EXPECT_EQ(call.value, 2u);
    // The start vertex moves in steps of four and stays below 250 * 4 = 1000, the vertices of one
    // batch.
    EXPECT_EQ(call.second % 4, 0u);
    EXPECT_LT(call.second, 1000u);
    ++quads;
  }
  EXPECT_EQ(quads, snowfall->flakeCount);
  EXPECT_LE(snowfall->flakeCount, 1000);
  EXPECT_GT(snowfall->flakeCount, 500);
}

TEST_F(SnowfallTest, AFlakePastTheRightMarginIsDroppedOneOnItStays) {
  KSnowfall* snowfall = AddSnowfall(kNever, 0.0);
  FrameAt(0);
  const double top = LayerAt(4)->GetPixelViewReal().top;
  // The limit is the screen's 640 pixels plus 64, and it is itself still inside. With a speed of
  // zero the flakes keep their exact x until the check.
  AddFlake(snowfall, 704.5f, static_cast<float>(top + 100.0), 0.0f);
  AddFlake(snowfall, 704.0f, static_cast<float>(top + 100.0), 0.0f);
  FrameAt(20);
  ASSERT_EQ(snowfall->flakeCount, 1);
  EXPECT_EQ(snowfall->firstFlake->x, 704.0f);
  // The dropped flake was the head of the list, so the first link must move on while the last one
  // stays valid.
  EXPECT_EQ(snowfall->lastFlake, snowfall->firstFlake);
}

TEST_F(SnowfallTest, AnIntervalThatIsNotPositiveIsRefused) {
  KSnowfallInitData record(0, effects_test::kLevel, 4, 0x7FFFFFFF, true, true);
  record.initialTime = 10000.0;
  // Not-a-number is neither above nor below zero, so a plain test for zero or less would let it
  // through.
  for (float interval : {0.0f, -5.0f, std::nanf("")}) {
    record.flakeInterval = interval;
    EXPECT_EQ(CreationError(KEffectSnowfall, &record), "Invalid Snowfall Flake Interval") << interval;
  }
}

// A gap of a million milliseconds would call for 200000 flakes at one per 5 ms. The stored time is
// capped, so at most 2000 are added, as many as the initial time gives, and less than one interval
// is left over.
TEST_F(SnowfallTest, ALongStallRefillsTheSkyAsTheFirstFrameDoes) {
  KSnowfall* snowfall = AddSnowfall(5.0f);
  FrameAt(0);
  const int first = snowfall->flakeCount;
  FrameAt(1000000);
  EXPECT_LE(snowfall->flakeCount, first + 2000);
  EXPECT_LT(snowfall->timeStore, 5.0);
}

// Returns the mean row of the pixels with a brightness of at least 30 and writes their number to
// lit. A frame with none gives 0 instead of a division by zero.
double MeanLitY(const platform::d3d::Pixels& frame, int* lit) {
  double sum = 0.0;
  *lit = 0;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      if (Brightness(frame.At(x, y)) < 30) continue;
      sum += y;
      ++*lit;
    }
  }
  return *lit > 0 ? sum / *lit : 0.0;
}

TEST_F(SnowfallTest, FlakesFallBySpeedTimesTime) {
  KSnowfall* snowfall = AddSnowfall(kNever, 0.0);
  FrameAt(0);
  // The flakes are added after the first frame and measured from time 20, so only the 200 ms up to
  // 220 count: 0.1 * 200 = 20 pixels.
  AddRowOfFlakes(snowfall, LayerAt(4)->GetPixelViewReal().top, 0.1f);
  int lit = 0;
  const double before = MeanLitY(FrameAt(20), &lit);
  // More lit pixels than flakes, so the mean does not rest on a few stray ones.
  ASSERT_GT(lit, 30);
  const platform::d3d::Pixels later = FrameAt(220);
  KeepPicture("snowfall_points", later);
  EXPECT_NEAR(MeanLitY(later, &lit) - before, 20.0, 1.0);
}

TEST_F(SnowfallTest, QuadsDrawFlakesOfAboutTheSizeAndCountOfSprites) {
  KSnowfall* sprites = AddSnowfall(kNever, 0.0);
  FrameAt(0);
  // With a speed of zero both runs show the flakes in the same rows, which lets the means be
  // compared directly.
  AddRowOfFlakes(sprites, LayerAt(4)->GetPixelViewReal().top, 0.0f);
  int spriteLit = 0;
  const double spriteY = MeanLitY(FrameAt(20), &spriteLit);
  Restart();
  KSnowfall* quads = AddSnowfall(kNever, 0.0);
  FrameAt(0);
  AddRowOfFlakes(quads, LayerAt(4)->GetPixelViewReal().top, 0.0f);
  int quadLit = 0;
  const platform::d3d::Pixels frame = FrameAt(20);
  KeepPicture("snowfall_quads", frame);
  EXPECT_NEAR(MeanLitY(frame, &quadLit), spriteY, 1.0);
  ASSERT_GT(spriteLit, 30);
  // The two paths rasterise a flake differently, so the lit areas need only agree to within 35
  // percent.
  EXPECT_NEAR(static_cast<double>(quadLit) / spriteLit, 1.0, 0.35);
}

}  // namespace
