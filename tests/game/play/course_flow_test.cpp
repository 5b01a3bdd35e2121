// A run's route through the pyramid, the course entry on the generated
// course set (camera hand-over, hero, route map, banner) and the run's end
// with its summary.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/KGLevel.h"
#include "engine/core/KGOverlay.h"
#include "engine/core/KGViewPort.h"
#include "game/effects/EffectRegistration.h"
#include "game/play/Actor.h"
#include "game/play/BonePickup.h"
#include "game/play/CourseFlow.h"
#include "game/play/CourseSetUp.h"
#include "game/play/EffectSprite.h"
#include "game/play/Enemy.h"
#include "game/play/Hero.h"
#include "game/play/ObjectTemplates.h"
#include "game/play/Sprites.h"
#include "game/play/TileSets.h"
#include "game/shell/GameState.h"
#include "game/shell/ScreenObjects.h"
#include "game/shell/SourceGraphics.h"
#include "tests/support/case_names.h"
#include "tests/game/play/course_set_fixture.h"

namespace {

// One run through the pyramid: a step is -1 for a left exit and 1 for a right one. The last step
// leads out and adds no course, so five steps go with five courses, course 0 being there from the
// start.
struct RouteCase {
  std::string name;
  bool marathon;
  std::vector<int> steps;
  std::vector<int> courses;  // from the first course on
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of RouteCase.
void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

class Route : public ::testing::TestWithParam<RouteCase> {};

TEST_P(Route, LeadsThroughTheCoursesOfTheExits) {
  const RouteCase& c = GetParam();
  CourseStep at{0, 1};
  std::vector<int> visited{0};
  for (int step : c.steps) {
    at = NextCourse(at.courseIndex, at.courseRow, step, c.marathon);
    // Courses are numbered 0 to 14, so 15 or more means out of the pyramid. Leaving the loop after
    // the assignment keeps that end index for the last check and out of the visited list, and
    // NextCourse is not called beyond the end.
    if (at.courseIndex >= 15) break;
    visited.push_back(at.courseIndex);
  }
  EXPECT_EQ(visited, c.courses);
  EXPECT_GE(at.courseIndex, 15) << "the last exit ends the run";
}

// Row r holds r courses, so a left exit adds the row to the index and a right exit the row plus
// one. The first case gives 0+1+1=2, 2+2+1=5, 5+3=8, 8+4+1=13 and then 13+5+1=19, which is out.
// The marathon adds one at each step, so its fifteenth step goes from 14 to 15.
INSTANTIATE_TEST_SUITE_P(
    Exits, Route,
    ::testing::Values(RouteCase{"right right left right", false, {1, 1, -1, 1, 1}, {0, 2, 5, 8, 13}},
                      RouteCase{"always left", false, {-1, -1, -1, -1, -1}, {0, 1, 3, 6, 10}},
                      RouteCase{"always right", false, {1, 1, 1, 1, 1}, {0, 2, 5, 9, 14}},
                      RouteCase{"marathon whatever the side", true,
                                {1, -1, 1, 1, -1, 1, -1, -1, 1, 1, 1, -1, 1, -1, 1},
                                {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}}),
    test_support::ByPrintedCase());

struct RouteBitsCase {
  std::string name;
  unsigned int routeBits;
  std::vector<int> courses;
};

void PrintTo(const RouteBitsCase& c, std::ostream* os) { *os << c.name; }

class RouteBits : public ::testing::TestWithParam<RouteBitsCase> {};

TEST_P(RouteBits, NameTheCoursesOfTheRun) {
  const RouteBitsCase& c = GetParam();
  std::vector<int> courses;
  for (int k = 0; k < 5; ++k) courses.push_back(RouteCourseIndex(c.routeBits, k));
  EXPECT_EQ(courses, c.courses);
}

// The first exit is the top bit, and a set bit means right: 0xD0000000 begins 1101, so right,
// right, left, right. 0x58000000 begins 01011: its first four bits lead to 1, 4, 7 and 12, and the
// fifth changes nothing, since course k depends on the k exits before it alone.
INSTANTIATE_TEST_SUITE_P(
    Exits, RouteBits,
    ::testing::Values(RouteBitsCase{"right right left right", 0xD0000000u, {0, 2, 5, 8, 13}},
                      RouteBitsCase{"always left", 0x00000000u, {0, 1, 3, 6, 10}},
                      RouteBitsCase{"always right", 0xF0000000u, {0, 2, 5, 9, 14}},
                      RouteBitsCase{"the course count in the low bits changes nothing", 0xD0000005u, {0, 2, 5, 8, 13}},
                      RouteBitsCase{"the fifth exit names no course", 0x58000000u, {0, 1, 4, 7, 12}}),
    test_support::ByPrintedCase());

TEST(CourseBackColor, FollowsTheLayerZeroTileSet) {
  EXPECT_EQ(CourseBackColor(21), 0x0094FFu);
  EXPECT_EQ(CourseBackColor(24), 0xE98DCEu);
  EXPECT_EQ(CourseBackColor(35), 0x03012Bu);
  // Ids 20 and 99 give the colour of 21, so an id without a colour of its own ends in a default.
  EXPECT_EQ(CourseBackColor(20), 0x0094FFu);
  EXPECT_EQ(CourseBackColor(99), 0x0094FFu);
}

class CourseFlowTest : public play_test::CourseSetTest {
 protected:
  void SetUp() override {
    CourseSetTest::SetUp();
    ASSERT_TRUE(LoadSourceGraphics());
    ASSERT_TRUE(DefineSprites());
    ASSERT_TRUE(DefineObjectTemplates());
    ASSERT_FALSE(Engine()->LoadBitmapToSurface("data\\source\\icons.png", 40, 0, 0, 0xFFFFFFFE).IsError());
    // Entering a course hides the front-end screens.
    ASSERT_FALSE(LoadFonts().IsError());
    ASSERT_FALSE(CreatePermanentEffects().IsError());
    ASSERT_FALSE(CreateScreenOverlaysAndTexts().IsError());
    Game.TileCollisionManager = new KTileCollisionManager(Game.Engine);
    // The actors share these two pointers, so they are set before a course start makes the hero.
    Actor::SetServices(Game.Engine, Game.TileCollisionManager);
    Game.BoneList = new KTLinkedP<BonePickup*>(DefaultDeleteObject, false, true);
    Game.EnemyList = new KTVectorP<Enemy*>(100, DefaultDeleteObject, VectorSortNone);
    Game.EffectList = new KTLinkedP<EffectSprite*>(DefaultDeleteObject, false, true);
    Game.TileEffectList = new KTLinkedP<EffectSprite*>(DefaultDeleteObject, false, true);
  }

  void TearDown() override {
    // The actors go first, while the collision manager they were given still exists. The shared
    // pointers are cleared after it is deleted, or the next test would start with dangling ones.
    delete Game.CurrentHero;
    delete Game.BoneList;
    delete Game.EnemyList;
    delete Game.EffectList;
    delete Game.TileEffectList;
    delete Game.TileCollisionManager;
    Actor::SetServices(nullptr, nullptr);
    Screens = ScreenObjects{};
    CourseSetTest::TearDown();
  }

  KGViewPort* View() { return Engine()->GetViewPort(0); }

  // The camera at the top of the course, as the frame driver finds it.
  void ClimbToTop(float cameraY = 20.0f) {
    // Only the camera is placed; a test that depends on the hero's position sets it itself.
    Engine()->SetCameraPos(0, 0.0, cameraY);
    Engine()->UpdateFrame();
  }
};

TEST_F(CourseFlowTest, ANewRunEntersCourseZeroAtItsBottom) {
  ASSERT_TRUE(StartCourse(0));
  EXPECT_EQ(Game.ScreenMode, 4);
  ASSERT_NE(Game.CurrentHero, nullptr);
  KGLevel* level = Engine()->GetLevel(0);
  EXPECT_EQ(View()->GetLevel(), level);
  // The camera's y is the top edge of a view 480 pixels high, so this is the lowest position that
  // shows no space below the level.
  const double bottom = level->GetLayerPrimary()->GetPixelHeight() - 480.0;
  EXPECT_DOUBLE_EQ(View()->cameraY, bottom);
  EXPECT_EQ(Game.CurrentHero->GetX(), 320.0f);
  EXPECT_NE(Game.RouteMapMarker, nullptr);
  EXPECT_NE(Game.RouteMapIcons[0], nullptr);
  EXPECT_EQ(Game.RouteMapIcons[0]->x, 30.0);
  EXPECT_EQ(Game.RouteMapFrames[0]->x, 28.0);
  EXPECT_EQ(Game.CourseIntroTime, -1500);
  EXPECT_EQ(Game.BannerPhase, 0) << "no checkpoint banner at a run's start";
}

TEST_F(CourseFlowTest, AdvancingHandsTheCameraOverAndKeepsTheHeroOnScreen) {
  ASSERT_TRUE(StartCourse(0));
  ClimbToTop(20.0f);
  Game.CurrentHero->SetPosition(400.0f, 200.0f);
  // Measured before the next course starts, because that moves both the camera and the hero.
  const float onScreen = Game.CurrentHero->GetSpriteY() - static_cast<float>(View()->cameraY);
  KGOverlay* marker = Game.RouteMapMarker;
  ASSERT_TRUE(StartCourse(1));
  EXPECT_EQ(Game.CourseIndex, 2);
  EXPECT_EQ(Game.CourseRow, 2);
  const double bottom = Engine()->GetLevel(2)->GetLayerPrimary()->GetPixelHeight() - 480.0;
  EXPECT_NEAR(View()->cameraY, bottom - 64 + 20, 1e-3);
  EXPECT_NEAR(Game.CurrentHero->GetSpriteY() - View()->cameraY, onScreen, 1e-2);
  EXPECT_EQ(Game.CurrentHero->GetCoursesDone(), 1);
  EXPECT_EQ(Game.CurrentHero->GetRouteBits(), 0x80000000u);
  EXPECT_EQ(Game.RouteMapMarker, marker) << "one marker, moved";
  EXPECT_EQ(Game.RouteMapMarker->x, 50.0);
  EXPECT_EQ(Game.BannerPhase, 1);
  EXPECT_EQ(Game.BannerX, -196.0f);
}

TEST_F(CourseFlowTest, TheFifthExitEndsTheRunWithItsSummary) {
  ASSERT_TRUE(StartCourse(0));
  // These steps lead over courses 2, 5 and 8 to 13. The camera is put back at the top before each
  // start because the previous one left it near the bottom.
  for (int step : {1, 1, -1, 1}) {
    ClimbToTop();
    ASSERT_TRUE(StartCourse(step));
  }
  ASSERT_EQ(Game.CourseIndex, 13);
  ClimbToTop();
  ASSERT_TRUE(StartCourse(1));
  EXPECT_TRUE(Game.RunOver);
  EXPECT_FALSE(Game.RunTimedOut);
  EXPECT_EQ(Game.CourseIndex, 13) << "the last course stays on screen";
  EXPECT_EQ(Game.CourseRow, 5);
  EXPECT_EQ(Game.RunCoursesDone, 5);
  // The fifth exit was also to the right, so recording it would have set the next bit and given
  // 0xD8000000.
  EXPECT_EQ(Game.RunRoute, 0xD0000000u) << "right, right, left, right; the last exit is not a side";
  // Each second left is worth 150 bones on top of those collected: 10 seconds and 7 bones would
  // make 1507.
  EXPECT_EQ(Game.RunBones, Game.CurrentHero->GetTimeLeftSeconds() * 150 + Game.CurrentHero->GetBones());
  EXPECT_EQ(Game.CompletionLetters[0].y, -86.0f);
  EXPECT_EQ(Game.CompletionLetters[8].y, -1686.0f);
  EXPECT_EQ(Game.CompletionLetters[3].acceleration, 0.00072f);
}

}  // namespace
