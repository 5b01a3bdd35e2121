// Painting through WM_PAINT, BeginPaint/EndPaint and a solid brush, read back
// from the SDL window's surface, headless.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/sdl_window.h"
#include "platform/window_state.h"
#include "tests/platform/window_test_support.h"

namespace {

using platform_test::WindowTest;

// Paints the whole client area with the current colour; what reaches the
// window is only what the update region allows.
class PaintingTest : public WindowTest {
 protected:
  // Windows of this class have Paint as their window procedure.
  static constexpr const char* kPaintClass = "PAINTINGTEST";

  void SetUp() override {
    WindowTest::SetUp();
    const WNDCLASSEXA windowClass{sizeof(WNDCLASSEXA),
                                  0,
                                  &PaintingTest::Paint,
                                  0,
                                  0,
                                  GetModuleHandleA(nullptr),
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  kPaintClass,
                                  nullptr};
    RegisterClassExA(&windowClass);
    // The static members keep their values from the previous test, so they are reset before the
    // window exists and its first paint uses them.
    color_ = RGB(255, 255, 255);
    paintRects_.clear();
    // A popup without border or caption has a client area of the full 200 by 100.
    window_ = CreateWindowExA(0, kPaintClass, "paint", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
    // The first WM_PAINT is handled here, so a test body starts with one entry in paintRects_ and
    // a white window.
    DispatchAll();
  }

  void TearDown() override {
    DestroyWindow(window_);
    WindowTest::TearDown();
  }

  Uint32 PixelAt(int x, int y) const {
    SDL_Surface* surface = SDL_GetWindowSurface(platform::SdlWindowOf(window_));
    // Rows are pitch bytes apart, which may be more than the width times the pixel size, so the
    // offset is counted in bytes.
    const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    Uint32 pixel = 0;
    // Only the pixel's own bytes are copied, and memcpy makes no demand on their alignment.
    std::memcpy(&pixel, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
    Uint8 red = 0;
    Uint8 green = 0;
    Uint8 blue = 0;
    SDL_GetRGB(pixel, surface->format, &red, &green, &blue);
    // Converting to the RGB form lets tests compare with RGB(...) whatever the surface's pixel
    // format.
    return RGB(red, green, blue);
  }

  static LRESULT CALLBACK Paint(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) {
      return DefWindowProcA(window, message, wParam, lParam);
    }
    PAINTSTRUCT paint;
    // BeginPaint fills in rcPaint and ends the pending update, so the rectangle recorded next is
    // exactly what this paint was asked to cover.
    const HDC context = BeginPaint(window, &paint);
    paintRects_.push_back(paint.rcPaint);
    const HBRUSH brush = CreateSolidBrush(color_);
    const HGDIOBJ previous = SelectObject(context, brush);
    RECT client{};
    GetClientRect(window, &client);
    PatBlt(context, 0, 0, client.right, client.bottom, PATCOPY);
    // The old brush goes back into the context first, since a GDI object must not be deleted while
    // it is selected.
    SelectObject(context, previous);
    DeleteObject(brush);
    EndPaint(window, &paint);
    return 0;
  }

  // Paint is a plain callback without a fixture object, so the colour and the recorded rectangles
  // have to be static.
  static inline COLORREF color_ = 0;
  static inline std::vector<RECT> paintRects_;
  HWND window_ = nullptr;
};

TEST_F(PaintingTest, NewWindowIsPaintedWhole) {
  ASSERT_EQ(paintRects_.size(), 1u);
  EXPECT_EQ(paintRects_[0].right, 200);
  EXPECT_EQ(paintRects_[0].bottom, 100);
  EXPECT_EQ(PixelAt(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(PixelAt(199, 99), RGB(255, 255, 255));
}

TEST_F(PaintingTest, PaintsOnlyTheBoundsOfWhatWasInvalidated) {
  color_ = RGB(0, 0, 0);
  const RECT first{10, 10, 20, 20};
  const RECT second{30, 5, 40, 15};
  InvalidateRect(window_, &first, FALSE);
  InvalidateRect(window_, &second, FALSE);
  DispatchAll();

  ASSERT_EQ(paintRects_.size(), 2u);
  // The two rectangles merge into their bounds: left is the smaller of 10 and 30, top of 10 and 5,
  // right the larger of 20 and 40, bottom of 20 and 15.
  const RECT& painted = paintRects_[1];
  EXPECT_EQ(painted.left, 10);
  EXPECT_EQ(painted.top, 5);
  EXPECT_EQ(painted.right, 40);
  EXPECT_EQ(painted.bottom, 20);
  struct Probe {
    int x;
    int y;
    COLORREF color;
  };
  // Points (10, 5) and (39, 19) lie in neither rectangle but inside the bounds, so they turn
  // black. The right and bottom edges are exclusive: x = 40 and y = 20 stay white.
  const Probe probes[] = {{10, 5, RGB(0, 0, 0)},        {39, 19, RGB(0, 0, 0)},
                          {9, 10, RGB(255, 255, 255)},  {40, 10, RGB(255, 255, 255)},
                          {15, 20, RGB(255, 255, 255)}, {15, 4, RGB(255, 255, 255)}};
  for (const Probe& probe : probes) {
    EXPECT_EQ(PixelAt(probe.x, probe.y), probe.color) << probe.x << ", " << probe.y;
  }
}

TEST_F(PaintingTest, UpdateWindowPaintsAtOnceAndOnlyWhatIsVisible) {
  InvalidateRect(window_, nullptr, FALSE);
  UpdateWindow(window_);
  EXPECT_EQ(paintRects_.size(), 2u);
  // Nothing is invalid any more, so a second call adds no paint.
  UpdateWindow(window_);
  EXPECT_EQ(paintRects_.size(), 2u);

  // A hidden window is not painted, neither by UpdateWindow nor through the queue, and the count
  // stays at 2.
  ShowWindow(window_, SW_HIDE);
  InvalidateRect(window_, nullptr, FALSE);
  UpdateWindow(window_);
  DispatchAll();
  EXPECT_EQ(paintRects_.size(), 2u);
}

}  // namespace
