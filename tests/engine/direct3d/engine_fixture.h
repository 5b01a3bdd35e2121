// A fixture for the Direct3D engine's tests: a window of the stand-in, fresh
// adapter settings, and an engine with its protected calls opened, started
// at 640 x 480 x 32 on request.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/direct3d/KGraphicsEngineDirect3D.h"
#include "platform/direct3d9/device_controls.h"
#include "platform/win_user.h"

namespace d3d_engine_test {

// Prepares a clean adapter, a window and default settings before each test, and builds the engine
// only when the test calls Start. A test can therefore change init or settings between SetUp and
// Start, but must call Start before Objects or Device, which dereference the engine pointer.
// TearDown destroys the engine while its window still exists, then restores the adapter and clears
// leftover faults.
class TestEngine : public KGraphicsEngineDirect3D {
 public:
  // KGBoundObjectBase is a virtual base, so this most derived class has to construct it; the
  // initialiser in KGraphicsEngineDirect3D is ignored here.
  explicit TestEngine(KGDirect3DInit init) : KGBoundObjectBase(this), KGraphicsEngineDirect3D(init) {}
  using KGraphicsEngineDirect3D::ColorDepthSupported;
  using KGraphicsEngineDirect3D::CreateDynamicVertexBuffer;
  using KGraphicsEngineDirect3D::LoadSurface;
  using KGraphicsEngineDirect3D::ResolutionSupported;
  int InitialRefreshRate() const { return initialRefreshRate; }
  void AskFullScreenRate(int rate) {
    fullScreen = true;
    refreshRate = rate;
  }
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::d3d::RestoreDefaultAdapter();
    platform::d3d::ClearFaults();
    const WNDCLASSEXA windowClass{sizeof(WNDCLASSEXA), 0, DefWindowProcA, 0, 0, GetModuleHandleA(nullptr), nullptr,
                                  nullptr, nullptr, nullptr, "D3DENGINE", nullptr};
    // The result goes unchecked because the class stays registered from one test to the next; the
    // assertion on the window catches a real failure.
    RegisterClassExA(&windowClass);
    window = CreateWindowExA(0, "D3DENGINE", "engine", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    init.window = window;
    settings.width = 640;
    settings.height = 480;
    settings.colorDepth = 32;
    settings.clearBackBuffer = true;
  }

  void TearDown() override {
    engine.reset();
    DestroyWindow(window);
    platform::d3d::RestoreDefaultAdapter();
    platform::d3d::ClearFaults();
  }

  KGError Start() {
    engine = std::make_unique<TestEngine>(init);
    return engine->Initialize(&settings);
  }

  KGDirect3DObjects& Objects() { return *engine->GetD3DObjects(); }
  IDirect3DDevice9* Device() { return Objects().GetDevice(); }
  static std::string Message(const KGError& error) {
    return error.GetErrorMessage() != nullptr ? error.GetErrorMessage() : "";
  }

  HWND window = nullptr;
  KGDirect3DInit init;
  KGraphicsEngineInit settings;
  std::unique_ptr<TestEngine> engine;
};

}  // namespace d3d_engine_test
