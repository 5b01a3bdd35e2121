// The course decoration's costs, headless on the software device with the
// generated data after the game's own start-up, on one core: the set-up of
// one difficulty's fifteen levels at effects level 3 with bump mapping, so
// with every background effect; the draw-tile hook's early answer for the
// tiles it leaves to the engine; and the two frames the hook draws in, the
// storm course with its flash on and the night-sky course's silhouette
// (effects level 1: from level 2 on the planet hides that layer), each beside
// the same frame without the hook.
//   goal: the hook's early answer under 10 ns per call (thread CPU time)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "bench/game_window.h"
#include "engine/core/KGLevel.h"
#include "engine/core/KGViewPort.h"
#include "engine/core/KGraphicsEngine.h"
#include "engine/direct3d/KGLayerDirect3D.h"
#include "game/play/CourseSetUp.h"
#include "game/play/SpecialTiles.h"
#include "game/shell/ErrorLog.h"
#include "game/shell/GameState.h"
#include "game/shell/Startup.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kEarlyAnswerGoalNs = 10.0;
constexpr int kStormCourse = 12;
constexpr int kNightSkyCourse = 13;
constexpr int kCallsPerFrame = 4500;

double setUpMs = 0;
double earlyAnswerNs[2] = {};
double frameMs[2][2] = {};  // [storm, night sky][without, with the hook]
int claimedTiles[2] = {};

bool SetUpAt(int effectsLevel) {
  Game.EffectsLevel = effectsLevel;
  return SetUpCourseLevel();
}

void SetUpWithEveryEffect(benchmark::State& state) {
  double total = 0;
  for (auto _ : state) {
    ForgetCourseSetUp();
    const Clock::time_point start = Clock::now();
    if (!SetUpAt(3)) {
      state.SkipWithError("the set-up failed; see ErrorLog.txt");
      return;
    }
    total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  setUpMs = total / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}

// The thread's own time, so that a busy machine's other work does not count
// against a few nanoseconds.
double ThreadCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// A frame's worth of calls for tiles of a layer the hook leaves alone:
// argument 0 a layer of another index, 1 layer 7 of another tile set.
void HookEarlyAnswer(benchmark::State& state) {
  if (!SetUpAt(3)) {
    state.SkipWithError("the set-up failed; see ErrorLog.txt");
    return;
  }
  const int which = static_cast<int>(state.range(0));
  Game.Engine->SetCurrentLayer(Game.Engine->GetLayer(0, which == 0 ? 3 : 7));
  const KGDrawTileFunc hook(&DrawSpecialTileDirect3D);
  KGDrawTileInfoD3D info;
  info.callKind = KGDrawTileAsk;
  long calls = 0;
  double ns = 0;
  for (auto _ : state) {
    const double start = ThreadCpuNs();
    for (int i = 0; i < kCallsPerFrame; ++i) {
      info.tileId = static_cast<std::uint16_t>(i);
      benchmark::DoNotOptimize(hook(Game.Engine, &info));
    }
    ns += ThreadCpuNs() - start;
    calls += kCallsPerFrame;
  }
  Game.Engine->SetCurrentLayer(nullptr);
  earlyAnswerNs[which] = calls > 0 ? ns / static_cast<double>(calls) : 0;
}

void DrawOneFrame(std::uint32_t time) {
  Game.Engine->SetTime(time);
  Game.Engine->UpdateFrame();
  Game.Engine->Interpolate(1.0f);
  Game.Engine->DrawFrame();
}

// Counts the tiles the hook drew in one frame, so the frame is known to
// hold some.
int ClaimedInOneFrame() {
  static int drawn = 0;
  drawn = 0;
  Game.Engine->RegisterDrawTileFunc(KGDrawTileFunc(+[](KGraphicsEngine* engine, KGDrawTileInfo* info) {
    const int answer = DrawSpecialTileDirect3D(engine, info);
    if (info->callKind == KGDrawTileDraw) drawn += answer;
    return answer;
  }));
  DrawOneFrame(0);
  return drawn;
}

// Argument 0: the storm's flash frame, 1: the night-sky silhouette frame;
// argument 1: with the hook registered.
void HookFrame(benchmark::State& state) {
  const int course = state.range(0) == 0 ? kStormCourse : kNightSkyCourse;
  const bool hooked = state.range(1) != 0;
  if (!SetUpAt(course == kStormCourse ? 3 : 1) || Game.Engine->SetViewPortLevel(0, course).IsError()) {
    state.SkipWithError("the course could not be shown; see ErrorLog.txt");
    return;
  }
  Game.Engine->SetCameraPos(0, 0.0, 1.0e9);
  Game.LightningFlash = 1.0f;
  claimedTiles[state.range(0)] = ClaimedInOneFrame();
  Game.Engine->RegisterDrawTileFunc(hooked ? KGDrawTileFunc(&DrawSpecialTileDirect3D) : KGDrawTileFunc());
  double total = 0;
  std::uint32_t time = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    DrawOneFrame(time += 20);
    total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  frameMs[state.range(0)][hooked ? 1 : 0] = total / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
  Game.LightningFlash = 0.0f;
  Game.Engine->RegisterDrawTileFunc(KGDrawTileFunc(&DrawSpecialTileDirect3D));
}

BENCHMARK(SetUpWithEveryEffect)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(HookEarlyAnswer)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(HookFrame)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);

void PrintReport() {
  std::printf("\nSet-up of one difficulty's fifteen levels with every effect (Normal, effects level 3): %.1f ms\n",
              setUpMs);
  const double slowest = std::max(earlyAnswerNs[0], earlyAnswerNs[1]);
  std::printf("Draw hook, early answer: %.2f ns per call (another layer), %.2f ns (layer 7 of another set)\n",
              earlyAnswerNs[0], earlyAnswerNs[1]);
  std::printf("  (goal: under %.0f ns per call: %s)\n", kEarlyAnswerGoalNs,
              slowest > 0 && slowest < kEarlyAnswerGoalNs ? "met" : "MISSED");
  const char* names[2] = {"Storm flash frame", "Night-sky silhouette frame"};
  for (int k = 0; k < 2; ++k) {
    std::printf("%s: %.2f ms without the hook, %.2f ms with it (%d tiles drawn by the hook)%s\n", names[k],
                frameMs[k][0], frameMs[k][1], claimedTiles[k], claimedTiles[k] > 0 ? "" : " -- NO TILES CLAIMED");
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::ConsoleReporter reporter;
  if (!RunBenchmarksInGame(WINDHOUND_GAME_DIR, argc, argv, reporter)) return 1;
  ShutdownGame(false);
  CloseLog();
  PrintReport();
  return 0;
}
