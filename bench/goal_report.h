// What the game's screen benchmarks share for judging their goals: a console
// reporter that keeps each benchmark's time per iteration in milliseconds,
// and the printed line of one goal.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class GoalCollector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate) milliseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> milliseconds;
};

// Prints the time against its goal; true when the goal is met.
inline bool PrintGoal(const char* what, double milliseconds, double goal) {
  const bool met = milliseconds < goal;
  std::printf("%-32s %8.4f ms   (goal under %.1f ms: %s)\n", what, milliseconds, goal, met ? "met" : "MISSED");
  return met;
}
