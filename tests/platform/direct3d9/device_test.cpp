// The device's life: adapter queries, creation, default state, persistence
// across Present, Reset, simulated loss and injected failures, locks and
// reference counts.
#include "device_fixture.h"

namespace d3d_test {
namespace {

using platform::d3d::DeviceCondition;
using platform::d3d::Fault;

// The third call uses the same arguments as the second and succeeds, which shows that an injected
// fault is spent by one call. A final count of 0 shows that the caller held the sole reference.
TEST(Direct3DCreate9Test, RefusesOtherVersionsAndInjectedFailure) {
  EXPECT_EQ(Direct3DCreate9(31), nullptr);
  platform::d3d::FailNext(Fault::kCreateDirect3D, E_FAIL);
  EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
  IDirect3D9* direct3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(direct3d, nullptr);
  EXPECT_EQ(direct3d->Release(), 0u);
}

using AdapterTest = DeviceTest;

TEST_F(AdapterTest, AnswersTheEngineStartUpQueries) {
  // A windowed device may leave the back buffer format unknown, but a full-screen one has to name
  // it: the same query with FALSE is refused.
  EXPECT_EQ(direct3d_->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN, TRUE),
            D3D_OK);
  EXPECT_EQ(direct3d_->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, FALSE),
            D3D_OK);
  EXPECT_NE(direct3d_->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN, FALSE),
            D3D_OK);
  D3DCAPS9 caps{};
  ASSERT_EQ(direct3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_NE(caps.TextureCaps & D3DPTEXTURECAPS_ALPHA, 0u);
  // Both bits of the mask are required, so the result is compared with the mask and not just with
  // zero.
  EXPECT_EQ(caps.TextureAddressCaps & 0x5, 0x5u);
  EXPECT_NE(caps.MaxTextureAspectRatio, 0u);
  EXPECT_GE(caps.MaxSimultaneousTextures, 2u);
}

TEST_F(AdapterTest, ModesAndMultisamplingFollowTheSettings) {
  // Adapter() hands out shared settings that the existing direct3d_ reads at query time. The
  // fixture's TearDown restores the defaults, so the change does not leak into later tests.
  platform::d3d::Adapter().modes = {{640, 480, 60, D3DFMT_X8R8G8B8}, {640, 480, 85, D3DFMT_X8R8G8B8}};
  ASSERT_EQ(direct3d_->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 2u);
  D3DDISPLAYMODE mode{};
  ASSERT_EQ(direct3d_->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 1, &mode), D3D_OK);
  EXPECT_EQ(mode.RefreshRate, 85u);
  // With two modes the valid indices are 0 and 1, so 2 is the first one past the end.
  EXPECT_EQ(direct3d_->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 2, &mode), D3DERR_INVALIDCALL);

  // The odd starting value proves that a refused query still writes the quality count, as 0.
  DWORD quality = 99;
  EXPECT_EQ(direct3d_->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_UNKNOWN, TRUE,
                                                  D3DMULTISAMPLE_4_SAMPLES, &quality),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(quality, 0u);
  platform::d3d::Adapter().multisampleQualityLevels[D3DMULTISAMPLE_2_SAMPLES] = 3;
  EXPECT_EQ(direct3d_->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_UNKNOWN, TRUE,
                                                  D3DMULTISAMPLE_2_SAMPLES, &quality),
            D3D_OK);
  EXPECT_EQ(quality, 3u);
}

TEST_F(AdapterTest, CreateDeviceFillsTheWindowedBackBufferAndCanBeMadeToFail) {
  // WindowedParameters asks for D3DFMT_UNKNOWN, so this value was written back by the CreateDevice
  // call in SetUp.
  EXPECT_EQ(parameters_.BackBufferFormat, D3DFMT_X8R8G8B8);
  D3DPRESENT_PARAMETERS parameters = WindowedParameters();
  parameters.BackBufferWidth = 0;
  parameters.BackBufferHeight = 0;
  IDirect3DDevice9* device = nullptr;
  // Zero width and height are taken from the window, which the fixture makes kWidth by kHeight
  // with no border.
  ASSERT_EQ(direct3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, 0, &parameters, &device), D3D_OK);
  EXPECT_EQ(parameters.BackBufferWidth, UINT(kWidth));
  EXPECT_EQ(parameters.BackBufferHeight, UINT(kHeight));
  device->Release();

  platform::d3d::FailNext(Fault::kCreateDevice, D3DERR_OUTOFVIDEOMEMORY);
  // device still holds the address released above, so the null check that follows proves that a
  // failing call clears the output pointer.
  EXPECT_EQ(direct3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, 0, &parameters, &device),
            D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(device, nullptr);
  // Full screen needs a listed mode.
  parameters.Windowed = FALSE;
  parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
  parameters.BackBufferWidth = 700;
  parameters.BackBufferHeight = 500;
  EXPECT_EQ(direct3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, 0, &parameters, &device),
            D3DERR_INVALIDCALL);
}

// A plain aggregate, so the table below can be written with braces and unpacked by the loop.
struct RenderStateDefault {
  D3DRENDERSTATETYPE state;
  DWORD value;
};

TEST_F(DeviceTest, StartsFromThePublishedDefaults) {
  const RenderStateDefault renderStates[] = {
      {D3DRS_ZENABLE, D3DZB_FALSE},          {D3DRS_CULLMODE, D3DCULL_CCW},
      {D3DRS_LIGHTING, TRUE},                {D3DRS_MULTISAMPLEANTIALIAS, TRUE},
      {D3DRS_ALPHATESTENABLE, FALSE},        {D3DRS_FOGENABLE, FALSE},
      {D3DRS_SPECULARENABLE, FALSE},         {D3DRS_STENCILENABLE, FALSE},
      {D3DRS_DITHERENABLE, FALSE},           {D3DRS_FILLMODE, D3DFILL_SOLID},
      {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},   {D3DRS_BLENDOP, D3DBLENDOP_ADD},
      {D3DRS_SEPARATEALPHABLENDENABLE, FALSE}, {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
      {D3DRS_POINTSIZE, 0x3F800000},         {D3DRS_POINTSPRITEENABLE, FALSE},
      {D3DRS_WRAP0, 0},                      {D3DRS_ALPHABLENDENABLE, FALSE},
      {D3DRS_SRCBLEND, D3DBLEND_ONE},        {D3DRS_DESTBLEND, D3DBLEND_ZERO}};
  // A failed read ends the test because there is no value to compare, while a wrong value is
  // recorded and the loop goes on to report the others.
  for (const auto& [state, value] : renderStates) {
    DWORD actual = 0;
    ASSERT_EQ(device_->GetRenderState(state, &actual), D3D_OK);
    EXPECT_EQ(actual, value) << "render state " << state;
  }
  // Stage 0 alone is active by default. Each stage starts with its own number as texture
  // coordinate index, so stage 3 reads set 3.
  for (DWORD stage = 0; stage < 8; ++stage) {
    DWORD colorOp, alphaOp, arg2, index;
    device_->GetTextureStageState(stage, D3DTSS_COLOROP, &colorOp);
    device_->GetTextureStageState(stage, D3DTSS_ALPHAOP, &alphaOp);
    device_->GetTextureStageState(stage, D3DTSS_COLORARG2, &arg2);
    device_->GetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, &index);
    EXPECT_EQ(colorOp, stage == 0 ? DWORD(D3DTOP_MODULATE) : DWORD(D3DTOP_DISABLE));
    EXPECT_EQ(alphaOp, stage == 0 ? DWORD(D3DTOP_SELECTARG1) : DWORD(D3DTOP_DISABLE));
    EXPECT_EQ(arg2, D3DTA_CURRENT);
    EXPECT_EQ(index, stage);
  }
  DWORD address, filter;
  device_->GetSamplerState(0, D3DSAMP_ADDRESSU, &address);
  device_->GetSamplerState(0, D3DSAMP_MAGFILTER, &filter);
  EXPECT_EQ(address, DWORD(D3DTADDRESS_WRAP));
  EXPECT_EQ(filter, DWORD(D3DTEXF_POINT));
  // No viewport has been set yet, so this is the one the device starts with: the full back buffer.
  D3DVIEWPORT9 viewport;
  device_->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, DWORD(kWidth));
  EXPECT_EQ(viewport.Height, DWORD(kHeight));
}

TEST_F(DeviceTest, StatePersistsAcrossPresentAndResetRestoresDefaults) {
  // Each value set here differs from its default (TRUE, D3DTOP_MODULATE and the identity matrix),
  // so the checks after Present and after Reset can tell a kept value from a restored one.
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  D3DXMATRIX view;
  D3DXMatrixTranslation(&view, -0.5f, -0.5f, 0);
  device_->SetTransform(D3DTS_VIEW, &view);
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  DWORD lighting, colorOp;
  D3DMATRIX matrix;
  device_->GetRenderState(D3DRS_LIGHTING, &lighting);
  device_->GetTextureStageState(0, D3DTSS_COLOROP, &colorOp);
  device_->GetTransform(D3DTS_VIEW, &matrix);
  EXPECT_EQ(lighting, DWORD(FALSE));
  EXPECT_EQ(colorOp, DWORD(D3DTOP_SELECTARG1));
  // -0.5 is exactly representable in a float, so an exact comparison is sound.
  EXPECT_EQ(matrix._41, -0.5f);

  D3DPRESENT_PARAMETERS parameters = WindowedParameters();
  ASSERT_EQ(device_->Reset(&parameters), D3D_OK);
  device_->GetRenderState(D3DRS_LIGHTING, &lighting);
  device_->GetTextureStageState(0, D3DTSS_COLOROP, &colorOp);
  device_->GetTransform(D3DTS_VIEW, &matrix);
  EXPECT_EQ(lighting, DWORD(TRUE));
  EXPECT_EQ(colorOp, DWORD(D3DTOP_MODULATE));
  EXPECT_EQ(matrix._41, 0.0f);
}

TEST_F(DeviceTest, LostDeviceRecoversOnlyThroughReset) {
  D3DPRESENT_PARAMETERS parameters = WindowedParameters();
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  // The condition is set by hand and stands until it is set again or a Reset succeeds. While it is
  // kLost even Reset is refused; kNotReset is the step from which recovery is possible.
  platform::d3d::SetDeviceCondition(device_, DeviceCondition::kLost);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->Reset(&parameters), D3DERR_DEVICELOST);
  platform::d3d::SetDeviceCondition(device_, DeviceCondition::kNotReset);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // The injected failure leaves the device in the not-reset condition, so the caller can simply
  // try again. The second Reset uses the same parameters and succeeds.
  platform::d3d::FailNext(Fault::kReset, D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->Reset(&parameters), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(device_->Reset(&parameters), D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

  // This comes last, as the recovery above needs a working device.
  platform::d3d::SetDeviceCondition(device_, DeviceCondition::kDriverError);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DRIVERINTERNALERROR);
}

TEST_F(DeviceTest, StrictResetRefusesWhileDefaultPoolResourcesLive) {
  platform::d3d::Adapter().strictReset = true;
  // This buffer is not added to created_, because the test has to release it midway to unblock
  // Reset.
  IDirect3DVertexBuffer9* buffer = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &buffer, nullptr),
            D3D_OK);
  // The managed texture is alive during both resets, so the successful one proves that resources
  // in the managed pool do not count against it.
  IDirect3DTexture9* managed = MakeTexture(4, 4, [](int, int) { return 0u; });
  D3DPRESENT_PARAMETERS parameters = WindowedParameters();
  EXPECT_EQ(device_->Reset(&parameters), D3DERR_INVALIDCALL);
  buffer->Release();
  EXPECT_EQ(device_->Reset(&parameters), D3D_OK);
  // Managed resources survive a reset.
  D3DLOCKED_RECT locked;
  EXPECT_EQ(managed->LockRect(0, &locked, nullptr, 0), D3D_OK);
  managed->UnlockRect(0);
}

TEST_F(DeviceTest, TextureLockHonoursAPitchWiderThanTheRow) {
  // Five texels are 20 bytes; the rows are padded.
  IDirect3DTexture9* texture = MakeTexture(5, 3, [](int x, int y) {
    // The colour encodes the position: texel (4, 2) is 0xFF000402. A row read at the wrong pitch
    // therefore gives a visibly wrong value.
    return 0xFF000000u | D3DCOLOR(x << 8 | y);
  });
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD), D3D_OK);
  EXPECT_GT(locked.Pitch, 20);
  // A level that is already locked cannot be locked again, and a second unlock without a lock is
  // refused as well.
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
  texture->UnlockRect(0);
  EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);

  // One unit is one pixel in this view, and its half-pixel shift puts samples on texel centres.
  // Pixel x = 2 samples u = 2.5 / 5, the middle of texel 2, so linear filtering returns the texel
  // unmixed and an exact comparison holds.
  ClipToRect(0, 0, kWidth, kHeight);
  UseTextureStage();
  device_->SetTexture(0, texture);
  DrawStrip(MakeBuffer(QuadStrip(0, 0, 5, 3), kTexturedFvf), sizeof(TexturedVertex), kTexturedFvf, 2);
  const auto pixels = BackBuffer();
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(pixels.At(x, y), 0xFF000000u | D3DCOLOR(x << 8 | y));
    }
  }
}

TEST_F(DeviceTest, InjectedFailuresReachTheCaller) {
  IDirect3DTexture9* texture = nullptr;
  platform::d3d::FailNext(Fault::kCreateTexture, D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(texture, nullptr);
  IDirect3DVertexBuffer9* buffer = nullptr;
  platform::d3d::FailNext(Fault::kCreateVertexBuffer, E_OUTOFMEMORY);
  EXPECT_EQ(device_->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), E_OUTOFMEMORY);
  // The same call succeeds now that the fault has been used up, which supplies the buffer for the
  // lock test below.
  ASSERT_EQ(device_->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
  // data starts as a non-null address, so the null check shows that a failed lock clears it.
  void* data = &buffer;
  platform::d3d::FailNext(Fault::kLock, D3DERR_INVALIDCALL);
  EXPECT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_DISCARD), D3DERR_INVALIDCALL);
  EXPECT_EQ(data, nullptr);
  D3DVERTEXBUFFER_DESC description;
  // The failed lock leaves the buffer usable, with its description unchanged.
  ASSERT_EQ(buffer->GetDesc(&description), D3D_OK);
  EXPECT_EQ(description.Size, 64u);
  buffer->Release();
}

TEST_F(DeviceTest, DeviceHoldsReferencesOnWhatIsBound) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            D3D_OK);
  IDirect3DVertexBuffer9* buffer = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
  // Binding adds the device's own reference: creation gives 1, SetTexture makes it 2 and the
  // AddRef below returns 3. The two releases after that leave the device's reference alone.
  // Neither object is in created_, so the counts here are exact.
  device_->SetTexture(3, texture);
  device_->SetStreamSource(0, buffer, 0, 20);
  EXPECT_EQ(texture->AddRef(), 3u);
  EXPECT_EQ(texture->Release(), 2u);
  EXPECT_EQ(texture->Release(), 1u);  // the device's
  EXPECT_EQ(buffer->Release(), 1u);
  IDirect3DBaseTexture9* bound = nullptr;
  // GetTexture adds a reference for the caller, which has to be released; the count then returns
  // to the device's 1.
  ASSERT_EQ(device_->GetTexture(3, &bound), D3D_OK);
  EXPECT_EQ(bound, texture);
  EXPECT_EQ(bound->Release(), 1u);
  // Unbinding drops the last reference, so buffer must not be used after this.
  device_->SetStreamSource(0, nullptr, 0, 0);  // frees the buffer

  // The device keeps its Direct3D object alive; its release frees the texture.
  EXPECT_EQ(direct3d_->AddRef(), 3u);
  EXPECT_EQ(direct3d_->Release(), 2u);
  EXPECT_EQ(device_->Release(), 0u);
  // The device is gone, so the pointer is cleared to keep TearDown from releasing it a second
  // time.
  device_ = nullptr;
  // AddRef returned 3 while the device lived and returns 2 now, so the device has given back the
  // reference it held.
  EXPECT_EQ(direct3d_->AddRef(), 2u);
  EXPECT_EQ(direct3d_->Release(), 1u);
}

// Each draw reads the texture bound when it is called: another texture, no
// texture (white) and, after a Reset, none of those bound before it.
TEST_F(DeviceTest, DrawsReadTheTexturesBoundAtTheirCall) {
  IDirect3DTexture9* red = MakeTexture(2, 2, [](int, int) { return 0xFFFF0000; });
  IDirect3DTexture9* blue = MakeTexture(2, 2, [](int, int) { return 0xFF0000FF; });
  // The three quads are 16 pixels wide and lie side by side. The checks sample their middles at x
  // = 8, 24 and 40, away from the edges.
  IDirect3DVertexBuffer9* left = MakeBuffer(QuadStrip(0, 0, 16, kHeight), kTexturedFvf);
  IDirect3DVertexBuffer9* middle = MakeBuffer(QuadStrip(16, 0, 32, kHeight), kTexturedFvf);
  IDirect3DVertexBuffer9* right = MakeBuffer(QuadStrip(32, 0, 48, kHeight), kTexturedFvf);
  auto drawWith = [&](IDirect3DTexture9* texture, IDirect3DVertexBuffer9* quad) {
    device_->SetTexture(0, texture);
    DrawStrip(quad, sizeof(TexturedVertex), kTexturedFvf, 2);
  };
  // This is a lambda because Reset restores default states and transforms, so the set-up has to be
  // repeated after it. The clear follows ClipToRect, whose viewport spans the whole back buffer.
  auto setUpView = [&] {
    ClipToRect(0, 0, kWidth, kHeight);
    UseTextureStage();
    ClearTo(0xFF000000);
  };
  setUpView();
  drawWith(red, left);
  drawWith(blue, middle);
  drawWith(nullptr, right);
  // The pixels are read only after the third draw, so a draw that is held back must use the
  // texture bound at its call and not the one bound last.
  auto pixels = BackBuffer();
  EXPECT_EQ(pixels.At(8, 20), 0xFFFF0000u);
  EXPECT_EQ(pixels.At(24, 20), 0xFF0000FFu);
  EXPECT_EQ(pixels.At(40, 20), 0xFFFFFFFFu);

  // Red is bound again just before Reset and nothing is bound after it, so white in the last check
  // means that the binding was dropped. The managed vertex buffer survives the Reset and can be
  // drawn again.
  device_->SetTexture(0, red);
  D3DPRESENT_PARAMETERS parameters = WindowedParameters();
  ASSERT_EQ(device_->Reset(&parameters), D3D_OK);
  setUpView();
  DrawStrip(left, sizeof(TexturedVertex), kTexturedFvf, 2);
  EXPECT_EQ(BackBuffer().At(8, 20), 0xFFFFFFFFu);
}

TEST_F(DeviceTest, ClearFillsOnlyTheViewport) {
  ClearTo(0xFF112233);
  const D3DVIEWPORT9 viewport{5, 6, 10, 4, 0.0f, 1.0f};
  ASSERT_EQ(device_->SetViewport(&viewport), D3D_OK);
  ClearTo(0xFFAABBCC);
  const auto pixels = BackBuffer();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // The viewport starts at (5, 6) and is 10 by 4, so it covers x 5..14 and y 6..9; its far
      // edges are exclusive.
      const bool inside = x >= 5 && x < 15 && y >= 6 && y < 10;
      ASSERT_EQ(pixels.At(x, y), inside ? 0xFFAABBCCu : 0xFF112233u) << x << "," << y;
    }
  }
  // 60 + 10 = 70 passes the 64-pixel width, and such a viewport is refused rather than cut to fit.
  const D3DVIEWPORT9 outside{60, 0, 10, 4, 0.0f, 1.0f};
  EXPECT_EQ(device_->SetViewport(&outside), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, SceneBracketsNestOnlyOnceAndPresentWaitsForTheEnd) {
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  // The refused BeginScene adds no nesting level: a single EndScene closes the scene afterwards.
  EXPECT_EQ(device_->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  // Effects close and reopen the scene inside the engine's.
  EXPECT_EQ(device_->EndScene(), D3D_OK);
  EXPECT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(device_->EndScene(), D3D_OK);
  // No scene is open at this point, so an unmatched EndScene is refused. That refusal does not
  // stop the Present that follows.
  EXPECT_EQ(device_->EndScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

}  // namespace
}  // namespace d3d_test
