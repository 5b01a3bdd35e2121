// The game's start-up, headless on the software device with the generated
// data: a first start to the first frame of the logo screen and its
// shutdown, with the time of each start-up step, and the back-end switch's
// shutdown and re-initialisation that keeps the audio. Run on one core.
//   goals: the first start under 1 s, the re-initialisation under 0.3 s
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/game_window.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/shell/ErrorLog.h"
#include "game/shell/GameState.h"
#include "game/shell/Startup.h"
#include "game/shell/StartupSteps.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFirstStartGoalSeconds = 1.0;
constexpr double kSwitchGoalSeconds = 0.3;

// Seconds per step name, summed over every iteration.
std::map<std::string, double> stepSeconds;
std::vector<std::string> stepOrder;
double firstStartSeconds = 0;
double switchSeconds = 0;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// InitializeGame's steps one by one, each timed; then the first frame.
bool TimedFirstStart() {
  for (const StartupStep& step : StartupSteps()) {
    const Clock::time_point start = Clock::now();
    const bool ran = step.run(false);
    if (!stepSeconds.contains(step.name)) stepOrder.push_back(step.name);
    stepSeconds[step.name] += SecondsSince(start);
    if (!ran) return false;
  }
  const Clock::time_point start = Clock::now();
  Game.Engine->DrawFrame();
  stepSeconds["first logo frame"] += SecondsSince(start);
  if (stepOrder.back() != "first logo frame") stepOrder.push_back("first logo frame");
  return true;
}

void FirstStart(benchmark::State& state) {
  OpenGameWindow();
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    if (!TimedFirstStart()) {
      state.SkipWithError("start-up failed; see ErrorLog.txt");
      break;
    }
    firstStartSeconds += SecondsSince(start);
    state.PauseTiming();
    ShutdownGame(false);
    Game.ScreenMode = 0;
    state.ResumeTiming();
  }
  firstStartSeconds /= static_cast<double>(state.iterations());
  for (auto& [name, seconds] : stepSeconds) seconds /= static_cast<double>(state.iterations());
}

void BackEndSwitch(benchmark::State& state) {
  OpenGameWindow();
  if (!InitializeGame(false)) {
    state.SkipWithError("start-up failed; see ErrorLog.txt");
    return;
  }
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    ShutdownGame(true);
    if (!InitializeGame(true)) {
      state.SkipWithError("re-initialisation failed; see ErrorLog.txt");
      break;
    }
    switchSeconds += SecondsSince(start);
  }
  switchSeconds /= static_cast<double>(state.iterations());
  ShutdownGame(false);
}

BENCHMARK(FirstStart)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BackEndSwitch)->Unit(benchmark::kMillisecond)->Iterations(5);

void PrintGoal(const char* what, double seconds, double goal) {
  std::printf("%-28s %8.1f ms   (goal under %.0f ms: %s)\n", what, seconds * 1000, goal * 1000,
              seconds < goal ? "met" : "MISSED");
}

void PrintReport() {
  std::printf("\nStart-up steps (mean of the first starts):\n");
  std::string slowest;
  for (const std::string& name : stepOrder) {
    std::printf("  %-26s %8.1f ms\n", name.c_str(), stepSeconds[name] * 1000);
    if (slowest.empty() || stepSeconds[name] > stepSeconds[slowest]) slowest = name;
  }
  if (!slowest.empty()) std::printf("Slowest step: %s\n\n", slowest.c_str());
  PrintGoal("First start to the logo", firstStartSeconds, kFirstStartGoalSeconds);
  PrintGoal("Back-end switch", switchSeconds, kSwitchGoalSeconds);
}

}  // namespace

int main(int argc, char** argv) {
  StartHeadlessOnOneCore(WINDHOUND_GAME_DIR);
  OpenLog();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  CloseLog();
  PrintReport();
  return 0;
}
