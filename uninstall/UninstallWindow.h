// The uninstaller's window: its class, the three controls, the painting of
// the title lines and the progress bar, the keys, and the result dialog.
#pragma once

#include <memory>
#include <string>

#include "platform/win_dialog.h"
#include "platform/win_text.h"
#include "uninstall/LogAcceptance.h"
#include "uninstall/Uninstaller.h"

namespace uninstall {

inline constexpr int kCheckBoxId = 100;
inline constexpr int kUninstallButtonId = 101;
inline constexpr int kCancelButtonId = 102;
inline constexpr int kClassNameString = 109;
inline constexpr int kLargeIcon = 107;
inline constexpr int kSmallIcon = 108;
inline constexpr int kLogDialog = 130;
inline constexpr int kLogDialogOk = 1;
inline constexpr int kLogDialogText = 1000;

// What the window shows and asks the user, for the removal steps.
class WindowView final : public UninstallView {
 public:
  void Repaint() override;
  bool ForceRemovalChecked() override;
  void ShowResultLog() override;
  void RequestClose() override;
};

// The program-wide state of the second start.
struct UninstallProgram {
  HINSTANCE instance = nullptr;
  char className[100] = {};
  AcceptedLog accepted;
  PlatformFileSystem files;
  WindowView view;
  std::unique_ptr<Uninstaller> run;
  HWND mainWindow = nullptr;
  HWND controls[3] = {};  // check box, "&Uninstall", "&Cancel"
  WNDPROC earlierProcedures[3] = {};
  HBRUSH whiteBrush = nullptr;
  HBRUSH blueBrush = nullptr;
  HFONT normalFont = nullptr;
  HFONT boldFont = nullptr;
};

UninstallProgram& Program();

// The string table, icons and dialog template of the program.
void RegisterUninstallResources();

ATOM RegisterUninstallClass(HINSTANCE instance);
bool CreateUninstallWindow(HINSTANCE instance, int showCommand);
LRESULT CALLBACK UninstallWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ButtonKeyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK LogDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Draws the text and answers x + its width.
int DrawTextAt(HDC deviceContext, int x, int y, const char* text);

}  // namespace uninstall
