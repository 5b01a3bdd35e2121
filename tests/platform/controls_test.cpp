// Child windows, the button and edit classes, GDI text and dialogs, headless.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui_test_seam.h"
#include "platform/win_dialog.h"
#include "platform/win_text.h"
#include "tests/platform/window_test_support.h"

namespace {

using platform_test::WindowTest;

// The tests build real parent and child windows, feed them injected input or direct messages, and
// read back the logged commands, scroll positions and client pixels. Injected input has to be
// pumped with DispatchAll before its effect shows, while SendMessageA acts at once. Text is
// checked by measuring it or by comparing drawn pixels, and the dialog test passes its measurement
// back through a variable shared with the dialog procedure.
class ControlsTest : public WindowTest {
 protected:
  HWND Child(HWND parent, const char* className, const char* text, DWORD style, RECT rect, int id) {
    // For a child window the menu argument carries the control id, hence the cast.
    const HWND child = CreateWindowExA(0, className, text, style | WS_CHILD | WS_VISIBLE, rect.left, rect.top,
                                       rect.right - rect.left, rect.bottom - rect.top, parent,
                                       reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
    EXPECT_NE(child, nullptr);
    return child;
  }

  // The low word of each value is the control id and the high word the notification code.
  static std::vector<WPARAM> Commands(HWND parent) { return ReceivedBy(parent, WM_COMMAND); }
};

TEST_F(ControlsTest, ButtonsClickByMouseAndByMessage) {
  const HWND parent = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  const HWND button = Child(parent, "BUTTON", "&Go", BS_PUSHBUTTON, RECT{10, 10, 110, 35}, 7);
  const HWND box = Child(parent, "BUTTON", "Check", BS_AUTOCHECKBOX, RECT{10, 50, 200, 65}, 8);
  DispatchAll();
  EXPECT_EQ(GetDlgItem(parent, 7), button);
  EXPECT_EQ(GetDlgCtrlID(box), 8);

  // The point is in the parent's client area and falls inside the button, which spans 10 to 110
  // across and 10 to 35 down.
  platform::InjectClick(parent, POINT{60, 20});
  DispatchAll();
  EXPECT_EQ(Commands(parent), (std::vector<WPARAM>{MAKEWPARAM(7, BN_CLICKED)}));
  EXPECT_EQ(GetFocus(), button) << "a pressed button takes the focus";

  // Messages sent straight to the button use its own coordinates; it is 100 wide, so the release
  // at x = 300 is outside.
  SendMessageA(button, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
  SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(300, 5));
  EXPECT_EQ(Commands(parent).size(), 1u) << "released outside: no click";

  SendMessageA(button, BM_CLICK, 0, 0);
  EXPECT_EQ(Commands(parent).size(), 2u);

  EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
  // An automatic check box changes its own state on a click, so the parent does nothing to make it
  // checked.
  platform::InjectClick(parent, POINT{15, 57});
  DispatchAll();
  EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
  SendMessageA(box, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
  EXPECT_EQ(Commands(parent).back(), MAKEWPARAM(8, BN_CLICKED));
}

TEST_F(ControlsTest, KeysGoToTheFocusedControlOnlyInWindowsWithChildren) {
  const HWND game = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  const HWND dialog = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  const HWND button = Child(dialog, "BUTTON", "OK", BS_PUSHBUTTON, RECT{0, 0, 50, 20}, 1);
  SetFocus(button);
  DispatchAll();
  // Key events left from before would spoil the count of queued keys below.
  SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
  platform::InjectKey(game, VK_RETURN, true);
  platform::InjectKey(dialog, VK_RETURN, true);
  Log().clear();
  const std::vector<MSG> taken = DispatchAll();
  std::vector<HWND> keyTargets;
  for (const MSG& message : taken) {
    if (message.message == WM_KEYDOWN) keyTargets.push_back(message.hwnd);
  }
  // The key was injected into the dialog but is addressed to its focused button, and the childless
  // window's key gives no message at all.
  EXPECT_EQ(keyTargets, std::vector<HWND>{button});
  SDL_Event left[4];
  // Peeking leaves the event in the queue; the flush afterwards keeps it from reaching a later
  // test.
  const int stillQueued = SDL_PeepEvents(left, 4, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN);
  ASSERT_EQ(stillQueued, 1) << "the game's key stays for the input layer";
  SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
}

TEST_F(ControlsTest, EditBoxScrollsWithinItsLines) {
  const HWND parent = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  std::string text;
  for (int i = 0; i < 50; ++i) text += "line " + std::to_string(i) + (i < 49 ? "\r\n" : "");
  const HWND edit = Child(parent, "EDIT", "", ES_MULTILINE | ES_READONLY | WS_BORDER | WS_VSCROLL, RECT{0, 0, 200, 80}, 3);
  SetWindowTextA(edit, text.c_str());
  SendMessageA(edit, EM_LINESCROLL, 0, 0x7FFFFFFF);
  // The scroll stops where the last line sits at the bottom, so 50 - last is the number of lines
  // that fit.
  const int last = platform::FirstVisibleLine(edit);
  EXPECT_GT(last, 40);
  EXPECT_LT(last, 50) << "the last line is shown at the bottom, not scrolled away";
  struct Step {
    const char* name;
    std::function<void()> act;
    int firstLine;
  };
  // Each step starts from where the one before left the box, so their order matters. If five lines
  // fit, last is 45: the wheel goes to 42, a page down from the top to 5, and the scroll bar arrow
  // to 4. The click at x = 190 hits the bar at the right edge of the 200 wide box.
  const Step steps[] = {
      {"scroll far up", [&] { SendMessageA(edit, EM_LINESCROLL, 0, -1000); }, 0},
      {"scroll three", [&] { SendMessageA(edit, EM_LINESCROLL, 0, 3); }, 3},
      {"down key", [&] { SendMessageA(edit, WM_KEYDOWN, VK_DOWN, 0); }, 4},
      {"up key", [&] { SendMessageA(edit, WM_KEYDOWN, VK_UP, 0); }, 3},
      {"end key", [&] { SendMessageA(edit, WM_KEYDOWN, VK_END, 0); }, last},
      {"wheel up one notch", [&] { platform::InjectWheel(parent, POINT{50, 40}, 1); DispatchAll(); }, last - 3},
      {"home key", [&] { SendMessageA(edit, WM_KEYDOWN, VK_HOME, 0); }, 0},
      {"page down", [&] { SendMessageA(edit, WM_KEYDOWN, VK_NEXT, 0); }, 50 - last == 0 ? 0 : 50 - last},
      {"up arrow of the scroll bar", [&] { platform::InjectClick(parent, POINT{190, 5}); DispatchAll(); }, 50 - last - 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    EXPECT_EQ(platform::FirstVisibleLine(edit), step.firstLine);
  }
}

TEST_F(ControlsTest, FontOfHeightTwentyHasACellOfTwenty) {
  const HWND window = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  DispatchAll();
  PAINTSTRUCT paint;
  InvalidateRect(window, nullptr, FALSE);
  const HDC dc = BeginPaint(window, &paint);
  for (const int weight : {FW_NORMAL, FW_BOLD}) {
    SCOPED_TRACE(weight);
    // A positive height asks for the whole cell, a negative one for the characters without
    // internal leading, so only 20 and not -20 promises a line of 20.
    const HFONT font = CreateFontA(20, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, OUT_TT_ONLY_PRECIS,
                                   CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, "Comic Sans MS");
    ASSERT_NE(font, nullptr);
    SelectObject(dc, font);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "Progress: ", 10, &size));
    EXPECT_EQ(size.cy, 20);
    EXPECT_GT(size.cx, 50);
    SIZE twice{};
    GetTextExtentPoint32A(dc, "Progress: Progress: ", 20, &twice);
    // Widths must add up exactly, with nothing gained or lost where the two halves meet.
    EXPECT_EQ(twice.cx, 2 * size.cx);
    DeleteObject(font);
  }
  EndPaint(window, &paint);
}

// The pixels of a band of rows, as text.
std::string Band(HWND window, int top, int width) {
  std::string pixels;
  // Twenty rows match the height of the rectangle the path is drawn into.
  for (int y = top; y < top + 20; ++y) {
    for (int x = 0; x < width; ++x) pixels += std::to_string(platform::ClientPixel(window, POINT{x, y})) + ",";
  }
  return pixels;
}

TEST_F(ControlsTest, PathEllipsisKeepsTheNameAndAsMuchOfTheStartAsFits) {
  const HWND window = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 0, 640, 240);
  DispatchAll();
  const char* path = "/opt/game/data/levels/level.dat";
  struct Case {
    const char* name;
    const char* fitsExactly;  // the rectangle is as wide as this text
    const char* shown;
  };
  // In the last case the rectangle is narrower than the shortest form. The name is then not
  // shortened further but cut off at the right edge, so only the part inside is compared.
  const Case cases[] = {
      {"whole path fits", "/opt/game/data/levels/level.dat", "/opt/game/data/levels/level.dat"},
      {"start shortened", "/opt/game/.../level.dat", "/opt/game/.../level.dat"},
      {"only the name", ".../level.dat", ".../level.dat"},
      {"even the name cut", ".../lev", ".../level.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InvalidateRect(window, nullptr, FALSE);
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    // The white ground gives both bands the same background and lets the clipping check recognise
    // untouched pixels.
    PatBlt(dc, 0, 0, 640, 240, WHITENESS);
    SetBkMode(dc, TRANSPARENT);
    SIZE extent{};
    GetTextExtentPoint32A(dc, c.fitsExactly, static_cast<int>(std::strlen(c.fitsExactly)), &extent);
    RECT rect{0, 0, extent.cx, 20};
    DrawTextA(dc, path, -1, &rect, DT_PATH_ELLIPSIS);
    // The expected text is drawn plainly 40 rows lower, so the two bands can be compared pixel by
    // pixel without knowing the font.
    TextOutA(dc, 0, 40, c.shown, static_cast<int>(std::strlen(c.shown)));
    EndPaint(window, &paint);
    EXPECT_EQ(Band(window, 0, extent.cx), Band(window, 40, extent.cx));
    RECT client{};
    GetClientRect(window, &client);
    // Row 10 runs through the first text only; samples every 7 pixels to its right must still be
    // white.
    for (int x = extent.cx; x < client.right; x += 7) {
      EXPECT_EQ(platform::ClientPixel(window, POINT{x, 10}), 0xFFFFFFu) << "clipped at " << x;
    }
  }
}

constexpr WORD kDialogId = 77;
// Filled by MeasureAndEnd, because the window is gone by the time DialogBoxParamA returns.
RECT dialogClient{};

INT_PTR CALLBACK MeasureAndEnd(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  GetClientRect(dialog, &dialogClient);
  // Ending the dialog while it is being initialised lets the modal call return without input; the
  // 5 becomes its return value.
  EndDialog(dialog, 5);
  return TRUE;
}

TEST_F(ControlsTest, DialogSizeComesFromItsFontsDialogUnits) {
  platform::DialogTemplate dialog;
  dialog.caption = "Measure";
  dialog.width = 330;
  dialog.height = 182;
  dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  dialog.fontFace = "MS Shell Dlg";
  dialog.pointSize = 8;
  platform::ProgramResources resources;
  resources.dialogs[kDialogId] = dialog;
  platform::RegisterProgramResources(resources);
  const SIZE units = platform::DialogBaseUnits("MS Shell Dlg", 8);
  // The bounds leave room for different fonts: 5 to 8 across and 12 to 15 down pass.
  EXPECT_GT(units.cx, 4);
  EXPECT_LT(units.cx, 9);
  EXPECT_GT(units.cy, 11);
  EXPECT_LT(units.cy, 16);
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCE(kDialogId), nullptr, &MeasureAndEnd, 0), 5);
  // A dialog unit is a quarter of the base width and an eighth of the base height. With a base of
  // 6 by 13 the client area would be 330 * 6 / 4 = 495 by 182 * 13 / 8 = 295, rounded down.
  EXPECT_EQ(dialogClient.right, 330 * units.cx / 4);
  EXPECT_EQ(dialogClient.bottom, 182 * units.cy / 8);
  // No dialog has this id, and -1 cannot be confused with the 5 that the procedure returns.
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCE(kDialogId + 1), nullptr, &MeasureAndEnd, 0), -1);
  // Registering empty resources keeps this dialog from being found by later tests.
  platform::RegisterProgramResources({});
}

}  // namespace
