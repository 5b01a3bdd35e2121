// The game's main window for the benchmarks that run the game in process,
// made as the program makes it, windowed.
#pragma once

#include "game/shell/GameState.h"
#include "game/shell/MainWindow.h"
#include "game/shell/ProgramResources.h"
#include "platform/program_entry.h"
#include "platform/resources.h"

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
