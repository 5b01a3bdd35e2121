// A run played through the frame driver: started from the title with "The
// Button", the hero flapping on it, the clock running out, the climb to the
// next course by the side the hero leaves at, and the hero's contacts.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

#include "engine/core/KGOverlay.h"
#include "engine/core/KGTextArea.h"
#include "engine/core/KGViewPort.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/play/BonePickup.h"
#include "game/play/Enemy.h"
#include "game/play/Hero.h"
#include "game/shell/Menus.h"
#include "game/shell/ScreenObjects.h"
#include "game/shell/Settings.h"
#include "tests/game/shell/screens_fixture.h"
#include "tests/support/case_names.h"

namespace {

// Plays runs through the frame driver in 20 ms steps. StartRunFromTitle brings the game from the
// title into a run with key events, and StepUntil waits out the transitions on the way. The tests
// then go on with the key, or put hero and camera straight where a contact or a summit is due, and
// run one step so that the game reacts. Results are read from the Game and Screens globals and
// from play counts, which are compared with a count taken beforehand. Level y grows downwards, so
// a climbing hero has a falling y.
constexpr unsigned int kTimeOverSound = 31;
constexpr unsigned int kBoneSound = 202;
constexpr unsigned int kHitSound = 203;

class PlayTest : public shell_test::ScreensTest {
 protected:
  // Sound is on because the tests check play counts and the running music instance.
  Sound Sounds() const override { return Sound::kOn; }

  // Steps until `done` holds; false when it still does not after `limit`.
  bool StepUntil(const std::function<bool()>& done, int limit) {
    // The condition is tested before each step, so nothing runs when it already holds, and once
    // more after the last step. A step that returns an error ends the wait with false.
    for (int k = 0; k < limit && !done(); ++k) {
      if (Step().IsError()) return false;
    }
    return done();
  }

  // The screen number alone is not enough, since a transition can still be running on the new
  // screen; -1 says that none is. Screen 3 is the course selection and 4 the run.
  static bool Settled(int screen) { return Game.ScreenMode == screen && Game.TransitionState == -1; }

  // A tap on the title opens the course selection, a press there starts
  // the run; both through SDL's queue.
  void StartRunFromTitle() {
    ShowMainMenu(true);
    Steps(1);
    PushKey(SDL_SCANCODE_Z, true);
    Steps(2);
    PushKey(SDL_SCANCODE_Z, false);
    // ASSERT leaves only this helper, not the test that called it, which is why callers wrap the
    // call in ASSERT_NO_FATAL_FAILURE. The limit of 200 steps is four seconds.
    ASSERT_TRUE(StepUntil([] { return Settled(3); }, 200)) << "the course selection opens";
    PushKey(SDL_SCANCODE_Z, true);
    Steps(1);
    // Released after one step so that the run begins with the button up. The tests below rely on a
    // hero standing still with its clock not started.
    PushKey(SDL_SCANCODE_Z, false);
    ASSERT_TRUE(StepUntil([] { return Settled(4); }, 200)) << "the run starts and fades in";
  }

  // Looked up on each call because a course change puts another hero in Game.CurrentHero. It needs
  // a run in progress, as the pointer is dereferenced unchecked.
  static Hero& TheHero() { return *Game.CurrentHero; }

  // The hero's place on the level, on the screen that shows it.
  static void PlaceHero(float x, float screenY, double cameraY) {
    // The hero's level position is the camera's plus the place on the screen: camera 32 and
    // screenY 250 give y 282. Moving only one of them would shift the hero in the view.
    Game.Engine->SetCameraPos(0, 0.0, cameraY);
    TheHero().SetPosition(x, static_cast<float>(cameraY) + screenY);
  }

  static double CameraY() { return Game.Engine->GetViewPort(0)->cameraY; }

  static bool MusicPlaying() {
    const KAResource* music = Game.AudioEngine->FindResource(MusicTrack[Game.SelectedMusicTrack].soundId);
    // The track may have been played before, so the test is for the current instance still being
    // found in the resource, not for a play count.
    return music != nullptr && music->FindInstance(Game.CurrentMusicInstance) >= 0;
  }
};

TEST_F(PlayTest, TheButtonOnTheCourseSelectionStartsARunOnTheFirstCourse) {
  const unsigned int musicBefore = TimesPlayed(MusicTrack[Game.SelectedMusicTrack].soundId);
  ASSERT_NO_FATAL_FAILURE(StartRunFromTitle());
  EXPECT_EQ(Game.CourseIndex, 0);
  EXPECT_EQ(Game.Engine->GetViewPort(0)->GetLevel(), Game.Engine->GetLevel(0));
  ASSERT_NE(Game.CurrentHero, nullptr);
  EXPECT_FALSE(Game.RunOver);
  EXPECT_EQ(TimesPlayed(MusicTrack[Game.SelectedMusicTrack].soundId), musicBefore + 1);
  EXPECT_TRUE(MusicPlaying());
  EXPECT_FALSE(Screens.CourseSelectTitle->GetVisibility()) << "the selection has gone";
  EXPECT_TRUE(Screens.HudPanelLeft->GetVisibility());
}

TEST_F(PlayTest, HoldingTheButtonMakesTheHeroRiseAndItStandsWithoutIt) {
  ASSERT_NO_FATAL_FAILURE(StartRunFromTitle());
  const float ground = TheHero().GetY();
  Steps(25);
  EXPECT_NEAR(TheHero().GetY(), ground, 0.5) << "no button, no flight";
  // The clock waits for the first flap, so standing on the ground costs no time.
  EXPECT_FALSE(TheHero().IsClockStarted());
  PushKey(SDL_SCANCODE_Z, true);
  Steps(25);
  EXPECT_LT(TheHero().GetY(), ground - 32.0f) << "half a second of flapping climbs a cell at least";
  EXPECT_TRUE(TheHero().IsClockStarted());
  PushKey(SDL_SCANCODE_Z, false);
  const float released = TheHero().GetY();
  Steps(50);
  EXPECT_GT(TheHero().GetY(), released) << "without the button the hero falls back";
}

TEST_F(PlayTest, TheClockRunningOutEndsTheRun) {
  // Set before the run starts, since the hero's time is given out at the start. The limit is in
  // seconds, while GetTimeLeft counts milliseconds.
  Game.TimeLimit = 1;
  ASSERT_NO_FATAL_FAILURE(StartRunFromTitle());
  const unsigned int timeOvers = TimesPlayed(kTimeOverSound);
  // One step of the button is enough to start the clock, which goes on after the release. This
  // step and the 40 below make the 820 ms; at most 20 more carry it past the second.
  PushKey(SDL_SCANCODE_Z, true);
  Steps(1);
  PushKey(SDL_SCANCODE_Z, false);
  Steps(40);
  ASSERT_FALSE(Game.RunOver) << "time is left after 820 ms";
  ASSERT_TRUE(StepUntil([] { return Game.RunOver; }, 20));
  EXPECT_EQ(TheHero().GetTimeLeft(), 0);
  EXPECT_TRUE(Game.RunTimedOut);
  EXPECT_EQ(TimesPlayed(kTimeOverSound), timeOvers + 1);
  EXPECT_EQ(Game.RunSeconds, 1);
  EXPECT_EQ(Game.RunBones, TheHero().GetBones());
  EXPECT_EQ(Game.RunCoursesDone, TheHero().GetCoursesDone());
  // From -86, -236 and 480: the run-end display has made its first 20 ms
  // step in the same logic step.
  EXPECT_FLOAT_EQ(Game.TimeOverLetters[0].y, -78.8f);
  EXPECT_FLOAT_EQ(Game.TimeOverLetters[3].y, -228.8f);
  EXPECT_FLOAT_EQ(Game.TimeOverLetters[4].y, 472.8f);
  EXPECT_FLOAT_EQ(Game.TimeOverLetters[7].speed, -0.36f);
  EXPECT_FLOAT_EQ(Game.TimeOverLetters[7].limit, 0.36f);
  const float over = TheHero().GetY();
  PushKey(SDL_SCANCODE_Z, true);
  Steps(25);
  EXPECT_GT(TheHero().GetY(), over) << "the button no longer flies: the hero falls away through the tiles";
  EXPECT_EQ(TimesPlayed(kTimeOverSound), timeOvers + 1) << "the time-out is announced once";
}

// Where the hero is put and where one step should lead. A `courseAfter` of 0 means that the run
// stays on the first course, and the test derives the checks for a new hero and the banner from
// it. The camera decides whether the summit is reached: 32 and 0 count, 96 does not.
struct SummitCase {
  const char* name;
  float heroX;
  double cameraY;
  int courseAfter;
  int rowAfter;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SummitCase. Without it a case would be printed as raw bytes.
void PrintTo(const SummitCase& c, std::ostream* out) { *out << c.name; }

// Adds the parameter to PlayTest, so that the TEST_P body has both GetParam and the helpers for
// starting a run and placing the hero.
class SummitTest : public PlayTest, public ::testing::WithParamInterface<SummitCase> {};

INSTANTIATE_TEST_SUITE_P(Play, SummitTest,
                         ::testing::Values(SummitCase{"left half at the summit goes left", 300.0f, 32.0, 1, 2},
                                           SummitCase{"right half at the summit goes right", 340.0f, 0.0, 2, 2},
                                           SummitCase{"below the summit stays", 340.0f, 96.0, 0, 1}),
                         test_support::ByPrintedCase());

TEST_P(SummitTest, AClimbedCourseLeadsOnByTheSideTheHeroLeavesAt) {
  const SummitCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartRunFromTitle());
  // Kept only to compare addresses after the step; it is not dereferenced once the course may have
  // changed.
  Hero* first = Game.CurrentHero;
  PlaceHero(c.heroX, 250.0f, c.cameraY);
  Steps(1);
  EXPECT_EQ(Game.CourseIndex, c.courseAfter);
  EXPECT_EQ(Game.CourseRow, c.rowAfter);
  EXPECT_EQ(Game.Engine->GetViewPort(0)->GetLevel(), Game.Engine->GetLevel(c.courseAfter));
  ASSERT_NE(Game.CurrentHero, nullptr);
  EXPECT_EQ(Game.CurrentHero != first, c.courseAfter != 0) << "a new course takes a new hero";
  EXPECT_EQ(Game.BannerPhase != 0, c.courseAfter != 0) << "the checkpoint banner starts on a new course";
  // The bottom of a course has the larger camera y, so entering a new one moves the camera well
  // below the summit. In the case that stays, it was already at 96.
  EXPECT_GT(CameraY(), 32.0) << "the new course is entered at its bottom";
  EXPECT_FALSE(Game.RunOver);
}

TEST_F(PlayTest, TheRouteMapShowsTheCourseOneAndAHalfSecondsIn) {
  ASSERT_NO_FATAL_FAILURE(StartRunFromTitle());
  // Set after the start because the intro clock has already run during the fade-in. The 75 steps
  // bring it from -1500 to 0, the last moment at which nothing shows.
  Game.CourseIntroTime = -1500;
  Steps(75);
  ASSERT_NE(Game.RouteMapIcons[0], nullptr);
  EXPECT_EQ(Game.RouteMapIcons[0]->GetAlpha(), 0) << "nothing shows before 1.5 s";
  EXPECT_EQ(Game.RouteMapMarker->GetAlpha(), 0);
  Steps(1);
  // The frame fades in to 192 rather than 255: 192 * 20 / 250 = 15.36 gives 15. The marker fades
  // out from 255 over 1500 ms: 255 * 1480 / 1500 = 251.6 gives 251.
  EXPECT_EQ(Game.RouteMapFrames[0]->GetAlpha(), 15) << "20 ms of the frame's 250";
  EXPECT_EQ(Game.RouteMapMarker->GetAlpha(), 251) << "the marker appears and fades";
  Steps(74);
  EXPECT_EQ(Game.RouteMapFrames[0]->GetAlpha(), 192);
  EXPECT_EQ(Game.RouteMapIcons[0]->GetAlpha(), 192);
  EXPECT_FALSE(Game.RouteMapMarker->GetVisibility()) << "the marker is gone at 1.5 s";
}

TEST_F(PlayTest, TheCheckpointBannerCrossesTheScreenOnANewCourse) {
  ASSERT_NO_FATAL_FAILURE(StartRunFromTitle());
  EXPECT_FALSE(Screens.CheckpointBanner->GetVisibility()) << "no banner on the first course";
  PlaceHero(340.0f, 250.0f, 0.0);
  Steps(1);
  ASSERT_EQ(Game.CourseIndex, 2);
  EXPECT_TRUE(Screens.CheckpointBanner->GetVisibility());
  EXPECT_DOUBLE_EQ(Screens.CheckpointBanner->GetLocation().x, -196.0);
  EXPECT_DOUBLE_EQ(Screens.CheckpointBanner->GetLocation().y, 400.0);
  float slowest = Game.BannerSpeed;
  double lastX = -196.0;
  // The banner ends by setting its phase to 0; the limit of 500 steps, ten seconds, keeps a banner
  // that does not end from hanging the test.
  for (int k = 0; k < 500 && Game.BannerPhase != 0; ++k) {
    Steps(1);
    const double x = Screens.CheckpointBanner->GetLocation().x;
    ASSERT_GT(x, lastX) << "the banner only moves right";
    lastX = x;
    slowest = std::min(slowest, Game.BannerSpeed);
  }
  EXPECT_EQ(Game.BannerPhase, 0);
  EXPECT_FALSE(Screens.CheckpointBanner->GetVisibility()) << "hidden once off the right edge";
  EXPECT_FLOAT_EQ(slowest, 0.032f) << "it slows to its crawl on the way";
  EXPECT_GE(lastX, 560.0);
}

TEST_F(PlayTest, ABoneTouchedIsCollectedAndItsSparklesFade) {
  ASSERT_NO_FATAL_FAILURE(StartRunFromTitle());
  ASSERT_GT(Game.BoneList->count, 0) << "the first course has bones";
  const int bones = Game.BoneList->count;
  const unsigned int pickups = TimesPlayed(kBoneSound);
  BonePickup* bone = Game.BoneList->GetFirst();
  // Places the camera so that the bone, and the hero put on it, are 240 below the top of the view.
  // `bone` is not read after the step, in which it leaves the list.
  Game.Engine->SetCameraPos(0, 0.0, bone->GetY() - 240.0);
  TheHero().SetPosition(bone->GetX(), bone->GetY());
  const int timeLeft = TheHero().GetTimeLeft();
  Steps(1);
  EXPECT_EQ(TheHero().GetBonesCollected(), 1);
  EXPECT_EQ(Game.BoneList->count, bones - 1);
  EXPECT_EQ(TimesPlayed(kBoneSound), pickups + 1);
  EXPECT_EQ(TheHero().GetTimeLeft(), timeLeft + 3000) << "the clock has not started: only the bonus moves it";
  EXPECT_GT(Game.EffectList->count, 0) << "the bone bursts into sparkles";
  // Waits for up to 250 steps, five seconds, until the effect list is empty again.
  EXPECT_TRUE(StepUntil([] { return Game.EffectList->count == 0; }, 250)) << "every sparkle ends and leaves";
}

TEST_F(PlayTest, AnEnemyTouchedCostsTenSecondsOnceWhileTheHeroIsProtected) {
  ASSERT_NO_FATAL_FAILURE(StartRunFromTitle());
  ASSERT_GT(Game.EnemyList->NumItems(), 0) << "the first course has enemies";
  const int enemies = Game.EnemyList->NumItems();
  Enemy* enemy = (*Game.EnemyList)[0];
  const unsigned int hits = TimesPlayed(kHitSound);
  const int timeLeft = TheHero().GetTimeLeft();
  Game.Engine->SetCameraPos(0, 0.0, enemy->GetY() - 240.0);
  // First 100 to the side at the same height, so that the loss of time below is due to the contact
  // and not to the enemy being in view.
  TheHero().SetPosition(enemy->GetX() + 100.0f, enemy->GetY());
  Steps(1);
  EXPECT_EQ(TheHero().GetTimeLeft(), timeLeft) << "an enemy out of reach does nothing";
  TheHero().SetPosition(enemy->GetX(), enemy->GetY());
  Steps(1);
  EXPECT_EQ(TheHero().GetTimeLeft(), timeLeft - 10000);
  EXPECT_EQ(TimesPlayed(kHitSound), hits + 1);
  // Put back on the enemy so that the unchanged time shows the protection and not a hero that has
  // moved away. The 10 steps are 200 ms, well inside the two seconds.
  TheHero().SetPosition(enemy->GetX(), enemy->GetY());
  Steps(10);
  EXPECT_EQ(TheHero().GetTimeLeft(), timeLeft - 10000) << "protected for two seconds";
  EXPECT_EQ(Game.EnemyList->NumItems(), enemies) << "static enemies stay";
}

}  // namespace
