// Light beams: the reset draws, the brightness ramp, the cycle's end, the
// radial directions, the time scale, a failed lock, and the beams' pixels:
// additive, inside their triangles, moving with the camera as specified.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <ostream>
#include <vector>

#include "game/effects/EffectInitData.h"
#include "game/effects/LightBeams.h"
#include "game/play/GameRandom.h"
#include "tests/game/effects/effect_fixture.h"
#include "tests/support/case_names.h"

namespace {

using effects_test::Brightness;
using effects_test::EffectTest;

// The grey is the level of one colour channel, before it is repeated over the three.
struct RampCase {
  double time;
  std::uint32_t period;
  std::uint32_t grey;
};
// googletest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of RampCase.
void PrintTo(const RampCase& c, std::ostream* out) { *out << "time " << c.time << " of " << c.period; }

class BeamRamp : public ::testing::TestWithParam<RampCase> {};

// The brightness climbs to the peak over the first 500 ms, holds, and falls over the last 500 ms
// of the period. With a peak of 100, time 250 gives 100 * 250 / 500 = 50, and time 700 of 1000
// gives 100 * (1000 - 700) / 500 = 60.
TEST_P(BeamRamp, RisesOverHalfASecondShinesThenFalls) {
  const KLightBeam beam{0.5f, 0.01f, 0.5f, GetParam().period, GetParam().time, 100};
  // The multiplication copies the grey into the three colour bytes and leaves the top byte zero:
  // 50 is 0x32, which gives 0x323232.
  EXPECT_EQ(BeamDiffuse(beam), GetParam().grey * 0x010101u);
}

// A period of 1000 has no plateau, since the rise meets the fall at 500. The period of 1500 holds
// the peak from 500 to 1000, which is why 750 still gives 100. The level is cut, not rounded: 499
// gives 99.8 and so 99, and 999 gives 0.2 and so 0. Zero and negative times are dark.
INSTANTIATE_TEST_SUITE_P(Times, BeamRamp,
                         ::testing::Values(RampCase{-5.0, 1000, 0}, RampCase{0.0, 1000, 0}, RampCase{250.0, 1000, 50},
                                           RampCase{499.0, 1000, 99}, RampCase{500.0, 1000, 100},
                                           RampCase{700.0, 1000, 60}, RampCase{999.0, 1000, 0},
                                           RampCase{1250.0, 1500, 50}, RampCase{750.0, 1500, 100}),
                         test_support::ByPrintedCase());

class LightBeamsTest : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    ShowLevel(2, 40, 60, {1});
  }

  KLightBeams* AddBeams(int count, double scale = 1.0) {
    KLightBeamsInitData record(0, effects_test::kLevel, 0, 0x7FFFFFFF, true, true);
    record.beamCount = count;
    record.timeScale = scale;
    return Create<KLightBeams>(KEffectLightBeams, &record);
  }

  // The beams follow the camera of layer 1, the same layer whose camera position the radial pixel
  // test subtracts from the centre.
  KLayerLightBeams* AddRadialBeams(int count, int x, int y) {
    KLayerLightBeamsInitData record(0, effects_test::kLevel, 0, 0x7FFFFFFF, true, true);
    record.beamCount = count;
    record.centreX = x;
    record.centreY = y;
    record.cameraLayerId = 1;
    return Create<KLayerLightBeams>(KEffectLayerLightBeams, &record);
  }

  // Time 600 of 1400 lies on the plateau, which runs from 500 to 900, so the beams show their full
  // peak. It also leaves room for the steps the tests take: even 100 ms at double speed ends at
  // 800, before the fall begins.
  static void Shining(KLightBeam* beams, int count) {
    for (int k = 0; k < count; ++k) {
      beams[k].time = 600.0;
      beams[k].period = 1400;
      beams[k].peak = 120;
    }
  }
};

// The generator is seeded twice with the same number: the first run records the six draws, the
// second is consumed by the new beam. This holds only while nothing else draws a number between
// the second seeding and the beam's reset, and while the reset keeps the order of its draws.
TEST_F(LightBeamsTest, ANewBeamDrawsItsSixNumbersInOrder) {
  GameSrand(21);
  const int r[6] = {GameRand(), GameRand(), GameRand(), GameRand(), GameRand(), GameRand()};
  GameSrand(21);
  const KLightBeam& beam = AddBeams(1)->beams[0];
  // The test repeats the reset's float arithmetic step by step, so exact equality can be asked
  // for.
  EXPECT_EQ(beam.place, static_cast<float>(r[0] % 1001) * 0.001f);
  EXPECT_EQ(beam.width, static_cast<float>(r[1] % 90) * 0.0001f + 0.001f);
  EXPECT_EQ(beam.length, static_cast<float>(r[2] % 50) * 0.01f + 0.5f);
  EXPECT_EQ(beam.period, static_cast<std::uint32_t>(r[3] % 500 + 1000));
  // The time starts at or below zero, so a new beam waits up to 1999 ms in the dark before it
  // begins to rise.
  EXPECT_EQ(beam.time, -(r[4] % 2000));
  EXPECT_EQ(beam.peak, r[5] % 95 + 32);
}

// Three hundred beams sample the limits that follow from the remainders, for instance 32 to 126
// for the peak.
TEST_F(LightBeamsTest, NewBeamsStayInTheirRanges) {
  const KLightBeams* top = AddBeams(300);
  for (int k = 0; k < 300; ++k) {
    const KLightBeam& beam = top->beams[k];
    ASSERT_TRUE(beam.place >= 0.0f && beam.place <= 1.0f);
    // The largest width is 89 * 0.0001 + 0.001 = 0.0099. The bound lies a little above the next
    // step to leave room for float rounding, as does the one for the length.
    ASSERT_TRUE(beam.width >= 0.001f && beam.width < 0.0100001f);
    ASSERT_TRUE(beam.length >= 0.5f && beam.length < 0.9900001f);
    ASSERT_TRUE(beam.period >= 1000 && beam.period < 1500);
    ASSERT_TRUE(beam.time <= 0.0 && beam.time > -2000.0);
    ASSERT_TRUE(beam.peak >= 32 && beam.peak < 127);
  }
  // Radial beams use other ranges: widths and lengths are in pixels instead of fractions of the
  // screen, and the wait is under a second.
  const KLayerLightBeams* radial = AddRadialBeams(300, 100, 100);
  for (int k = 0; k < 300; ++k) {
    const KLightBeam& beam = radial->beams[k];
    ASSERT_TRUE(beam.width >= 20.0f && beam.width < 24.0f);
    ASSERT_TRUE(beam.length >= 180.0f && beam.length < 280.0f);
    ASSERT_TRUE(beam.time <= 0.0 && beam.time > -1000.0);
  }
}

// The directions are spaced evenly around the circle, beam k of four at k * pi / 2. They must
// survive a reset, which draws the other values again, or the beams would bunch up with time.
TEST_F(LightBeamsTest, FourRadialBeamsPointAtTheQuartersAndKeepTheirDirections) {
  KLayerLightBeams* radial = AddRadialBeams(4, 320, 240);
  const float quarters[4] = {0.0f, static_cast<float>(std::numbers::pi / 2), static_cast<float>(std::numbers::pi),
                             static_cast<float>(3 * std::numbers::pi / 2)};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(radial->beams[k].place, quarters[k]);
    // One millisecond before the end, so that the 20 ms between the two frames carries each beam
    // over its period and forces a reset.
    radial->beams[k].time = radial->beams[k].period - 1.0;
  }
  FrameAt(0);
  FrameAt(20);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(radial->beams[k].place, quarters[k]);
    // A time at or below zero proves that the reset took place; without this check the unchanged
    // direction would prove nothing.
    EXPECT_LE(radial->beams[k].time, 0.0) << k;
  }
}

TEST_F(LightBeamsTest, ABeamAtTheEndOfItsCycleIsReplacedAndDark) {
  KLightBeams* beams = AddBeams(1);
  FrameAt(0);
  // The beam has 10 ms left and the next frame comes 40 ms later, so it passes its end within one
  // step.
  beams->beams[0].time = beams->beams[0].period - 10.0;
  FrameAt(40);
  // The replacement starts with a new wait instead of carrying on from the 30 ms of overshoot.
  EXPECT_LE(beams->beams[0].time, 0.0);
  EXPECT_EQ(BeamDiffuse(beams->beams[0]), 0u);
}

// Over the same 100 ms the beam from the top gains 100 * 2.0, from 600 to 800, and the radial one
// gains 100, from 600 to 700.
TEST_F(LightBeamsTest, TheTimeScaleSpeedsOnlyTheBeamsFromTheTop) {
  KLightBeams* fast = AddBeams(1, 2.0);
  KLayerLightBeams* radial = AddRadialBeams(1, 0, 0);
  // This frame sets the time from which the next step is measured. The beams' times are
  // overwritten after it, so that the frame at 100 advances them by exactly 100 ms.
  FrameAt(0);
  Shining(fast->beams, 1);
  Shining(radial->beams, 1);
  FrameAt(100);
  EXPECT_DOUBLE_EQ(fast->beams[0].time, 800.0);
  EXPECT_DOUBLE_EQ(radial->beams[0].time, 700.0);
}

// Drawn outside a frame, so that the beams' lock is the next one.
TEST_F(LightBeamsTest, AFailedLockKeepsTheTimes) {
  KLayerLightBeams* beams = AddRadialBeams(3, 0, 0);
  FrameAt(0);
  Shining(beams->beams, 3);
  // These three calls bring the engine to time 100 without drawing. A draw that succeeded would
  // move the beams from 600 to 700.
  Engine()->SetTime(100);
  Engine()->UpdateFrame();
  Engine()->Interpolate(1.0f);
  // The failure is armed last, directly before the draw, so that no earlier lock can use it up.
  platform::d3d::FailNext(platform::d3d::Fault::kLock, D3DERR_INVALIDCALL);
  EXPECT_FALSE(beams->Draw());
  for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(beams->beams[k].time, 600.0);
}

// Additive light can raise a channel or leave it, even where it saturates, but not lower it. The
// shifts cover blue, green and red; alpha is left out. Both pictures must have the same size,
// since one index serves both.
bool NeverDarker(const platform::d3d::Pixels& with, const platform::d3d::Pixels& without) {
  for (std::size_t k = 0; k < with.argb.size(); ++k) {
    for (int shift : {0, 8, 16}) {
      if (((with.argb[k] >> shift) & 0xFF) < ((without.argb[k] >> shift) & 0xFF)) return false;
    }
  }
  return true;
}

// Whether (x, y) lies inside the triangle, with a pixel of slack.
bool InsideTriangle(double x, double y, const double (&corners)[3][2]) {
  // Each entry is the signed distance in pixels from the point to the line through one edge; the
  // sign tells the side.
  double signs[3];
  for (int k = 0; k < 3; ++k) {
    const double* a = corners[k];
    const double* b = corners[(k + 1) % 3];
    // Dividing the cross product by the edge's length turns it into a distance, so that the slack
    // below means pixels whatever the size of the triangle. The corners must be distinct, or the
    // length would be zero.
    const double edge = std::hypot(b[0] - a[0], b[1] - a[1]);
    signs[k] = ((b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0])) / edge;
  }
  // Both signs are accepted because the corners may run either way round.
  const bool allPositive = signs[0] >= -1.5 && signs[1] >= -1.5 && signs[2] >= -1.5;
  const bool allNegative = signs[0] <= 1.5 && signs[1] <= 1.5 && signs[2] <= 1.5;
  return allPositive || allNegative;
}

TEST_F(LightBeamsTest, BeamsFromTheTopOnlyBrightenInsideTheirTriangles) {
  const platform::d3d::Pixels without = FrameAt(0);
  KLightBeams* beams = AddBeams(6);
  // The new beams get a frame first and are set to shine after it. The second frame at 20 then
  // adds no time, and they are drawn at exactly 600.
  FrameAt(20);
  Shining(beams->beams, 6);
  for (int k = 0; k < 6; ++k) {
    // The places run from 0.1 to 0.9, which covers beams leaning to the left and to the right.
    beams->beams[k].place = 0.1f + 0.16f * k;
    beams->beams[k].width = 0.01f;
    beams->beams[k].length = 0.8f;
  }
  const platform::d3d::Pixels with = FrameAt(20);
  KeepPicture("light_beams_top", with);
  EXPECT_TRUE(NeverDarker(with, without));
  int brighter = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (with.At(x, y) == without.At(x, y)) continue;
      ++brighter;
      bool inside = false;
      for (int k = 0; k < 6 && !inside; ++k) {
        const KLightBeam& b = beams->beams[k];
        const double h = b.length * 480.0;
        // The lean grows with the distance from the middle, 40 degrees over the whole width. At
        // place 0.9 it is 0.4 * 40 = 16 degrees, so over a height of 0.8 * 480 = 384 the tip moves
        // about 110 pixels, from 576 to 686, past the right edge.
        const double tip = b.place * 640.0 + std::tan((b.place - 0.5) * 40.0 / 180.0 * std::numbers::pi) * h;
        const double corners[3][2] = {{(b.place - b.width) * 640.0, 0.0}, {(b.place + b.width) * 640.0, 0.0}, {tip, h}};
        // Half a pixel is added to test the pixel's centre.
        inside = InsideTriangle(x + 0.5, y + 0.5, corners);
      }
      ASSERT_TRUE(inside) << x << ", " << y;
    }
  }
  // Without a least count the loop would also pass if no beam were drawn.
  EXPECT_GT(brighter, 1000);
}

TEST_F(LightBeamsTest, NothingShowsWhileEveryTimeIsNegative) {
  const platform::d3d::Pixels without = FrameAt(0);
  KLightBeams* beams = AddBeams(50);
  FrameAt(0);
  // At -500 the next step of 20 ms still leaves each time below zero, whatever wait the reset
  // drew.
  for (int k = 0; k < 50; ++k) beams->beams[k].time = -500.0;
  EXPECT_EQ(FrameAt(20).argb, without.argb);
}

// The camera goes down by 200, from 240 to 440, so the tip should rise by 20 rows, with 2 allowed
// for rasterising.
TEST_F(LightBeamsTest, BeamsFromTheTopRiseByATenthOfTheCameraTravel) {
  KLightBeams* beams = AddBeams(1);
  FrameAt(0);
  Shining(beams->beams, 1);
  beams->beams[0].place = 0.5f;
  beams->beams[0].width = 0.02f;
  beams->beams[0].length = 0.5f;
  MoveCamera(320.0, 240.0);
  // The lowest row the beam brightens, against the same frame with it dark.
  const auto tipRow = [this, beams](std::uint32_t time) {
    // Both pictures are taken at the same time and camera, so the beam is their only difference.
    // The time far below zero keeps it dark through any step, and the second frame adds no time to
    // the 600.
    beams->beams[0].time = -1.0e6;
    const platform::d3d::Pixels dark = FrameAt(time);
    beams->beams[0].time = 600.0;
    const platform::d3d::Pixels lit = FrameAt(time);
    int last = -1;
    for (int y = 0; y < 480; ++y) {
      // Place 0.5 puts the beam at column 320 with no lean, so these 80 columns hold it all.
      for (int x = 280; x < 360; ++x) {
        if (lit.At(x, y) != dark.At(x, y)) last = y;
      }
    }
    return last;
  };
  const int before = tipRow(20);
  MoveCamera(320.0, 440.0);
  const int after = tipRow(40);
  // This also catches the -1 that stands for a beam that was not seen at all.
  ASSERT_GT(before, 100);
  EXPECT_NEAR(before - after, 20, 2);
}

TEST_F(LightBeamsTest, RadialBeamsShineAroundTheCentreLessTheCamera) {
  const platform::d3d::Pixels without = FrameAt(0);
  KLayerLightBeams* radial = AddRadialBeams(8, 500, 400);
  FrameAt(20);
  Shining(radial->beams, 8);
  const platform::d3d::Pixels with = FrameAt(20);
  KeepPicture("light_beams_radial", with);
  EXPECT_TRUE(NeverDarker(with, without));
  const KGPointReal camera = LayerAt(1)->GetCameraPos();
  // The centre is given in layer coordinates; taking off the camera position turns it into screen
  // pixels.
  const double cx = 500.0 - camera.x;
  const double cy = 400.0 - camera.y;
  int brighter = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (with.At(x, y) == without.At(x, y)) continue;
      ++brighter;
      // Radial lengths stay below 280, and two pixels are added as slack.
      ASSERT_LE(std::hypot(x + 0.5 - cx, y + 0.5 - cy), 282.0) << x << ", " << y;
    }
  }
  EXPECT_GT(brighter, 500);
}

}  // namespace
