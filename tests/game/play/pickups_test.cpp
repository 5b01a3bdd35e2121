// The static creature's random start, the bone's bob about a fixed contact
// point, and the effect sprites' speeds, motions, lives and fades by
// template, all worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>

#include "engine/core/KGSpriteInstances.h"
#include "game/play/BonePickup.h"
#include "game/play/EffectSprite.h"
#include "game/play/Enemy.h"
#include "game/play/GameRandom.h"
#include "tests/game/play/actor_fixture.h"
#include "tests/support/case_names.h"

namespace {

using play_test::TestActor;

// Adds alpha reading to the shared actor fixture; the parameterised suites below derive from this
// class, so they get it too.
class PickupsTest : public play_test::ActorTest {
 protected:
  // Item 0 must exist: the result is dereferenced unchecked, so this suits only templates whose
  // sprite has items, unlike the uncatalogued ids used in the motion cases.
  int Alpha(Actor& actor) { return actor.GetItemInstance(0)->GetAlpha(); }
};

TEST_F(PickupsTest, AStaticEnemyStartsARandomSequenceAtARandomTime) {
  for (unsigned seed : {1u, 2u, 3u, 77u}) {
    SCOPED_TRACE(seed);
    GameSrand(seed);
    // These two draws mirror the constructor's: sequence first (0 or 1), then time offset (0 to
    // 399). Seeding again below makes the constructor draw the same two numbers, so an extra or
    // reordered draw in it fails here.
    const int sequence = GameRand() % 2;
    const int offset = GameRand() % 400;
    GameSrand(seed);
    StaticEnemy enemy(kLevelId);
    EXPECT_EQ(enemy.GetAnimSequence(0), sequence);
    EXPECT_TRUE(enemy.IsAnimRunning(0));
    EXPECT_EQ(enemy.GetItemInstance(0)->GetCurrentAnimInstance()->GetCurrentTimeOffset(), offset);
    EXPECT_TRUE(enemy.IsHarmful());
    EXPECT_EQ(enemy.GetCollisionBox().right, 10.0);
    EXPECT_TRUE(enemy.Update(nullptr, 20));
  }
}

TEST_F(PickupsTest, ABoneBobsSixteenPixelsEveryNineHundredMilliseconds) {
  BonePickup bone(kLevelId);
  bone.SetPosition(320.0f, 100.0f);
  bone.SetOrigin(320.0f, 100.0f);
  // The range is 92 to 108, 16 pixels centred on the origin's 100. Both quarter points lie at 104
  // rather than 100, so neither a linear bob nor a plain cosine would pass.
  const float expected[] = {104.0f, 92.0f, 104.0f, 108.0f};  // at 225, 450, 675, 900 ms
  for (float y : expected) {
    // Nine steps of 25 ms make the 225 ms between two expected values; the bone's time runs on
    // from one value to the next.
    for (int step = 0; step < 9; ++step) bone.Update(25);
    EXPECT_FLOAT_EQ(bone.GetSpriteY(), y);
  }
  // Only the sprite bobs; the actor's own position must not drift with it.
  EXPECT_EQ(bone.GetY(), 100.0f);
}

TEST_F(PickupsTest, ABonesContactPointStaysAtItsOriginWhileItBobs) {
  BonePickup bone(kLevelId);
  bone.SetPosition(320.0f, 100.0f);
  bone.SetOrigin(320.0f, 100.0f);
  bone.UpdateSweptBox();
  TestActor near(0, kLevelId);
  TestActor below(0, kLevelId);
  // The two actors bracket the contact limit: 25 pixels below the bone's origin touches, 26 does
  // not. At 450 ms the sprite is 8 pixels above the origin, so a contact point tied to the sprite
  // would lose the near actor.
  near.Place(320.0f, 125.0f);
  below.Place(320.0f, 126.0f);
  for (int ms : {0, 450}) {
    SCOPED_TRACE(ms);
    bone.Update(ms);
    EXPECT_TRUE(near.TestContact(&bone));
    EXPECT_FALSE(below.TestContact(&bone));
  }
}

// For templates outside 700 to 1299 the test takes the speed as 0, so dy alone, in pixels, gives
// the expected movement.
struct MotionCase {
  std::string name;
  int templateId;
  int updates;
  double dx;
  double dy;
};

void PrintTo(const MotionCase& c, std::ostream* os) { *os << c.name; }

// The fixture is already a test class, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class EffectMotion : public PickupsTest, public ::testing::WithParamInterface<MotionCase> {};

// From (100, 200) heading down-right at 45 degrees, updated every 20 ms.
TEST_P(EffectMotion, MovesByItsTemplatesRule) {
  const MotionCase& c = GetParam();
  GameSrand(5);
  const int r = GameRand();
  // One draw feeds both random speeds: scatter runs from 0.5 to 0.797 and spread from 0.128 to
  // 0.1919 pixels per ms. The seed is set again before the sprite is built so that its first draw
  // equals r.
  const double scatter = 0.3 * (r % 100) / 100 + 0.5;
  const double spread = (r % 640) / 10000.0 + 0.128;
  const double speedOf[] = {0.096, 0.16, 0.224, scatter * 0.192, scatter * 0.36, scatter * 0.448, spread};
  auto speed = [&](int id) {
    // The limits must be tested in ascending order, since each test relies on the ones before it
    // having failed: 1005 passes the first three and stops at 1010, giving scatter * 0.192.
    if (id < 710) return speedOf[0];
    if (id < 720) return speedOf[1];
    if (id < 800) return speedOf[2];
    if (id < 1010) return speedOf[3];
    if (id < 1020) return speedOf[4];
    if (id < 1100) return speedOf[5];
    return speedOf[6];
  };
  GameSrand(5);
  EffectSprite sprite(c.templateId, kLevelId);
  sprite.SetPosition(100.0f, 200.0f);
  sprite.SetOrigin(100.0f, 200.0f);
  sprite.SetHeading(static_cast<float>(std::numbers::pi / 4));
  for (int i = 0; i < c.updates; ++i) ASSERT_TRUE(sprite.Update(nullptr, 20));
  // The square root of 0.5 is both sine and cosine of 45 degrees, so one value serves both axes.
  // Template 711 after three updates: 60 * 0.16 * 0.7071 = 6.79 pixels right and as many down.
  const double along = c.templateId >= 700 && c.templateId < 1300 ? speed(c.templateId) * std::sqrt(0.5) : 0.0;
  EXPECT_NEAR(sprite.GetX() - 100.0, c.dx * along, 1e-3);
  EXPECT_NEAR(sprite.GetY() - 200.0, c.dy + c.dx * along, 1e-3);
  // A sprite without items has no primary item, so only its actor position can be checked.
  if (sprite.GetSpriteInstance()->GetPrimaryItem() != nullptr) {
    EXPECT_NEAR(sprite.GetSpriteY(), sprite.GetY(), 1e-4) << "the sprite follows";
  }
}

// Ids 705, 715, 1005 and 1015 are not in the catalogue: their sprites have
// no items, their motion is still the rule's. dx is the distance travelled in units of the speed times cos 45 degrees,
// dy the fall (or rise) on top of it.
INSTANTIATE_TEST_SUITE_P(
    Templates, EffectMotion,
    ::testing::Values(MotionCase{"rising glint", 600, 3, 0.0, -3 * 0.64},
                      MotionCase{"sinking glint", 610, 3, 0.0, 3 * 0.64},
                      MotionCase{"slow spark per step", 700, 3, 60.0, 0.0},
                      MotionCase{"unlisted 705 as 702", 705, 3, 60.0, 0.0},
                      MotionCase{"middle spark", 711, 3, 60.0, 0.0},
                      MotionCase{"unlisted 715 as 712", 715, 3, 60.0, 0.0},
                      MotionCase{"fast spark", 721, 3, 60.0, 0.0},
                      MotionCase{"thrown crumb by age before the step", 1001, 3, 40.0, 0.000375 * 1600},
                      MotionCase{"unlisted 1005 as 1003", 1005, 3, 40.0, 0.000375 * 1600},
                      MotionCase{"thrown chip", 1012, 3, 40.0, 0.000375 * 1600},
                      MotionCase{"unlisted 1015 as 1013", 1015, 3, 40.0, 0.000375 * 1600},
                      MotionCase{"thrown splinter", 1021, 3, 40.0, 0.000375 * 1600},
                      MotionCase{"drifting flake", 1200, 3, 40.0, 0.000175 * 1600},
                      MotionCase{"highlight stays", 1300, 3, 0.0, 0.0}),
    test_support::ByPrintedCase());

// The probe is a count of updates, not an age: the first update works at age 0, so update n sees
// (n - 1) * 20 ms.
struct LifeCase {
  std::string name;
  int templateId;
  int liveUpdates;  // updates answering true, every 20 ms
  int probeUpdates;
  int alphaAtProbe;
};

void PrintTo(const LifeCase& c, std::ostream* os) { *os << c.name; }

class EffectLife : public PickupsTest, public ::testing::WithParamInterface<LifeCase> {};

TEST_P(EffectLife, FadesByItsTemplateAndEndsAfterItsLife) {
  const LifeCase& c = GetParam();
  EffectSprite sprite(c.templateId, kLevelId);
  sprite.SetPosition(100.0f, 200.0f);
  sprite.SetOrigin(100.0f, 200.0f);
  int live = 0;
  // The cap ends the loop if a sprite never expires; the count below then fails instead of the
  // test hanging.
  while (live < 1000 && sprite.Update(nullptr, 20)) {
    ++live;
    if (live == c.probeUpdates) {
      EXPECT_EQ(Alpha(sprite), c.alphaAtProbe);
    }
  }
  EXPECT_EQ(live, c.liveUpdates);
}

// Update 26 works at age 500: the cosine gives 255 * cos(45 degrees) = 180, the linear fade 255 -
// 127 = 128. For 1300, update 13 is at 240 ms: 255 - 240 * 255 / 500 = 133. An age equal to the
// life still answers true, hence 51 updates for 1000 ms.
INSTANTIATE_TEST_SUITE_P(
    Templates, EffectLife,
    ::testing::Values(LifeCase{"spark cosine fade at 500 ms", 700, 51, 26, 180},
                      LifeCase{"crumb cosine fade at 500 ms", 1000, 51, 26, 180},
                      LifeCase{"flake linear fade at 500 ms", 1200, 51, 26, 128},
                      LifeCase{"highlight linear fade at 240 ms ends at 520", 1300, 26, 13, 133}),
    test_support::ByPrintedCase());

TEST_F(PickupsTest, AGlintFadesOnlyAfterItsFirstSequenceEnds) {
  EffectSprite glint(600, kLevelId);
  glint.SetPosition(100.0f, 200.0f);
  // This is 3000 ms, longer than the 2000 ms fade, so a glint that aged during its first sequence
  // would have ended here.
  for (int i = 0; i < 150; ++i) ASSERT_TRUE(glint.Update(nullptr, 20)) << "while the first sequence plays";
  EXPECT_EQ(Alpha(glint), 255);
  EXPECT_NEAR(glint.GetY(), 200.0 - 150 * 0.64, 1e-2);

  // Stopping the sequence stands for its natural end; the next update must notice it, start
  // sequence 1 and count the age from there.
  glint.StopAnimSequence(0);
  ASSERT_TRUE(glint.Update(nullptr, 20));
  EXPECT_EQ(glint.GetAnimSequence(0), 1);
  EXPECT_EQ(Alpha(glint), 255) << "the fade starts from age 0";
  // 49 more steps bring the age to 980, so the angle is 44.1 degrees and the alpha 183 after
  // truncation.
  for (int i = 0; i < 49; ++i) ASSERT_TRUE(glint.Update(nullptr, 20));
  EXPECT_EQ(Alpha(glint), static_cast<int>(255 * std::cos(980.0 / 2000 * std::numbers::pi / 2)));
  int live = 0;
  while (glint.Update(nullptr, 20)) ++live;
  EXPECT_EQ(live, 50) << "ages 1000 to 1980 live, 2000 ends";
}

TEST_F(PickupsTest, AgeZeroGivesAFadingSpriteFullAlphaAndLifeAgain) {
  EffectSprite highlight(1300, kLevelId);
  highlight.SetPosition(100.0f, 200.0f);
  for (int i = 0; i < 21; ++i) ASSERT_TRUE(highlight.Update(nullptr, 20));
  // Update 21 works at age 400: 400 * 255 / 500 = 204, leaving 51.
  EXPECT_EQ(Alpha(highlight), 255 - 400 * 255 / 500);
  highlight.SetAge(0.0);
  ASSERT_TRUE(highlight.Update(nullptr, 20));
  EXPECT_EQ(Alpha(highlight), 255);
  // Counting starts at 1 because the update just after the age was reset belongs to the new life,
  // which must again be 26 updates long.
  int live = 1;
  while (highlight.Update(nullptr, 20)) ++live;
  EXPECT_EQ(live, 26);
}

}  // namespace
