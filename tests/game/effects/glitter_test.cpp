// Glitter: the start tick, emission timing and limit, the spark formulas,
// the colours, and the sparks' pixels as they fall and leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/effects/EffectInitData.h"
#include "game/effects/Glitter.h"
#include "game/play/GameRandom.h"
#include "tests/game/effects/effect_fixture.h"

namespace {

using effects_test::Brightness;
using effects_test::EffectTest;

// Shows a level so that glitter has a layer to fall in. The sparks form a singly linked list,
// oldest first, described by firstParticle, lastParticle and particleCount; tests that link a
// spark by hand must set all three together.
class GlitterTest : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    ShowLevel(2);
  }

  // The times are milliseconds: the tick at which emission starts, how long it lasts and the gap
  // between two sparks. The limit caps the sparks alive at once.
  KGlitterInitData Record(std::uint32_t start, std::uint32_t duration, std::uint32_t limit, float interval) {
    KGlitterInitData record(0, effects_test::kLevel, 1, 0x7FFFFF9B, false, true);
    record.startTick = start;
    record.emissionDuration = duration;
    record.particleLimit = limit;
    record.emissionInterval = interval;
    return record;
  }

  KGlitterDirect3D* AddGlitter(std::uint32_t start, std::uint32_t duration, std::uint32_t limit, float interval) {
    KGlitterInitData record = Record(start, duration, limit, interval);
    return Create<KGlitterDirect3D>(KEffectGlitter, &record);
  }

  // Lists the sparks in order of birth. The pointers are borrowed from the effect and go stale
  // once a later frame frees a spark.
  static std::vector<const GlitterParticle*> Particles(const KGlitter* glitter) {
    std::vector<const GlitterParticle*> all;
    for (const GlitterParticle* p = glitter->firstParticle; p != nullptr; p = p->next) all.push_back(p);
    return all;
  }
};

// The alpha byte stays 0xFE from end to end and blue stays 0; red falls from 0xEE to 0x1F and
// green from 0xFE to 0x3F.
TEST(GlitterColors, RunFromBrightYellowToDarkOlive) {
  EXPECT_EQ(GlitterColor(0.0), 0xFEEEFE00u);
  EXPECT_EQ(GlitterColor(1.0), 0xFE1F3F00u);
}

TEST(GlitterParticles, StartNearTheEmitterAndDriftAwayFromIt) {
  // A fixed seed makes the 2000 random sparks the same on each run, so a failure can be repeated.
  GameSrand(4);
  for (int k = 0; k < 2000; ++k) {
    GlitterParticle particle;
    particle.Reset(7.0, 300.0f);
    ASSERT_EQ(particle.birthTime, 7.0);
    ASSERT_GE(particle.startX, 284.0f);
    ASSERT_LT(particle.startX, 316.0f);
    // Sparks that start left of the emitter at 300 must drift left, the others right. A reach of 0
    // has no side and is passed over.
    if (particle.sidewaysReach != 0.0f) {
      ASSERT_EQ(particle.sidewaysReach < 0.0f, particle.startX < 300.0f) << k;
    }
    ASSERT_LT(std::abs(particle.sidewaysReach), 63.0f);
    ASSERT_GE(particle.lifetime, 1001.0);
    ASSERT_LE(particle.lifetime, 2000.0);
    // Pixels per millisecond, so a spark falls between 48 and 96 pixels a second.
    ASSERT_GE(particle.fallSpeed, 0.048f);
    ASSERT_LT(particle.fallSpeed, 0.096f);
    ASSERT_LT(particle.phase, 1.0f);
    ASSERT_GE(particle.twinkleRate, 0.0005f);
    ASSERT_LT(particle.twinkleRate, 0.001f);
  }
}

TEST_F(GlitterTest, AnIntervalThatIsNotPositiveIsRefused) {
  // The interval divides elapsed time into sparks, so zero and negative values have no meaning;
  // creation fails instead of leaving the error to the first frame.
  for (float interval : {0.0f, -1.0f}) {
    KGlitterInitData record = Record(0, 5000, 100, interval);
    EXPECT_EQ(CreationError(KEffectGlitter, &record), "Invalid Glitter Emission Interval") << interval;
  }
}

TEST_F(GlitterTest, NothingHappensBeforeTheStartTick) {
  KGlitterDirect3D* glitter = AddGlitter(1000, 5000, 10000, 0.5f);
  FrameAt(500);
  EXPECT_FALSE(glitter->Draw());
  EXPECT_EQ(glitter->particleCount, 0);
}

TEST_F(GlitterTest, ATwentyMillisecondStepMakesFortySparksHalfAMillisecondApart) {
  KGlitterDirect3D* glitter = AddGlitter(1000, 5000, 10000, 0.5f);
  // The first frame at the start tick has no time behind it, so it makes no spark and only sets
  // the point from which the next step is measured.
  FrameAt(1000);
  EXPECT_EQ(glitter->particleCount, 0);
  FrameAt(1020);
  const auto particles = Particles(glitter);
  ASSERT_EQ(particles.size(), 40u);
  EXPECT_EQ(glitter->particleCount, 40);
  // 20 ms at 0.5 ms each make 40 sparks. Their births count from the start tick, not from the
  // engine's zero, and run from 0 to 19.5, so sparks of one frame don't fall as a single row.
  for (std::size_t k = 0; k < particles.size(); ++k) EXPECT_DOUBLE_EQ(particles[k]->birthTime, 0.5 * k) << k;
  EXPECT_EQ(glitter->lastParticle, particles.back());
}

TEST_F(GlitterTest, TheLimitHoldsWhileTheBacklogDrains) {
  KGlitterDirect3D* glitter = AddGlitter(0, 5000, 10, 0.5f);
  FrameAt(0);
  FrameAt(20);
  EXPECT_EQ(glitter->particleCount, 10);
  // The step is worth 40 sparks but only 10 fit. The rest of the backlog is used up all the same,
  // down to less than one interval, so no burst follows when places become free.
  EXPECT_LT(glitter->emissionBacklog, 0.5);
  FrameAt(40);
  EXPECT_EQ(glitter->particleCount, 10);
  EXPECT_LT(glitter->emissionBacklog, 0.5);
}

TEST_F(GlitterTest, ASparkEndsItsLifeAtItsStartPlusItsReach) {
  // A duration of 0 emits nothing, so the spark linked in below stays the only one.
  KGlitterDirect3D* glitter = AddGlitter(0, 0, 10, 0.5f);
  auto* particle = new GlitterParticle;
  particle->startX = 24.0f;
  particle->sidewaysReach = -60.0f;
  particle->lifetime = 1500.0;
  particle->fallSpeed = 0.01f;
  glitter->firstParticle = glitter->lastParticle = particle;
  glitter->particleCount = 1;
  FrameAt(0);
  EXPECT_FLOAT_EQ(particle->x, 24.0f);
  EXPECT_FLOAT_EQ(particle->y, -32.0f);
  FrameAt(2000);
  // At 2000 the spark is past its lifetime of 1500, so the sideways drift has stopped at 24 - 60 =
  // -36. The fall goes on with age: -32 + 2000 x 0.01 = -12.
  EXPECT_FLOAT_EQ(particle->x, -36.0f);
  EXPECT_FLOAT_EQ(particle->y, -12.0f);
}

TEST_F(GlitterTest, SparksAreFreedOnceTheyPassTheViewsBottom) {
  KGlitterDirect3D* glitter = AddGlitter(0, 0, 10, 0.5f);
  auto* particle = new GlitterParticle;
  particle->fallSpeed = 0.1f;
  particle->lifetime = 1500.0;
  glitter->firstParticle = glitter->lastParticle = particle;
  glitter->particleCount = 1;
  FrameAt(0);
  const double bottom = LayerAt(1)->GetPixelViewReal().bottom;
  ASSERT_GT(bottom, 0.0);
  // The spark starts at -32 and falls 0.1 pixels per millisecond. With a bottom of 480, for
  // example, it arrives after 512 / 0.1 = 5120 ms; the frames 10 ms before and 20 ms after lie one
  // pixel short and two pixels beyond.
  const auto edge = static_cast<std::uint32_t>((bottom + 32.0) / 0.1);
  FrameAt(edge - 10);
  EXPECT_EQ(glitter->particleCount, 1);
  FrameAt(edge + 20);
  EXPECT_EQ(glitter->particleCount, 0);
  EXPECT_EQ(glitter->firstParticle, nullptr);
  // Both ends must be cleared with the last spark, or the next one would be appended to freed
  // memory.
  EXPECT_EQ(glitter->lastParticle, nullptr);
}

// Checks red, green and blue separately, with the two colours in either order. For red between
// 0xEE and 0x1F it accepts 29 to 239, which leaves a little room for rounding; the top byte is
// ignored.
bool Between(std::uint32_t pixel, std::uint32_t a, std::uint32_t b) {
  for (int shift : {0, 8, 16}) {
    const int v = static_cast<int>((pixel >> shift) & 0xFF);
    const int lo = static_cast<int>(std::min((a >> shift) & 0xFF, (b >> shift) & 0xFF));
    const int hi = static_cast<int>(std::max((a >> shift) & 0xFF, (b >> shift) & 0xFF));
    if (v < lo - 2 || v > hi + 1) return false;
  }
  return true;
}

// Gives the average row of the lit pixels as a measure of how far the sparks have fallen, or -1,
// which is no row, when the frame is dark.
double MeanLitY(const platform::d3d::Pixels& frame) {
  double sum = 0.0;
  int lit = 0;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      if (Brightness(frame.At(x, y)) == 0) continue;
      sum += y;
      ++lit;
    }
  }
  return lit > 0 ? sum / lit : -1.0;
}

TEST_F(GlitterTest, LitPixelsAreSparksBetweenTheTwoColoursAndFallOverFrames) {
  KGlitterDirect3D* glitter = AddGlitter(0, 1000, 10000, 0.5f);
  FrameAt(0);
  FrameAt(600);
  platform::d3d::Pixels early = FrameAt(620);
  int lit = 0;
  for (int y = 0; y < early.height; ++y) {
    for (int x = 0; x < early.width; ++x) {
      const std::uint32_t pixel = early.At(x, y);
      if (Brightness(pixel) == 0) continue;
      ++lit;
      ASSERT_TRUE(Between(pixel, 0xEEFE00, 0x1F3F00)) << std::hex << pixel;
      bool spark = false;
      for (const GlitterParticle* p = glitter->firstParticle; p != nullptr && !spark; p = p->next) {
        // Pixel centres lie at half coordinates. The test goes from lit pixels to sparks only, so
        // a spark that is dark or out of view does no harm.
        spark = std::abs(p->x - (x + 0.5f)) <= 1.0f && std::abs(p->y - (y + 0.5f)) <= 1.0f;
      }
      ASSERT_TRUE(spark) << x << ", " << y;
    }
  }
  EXPECT_GT(lit, 100);
  const double before = MeanLitY(early);
  const platform::d3d::Pixels later = FrameAt(900);
  KeepPicture("glitter", later);
  // Over 280 ms a spark falls 13 to 27 pixels, but emission still runs at 900 and new sparks at
  // the top pull the mean back up, so only 5 are asked for.
  EXPECT_GT(MeanLitY(later), before + 5.0);
}

TEST_F(GlitterTest, AfterEmissionEverySparkLeavesAndTheCountReachesZero) {
  KGlitterDirect3D* glitter = AddGlitter(0, 200, 10000, 0.5f);
  FrameAt(0);
  FrameAt(100);
  FrameAt(199);
  // 199 ms at 0.5 ms each are worth about 398 sparks.
  EXPECT_GT(glitter->particleCount, 300);
  // Steps on by 500 ms until the list is empty. The slowest spark, at 0.048 pixels per
  // millisecond, needs about 10,700 ms for 512 pixels; the bound of 20000 ends the loop if sparks
  // are never freed.
  std::uint32_t time = 199;
  while (glitter->particleCount > 0 && time < 20000) FrameAt(time += 500);
  EXPECT_EQ(glitter->particleCount, 0);
  const platform::d3d::Pixels empty = FrameAt(time + 20);
  EXPECT_TRUE(std::all_of(empty.argb.begin(), empty.argb.end(), [](std::uint32_t p) { return Brightness(p) == 0; }));
}

}  // namespace
