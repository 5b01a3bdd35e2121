// On a real X display (Xvfb): a window painted through WM_PAINT shows the
// brush's colour on the screen, and a picture presented through DirectDraw
// shows, and shows faded by a gamma ramp; both read back from the X server.
#include <gtest/gtest.h>
#include <stdlib.h>
// After GoogleTest, whose templates the X11 macros would otherwise rewrite.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <optional>

#include "platform/directdraw7/ddraw.h"
#include "platform/sdl_window.h"
#include "platform/win_user.h"

namespace {

// Opens real windows through the Win32 layer, draws in them and compares single pixels fetched
// from the X server, so the whole way from drawing call to screen is covered. One test paints
// through a window procedure that fills with the colour held here, changed between two paints. The
// other copies a DirectDraw surface to the primary surface and then dims it with a gamma ramp.
// Both select the SDL drivers before creating a window and dispatch pending messages before
// drawing or reading.
COLORREF paintColor = RGB(255, 255, 255);

// Fills the area to be repainted with the current paintColor and leaves other messages to the
// default procedure.
LRESULT CALLBACK PaintWithBrush(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) {
    return DefWindowProcA(window, message, wParam, lParam);
  }
  PAINTSTRUCT paint;
  // BeginPaint also marks the window as up to date; without it WM_PAINT would keep coming back.
  const HDC context = BeginPaint(window, &paint);
  const HBRUSH brush = CreateSolidBrush(paintColor);
  const HGDIOBJ previous = SelectObject(context, brush);
  PatBlt(context, paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right - paint.rcPaint.left,
         paint.rcPaint.bottom - paint.rcPaint.top, PATCOPY);
  // The old brush goes back in first, because a brush must not be deleted while a device context
  // has it selected.
  SelectObject(context, previous);
  DeleteObject(brush);
  EndPaint(window, &paint);
  return 0;
}

void DispatchAll() {
  MSG message;
  // The limit of 1000 ends the loop even if handling messages keeps producing new ones, so a fault
  // shows as a failed check and not as a hang.
  for (int guard = 0; guard < 1000 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++guard) {
    DispatchMessageA(&message);
  }
}

// The pixel as the X server holds it, 0xRRGGBB.
std::optional<unsigned long> ScreenPixel(HWND window, int x, int y) {
  SDL_SysWMinfo info;
  // SDL compares this version with its own and refuses the query if it is not filled in.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(platform::SdlWindowOf(window), &info) ||
      info.subsystem != SDL_SYSWM_X11) {
    // An empty result equals no colour, so running on another video driver fails the comparison
    // and cannot pass unnoticed.
    return std::nullopt;
  }
  Display* display = info.info.x11.display;
  // Sends the queued drawing requests and waits until the server has handled them; otherwise the
  // pixel could be read before it is drawn.
  XSync(display, False);
  XImage* image = XGetImage(display, info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) {
    return std::nullopt;
  }
  // Keeps the 24 colour bits, since the top byte of a 32-bit pixel carries no colour.
  const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

TEST(DisplaySmokeTest, WindowPaintedBlackShowsBlackOnTheScreen) {
  // SDL reads these when it starts its subsystems, so they are set before a window exists; the
  // final 1 overrides values already in the environment.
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
  // UpdateWindow calls the window procedure directly for the invalidated area, so the black paint
  // is done on return and no dispatching is needed.
  UpdateWindow(window);
  EXPECT_EQ(ScreenPixel(window, 50, 40), 0x000000ul);
  DestroyWindow(window);
}

TEST(DisplaySmokeTest, DirectDrawPictureShowsAndFadesOnTheScreen) {
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const WNDCLASSEXA windowClass{sizeof(WNDCLASSEXA), 0, DefWindowProcA, 0, 0,
                                GetModuleHandleA(nullptr), nullptr, nullptr, nullptr, nullptr,
                                "DDSMOKE", nullptr};
  ASSERT_NE(RegisterClassExA(&windowClass), 0);
  // A popup has no frame, so its client area is the full 200 by 150 and matches the picture.
  const HWND window = CreateWindowExA(0, "DDSMOKE", "smoke", WS_POPUP | WS_VISIBLE, 20, 20, 200,
                                      150, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  DispatchAll();
  IDirectDraw7* object = nullptr;
  ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&object), IID_IDirectDraw7,
                               nullptr),
            DD_OK);
  ASSERT_EQ(object->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
  DDSURFACEDESC2 description{};
  description.dwSize = sizeof description;
  description.dwFlags = DDSD_CAPS;
  description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  IDirectDrawSurface7* primary = nullptr;
  ASSERT_EQ(object->CreateSurface(&description, &primary, nullptr), DD_OK);
  // The same description is reused for the off-screen picture, which needs a size of its own,
  // unlike the primary surface.
  description.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  description.dwWidth = 200;
  description.dwHeight = 150;
  description.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  IDirectDrawSurface7* picture = nullptr;
  ASSERT_EQ(object->CreateSurface(&description, &picture, nullptr), DD_OK);
  DDBLTFX fill{};
  fill.dwSize = sizeof fill;
  fill.dwFillColor = 0xFFFF8000;
  ASSERT_EQ(picture->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fill), DD_OK);

  // The primary surface is addressed in screen coordinates, so the target rectangle starts where
  // the window's client area lies on the screen.
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  RECT screen{origin.x, origin.y, origin.x + 200, origin.y + 150};
  ASSERT_EQ(primary->Blt(&screen, picture, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(ScreenPixel(window, 50, 40), 0xFF8000ul);

  IDirectDrawGammaControl* gamma = nullptr;
  ASSERT_EQ(primary->QueryInterface(IID_IDirectDrawGammaControl, reinterpret_cast<void**>(&gamma)),
            S_OK);
  DDGAMMARAMP half{};
  for (int i = 0; i < 256; ++i) {
    // Multiplying by 257 stretches 0..255 to 0..65535, and the division halves it. Red 255 becomes
    // 32767, or 0x7FFF, whose high byte is 0x7F; green 128 becomes 16448, or 0x4040, giving 0x40;
    // blue stays 0. That is the 0x7F4000 expected below.
    half.red[i] = half.green[i] = half.blue[i] = static_cast<WORD>(i * 257 / 2);
  }
  // No second Blt follows, so setting the ramp must by itself change the picture already shown.
  ASSERT_EQ(gamma->SetGammaRamp(0, &half), DD_OK);
  EXPECT_EQ(ScreenPixel(window, 50, 40), 0x7F4000ul);
  gamma->Release();
  picture->Release();
  primary->Release();
  object->Release();
  DestroyWindow(window);
}

}  // namespace
