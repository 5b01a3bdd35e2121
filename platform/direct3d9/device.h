// The software device: state, resources, synchronous draws into the back
// buffer or a render-target texture in memory, and presentation through the
// window. Loss is simulated
// (device_controls.h): a lost device draws nothing and presents nothing
// until it is reset.
#pragma once

#include <memory>

#include "platform/direct3d9/band_workers.h"
#include "platform/direct3d9/device_controls.h"
#include "platform/direct3d9/device_state.h"
#include "platform/direct3d9/held_frame.h"
#include "platform/presenter.h"
#include "platform/direct3d9/primitive_drawer.h"
#include "platform/direct3d9/resources.h"

namespace platform::d3d {

class Device final : public ComObject<IDirect3DDevice9> {
 public:
  // Checks the parameters (filling in a windowed back buffer's size and
  // format) and makes the device, or answers why not.
  static HRESULT Create(IDirect3D9* direct3d, HWND focusWindow,
                        D3DPRESENT_PARAMETERS& parameters, IDirect3DDevice9** device);

  HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override;
  HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D9** direct3d) override;
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS9* caps) override;
  HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* parameters) override;
  HRESULT STDMETHODCALLTYPE Present(const RECT* sourceRect, const RECT* destRect,
                                    HWND destWindowOverride, const RGNDATA* dirtyRegion) override;
  HRESULT STDMETHODCALLTYPE CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                          D3DFORMAT format, D3DPOOL pool,
                                          IDirect3DTexture9** texture,
                                          HANDLE* sharedHandle) override;
  HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                               IDirect3DVertexBuffer9** vertexBuffer,
                                               HANDLE* sharedHandle) override;
  HRESULT STDMETHODCALLTYPE GetRenderTargetData(IDirect3DSurface9* renderTarget,
                                                IDirect3DSurface9* destSurface) override;
  HRESULT STDMETHODCALLTYPE GetFrontBufferData(UINT swapChain,
                                               IDirect3DSurface9* destSurface) override;
  HRESULT STDMETHODCALLTYPE CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format,
                                                        D3DPOOL pool, IDirect3DSurface9** surface,
                                                        HANDLE* sharedHandle) override;
  HRESULT STDMETHODCALLTYPE SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
  HRESULT STDMETHODCALLTYPE GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
  HRESULT STDMETHODCALLTYPE BeginScene() override;
  HRESULT STDMETHODCALLTYPE EndScene() override;
  HRESULT STDMETHODCALLTYPE Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color,
                                  float z, DWORD stencil) override;
  HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state,
                                         const D3DMATRIX* matrix) override;
  HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT9* viewport) override;
  HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT9* viewport) override;
  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT STDMETHODCALLTYPE GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
  HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                                 DWORD* value) override;
  HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                                 DWORD value) override;
  HRESULT STDMETHODCALLTYPE GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type,
                                            DWORD* value) override;
  HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type,
                                            DWORD value) override;
  HRESULT STDMETHODCALLTYPE SetSoftwareVertexProcessing(BOOL software) override;
  HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex,
                                          UINT primitiveCount) override;
  HRESULT STDMETHODCALLTYPE SetFVF(DWORD fvf) override;
  HRESULT STDMETHODCALLTYPE GetFVF(DWORD* fvf) override;
  HRESULT STDMETHODCALLTYPE SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer,
                                            UINT offsetInBytes, UINT stride) override;

  ~Device() override;

  void SetCondition(DeviceCondition condition);
  void SetRasterPath(RasterPath path);
  void SetBandThreads(int threads, int pixelsPerBand);
  // 0: every call drawn at once.
  void SetHeldBandRows(int rows);
  // After the draws held back.
  const PixelBuffer& backBuffer();
  const PixelBuffer& frontBuffer() const { return *frontBuffer_; }

 private:
  Device(IDirect3D9* direct3d, HWND window, const D3DPRESENT_PARAMETERS& parameters);

  void CreateBuffers();
  void UseRenderTarget(Surface* surface);
  // Draws what the frame holds into render target 0.
  void DrawHeld();
  // Fills a non-empty rectangle of render target 0 in its turn.
  void FillRect(const PixelRect& rect, D3DCOLOR color);
  bool Drawing() const { return condition_ == DeviceCondition::kOperational; }

  ComRef<IDirect3D9> direct3d_;
  HWND window_;
  D3DPRESENT_PARAMETERS parameters_;
  std::shared_ptr<ResourceLedger> ledger_ = std::make_shared<ResourceLedger>();
  std::shared_ptr<PixelBuffer> backBuffer_;
  std::unique_ptr<PixelBuffer> frontBuffer_;
  ComRef<IDirect3DSurface9> backBufferSurface_;
  // Render target 0 and its pixels: the back buffer's surface or a
  // render-target texture's.
  ComRef<IDirect3DSurface9> renderTargetSurface_;
  PixelBuffer* renderTarget_ = nullptr;
  DeviceState state_;
  DeviceCondition condition_ = DeviceCondition::kOperational;
  RasterPath path_ = RasterPath::kFast;
  bool inScene_ = false;
  PrimitiveDrawer drawer_;
  // Draws and clears of render target 0 held back until something reads or
  // writes pixels outside a draw, the target changes or the scene ends.
  HeldFrame held_;
  bool holds_ = false;
  std::unique_ptr<BandWorkers> workers_ = std::make_unique<BandWorkers>(DefaultBandThreads());
  Presenter presenter_;
};

// Null for a device that is not this platform's.
Device* AsDevice(IDirect3DDevice9* device);

}  // namespace platform::d3d
