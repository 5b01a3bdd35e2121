// The hero's reactions: wall bounces, push tiles (at most once per unit
// step, with sparkles and reused highlights), bones with the list's
// continuation rule, and enemy hits with their protection.
#include <gtest/gtest.h>

#include "game/play/GameRandom.h"
#include "tests/game/play/hero_fixture.h"

namespace {

using play_test::HeroTest;

// Calls the hero's contact handlers directly with hand-made input and checks what they leave
// behind: speed, remaining time, list contents and started sounds. Tile contacts are plain structs
// passed in by the test, while bones and enemies go into the global lists that CheckPickups and
// CheckEnemyHits work through. Swept boxes have to be refreshed after placing an object or the
// hero and before such a check. Where a test does not call Steps, the hero stays at its start
// position.
class HeroContactsTest : public HeroTest {
 protected:
  // For column 5 the contact box runs from x 162 to 182, with its centre at 172. In these tests
  // settings 0x8000 push left, 0xC000 push right and 0x0000 do not push; share scales the strength
  // of the push.
  KTileContactInfo PushCell(std::uint16_t settings, int column, int row, double share = 1.0) {
    KTileContactInfo info;
    info.left = column * 32 + 2.0;
    info.right = column * 32 + 22.0;  // centre 12 into the cell
    info.top = row * 32 - 40.0;
    info.bottom = row * 32 + 20.0;
    info.share = share;
    info.column = column;
    info.row = row;
    info.tileId = 0xFFFF;
    info.settings = settings;
    return info;
  }

  // The bone must come from the heap, because the fixture's list is built with DefaultDeleteObject
  // and disposes of its items.
  BonePickup* AddBone(float x, float y) {
    auto* bone = new BonePickup(kLevelId);
    bone->SetPosition(x, y);
    bone->SetOrigin(x, y);
    bone->UpdateSweptBox();
    Game.BoneList->Add(bone);
    return bone;
  }

  StaticEnemy* AddEnemy(float x, float y) {
    auto* enemy = new StaticEnemy(kLevelId);
    enemy->SetPosition(x, y);
    enemy->UpdateSweptBox();
    Game.EnemyList->Add(enemy);
    return enemy;
  }

  // The list keeps the walking position itself, as GetNext takes no argument, so do not call this
  // in the middle of another walk over the same list.
  int Count(KTLinkedP<EffectSprite*>* list) {
    int n = 0;
    for (EffectSprite* e = list->GetFirst(); e != nullptr; e = list->GetNext()) ++n;
    return n;
  }
};

TEST_F(HeroContactsTest, AWallTurnsTheHeroBackAtLeastAtATenth) {
  Hero& hero = NewHero();
  KTileCollider collider(1, KTileCollisionFunc());
  struct Case {
    double vx;
    double after;
  };
  // The direction reverses and the size is raised to at least 0.1: 0.05 gives -0.1, while -0.3
  // simply becomes 0.3. A speed of exactly 0 has no direction to reverse and stays 0.
  for (const Case& c : {Case{0.05, -0.1}, Case{-0.3, 0.3}, Case{-0.02, 0.1}, Case{0.0, 0.0}}) {
    SCOPED_TRACE(c.vx);
    hero.SetVx(c.vx);
    KTileCollisionInfo info{&collider, 0, 0.9, 0.0, false};
    hero.OnTileCollision(&info);
    EXPECT_DOUBLE_EQ(hero.GetVx(), c.after);
  }
  // One bounce sound per case, the one at zero speed included.
  EXPECT_EQ(audio_.Started(201), 4);
  hero.SetVx(0.2);
  KTileCollisionInfo floor{&collider, 1, 0.0, 0.9, false};
  hero.OnTileCollision(&floor);
  EXPECT_EQ(hero.GetVx(), 0.2) << "a vertical block does nothing";
  KTileCollisionInfo ledge{&collider, 0, 0.9, 0.0, true};
  hero.OnTileCollision(&ledge);
  EXPECT_EQ(hero.GetVx(), -0.2) << "a ledge only reverses";
  EXPECT_EQ(audio_.Started(201), 4);
  Game.RunOver = true;
  KTileCollisionInfo wall{&collider, 0, 0.9, 0.0, false};
  hero.OnTileCollision(&wall);
  EXPECT_EQ(audio_.Started(201), 4) << "silent after the run";
}

TEST_F(HeroContactsTest, APushTileActsOncePerUnitStepUpToFourTenths) {
  Hero& hero = NewHero();
  // The push is computed from the length of the last step, so one step has to run before any
  // contact.
  Steps(1);  // last step length 20
  hero.SetVx(-0.39);
  KTileContactInfo left = PushCell(0x8000, 5, 9);
  const double* pair = hero.OnTileContact(&left);
  ASSERT_NE(pair, nullptr);
  EXPECT_DOUBLE_EQ(pair[0], -0.4) << "-0.39 - 0.016 limited";
  EXPECT_DOUBLE_EQ(hero.GetVx(), -0.4);
  EXPECT_EQ(pair[1], 0.0);
  KTileContactInfo neighbour = PushCell(0x8000, 6, 9);
  EXPECT_EQ(hero.OnTileContact(&neighbour), nullptr) << "second cell of the same unit step";
  // Starts a new unit step; without it the next contact would be refused like the neighbour cell
  // above.
  hero.BeforeMove();
  hero.SetVx(0.0);
  KTileContactInfo right = PushCell(0xC000, 5, 9, 0.5);
  pair = hero.OnTileContact(&right);
  ASSERT_NE(pair, nullptr);
  EXPECT_DOUBLE_EQ(pair[0], 20 * 0.0008 * 0.5);
  KTileContactInfo plain = PushCell(0x0000, 5, 9);
  // Called again so that the null result comes from the settings, not from a push already made in
  // this unit step.
  hero.BeforeMove();
  EXPECT_EQ(hero.OnTileContact(&plain), nullptr);
}

TEST_F(HeroContactsTest, PushingSparklesByTheTimerAndLightsTheCellOnce) {
  Hero& hero = NewHero();
  Steps(1);
  GameSrand(3);
  KTileContactInfo cell = PushCell(0x8000, 5, 9);
  hero.OnTileContact(&cell);
  EXPECT_EQ(Count(Game.EffectList), 1) << "the sparkle timer starts at 0";
  const int firstTemplate = Game.EffectList->GetFirst()->GetObjectId();
  EXPECT_TRUE(firstTemplate == 1200 || firstTemplate == 1201);
  EXPECT_EQ(Count(Game.TileEffectList), 1);
  EXPECT_EQ(Game.TileEffectList->GetFirst()->GetObjectId(), 1300) << "the strip's last cell: no push cell beside it";
  // BeforeMove lets the cell push again each time, so the unchanged counts show the sparkle timer
  // and the highlight reuse at work rather than a refused contact.
  for (int i = 0; i < 3; ++i) {
    hero.BeforeMove();
    hero.OnTileContact(&cell);
  }
  EXPECT_EQ(Count(Game.EffectList), 1) << "75 ms or more until the next sparkle";
  EXPECT_EQ(Count(Game.TileEffectList), 1) << "the highlight within 1 px is restarted";
}

TEST_F(HeroContactsTest, ABoneGivesPointsTimeEffectsAndASound) {
  Hero& hero = NewHero();
  hero.SetButtonDown(true);
  hero.UpdateSweptBox();
  AddBone(hero.GetX(), hero.GetY());
  AddBone(100.0f, 100.0f);
  // Only the bone under the hero counts: 500 points, and 60000 + 3000 ms on the clock.
  hero.CheckPickups();
  EXPECT_EQ(hero.GetBones(), 500);
  EXPECT_EQ(hero.GetTimeLeft(), 63000);
  EXPECT_EQ(hero.GetBonesCollected(), 1);
  EXPECT_EQ(Game.BoneList->count, 1) << "the far bone stays";
  EXPECT_EQ(audio_.Started(202), 1);
  ASSERT_NE(Game.EffectList->GetFirst(), nullptr);
  EXPECT_EQ(Game.EffectList->GetFirst()->GetObjectId(), 600);
  // A glint, perhaps a flake, n crumbs (0 to 2) and a fan of 2 (4 - n) to
  // 2 (4 - n) + 3: 7 to 15 effects.
  EXPECT_GE(Count(Game.EffectList), 7);
  EXPECT_LE(Count(Game.EffectList), 15);
}

TEST_F(HeroContactsTest, TwoTouchingBonesAreBothCollectedWithinTwoSteps) {
  Hero& hero = NewHero();
  hero.UpdateSweptBox();
  AddBone(hero.GetX(), hero.GetY());
  AddBone(hero.GetX() + 4.0f, hero.GetY());
  hero.CheckPickups();
  // How many of the two go in the first check depends on how the walk continues after a removal,
  // so only the total after the second check is exact.
  EXPECT_GE(hero.GetBonesCollected(), 1);
  hero.CheckPickups();
  EXPECT_EQ(hero.GetBonesCollected(), 2);
  EXPECT_EQ(Game.BoneList->count, 0);
}

TEST_F(HeroContactsTest, AHitCostsTenSecondsAndProtectsForTwo) {
  Hero& hero = NewHero();
  hero.SetButtonDown(true);
  hero.UpdateSweptBox();
  AddEnemy(hero.GetX(), hero.GetY());
  AddEnemy(hero.GetX() + 2.0f, hero.GetY());
  // Both enemies overlap the hero, but the first hit sets the protection at once: 60000 - 10000
  // leaves 50000, not 40000.
  hero.CheckEnemyHits();
  EXPECT_EQ(hero.GetTimeLeft(), 50000) << "the second enemy of the step is skipped";
  EXPECT_EQ(hero.GetProtectionTimer(), 2000);
  EXPECT_EQ(audio_.Started(203), 1);
  EXPECT_GE(Count(Game.EffectList), 3 + 5);
  EXPECT_LE(Count(Game.EffectList), 3 + 10);
  hero.CheckEnemyHits();
  EXPECT_EQ(hero.GetTimeLeft(), 50000) << "protected";
  Game.RunOver = true;  // keep the clock still
  // 100 steps of 20 ms are exactly the 2000 ms of protection.
  Steps(100);
  EXPECT_EQ(hero.GetProtectionTimer(), 0);
  hero.UpdateSweptBox();
  // The hero may have moved during those steps, so the old enemies are dropped and a new one is
  // put where it is now.
  Game.EnemyList->Clear();
  AddEnemy(hero.GetX(), hero.GetY());
  hero.CheckEnemyHits();
  EXPECT_EQ(hero.GetTimeLeft(), 40000) << "hurt again once the protection ran out";
}

TEST_F(HeroContactsTest, HarmlessOrDistantEnemiesDoNothing) {
  Hero& hero = NewHero();
  hero.UpdateSweptBox();
  AddEnemy(hero.GetX() + 200.0f, hero.GetY());
  hero.CheckEnemyHits();
  EXPECT_EQ(hero.GetProtectionTimer(), 0);
  EXPECT_EQ(hero.GetTimeLeft(), 60000);
}

}  // namespace
