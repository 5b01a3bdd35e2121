// The gunner, its laser shots, the dropper and what it drops, stepped as the
// frame driver steps the enemy list, the numbers worked out by hand from the
// motion rules, on a 640 x 480 level with a floor on row 14.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/KGSpriteInstances.h"
#include "game/play/DropperEnemy.h"
#include "game/play/FallingEnemy.h"
#include "game/play/GameRandom.h"
#include "game/play/GunnerEnemy.h"
#include "game/play/LaserShot.h"
#include "tests/game/play/enemy_fixture.h"
#include "tests/support/case_names.h"

namespace {

using play_test::EnemyTest;

constexpr float kPi = std::numbers::pi_v<float>;

// The sway of a swaying kind along its axis over 30 s.
struct SwayTrace {
  // One entry for each step, measured from the starting point along the axis the kind sways on.
  std::vector<float> offsets;
  float topSpeed = 0.0f;  // pixels per ms, either way
  float crossDrift = 0.0f;  // the largest move on the other axis
};

struct SwayCase {
  std::string name;
  bool gunner;
  bool reversed;
  float limit;
};

void PrintTo(const SwayCase& c, std::ostream* os) { *os << c.name; }

class Sway : public EnemyTest, public testing::WithParamInterface<SwayCase> {
 protected:
  SwayingEnemy* Make(const SwayCase& c) {
    // Both arms are cast to the common base because the conditional operator needs a single type
    // for its result.
    SwayingEnemy* enemy = c.gunner ? static_cast<SwayingEnemy*>(new GunnerEnemy(kLevelId))
                                   : static_cast<SwayingEnemy*>(new DropperEnemy(kLevelId));
    enemy->SetPosition(320.0f, 240.0f);
    enemy->SetOrigin(320.0f, 240.0f);
    enemy->SetDirection(c.reversed ? -1 : 1);
    return Add(enemy);
  }
};

TEST_P(Sway, SwingsBeyondFortyEachWayAtUpToItsLimit) {
  const SwayCase& c = GetParam();
  // The hero is kept far below and to the left: more than a screen under a dropper, so nothing is
  // dropped, and on the side a gunner's gun already faces, so it has no cause to turn.
  TheHero().SetPosition(100.0f, 2000.0f);
  SwayingEnemy* enemy = Make(c);
  SwayTrace trace;
  float before = 0.0f;
  for (int step = 0; step < 1500; ++step) {
    StepEnemies();
    const float along = c.gunner ? enemy->GetY() - 240.0f : enemy->GetX() - 320.0f;
    const float across = c.gunner ? enemy->GetX() - 320.0f : enemy->GetY() - 240.0f;
    // The distance covered in a step is divided by its 20 ms. At the gunner's limit of 0.175 that
    // is 3.5 pixels per step, at the dropper's 0.1 it is 2.
    trace.topSpeed = std::max(trace.topSpeed, std::fabs(along - before) / 20.0f);
    trace.crossDrift = std::max(trace.crossDrift, std::fabs(across));
    trace.offsets.push_back(along);
    before = along;
  }
  EXPECT_NEAR(trace.topSpeed, c.limit, 1e-5);
  EXPECT_EQ(trace.crossDrift, 0.0f);
  // By the sixth step the enemy has clearly left its start, and the sign of its offset shows which
  // way it set out.
  EXPECT_EQ(trace.offsets[5] > 0.0f, !c.reversed) << "a reversed sway starts the other way";
  int turns = 0;
  // The first and last samples are left out, since a turn is recognised by comparing a sample with
  // both of its neighbours.
  for (std::size_t i = 1; i + 1 < trace.offsets.size(); ++i) {
    const float o = trace.offsets[i];
    // The comparison is strict on one side only, so a turn that shows as two equal samples is
    // counted once and not missed.
    const bool peak = o > trace.offsets[i - 1] && o >= trace.offsets[i + 1];
    const bool trough = o < trace.offsets[i - 1] && o <= trace.offsets[i + 1];
    if (peak) {
      EXPECT_GT(o, 40.0f) << "step " << i;
    }
    if (trough) {
      EXPECT_LT(o, -40.0f) << "step " << i;
    }
    turns += peak || trough;
  }
  // Without a minimum number of turns, an enemy that drifted one way for good would pass the
  // checks on peaks and troughs without meeting one.
  EXPECT_GE(turns, 6) << "it keeps swinging";
}

INSTANTIATE_TEST_SUITE_P(Enemies, Sway,
                         testing::Values(SwayCase{"gunner up and down", true, false, 0.175f},
                                         SwayCase{"gunner reversed", true, true, 0.175f},
                                         SwayCase{"dropper side to side", false, false, 0.1f},
                                         SwayCase{"dropper reversed", false, true, 0.1f}),
                         test_support::ByPrintedCase());

class GunnerTest : public EnemyTest {
 protected:
  GunnerEnemy* NewGunner() {
    auto* gunner = Add(new GunnerEnemy(kLevelId));
    gunner->SetPosition(320.0f, 200.0f);
    gunner->SetOrigin(320.0f, 200.0f);
    return gunner;
  }
  static float GunAngle(GunnerEnemy* gunner) { return gunner->GetItemInstance(GunnerEnemy::kGunItem)->GetAngle(true); }
  // Steps until the first shot appears; the number of steps taken.
  int StepsToFirstShot(int limit) {
    // Steps are counted from 1, so the result is the number of the step in which the shot
    // appeared, or -1 if none came within the limit.
    for (int step = 1; step <= limit; ++step) {
      StepEnemies();
      if (!All<LaserShot>().empty()) return step;
    }
    return -1;
  }
};

TEST_F(GunnerTest, AHeroOnTheSideTheGunFacesNeverMakesItTurn) {
  TheHero().SetPosition(100.0f, 200.0f);
  GunnerEnemy* gunner = NewGunner();
  // 300 steps are 6000 ms, long enough to include the first burst at 5000 ms, so the gun is shown
  // not to turn before, during or after it.
  for (int step = 0; step < 300; ++step) {
    StepEnemies();
    ASSERT_EQ(gunner->GetTurning(), 0) << "step " << step;
  }
  EXPECT_EQ(GunAngle(gunner), 0.0f);
  ASSERT_FALSE(All<LaserShot>().empty()) << "it fired after 5000 ms";
  EXPECT_LT(All<LaserShot>()[0]->GetX(), gunner->GetX()) << "to the left, where the gun points";
}

TEST_F(GunnerTest, AHeroCrossingMakesItTurnAtPoint36DegreesPerMsAndHoldsTheBurst) {
  TheHero().SetPosition(100.0f, 200.0f);
  GunnerEnemy* gunner = NewGunner();
  // 245 steps are 4900 ms. The hero crosses 100 ms before the burst, so the burst falls due in the
  // middle of the half turn.
  StepEnemies(245);
  TheHero().SetPosition(540.0f, 200.0f);
  StepEnemies();
  EXPECT_EQ(gunner->GetTurning(), 1);
  // A step turns the gun by 0.36 * 20 = 7.2 degrees, and the angle counts down from 360. After 11
  // steps it has turned 79.2 degrees and reads 280.8.
  EXPECT_NEAR(GunAngle(gunner), 360.0f - 7.2f, 1e-3);
  StepEnemies(10);
  EXPECT_NEAR(GunAngle(gunner), 360.0f - 79.2f, 1e-3);
  EXPECT_EQ(gunner->GetBurstTimer(), 0) << "due at 5000 ms, held during the turn";
  EXPECT_TRUE(All<LaserShot>().empty());
  const int steps = StepsToFirstShot(20);
  // 11 of the 25 steps of the half turn are done, which leaves 14.
  EXPECT_EQ(steps, 14) << "the half turn takes 500 ms, 25 steps; the burst starts as it ends";
  EXPECT_EQ(gunner->GetTurning(), 0);
  EXPECT_NEAR(GunAngle(gunner), 180.0f, 1e-3);
  // The timer is set to 5000 in the step that ends the turn, and the 20 ms of that step are
  // already taken off.
  EXPECT_EQ(gunner->GetBurstTimer(), 4980) << "the next burst 5000 ms after the one held";
  ASSERT_FALSE(All<LaserShot>().empty());
  EXPECT_GT(All<LaserShot>()[0]->GetX(), gunner->GetX()) << "towards the hero now";
}

TEST_F(GunnerTest, ABurstsShotsAreDueFiftyMsApartFromFiftyMsBeforeItBegan) {
  TheHero().SetPosition(100.0f, 200.0f);
  GunnerEnemy* gunner = NewGunner();
  // 249 steps are 4980 ms, one step short of the burst.
  StepEnemies(249);
  EXPECT_TRUE(All<LaserShot>().empty());
  StepEnemies();
  KGSpriteItemInstance* gun = gunner->GetItemInstance(GunnerEnemy::kGunItem);
  // The gun still points left, so the muzzle lies 25 pixels to the left of the gun item. It is
  // read in the step the burst begins, because the gunner goes on moving afterwards.
  const float muzzleX = gun->GetX(false) - 25.0f;
  const float muzzleY = gun->GetY(false);
  std::vector<LaserShot*> shots = All<LaserShot>();
  ASSERT_EQ(shots.size(), 2u) << "the shots due at -50 and 0 ms";
  EXPECT_EQ(gunner->GetShotsLeft(), 4);
  EXPECT_LT(shots[0]->GetX(), muzzleX - 1.0f) << "50 ms on its way";
  EXPECT_NEAR(shots[1]->GetX(), muzzleX, 1e-3);
  // 10 steps are 200 ms, which brings the remaining shots, due at 50, 100, 150 and 200 ms, and so
  // completes the six.
  StepEnemies(10);
  shots = All<LaserShot>();
  ASSERT_EQ(shots.size(), 6u);
  EXPECT_EQ(gunner->GetShotsLeft(), 0);
  // Shot i is due at 50 i - 50 ms and has flown since: 250 ms for the first.
  const float firstDistance = muzzleX - shots[0]->GetX();
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const int due = -50 + 50 * i;
    // Distances are compared with that of the first shot, so the check is on the spacing. Shot 0
    // has flown for 250 ms, shot 3, due at 100 ms, for 100, which is 100/250 of the distance, and
    // shot 5 has only just left the muzzle.
    EXPECT_NEAR(muzzleX - shots[i]->GetX(), firstDistance * (200 - due) / 250, 1e-3);
    EXPECT_NEAR(shots[i]->GetY(), muzzleY, 1e-3) << "from where the muzzle was";
  }
  // The six shots are fired within the 200 ms of these ten steps, too close together for a second
  // sound.
  EXPECT_EQ(audio_.Started(LaserShot::kShotSound), 1) << "one sound for a burst within 250 ms";
}

// A gunner without a gun item only sways: nothing turns, nothing fires.
TEST_F(GunnerTest, WithoutItsGunItemAGunnerOnlySways) {
  // The template is cut down to its first item before the gunner is made, so that the new gunner
  // comes without a gun.
  KeepFirstItems(GunnerEnemy::kObjectTemplate, 1);
  TheHero().SetPosition(540.0f, 200.0f);
  GunnerEnemy* gunner = NewGunner();
  ASSERT_EQ(gunner->GetItemInstance(GunnerEnemy::kGunItem), nullptr);
  // 400 steps are 8000 ms, past the time of a first burst, and the hero stands on the side that
  // would make an armed gunner turn.
  StepEnemies(400);
  EXPECT_EQ(gunner->GetTurning(), 0);
  EXPECT_TRUE(All<LaserShot>().empty());
  EXPECT_NE(gunner->GetY(), 200.0f);
  EXPECT_NE(gunner->GetSpriteY(), 200.0f) << "its sprite sways with it";
}

class LaserTest : public EnemyTest {
 protected:
  // The shot is only placed and aimed here. Launch is left to the tests that need it, since it
  // moves the shot at once and can play the sound.
  LaserShot* Shot(float x, float y, float heading) {
    auto* shot = Add(new LaserShot(kLevelId));
    shot->SetPosition(x, y);
    shot->SetHeading(heading);
    return shot;
  }
};

// Diagonal flights: the collider carries them exactly as far as asked.
TEST_F(LaserTest, AShotHittingATileInItsLaunchStepIsGoneAtItsNextUpdate) {
  Put(10, 5, kFullTile);  // x 320 to 351, y 160 to 191
  TheHero().SetPosition(100.0f, 176.0f);
  LaserShot* blocked = Shot(310.0f, 170.0f, kPi / 4);
  // This one starts below the tile's lower edge at 192 and heads further down, so the tile cannot
  // stop it.
  LaserShot* free = Shot(310.0f, 240.0f, kPi / 4);
  blocked->Launch(&TheHero(), 50);
  free->Launch(&TheHero(), 50);
  EXPECT_LT(blocked->GetX(), 320.0f) << "stopped at the tile";
  // Launching with 50 ms flies the shot 50 * 0.25 = 12.5 pixels at once. The next step adds 20 *
  // 0.25 = 5, which makes 17.5.
  EXPECT_NEAR(std::hypot(free->GetX() - 310.0f, free->GetY() - 240.0f), 12.5, 1e-3);
  StepEnemies();
  // A hit during Launch does not take the shot off the list; that happens in the following step,
  // so the shot can still be read in between.
  EXPECT_FALSE(Listed(blocked));
  ASSERT_TRUE(Listed(free));
  EXPECT_NEAR(std::hypot(free->GetX() - 310.0f, free->GetY() - 240.0f), 17.5, 1e-3);
}

TEST_F(LaserTest, AShotFliesAlongItsHeadingAtPoint25PixelsPerMs) {
  LaserShot* shot = Shot(320.0f, 240.0f, 3 * kPi / 4);
  StepEnemies(4);
  // 4 steps are 80 ms and 20 pixels. The heading 3 pi / 4 points left and down, because y grows
  // downwards, and splits the distance into about 14.14 on each axis.
  EXPECT_NEAR(shot->GetX(), 320.0f - 20.0f / std::sqrt(2.0f), 1e-3);
  EXPECT_NEAR(shot->GetY(), 240.0f + 20.0f / std::sqrt(2.0f), 1e-3);
  EXPECT_TRUE(shot->IsHarmful());
}

struct SoundCase {
  std::string name;
  float heroAbove;  // hero y = shot y - this
  std::uint32_t sinceLastSound;
  bool heard;
};

void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }

class LaserSound : public LaserTest, public testing::WithParamInterface<SoundCase> {};

TEST_P(LaserSound, PlaysNearTheHeroAndAtMostEvery250Ms) {
  const SoundCase& c = GetParam();
  const std::uint32_t now = engine_.GetTickCount();
  TheHero().SetPosition(320.0f, 200.0f);
  // Launching with 0 ms plays the sound without moving the shot. It also makes this moment the
  // time of the last sound, from which the gap of the case is measured.
  Shot(320.0f, 200.0f, 0.0f)->Launch(&TheHero(), 0);
  ASSERT_EQ(audio_.Started(LaserShot::kShotSound), 1) << "the first shot of the case is heard";
  // The clock is set and not stepped, so that a gap of 249 ms, which is no multiple of the 20 ms
  // step, can be tried.
  engine_.SetTime(now + c.sinceLastSound);
  TheHero().SetPosition(320.0f, 240.0f - c.heroAbove);
  Shot(320.0f, 240.0f, 0.0f)->Launch(&TheHero(), 0);
  EXPECT_EQ(audio_.Started(LaserShot::kShotSound), c.heard ? 2 : 1);
}

// Each case strains one limit and leaves the other slack: the timing cases have no height
// difference, and the distance cases wait 1000 ms. A gap of 250 ms is enough, while a distance of
// 300 is already too far.
INSTANTIATE_TEST_SUITE_P(Enemies, LaserSound,
                         testing::Values(SoundCase{"level with the hero after 250 ms", 0.0f, 250, true},
                                         SoundCase{"after 249 ms", 0.0f, 249, false},
                                         SoundCase{"299 below the hero", 299.0f, 1000, true},
                                         SoundCase{"300 below the hero", 300.0f, 1000, false},
                                         SoundCase{"299 above the hero", -299.0f, 1000, true},
                                         SoundCase{"300 above the hero", -300.0f, 1000, false}),
                         test_support::ByPrintedCase());

class DropperTest : public EnemyTest {
 protected:
  DropperEnemy* NewDropper() {
    auto* dropper = Add(new DropperEnemy(kLevelId));
    dropper->SetPosition(320.0f, 100.0f);
    dropper->SetOrigin(320.0f, 100.0f);
    return dropper;
  }
};

TEST_F(DropperTest, NothingDropsWhileTheHeroIsAScreenBelowAndDropsAsItComesNear) {
  TheHero().SetPosition(320.0f, 580.0f);
  DropperEnemy* dropper = NewDropper();
  // 400 steps are 8000 ms, twice the interval between drops, so a drop is long overdue and only
  // the hero's distance holds it back.
  StepEnemies(400);
  EXPECT_TRUE(All<FallingEnemy>().empty()) << "hero y - 480 = dropper y";
  // One pixel nearer is enough: 579 - 480 = 99 is above the dropper's y of 100, while 580 gave
  // exactly 100 and did not count as near.
  TheHero().SetPosition(320.0f, 579.0f);
  StepEnemies();
  EXPECT_EQ(dropper->GetAnimSequence(0), 1) << "the drop starts at once";
  // The step that started the drop counts as its first 20 ms. With 18 more it stands at 380 ms,
  // and the next one completes the 400.
  StepEnemies(18);
  EXPECT_TRUE(All<FallingEnemy>().empty());
  StepEnemies();
  ASSERT_EQ(All<FallingEnemy>().size(), 1u) << "400 ms after the drop started";
  FallingEnemy* falling = All<FallingEnemy>()[0];
  EXPECT_FLOAT_EQ(falling->GetX(), dropper->GetX() + 25.0f);
  EXPECT_FLOAT_EQ(falling->GetY(), dropper->GetY() + 8.0f);
  EXPECT_TRUE(falling->IsHarmful());
}

TEST_F(DropperTest, ANearHeroGetsADropEveryFourSeconds) {
  TheHero().SetPosition(320.0f, 300.0f);
  DropperEnemy* dropper = NewDropper();
  std::vector<int> dropSteps;
  for (int step = 1; step <= 700; ++step) {
    StepEnemies();
    for (FallingEnemy* falling : All<FallingEnemy>()) {
      // An enemy stands at exactly this offset from the dropper only in the step it was dropped,
      // as it has moved on by the next, so each drop is recorded once.
      if (falling->GetX() == dropper->GetX() + 25.0f && falling->GetY() == dropper->GetY() + 8.0f) {
        dropSteps.push_back(step);
      }
    }
  }
  // The first drop begins at step 200, after 4000 ms, and its 20 steps include that one, which
  // gives 219. The later ones follow 200 steps apart.
  EXPECT_EQ(dropSteps, (std::vector<int>{219, 419, 619})) << "4000 ms apart, each 400 ms after its drop began";
}

class FallingTest : public EnemyTest {
 protected:
  FallingEnemy* NewFalling(float x, float y) {
    auto* falling = Add(new FallingEnemy(kLevelId));
    falling->SetPosition(x, y);
    return falling;
  }
};

TEST_F(FallingTest, InOpenAirItBendsDownAndSpeedsUpToItsCaps) {
  TheHero().SetPosition(320.0f, 100.0f);
  FallingEnemy* falling = NewFalling(100.0f, 20.0f);
  StepEnemies(5);
  // The heading starts at pi / 4, right and down, and turns by pi / 200 per step, reaching pi / 2
  // after 50 steps. The speed starts at 0.15 and gains 0.002 per step, so it is 0.16 after 5 steps
  // and at its cap of 0.2 after 25.
  EXPECT_NEAR(falling->GetHeading(), kPi / 4 + kPi / 40, 1e-5);
  EXPECT_NEAR(falling->GetSpeed(), 0.16f, 1e-6);
  // 65 steps in all are more than either cap needs. At no more than 4 pixels a step, the fall from
  // y 20 ends at 280 or above, well clear of the floor at 448.
  StepEnemies(60);
  EXPECT_EQ(falling->GetState(), 0);
  EXPECT_FLOAT_EQ(falling->GetHeading(), kPi / 2);
  EXPECT_FLOAT_EQ(falling->GetSpeed(), 0.2f);
  const float x = falling->GetX();
  StepEnemies();
  EXPECT_NEAR(falling->GetX(), x, 1e-4) << "straight down";
}

TEST_F(FallingTest, ATileHitTurnsItEitherWayByTheDraw) {
  bool seen[2] = {false, false};
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    SCOPED_TRACE(seed);
    GameSrand(seed);
    const bool expectLeft = GameRand() % 100 < 50;
    // The draw was taken only to learn the expected side, so the seed is set again and the fall
    // makes the same draw itself.
    GameSrand(seed);
    FallingEnemy* falling = NewFalling(320.0f, 400.0f);
    StepEnemies(30);
    ASSERT_EQ(falling->GetState(), -1) << "hit the floor";
    EXPECT_FALSE(falling->IsHarmful());
    const float x = falling->GetX();
    StepEnemies();
    EXPECT_EQ(falling->GetX() < x, expectLeft);
    seen[expectLeft] = true;
    // The tumbling enemy is removed before the next seed, so that it takes no part in the
    // following round.
    Game.EnemyList->Clear();
  }
  EXPECT_TRUE(seen[0] && seen[1]) << "the seeds cover both sides";
}

struct HeroHitCase {
  std::string name;
  float heroX;
  bool awayLeft;
  // Headings are not wrapped at a full turn, so pi / 2 and 5 pi / 2 both point straight down; they
  // tell apart which way round the tumble turned.
  float finalHeading;
};

void PrintTo(const HeroHitCase& c, std::ostream* os) { *os << c.name; }

class HeroHit : public FallingTest, public testing::WithParamInterface<HeroHitCase> {};

TEST_P(HeroHit, TumblesAwayFromTheHeroAndEndsPointingDown) {
  const HeroHitCase& c = GetParam();
  TheHero().SetPosition(c.heroX, 100.0f);
  FallingEnemy* falling = NewFalling(320.0f, 100.0f);
  StepEnemies();
  // The hit is only noted here and takes effect in the next step, which is when the enemy stops
  // being harmful and is thrown.
  falling->OnHeroHit(&TheHero());
  EXPECT_TRUE(falling->IsHarmful()) << "until its next step";
  const float x = falling->GetX();
  const float y = falling->GetY();
  StepEnemies();
  EXPECT_FALSE(falling->IsHarmful());
  EXPECT_EQ(falling->GetX() < x, c.awayLeft);
  EXPECT_LT(falling->GetY(), y) << "thrown up first";
  EXPECT_EQ(falling->GetSpeed(), 0.35f);
  StepEnemies(70);
  EXPECT_FLOAT_EQ(falling->GetHeading(), c.finalHeading);
  // At 0.35 pixels per ms a step covers 7 pixels, so 100 steps pointing down are 700 pixels, more
  // than the height of the level.
  StepEnemies(100);
  EXPECT_FALSE(Listed(falling)) << "gone once off the screen";
}

INSTANTIATE_TEST_SUITE_P(Enemies, HeroHit,
                         testing::Values(HeroHitCase{"hero on the right", 400.0f, true, kPi / 2},
                                         HeroHitCase{"hero on the left", 200.0f, false, 5 * kPi / 2}),
                         test_support::ByPrintedCase());

TEST_F(FallingTest, ItsTrailGrowsOutOfItInHalfASecond) {
  FallingEnemy* falling = NewFalling(100.0f, 20.0f);
  KGSpriteItemInstance* trail = falling->GetItemInstance(1);
  EXPECT_FALSE(trail->GetVisibility());
  // The distance of the trail from the enemy, without a sign, so it cannot show on which side the
  // trail lies.
  auto reach = [trail] { return std::hypot(trail->GetX(true), trail->GetY(true)); };
  StepEnemies();
  EXPECT_TRUE(trail->GetVisibility());
  // The trail slides evenly from 12 pixels on one side to 12 on the other, 24 pixels in 500 ms.
  // After 20 ms it is 12 - 0.96 = 11.04 away, still on the first side. After 260 ms it has just
  // passed the middle and is 0.48 away on the other, so the terms of the next formula are swapped.
  EXPECT_NEAR(reach(), 12.0 - 24.0 * 20 / 500, 1e-4);
  StepEnemies(12);
  EXPECT_NEAR(reach(), 24.0 * 260 / 500 - 12.0, 1e-4);
  // This makes 26 steps, 520 ms, just beyond the half second, so the trail has to stop at 12 and
  // not slide on.
  StepEnemies(13);
  EXPECT_NEAR(reach(), 12.0, 1e-4);
}

TEST_F(FallingTest, WithoutItsTrailItemItFallsAllTheSame) {
  // The template is cut before the enemy is made, as its items come from it. Item 1, the trail, is
  // then missing and the steps have to do without it.
  KeepFirstItems(FallingEnemy::kObjectTemplate, 1);
  FallingEnemy* falling = NewFalling(100.0f, 20.0f);
  ASSERT_EQ(falling->GetItemInstance(1), nullptr);
  StepEnemies(10);
  EXPECT_GT(falling->GetY(), 40.0f);
  EXPECT_EQ(falling->GetSpriteY(), falling->GetY());
  EXPECT_NEAR(falling->GetSpeed(), 0.17f, 1e-6);
}

}  // namespace
