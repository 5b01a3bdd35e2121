// What the benchmarks that run the game in process share: a headless run on
// one core in the game's own folder, the main window made as the program
// makes it, windowed, and the benchmarks run in the started game.
#pragma once

#include <sched.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "game/shell/ErrorLog.h"
#include "game/shell/GameState.h"
#include "game/shell/MainWindow.h"
#include "game/shell/ProgramResources.h"
#include "game/shell/Startup.h"
#include "platform/program_entry.h"
#include "platform/resources.h"

// Dummy video and audio, one core (the goals hold on one), the game folder.
inline void StartHeadlessOnOneCore(const char* gameFolder) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  sched_setaffinity(0, sizeof one, &one);
  std::filesystem::current_path(gameFolder);
}

inline void OpenGameWindow() {
  if (Game.MainWindow != nullptr) return;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  RegisterWindhoundResources();
  LoadStringA(instance, kWindowTitleString, Game.WindowTitle, sizeof Game.WindowTitle);
  LoadStringA(instance, kWindowClassString, Game.WindowClassName, sizeof Game.WindowClassName);
  RegisterMainWindowClass(instance);
  CreateMainWindow(instance, 1);
  Game.FullScreen = false;
}

// The benchmarks run in the game started as the program starts it, shut down
// before the report; 1 when the start-up failed.
inline int RunBenchmarksInStartedGame(const char* gameFolder, int argc, char** argv, void (*printReport)()) {
  StartHeadlessOnOneCore(gameFolder);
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
  printReport();
  return 0;
}
