// What the benchmarks that run the game in process share: a headless run on
// one core in the game's own folder, and the main window made as the
// program makes it, windowed.
#pragma once

#include <sched.h>
#include <stdlib.h>

#include <filesystem>

#include "game/shell/GameState.h"
#include "game/shell/MainWindow.h"
#include "game/shell/ProgramResources.h"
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
