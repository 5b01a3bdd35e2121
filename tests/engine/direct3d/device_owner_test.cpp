// The Direct3D engine's start-up, device settings, frames, lost devices,
// screen captures and shut-down on the platform's software device.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/direct3d/KGraphicsEngineDirect3D.h"
#include "platform/window_state.h"
#include "tests/engine/direct3d/engine_fixture.h"
#include "tests/support/temp_folder.h"

namespace d3d_engine_test {
namespace {

using platform::d3d::Adapter;
using platform::d3d::DeviceCondition;
using platform::d3d::Fault;

// The accepted sizes are 4:3 (640 x 480), 5:4 (1280 x 1024) and 16:10 (1280 x 800). 1280 x 768 is
// 5:3 and is refused, as are upright and square sizes. The engine is never initialised here, so
// these answers must not need a device.
TEST(ResolutionSupported, AcceptsTheScreenProportionsOnly) {
  struct Case {
    int width, height;
    bool supported;
  };
  const Case cases[] = {{640, 480, true},   {800, 600, true},   {1280, 1024, true}, {1680, 1050, true},
                        {1280, 800, true},  {1280, 768, false}, {480, 640, false},  {640, 640, false}};
  TestEngine engine{KGDirect3DInit{}};
  for (const Case& c : cases)
    EXPECT_EQ(engine.ResolutionSupported(c.width, c.height), c.supported) << c.width << " x " << c.height;
  EXPECT_TRUE(engine.ColorDepthSupported(32));
  EXPECT_FALSE(engine.ColorDepthSupported(16));
}

TEST(Direct3DInit, DefaultsAndLayoutMatchTheGame) {
  const KGDirect3DInit init;
  EXPECT_EQ(init.window, nullptr);
  EXPECT_TRUE(init.dynamicLevels);
  EXPECT_EQ(init.tileBorderSize, 1);
  EXPECT_FALSE(init.forceSmoothScrolling);
  EXPECT_TRUE(init.verticalSync && init.antiAliasing && init.antiAliasLevelsOnly);
  EXPECT_FALSE(init.depthBuffer || init.stencil);
  // With an eight-byte window pointer, 12 is 8 plus a one-byte flag and three bytes of padding.
  // Adding a member before either of these two, or widening one, moves the offsets and fails here.
  EXPECT_EQ(offsetof(KGDirect3DInit, tileBorderSize), 12u);
  EXPECT_EQ(offsetof(KGDirect3DInit, stencil), 21u);
}

TEST_F(EngineTest, SixteenBitColourIsRefused) {
  // Settings and init values are changed before Start, which is when the engine takes them.
  settings.colorDepth = 16;
  EXPECT_EQ(Message(Start()), "Desired Color Depth Not Supported");
}

TEST_F(EngineTest, EachMissingMinimumRequirementNamesItself) {
  struct Case {
    // Lambdas without captures convert to plain function pointers, so each row can carry its own
    // change to the capabilities.
    void (*breakCaps)(D3DCAPS9&);
    const char* detail;
  };
  const Case cases[] = {
      {[](D3DCAPS9& c) { c.MaxSimultaneousTextures = 1; }, "Fewer Than Two Simultanoues Textures Supported"},
      {[](D3DCAPS9& c) { c.TextureCaps &= ~D3DPTEXTURECAPS_ALPHA; }, "Texture Alpha Blending Not Supported"},
      {[](D3DCAPS9& c) {
         // Both bits have to change. A card limited to powers of two still passes if it has the
         // conditional flag, so setting POW2 alone would not trigger the refusal.
         c.TextureCaps = (c.TextureCaps | D3DPTEXTURECAPS_POW2) & ~D3DPTEXTURECAPS_NONPOW2CONDITIONAL;
       },
       "Non Power-of-Two Texture Are Not Conditionally Supported"},
      {[](D3DCAPS9& c) { c.TextureCaps |= D3DPTEXTURECAPS_SQUAREONLY; }, "Non Square Textures Are Not Supported"},
      {[](D3DCAPS9& c) { c.TextureAddressCaps &= ~D3DPTADDRESSCAPS_CLAMP; }, "Texture Clamping Not Supported"},
      {[](D3DCAPS9& c) { c.TextureAddressCaps &= ~D3DPTADDRESSCAPS_WRAP; }, "Texture Wrapping Not Supported"},
      {[](D3DCAPS9& c) { c.SrcBlendCaps &= ~D3DPBLENDCAPS_SRCALPHA; }, "Source Alpha Blending Not Supported"},
      {[](D3DCAPS9& c) { c.DestBlendCaps &= ~D3DPBLENDCAPS_INVSRCALPHA; }, "Destination Alpha Blending Not Supported"},
  };
  for (const Case& c : cases) {
    // Without this the capability broken by the previous case would stay broken, and its message
    // could be reported in place of the expected one.
    platform::d3d::RestoreDefaultAdapter();
    c.breakCaps(Adapter().caps);
    EXPECT_EQ(Message(Start()),
              std::string("Primary Video Card Fails To Meet Minimum System Requirements\nDetails: ") + c.detail);
    engine.reset();
  }
}

TEST_F(EngineTest, DeviceCreationFailuresAreReported) {
  struct Case {
    Fault fault;
    const char* message;
  };
  const Case cases[] = {{Fault::kCreateDirect3D, "Direct3D Object Creation Failure"},
                        {Fault::kCheckDeviceType, "Requested Display Mode Not Supported"},
                        {Fault::kCreateDevice, "Failure To Create Primary Direct3D Device"}};
  for (const Case& c : cases) {
    // The fault hits one call only. The three cases stop the start at successive stages: the
    // Direct3D object, the check of the display mode, and the device itself. The same engine
    // object must then start normally on the second try, so a failed start may leave nothing
    // behind that blocks it.
    platform::d3d::FailNext(c.fault, E_FAIL);
    EXPECT_EQ(Message(Start()), c.message);
    EXPECT_FALSE(engine->IsInitialized());
    // The next start makes the device.
    EXPECT_FALSE(engine->Initialize(&settings).IsError()) << c.message;
    EXPECT_TRUE(engine->IsD3DDeviceReady());
    engine.reset();
  }
}

TEST_F(EngineTest, WindowedStartCentresAnOverlappedWindow) {
  ASSERT_FALSE(Start().IsError());
  const auto state = platform::ReadWindowState(window);
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
  EXPECT_EQ(state->style & WS_POPUP, 0u);
  EXPECT_EQ(state->exStyle & WS_EX_TOPMOST, 0u);
  RECT adjusted{0, 0, 640, 480};
  AdjustWindowRectEx(&adjusted, state->style, FALSE, 0);
  // The desktop is 1024 x 768. The position is taken from the right edge of the adjusted
  // rectangle, which is 640 plus the right border, not from the full outer width. With a border of
  // 4 that would be 512 - 644 / 2 = 190.
  EXPECT_EQ(state->windowRect.left, 1024 / 2 - adjusted.right / 2);
  EXPECT_EQ(state->windowRect.top, 768 / 2 - adjusted.bottom / 2);
  EXPECT_EQ(state->clientRect.right - state->clientRect.left, 640);

  const D3DPRESENT_PARAMETERS& p = Objects().GetPresentParameters();
  EXPECT_TRUE(p.Windowed);
  // A windowed device takes the desktop's format and must not name a refresh rate, hence the
  // unknown format and the rate of 0.
  EXPECT_EQ(p.BackBufferFormat, D3DFMT_UNKNOWN);
  EXPECT_EQ(p.FullScreen_RefreshRateInHz, 0u);
  EXPECT_EQ(p.PresentationInterval, D3DPRESENT_INTERVAL_ONE);
  EXPECT_EQ(p.BackBufferCount, 2u);
  EXPECT_FALSE(p.EnableAutoDepthStencil);
  EXPECT_TRUE(Objects().IsDeviceReady());
  // 2 stands for windowed here; the full-screen start expects 1.
  EXPECT_EQ(Objects().screenMode, 2);
}

TEST_F(EngineTest, FullScreenStartIsATopmostPopUpAtTheBestRate) {
  settings.fullScreen = true;
  init.verticalSync = false;
  init.depthBuffer = true;
  init.stencil = true;
  // The 85 Hz mode is a trap: it belongs to 800 x 600. Only modes of the engine's own size count,
  // so 75 is the best rate for 640 x 480.
  Adapter().modes = {{640, 480, 60, D3DFMT_X8R8G8B8}, {640, 480, 75, D3DFMT_X8R8G8B8}, {800, 600, 85, D3DFMT_X8R8G8B8}};
  ASSERT_FALSE(Start().IsError());
  const auto state = platform::ReadWindowState(window);
  EXPECT_EQ(state->style & WS_POPUP, WS_POPUP);
  EXPECT_EQ(state->exStyle & WS_EX_TOPMOST, WS_EX_TOPMOST);
  const D3DPRESENT_PARAMETERS& p = Objects().GetPresentParameters();
  EXPECT_FALSE(p.Windowed);
  EXPECT_EQ(p.BackBufferFormat, D3DFMT_A8R8G8B8);
  EXPECT_EQ(p.FullScreen_RefreshRateInHz, 75u);
  EXPECT_EQ(engine->InitialRefreshRate(), 75);
  EXPECT_EQ(p.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
  // Depth and stencil were both asked for, so the format has to hold both: 15 bits of depth and 1
  // of stencil.
  EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D15S1);
  EXPECT_EQ(Objects().screenMode, 1);
}

// The device then refuses a rate no mode has; the choice itself is kept.
TEST_F(EngineTest, AnAskedRefreshRateIsUsedEvenWhenNoModeHasIt) {
  Adapter().modes = {{640, 480, 60, D3DFMT_X8R8G8B8}, {640, 480, 75, D3DFMT_X8R8G8B8}};
  ASSERT_FALSE(Start().IsError());
  engine->AskFullScreenRate(85);
  EXPECT_EQ(Objects().GetOptimalRefreshRate(), 85u);
  // 0 withdraws the request, and the choice returns to the highest rate among the matching modes.
  // The initial rate of 75 is not touched by either call.
  engine->AskFullScreenRate(0);
  EXPECT_EQ(Objects().GetOptimalRefreshRate(), 75u);
  EXPECT_EQ(engine->InitialRefreshRate(), 75);
}

TEST_F(EngineTest, AntiAliasingTakesTheMostSamplesOffered) {
  struct Case {
    std::map<D3DMULTISAMPLE_TYPE, DWORD> offered;
    D3DMULTISAMPLE_TYPE chosen;
    DWORD quality;
  };
  // The sample count decides before the quality: 4 samples with 3 levels win over 2 samples with
  // 5. Levels are counted from one and qualities from zero, so the best quality is the level count
  // minus one, here 3 - 1 = 2. When nothing is offered, both values fall back to none and 0.
  const Case cases[] = {{{{D3DMULTISAMPLE_4_SAMPLES, 3}, {D3DMULTISAMPLE_2_SAMPLES, 5}}, D3DMULTISAMPLE_4_SAMPLES, 2},
                        {{{D3DMULTISAMPLE_3_SAMPLES, 1}, {D3DMULTISAMPLE_2_SAMPLES, 2}}, D3DMULTISAMPLE_3_SAMPLES, 0},
                        {{{D3DMULTISAMPLE_2_SAMPLES, 2}}, D3DMULTISAMPLE_2_SAMPLES, 1},
                        {{}, D3DMULTISAMPLE_NONE, 0}};
  for (const Case& c : cases) {
    platform::d3d::RestoreDefaultAdapter();
    Adapter().multisampleQualityLevels = c.offered;
    ASSERT_FALSE(Start().IsError());
    EXPECT_EQ(Objects().GetPresentParameters().MultiSampleType, c.chosen);
    EXPECT_EQ(Objects().GetPresentParameters().MultiSampleQuality, c.quality);
    engine.reset();
  }
}

TEST_F(EngineTest, TheDeviceSettingsAreApplied) {
  init.antiAliasLevelsOnly = false;
  // The multisample state can only be expected on if the adapter offers a sample type. With
  // antiAliasLevelsOnly cleared it has to be on straight after the start.
  Adapter().multisampleQualityLevels = {{D3DMULTISAMPLE_2_SAMPLES, 1}};
  ASSERT_FALSE(Start().IsError());
  auto state = [&](D3DRENDERSTATETYPE type) {
    DWORD value = 0;
    Device()->GetRenderState(type, &value);
    return value;
  };
  EXPECT_EQ(state(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
  EXPECT_EQ(state(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));
  EXPECT_EQ(state(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
  EXPECT_EQ(state(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
  EXPECT_EQ(state(D3DRS_MULTISAMPLEANTIALIAS), static_cast<DWORD>(TRUE));
  DWORD filter = 0;
  // A stage well past the first shows that the filter is not set on stage 0 alone.
  Device()->GetSamplerState(7, D3DSAMP_MAGFILTER, &filter);
  EXPECT_EQ(filter, static_cast<DWORD>(D3DTEXF_LINEAR));
  DWORD fvf = 0;
  Device()->GetFVF(&fvf);
  EXPECT_EQ(fvf, 0x252u);
}

TEST_F(EngineTest, TheUnitQuadIsFilledAsTheStripOfTheUnitSquare) {
  ASSERT_FALSE(Start().IsError());
  KGDirect3DVertexBuffer* quad = Objects().GetUnitQuad();
  ASSERT_NE(quad, nullptr);
  EXPECT_FALSE(quad->lost);
  EXPECT_EQ(quad->vertexFormat, 0x252u);
  // 44 bytes are 11 four-byte values: position (0 to 2), normal (3 to 5), diffuse colour (6) and
  // two texture coordinate pairs (7 to 10). The loop below steps by the same 11.
  EXPECT_EQ(quad->vertexSize, 44);
  float* data = nullptr;
  ASSERT_EQ(quad->buffer->Lock(0, 0, reinterpret_cast<void**>(&data), D3DLOCK_READONLY), D3D_OK);
  // Strip order: the first three corners make one triangle and the last three the other, sharing
  // the diagonal. Swapping two corners would break the square.
  const float expected[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    const float* v = data + i * 11;
    EXPECT_EQ(v[0], expected[i][0]);
    EXPECT_EQ(v[1], expected[i][1]);
    EXPECT_EQ(v[2], 1.0f);
    EXPECT_EQ(v[5], -1.0f);
    std::uint32_t diffuse;
    // The colour sits in a float slot as raw bits. 0xFFFFFFFF read as a float is a NaN, which
    // equals nothing, so the bits are copied out before comparing.
    std::memcpy(&diffuse, v + 6, 4);
    EXPECT_EQ(diffuse, 0xFFFFFFFFu);
    // The first texture pair repeats the corner position, so a texture covers the square exactly
    // once. The second pair stays at zero.
    EXPECT_EQ(v[7], expected[i][0]);
    EXPECT_EQ(v[8], expected[i][1]);
    EXPECT_EQ(v[9], 0.0f);
    EXPECT_EQ(v[10], 0.0f);
  }
  quad->buffer->Unlock();
}

TEST_F(EngineTest, AFrameClearsToTheBackBufferColourAndFades) {
  settings.backBufferColor = 0xFFC86432;
  ASSERT_FALSE(Start().IsError());
  ASSERT_FALSE(engine->DrawFrame().IsError());
  auto front = platform::d3d::ReadFrontBuffer(Device());
  ASSERT_EQ(front.width, 640);
  // Alpha is masked off because only the colour is compared.
  EXPECT_EQ(front.At(0, 0) & 0xFFFFFF, 0xC86432u);
  EXPECT_EQ(front.At(639, 479) & 0xFFFFFF, 0xC86432u);

  ASSERT_FALSE(engine->CreateGammaFade(0.5f, nullptr).IsError());
  // The level is already set before the next frame is drawn: 0.5 x 255 = 127.5, cut to 127.
  EXPECT_EQ(Objects().GetFadeLevel(), 127);
  ASSERT_FALSE(engine->DrawFrame().IsError());
  front = platform::d3d::ReadFrontBuffer(Device());
  // Black over the colour with alpha 127 of 255.
  auto faded = [](std::uint32_t c) { return (c * 128) / 255; };
  // The colour keeps 255 - 127 = 128 parts of 255: 0xC8 (200) becomes 100 and 0x32 (50) becomes
  // 25. The tolerance of 1 allows for the rounding of the blend.
  EXPECT_NEAR(static_cast<int>((front.At(320, 240) >> 16) & 0xFF), static_cast<int>(faded(0xC8)), 1);
  EXPECT_NEAR(static_cast<int>(front.At(639, 479) & 0xFF), static_cast<int>(faded(0x32)), 1);
}

TEST_F(EngineTest, GammaFadeAmountsAreClampedAndTruncated) {
  ASSERT_FALSE(Start().IsError());
  // The amount is limited to the range 0 to 1 before scaling: 1.5 gives 255, not 382, and -1 gives
  // 0. Fractions are cut, not rounded, so 0.5 gives 127.
  const std::pair<float, int> cases[] = {{1.5f, 255}, {-1.0f, 0}, {0.5f, 127}, {1.0f, 255}};
  for (const auto& [amount, level] : cases) {
    Objects().ChangeGammaFade(amount);
    EXPECT_EQ(Objects().GetFadeLevel(), level) << amount;
  }
}

TEST_F(EngineTest, AFrameOfAMinimisedWindowOrUninitialisedEngineDrawsNothing) {
  settings.backBufferColor = 0xFF204060;
  // The engine is built by hand because Start would also initialise it, and the first frame has to
  // meet an engine without a device.
  engine = std::make_unique<TestEngine>(init);
  EXPECT_FALSE(engine->DrawFrame().IsError());
  ASSERT_FALSE(engine->Initialize(&settings).IsError());
  ASSERT_FALSE(engine->DrawFrame().IsError());
  MoveWindow(window, 0, 0, 0, 0, TRUE);
  // A full fade would turn any new frame black. The old colour still being on the front buffer
  // afterwards therefore proves that nothing was drawn or presented to the window of size zero.
  Objects().ChangeGammaFade(1.0f);
  EXPECT_FALSE(engine->DrawFrame().IsError());
  EXPECT_EQ(platform::d3d::ReadFrontBuffer(Device()).At(0, 0) & 0xFFFFFF, 0x204060u);
}

// The lost-device handler's calls, in order.
std::vector<KGDirect3DHandleLostDeviceStep> g_handlerSteps;
// The handler is a plain function without a context argument, so it records into a global, which
// the fixture clears before each test. It returns success so that the recovery carries on.
KGError RecordStep(KGraphicsEngineDirect3D*, KGDirect3DHandleLostDeviceStep step) {
  g_handlerSteps.push_back(step);
  return KGError();
}

// Holds one resource of each kind that a device reset treats differently. Direct3D 9 refuses a
// reset while default-pool resources exist, so the engine must release and remake those, while
// system-memory and managed ones live through it. The handler is registered after Start, so only
// the tests' own resets are recorded.
class LostDeviceTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_handlerSteps.clear();
    ASSERT_FALSE(Start().IsError());
    engine->RegisterHandleLostD3DDeviceFunc(KGHandleLostDeviceFunc(&RecordStep));
    defaultBuffer = Objects().CreateVertexBuffer(6, 0x102, 20, false, 0, nullptr);
    systemBuffer = Objects().CreateVertexBuffer(6, 0x102, 20, true, 0, nullptr);
    // Asks for system memory and dynamic use together. Dynamic use wins: the buffer ends up
    // outside system memory and is lost in a reset like the default one.
    dynamicBuffer = Objects().CreateVertexBuffer(6, 0x102, 20, true, D3DUSAGE_DYNAMIC, nullptr);
    // A pool of -1 leaves the choice to the engine. A render target can only live in the default
    // pool and so is lost in a reset; the plain texture below is not.
    target = Objects().CreateTexture(16, 16, false, D3DUSAGE_RENDERTARGET, 0, D3DFMT_A8R8G8B8, static_cast<D3DPOOL>(-1));
    managed = Objects().CreateTexture(16, 16, false, 0, 0, D3DFMT_A8R8G8B8, static_cast<D3DPOOL>(-1));
    for (KGDirect3DVertexBuffer* b : {defaultBuffer, systemBuffer, dynamicBuffer}) {
      ASSERT_NE(b, nullptr);
      Objects().LockVertexBuffer(b, 0);
      Objects().UnlockVertexBuffer(b);
    }
    for (KGDirect3DTexture* t : {target, managed}) {
      ASSERT_NE(t, nullptr);
      Objects().LockTexture(t);
      Objects().UnlockTexture(t);
    }
  }

  // The wrappers must go while the engine still exists, since its Kill frees those it still lists
  // and a later delete would free them twice. A test that drops the engine itself has to null
  // these pointers first; deleting null does nothing.
  void TearDown() override {
    delete defaultBuffer;
    delete systemBuffer;
    delete dynamicBuffer;
    delete target;
    delete managed;
    EngineTest::TearDown();
  }

  KGDirect3DVertexBuffer* defaultBuffer = nullptr;
  KGDirect3DVertexBuffer* systemBuffer = nullptr;
  KGDirect3DVertexBuffer* dynamicBuffer = nullptr;
  KGDirect3DTexture* target = nullptr;
  KGDirect3DTexture* managed = nullptr;
};

TEST_F(LostDeviceTest, ALostDeviceThatCannotBeResetKeepsDrawing) {
  // kLost means that a reset is not possible yet, unlike kNotReset. No reset is tried, so the
  // handler sees no step, and the frame reports success so that the caller simply goes on to the
  // next one.
  platform::d3d::SetDeviceCondition(Device(), DeviceCondition::kLost);
  EXPECT_FALSE(engine->DrawFrame().IsError());
  EXPECT_TRUE(engine->IsD3DDeviceReady());
  EXPECT_TRUE(g_handlerSteps.empty());
  EXPECT_TRUE(engine->RecoverD3DDevice());
}

TEST_F(LostDeviceTest, AResettableDeviceIsResetAndItsDefaultPoolResourcesComeBackLost) {
  // Kept to show later that the system-memory buffer is the very same object and was not remade.
  IDirect3DVertexBuffer9* before = systemBuffer->buffer;
  platform::d3d::SetDeviceCondition(Device(), DeviceCondition::kLost);
  EXPECT_FALSE(engine->DrawFrame().IsError());
  platform::d3d::SetDeviceCondition(Device(), DeviceCondition::kNotReset);
  EXPECT_FALSE(engine->DrawFrame().IsError());
  EXPECT_TRUE(engine->IsD3DDeviceReady());
  // The frame drawn while the device was merely lost adds no step. Both steps come from the second
  // frame, once and in this order.
  EXPECT_EQ(g_handlerSteps, (std::vector{KGLostDeviceBeforeReset, KGLostDeviceAfterReset}));
  EXPECT_TRUE(defaultBuffer->lost);
  // Lost means that the contents are gone, not the object: the buffer has been remade and is
  // waiting to be filled again.
  EXPECT_NE(defaultBuffer->buffer, nullptr);
  EXPECT_TRUE(dynamicBuffer->lost);
  EXPECT_FALSE(dynamicBuffer->systemMemory);
  EXPECT_TRUE(target->lost);
  EXPECT_NE(target->texture, nullptr);
  EXPECT_FALSE(systemBuffer->lost);
  EXPECT_EQ(systemBuffer->buffer, before);
  EXPECT_FALSE(managed->lost);
  EXPECT_TRUE(Objects().GetUnitQuad()->lost);
  EXPECT_FALSE(engine->DrawFrame().IsError());
  // The quad lives in the default pool too. It is still lost after the frame that did the reset,
  // and the next frame fills it again.
  EXPECT_FALSE(Objects().GetUnitQuad()->lost);
}

TEST_F(LostDeviceTest, AFailedResetIsReportedAndRetriedWithoutReleasingTwice) {
  platform::d3d::SetDeviceCondition(Device(), DeviceCondition::kNotReset);
  platform::d3d::FailNext(Fault::kReset, D3DERR_DEVICELOST);
  // Recovery is called directly here, without a frame that would notice the device's state, so the
  // engine is marked as not ready by hand.
  Objects().ready = false;
  EXPECT_FALSE(engine->RecoverD3DDevice());
  // The default-pool buffer was released before the reset that failed, so the retry finds a null
  // buffer and must not release it again.
  EXPECT_EQ(defaultBuffer->buffer, nullptr);
  EXPECT_FALSE(engine->IsD3DDeviceReady());
  EXPECT_FALSE(engine->DrawFrame().IsError());
  EXPECT_TRUE(engine->IsD3DDeviceReady());
  EXPECT_NE(defaultBuffer->buffer, nullptr);
  // The "before" step runs for every attempt and the "after" step only for the one that succeeds.
  // A handler must therefore cope with two "before" calls in a row.
  EXPECT_EQ(g_handlerSteps, (std::vector{KGLostDeviceBeforeReset, KGLostDeviceBeforeReset, KGLostDeviceAfterReset}));
}

TEST_F(LostDeviceTest, AFailedModeChangeGoesBackToTheWorkingParameters) {
  // Only the first reset fails, the one into full-screen mode. The engine then resets again with
  // the old windowed parameters, which works, but still returns the error of the first. The device
  // is ready afterwards, while the engine counts as not initialised.
  platform::d3d::FailNext(Fault::kReset, D3DERR_INVALIDCALL);
  const KGError error = engine->ChangeFullScreenMode(true);
  EXPECT_EQ(Message(error), "Screen Mode Change Failure\nCause: Device Reset Failed\nCode: D3DERR_INVALIDCALL");
  EXPECT_FALSE(engine->GetFullScreenMode());
  EXPECT_FALSE(engine->IsInitialized());
  EXPECT_TRUE(Objects().GetPresentParameters().Windowed);
  EXPECT_TRUE(engine->IsD3DDeviceReady());
}

TEST_F(LostDeviceTest, TheCursorIsShownAgainAfterResetsOnceTheEngineIsGone) {
  const int shown = platform::CursorDisplayCount();
  // The first engine's Kill frees the fixture's wrappers.
  engine.reset();
  // Null keeps TearDown from deleting the wrappers a second time.
  defaultBuffer = systemBuffer = dynamicBuffer = nullptr;
  target = managed = nullptr;
  settings.showCursor = false;
  ASSERT_FALSE(Start().IsError());
  EXPECT_EQ(platform::CursorDisplayCount(), shown - 1);
  for (int i = 0; i < 3; ++i) {
    platform::d3d::SetDeviceCondition(Device(), DeviceCondition::kNotReset);
    EXPECT_FALSE(engine->DrawFrame().IsError());
  }
  // The cursor's display state is a counter, not a switch. If each of the three resets hid it
  // again, the count would be at shown - 4 and the single step up at the engine's end would not
  // bring it back.
  EXPECT_EQ(platform::CursorDisplayCount(), shown - 1);
  engine.reset();
  EXPECT_EQ(platform::CursorDisplayCount(), shown);
}

class CaptureTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array, and the
    // folder is read from it only after the call.
    char pattern[] = "/tmp/d3d_capture_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    path = (folder / "Screen000.png").string();
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    EngineTest::TearDown();
  }
  std::filesystem::path folder;
  std::string path;
};

TEST_F(CaptureTest, AWindowedCaptureIsAPngOfTheClientArea) {
  ASSERT_FALSE(Start().IsError());
  // A capture copies the front buffer, so a frame is presented first.
  ASSERT_FALSE(engine->DrawFrame().IsError());
  ASSERT_FALSE(engine->ScreenCapture(path.c_str()).IsError());
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  unsigned char header[24] = {};
  ASSERT_EQ(std::fread(header, 1, sizeof(header), file), sizeof(header));
  std::fclose(file);
  EXPECT_EQ(header[1], 'P');
  // A PNG starts with an 8-byte signature, then the length and type of its first chunk, 4 bytes
  // each. Width and height follow at 16 and 20 with the high byte first: 640 is 00 00 02 80.
  const unsigned width = header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19];
  const unsigned height = header[20] << 24 | header[21] << 16 | header[22] << 8 | header[23];
  EXPECT_EQ(width, 640u);
  EXPECT_EQ(height, 480u);
}

// The game counts captures from 0 every run, so a failed capture may meet
// the previous run's file of the same name: it must survive, byte for byte.
TEST_F(CaptureTest, FailuresLeaveAnEarlierCaptureAndNoNewFile) {
  const struct {
    const char* name;
    Fault fault;
    HRESULT result;
    const char* message;
  } cases[] = {
      {"surface creation", Fault::kCreateSurface, E_OUTOFMEMORY, "Failed to Create System Memory Surface"},
      {"front buffer copy", Fault::kGetFrontBufferData, E_FAIL, "Failed to Copy Front Buffer Data to System Memory"},
      {"save before writing", Fault::kSaveSurface, E_FAIL, "Failed to Save Screen Capture to File"},
  };
  const std::string earlier = "the previous run's capture";
  std::ofstream(path, std::ios::binary) << earlier;
  ASSERT_FALSE(Start().IsError());
  const std::string freshPath = (folder / "Screen001.png").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::d3d::FailNext(c.fault, c.result);
    EXPECT_EQ(Message(engine->ScreenCapture(path.c_str())), c.message);
    std::ifstream kept(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), earlier);
    // The first fault was used up by the capture above, so it is set again. Each failure is tried
    // twice: over an existing file, which must keep its contents, and on a new name, which must
    // not appear.
    platform::d3d::FailNext(c.fault, c.result);
    EXPECT_EQ(Message(engine->ScreenCapture(freshPath.c_str())), c.message);
    EXPECT_FALSE(std::filesystem::exists(freshPath));
  }
}

TEST_F(CaptureTest, ACaptureWhileTheDeviceIsNotReadyWritesNothing) {
  ASSERT_FALSE(Start().IsError());
  // A device that is not ready for the moment makes a capture a quiet no-op that reports success.
  // After Kill there is no device at all, and the same call is an error.
  Objects().ready = false;
  EXPECT_FALSE(engine->ScreenCapture(path.c_str()).IsError());
  EXPECT_FALSE(std::filesystem::exists(path));
  engine->Kill();
  EXPECT_EQ(Message(engine->ScreenCapture(path.c_str())), "Direct3D Not Initialized");
}

TEST_F(EngineTest, KillFreesEveryWrapperAndTheEngineStartsAgain) {
  ASSERT_FALSE(Start().IsError());
  KGDynamicVertexBuffer* shared = nullptr;
  ASSERT_FALSE(engine->CreateDynamicVertexBuffer(&shared, 0x102, 20).IsError());
  // The returned wrappers are deliberately not kept: the engine's lists are the only way left to
  // reach them, so Kill has to free them.
  Objects().CreateVertexBuffer(4, 0x102, 20, false, 0, nullptr);
  Objects().CreateTexture(8, 8, false, 0, 0, D3DFMT_A8R8G8B8, static_cast<D3DPOOL>(-1));
  ASSERT_FALSE(engine->Kill().IsError());
  EXPECT_EQ(Objects().GetVertexBuffers()->GetFirst(), nullptr);
  EXPECT_EQ(Objects().GetTextures()->GetFirst(), nullptr);
  EXPECT_EQ(Objects().GetDevice(), nullptr);
  ASSERT_FALSE(engine->Initialize(&settings).IsError());
  EXPECT_NE(Objects().GetUnitQuad(), nullptr);
  // After Kill the old value of shared must not be used. This call fills it anew, which also shows
  // that the restarted engine can make shared buffers again.
  ASSERT_FALSE(engine->CreateDynamicVertexBuffer(&shared, 0x102, 20).IsError());
}

}  // namespace
}  // namespace d3d_engine_test
