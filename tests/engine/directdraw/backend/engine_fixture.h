// A fixture for the DirectDraw engine's tests: a scratch working folder (the
// engine writes "PerformanceLog.txt" there), a window of the stand-in, the
// driver's default settings, and an engine with its protected calls opened.
// Every test ends with no surface written outside its pixels.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/directdraw/KGraphicsEngineDirectDraw.h"
#include "platform/directdraw7/driver_controls.h"
#include "platform/win_user.h"
#include "platform/window_state.h"
#include "tests/support/temp_folder.h"

namespace ddraw_engine_test {

class TestEngine : public KGraphicsEngineDirectDraw {
 public:
  // KGBoundObjectBase is a virtual base, which C++ has the most derived class construct; that is
  // why it is initialised here and not left to the engine's constructor.
  explicit TestEngine(KGDirectDrawInit init) : KGBoundObjectBase(this), KGraphicsEngineDirectDraw(init) {}
  using KGraphicsEngineDirectDraw::ColorDepthSupported;
  using KGraphicsEngineDirectDraw::ResolutionSupported;
  int RequestedColorDepth() const { return initialColorDepth; }
  // Replaces the measured totals, so a test can work out the average in the log from known
  // numbers.
  void SetFrameTiming(std::uint32_t total, std::uint32_t count) {
    constructionTotal = total;
    constructionCount = count;
  }
};

// SetUp prepares the driver, the window and the default settings but starts nothing. A test
// changes init, settings or the driver first and then calls Start, which builds the engine from
// them.
class EngineTest : public test_support::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // The driver and its faults are shared by the whole process, so they are reset both here and
    // in TearDown to keep one test's changes out of the next.
    platform::ddraw::RestoreDefaultDriver();
    platform::ddraw::ClearFaults();
    const WNDCLASSEXA windowClass{sizeof(WNDCLASSEXA), 0, DefWindowProcA, 0, 0, GetModuleHandleA(nullptr), nullptr,
                                  nullptr, nullptr, nullptr, "DDENGINE", nullptr};
    RegisterClassExA(&windowClass);
    window = CreateWindowExA(0, "DDENGINE", "engine", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    init.window = window;
    settings.width = 640;
    settings.height = 480;
    settings.colorDepth = 32;
    settings.backSurfaceAtEngineResolution = true;
  }

  void TearDown() override {
    // The engine goes before its window, and before the check below, so writes made while it shuts
    // down are covered too.
    engine.reset();
    DestroyWindow(window);
    EXPECT_FALSE(platform::ddraw::SurfaceWrittenOutside()) << "a surface was written outside its pixels";
    platform::ddraw::ClearFaults();
    platform::ddraw::RestoreDefaultDriver();
    platform::ReportDesktopBitsPerPixel(0);
    TempFolderTest::TearDown();
  }

  KGError Start() {
    engine = std::make_unique<TestEngine>(init);
    return engine->Initialize(&settings);
  }

  KGDirectDrawObjects& Device() { return *engine->GetDirectDrawObjects(); }
  // A null message becomes an empty string, so comparing with "" tells that there is no message,
  // not that there is no error.
  static std::string Message(const KGError& error) {
    return error.GetErrorMessage() != nullptr ? error.GetErrorMessage() : "";
  }

  HWND window = nullptr;
  KGDirectDrawInit init;
  KGraphicsEngineInit settings;
  std::unique_ptr<TestEngine> engine;
};

}  // namespace ddraw_engine_test
