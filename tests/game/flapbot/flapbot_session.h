// The flap-bot's session: the real game started in a window of the software
// device in a scratch folder with the generated data, vertical sync off,
// the manual clock moved 20 ms before each logic step, "The Button" pressed
// only through SDL's key queue, and a frame drawn on every tenth step.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>

#include "tests/game/flapbot/climb_bot.h"
#include "tests/game/shell/game_fixture.h"

namespace flapbot {

// What a climb came to: the steps it took, and the hero where it left the
// course (or where the climb was given up).
struct ClimbResult {
  bool reachedTop = false;
  int steps = 0;
  float topX = 0.0f;
  float topY = 0.0f;
  int plans = 0;
  int divergences = 0;
};

// The pyramid row (1 to 5) of a course.
int RowOf(int course);

// A key going down or up, through SDL's queue as the keyboard would.
void PushKeyEvent(SDL_Scancode key, bool down);

class FlapBotTest : public shell_test::GameTest {
 protected:
  static constexpr int kStepsPerFrame = 10;
  static constexpr int kMinuteOfSteps = 3000;

  void SetUp() override;

  // A run started as the course selection starts one, on the given course
  // and difficulty; true once the play screen has faded in. The fade draws
  // a frame every `stepsPerFrame` steps.
  bool StartRun(int difficulty, int course, int stepsPerFrame = 1);

  // One 20 ms logic step; drawn when asked.
  bool Step(bool draw);

  void PressButton(bool down);

  // The bot plays until the hero leaves the course at its top, the run ends
  // or `limit` steps have passed, drawing every `stepsPerFrame`-th step.
  ClimbResult Climb(ExitSide side, int limit = kMinuteOfSteps, int stepsPerFrame = kStepsPerFrame);

  // As `StartRun`, at the given effects level.
  bool StartRunAtEffectsLevel(int difficulty, int course, int effectsLevel, int stepsPerFrame = 1);

  // Logic steps with a frame drawn on every tenth; false at a failed step.
  bool Steps(int count);

  // Steps the run-end display until it hands the run over to the records
  // (transition 4 started), at most `limit` steps; false if it did not.
  bool StepToHandOver(int limit);

  // Steps through the fade until the records have taken the play screen
  // down and shown the next screen; false if that did not come.
  bool StepToRecords();

  // What the records leave after a run: course 0 and the front-end level
  // bound to the view.
  static void ExpectFrontEndLevelBound();

  int stepsTaken_ = 0;
  bool buttonDown_ = false;
  // Called after each step of a climb, for cases that watch the run as it
  // goes (the button is then in the state that step was played with).
  std::function<void()> afterClimbStep_;
};

}  // namespace flapbot
