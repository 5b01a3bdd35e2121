// What the benchmarks that run the game in process share: a headless run on
// one core in the game's own folder, the main window made as the program
// makes it, windowed, the game started in it and benchmarks run there.
#pragma once

#include <benchmark/benchmark.h>
#include <sched.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include "game/shell/ErrorLog.h"
#include "game/shell/FrameDriver.h"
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

// The game started in its window, without vertical sync so that every frame
// runs its steps, and its first frame drawn; false when the start-up failed.
inline bool StartWindowedGame() {
  OpenGameWindow();
  if (!InitializeGame(false)) return false;
  Game.VerticalSync = false;
  RunFrame();
  return true;
}

// Starts the game headless on one core in `gameFolder`, with its log open,
// and runs the benchmarks the command line names into `reporter`; the game
// is left running for the caller to check and shut down. False when the
// start-up failed, which is reported.
inline bool RunBenchmarksInGame(const char* gameFolder, int argc, char** argv, benchmark::BenchmarkReporter& reporter) {
  StartHeadlessOnOneCore(gameFolder);
  OpenLog();
  if (!StartWindowedGame()) {
    std::fprintf(stderr, "start-up failed; see ErrorLog.txt\n");
    return false;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return true;
}
