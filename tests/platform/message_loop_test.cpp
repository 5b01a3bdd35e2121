// The message queue and the display events that become messages, headless.
#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/window_state.h"
#include "tests/platform/window_test_support.h"

namespace {

using platform::WindowEvent;
using platform_test::WindowTest;

using MessageLoopTest = WindowTest;

// Checks how posted messages and display events reach a window procedure. Tests post messages or
// push WindowEvent values, then DispatchAll empties the queue and returns what it took, while Log
// and ReceivedBy tell what the windows received. MessagesOf reduces the taken list to message
// numbers, so that one assertion covers content and order. The two views can differ: WM_DESTROY
// appears in the log without having been taken from the queue.
std::vector<UINT> MessagesOf(const std::vector<MSG>& taken) {
  std::vector<UINT> messages;
  for (const MSG& message : taken) {
    messages.push_back(message.message);
  }
  return messages;
}

TEST_F(MessageLoopTest, DeliversPostedAndQuitMessagesInTheOrderPosted) {
  const HWND window = Create(WS_OVERLAPPEDWINDOW);
  ASSERT_TRUE(PostMessageA(window, WM_USER + 1, 10, 20));
  ASSERT_TRUE(PostMessageA(nullptr, WM_USER + 2, 0, 0));
  PostQuitMessage(3);
  ASSERT_TRUE(PostMessageA(window, WM_USER + 3, 0, 0));

  const std::vector<MSG> taken = DispatchAll();
  // WM_QUIT holds its place among the posted messages, and DispatchAll goes on past it to take
  // WM_USER + 3.
  ASSERT_EQ(MessagesOf(taken), (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_QUIT, WM_USER + 3}));
  EXPECT_EQ(taken[0].hwnd, window);
  EXPECT_EQ(taken[0].wParam, 10u);
  EXPECT_EQ(taken[0].lParam, 20);
  EXPECT_EQ(taken[1].hwnd, nullptr);
  EXPECT_EQ(taken[2].hwnd, nullptr);
  EXPECT_EQ(taken[2].wParam, 3u);
  EXPECT_EQ(ReceivedBy(window, WM_USER + 1), std::vector<WPARAM>{10});
}

TEST_F(MessageLoopTest, MessagesCarryTheTimeOfTheProcessClock) {
  // The clock counts nanoseconds and messages carry milliseconds: 5'000'000'000 gives 5'000, and
  // advancing by 2'000'000 gives 5'002. Both messages are taken after the advance, so the
  // differing times show that the stamp is made on posting.
  platform::ManualClock clock(5'000'000'000, 0);
  const platform::ScopedClock scoped(clock);
  PostMessageA(nullptr, WM_USER, 0, 0);
  clock.Advance(2'000'000);
  PostQuitMessage(0);
  const std::vector<MSG> taken = DispatchAll();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].time, 5'000u);
  EXPECT_EQ(taken[1].time, 5'002u);
}

TEST_F(MessageLoopTest, EmptyQueueAnswersAtOnce) {
  MSG message{};
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(MessageLoopTest, PeekKeepsOrTakesWhatPassesTheFilter) {
  const HWND first = Create(WS_OVERLAPPEDWINDOW);
  const HWND second = Create(WS_OVERLAPPEDWINDOW);
  PostMessageA(first, WM_USER + 1, 0, 0);
  PostMessageA(second, WM_USER + 2, 0, 0);
  PostMessageA(first, WM_USER + 3, 0, 0);

  MSG message{};
  // PM_NOREMOVE leaves the message queued, which is why the last DispatchAll still finds WM_USER +
  // 1. The window filter and the number range then each reach past it to a later message.
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(message.message, WM_USER + 1u);
  ASSERT_TRUE(PeekMessageA(&message, second, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_USER + 2u);
  ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
  EXPECT_EQ(message.message, WM_USER + 3u);
  EXPECT_FALSE(PeekMessageA(&message, second, 0, 0, PM_REMOVE));
  EXPECT_EQ(MessagesOf(DispatchAll()), std::vector<UINT>{WM_USER + 1});
}

TEST_F(MessageLoopTest, MessagesForAWindowEndWithIt) {
  const HWND window = Create(WS_OVERLAPPEDWINDOW);
  PostMessageA(window, WM_USER, 0, 0);
  ASSERT_TRUE(DestroyWindow(window));
  // The pending WM_USER is dropped with its window; what remains is the quit message that the
  // destruction brought about.
  EXPECT_EQ(MessagesOf(DispatchAll()), std::vector<UINT>{WM_QUIT});
  EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0));
  EXPECT_FALSE(DestroyWindow(window));
}

TEST_F(MessageLoopTest, ShownWindowIsActivatedAndPaintedOnce) {
  const HWND window = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  EXPECT_EQ(GetActiveWindow(), window);
  EXPECT_EQ(MessagesOf(DispatchAll()), (std::vector<UINT>{WM_ACTIVATEAPP, WM_PAINT}));
  EXPECT_EQ(ReceivedBy(window, WM_ACTIVATEAPP), std::vector<WPARAM>{TRUE});
}

TEST_F(MessageLoopTest, CloseRequestEndsInQuitThroughTheDefaultHandling) {
  const HWND window = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // The messages of creation and showing are taken first and the log is cleared, so that only the
  // effects of the close request are compared.
  DispatchAll();
  Log().clear();
  ASSERT_TRUE(platform::PushWindowEvent(window, WindowEvent::kCloseRequested));

  const std::vector<MSG> taken = DispatchAll();
  // WM_CLOSE comes through the queue and its default handling destroys the window. WM_DESTROY then
  // goes straight to the window procedure, and the quit message follows in the queue.
  ASSERT_EQ(MessagesOf(taken), (std::vector<UINT>{WM_CLOSE, WM_QUIT}));
  EXPECT_EQ(taken[1].wParam, 0u);
  std::vector<UINT> received;
  for (const platform_test::Received& entry : Log()) {
    received.push_back(entry.message);
  }
  EXPECT_EQ(received, (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
  EXPECT_FALSE(platform::ReadWindowState(window).has_value());
  EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(MessageLoopTest, FocusChangesArriveAsActivateApp) {
  struct Case {
    const char* name;
    // Events are pushed batch by batch, the queue emptied after each batch.
    std::vector<std::vector<std::pair<int, WindowEvent>>> batches;
    std::vector<WPARAM> activations;  // what each window receives
    int activeWindow;                 // index, -1 for none
  };
  // The batches decide the result. A loss and a gain in separate batches give FALSE and then TRUE,
  // but within one batch focus only moves between the program's own windows, so no activation is
  // sent and just the active window changes.
  const Case cases[] = {
      {"focus lost", {{{0, WindowEvent::kFocusLost}}}, {FALSE}, -1},
      {"focus lost and regained",
       {{{0, WindowEvent::kFocusLost}}, {{1, WindowEvent::kFocusGained}}},
       {FALSE, TRUE},
       1},
      {"focus moves between the program's windows",
       {{{0, WindowEvent::kFocusLost}, {1, WindowEvent::kFocusGained}}},
       {},
       1},
      {"a window that is not active loses focus", {{{1, WindowEvent::kFocusLost}}}, {}, 0},
  };
  for (const Case& c : cases) {
    const HWND windows[] = {Create(WS_OVERLAPPEDWINDOW), Create(WS_OVERLAPPEDWINDOW)};
    // Each case starts with window 0 active and an empty log, so index 1 is the window that is not
    // active.
    SetFocus(windows[0]);
    DispatchAll();
    Log().clear();
    for (const auto& batch : c.batches) {
      for (const auto& [index, event] : batch) {
        ASSERT_TRUE(platform::PushWindowEvent(windows[index], event)) << c.name;
      }
      DispatchAll();
    }
    for (HWND window : windows) {
      // Both windows must receive the same list, because WM_ACTIVATEAPP concerns the whole program
      // and not one window.
      EXPECT_EQ(ReceivedBy(window, WM_ACTIVATEAPP), c.activations) << c.name;
    }
    EXPECT_EQ(GetActiveWindow(), c.activeWindow >= 0 ? windows[c.activeWindow] : nullptr) << c.name;
    DestroyWindow(windows[0]);
    DestroyWindow(windows[1]);
    // Destroying the windows leaves messages behind, and they must not run into the next case.
    DispatchAll();
  }
}

TEST_F(MessageLoopTest, ExposedWindowIsPaintedAgain) {
  const HWND window = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // The first paint is used up here, so the WM_PAINT below can only come from the exposure.
  DispatchAll();
  ASSERT_TRUE(platform::PushWindowEvent(window, WindowEvent::kExposed));
  EXPECT_EQ(MessagesOf(DispatchAll()), std::vector<UINT>{WM_PAINT});
}

}  // namespace
