// The critter on a 640 x 480 level with a floor on row 14: what startles it,
// its flight, the flight of one sent in at once, and its hops with the probe
// that finds where it can land, the numbers worked out by hand from the
// step rules. Hops start from idle actions drawn at random: the tests pick a
// seed whose first action is a hop of three, found on an open floor.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <ostream>
#include <string>

#include "game/play/Critter.h"
#include "game/play/GameRandom.h"
#include "tests/game/play/enemy_fixture.h"
#include "tests/support/case_names.h"

namespace {

using play_test::EnemyTest;

// On the floor: the marker cell's centre on row 13 plus the spawn's drop.
constexpr float kGroundY = 432.0f + 15.999f;
constexpr int kFlightSequence = 5;

class CritterTest : public EnemyTest {
 protected:
  // A critter faces left unless flipped. Position and origin are set to the same point, so it
  // starts at its origin.
  Critter* NewCritter(float x, float y = kGroundY, bool flyAtOnce = false, bool flipped = false) {
    auto* critter = Add(new Critter(0, kLevelId, flyAtOnce));
    critter->SetPosition(x, y);
    critter->SetOrigin(x, y);
    if (flipped) critter->ToggleHorzFlip();
    return critter;
  }
  // A seed under which a critter's first idle action is a hop of three.
  unsigned HopOfThreeSeed() {
    // Each try makes a fresh critter, steps it once and reads the hops its first action left. Call
    // this before putting tiles in the way, since the search relies on the floor around x 320
    // being open, and seed again afterwards because the tries use up draws.
    for (unsigned seed = 1; seed < 500; ++seed) {
      GameSrand(seed);
      Critter* critter = NewCritter(320.0f);
      StepEnemies();
      const int hops = critter->GetHopsLeft();
      // The critter is removed before the next seed, so that a leftover one cannot take draws
      // ahead of the new one. Its hops were read beforehand for that reason.
      Game.EnemyList->Clear();
      if (hops == 3) return seed;
    }
    // The test is marked as failed, but the caller still gets a usable seed and runs on to its own
    // checks.
    ADD_FAILURE() << "no seed starts a hop of three";
    return 1;
  }
};

struct StartleCase {
  std::string name;
  float heroDx;
  float heroDy;  // hero y - critter y
  bool flapping;
  bool startled;
};

void PrintTo(const StartleCase& c, std::ostream* os) { *os << c.name; }

class Startle : public CritterTest, public testing::WithParamInterface<StartleCase> {};

TEST_P(Startle, ByAHeroNearAndNotFlapping) {
  const StartleCase& c = GetParam();
  TheHero().SetPosition(320.0f + c.heroDx, kGroundY + c.heroDy);
  // Animation sequence 1 is what counts as flapping here; sequence 0 is a hero that can startle.
  TheHero().UseAnimSequence(0, c.flapping ? 1 : 0);
  Critter* critter = NewCritter(320.0f);
  StepEnemies();
  EXPECT_EQ(critter->IsRunning(), c.startled);
  // The flight animation must agree with the running state in both directions: shown when
  // startled, and not shown otherwise.
  EXPECT_EQ(critter->GetAnimSequence(0) == kFlightSequence, c.startled);
}

// The pairs straddle the limits, which are exclusive: 319 above startles and 320 does not, 223 to
// a side does and 224 does not. The side cases keep the hero 100 above, well inside the vertical
// limit, so only the horizontal distance decides.
INSTANTIATE_TEST_SUITE_P(
    Critter, Startle,
    testing::Values(StartleCase{"hero 319 above", 0.0f, -319.0f, false, true},
                    StartleCase{"hero 320 above", 0.0f, -320.0f, false, false},
                    StartleCase{"hero 223 right", 223.0f, -100.0f, false, true},
                    StartleCase{"hero 224 right", 224.0f, -100.0f, false, false},
                    StartleCase{"hero 223 left", -223.0f, -100.0f, false, true},
                    StartleCase{"hero 224 left", -224.0f, -100.0f, false, false},
                    StartleCase{"hero 31 below, within any nearness", 0.0f, 31.0f, false, true},
                    StartleCase{"hero 96 below, beyond any nearness", 0.0f, 96.0f, false, false},
                    StartleCase{"hero level and flapping", 0.0f, 0.0f, true, false},
                    StartleCase{"hero 100 above and flapping", 0.0f, -100.0f, true, false}),
    test_support::ByPrintedCase());

TEST_F(CritterTest, AStartledCritterFliesOffTheWayItFacesAndIsRemovedOffScreen) {
  TheHero().SetPosition(320.0f, kGroundY - 100.0f);
  TheHero().UseAnimSequence(0, 0);
  Critter* left = NewCritter(320.0f);
  Critter* right = NewCritter(320.0f, kGroundY, false, true);
  StepEnemies();
  // The first step moves at the starting speed of 0.1, which is 2 pixels in 20 ms, and the speed
  // then stands 0.003 higher. That is why x is 318 or 322 while the speed already reads 0.103.
  EXPECT_NEAR(left->GetHorizontalSpeed(), -0.1 - 0.003, 1e-9);
  EXPECT_NEAR(right->GetHorizontalSpeed(), 0.1 + 0.003, 1e-9);
  EXPECT_NEAR(left->GetX(), 318.0f, 1e-4);
  EXPECT_NEAR(right->GetX(), 322.0f, 1e-4);
  EXPECT_EQ(left->GetY(), kGroundY) << "no lift in the first step";
  float y = left->GetY();
  float fastestClimb = 0.0f;
  for (int step = 0; step < 200 && Listed(left); ++step) {
    StepEnemies();
    // The step may have removed the critter, so its membership in the list is checked again before
    // its position is read.
    if (!Listed(left)) break;
    EXPECT_LT(left->GetY(), y);
    fastestClimb = std::max(fastestClimb, y - left->GetY());
    y = left->GetY();
  }
  EXPECT_FALSE(Listed(left)) << "gone past x -60";
  EXPECT_FALSE(Listed(right)) << "gone past x 700";
  // The climb is capped at 0.3 pixels per ms, 6 pixels in a step of 20 ms; the small extra allows
  // for rounding.
  EXPECT_LE(fastestClimb, 0.3f * 20 + 1e-4f);
}

TEST_F(CritterTest, ACritterSentInClimbsOnlyOverTheScreenAndFliesOn) {
  TheHero().SetPosition(320.0f, 300.0f);
  Critter* fromRight = NewCritter(700.0f, 300.0f, true);
  Critter* fromLeft = NewCritter(-60.0f, 300.0f, true, true);
  StepEnemies();
  EXPECT_TRUE(fromRight->IsRunning());
  EXPECT_EQ(fromRight->GetAnimSequence(0), kFlightSequence);
  // The speed lies between 0.075 and 1.5 times that, 0.1125, so the test checks a range and not
  // one value.
  EXPECT_LE(fromRight->GetHorizontalSpeed(), -0.075);
  EXPECT_GT(fromRight->GetHorizontalSpeed(), -0.075 * 1.5);
  EXPECT_GE(fromLeft->GetHorizontalSpeed(), 0.075);
  float highestClimb = 0.0f;
  for (int step = 0; step < 300; ++step) {
    const float rightY = fromRight->GetY();
    const float leftY = fromLeft->GetY();
    StepEnemies();
    ASSERT_TRUE(Listed(fromRight) && Listed(fromLeft)) << "never removed by the bounds";
    // The climb is judged by the x reached in the same step: coming from the right, the critter
    // keeps its height until x is 640 or less and rises in every step from then on.
    EXPECT_EQ(fromRight->GetY() < rightY, fromRight->GetX() <= 640.0f) << "step " << step;
    EXPECT_EQ(fromLeft->GetY() < leftY, fromLeft->GetX() >= 0.0f) << "step " << step;
    highestClimb = std::max(highestClimb, rightY - fromRight->GetY());
  }
  EXPECT_NEAR(highestClimb, 0.5f * 20, 1e-3) << "climbing at up to 0.5 px per ms";
}

TEST_F(CritterTest, AHopOfThreeFliesThreeTimesAndPausesBetween) {
  const unsigned seed = HopOfThreeSeed();
  SCOPED_TRACE(seed);
  // Finding the seed took draws, so the generator is set back for this critter to repeat the
  // action found.
  GameSrand(seed);
  Critter* critter = NewCritter(320.0f);
  StepEnemies();
  ASSERT_EQ(critter->GetHopsLeft(), 3);
  EXPECT_EQ(critter->GetX(), 320.0f) << "the probe leaves it where it was";
  // The idle timer is parked at its largest value while hops remain, so it cannot run out and
  // start another idle action in the middle of them.
  EXPECT_EQ(critter->GetIdleTimer(), INT_MAX);
  int landings = 0;
  int airSteps = 0;
  for (int step = 0; step < 200 && critter->GetHopsLeft() > 0; ++step) {
    const float x = critter->GetX();
    StepEnemies();
    airSteps += critter->GetX() != x;
    // A landing is a step that still moves the critter sideways and ends exactly at ground height.
    // The pauses also have it on the ground, but with x unchanged, so they are not counted.
    landings += critter->GetY() == kGroundY && critter->GetX() != x;
    EXPECT_LE(critter->GetY(), kGroundY);
  }
  EXPECT_EQ(landings, 3);
  // 9 steps up and 10 down at 0.075 px per ms.
  EXPECT_EQ(airSteps, 3 * 19);
  // Each hop lasts 19 steps of 1.5 pixels, 28.5 in all, so three hops end at 320 - 85.5 = 234.5.
  EXPECT_NEAR(critter->GetX(), 320.0f - 3 * 19 * 1.5f, 1e-3);
  EXPECT_GE(critter->GetIdleTimer(), 500 - 20);
  EXPECT_LT(critter->GetIdleTimer(), 1500);
}

// The probe tries a hop of n as one move of n x 333 ms at the hop speed.
TEST_F(CritterTest, TheProbeTakesTheMostHopsThatLandClear) {
  const unsigned seed = HopOfThreeSeed();
  SCOPED_TRACE(seed);
  // The box reaches 8 pixels ahead of x, to 312. Three hops are probed as 3 * 333 * 0.075 = 74.9
  // pixels, which brings its edge to 237, inside the tile that ends at 256. Two hops are 49.95
  // pixels and stop at 262, clear of it.
  Put(7, 13, kFullTile);  // x 224 to 255
  GameSrand(seed);
  Critter* critter = NewCritter(320.0f);
  StepEnemies();
  EXPECT_EQ(critter->GetHopsLeft(), 2) << "three would reach the tile";
  EXPECT_FALSE(critter->GetHorzFlip());
  EXPECT_LT(critter->GetHorizontalSpeed(), 0.0);
}

TEST_F(CritterTest, BlockedAheadTheProbeTurnsTheCritterRound) {
  const unsigned seed = HopOfThreeSeed();
  SCOPED_TRACE(seed);
  // The box's left edge is at 328 - 8 = 320, where the tile ends, so even a single hop to the left
  // is blocked.
  Put(9, 13, kFullTile);  // x 288 to 319, right against it
  GameSrand(seed);
  Critter* critter = NewCritter(328.0f);
  StepEnemies();
  EXPECT_EQ(critter->GetHopsLeft(), 3);
  EXPECT_TRUE(critter->GetHorzFlip());
  EXPECT_GT(critter->GetHorizontalSpeed(), 0.0);
  EXPECT_EQ(critter->GetCollisionBox().left, -2.0) << "the turn mirrors its box";
  StepEnemies(20);
  EXPECT_GT(critter->GetX(), 328.0f);
}

TEST_F(CritterTest, WithNoPlaceEitherWayItStaysFacingAsBeforeAndIdlesAgain) {
  const unsigned seed = HopOfThreeSeed();
  SCOPED_TRACE(seed);
  Put(9, 13, kFullTile);
  // This leaves a gap from x 320 to 351. Turned to the right, the box would reach 336, and one hop
  // of about 25 pixels would carry it to 361, into this tile.
  Put(11, 13, kFullTile);  // x 352 to 383
  GameSrand(seed);
  Critter* critter = NewCritter(328.0f);
  StepEnemies();
  EXPECT_EQ(critter->GetHopsLeft(), 0);
  EXPECT_FALSE(critter->GetHorzFlip());
  EXPECT_EQ(critter->GetCollisionBox().left, -8.0);
  EXPECT_EQ(critter->GetAnimSequence(0), 0);
  EXPECT_EQ(critter->GetIdleTimer(), 0) << "a new idle action at the next step";
  bool idled = false;
  // The next draws may pick a hop again, which fails in the same way, so several steps are
  // allowed. Meanwhile neither the position nor the facing may change.
  for (int step = 0; step < 10 && !idled; ++step) {
    StepEnemies();
    EXPECT_EQ(critter->GetX(), 328.0f);
    EXPECT_FALSE(critter->GetHorzFlip());
    const int sequence = critter->GetAnimSequence(0);
    // Sequences 1 to 3 are the idle actions other than a hop, and their timer starts at 1000 ms or
    // more; up to one step of 20 ms may already have run off it.
    idled = sequence >= 1 && sequence <= 3 && critter->GetIdleTimer() >= 1000 - 20;
  }
  EXPECT_TRUE(idled) << "another action than a hop follows soon";
}

}  // namespace
