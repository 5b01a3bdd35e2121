// The records and their screens, headless on the software device with the
// generated data: "highscore.dat" saved and loaded with full tables, one
// logic step of the table screen (33 rows) and of the initials entry, and a
// whole RunFrame of the table screen. Run on one core.
//   goals: save and load together under 5 ms; a step under 0.2 ms; a frame
//   under 4 ms
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/game_window.h"
#include "bench/goal_report.h"
#include "game/audio/KAudioEngine.h"
#include "game/shell/ErrorLog.h"
#include "game/shell/FrameDriver.h"
#include "game/shell/GameState.h"
#include "game/shell/HighScoreTable.h"
#include "game/shell/HighScores.h"
#include "game/shell/InitialsEntry.h"
#include "game/shell/Startup.h"
#include "platform/clock.h"

namespace {

constexpr double kFileGoalMs = 5.0;
constexpr double kStepGoalMs = 0.2;
constexpr double kFrameGoalMs = 4.0;

struct Goal {
  const char* benchmark;
  const char* label;
  double milliseconds;
};

constexpr Goal kGoals[] = {
    {"SaveAndLoad", "Save and load, full tables", kFileGoalMs},
    {"TableStep", "Table screen, one step", kStepGoalMs},
    {"InitialsStep", "Initials entry, one step", kStepGoalMs},
    {"TableFrame", "Table screen, one frame", kFrameGoalMs},
};

platform::ManualClock frameClock{1'000'000'000, 0};

// Every place of every table taken, with a five-course route.
void FillTables() {
  for (int d = 0; d < kDifficultyCount; ++d) {
    for (int p = 0; p < kTablePlaces; ++p) {
      const char initials[3] = {static_cast<char>('A' + p), 'K', static_cast<char>('0' + d)};
      (*Game.HighScoreTables[d])[p] = KHighScoreEntry(initials, 30000u - 2000u * p, 200u + p, 0xD0000000u, 5);
    }
    Game.LatestRunEntries[d] = KHighScoreEntry("   ", 12345u, 321u, 0x50000000u, 5);
    for (int n = 0; n < kCourseRecordCount; ++n) Game.CourseRecords[d][n] = CourseRecord{40000u + n, 4u << 16 | 6u};
  }
}

void SaveAndLoad(benchmark::State& state) {
  FillTables();
  for (auto _ : state) {
    benchmark::DoNotOptimize(SaveHighScores());
    benchmark::DoNotOptimize(LoadHighScores());
  }
}

// The page fades of the attract showing, where every row changes per step.
void TableStep(benchmark::State& state) {
  FillTables();
  ShowHighScoreTable(true);
  Game.TransitionState = -1;
  int k = 0;
  for (auto _ : state) {
    Game.HighScoreTime = 8000 + (k++ % 50) * 20;
    UpdateHighScoreTable(20);
  }
}

void InitialsStep(benchmark::State& state) {
  Game.AccessibleMenus = true;
  ShowInitialsEntry(true);
  Game.TransitionState = -1;
  for (auto _ : state) {
    Game.AutoAdvanceDelay = 0;
    UpdateInitialsEntry(20);
  }
  Game.AccessibleMenus = false;
  // Each advance started a sound; the frames after must not mix them all.
  Game.AudioEngine->StopGroup(1, true);
}

// Browsing holds the first page, so the screen stays.
void TableFrame(benchmark::State& state) {
  FillTables();
  Game.BrowseAllTables = true;
  ShowHighScoreTable(true);
  Game.TransitionState = -1;
  for (auto _ : state) {
    frameClock.Advance(20'000'000);
    benchmark::DoNotOptimize(RunFrame());
  }
}

BENCHMARK(SaveAndLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(TableStep)->Unit(benchmark::kMillisecond);
BENCHMARK(InitialsStep)->Unit(benchmark::kMillisecond);
BENCHMARK(TableFrame)->Unit(benchmark::kMillisecond);

// The game's own records file is put back as it was after the run.
class KeptFile {
 public:
  explicit KeptFile(const std::string& name) : name_(name), existed_(std::filesystem::exists(name)) {
    if (!existed_) return;
    std::ifstream in(name, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ~KeptFile() {
    if (!existed_) {
      std::filesystem::remove(name_);
      return;
    }
    std::ofstream(name_, std::ios::binary).write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
  }
  KeptFile(const KeptFile&) = delete;
  KeptFile& operator=(const KeptFile&) = delete;

 private:
  std::string name_;
  bool existed_;
  std::vector<char> bytes_;
};

}  // namespace

int main(int argc, char** argv) {
  const KeptFile records((std::filesystem::path(WINDHOUND_GAME_DIR) / "highscore.dat").string());
  platform::ScopedClock scopedClock{frameClock};
  GoalCollector collector;
  if (!RunBenchmarksInGame(WINDHOUND_GAME_DIR, argc, argv, collector)) return 1;
  ShutdownGame(false);
  CloseLog();
  std::printf("\n");
  bool met = true;
  for (const Goal& goal : kGoals) met = PrintGoal(goal.label, collector.milliseconds[goal.benchmark], goal.milliseconds) && met;
  std::printf("goals %s\n", met ? "met" : "MISSED");
  return 0;
}
