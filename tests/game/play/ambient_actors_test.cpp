// The moving decoration, kind by kind: how long each lives, where it goes,
// and what the bubble emitter throws and sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/KGSpriteInstances.h"
#include "engine/core/KGSprites.h"
#include "game/play/ArcFlyer.h"
#include "game/play/BubbleEmitter.h"
#include "game/play/DriftingSprite.h"
#include "game/play/FadingFlash.h"
#include "game/play/RisingDrifter.h"
#include "game/play/Spark.h"
#include "game/play/Streaker.h"
#include "game/play/SwayingFaller.h"
#include "game/play/Twinkle.h"
#include "tests/game/play/ambient_fixture.h"

namespace {

using play_test::AmbientTest;

// Steps each kind of moving decoration by hand, 20 ms at a time, until its Update answers false,
// which is how an actor asks to be removed. The tests then compare the number of updates, the last
// place and the fading with values worked out from the actor's age and speed; where a start or
// speed varies, they check a range or derive the rest from the first step. Bubbles thrown by an
// emitter are looked up among the ambient actors, so tests that run several emitters clear
// Game.AmbientList between cases.
constexpr unsigned int kBubbleSound = 400;

// Updates every 20 ms until the actor asks to go; the number of the update
// that answered false, 0 when it still lives after `limit`.
int UpdatesUntilRemoved(AmbientActor& actor, int limit) {
  for (int n = 1; n <= limit; ++n) {
    if (!actor.Update(20)) return n;
  }
  // No update has the number 0, so it cannot be mistaken for a count.
  return 0;
}

// Needs an actor with a sprite instance, since item 0 is used unchecked.
std::uint8_t ItemAlpha(const Actor& actor) { return actor.GetItemInstance(0)->GetAlpha(); }

class AmbientActorsTest : public AmbientTest {
 protected:
  void SetUp() override {
    AmbientTest::SetUp();
    // The wrapping test computes its layer height as 60 * 32 from the last argument, so the two
    // have to change together.
    CourseLevel(21, 8, 60);
  }

  // Counts the bubbles present now. It equals the number thrown as long as a test updates the
  // emitter and not the bubbles, which then have no chance to end.
  int BubblesThrown() const { return play_test::CountAmbient<DriftingSprite>(); }
};

TEST_F(AmbientActorsTest, ASparkFadesAndEndsAtItsThirtyNinthUpdate) {
  Spark spark(1400, kCourse, 3);
  spark.SetOrigin(300.0f, 200.0f);
  spark.SetSpeed(0.2f);
  spark.SetHeading(0.0f);
  ASSERT_TRUE(spark.Update(20));
  EXPECT_EQ(ItemAlpha(spark), 255) << "full at age 0";
  // The update above was the first, so 38 more make the 39th; update n sees the age 20 * (n - 1).
  EXPECT_EQ(UpdatesUntilRemoved(spark, 100), 38) << "the 39th update is the first to find the age (760) above 750";
  EXPECT_LT(ItemAlpha(spark), 255);
  // The update that ends the spark still moves it: at age 760 it stands at x 300 + 152 = 452 and y
  // 200 + 144.4 = 344.4.
  EXPECT_NEAR(spark.GetX(), 300.0f + 760 * 0.2f, 0.01f) << "the heading carries it along x";
  EXPECT_NEAR(spark.GetY(), 200.0f + 0.00025f * 760 * 760, 0.01f) << "the pull bends it down";
}

TEST_F(AmbientActorsTest, ABoltSegmentFadesForThreeHundredMilliseconds) {
  FadingFlash flash(1500, kCourse, 7);
  flash.SetPosition(100.0f, 50.0f);
  ASSERT_TRUE(flash.Update(20));
  EXPECT_EQ(ItemAlpha(flash), 255);
  EXPECT_EQ(UpdatesUntilRemoved(flash, 100), 16) << "ages 20 to 300 still show; 320 ends it";
  // The alpha is the one left from age 300, because the ending update does not fade further: 255 *
  // sin(pi / 4) is 180 as an int, leaving 75. A flash thus goes while still faintly visible.
  EXPECT_EQ(ItemAlpha(flash), 255 - static_cast<int>(255 * std::sin(300.0 / 300.0 * 3.14159265358979 / 4)));
  EXPECT_FLOAT_EQ(flash.GetX(), 100.0f) << "it does not move";
}

TEST_F(AmbientActorsTest, AFlashOrStreakerWithoutASpriteEndsAtOnce) {
  // The templates go before the actors are built. A streaker made with 12 depends on 1601 and ends
  // at once, while one made with 7 does not use it and stays.
  engine_.DeleteSpriteObject(1500);
  engine_.DeleteSpriteObject(1601);
  FadingFlash flash(1500, kCourse, 7);
  Streaker streaker(kCourse, 12);
  EXPECT_EQ(flash.GetHeight(), 0);
  EXPECT_FALSE(flash.Update(20));
  EXPECT_FALSE(streaker.Update(20));
  FadingFlash shown(1501, kCourse, 7);
  Streaker near(kCourse, 7);
  EXPECT_TRUE(shown.Update(20)) << "those with a sprite stay";
  EXPECT_TRUE(near.Update(20));
}

TEST_F(AmbientActorsTest, AStreakerCrossesFromTheRightEdgeUntilItIsOffTheLeft) {
  Streaker streaker(kCourse, 7);
  const float halfWidth = engine_.GetSprite(16000)->GetWidth() / 2.0f;
  ASSERT_TRUE(streaker.Update(20));
  // The speed varies from streaker to streaker, so it is read back from the first update, which
  // already moves the sprite 20 ms on from its start at 640 plus half its width.
  const float speed = (640.0f + halfWidth - streaker.GetX()) / 20.0f;
  EXPECT_GE(speed, 1.08f);
  EXPECT_LT(speed, 1.48f);
  EXPECT_GE(streaker.GetY(), 448.0f);
  EXPECT_LT(streaker.GetY(), 864.0f);
  const int updates = 1 + UpdatesUntilRemoved(streaker, 1000);
  EXPECT_LT(streaker.GetX(), -halfWidth);
  // The way to cover is the screen plus a whole sprite width, and the streaker has to be strictly
  // past its end, hence floor plus one. A way of 700 px at 25.6 px per update gives 27.3, so 28
  // updates.
  EXPECT_EQ(updates, static_cast<int>(std::floor((640.0f + 2 * halfWidth) / (speed * 20.0f))) + 1);
}

TEST_F(AmbientActorsTest, AnArcFlyerEntersAtTheLeftAndEndsWhereItsShapeSays) {
  struct Case {
    float speed;
    float shape;
  };
  for (const Case c : {Case{0.032f, 0.97f}, Case{0.063f, 1.0299f}}) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << " shape " << c.shape);
    ArcFlyer flyer(1100, kCourse, 4);
    flyer.Setup(c.speed, c.shape);
    ASSERT_TRUE(flyer.Update(20));
    EXPECT_FLOAT_EQ(flyer.GetX(), -15.0f);
    EXPECT_NEAR(flyer.GetY(), 328.0f, 0.01f);
    float lastX = flyer.GetX();
    // The update that answers false leaves the flyer where it was, so after the loop the position
    // is the last one shown.
    while (flyer.Update(20)) {
      EXPECT_GT(flyer.GetX(), lastX) << "always on to the right";
      lastX = flyer.GetX();
    }
    // The end height depends on the shape and not on the speed: about 823 for 0.97 and 1054 for
    // 1.0299.
    const float end = 328.0f + std::pow(6.7f, c.shape * 3.363f);
    EXPECT_GT(flyer.GetX(), 655.0f - 20 * c.speed) << "its last place is one step before the end";
    EXPECT_LE(flyer.GetX(), 655.0f);
    EXPECT_NEAR(flyer.GetY(), end, 1.0f);
  }
}

TEST_F(AmbientActorsTest, ARisingDrifterSwaysWithinTheMiddleColumnsAndLeavesAboveTheScreen) {
  for (int direction : {1, -1}) {
    SCOPED_TRACE(direction);
    RisingDrifter drifter(kCourse, 2, direction);
    drifter.SetPosition(320.0f, 1900.0f);
    // The view has to be moved before the first update. With its top at 1400 the 480-pixel screen
    // ends at 1880 and the drifter starts 20 below it; with the top at 0 it would be too far below
    // and end at once.
    ShowFrom(1400.0);
    bool leftwards = false;
    bool rightwards = false;
    int updates = 0;
    float lastX = drifter.GetX();
    while (drifter.Update(20) && updates < 100000) {
      ++updates;
      // 192 and 448 are the left edges of columns 6 and 14 at 32 pixels each, the middle eight of
      // twenty.
      ASSERT_GE(drifter.GetLeftBound(), 192.0f);
      ASSERT_LE(drifter.GetRightBound(), 448.0f);
      leftwards = leftwards || drifter.GetX() < lastX;
      rightwards = rightwards || drifter.GetX() > lastX;
      lastX = drifter.GetX();
    }
    EXPECT_TRUE(leftwards && rightwards) << "it sways both ways";
    EXPECT_LT(drifter.GetY() - 1400.0f, -100.0f) << "it leaves once more than 100 px above the view";
    EXPECT_GT(drifter.GetY() - 1400.0f, -110.0f);
  }
}

TEST_F(AmbientActorsTest, ARisingDrifterBelowTheViewByMoreThanOneHundredPixelsEnds) {
  struct Case {
    const char* name;
    float y;
    bool stays;
  };
  // The drifter rises before its row is judged, so 581.28 counts as row 580, exactly 100 below the
  // 480-pixel screen, and stays, while 582.5 counts as row 581 and ends.
  for (const Case& c : {Case{"at the screen's row 580", 581.28f, true}, Case{"at row 581", 582.5f, false},
                        Case{"on screen", 300.0f, true}}) {
    SCOPED_TRACE(c.name);
    RisingDrifter drifter(kCourse, 0, 1);
    drifter.SetPosition(320.0f, c.y);
    EXPECT_EQ(drifter.Update(20), c.stays);
  }
}

TEST_F(AmbientActorsTest, TheEmitterTurnsThroughItsCycle) {
  struct Case {
    int phase;
    float angle;
  };
  // The angle falls from 20 to -60 in the first 500 ms, holds until 2750, climbs back over 1500 ms
  // and holds at 20. At 3500 half the climb is done, -60 + 40 = -20; at 4249 it is 1499/1500 of
  // 80, so 19.9467.
  for (const Case c : {Case{0, 20.0f}, Case{250, -20.0f}, Case{500, -60.0f}, Case{2749, -60.0f}, Case{2750, -60.0f},
                       Case{3500, -20.0f}, Case{4249, 19.9466667f}, Case{4250, 20.0f}, Case{4999, 20.0f}}) {
    EXPECT_FLOAT_EQ(EmitterAngle(c.phase), c.angle) << c.phase;
  }
  BubbleEmitter emitter(kCourse, 2, 152, 521);
  emitter.Update(20);
  emitter.Update(20);
  // The phase moves on before the angle is set, so two updates show phase 40: 20 - 40 * 0.16 =
  // 13.6.
  EXPECT_FLOAT_EQ(emitter.GetItemInstance(0)->GetAngle(true), EmitterAngle(40));
}

TEST_F(AmbientActorsTest, AtEffectsLevelThreeTheEmitterThrowsABubbleEveryThirtyMilliseconds) {
  Game.EffectsLevel = 3;
  auto* emitter = new BubbleEmitter(kCourse, 2, 152, 521);
  Game.AmbientList->Add(emitter);
  for (int t = 0; t < 960; t += 20) emitter->Update(20);
  EXPECT_EQ(BubblesThrown(), 960 / 30) << "48 steps of the emitting part";
  for (int t = 960; t < 4000; t += 20) emitter->Update(20);
  // Both divisions give 32, as 980 / 30 drops its remainder, so this check sees no new bubble from
  // the last emitting step or the pause.
  EXPECT_EQ(BubblesThrown(), 980 / 30) << "the step at 980 ms is the part's last; none from 1000 to 4000 ms";
  DriftingSprite* bubble = play_test::FirstAmbient<DriftingSprite>();
  ASSERT_NE(bubble, nullptr);
  EXPECT_GE(bubble->GetObjectId(), 900);
  EXPECT_LE(bubble->GetObjectId(), 911);
}

TEST_F(AmbientActorsTest, AtEffectsLevelZeroTheEmitterTurnsButThrowsNothing) {
  Game.EffectsLevel = 0;
  auto* emitter = new BubbleEmitter(kCourse, 2, 152, 521);
  Game.AmbientList->Add(emitter);
  // 500 updates are two full cycles of 5000 ms, which brings the phase back to 0.
  for (int t = 0; t < 10000; t += 20) emitter->Update(20);
  EXPECT_EQ(BubblesThrown(), 0);
  EXPECT_EQ(audio_.Started(kBubbleSound), 0);
  EXPECT_FLOAT_EQ(emitter->GetItemInstance(0)->GetAngle(true), EmitterAngle(0)) << "it still turns";
}

TEST_F(AmbientActorsTest, TheBubbleSoundStartsEachEmittingPartOnceAndNotAfterTheRun) {
  struct Case {
    const char* name;
    bool runOver;
    int sounds;
  };
  // An emitting part runs from 4000 ms over the cycle's end to 1000 ms of the next. A new emitter
  // starts in the middle of one, so sounds fall at 0, 4000 and 9000, and none at 5000, where the
  // part merely goes on.
  for (const Case& c : {Case{"in play: at 0, 4000 and 9000 ms", false, 3}, Case{"run over", true, 0}}) {
    SCOPED_TRACE(c.name);
    // The log outlasts a case, so it is emptied to count this case's sounds alone.
    audio_.log.clear();
    Game.RunOver = c.runOver;
    BubbleEmitter emitter(kCourse, 2, 152, 521);
    for (int t = 0; t < 10000; t += 20) emitter.Update(20);
    EXPECT_EQ(audio_.Started(kBubbleSound), c.sounds);
    Game.AmbientList->Clear();
  }
}

TEST_F(AmbientActorsTest, AnEmitterOnTheRightHalfFacesLeftAndThrowsLeftwards) {
  for (int x : {152, 488}) {
    SCOPED_TRACE(x);
    BubbleEmitter emitter(kCourse, 2, x, 300);
    const bool right = x > 320;
    EXPECT_EQ(emitter.GetHorzFlip(), right);
    emitter.Update(20);
    emitter.Update(20);
    DriftingSprite* bubble = play_test::FirstAmbient<DriftingSprite>();
    ASSERT_NE(bubble, nullptr);
    // 51 updates bring the bubble past its first second, after which it should have risen above
    // its start at y + 48.
    for (int i = 0; i < 51; ++i) ASSERT_TRUE(bubble->Update(20));
    // The bubble starts 32 pixels from the emitter on the side away from the throw: at 120 for
    // 152, going right, and at 520 for 488, going left.
    const float dx = bubble->GetX() - (right ? x + 32.0f : x - 32.0f);
    EXPECT_EQ(dx < 0.0f, right) << "thrown the way the emitter faces";
    EXPECT_LT(bubble->GetY(), 300.0f + 48.0f) << "after a second the bubble rises";
    Game.AmbientList->Clear();
  }
}

TEST_F(AmbientActorsTest, AThrownBubbleEndsOnceOffTheScreen) {
  struct Case {
    const char* name;
    float x, y;
    bool stays;
  };
  // The limits lie 25 pixels outside the 640 x 480 screen: -25 and 665 across, -25 and 505 down.
  // At the bottom the limit itself already ends the bubble.
  for (const Case& c : {Case{"on screen", 320.0f, 240.0f, true}, Case{"left of -25", -25.5f, 240.0f, false},
                        Case{"right of 665", 665.5f, 240.0f, false}, Case{"above -25", 320.0f, -25.5f, false},
                        Case{"at the 505th row", 320.0f, 505.0f, false}}) {
    SCOPED_TRACE(c.name);
    DriftingSprite bubble(900, kCourse, 2, DriftingSprite::kThrown, false, 1);
    bubble.SetOrigin(c.x, c.y);
    EXPECT_EQ(bubble.Update(20), c.stays);
  }
}

TEST_F(AmbientActorsTest, ADriftingSpriteWrapsOnItsDriftAxisAndBouncesOnItsSwayAxis) {
  const float layerHeight = 60 * 32;
  const float halfSize = engine_.GetSprite(9000)->GetHeight() / 2.0f;
  DriftingSprite sprite(900, kCourse, 2, DriftingSprite::kDrifting, false, 1);
  sprite.SetDrift(-0.1f, 100.0f, 140.0f);
  sprite.SetPosition(120.0f, 1.0f);
  ASSERT_TRUE(sprite.Update(20));
  // One update drifts by -0.1 * 20 = -2, so y goes from 1 to -1 and comes round to 1919.
  EXPECT_NEAR(sprite.GetY(), 1.0f - 2.0f + layerHeight, 0.001f) << "past the top it comes round from the bottom";
  EXPECT_NEAR(sprite.GetX(), 120.32f, 0.001f);
  std::vector<float> xs;
  // At 0.32 pixels of sway per update, 200 updates cover 64, enough to touch both edges of the
  // 40-pixel band from its middle.
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(sprite.Update(20));
    xs.push_back(sprite.GetX());
  }
  const auto [low, high] = std::minmax_element(xs.begin(), xs.end());
  // The comparison is as good as exact, so a sprite turning short of an edge or past it would
  // fail.
  EXPECT_FLOAT_EQ(*low, 100.0f + halfSize) << "the band's edges less the sprite's half size";
  EXPECT_FLOAT_EQ(*high, 140.0f - halfSize);
  EXPECT_GE(sprite.GetY(), 0.0f);
  EXPECT_LT(sprite.GetY(), layerHeight);
}

TEST_F(AmbientActorsTest, ATwinkleEndsWhenItsAnimationHasPlayed) {
  Twinkle twinkle(kCourse, 3, 224);
  EXPECT_GE(twinkle.GetX(), 290.0f);
  EXPECT_LT(twinkle.GetX(), 288.0f + 59.0f);
  EXPECT_GE(twinkle.GetY(), 224.0f + 25.0f);
  EXPECT_LT(twinkle.GetY(), 224.0f + 37.0f);
  std::uint32_t time = 0;
  auto step = [&] {
    time += 20;
    // The animation runs on engine time, so the clock and the frame have to advance before the
    // twinkle is asked whether it has played.
    engine_.SetTime(time);
    engine_.UpdateFrame();
    return twinkle.Update(20);
  };
  // Starts at 1 to count the ending update too: 24 steps answer true and the 25th, at 500 ms,
  // answers false.
  int updates = 1;
  while (step()) ++updates;
  EXPECT_EQ(updates, 500 / 20) << "five frames of 100 ms";
}

TEST_F(AmbientActorsTest, ASingleFrameTwinkleEndsAtItsFirstUpdate) {
  // The template is replaced under the same id before the twinkle is built, so that the twinkle
  // picks up the one-frame sequence.
  engine_.DeleteSpriteObject(Twinkle::kObjectTemplate);
  KGSpriteObject* object = engine_.NewSpriteObject(Twinkle::kObjectTemplate, 0);
  ASSERT_NE(object, nullptr);
  KGSpriteAnimSequence* once =
      object->NewSpriteObjectItem(0x7FFFFFFF, 0, 0)->CreateSpriteAnimSequence(0, 100000, KGSpriteAnimOnce);
  ASSERT_TRUE(once->AppendAnimFrame(14100, 20));
  Twinkle twinkle(kCourse, 3, 224);
  engine_.SetTime(20);
  engine_.UpdateFrame();
  EXPECT_FALSE(twinkle.Update(20));
}

TEST_F(AmbientActorsTest, ASwayingFallerFallsFromAboveAndEndsBelowTheView) {
  // The range of 100 spreads both coordinates: x within 100 of 320, and y up to 100 above -32.
  // With a range of 0, as at the end of this test, both are fixed.
  SwayingFaller faller(kCourse, 100, 320);
  EXPECT_GE(faller.GetX(), 220.0f);
  EXPECT_LT(faller.GetX(), 420.0f);
  EXPECT_LE(faller.GetY(), -32.0f);
  EXPECT_GT(faller.GetY(), -132.0f);
  EXPECT_GE(faller.GetObjectId(), 1800);
  EXPECT_LE(faller.GetObjectId(), 1802);
  // Taken before the first update, since the sway is measured from the starting x.
  const float originX = faller.GetX();
  int updates = 1 + UpdatesUntilRemoved(faller, 100000);
  EXPECT_GT(faller.GetY(), 480.0f + 20.0f);
  // The fall is at most 0.192 * 20 = 3.84 pixels per update, so the first place below 500 is above
  // 503.84.
  EXPECT_LT(faller.GetY(), 480.0f + 20.0f + 0.192f * 20);
  EXPECT_LE(std::fabs(faller.GetX() - originX), 8.4f) << "its sway stays within the amplitude";
  EXPECT_GT(updates, 50);
  SwayingFaller still(kCourse, 0, 320);
  EXPECT_FLOAT_EQ(still.GetX(), 320.0f) << "a zero range starts on the centre";
  EXPECT_FLOAT_EQ(still.GetY(), -32.0f);
}

}  // namespace
