// The play objects through the game's own start-up and shutdown: the tile
// collision and the actor lists made at start, a run started on course 0 of
// the generated course set, and all of it gone after the shutdown.
#include <gtest/gtest.h>

#include "engine/core/KGraphicsEngine.h"
#include "engine/core/KGViewPort.h"
#include "game/effects/EffectTypes.h"
#include "game/play/Actor.h"
#include "game/play/CourseFlow.h"
#include "game/play/Hero.h"
#include "game/shell/GameState.h"
#include "game/shell/Startup.h"
#include "tests/game/shell/game_fixture.h"

namespace {

using shell_test::GameTest;

class PlayObjectsTest : public GameTest {};

TEST_F(PlayObjectsTest, ARunStartsOnCourseZeroAndTheShutdownTakesItAllDown) {
  ASSERT_TRUE(StartGame());
  ASSERT_NE(Game.TileCollisionManager, nullptr);
  ASSERT_NE(Game.BoneList, nullptr);
  ASSERT_NE(Game.EnemyList, nullptr);
  ASSERT_NE(Game.EffectList, nullptr);
  ASSERT_NE(Game.TileEffectList, nullptr);
  ASSERT_TRUE(StartCourse(0));
  EXPECT_EQ(Game.ScreenMode, 4);
  ASSERT_NE(Game.CurrentHero, nullptr);
  EXPECT_GT(Game.BoneList->count, 0) << "course 0 has bones";
  EXPECT_GT(Game.EnemyList->NumItems(), 0) << "and static enemies";
  EXPECT_GT(Game.CurrentHero->GetBonesAvailable(), 0);
  KTLinkedP<KGBaseObject*>* arrows = Game.Engine->GetCustomObjectList(KEffectWindArrow);
  ASSERT_NE(arrows, nullptr);
  EXPECT_GT(arrows->count, 0);
  for (int step = 0; step < 50; ++step) Game.CurrentHero->Update(20);
  EXPECT_TRUE(Game.CurrentHero->IsOnGround()) << "the hero stands on the course's floor";
  EXPECT_EQ(LogText(), "");
  ShutdownGame(false);
  EXPECT_EQ(Game.CurrentHero, nullptr);
  EXPECT_EQ(Game.BoneList, nullptr);
  EXPECT_EQ(Game.EnemyList, nullptr);
  EXPECT_EQ(Game.TileCollisionManager, nullptr);
}

}  // namespace
