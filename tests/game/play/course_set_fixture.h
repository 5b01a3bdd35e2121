// A fixture with the game's course set at hand: the Direct3D engine on the
// software device in a scratch folder mirroring the generated data, the
// effect types registered, the tile sets loaded and the course set-up
// forgotten, so that each test loads the levels afresh.
#pragma once

#include "game/effects/EffectRegistration.h"
#include "game/play/CourseSetUp.h"
#include "game/play/TileSets.h"
#include "tests/support/game_engine_fixture.h"

namespace play_test {

class CourseSetTest : public game_test::GameEngineTest {
 protected:
  void SetUp() override {
    GameEngineTest::SetUp();
    MirrorData();
    StartEngine();
    RegisterEffectTypes(true);
    ASSERT_TRUE(LoadTileSets());
    ForgetCourseSetUp();
  }

  void TearDown() override {
    DeleteMarkerLists();
    ForgetCourseSetUp();
    GameEngineTest::TearDown();
  }
};

}  // namespace play_test
