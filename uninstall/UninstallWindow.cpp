/*
 * Shows the uninstaller's window and, after a run, the dialog with its log. The window procedures
 * and the view share the one object that Program() returns, so its class name, accepted title and
 * run must be set before the window is created. Buttons and keys end up as WM_COMMAND or WM_CLOSE,
 * which start the run or close the window; the run itself reports back through WindowView.
 * Destroying the window releases the drawing objects and ends the message loop.
 */
#include "uninstall/UninstallWindow.h"

#include <algorithm>
#include <cstring>

#include "platform/message_box.h"
#include "platform/resources.h"
#include "platform/win_gdi.h"

namespace uninstall {
namespace {

constexpr int kWindowWidth = 400;
constexpr int kWindowHeight = 200;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlue = 0xFFA480;  // red 128, green 164, blue 255
constexpr int kFontHeight = 20;
// More lines than a log will have; the edit control stops scrolling at its last line.
constexpr LPARAM kScrollToEnd = 0x7FFFFFFF;

// The caller owns the font; those kept in Program() are deleted in Destroy.
HFONT MakeFont(int weight) {
  return CreateFontA(kFontHeight, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS,
                     ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Comic Sans MS");
}

int TextWidth(HDC dc, const char* text) {
  SIZE size{};
  GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
  return size.cx;
}

// The position in controls is also the position in earlierProcedures; -1 stands for a window that
// is none of the three.
int Index(HWND control) {
  const UninstallProgram& program = Program();
  for (int i = 0; i < 3; ++i) {
    if (program.controls[i] == control) return i;
  }
  return -1;
}

// Reads program.run without a test, so the run must exist before the window can be painted.
void Paint(HWND window) {
  UninstallProgram& program = Program();
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(window, &paint);
  RECT client{};
  GetClientRect(window, &client);
  const int W = client.right;
  SetTextColor(dc, 0);
  SetBkMode(dc, TRANSPARENT);
  const HGDIOBJ previousFont = SelectObject(dc, program.normalFont);
  const char* firstLine = "This utility will remove the program";
  SIZE first{};
  GetTextExtentPoint32A(dc, firstLine, static_cast<int>(std::strlen(firstLine)), &first);
  const int h = first.cy;
  DrawTextAt(dc, (W - first.cx) / 2, 10, firstLine);

  // The title and the rest are centred as one line, so each part is measured in the font it is
  // drawn with: the rest in the normal font, the title in the bold one.
  const char* rest = " from your computer.";
  const int restWidth = TextWidth(dc, rest);
  SelectObject(dc, program.boldFont);
  const char* title = program.accepted.title.c_str();
  const int titleWidth = TextWidth(dc, title);
  const int afterTitle = DrawTextAt(dc, (W - titleWidth - restWidth) / 2, h + 15, title);
  SelectObject(dc, program.normalFont);
  DrawTextAt(dc, afterTitle, h + 15, rest);

  SelectObject(dc, program.boldFont);
  const int a = DrawTextAt(dc, 10, h + 45, "Progress: ");
  // The bar starts where the label ends and stops at W - 9, just inside the edge drawn to W - 8.
  const int barWidth = W - a - 9;
  const Uninstaller& run = *program.run;
  // An empty run would divide by zero, so it shows no progress. Otherwise the division is done in
  // double: 3 of 12 steps on a bar of 200 pixels fill 50. The minimum keeps the blue part within
  // the bar.
  const int total = run.Total();
  const int filled = total == 0 ? 0
                                : std::min(barWidth, static_cast<int>(static_cast<double>(run.Progress()) / total * barWidth));
  const HGDIOBJ previousBrush = SelectObject(dc, program.blueBrush);
  PatBlt(dc, a, h + 45, filled, 21, PATCOPY);
  SelectObject(dc, program.whiteBrush);
  PatBlt(dc, a + filled, h + 45, barWidth - filled, 21, PATCOPY);
  RECT edge{a - 2, h + 43, W - 8, h + 67};
  DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
  SelectObject(dc, program.normalFont);
  RECT status{a, h + 45, W - 10, h + 65};
  // Drawn over the bar with a transparent background; a path that is too long loses its middle
  // part.
  DrawTextA(dc, run.StatusText(), -1, &status, DT_PATH_ELLIPSIS);
  // The earlier objects go back in, because a font or brush still selected into a device context
  // cannot be deleted.
  SelectObject(dc, previousFont);
  SelectObject(dc, previousBrush);
  EndPaint(window, &paint);
}

// Steps through the controls by id, which needs the three ids to be consecutive, with the check
// box lowest and Cancel highest. Past either end it wraps to the other.
void MoveFocus(bool backwards) {
  int id = GetDlgCtrlID(GetFocus()) + (backwards ? -1 : 1);
  if (id < kCheckBoxId) id = kCancelButtonId;
  if (id > kCancelButtonId) id = kCheckBoxId;
  SetFocus(GetDlgItem(Program().mainWindow, id));
}

void KeyDown(HWND window, WPARAM key, LPARAM lParam) {
  switch (key) {
    case VK_TAB:
      // The high bit of the key state tells that Shift is held down.
      MoveFocus((GetKeyState(VK_SHIFT) & 0x8000) != 0);
      break;
    case VK_RETURN:
    case VK_SPACE:
      // The focused button gets a click, so a key takes the same way through WM_COMMAND as the
      // mouse.
      PostMessageA(GetFocus(), BM_CLICK, 0, 0);
      break;
    case VK_ESCAPE:
      PostMessageA(Program().mainWindow, WM_CLOSE, 0, 0);
      break;
    default:
      DefWindowProcA(window, WM_KEYDOWN, key, lParam);
      break;
  }
}

void Command(WPARAM wParam) {
  UninstallProgram& program = Program();
  if (HIWORD(wParam) != BN_CLICKED) return;
  // A second click during a run must not start it again. The check box needs no case here: it
  // toggles itself and is read through ForceRemovalChecked.
  if (LOWORD(wParam) == kUninstallButtonId && !program.run->Running()) {
    program.run->Start();
  } else if (LOWORD(wParam) == kCancelButtonId) {
    PostMessageA(program.mainWindow, WM_CLOSE, 0, 0);
  }
}

// Runs inside CreateWindowExA, before mainWindow is assigned, so it must not use that handle.
void Create() {
  UninstallProgram& program = Program();
  program.whiteBrush = CreateSolidBrush(kWhite);
  program.blueBrush = CreateSolidBrush(kBlue);
  program.normalFont = MakeFont(FW_NORMAL);
  program.boldFont = MakeFont(FW_BOLD);
}

// The child controls still exist during WM_DESTROY, so their own procedures can be put back. An
// entry is null if the window goes before the controls were hooked.
void Destroy() {
  UninstallProgram& program = Program();
  for (int i = 0; i < 3; ++i) {
    if (program.earlierProcedures[i] != nullptr) {
      SetWindowLongPtrA(program.controls[i], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(program.earlierProcedures[i]));
    }
  }
  DeleteObject(program.whiteBrush);
  DeleteObject(program.blueBrush);
  DeleteObject(program.normalFont);
  DeleteObject(program.boldFont);
  PostQuitMessage(0);
}

HWND CreateControl(HWND parent, const char* className, const char* text, DWORD style, int x, int y, int width,
                   int height, int id) {
  // For a child window the menu parameter carries the control's id.
  return CreateWindowExA(0, className, text, style | WS_CHILD | WS_VISIBLE, x, y, width, height, parent,
                         reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), Program().instance, nullptr);
}

}  // namespace

// UpdateWindow paints at once instead of waiting for the queue to empty. The background is erased
// too, since text drawn transparently would otherwise pile up.
void WindowView::Repaint() {
  InvalidateRect(Program().mainWindow, nullptr, TRUE);
  UpdateWindow(Program().mainWindow);
}

bool WindowView::ForceRemovalChecked() {
  return SendMessageA(Program().controls[0], BM_GETCHECK, 0, 0) == static_cast<LRESULT>(BST_CHECKED);
}

// Returns only when the dialog is closed; until then the dialog's own message loop runs, not the
// one in WinMain.
void WindowView::ShowResultLog() {
  UninstallProgram& program = Program();
  ShowWindow(program.mainWindow, SW_HIDE);
  DialogBoxParamA(program.instance, MAKEINTRESOURCE(kLogDialog), program.mainWindow, &LogDialogProc, 0);
}

// Posted, so the caller returns before the window closes. The request is dropped if the run still
// counts as running when it arrives.
void WindowView::RequestClose() { PostMessageA(Program().mainWindow, WM_CLOSE, 0, 0); }

UninstallProgram& Program() {
  static UninstallProgram program;
  return program;
}

ATOM RegisterUninstallClass(HINSTANCE instance) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = &UninstallWndProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCE(kLargeIcon));
  windowClass.hIconSm = LoadIconA(instance, MAKEINTRESOURCE(kSmallIcon));
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // A system colour used as a class brush is given as its index plus one.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = Program().className;
  return RegisterClassExA(&windowClass);
}

bool CreateUninstallWindow(HINSTANCE instance, int showCommand) {
  UninstallProgram& program = Program();
  RECT desktop{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  // Centred on the desktop: 1920 by 1080 puts the corner at 760, 440.
  const HWND window = CreateWindowExA(WS_EX_DLGMODALFRAME, program.className, "", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                      desktop.right / 2 - kWindowWidth / 2, desktop.bottom / 2 - kWindowHeight / 2,
                                      kWindowWidth, kWindowHeight, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return false;
  program.mainWindow = window;
  const std::string caption = "Uninstall \"" + program.accepted.title + "\"";
  SetWindowTextA(window, caption.c_str());
  RECT client{};
  GetClientRect(window, &client);
  // The client area is smaller than the window by its frame and caption, so the controls are
  // placed from its edges.
  const int W = client.right;
  const int H = client.bottom;
  program.controls[0] = CreateControl(window, "BUTTON", "Force removal of program folder and its contents.",
                                      BS_AUTOCHECKBOX, 20, H - 65, W - 40, 15, kCheckBoxId);
  // The two buttons leave ten pixels on each side of the middle.
  program.controls[1] = CreateControl(window, "BUTTON", "&Uninstall", BS_PUSHBUTTON, W / 2 - 110, H - 35, 100, 25,
                                      kUninstallButtonId);
  program.controls[2] = CreateControl(window, "BUTTON", "&Cancel", BS_PUSHBUTTON, W / 2 + 10, H - 35, 100, 25,
                                      kCancelButtonId);
  // Forced removal is ticked from the start; the user has to clear it.
  SendMessageA(program.controls[0], BM_SETCHECK, BST_CHECKED, 0);
  SetFocus(program.controls[1]);
  // The pointer-sized call: a procedure pointer does not fit the 32-bit one.
  for (int i = 0; i < 3; ++i) {
    program.earlierProcedures[i] = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(program.controls[i], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ButtonKeyProc)));
  }
  ShowWindow(window, showCommand);
  UpdateWindow(window);
  return true;
}

LRESULT CALLBACK UninstallWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      Create();
      return 0;
    case WM_DESTROY:
      Destroy();
      return 0;
    case WM_PAINT:
      Paint(window);
      return 0;
    case WM_CLOSE:
      // Closing is ignored during a run, whether asked for by the caption, Cancel or Escape.
      if (!Program().run->Running()) DestroyWindow(window);
      return 0;
    case WM_KEYDOWN:
      KeyDown(window, wParam, lParam);
      return 0;
    case WM_COMMAND:
      Command(wParam);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

// The focused control receives the keys, so they are handed to the main window for Tab, Enter,
// Space and Escape. Other messages go on to the control's earlier procedure, without which it
// would neither paint nor click.
LRESULT CALLBACK ButtonKeyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN) return SendMessageA(Program().mainWindow, message, wParam, lParam);
  const int index = Index(window);
  return index < 0 ? 0 : CallWindowProcA(Program().earlierProcedures[index], window, message, wParam, lParam);
}

INT_PTR CALLBACK LogDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      const char* text = Program().run->Log().Text();
      SetDlgItemTextA(dialog, kLogDialogText, text != nullptr ? text : "");
      // Opens the log at its end, where the latest lines are.
      SendMessageA(GetDlgItem(dialog, kLogDialogText), EM_LINESCROLL, 0, kScrollToEnd);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) != kLogDialogOk || HIWORD(wParam) != BN_CLICKED) return FALSE;
      // Goes through WM_CLOSE, so the button and the caption share one way out.
      PostMessageA(dialog, WM_CLOSE, 0, 0);
      return TRUE;
    case WM_CLOSE:
      EndDialog(dialog, 1);
      return TRUE;
    // A read-only edit control asks for its colours with this message; the window brush keeps it
    // from looking greyed out.
    case WM_CTLCOLORSTATIC:
      return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_WINDOW));
    default:
      return FALSE;
  }
}

// Answers the x just after the text, where Paint sets the next piece.
int DrawTextAt(HDC deviceContext, int x, int y, const char* text) {
  const int length = static_cast<int>(std::strlen(text));
  TextOutA(deviceContext, x, y, text, length);
  SIZE size{};
  GetTextExtentPoint32A(deviceContext, text, length, &size);
  return x + size.cx;
}

}  // namespace uninstall
