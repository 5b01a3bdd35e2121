// The gameplay's cost per step, headless on the software device with the
// generated data after the game's own start-up: the play logic of one 20 ms
// step on course 0 (Normal) with the hero climbing through its wind strip,
// past bones and static enemies, to the top, pressed by the button schedule
// the flap-bot chose in a climb of its own before the timing; one hero move
// inside a wind strip; the set-up of one difficulty's fifteen levels; and
// the whole play step (spawner and ambient actors included, drawing not) on
// the courses busiest with moving decoration at effects level 3 and during
// the completion display. Run on one core.
//   goal: the play step's median under 0.1 ms, over a climb that reaches the
//   top, passes through wind and collects a bone
//   goal: each busy course's and the completion display's play step median
//   under 0.5 ms
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/game_window.h"
#include "engine/core/KGViewPort.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/play/AmbientActor.h"
#include "game/play/BonePickup.h"
#include "game/play/CourseFlow.h"
#include "game/play/CourseSetUp.h"
#include "game/play/CourseTally.h"
#include "game/play/EffectSprite.h"
#include "game/play/Enemy.h"
#include "game/play/Hero.h"
#include "game/play/MarkerRecords.h"
#include "game/shell/ErrorLog.h"
#include "game/shell/GameState.h"
#include "game/shell/PlayStep.h"
#include "game/shell/Startup.h"
#include "tests/game/flapbot/climb_bot.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kPlayStepGoalMs = 0.1;
constexpr int kStepsPerRun = 3000;  // 60 s of play
std::vector<double> stepMs;
double heroMoveNs = 0;
float climbedPixels = 0;
double setUpMs = 0;

bool StartRunOn(int course, int row) {
  delete Game.CurrentHero;
  Game.CurrentHero = nullptr;
  Game.CourseIndex = course;
  Game.CourseRow = row;
  Game.RunOver = false;
  Game.Difficulty = 1;
  return StartCourse(0);
}

bool StartRunOnCourseZero() { return StartRunOn(0, 1); }


// The gameplay part of one play step, in the frame driver's order.
void PlayLogicStep(std::uint32_t gameTime) {
  Hero* hero = Game.CurrentHero;
  hero->Update(20);
  if (!Game.RunOver) {
    hero->CheckPickups();
    hero->CheckEnemyHits();
  }
  for (int i = Game.EnemyList->NumItems() - 1; i >= 0; --i) {
    if (!(*Game.EnemyList)[i]->Update(hero, 20)) Game.EnemyList->Remove(i);
  }
  for (BonePickup* bone = Game.BoneList->GetFirst(); bone != nullptr; bone = Game.BoneList->GetNext()) bone->Update(20);
  SetLevelParallax(gameTime, 20);
  for (auto* list : {Game.EffectList, Game.TileEffectList}) {
    EffectSprite* effect = list->GetFirst();
    while (effect != nullptr) {
      if (effect->Update(hero, 20)) {
        effect = list->GetNext();
      } else {
        list->RemoveCurrent(true);
        effect = list->GetCurrent();
      }
    }
  }
}

bool CameraAtTheTop() { return Game.Engine->GetViewPort(0)->cameraY <= 32.0; }

// The button in each step of the bot's climb of course 0.
std::vector<bool> climbSchedule;
bool reachedTop = false;
int bonesCollected = 0;
int stepsInWind = 0;

// Whether the hero's box (-9, -36, 10, 22) overlaps one of course 0's wind
// strips.
bool InAWindStrip(const Hero& hero) {
  const KTVector<WindArrowMarker>& strips = *WindArrowMarkers->Get(0);
  for (int i = 0; i < strips.NumItems(); ++i) {
    const WindArrowMarker& strip = strips[i];
    if (hero.GetX() + 10 > strip.x && hero.GetX() - 9 < strip.x + 32 * strip.length && hero.GetY() + 22 > strip.y &&
        hero.GetY() - 36 < strip.y + 32)
      return true;
  }
  return false;
}

// The bot plays course 0 once, untimed, deciding each step from the hero
// as it is; the button states it chose make the timed runs' schedule.
bool RecordTheBotsClimb() {
  if (!StartRunOnCourseZero()) return false;
  ClimbBot bot(ExitSide::kLeft);
  bool held = false;
  climbSchedule.clear();
  for (int step = 0; step < kStepsPerRun && !Game.RunOver && !CameraAtTheTop(); ++step) {
    const bool down = bot.Decide(*Game.CurrentHero);
    if (step == 0 || down != held) Game.CurrentHero->SetButtonDown(down);
    held = down;
    climbSchedule.push_back(down);
    PlayLogicStep(static_cast<std::uint32_t>(step * 20));
  }
  return CameraAtTheTop();
}

void PlayStep(benchmark::State& state) {
  if (climbSchedule.empty() && !RecordTheBotsClimb()) {
    state.SkipWithError("the bot did not climb course 0");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    if (!StartRunOnCourseZero()) {
      state.SkipWithError("the course could not start; see ErrorLog.txt");
      break;
    }
    const float startY = Game.CurrentHero->GetY();
    stepsInWind = 0;
    state.ResumeTiming();
    for (std::size_t step = 0; step < climbSchedule.size() && !Game.RunOver; ++step) {
      const Clock::time_point start = Clock::now();
      // The input path reports changes of the button only.
      if (step == 0 || climbSchedule[step] != climbSchedule[step - 1]) Game.CurrentHero->SetButtonDown(climbSchedule[step]);
      PlayLogicStep(static_cast<std::uint32_t>(step * 20));
      stepMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      stepsInWind += InAWindStrip(*Game.CurrentHero) ? 1 : 0;
    }
    climbedPixels = startY - Game.CurrentHero->GetY();
    reachedTop = CameraAtTheTop();
    bonesCollected = Game.CurrentHero->GetBonesCollected();
  }
}

// The hero held inside the course's first wind strip, pushed every step.
void HeroMoveInWind(benchmark::State& state) {
  if (!StartRunOnCourseZero() || WindArrowMarkers->Get(0)->NumItems() == 0) {
    state.SkipWithError("no wind strip on course 0");
    return;
  }
  const WindArrowMarker strip = (*WindArrowMarkers->Get(0))[0];
  const auto x = static_cast<float>(strip.x + 16 * strip.length);
  const auto y = static_cast<float>(strip.y + 16);
  long moves = 0;
  double ns = 0;
  for (auto _ : state) {
    Game.CurrentHero->SetPosition(x, y);
    const Clock::time_point start = Clock::now();
    Game.CurrentHero->Update(20);
    ns += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    ++moves;
  }
  heroMoveNs = moves > 0 ? ns / moves : 0;
}

// The course in play goes first: its actors hold sprites of the levels that
// the set-up replaces.
void LeaveTheCourse() {
  delete Game.CurrentHero;
  Game.CurrentHero = nullptr;
  Game.EnemyList->Clear();
  Game.BoneList->Clear();
  Game.EffectList->Clear();
  Game.TileEffectList->Clear();
  Game.AmbientList->Clear();
}

void SetUpOneDifficulty(benchmark::State& state) {
  LeaveTheCourse();
  double total = 0;
  for (auto _ : state) {
    ForgetCourseSetUp();
    const Clock::time_point start = Clock::now();
    if (!SetUpCourseLevel()) {
      state.SkipWithError("the set-up failed; see ErrorLog.txt");
      break;
    }
    total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  setUpMs = total / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}

constexpr double kBusyStepGoalMs = 0.5;
constexpr int kBusySteps = 1500;  // 30 s of play
constexpr int kStormSurge = 12;

struct BusyCourseFigures {
  std::vector<double> stepMs;
  std::vector<double> engineUpdateMs;
  int mostAmbientActors = 0;
};
std::map<std::string, BusyCourseFigures> busyCourses;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

// One play step as the frame driver runs it, drawing left out, timed apart
// from the engine's update of the scene.
void MeasurePlayStep(BusyCourseFigures& figures) {
  Game.GameTime += 20;
  const Clock::time_point start = Clock::now();
  Game.Engine->SetTime(Game.GameTime);
  MoveHeroAndClimb();
  RunPlayModeLogic();
  CheckHeroContacts();
  const Clock::time_point played = Clock::now();
  Game.Engine->UpdateFrame();
  figures.stepMs.push_back(std::chrono::duration<double, std::milli>(played - start).count());
  figures.engineUpdateMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - played).count());
  figures.mostAmbientActors = std::max(figures.mostAmbientActors, Game.AmbientList->count);
}

// A bolt every 300 ms keeps segments on screen in every measured step.
void KeepTheStormStriking(int course, int step) {
  if (course == kStormSurge && step % 15 == 0) Game.AmbientSpawner.lightningCountdown = 0;
}

// The hero rests at the course's foot while the decoration streams past.
void BusyCourseStep(benchmark::State& state, int course, int row, const char* name) {
  Game.EffectsLevel = 3;
  BusyCourseFigures& figures = busyCourses[name];
  for (auto _ : state) {
    state.PauseTiming();
    if (!StartRunOn(course, row)) {
      state.SkipWithError("the course could not start; see ErrorLog.txt");
      break;
    }
    state.ResumeTiming();
    for (int step = 0; step < kBusySteps; ++step) {
      KeepTheStormStriking(course, step);
      MeasurePlayStep(figures);
    }
  }
}

constexpr int kTallySteps = 500;  // the completion display's 10 s

// The last course left at its top: the completion display with its critters,
// glitter and bursts of falling pieces, the play step as the frame driver
// runs it every step of the display.
void CompletionTallyStep(benchmark::State& state) {
  Game.EffectsLevel = 3;
  BusyCourseFigures& figures = busyCourses["the completion tally"];
  for (auto _ : state) {
    state.PauseTiming();
    if (!StartRunOn(0, 1)) {
      state.SkipWithError("the course could not start; see ErrorLog.txt");
      break;
    }
    Game.CourseIndex = 14;
    Game.CourseRow = 5;
    StartCourse(1);
    state.ResumeTiming();
    for (int step = 0; step < kTallySteps && Game.RunOver; ++step) MeasurePlayStep(figures);
    state.PauseTiming();
    DeleteTallyGlitter();
    Game.TransitionState = -1;
    state.ResumeTiming();
  }
}

BENCHMARK(PlayStep)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(CompletionTallyStep)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BusyCourseStep, AquaPark, 14, 5, "Aqua Park")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BusyCourseStep, StormSurge, kStormSurge, 5, "Storm Surge")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BusyCourseStep, SkyBattle, 8, 4, "Sky Battle")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BusyCourseStep, AirGarden, 10, 5, "Air Garden")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(HeroMoveInWind)->Unit(benchmark::kMicrosecond);
BENCHMARK(SetUpOneDifficulty)->Unit(benchmark::kMillisecond)->Iterations(3);

void PrintReport() {
  if (!stepMs.empty()) {
    std::sort(stepMs.begin(), stepMs.end());
    const double median = stepMs[stepMs.size() / 2];
    std::printf("\nPlay step of course 0 (Normal), %zu steps: median %.4f ms, slowest %.4f ms\n", stepMs.size(), median,
                stepMs.back());
    std::printf("  the hero climbed %.0f px in the last run, %s the top, %d bones collected, %d steps in wind\n",
                climbedPixels, reachedTop ? "reaching" : "NOT reaching", bonesCollected, stepsInWind);
    const bool met = median < kPlayStepGoalMs && reachedTop && bonesCollected > 0 && stepsInWind > 0;
    std::printf("  (goal: median under %.1f ms over a climb to the top through wind past bones: %s)\n",
                kPlayStepGoalMs, met ? "met" : "MISSED");
  }
  std::printf("Hero move in a wind strip: %.0f ns\n", heroMoveNs);
  std::printf("Set-up of one difficulty's fifteen levels: %.1f ms\n", setUpMs);
  for (const auto& [name, figures] : busyCourses) {
    const double median = Median(figures.stepMs);
    std::printf("Play step on %s (Normal, effects level 3), %zu steps: median %.4f ms, up to %d ambient actors\n",
                name.c_str(), figures.stepMs.size(), median, figures.mostAmbientActors);
    std::printf("  the engine's update of the same step: median %.4f ms\n", Median(figures.engineUpdateMs));
    std::printf("  (goal: median under %.1f ms: %s)\n", kBusyStepGoalMs, median < kBusyStepGoalMs ? "met" : "MISSED");
  }
}

}  // namespace

int main(int argc, char** argv) {
  StartHeadlessOnOneCore(WINDHOUND_GAME_DIR);
  OpenLog();
  OpenGameWindow();
  if (!InitializeGame(false)) {
    std::printf("start-up failed; see ErrorLog.txt\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ShutdownGame(false);
  CloseLog();
  PrintReport();
  return 0;
}
