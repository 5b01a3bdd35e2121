// Restyling a window between window and full screen the way both graphics
// back ends do it when they start, headless (the dummy driver's desktop is
// 1024 x 768 and offers no other display mode).
#include <gtest/gtest.h>

#include <string>

#include "platform/window_state.h"
#include "tests/platform/window_test_support.h"

namespace {

using platform_test::WindowTest;

using WindowStyleTest = WindowTest;

constexpr DWORD kStartStyle = WS_OVERLAPPEDWINDOW | WS_VISIBLE;

// The back ends' start-up: the style words for the mode, then in a window the
// client area sized with AdjustWindowRectEx and centred on the desktop.
void StyleLikeTheEngine(HWND window, bool fullScreen, int width, int height) {
  const DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE));
  if (fullScreen) {
    // The mask clears the bits of WS_OVERLAPPEDWINDOW, 0x00CF0000, and keeps the rest. WS_VISIBLE
    // is among those kept, so a hidden window is not shown by this.
    SetWindowLongA(window, GWL_STYLE, static_cast<LONG>((style & 0xFF30FFFF) | WS_POPUP));
    SetWindowLongA(window, GWL_EXSTYLE, static_cast<LONG>(exStyle | WS_EX_TOPMOST));
    return;
  }
  // This mask also clears WS_POPUP, the top bit, before the overlapped-window bits are put back.
  // Without that a window returning from full screen would remain a popup.
  SetWindowLongA(window, GWL_STYLE, static_cast<LONG>((style & 0x7F30FFFF) | 0x00CF0000));
  SetWindowLongA(window, GWL_EXSTYLE, static_cast<LONG>(exStyle & ~WS_EX_TOPMOST));
  // Changing the style words alone does not recompute the frame; SWP_FRAMECHANGED asks for that.
  // Position and size stay as they are until MoveWindow.
  SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_FRAMECHANGED);
  RECT adjusted{0, 0, width, height};
  // The styles are read back after the change, so the frame is measured for the new style. For 640
  // x 480 the rectangle becomes {-4, -23, 644, 484}: a 4-wide frame with the 19-high caption on
  // top.
  AdjustWindowRectEx(&adjusted, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)),
                     GetMenu(window) != nullptr,
                     static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
  RECT desktop{};
  GetClientRect(GetDesktopWindow(), &desktop);
  // The position uses half of adjusted.right and adjusted.bottom, not half of the full size. For
  // 640 x 480 that gives 512 - 322 = 190 and 384 - 242 = 142, and the client area begins at 194,
  // 165.
  MoveWindow(window, desktop.right / 2 - adjusted.right / 2,
             desktop.bottom / 2 - adjusted.bottom / 2, adjusted.right - adjusted.left,
             adjusted.bottom - adjusted.top, TRUE);
  ShowWindow(window, SW_SHOWNORMAL);
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
}

// Both corners are converted separately, so a wrong size shows up as well as a wrong offset.
RECT ClientOnScreen(HWND window) {
  RECT client{};
  EXPECT_TRUE(GetClientRect(window, &client));
  POINT topLeft{client.left, client.top};
  POINT bottomRight{client.right, client.bottom};
  EXPECT_TRUE(ClientToScreen(window, &topLeft));
  EXPECT_TRUE(ClientToScreen(window, &bottomRight));
  return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void ExpectRect(const RECT& actual, const RECT& expected, const char* what) {
  EXPECT_EQ(actual.left, expected.left) << what;
  EXPECT_EQ(actual.top, expected.top) << what;
  EXPECT_EQ(actual.right, expected.right) << what;
  EXPECT_EQ(actual.bottom, expected.bottom) << what;
}

TEST_F(WindowStyleTest, DesktopIsTheDummyDriversDisplay) {
  RECT desktop{};
  ASSERT_TRUE(GetClientRect(GetDesktopWindow(), &desktop));
  ExpectRect(desktop, RECT{0, 0, 1024, 768}, "desktop");
}

TEST_F(WindowStyleTest, WindowedClientAreaIsCentredWithHalvesTruncated) {
  struct Case {
    const char* name;
    int width;
    int height;
    RECT windowRect;
    RECT clientOnScreen;
  };
  // The frame is 4 on each side with a 19 caption: 8 wider, 27 higher.
  const Case cases[] = {
      {"640 x 480", 640, 480, {190, 142, 838, 649}, {194, 165, 834, 645}},
      {"odd sizes", 639, 479, {191, 143, 838, 649}, {195, 166, 834, 645}},
      {"larger than the desktop", 1101, 901, {-40, -68, 1069, 860}, {-36, -45, 1065, 856}},
  };
  for (const Case& c : cases) {
    // The window starts out topmost so that the expected exStyle of 0 proves the flag was removed.
    const HWND window = Create(kStartStyle, WS_EX_TOPMOST);
    StyleLikeTheEngine(window, false, c.width, c.height);
    const std::optional<platform::WindowState> state = platform::ReadWindowState(window);
    ASSERT_TRUE(state.has_value()) << c.name;
    EXPECT_FALSE(state->fullScreen) << c.name;
    EXPECT_EQ(state->style, kStartStyle) << c.name;
    EXPECT_EQ(state->exStyle, 0u) << c.name;
    ExpectRect(state->windowRect, c.windowRect, c.name);
    ExpectRect(ClientOnScreen(window), c.clientOnScreen, c.name);
    ExpectRect(state->clientRect, c.clientOnScreen, c.name);
    DestroyWindow(window);
  }
}

// Full screen is recognised from the styles alone. The window rectangle keeps its 300 x 200 at
// 100, 50 while the frame covers the whole desktop, and client coordinates span 640 x 480 from the
// origin instead of following the window rectangle.
TEST_F(WindowStyleTest, TopmostPopupIsFullScreenWithoutMoving) {
  const HWND window = Create(kStartStyle, WS_EX_TOPMOST, 100, 50, 300, 200);
  StyleLikeTheEngine(window, true, 640, 480);

  const std::optional<platform::WindowState> state = platform::ReadWindowState(window);
  ASSERT_TRUE(state.has_value());
  // Only WS_VISIBLE is left of the starting style once the mask is applied, and WS_POPUP is added
  // to it.
  EXPECT_EQ(state->style, (kStartStyle & 0xFF30FFFF) | WS_POPUP);
  EXPECT_EQ(state->exStyle, WS_EX_TOPMOST);
  EXPECT_TRUE(state->fullScreen);
  EXPECT_TRUE(state->visible);
  EXPECT_FALSE(state->displayModeChanged);
  ExpectRect(state->frameOnScreen, RECT{0, 0, 1024, 768}, "frame");
  ExpectRect(state->windowRect, RECT{100, 50, 400, 250}, "window rectangle");
  ExpectRect(ClientOnScreen(window), RECT{0, 0, 640, 480}, "client");
}

// The round trip must end exactly where a direct start in a window does, with the same styles and
// client area as the 640 x 480 case above.
TEST_F(WindowStyleTest, ReturnsFromFullScreenToTheCentredWindow) {
  const HWND window = Create(kStartStyle, WS_EX_TOPMOST);
  StyleLikeTheEngine(window, false, 640, 480);
  StyleLikeTheEngine(window, true, 640, 480);
  StyleLikeTheEngine(window, false, 640, 480);

  const std::optional<platform::WindowState> state = platform::ReadWindowState(window);
  ASSERT_TRUE(state.has_value());
  EXPECT_FALSE(state->fullScreen);
  EXPECT_EQ(state->style, kStartStyle);
  EXPECT_EQ(state->exStyle, 0u);
  ExpectRect(ClientOnScreen(window), RECT{194, 165, 834, 645}, "client");
}

TEST_F(WindowStyleTest, HiddenWindowStaysHiddenThroughRestyling) {
  const HWND window = Create(kStartStyle, WS_EX_TOPMOST);
  // ShowWindow returns whether the window was visible before the call, so hiding it gives true
  // here and showing it again below gives false.
  EXPECT_TRUE(ShowWindow(window, SW_HIDE));
  StyleLikeTheEngine(window, true, 640, 480);
  const std::optional<platform::WindowState> state = platform::ReadWindowState(window);
  ASSERT_TRUE(state.has_value());
  // Full screen and visibility are independent: a hidden window can already count as full screen
  // and appears only when ShowWindow is called.
  EXPECT_TRUE(state->fullScreen);
  EXPECT_FALSE(state->visible);
  EXPECT_FALSE(ShowWindow(window, SW_SHOWNORMAL));
  EXPECT_TRUE(platform::ReadWindowState(window)->visible);
}

TEST(ScaledCentredFrameTest, FitsTheFrameIntoTheScreen) {
  struct Case {
    int screenWidth;
    int screenHeight;
    RECT expected;
  };
  // The smaller of the two ratios sets the scale and the spare space is halved. On 1920 x 1080 the
  // height limits it: 640 * 1080 / 480 = 1440 wide, leaving 240 on each side. On 1001 x 768 the
  // width limits it: 480 * 1001 / 640 = 750.75 is cut to 750, so the frame runs from 9 to 759.
  const Case cases[] = {
      {1024, 768, {0, 0, 1024, 768}},     {640, 480, {0, 0, 640, 480}},
      {1920, 1080, {240, 0, 1680, 1080}}, {1280, 1024, {0, 32, 1280, 992}},
      {1366, 768, {171, 0, 1195, 768}},   {1001, 768, {0, 9, 1001, 759}},
  };
  for (const Case& c : cases) {
    const RECT frame = platform::ScaledCentredFrame(640, 480, c.screenWidth, c.screenHeight);
    ExpectRect(frame, c.expected, std::to_string(c.screenWidth).c_str());
  }
}

}  // namespace
