/*
 * Registers and creates the main window and answers its messages. Registration has to come first,
 * because creation finds the class by the same `Game.WindowClassName`. The procedure keeps the
 * active flag, held input and audio in step with the application's focus, and paints through the
 * engine or, without a drawn frame, in black.
 */
#include "game/shell/MainWindow.h"

#include "engine/core/KGraphicsEngine.h"
#include "game/shell/AudioMuting.h"
#include "game/shell/GameState.h"
#include "game/shell/InputActions.h"
#include "game/shell/ProgramResources.h"
#include "platform/resources.h"
#include "platform/win_gdi.h"
#include "platform/win_messages.h"
#include "platform/win_window.h"

namespace {

LRESULT OnActivateApp(WPARAM active) {
  Game.AppActive = active != 0;
  if (!Game.AppActive) ClearHeldInput();
  // Activation can arrive while the window is still being created, before there is an audio
  // engine.
  if (Game.AudioEngine != nullptr) {
    if (Game.AppActive) {
      UnmuteAudio();
    } else {
      MuteAudio();
    }
  }
  return 0;
}

void FillBlack(const PAINTSTRUCT& paint) {
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
  HGDIOBJ previous = SelectObject(paint.hdc, brush);
  PatBlt(paint.hdc, paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right - paint.rcPaint.left,
         paint.rcPaint.bottom - paint.rcPaint.top, PATCOPY);
  // The old brush goes back first, since a GDI object must not be deleted while it is selected
  // into a device context.
  SelectObject(paint.hdc, previous);
  DeleteObject(brush);
}

LRESULT OnPaint(HWND window, WPARAM wParam, LPARAM lParam) {
  if (Game.Engine != nullptr && Game.Engine->GetFullScreenMode()) {
    return DefWindowProcA(window, WM_PAINT, wParam, lParam);
  }
  PAINTSTRUCT paint{};
  // BeginPaint validates the update region; without it Windows would go on sending WM_PAINT. Black
  // covers both a missing engine and a failed draw.
  BeginPaint(window, &paint);
  if (Game.Engine == nullptr || Game.Engine->DrawFrame().IsError()) FillBlack(paint);
  EndPaint(window, &paint);
  return 0;
}

}  // namespace

ATOM RegisterMainWindowClass(HINSTANCE instance) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = MainWindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kLargeIcon));
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.lpszClassName = Game.WindowClassName;
  windowClass.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(kSmallIcon));
  return RegisterClassExA(&windowClass);
}

int CreateMainWindow(HINSTANCE instance, int) {
  Game.ModuleInstance = instance;
  // Messages reach the procedure before this call returns, while `Game.MainWindow` is still unset,
  // so the handlers use the window passed to them.
  Game.MainWindow = CreateWindowExA(WS_EX_TOPMOST, Game.WindowClassName, Game.WindowTitle,
                                    WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr,
                                    nullptr, Game.ModuleInstance, nullptr);
  if (Game.MainWindow == nullptr) return 0;
  SetFocus(Game.MainWindow);
  return 1;
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATEAPP:
      return OnActivateApp(wParam);
    case WM_PAINT:
      return OnPaint(window, wParam, lParam);
    case WM_DESTROY:
      // Puts WM_QUIT in the thread's queue, which is how a message loop learns that the window is
      // gone.
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
