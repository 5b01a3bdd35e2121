// The menu screen and the course selection, headless on the software device
// with the generated data: one logic step of each screen's own work (the
// input update with no events, the row colours or the selection update, the
// title letters) and a whole RunFrame of each (one step and the drawn
// frame). Run on one core.
//   goals: a step under 0.1 ms; a frame under 4 ms
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/game_window.h"
#include "bench/goal_report.h"
#include "game/input/KInputEngine.h"
#include "game/shell/CourseSelect.h"
#include "game/shell/ErrorLog.h"
#include "game/shell/FrameDriver.h"
#include "game/shell/GameState.h"
#include "game/shell/Menus.h"
#include "game/shell/Startup.h"
#include "platform/clock.h"

namespace {

constexpr double kStepGoalMs = 0.1;
constexpr double kFrameGoalMs = 4.0;

platform::ManualClock frameClock{1'000'000'000, 0};

void OpenMenu() {
  ShowOptionsMenu(true);
  Game.TransitionState = -1;
}

void OpenCourseSelect() {
  ShowCourseSelect(true);
  Game.TransitionState = -1;
}

void MenuStep(benchmark::State& state) {
  OpenMenu();
  for (auto _ : state) {
    Game.InputEngine->Update();
    ColourMenuRows(20);
    AnimateTitleLetters(20);
  }
}

void CourseSelectStep(benchmark::State& state) {
  OpenCourseSelect();
  for (auto _ : state) {
    Game.InputEngine->Update();
    UpdateCourseSelect(20);
    AnimateTitleLetters(20);
  }
}

void Frames(benchmark::State& state) {
  for (auto _ : state) {
    frameClock.Advance(20'000'000);
    benchmark::DoNotOptimize(RunFrame());
  }
}

void MenuFrame(benchmark::State& state) {
  OpenMenu();
  Frames(state);
}

void CourseSelectFrame(benchmark::State& state) {
  OpenCourseSelect();
  Frames(state);
}

BENCHMARK(MenuStep)->Unit(benchmark::kMillisecond);
BENCHMARK(CourseSelectStep)->Unit(benchmark::kMillisecond);
BENCHMARK(MenuFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(CourseSelectFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  platform::ScopedClock scopedClock{frameClock};
  GoalCollector collector;
  if (!RunBenchmarksInGame(WINDHOUND_GAME_DIR, argc, argv, collector)) return 1;
  ShutdownGame(false);
  CloseLog();
  std::printf("\n");
  bool met = PrintGoal("Menu screen, one step", collector.milliseconds["MenuStep"], kStepGoalMs);
  met = PrintGoal("Course selection, one step", collector.milliseconds["CourseSelectStep"], kStepGoalMs) && met;
  met = PrintGoal("Menu screen, one frame", collector.milliseconds["MenuFrame"], kFrameGoalMs) && met;
  met = PrintGoal("Course selection, one frame", collector.milliseconds["CourseSelectFrame"], kFrameGoalMs) && met;
  std::printf("goals %s\n", met ? "met" : "MISSED");
  return 0;
}
