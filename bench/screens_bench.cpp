// The ending credits, headless on the software device with the generated
// data: one step of UpdateEndingCredits on the longest page while its
// characters fade (each written with its own alpha escape) and a whole
// RunFrame of the ending (one step and the drawn frame). Run on one core.
//   goals: the step under 0.2 ms; the frame under 4 ms
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "bench/game_window.h"
#include "bench/goal_report.h"
#include "engine/core/KGTextArea.h"
#include "game/shell/EndingCredits.h"
#include "game/shell/EndingCreditsPages.h"
#include "game/shell/ErrorLog.h"
#include "game/shell/FrameDriver.h"
#include "game/shell/GameState.h"
#include "game/shell/ScreenObjects.h"
#include "game/shell/Startup.h"
#include "platform/clock.h"

namespace {

constexpr double kStepGoalMs = 0.2;
constexpr double kFrameGoalMs = 4.0;
// The "Special Thanks" page, its characters fading in.
constexpr int kFadingPage = 4;
constexpr int kFadingMoment = kEndingPagesStart + kFadingPage * kEndingPageLength + 800;

platform::ManualClock frameClock{1'000'000'000, 0};

// The ending of a run through the right, right, left and right exits.
void ShowEnding() {
  Game.RunRoute = 0xD0000005u;
  Game.Difficulty = 1;
  ShowEndingCredits(true);
  Game.TransitionState = -1;
}

void EndingStep(benchmark::State& state) {
  ShowEnding();
  for (auto _ : state) {
    Game.CreditsTime = kFadingMoment - 20;
    UpdateEndingCredits(20);
  }
}

void EndingFrame(benchmark::State& state) {
  ShowEnding();
  for (auto _ : state) {
    Game.CreditsTime = kFadingMoment - 20;
    frameClock.Advance(20'000'000);
    benchmark::DoNotOptimize(RunFrame());
  }
}

BENCHMARK(EndingStep)->Unit(benchmark::kMillisecond);
BENCHMARK(EndingFrame)->Unit(benchmark::kMillisecond);

// The measured step wrote the fading page: every character with its alpha.
bool StepWroteTheFadingPage() {
  int escapes = 0;
  int characters = 0;
  for (int line = 0; line < Screens.EndingText->GetNumTextLines(); ++line) {
    const char* text = Screens.EndingText->GetText(line);
    for (const char* c = text; c != nullptr && *c != '\0'; ++c) escapes += std::strncmp(c, "^A", 2) == 0 ? 1 : 0;
  }
  for (const char* c = EndingPageAt(kFadingPage).text; *c != '\0'; ++c) characters += *c != '\n' ? 1 : 0;
  std::printf("fading page: %d characters, %d alpha escapes written\n", characters, escapes);
  return escapes == characters && characters > 0;
}

}  // namespace

int main(int argc, char** argv) {
  platform::ScopedClock scopedClock{frameClock};
  GoalCollector collector;
  if (!RunBenchmarksInGame(WINDHOUND_GAME_DIR, argc, argv, collector)) return 1;
  const bool wrote = StepWroteTheFadingPage();
  ShutdownGame(false);
  CloseLog();
  std::printf("\n");
  bool met = PrintGoal("Ending credits, one step", collector.milliseconds["EndingStep"], kStepGoalMs);
  met = PrintGoal("Ending credits, one frame", collector.milliseconds["EndingFrame"], kFrameGoalMs) && met;
  std::printf("output %s; goals %s\n", wrote ? "checked" : "WRONG", met ? "met" : "MISSED");
  return wrote ? 0 : 1;
}
