// A fixture for device tests: a window, the Direct3D object and a windowed
// device on it, fresh adapter settings and no pending failures; helpers that
// make textures and vertex buffers and set up the engine's 2-D view.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <vector>

#include "platform/direct3d9/d3dx_math.h"
#include "platform/direct3d9/device_controls.h"
#include "platform/direct3d9/direct3d9.h"
#include "platform/win_user.h"

namespace platform::d3d {

// Labels the path a parameterised device test draws on.
inline void PrintTo(RasterPath path, std::ostream* os) { *os << (path == RasterPath::kFast ? "Fast" : "Reference"); }

}  // namespace platform::d3d

namespace d3d_test {

// The 0x102 vertex (position, one texture set) and the 0x252 one.
struct TexturedVertex {
  float x, y, z;
  float u, v;
};
inline constexpr DWORD kTexturedFvf = D3DFVF_XYZ | D3DFVF_TEX1;

struct FullVertex {
  float x, y, z;
  float nx, ny, nz;
  D3DCOLOR diffuse;
  float u0, v0;
  float u1, v1;
};
inline constexpr DWORD kFullFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2;

// How a case draws: on how many band threads, and whether held back in
// bands of so many rows.
struct HeldDrawing {
  const char* name;
  int threads;
  int bandRows;  // 0: every call at once
};

inline void PrintTo(const HeldDrawing& drawing, std::ostream* os) { *os << drawing.name; }

class DeviceTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 48;
  static constexpr int kPixelsPerTestBand = 256;
  // Bands of the held-back frame cutting this small screen and its tiles.
  static constexpr int kRowsPerTestBand = 5;

  void SetUp() override {
    platform::d3d::RestoreDefaultAdapter();
    platform::d3d::ClearFaults();
    const WNDCLASSEXA windowClass{sizeof(WNDCLASSEXA), 0, DefWindowProcA, 0, 0,
                                  GetModuleHandleA(nullptr), nullptr, nullptr, nullptr, nullptr,
                                  "D3DTEST", nullptr};
    RegisterClassExA(&windowClass);
    window_ = CreateWindowExA(0, "D3DTEST", "device", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
    direct3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(direct3d_, nullptr);
    parameters_ = WindowedParameters();
    ASSERT_EQ(direct3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_FPU_PRESERVE,
                                      &parameters_, &device_),
              D3D_OK);
    // Fast draws shared out among threads in bands as small as this small
    // screen needs; the reference path draws on one, so comparing the two
    // also compares bands against a single thread.
    platform::d3d::SetBandThreads(device_, 4, kPixelsPerTestBand);
    platform::d3d::SetHeldBandRows(device_, kRowsPerTestBand);
  }

  void TearDown() override {
    for (IUnknown* object : created_) {
      object->Release();
    }
    if (device_ != nullptr) {
      device_->Release();
    }
    if (direct3d_ != nullptr) {
      direct3d_->Release();
    }
    DestroyWindow(window_);
    platform::d3d::RestoreDefaultAdapter();
    platform::d3d::ClearFaults();
  }

  D3DPRESENT_PARAMETERS WindowedParameters() const {
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = kWidth;
    parameters.BackBufferHeight = kHeight;
    parameters.BackBufferFormat = D3DFMT_UNKNOWN;
    parameters.BackBufferCount = 2;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = window_;
    parameters.Windowed = TRUE;
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return parameters;
  }

  // A texture whose texel (x, y) is `texel(x, y)`, released after the test.
  IDirect3DTexture9* MakeTexture(int width, int height, const std::function<D3DCOLOR(int, int)>& texel,
                                 D3DFORMAT format = D3DFMT_A8R8G8B8) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device_->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED,
                                     &texture, nullptr),
              D3D_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<D3DCOLOR*>(static_cast<char*>(locked.pBits) + y * locked.Pitch);
      for (int x = 0; x < width; ++x) {
        row[x] = texel(x, y);
      }
    }
    texture->UnlockRect(0);
    created_.push_back(texture);
    return texture;
  }

  // A windowed back buffer of another size.
  void ResizeBackBuffer(UINT width, UINT height) {
    D3DPRESENT_PARAMETERS parameters = WindowedParameters();
    parameters.BackBufferWidth = width;
    parameters.BackBufferHeight = height;
    ASSERT_EQ(device_->Reset(&parameters), D3D_OK);
  }

  template <class VertexType>
  IDirect3DVertexBuffer9* MakeBuffer(const std::vector<VertexType>& vertices, DWORD fvf) {
    IDirect3DVertexBuffer9* buffer = nullptr;
    const UINT size = static_cast<UINT>(vertices.size() * sizeof(VertexType));
    EXPECT_EQ(device_->CreateVertexBuffer(size, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_MANAGED, &buffer,
                                          nullptr),
              D3D_OK);
    void* data = nullptr;
    EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, vertices.data(), size);
    buffer->Unlock();
    created_.push_back(buffer);
    return buffer;
  }

  // The engine's 2-D view of a rectangle of the back buffer: pixel
  // coordinates, y down, texel centres on pixel centres.
  void ClipToRect(int x, int y, int width, int height) {
    const D3DVIEWPORT9 viewport{DWORD(x), DWORD(y), DWORD(width), DWORD(height), 0.0f, 1.0f};
    ASSERT_EQ(device_->SetViewport(&viewport), D3D_OK);
    D3DXMATRIX projection;
    D3DXMatrixOrthoOffCenterLH(&projection, 0, float(width), 0, float(height), 0, 100);
    projection._22 = -projection._22;
    projection._42 = -projection._42;
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    D3DXMATRIX view;
    D3DXMatrixTranslation(&view, -0.5f, -0.5f, 0);
    device_->SetTransform(D3DTS_VIEW, &view);
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    device_->SetTransform(D3DTS_WORLD, &world);
  }

  // The engine's usual blend and stage set-up for textured 2-D drawing.
  // Stage 1 multiplies its texture into the current colour and alpha.
  void ModulateSecondStage() {
    for (D3DTEXTURESTAGESTATETYPE state : {D3DTSS_COLOROP, D3DTSS_ALPHAOP}) {
      device_->SetTextureStageState(1, state, D3DTOP_MODULATE);
    }
    device_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device_->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  }

  void UseTextureStage() {
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    for (DWORD sampler = 0; sampler < 8; ++sampler) {
      device_->SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
      device_->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
      device_->SetSamplerState(sampler, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
      device_->SetSamplerState(sampler, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    }
  }

  // A clockwise quad strip from (left, top) to (right, bottom) with texture
  // coordinates u0..u1, v0..v1.
  static std::vector<TexturedVertex> QuadStrip(float left, float top, float right, float bottom,
                                               float u0 = 0, float v0 = 0, float u1 = 1,
                                               float v1 = 1) {
    return {{left, top, 0, u0, v0},
            {right, top, 0, u1, v0},
            {left, bottom, 0, u0, v1},
            {right, bottom, 0, u1, v1}};
  }

  void DrawStrip(IDirect3DVertexBuffer9* buffer, UINT stride, DWORD fvf, UINT triangles) {
    device_->SetFVF(fvf);
    device_->SetStreamSource(0, buffer, 0, stride);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, triangles), D3D_OK);
  }

  void ClearTo(D3DCOLOR color) {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0), D3D_OK);
  }

  platform::d3d::Pixels BackBuffer() { return platform::d3d::ReadBackBuffer(device_); }

  HWND window_ = nullptr;
  IDirect3D9* direct3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  D3DPRESENT_PARAMETERS parameters_{};
  std::vector<IUnknown*> created_;
};

}  // namespace d3d_test
