/*
 * Runs a modal dialog from a resource template, from building its window to handing back its
 * result. DialogBoxParamA creates the window and its controls, lets the dialog procedure
 * initialise them, shows the window and pumps messages until EndDialog marks the dialog as ended.
 * The Dialogs map ties a window handle to its procedure, end flag and result, and so links the
 * window procedure, the loop and EndDialog.
 */
#include "platform/win_dialog.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "platform/text_fonts.h"
#include "platform/user_interface.h"
#include "platform/win_gdi.h"
#include "platform/win_text.h"

namespace platform {
namespace {

constexpr const char* kDialogClass = "PlatformDialog";
constexpr int kDotsPerInch = 96;
constexpr int kPointsPerInch = 72;
constexpr int kIdleWaitMilliseconds = 10;

struct DialogState {
  DLGPROC procedure = nullptr;
  bool ended = false;
  INT_PTR result = 0;
};

std::map<HWND, DialogState>& Dialogs() {
  static std::map<HWND, DialogState> dialogs;
  return dialogs;
}

// Asks the dialog procedure first: a nonzero answer is final and becomes the message's result,
// while zero means unhandled. Messages sent during CreateWindowExA find no entry yet and get the
// default handling.
LRESULT CALLBACK DialogWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto found = Dialogs().find(handle);
  if (found != Dialogs().end() && found->second.procedure != nullptr) {
    const INT_PTR answer = found->second.procedure(handle, message, wParam, lParam);
    if (answer != 0) return answer;
  }
  // A dialog closes only when its procedure ends it.
  return message == WM_CLOSE ? 0 : DefWindowProcA(handle, message, wParam, lParam);
}

void RegisterDialogClass() {
  WNDCLASSEXA dialogClass{};
  dialogClass.cbSize = sizeof dialogClass;
  dialogClass.lpfnWndProc = &DialogWindowProc;
  dialogClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
  dialogClass.lpszClassName = kDialogClass;
  RegisterClassExA(&dialogClass);
}

// Multiplies before dividing so the fraction is lost only once: 7 units at base 6 and divisor 4
// give 42 / 4 = 10, where dividing 6 / 4 first would give 7.
int Scaled(int units, int base, int divisor) { return units * base / divisor; }

std::vector<HWND> TabStops(HWND dialog) {
  std::vector<HWND> stops;
  for (const auto& [handle, window] : UserInterface::Instance().windows) {
    if (window->parent == dialog && (window->style & WS_TABSTOP) != 0 && (window->style & WS_VISIBLE) != 0) {
      stops.push_back(handle);
    }
  }
  return stops;
}

HWND DefaultButton(HWND dialog) {
  for (const auto& [handle, window] : UserInterface::Instance().windows) {
    if (window->parent == dialog && (window->style & 0xF) == BS_DEFPUSHBUTTON) return handle;
  }
  return nullptr;
}

// The keys a dialog handles itself, before the focused control sees them.
bool HandleDialogKey(HWND dialog, const MSG& message) {
  if (message.message != WM_KEYDOWN || (message.hwnd != dialog && GetParent(message.hwnd) != dialog)) return false;
  if (message.wParam == VK_TAB) {
    const std::vector<HWND> stops = TabStops(dialog);
    // Tab is still consumed here, and the modulo below never sees a size of zero.
    if (stops.empty()) return true;
    const auto current = std::find(stops.begin(), stops.end(), GetFocus());
    const std::size_t at = current == stops.end() ? 0 : static_cast<std::size_t>(current - stops.begin());
    // Stepping by size - 1 modulo size moves back one without going negative: with 3 stops,
    // Shift+Tab on index 0 gives (0 + 2) % 3 = 2, the last one.
    const std::size_t step = (GetKeyState(VK_SHIFT) & 0x8000) != 0 ? stops.size() - 1 : 1;
    SetFocus(stops[(at + step) % stops.size()]);
    return true;
  }
  if (message.wParam == VK_RETURN) {
    const HWND button = DefaultButton(dialog);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(button)), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
    return true;
  }
  return false;
}

HWND CreateDialogWindow(const DialogTemplate& dialog, DLGPROC procedure) {
  RegisterDialogClass();
  const SIZE base = DialogBaseUnits(dialog.fontFace.c_str(), dialog.pointSize);
  RECT frame{0, 0, Scaled(dialog.width, base.cx, 4), Scaled(dialog.height, base.cy, 8)};
  // Kept hidden so that the procedure can fill the controls during WM_INITDIALOG before
  // DialogBoxParamA shows the window.
  const DWORD style = dialog.style & ~WS_VISIBLE;
  AdjustWindowRectEx(&frame, style, FALSE, dialog.exStyle);
  RECT desktop{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  const HWND handle = CreateWindowExA(dialog.exStyle, kDialogClass, dialog.caption.c_str(), style,
                                      (desktop.right - width) / 2, (desktop.bottom - height) / 2, width, height,
                                      nullptr, nullptr, nullptr, nullptr);
  if (handle == nullptr) return nullptr;
  Dialogs()[handle].procedure = procedure;
  SetWindowTextA(handle, dialog.caption.c_str());
  for (const DialogControl& control : dialog.controls) {
    CreateWindowExA(0, control.className.c_str(), control.text.c_str(), control.style | WS_CHILD | WS_VISIBLE,
                    Scaled(control.x, base.cx, 4), Scaled(control.y, base.cy, 8), Scaled(control.width, base.cx, 4),
                    Scaled(control.height, base.cy, 8), handle,
                    reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(control.id)), nullptr, nullptr);
  }
  return handle;
}

// Until EndDialog; a quit message ends the loop too and stays queued for the
// program's own loop.
void RunDialogLoop(HWND dialog) {
  while (!Dialogs()[dialog].ended) {
    MSG message;
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      // With a null event SDL only waits and leaves the event queued; the timeout limits each wait
      // to 10 ms.
      SDL_WaitEventTimeout(nullptr, kIdleWaitMilliseconds);
      continue;
    }
    if (message.message == WM_QUIT) {
      // PM_REMOVE has already taken the message off the queue, so it is posted again with its exit
      // code.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (!HandleDialogKey(dialog, message)) DispatchMessageA(&message);
  }
}

}  // namespace

SIZE DialogBaseUnits(const char* fontFace, int pointSize) {
  // Points to pixels, rounded by adding half the divisor, and negative because CreateFontA then
  // reads it as character height instead of cell height: 8 points give -(768 + 36) / 72 = -11.
  const int height = -(pointSize * kDotsPerInch + kPointsPerInch / 2) / kPointsPerInch;
  const HFONT font = CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_TT_ONLY_PRECIS,
                                 CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, fontFace);
  const int alphabet = TextWidth(font, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // The string has 52 letters, so alphabet / 26 is twice the average width, and adding 1 before
  // halving rounds it: 338 pixels give 13, then 14 / 2 = 7.
  const SIZE units{(alphabet / 26 + 1) / 2, CellHeight(font)};
  DeleteObject(font);
  return units;
}

}  // namespace platform

INT_PTR DialogBoxParamA(HINSTANCE, LPCSTR templateName, HWND owner, DLGPROC procedure, LPARAM parameter) {
  const platform::DialogTemplate* dialog = platform::DialogTemplateOf(templateName);
  if (dialog == nullptr || procedure == nullptr) return -1;
  const HWND handle = platform::CreateDialogWindow(*dialog, procedure);
  if (handle == nullptr) return -1;
  platform::Window* ownerWindow = platform::FindWindow(owner);
  if (ownerWindow != nullptr) ownerWindow->disabled = true;
  const std::vector<HWND> stops = platform::TabStops(handle);
  const HWND first = stops.empty() ? nullptr : stops.front();
  // A nonzero answer asks for focus on the first tab stop; zero leaves the focus as the procedure
  // set it.
  if (procedure(handle, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), parameter) != 0 && first != nullptr) {
    SetFocus(first);
  }
  ShowWindow(handle, SW_SHOWNORMAL);
  UpdateWindow(handle);
  platform::RunDialogLoop(handle);
  const INT_PTR result = platform::Dialogs()[handle].result;
  platform::Dialogs().erase(handle);
  DestroyWindow(handle);
  // Looked up again because the owner may have been destroyed by a message handled in the loop.
  if (platform::FindWindow(owner) != nullptr) platform::FindWindow(owner)->disabled = false;
  return result;
}

// Only marks the entry; the loop sees it after the current message, and DialogBoxParamA then
// destroys the window. During WM_INITDIALOG it works too, as the entry already exists and the loop
// ends without taking a message.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  const auto found = platform::Dialogs().find(dialog);
  if (found == platform::Dialogs().end()) return FALSE;
  found->second.ended = true;
  found->second.result = result;
  return TRUE;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) { return SetWindowTextA(GetDlgItem(dialog, id), text); }
