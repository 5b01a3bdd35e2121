// Message boxes without a display, headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/platform/window_test_support.h"

namespace {

using platform_test::WindowTest;

using MessageBoxTest = WindowTest;

TEST_F(MessageBoxTest, WithoutADisplayTheTextGoesToStandardErrorAtOnce) {
  ::testing::internal::CaptureStderr();
  const int answer = MessageBoxA(nullptr, "Window Creation Failure", "Very Fatal Error", MB_OK);
  const std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, IDOK);
  EXPECT_EQ(written, "Very Fatal Error: Window Creation Failure\n");
}

// The fatal path shows its box and then posts the quit message; the loop must
// see it at its next look at the queue.
TEST_F(MessageBoxTest, QuitPostedAfterABoxComesAtTheNextPeek) {
  const HWND window = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ::testing::internal::CaptureStderr();
  MessageBoxA(window, "Failure To Load Sprites", "Fatal Error", MB_OK);
  ::testing::internal::GetCapturedStderr();
  PostQuitMessage(0);
  const std::vector<MSG> taken = DispatchAll();
  ASSERT_FALSE(taken.empty());
  EXPECT_NE(std::find_if(taken.begin(), taken.end(),
                         [](const MSG& message) { return message.message == WM_QUIT; }),
            taken.end());
}

}  // namespace
