// A fixture for tests of the DirectDraw-like layer: a visible pop-up window
// whose client area starts at (100, 50) on the screen, a DirectDraw object,
// default driver settings and no pending failures; helpers that make
// surfaces and fill them with known pixels. Whatever a test makes through
// the helpers is released after it, and every object of the layer must be
// gone by then.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/directdraw7/ddraw.h"
#include "platform/directdraw7/driver_controls.h"
#include "platform/win_user.h"

namespace ddraw_test {

inline constexpr int kWindowX = 100;
inline constexpr int kWindowY = 50;
inline constexpr DWORD kExclusive = DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT;

inline DDSURFACEDESC2 OffscreenDescription(DWORD width, DWORD height, DWORD memory,
                                           DWORD bitsPerPixel = 0) {
  DDSURFACEDESC2 description{};
  description.dwSize = sizeof(DDSURFACEDESC2);
  description.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  description.dwWidth = width;
  description.dwHeight = height;
  description.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | memory;
  if (bitsPerPixel != 0) {
    description.dwFlags |= DDSD_PIXELFORMAT;
    description.ddpfPixelFormat = DDPIXELFORMAT{sizeof(DDPIXELFORMAT), DDPF_RGB, bitsPerPixel,
                                                0, 0, 0, 0};
  }
  return description;
}

inline DDSURFACEDESC2 WindowPrimaryDescription() {
  DDSURFACEDESC2 description{};
  description.dwSize = sizeof(DDSURFACEDESC2);
  description.dwFlags = DDSD_CAPS;
  description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  return description;
}

inline DDSURFACEDESC2 FlipChainDescription() {
  DDSURFACEDESC2 description{};
  description.dwSize = sizeof(DDSURFACEDESC2);
  description.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  description.dwBackBufferCount = 1;
  description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  return description;
}

inline DDBLTFX FillOf(DWORD color) {
  DDBLTFX fx{};
  fx.dwSize = sizeof(DDBLTFX);
  fx.dwFillColor = color;
  return fx;
}

class DirectDrawTest : public ::testing::Test {
 protected:
  static constexpr int kClientWidth = 64;
  static constexpr int kClientHeight = 48;

  void SetUp() override {
    platform::ddraw::RestoreDefaultDriver();
    platform::ddraw::ClearFaults();
    const WNDCLASSEXA windowClass{sizeof(WNDCLASSEXA), 0, DefWindowProcA, 0, 0,
                                  GetModuleHandleA(nullptr), nullptr, nullptr, nullptr, nullptr,
                                  "DDRAWTEST", nullptr};
    RegisterClassExA(&windowClass);
    window_ = MakeWindow(WS_POPUP | WS_VISIBLE);
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&object_), IID_IDirectDraw7,
                                 nullptr),
              DD_OK);
  }

  void TearDown() override {
    for (auto made = made_.rbegin(); made != made_.rend(); ++made) {
      (*made)->Release();
    }
    if (object_ != nullptr) {
      object_->Release();
    }
    EXPECT_EQ(platform::ddraw::CountLive(), platform::ddraw::LiveObjects{});
    EXPECT_FALSE(platform::ddraw::SurfaceWrittenOutside());
    DestroyWindow(window_);
    platform::ddraw::RestoreDefaultDriver();
    platform::ddraw::ClearFaults();
  }

  HWND MakeWindow(DWORD style) {
    return CreateWindowExA(0, "DDRAWTEST", "directdraw", style, kWindowX, kWindowY, kClientWidth,
                           kClientHeight, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  }

  // Releases the object now, with everything it made still alive.
  void ReleaseObject() {
    object_->Release();
    object_ = nullptr;
    made_.clear();
  }

  template <class Interface>
  Interface* Keep(Interface* made) {
    made_.push_back(made);
    return made;
  }

  IDirectDrawSurface7* Make(DDSURFACEDESC2 description) {
    IDirectDrawSurface7* surface = nullptr;
    EXPECT_EQ(object_->CreateSurface(&description, &surface, nullptr), DD_OK);
    return surface != nullptr ? Keep(surface) : nullptr;
  }

  IDirectDrawSurface7* MakeOffscreen(DWORD width, DWORD height,
                                     DWORD memory = DDSCAPS_SYSTEMMEMORY, DWORD bits = 0) {
    return Make(OffscreenDescription(width, height, memory, bits));
  }

  // The flip chain's back buffer, with a reference of its own.
  IDirectDrawSurface7* BackBufferOf(IDirectDrawSurface7* primary) {
    DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
    IDirectDrawSurface7* back = nullptr;
    EXPECT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
    return back != nullptr ? Keep(back) : nullptr;
  }

  IDirectDrawClipper* MakeClipper() {
    IDirectDrawClipper* clipper = nullptr;
    EXPECT_EQ(object_->CreateClipper(0, &clipper, nullptr), DD_OK);
    return clipper != nullptr ? Keep(clipper) : nullptr;
  }

  // A clipper whose clip list is the rectangles, in a block whose bounding
  // rectangle is (0, 0, 1, 1) whatever they are.
  IDirectDrawClipper* MakeListClipper(const std::vector<RECT>& rects) {
    IDirectDrawClipper* clipper = MakeClipper();
    std::vector<BYTE> block(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    const RGNDATAHEADER header{sizeof(RGNDATAHEADER), RDH_RECTANGLES,
                               static_cast<DWORD>(rects.size()),
                               static_cast<DWORD>(rects.size() * sizeof(RECT)), RECT{0, 0, 1, 1}};
    std::memcpy(block.data(), &header, sizeof header);
    std::memcpy(block.data() + sizeof header, rects.data(), rects.size() * sizeof(RECT));
    EXPECT_EQ(clipper->SetClipList(reinterpret_cast<RGNDATA*>(block.data()), 0), DD_OK);
    return clipper;
  }

  // Calls the function with each pixel's coordinates and its bytes, 1, 2 or
  // 4 of them, read or written through the lock as a little-endian value.
  static void ForEachPixel(IDirectDrawSurface7* surface,
                           const std::function<void(int, int, std::uint8_t*, int)>& visit) {
    DDSURFACEDESC2 locked{};
    locked.dwSize = sizeof locked;
    ASSERT_EQ(surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
    const int bytes = static_cast<int>(locked.ddpfPixelFormat.dwRGBBitCount / 8);
    for (DWORD y = 0; y < locked.dwHeight; ++y) {
      auto* row = static_cast<std::uint8_t*>(locked.lpSurface) + y * locked.lPitch;
      for (DWORD x = 0; x < locked.dwWidth; ++x) {
        visit(static_cast<int>(x), static_cast<int>(y), row + x * bytes, bytes);
      }
    }
    ASSERT_EQ(surface->Unlock(nullptr), DD_OK);
  }

  static void Paint(IDirectDrawSurface7* surface, const std::function<DWORD(int, int)>& pixel) {
    ForEachPixel(surface, [&](int x, int y, std::uint8_t* bytes, int size) {
      const DWORD value = pixel(x, y);
      std::memcpy(bytes, &value, size);
    });
  }

  // Rows top to bottom, no padding.
  static std::vector<DWORD> Read(IDirectDrawSurface7* surface) {
    std::vector<DWORD> pixels;
    ForEachPixel(surface, [&](int, int, std::uint8_t* bytes, int size) {
      DWORD value = 0;
      std::memcpy(&value, bytes, size);
      pixels.push_back(value);
    });
    return pixels;
  }

  HWND window_ = nullptr;
  IDirectDraw7* object_ = nullptr;
  std::vector<IUnknown*> made_;
};

}  // namespace ddraw_test
