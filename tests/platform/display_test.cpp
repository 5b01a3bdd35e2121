// Display modes and the cursor's display counter, headless.
#include <gtest/gtest.h>

#include "platform/user_interface.h"
#include "platform/win_display.h"
#include "platform/win_window.h"
#include "platform/window_state.h"

namespace {

// Queries display modes and the cursor's counter through Win32 calls, with no screen needed.
// EnumDisplaySettingsA answers for the desktop under ENUM_CURRENT_SETTINGS and for the mode list
// under indices from 0, while two platform hooks alter what the current-settings query reports.
// The hooks and the cursor's count outlast the call that sets them, so the tests that change them
// also bring them back to their starting state.
TEST(DisplaySettingsTest, CurrentModeIsTheDesktopAt32Bits) {
  DEVMODEA mode{};
  mode.dmSize = sizeof(DEVMODEA);
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));
  RECT desktop{};
  ASSERT_TRUE(GetClientRect(GetDesktopWindow(), &desktop));
  EXPECT_EQ(mode.dmBitsPerPel, 32u);
  EXPECT_EQ(mode.dmPelsWidth, static_cast<DWORD>(desktop.right));
  EXPECT_EQ(mode.dmPelsHeight, static_cast<DWORD>(desktop.bottom));
  // The structure has the Win32 ANSI layout of 156 bytes, and the query must leave dmSize at that
  // value.
  EXPECT_EQ(mode.dmSize, 156u);
  EXPECT_FALSE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, nullptr));
}

TEST(DisplaySettingsTest, ModeListEndsAfterTheModesOffered) {
  DEVMODEA mode{};
  mode.dmSize = sizeof(DEVMODEA);
  DWORD count = 0;
  // The bound of 1000 stops a list that never ends from hanging the test; reaching it fails the
  // EXPECT_LT below.
  while (count < 1000 && EnumDisplaySettingsA(nullptr, count, &mode)) {
    EXPECT_EQ(mode.dmBitsPerPel, 32u) << count;
    EXPECT_GT(mode.dmPelsWidth, 0u) << count;
    ++count;
  }
  EXPECT_GE(count, 1u);
  EXPECT_LT(count, 1000u);
}

TEST(DisplaySettingsTest, BitsPerPixelAreThoseThePixelOccupies) {
  struct Case {
    Uint32 format;
    DWORD bits;
  };
  // RGB888 carries 24 bits of colour but fills four bytes, so 32 is expected; RGB24 packs the same
  // colour into three bytes and gives 24.
  const Case cases[] = {
      {SDL_PIXELFORMAT_RGB888, 32}, {SDL_PIXELFORMAT_ARGB8888, 32}, {SDL_PIXELFORMAT_RGB24, 24},
      {SDL_PIXELFORMAT_RGB565, 16}, {SDL_PIXELFORMAT_INDEX8, 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::BitsPerPixelOfFormat(c.format), c.bits) << SDL_GetPixelFormatName(c.format);
  }
}

DWORD CurrentBitsPerPixel() {
  DEVMODEA mode{};
  mode.dmSize = sizeof(DEVMODEA);
  EXPECT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));
  return mode.dmBitsPerPel;
}

TEST(DisplaySettingsTest, DesktopDepthCanBeReportedOtherwiseForTheCurrentSettingsOnly) {
  platform::ReportDesktopBitsPerPixel(16);
  EXPECT_EQ(CurrentBitsPerPixel(), 16u);
  DEVMODEA listed{};
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, 0, &listed));
  EXPECT_EQ(listed.dmBitsPerPel, 32u);
  // Zero withdraws the override. Leaving 16 in force would upset later tests in the same process
  // that expect 32.
  platform::ReportDesktopBitsPerPixel(0);
  EXPECT_EQ(CurrentBitsPerPixel(), 32u);
}

TEST(DisplaySettingsTest, CurrentSettingsQueryFailsOnceWhenAsked) {
  platform::FailNextCurrentSettingsQuery();
  DEVMODEA mode{};
  EXPECT_FALSE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));
  EXPECT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));
}

bool CursorShowing() {
  CURSORINFO info{};
  info.cbSize = sizeof(CURSORINFO);
  EXPECT_TRUE(GetCursorInfo(&info));
  return (info.flags & CURSOR_SHOWING) != 0;
}

// An engine hides the cursor once per start and shows it once per stop, so a
// restart that stops once after two starts leaves it hidden.
TEST(CursorTest, DisplayCounterDecidesWhetherTheCursorShows) {
  ASSERT_EQ(platform::CursorDisplayCount(), 0);
  ASSERT_TRUE(CursorShowing());
  struct Step {
    BOOL show;
    int count;
    bool showing;
  };
  // The cursor shows while the count is 0 or more: two hides reach -2, so one show gives -1 and it
  // stays hidden. The last step returns the count to 0.
  const Step steps[] = {
      {FALSE, -1, false}, {FALSE, -2, false}, {TRUE, -1, false},
      {TRUE, 0, true},    {TRUE, 1, true},    {FALSE, 0, true},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(ShowCursor(step.show), step.count);
    EXPECT_EQ(platform::CursorDisplayCount(), step.count);
    EXPECT_EQ(CursorShowing(), step.showing) << step.count;
  }
}

TEST(CursorTest, CursorInfoNeedsItsSize) {
  CURSORINFO info{};
  // cbSize is still 0 here, and that alone makes the call fail.
  EXPECT_FALSE(GetCursorInfo(&info));
  EXPECT_FALSE(GetCursorInfo(nullptr));
}

}  // namespace
