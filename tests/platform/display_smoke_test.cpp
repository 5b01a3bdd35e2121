// On a real X display (Xvfb): a window painted through WM_PAINT shows the
// brush's colour on the screen, read back from the X server.
#include <gtest/gtest.h>
#include <stdlib.h>
// After GoogleTest, whose templates the X11 macros would otherwise rewrite.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <optional>

#include "platform/sdl_window.h"
#include "platform/win_user.h"

namespace {

COLORREF paintColor = RGB(255, 255, 255);

LRESULT CALLBACK PaintWithBrush(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) {
    return DefWindowProcA(window, message, wParam, lParam);
  }
  PAINTSTRUCT paint;
  const HDC context = BeginPaint(window, &paint);
  const HBRUSH brush = CreateSolidBrush(paintColor);
  const HGDIOBJ previous = SelectObject(context, brush);
  PatBlt(context, paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right - paint.rcPaint.left,
         paint.rcPaint.bottom - paint.rcPaint.top, PATCOPY);
  SelectObject(context, previous);
  DeleteObject(brush);
  EndPaint(window, &paint);
  return 0;
}

void DispatchAll() {
  MSG message;
  for (int guard = 0; guard < 1000 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++guard) {
    DispatchMessageA(&message);
  }
}

// The pixel as the X server holds it, 0xRRGGBB.
std::optional<unsigned long> ScreenPixel(HWND window, int x, int y) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(platform::SdlWindowOf(window), &info) ||
      info.subsystem != SDL_SYSWM_X11) {
    return std::nullopt;
  }
  Display* display = info.info.x11.display;
  XSync(display, False);
  XImage* image = XGetImage(display, info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) {
    return std::nullopt;
  }
  const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

TEST(DisplaySmokeTest, WindowPaintedBlackShowsBlackOnTheScreen) {
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const WNDCLASSEXA windowClass{sizeof(WNDCLASSEXA),
                                CS_HREDRAW | CS_VREDRAW,
                                PaintWithBrush,
                                0,
                                0,
                                GetModuleHandleA(nullptr),
                                nullptr,
                                nullptr,
                                nullptr,
                                nullptr,
                                "SMOKE",
                                nullptr};
  ASSERT_NE(RegisterClassExA(&windowClass), 0);
  const HWND window =
      CreateWindowExA(0, "SMOKE", "smoke", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 200, 150,
                      nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  DispatchAll();
  EXPECT_EQ(ScreenPixel(window, 50, 40), 0xFFFFFFul);

  paintColor = RGB(0, 0, 0);
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
  EXPECT_EQ(ScreenPixel(window, 50, 40), 0x000000ul);
  DestroyWindow(window);
}

}  // namespace
