// On a real X display (Xvfb): each engine in a window draws a frame (the
// back-buffer colour and an overlay) and the X server shows it.
#include <gtest/gtest.h>
#include <stdlib.h>
// After GoogleTest, whose templates the X11 macros would otherwise rewrite.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "engine/core/KGOverlay.h"
#include "engine/direct3d/KGraphicsEngineDirect3D.h"
#include "engine/directdraw/KGraphicsEngineDirectDraw.h"
#include "platform/sdl_window.h"
#include "platform/win_user.h"

namespace {

constexpr int kSurface = 3;

// The pixel as the X server holds it, 0xRRGGBB.
std::optional<unsigned long> ScreenPixel(HWND window, int x, int y) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(platform::SdlWindowOf(window), &info) || info.subsystem != SDL_SYSWM_X11) {
    return std::nullopt;
  }
  Display* display = info.info.x11.display;
  XSync(display, False);
  XImage* image = XGetImage(display, info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

void DispatchAll() {
  MSG message;
  for (int guard = 0; guard < 1000 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++guard) {
    DispatchMessageA(&message);
  }
}

HWND OpenWindow() {
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const WNDCLASSEXA windowClass{sizeof(WNDCLASSEXA), 0, DefWindowProcA, 0, 0, GetModuleHandleA(nullptr), nullptr,
                                nullptr, nullptr, nullptr, "ENGINESMOKE", nullptr};
  RegisterClassExA(&windowClass);
  return CreateWindowExA(0, "ENGINESMOKE", "engine", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                         nullptr, GetModuleHandleA(nullptr), nullptr);
}

KGraphicsEngineInit SmokeSettings() {
  KGraphicsEngineInit settings;
  settings.width = 640;
  settings.height = 480;
  settings.colorDepth = 32;
  settings.clearBackBuffer = true;
  settings.backBufferColor = 0xFF2060A0;
  return settings;
}

// An 8 x 8 overlay of the user surface in front, drawn at (100, 50) over the
// back-buffer colour, and what the X server shows of it.
void ExpectTheOverlayFrameOnTheScreen(KGraphicsEngine& engine, HWND window) {
  KGOverlay* overlay = nullptr;
  ASSERT_FALSE(
      engine.CreateOverlay(&overlay, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, kSurface, 0, 0, 8, 8, 0, true).IsError());
  overlay->SetLocation(100.0, 50.0);
  overlay->SetAlpha(255);
  DispatchAll();
  ASSERT_FALSE(engine.DrawFrame().IsError());
  DispatchAll();
  EXPECT_EQ(ScreenPixel(window, 20, 20), 0x2060A0ul);
  EXPECT_EQ(ScreenPixel(window, 103, 54), 0xF0C010ul);
  EXPECT_EQ(ScreenPixel(window, 108, 54), 0x2060A0ul);
}

TEST(EngineDisplaySmokeTest, AFrameDrawnInAWindowShowsOnTheScreen) {
  const HWND window = OpenWindow();
  ASSERT_NE(window, nullptr);
  {
    KGDirect3DInit init;
    init.window = window;
    init.verticalSync = false;
    KGraphicsEngineDirect3D engine(init);
    KGraphicsEngineInit settings = SmokeSettings();
    ASSERT_FALSE(engine.Initialize(&settings).IsError());
    ASSERT_FALSE(engine.CreateUserSurface(kSurface, 8, 8).IsError());
    std::fill_n(engine.GetD3DObjects()->GetMemorySurface(kSurface, true)->pixels, 64, 0xFFF0C010u);
    ExpectTheOverlayFrameOnTheScreen(engine, window);
  }
  DestroyWindow(window);
}

TEST(EngineDisplaySmokeTest, ADirectDrawFrameDrawnInAWindowShowsOnTheScreen) {
  const HWND window = OpenWindow();
  ASSERT_NE(window, nullptr);
  {
    KGDirectDrawInit init;
    init.window = window;
    KGraphicsEngineDirectDraw engine(init);
    // As the game starts it: the device gives the window a client area of
    // the engine's size.
    KGraphicsEngineInit settings = SmokeSettings();
    settings.backSurfaceAtEngineResolution = true;
    ASSERT_FALSE(engine.Initialize(&settings).IsError());
    ASSERT_FALSE(engine.CreateUserSurface(kSurface, 8, 8).IsError());
    KGDirectDrawSurface* picture = engine.GetUserSurface(kSurface);
    DDSURFACEDESC2 locked{};
    ASSERT_FALSE(engine.GetDirectDrawObjects()->LockSurface(picture->surface, &locked).IsError());
    for (int y = 0; y < 8; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.lpSurface) + y * locked.lPitch);
      std::fill_n(row, 8, 0xFFF0C010u);
    }
    engine.GetDirectDrawObjects()->UnlockSurface(picture->surface);
    ExpectTheOverlayFrameOnTheScreen(engine, window);
  }
  DestroyWindow(window);
}

}  // namespace
