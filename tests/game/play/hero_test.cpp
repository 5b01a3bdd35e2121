// The hero's physics, clock, HUD and run state, every number worked out by
// hand from the step rules, on a 640 x 480 level with a floor on row 14.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/KGFont.h"
#include "engine/core/KGSpriteInstances.h"
#include "engine/core/KGTextArea.h"
#include "game/shell/ScreenObjects.h"
#include "tests/game/play/hero_fixture.h"

namespace {

using play_test::HeroTest;

// Box bottom 22 below the position, on pixel row 447 above the floor.
constexpr float kRestingY = 480.0f - 54.001f;

// The hero is created at y 425.99 and rests at 425.999, which puts its box bottom at 447.999, just
// short of the floor's top edge at 448. The first update covers that small gap, so tests that need
// a grounded hero run one step first.
TEST_F(HeroTest, ANewHeroStartsAboveTheFloorAndComesToRestOnIt) {
  Hero& hero = NewHero();
  EXPECT_EQ(hero.GetX(), 320.0f);
  EXPECT_FLOAT_EQ(hero.GetY(), 480.0f - 54.01f);
  EXPECT_EQ(hero.GetTimeLeft(), 60000);
  EXPECT_EQ(hero.GetShownSeconds(), 60);
  hero.Update(20);
  EXPECT_NEAR(hero.GetY(), kRestingY, 1e-4);
  EXPECT_TRUE(hero.IsOnGround());
  EXPECT_EQ(engine_.GetTileSet(kTileSetId)->GetTile(2)->GetSolidity(), 2 | 0x80) << "tiles 2 to 9 get the floor flag";
}

// The kick sets -0.45 at once, then each 20 ms step of the flap phase adds -0.04: -0.49 after one
// step and -0.85 after ten, when the flap timer reads 200.
TEST_F(HeroTest, APressOnTheGroundKicksOffAndTheFlapPhaseLifts) {
  Hero& hero = NewHero();
  Steps(1);
  hero.SetButtonDown(true);
  EXPECT_DOUBLE_EQ(hero.GetVy(), -0.45);
  EXPECT_EQ(audio_.Started(200), 1);
  Steps(1);
  EXPECT_NEAR(hero.GetVy(), -0.49, 1e-12);
  Steps(9);
  EXPECT_NEAR(hero.GetVy(), -0.85, 1e-12);
  EXPECT_EQ(hero.GetFlapTimer(), 200);
  EXPECT_LT(hero.GetY(), kRestingY);
}

// No step has run yet, so the hero does not count as grounded and the press gives no kick.
TEST_F(HeroTest, APressInTheAirOnlyRestartsTheFlap) {
  Hero& hero = NewHero();
  hero.SetButtonDown(true);
  EXPECT_EQ(hero.GetVy(), 0.0) << "not on the ground yet";
  EXPECT_EQ(hero.GetFlapTimer(), 0);
}

TEST_F(HeroTest, ReleasingWithinTheFlapPhaseEndsIt) {
  Hero& hero = NewHero();
  Steps(1);
  hero.SetButtonDown(true);
  // 100 ms into the 200 ms phase, so the release cuts it short by setting the timer to 1000.
  Steps(5);
  hero.SetButtonDown(false);
  EXPECT_EQ(hero.GetFlapTimer(), 1000);
  hero.SetButtonDown(true);
  // The second press restarted the timer at 0, and ten steps bring it to 200, the end of the
  // phase.
  Steps(10);
  hero.SetButtonDown(false);
  EXPECT_GE(hero.GetFlapTimer(), 200) << "after the phase a release changes nothing";
  EXPECT_NE(hero.GetFlapTimer(), 1000);
}

TEST_F(HeroTest, AHeldButtonRepeatsTheFlapOnlyWithAccessibleMenus) {
  for (bool accessible : {false, true}) {
    SCOPED_TRACE(accessible);
    Game.AccessibleMenus = accessible;
    // The recorder outlives the hero of each round, so the first round's flaps would otherwise be
    // counted in the second.
    audio_.log.clear();
    Hero& hero = NewHero();
    Steps(1);
    hero.SetButtonDown(true);
    Steps(50);
    EXPECT_EQ(audio_.Started(200) > 1, accessible);
  }
}

// Below the limit the speed grows by 0.0001 per ms, so 25 steps (500 ms) add 0.05. From -0.2 the
// excess shrinks by 0.0002 per ms: five steps take off 0.02 and the direction is kept.
TEST_F(HeroTest, WalkingSpeedsUpToPointFifteenInOneSecond) {
  Hero& hero = NewHero();
  Steps(1);
  hero.SetVx(0.05);
  Steps(25);
  EXPECT_NEAR(hero.GetVx(), 0.10, 1e-9);
  Steps(25);
  EXPECT_NEAR(hero.GetVx(), 0.15, 1e-9);
  Steps(5);
  EXPECT_NEAR(hero.GetVx(), 0.15, 1e-9);
  hero.SetVx(-0.2);
  Steps(5);
  EXPECT_NEAR(hero.GetVx(), -0.18, 1e-9) << "faster walkers slow down at 0.0002/ms";
}

// The gain is applied once, on leaving the ground: 0.1 * 1.25 = 0.125. Drag follows from the next
// step, at 0.0035 per step.
TEST_F(HeroTest, TakingOffAddsAQuarterToTheWalkingSpeed) {
  Hero& hero = NewHero();
  Steps(1);
  hero.SetVx(0.1);
  hero.SetButtonDown(true);
  Steps(1);
  EXPECT_FALSE(hero.IsOnGround());
  EXPECT_NEAR(hero.GetVx(), 0.125, 1e-9) << "no drag in the step that changed it";
  Steps(1);
  EXPECT_NEAR(hero.GetVx(), 0.125 - 0.0035, 1e-6) << "then the air drag";
}

// The hero lands during the ten idle steps, yet neither the clock nor the landing sound reacts.
// After the press, 50 steps of 20 ms take exactly one second.
TEST_F(HeroTest, TheClockStartsWithTheFirstFlap) {
  Hero& hero = NewHero();
  Steps(10);
  EXPECT_EQ(hero.GetTimeLeft(), 60000);
  EXPECT_EQ(hero.GetPlaySeconds(), 0);
  EXPECT_EQ(audio_.Started(204), 0) << "no landing sound before the clock runs";
  hero.SetButtonDown(true);
  Steps(50);
  EXPECT_EQ(hero.GetTimeLeft(), 59000);
  EXPECT_EQ(hero.GetPlaySeconds(), 1);
}

TEST_F(HeroTest, TheNextCourseAddsTheLimitAndTheShownSecondsRollUp) {
  Game.TimeLimit = 13;
  Hero& first = NewHero();
  // Even a press in the air starts the clock, so all 32 steps count: 13000 - 640 = 12360, shown
  // rounded up as 13.
  first.SetButtonDown(true);
  first.SetButtonDown(false);
  Steps(32);
  ASSERT_EQ(first.GetTimeLeft(), 12360);
  ASSERT_EQ(first.GetShownSeconds(), 13);
  // Read before NextHero(), which gives up the fixture's ownership of the first hero.
  const float spriteY = first.GetSpriteY();
  first.RecordCourseResult(true);
  Game.TimeLimit = 60;
  Hero& next = NextHero();
  // The 12360 ms left over plus the new limit of 60000. The HUD still starts from 13 and climbs to
  // 73, which is 72.36 rounded up.
  EXPECT_EQ(next.GetTimeLeft(), 72360);
  EXPECT_EQ(next.GetCoursesDone(), 1);
  EXPECT_TRUE(next.IsClockStarted());
  EXPECT_FLOAT_EQ(next.GetY(), spriteY + (480 - 544)) << "kept on screen across the camera jump";
  Game.RunOver = true;  // the clock stands still while the HUD rolls
  audio_.log.clear();
  Steps(151);
  EXPECT_EQ(next.GetShownSeconds(), 72) << "one second per 50 ms after the first step";
  Steps(1);
  EXPECT_EQ(next.GetShownSeconds(), 73);
  EXPECT_EQ(audio_.Started(301), 0) << "no ticks above 10";
}

TEST_F(HeroTest, TheTickSoundsAsTheShownSecondsRollDownToTenAndBelow) {
  Game.TimeLimit = 15;
  Hero& hero = NewHero();
  Steps(1);
  auto* enemy = new StaticEnemy(kLevelId);
  enemy->SetPosition(hero.GetX(), hero.GetY());
  enemy->UpdateSweptBox();
  hero.UpdateSweptBox();
  Game.EnemyList->Add(enemy);
  // Takes 15000 down to 5000 in one go without starting the clock, so the shown seconds have a
  // fixed target of 5 to roll down to.
  hero.CheckEnemyHits();
  ASSERT_EQ(hero.GetTimeLeft(), 5000);
  // 1200 ms, well within the 2000 ms of protection, so the enemy still in the list cannot cost
  // more time.
  Steps(60);
  EXPECT_EQ(hero.GetShownSeconds(), 5);
  EXPECT_EQ(audio_.Started(301), 6) << "at 10, 9, 8, 7, 6 and 5";
}

// The 999 seconds are a fixed display value: steps, bones and a new course leave them alone.
// GetTimeLeftSeconds and GetBones report 0 in this mode, while the shown bones still roll up to
// 500.
TEST_F(HeroTest, UnlimitedTimeShowsNineHundredNinetyNineAndCountsNothing) {
  Game.UnlimitedTime = true;
  Hero& hero = NewHero();
  EXPECT_EQ(hero.GetTimeLeft(), 999000);
  EXPECT_EQ(hero.GetShownSeconds(), 999);
  EXPECT_EQ(hero.GetTimeLeftSeconds(), 0);
  hero.SetButtonDown(true);
  Steps(10);
  EXPECT_EQ(hero.GetTimeLeft(), 999000);
  auto* bone = new BonePickup(kLevelId);
  bone->SetPosition(hero.GetX(), hero.GetY());
  bone->SetOrigin(hero.GetX(), hero.GetY());
  bone->UpdateSweptBox();
  Game.BoneList->Add(bone);
  hero.CheckPickups();
  EXPECT_EQ(hero.GetTimeLeft(), 999000);
  EXPECT_EQ(hero.GetBones(), 0);
  Steps(300);
  EXPECT_EQ(hero.GetShownBones(), 500) << "the score itself counts";
  EXPECT_EQ(NextHero().GetTimeLeft(), 999000 - 0) << "no time added";
}

// Results fill the route from the top bit down: true, false, true gives binary 101 and so
// 0xA0000000. Row r of the pyramid starts at index r(r+1)/2, and each earlier true moves one place
// along: 0, 1+1, 3+1 and 6+2.
TEST_F(HeroTest, TheRouteBitsLeadThroughThePyramid) {
  Hero& hero = NewHero();
  hero.RecordCourseResult(true);
  hero.RecordCourseResult(false);
  hero.RecordCourseResult(true);
  EXPECT_EQ(hero.GetRouteBits(), 0xA0000000u);
  EXPECT_EQ(hero.GetCourseIndex(0), 0);
  EXPECT_EQ(hero.GetCourseIndex(1), 2);
  EXPECT_EQ(hero.GetCourseIndex(2), 4);
  EXPECT_EQ(hero.GetCourseIndex(3), 8);
  EXPECT_EQ(hero.GetCoursesDone(), 3);
  EXPECT_EQ(hero.GetCourseBones(0), 0u);
}

TEST_F(HeroTest, TheCameraKeepsTheHeroBetweenItsTwoLines) {
  ASSERT_FALSE(engine_.NewLevel(2, kTileSetId, 20, 60, 1, 2).IsError());
  ASSERT_FALSE(engine_.SetViewPortLevel(0, 2).IsError());
  // Built by hand because NewHero() always uses kLevelId, and the camera needs this taller level
  // of 60 rows to move in.
  hero_ = std::make_unique<Hero>(nullptr, 2);
  KGViewPort* view = engine_.GetViewPort(0);
  // With the camera at 600 the lines are at 792 and 600 + height - 160; the box
  // spans y - 36 to y + 22, taken after the step's move.
  struct Case {
    const char* name;
    float heroY;
    int line;  // -1 top line, +1 bottom line, 0 none
  };
  const Case cases[] = {{"above the top line", 620.0f, -1},
                        {"below the bottom line", 1100.0f, 1},
                        {"between the lines", 850.0f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the same camera position; otherwise the lines would lie where the
    // previous case left them.
    engine_.SetCameraPos(0, 0.0, 600.0);
    hero_->SetPosition(320.0f, c.heroY);
    Steps(1);
    // Read after the step, since the hero also moves in it. At y 620, for example, the box top
    // would be 584, above the line at 792, and the camera would go to 392.
    const double y = hero_->GetY();
    const double expected = c.line < 0 ? y - 36 - 192 : c.line > 0 ? y + 22 - (view->viewHeight - 160) : 600.0;
    EXPECT_NEAR(view->cameraY, expected, 1e-3);
  }
}

TEST_F(HeroTest, TheHudWritesTheShownNumbers) {
  engine_.AddImage("digits.png", headless::Image(80, 8, 0xFFFFFFFF));
  KGFont* font = nullptr;
  ASSERT_FALSE(engine_.LoadFont(&font, "digits.png", nullptr, 8, 8, KGFontDigits, KGFontFixedWidth, 0).IsError());
  Screens.ScoreFont = font;
  Hero& shown = NewHero();
  // The font is needed only while the hero is constructed. Clearing it before the first ASSERT
  // keeps the global from pointing at it after an early exit.
  Screens.ScoreFont = nullptr;
  ASSERT_NE(shown.GetBonesText(), nullptr);
  ASSERT_NE(shown.GetSecondsText(), nullptr);
  EXPECT_STREQ(shown.GetBonesText()->GetText(0), "0");
  EXPECT_STREQ(shown.GetSecondsText()->GetText(0), "60");
  shown.SetButtonDown(true);
  // 1200 ms leave 58800, which is rounded up to 59.
  Steps(60);
  EXPECT_STREQ(shown.GetSecondsText()->GetText(0), "59");
}

TEST_F(HeroTest, AirDragStopsForTheStepOfAWallBounce) {
  Put(12, 3, kFullTile);  // a wall at x 384
  Hero& hero = NewHero();
  hero.SetPosition(372.0f, 120.0f);  // box right at 382
  hero.SetVx(0.2);
  // At 0.2 the box would travel 4 px, from 382 to 386, and so meets the wall at 384. The speed is
  // above the 0.1 minimum, so it is only reversed.
  Steps(1);
  EXPECT_DOUBLE_EQ(hero.GetVx(), -0.2) << "bounced, no drag this step";
  Steps(1);
  EXPECT_NEAR(hero.GetVx(), -0.2 + 0.0035, 1e-9) << "drag again the next";
  EXPECT_EQ(audio_.Started(201), 1);
}

}  // namespace
