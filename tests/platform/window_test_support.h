// A fixture for tests of windows and messages: one window class whose
// procedure records what it receives and otherwise behaves as the game's
// (WM_DESTROY posts the quit message, the rest goes to the default
// procedure), windows that are destroyed after each test, and a message loop
// that runs until the queue is empty.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/win_user.h"

namespace platform_test {

struct Received {
  HWND window;
  UINT message;
  WPARAM wParam;
};

class WindowTest : public ::testing::Test {
 protected:
  static constexpr const char* kClassName = "PLATFORMTEST";

  void SetUp() override {
    const WNDCLASSEXA windowClass{sizeof(WNDCLASSEXA),
                                  CS_HREDRAW | CS_VREDRAW,
                                  &WindowTest::Record,
                                  0,
                                  0,
                                  GetModuleHandleA(nullptr),
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  kClassName,
                                  nullptr};
    RegisterClassExA(&windowClass);
    DispatchAll();
    Log().clear();
  }

  void TearDown() override {
    for (HWND window : windows_) {
      DestroyWindow(window);
    }
    DispatchAll();
    Log().clear();
  }

  HWND Create(DWORD style, DWORD exStyle = 0, int x = 0, int y = 0, int width = 320,
              int height = 240) {
    const HWND window = CreateWindowExA(exStyle, kClassName, "test", style, x, y, width, height,
                                        nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    EXPECT_NE(window, nullptr);
    windows_.push_back(window);
    return window;
  }

  // Every message taken from the queue, in order, each dispatched unless it
  // is WM_QUIT.
  static std::vector<MSG> DispatchAll() {
    std::vector<MSG> taken;
    MSG message;
    for (int guard = 0; guard < 1000 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++guard) {
      taken.push_back(message);
      if (message.message != WM_QUIT) {
        DispatchMessageA(&message);
      }
    }
    return taken;
  }

  static std::vector<Received>& Log() {
    static std::vector<Received> log;
    return log;
  }

  static std::vector<WPARAM> ReceivedBy(HWND window, UINT message) {
    std::vector<WPARAM> wParams;
    for (const Received& received : Log()) {
      if (received.window == window && received.message == message) {
        wParams.push_back(received.wParam);
      }
    }
    return wParams;
  }

 private:
  static LRESULT CALLBACK Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Log().push_back(Received{window, message, wParam});
    if (message == WM_DESTROY) {
      PostQuitMessage(0);
      return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }

  std::vector<HWND> windows_;
};

}  // namespace platform_test
