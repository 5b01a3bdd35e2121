// The ambient decoration in play through the frame driver: each step spawns
// and moves it, a course start makes the new course's and takes the old
// course's away.
#include <gtest/gtest.h>

#include "game/play/AmbientActor.h"
#include "game/play/ArcFlyer.h"
#include "game/play/BubbleEmitter.h"
#include "game/play/CourseFlow.h"
#include "game/play/DriftingSprite.h"
#include "game/play/Streaker.h"
#include "tests/game/play/ambient_counts.h"
#include "tests/game/shell/screens_fixture.h"

namespace {

constexpr int kSkyBattle = 8;
constexpr int kAquaPark = 14;

class PlayAmbientTest : public shell_test::ScreensTest {
 protected:
  Sound Sounds() const override { return Sound::kOn; }

  void StartRunOn(int course, int row) {
    Game.CourseIndex = course;
    Game.CourseRow = row;
    ASSERT_TRUE(StartCourse(0));
  }
};

TEST_F(PlayAmbientTest, EachPlayStepSpawnsAndMovesTheCoursesStreakers) {
  ASSERT_NO_FATAL_FAILURE(StartRunOn(kSkyBattle, 4));
  EXPECT_EQ(Game.AmbientList->count, 0);
  Steps(1);
  ASSERT_EQ(play_test::CountAmbient<Streaker>(), 1) << "the first streak comes in the course's first step";
  AmbientActor* streaker = Game.AmbientList->GetFirst();
  const float x = streaker->GetX();
  Steps(1);
  EXPECT_LT(streaker->GetX(), x - 20 * 0.65f) << "and crosses leftwards step by step";
  Steps(100);
  EXPECT_GT(play_test::CountAmbient<Streaker>(), 2);
}

// The bubbles thrown below the view leave in the step that throws them; the
// emitters' sound tells they run.
TEST_F(PlayAmbientTest, TheWaterCourseStartsDecoratedAndItsEmittersRun) {
  ASSERT_NO_FATAL_FAILURE(StartRunOn(kAquaPark, 5));
  EXPECT_EQ(play_test::CountAmbient<BubbleEmitter>(), 2);
  EXPECT_GT(play_test::CountAmbient<DriftingSprite>(), 1000) << "six bands at effects level 3";
  const unsigned int bubbles = TimesPlayed(400);
  Steps(10);
  EXPECT_GT(TimesPlayed(400), bubbles) << "an emitter starts its first burst with the sound";
}

TEST_F(PlayAmbientTest, ANewCourseTakesTheOldCoursesDecorationAway) {
  ASSERT_NO_FATAL_FAILURE(StartRunOn(kSkyBattle, 4));
  Steps(50);
  ASSERT_GT(play_test::CountAmbient<Streaker>(), 0);
  ASSERT_TRUE(StartCourse(1));
  EXPECT_EQ(Game.CourseIndex, 13) << "the right branch from row 4";
  EXPECT_EQ(play_test::CountAmbient<Streaker>(), 0);
  EXPECT_GT(play_test::CountAmbient<ArcFlyer>(), 0) << "the next course's sky is already full";
}

}  // namespace
