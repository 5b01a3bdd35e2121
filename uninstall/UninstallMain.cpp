// The program entry: the first start copies the program out of the way and
// relaunches it; the second reads and checks the log, shows the window and
// removes the installation one item per idle turn.
#include <string>

#include "platform/message_box.h"
#include "platform/program_entry.h"
#include "platform/resources.h"
#include "uninstall/FirstStart.h"
#include "uninstall/UninstallWindow.h"

namespace {

constexpr const char* kFatalCaption = "Fatal Error";

int ShowFatal(const std::string& message) {
  MessageBoxA(nullptr, message.c_str(), kFatalCaption, MB_OK);
  return 0;
}

// Never waits: when nothing is queued and a run is under way, one step.
int RunMessageLoop() {
  uninstall::UninstallProgram& program = uninstall::Program();
  for (;;) {
    MSG message;
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
      TranslateMessage(&message);
      DispatchMessageA(&message);
    } else if (program.run->Running()) {
      program.run->UninstallStep();
    }
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
  uninstall::UninstallProgram& program = uninstall::Program();
  program.instance = instance;
  uninstall::RegisterUninstallResources();
  LoadStringA(instance, uninstall::kClassNameString, program.className, sizeof program.className);
  uninstall::RegisterUninstallClass(instance);

  if (uninstall::IsBlankCommandLine(commandLine)) {
    const std::string message = uninstall::RunFirstStart();
    return message.empty() ? 0 : ShowFatal(message);
  }
  const std::string message = uninstall::AcceptLog(commandLine, program.accepted);
  if (!message.empty()) return ShowFatal(message);
  program.run = std::make_unique<uninstall::Uninstaller>(*program.accepted.log, program.accepted.paths, program.files,
                                                         program.view);
  if (!uninstall::CreateUninstallWindow(instance, showCommand)) return 0;
  const int exitCode = RunMessageLoop();
  program.run.reset();
  program.accepted.log.reset();
  return exitCode;
}
