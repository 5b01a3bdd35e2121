/*
 * Drives the real game one 20 ms logic step at a time and lets a ClimbBot play it through key
 * events. The other helpers advance the game through Step, which moves the clock and then runs
 * either a full frame or the logic alone. A run has to be started before Climb, since Climb ends
 * at once without a current hero. The button's last sent state is kept in buttonDown_, so a climb
 * sends an event only when the bot changes its mind.
 */
#include "tests/game/flapbot/flapbot_session.h"

#include "engine/core/KGError.h"
#include "engine/core/KGViewPort.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/play/Hero.h"
#include "game/shell/FrameDriver.h"
#include "game/shell/GameState.h"
#include "game/shell/ScreenModes.h"

namespace flapbot {

namespace {

// The key the game binds to "The Button".
constexpr SDL_Scancode kButtonKey = SDL_SCANCODE_Z;

}  // namespace

// Row r ends just before course r * (r + 1) / 2: course 0 gives row 1, courses 1 and 2 give row 2,
// and course 3 starts row 3.
int RowOf(int course) {
  int row = 1;
  while (course >= row * (row + 1) / 2) ++row;
  return row;
}

void FlapBotTest::SetUp() {
  GameTest::SetUp();
  ASSERT_TRUE(StartGame());
  Game.VerticalSync = false;
  ASSERT_TRUE(Step(true));
}

bool FlapBotTest::StartRun(int difficulty, int course, int stepsPerFrame) {
  return StartRunAtEffectsLevel(difficulty, course, 3, stepsPerFrame);
}

bool FlapBotTest::Step(bool draw) {
  AdvanceMilliseconds(20);
  ++stepsTaken_;
  KGError failure;
  if (draw) return !RunFrame().IsError();
  RunFrameSteps(&failure);
  return !failure.IsError();
}

void PushKeyEvent(SDL_Scancode key, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = key;
  SDL_PushEvent(&event);
}

void FlapBotTest::PressButton(bool down) {
  PushKeyEvent(kButtonKey, down);
  buttonDown_ = down;
}

ClimbResult FlapBotTest::Climb(ExitSide side, int limit, int stepsPerFrame) {
  ClimbBot bot(side);
  ClimbResult result;
  const int course = Game.CourseIndex;
  for (int step = 0; step < limit; ++step) {
    // Checked before each step because the last one may have removed the hero or ended the run.
    if (Game.CurrentHero == nullptr || Game.RunOver) break;
    const Hero& hero = *Game.CurrentHero;
    // Taken before the step, since the hero may be gone after it.
    result.topX = hero.GetX();
    result.topY = hero.GetY();
    const bool down = bot.Decide(hero);
    if (down != buttonDown_) PressButton(down);
    if (!Step(step % stepsPerFrame == stepsPerFrame - 1)) break;
    result.steps = step + 1;
    if (afterClimbStep_) afterClimbStep_();
    // The hero's address is only compared here, not followed, so this holds even when the step
    // replaced the hero.
    if (Game.CourseIndex != course || Game.CurrentHero != &hero) {
      result.reachedTop = true;
      break;
    }
  }
  // A run that ended for a reason other than the clock counts as a climb to the top.
  if (Game.RunOver && !Game.RunTimedOut) result.reachedTop = true;
  // Leaves the key up for whatever is played next.
  if (buttonDown_) PressButton(false);
  result.plans = bot.Plans();
  result.divergences = bot.Divergences();
  return result;
}

bool FlapBotTest::StartRunAtEffectsLevel(int difficulty, int course, int effectsLevel, int stepsPerFrame) {
  Game.Difficulty = difficulty;
  Game.EffectsLevel = effectsLevel;
  Game.CourseIndex = course;
  Game.CourseRow = RowOf(course);
  StartTransition(kTransitionStartRun);
  for (int k = 0; k < 200; ++k) {
    if (Game.ScreenMode == kScreenPlay && Game.TransitionState == kTransitionIdle) return Game.CurrentHero != nullptr;
    if (!Step(k % stepsPerFrame == stepsPerFrame - 1)) return false;
  }
  return false;
}

bool FlapBotTest::Steps(int count) {
  for (int k = 0; k < count; ++k) {
    if (!Step(k % kStepsPerFrame == kStepsPerFrame - 1)) return false;
  }
  return true;
}

bool FlapBotTest::StepToHandOver(int limit) {
  for (int k = 0; k < limit && Game.TransitionState == kTransitionIdle; ++k) {
    if (!Step(k % kStepsPerFrame == kStepsPerFrame - 1)) return false;
  }
  return Game.TransitionState == kTransitionRunOver;
}

bool FlapBotTest::StepToRecords() {
  for (int k = 0; k < 200 && Game.CurrentHero != nullptr; ++k) {
    if (!Step(k % kStepsPerFrame == kStepsPerFrame - 1)) return false;
  }
  return Game.CurrentHero == nullptr;
}

void FlapBotTest::ExpectFrontEndLevelBound() {
  constexpr int kFrontEndLevel = 99;
  EXPECT_EQ(Game.CourseIndex, 0);
  EXPECT_FALSE(Game.RunOver);
  EXPECT_EQ(Game.Engine->GetViewPort(0)->GetLevel(), Game.Engine->GetLevel(kFrontEndLevel));
}

}  // namespace flapbot
