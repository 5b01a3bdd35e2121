// The program entry: everything that exists before the graphics engine, the
// hand-over to start-up, and the message loop that drives the frames.
#include <exception>

#include "game/shell/CommandLine.h"
#include "game/shell/ErrorLog.h"
#include "game/shell/FrameDriver.h"
#include "game/shell/GameState.h"
#include "game/shell/MainWindow.h"
#include "game/shell/ProgramResources.h"
#include "game/shell/Settings.h"
#include "game/shell/Startup.h"
#include "platform/message_box.h"
#include "platform/program_entry.h"
#include "platform/resources.h"
#include "platform/system_info.h"
#include "platform/win_messages.h"

namespace {

// The way out for a start that fails before the message loop: the process returns 0 even after a
// fatal error.
int ExitPath() {
  ShutdownGame(false);
  CloseLog();
  return 0;
}

// Logs first, because ExitPath closes the log. ShutdownGame runs here and again in ExitPath, and
// on this path InitializeGame has not run yet, so it has to bear both.
int VeryFatal(const char* text) {
  WriteLog(text);
  ShutdownGame(false);
  MessageBoxA(nullptr, text, "Very Fatal Error", MB_OK);
  PostQuitMessage(0);
  return ExitPath();
}

// Never waits: whenever the queue is empty the frame driver runs, and it
// paces itself.
WPARAM RunMessageLoop(HACCEL accelerators) {
  MSG message{};
  for (;;) {
    // One message is taken per pass, so a frame runs only once the queue is drained.
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      LogError(RunFrame());
      continue;
    }
    // The value given to PostQuitMessage, which becomes the process exit code.
    if (message.message == WM_QUIT) return message.wParam;
    // A translated key has already been sent on as a command; dispatching it too would handle the
    // key twice.
    if (TranslateAcceleratorA(message.hwnd, accelerators, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
  RegisterWindhoundResources();
  // The sizeof limits hold only while both fields are char arrays; LoadStringA cuts longer text to
  // fit and terminates it.
  LoadStringA(instance, kWindowTitleString, Game.WindowTitle, sizeof Game.WindowTitle);
  LoadStringA(instance, kWindowClassString, Game.WindowClassName, sizeof Game.WindowClassName);
  RegisterMainWindowClass(instance);
  // Opened before LoadConfig, whose failure is the first thing that may be logged here.
  OpenLog();
  if (!LoadConfig()) WriteLog("Corrupt Configuration File Encountered: Using Game Defaults");
  ApplyCommandLine(commandLine);
  Game.Acceleration3DOption = Game.Acceleration3D;
  if (!CpuHasIntegerSSE()) {
    return VeryFatal(
        "Processor does not support Integer SSE instructions.\n"
        "Minimum system requirements include a Pentium III / Athlon class CPU.");
  }
  if (CreateMainWindow(instance, showCommand) == 0) return VeryFatal("Window Creation Failure");
  HACCEL accelerators = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(kAccelerators));
  std::set_terminate(OnTerminate);
  if (!InitializeGame(false)) return ExitPath();
  SetAcceleration3DOption(Game.Acceleration3D);
  // Reached only after InitializeGame succeeded, so a failed start does not save settings here.
  SaveConfigOrLogFailure();
  const WPARAM exitCode = RunMessageLoop(accelerators);
  ShutdownGame(false);
  CloseLog();
  return static_cast<int>(exitCode);
}
