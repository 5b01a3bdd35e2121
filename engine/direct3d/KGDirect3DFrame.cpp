// The device owner's per-frame work: beginning, clearing, clipping and
// presenting, the state caches, the screen fade and screen capture.
#include <cmath>

#include "engine/core/BackEndWindowQueries.h"
#include "engine/core/KGViewPort.h"
#include "engine/direct3d/KGDirect3DObjects.h"
#include "engine/direct3d/KGraphicsEngineDirect3D.h"
#include "platform/direct3d9/d3dx_math.h"
#include "platform/direct3d9/d3dx_surface.h"
#include "platform/file_system.h"
#include "platform/win_user.h"

namespace {
// Drives the device through a frame: BeginFrame picks the target and clears it, the clip and bind
// calls serve the drawing in between, and EndFrame presents. The ready flag ties these together,
// since a failed recovery from a lost device clears it and later calls then return early.
// SetVBuffer and SetTexture skip bindings that the caches already show, so the caches must be
// emptied whenever the device may have changed behind them. The fade is a quad drawn over the
// picture, and capture reads back the front buffer.
D3DXMATRIX g_projection;
}  // namespace

RECT KGDirect3DObjects::GetClientArea() { return ClientAreaOf(window); }

RECT KGDirect3DObjects::GetClientScreenArea() { return ClientScreenAreaOf(window); }

void KGDirect3DObjects::BeginFrame() {
  if (!initialized || !ready) return;
  // Setting the render target also resets the viewport to the whole surface. The clear that
  // follows is limited to the viewport, so the order keeps an earlier clip from leaving parts
  // uncleared.
  if (backBuffer_ != nullptr) device->SetRenderTarget(0, backBuffer_);
  if (engine->clearBackBuffer) ClearScreen();
  device->BeginScene();
}

void KGDirect3DObjects::EndFrame() {
  if (!initialized || !ready) return;
  device->EndScene();
  engine->EndPerfCount("Frame Construction");
  // Only a lost device is handled here. If recovery reports an error, ready turns false and the
  // next BeginFrame does nothing.
  if (device->Present(nullptr, nullptr, nullptr, nullptr) == D3DERR_DEVICELOST) ready = !HandleLostDevice().IsError();
}

void KGDirect3DObjects::ClearScreen() {
  if (!initialized || !ready) return;
  // Direct3D fails the whole clear if depth is requested with no depth buffer attached, so the
  // flag is added only when there is one.
  const DWORD flags = D3DCLEAR_TARGET | (engine->depthBuffer ? D3DCLEAR_ZBUFFER : 0);
  device->Clear(0, nullptr, flags, engine->backBufferColor, 1.0f, 0);
}

void KGDirect3DObjects::ClipToRect(int x, int y, int width, int height) {
  if (device == nullptr || !ready) return;
  const D3DVIEWPORT9 viewport{static_cast<DWORD>(x), static_cast<DWORD>(y), static_cast<DWORD>(width),
                              static_cast<DWORD>(height), 0.0f, 1.0f};
  device->SetViewport(&viewport);
  D3DXMatrixOrthoOffCenterLH(&g_projection, 0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), 0.0f,
                             100.0f);
  // Flips the y axis so that 0 is the top. For height 600, the scale becomes -2/600 and the offset
  // +1, which sends y = 0 to 1 and y = 600 to -1.
  g_projection._22 = -g_projection._22;
  g_projection._42 = -g_projection._42;
  D3DXMATRIX view;
  // Direct3D 9 puts pixel centres on whole coordinates, so shifting by half a pixel lines texels
  // up with pixels and avoids blur.
  D3DXMatrixTranslation(&view, -0.5f, -0.5f, 0.0f);
  device->SetTransform(D3DTS_PROJECTION, &g_projection);
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_WORLD, &g_worldIdentity);
}

void KGDirect3DObjects::ClipToScreen() { ClipToRect(0, 0, engine->width, engine->height); }

void KGDirect3DObjects::ClipToViewport(int viewPortId) {
  KGViewPort* viewPort = engine->GetViewPort(viewPortId);
  if (viewPort == nullptr) return;
  const RECT& r = viewPort->screen;
  // The screen rectangle includes its right and bottom edges, hence the added 1: left 0 and right
  // 799 give a width of 800.
  ClipToRect(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
}

// Forgets the bindings without touching the device, so the next set call for each slot goes
// through.
void KGDirect3DObjects::ClearLastTextures() {
  for (int i = 0; i < kStreams; ++i) {
    streamBuffers[i] = nullptr;
    streamFormats[i] = 0;
  }
  for (IDirect3DTexture9*& texture : stageTextures) texture = nullptr;
}

void KGDirect3DObjects::SetVBuffer(int stream, KGDirect3DVertexBuffer* buffer) {
  if (!ready || stream < 0 || stream >= kStreams) return;
  // Null stands for the unit quad, so callers drawing plain rectangles need no buffer of their
  // own.
  if (buffer == nullptr) buffer = unitQuad;
  if (buffer == nullptr || buffer->buffer == nullptr || buffer->buffer == streamBuffers[stream]) return;
  if (buffer->vertexFormat != streamFormats[stream]) {
    device->SetFVF(buffer->vertexFormat);
    streamFormats[stream] = buffer->vertexFormat;
  }
  device->SetStreamSource(static_cast<UINT>(stream), buffer->buffer, 0, static_cast<UINT>(buffer->vertexSize));
  streamBuffers[stream] = buffer->buffer;
}

void KGDirect3DObjects::SetTexture(int stage, KGDirect3DTexture* texture) {
  if (!ready || stage < 0 || stage >= kStages) return;
  // A null texture leaves the previous one bound; this call cannot unbind a stage.
  if (texture == nullptr || texture->texture == nullptr || texture->texture == stageTextures[stage]) return;
  device->SetTexture(static_cast<DWORD>(stage), texture->texture);
  stageTextures[stage] = texture->texture;
}

KGError KGDirect3DObjects::ChangeGammaRamp(unsigned short**) {
  if (!initialized) return KGError("Direct3D Objects Not Initialized");
  return KGError();
}

void KGDirect3DObjects::ChangeGammaFade(float amount) {
  // Clamping keeps the conversion to a byte in range. The fraction is cut off: 0.5 gives 127, and
  // amounts below 1/255 give 0, which draws no fade.
  const float clamped = amount < 0.0f ? 0.0f : (amount > 1.0f ? 1.0f : amount);
  fadeLevel = static_cast<std::uint8_t>(clamped * 255.0f);
}

KGError KGDirect3DObjects::ApplyGammaFade() {
  if (!initialized) return KGError("Direct3D Objects Not Initialized");
  if (!ready || fadeLevel == 0 || unitQuad == nullptr || unitQuad->buffer == nullptr) return KGError();
  // Binds directly, without updating the stream cache; the ClearLastTextures at the start of each
  // Direct3D draw pass brings the two back in step.
  device->SetStreamSource(0, unitQuad->buffer, 0, kUnitVertexSize);
  // The level goes into the alpha byte over black, so 127 gives 0x7F000000. No blend state is set
  // here, so how the black mixes with the picture depends on what the device already holds.
  device->SetRenderState(D3DRS_TEXTUREFACTOR, static_cast<DWORD>(fadeLevel) << 24);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  D3DXMATRIX world;
  // Stretches the unit quad from 0..1 to the engine's resolution, which covers the screen under
  // the full-screen clip.
  D3DXMatrixScaling(&world, static_cast<float>(engine->width), static_cast<float>(engine->height), 1.0f);
  device->SetTransform(D3DTS_WORLD, &world);
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  return KGError();
}

KGError KGDirect3DObjects::ScreenCapture(const char* path, bool* fileWritten) {
  if (fileWritten != nullptr) *fileWritten = false;
  if (!initialized) return KGError("Direct3D Not Initialized");
  if (!ready) return KGError();
  // In a window the device's front buffer is the game's client area: the
  // platform keeps no picture of the desktop around it.
  RECT size{0, 0, engine->width, engine->height};
  if (!engine->fullScreen) size = GetClientArea();
  IDirect3DSurface9* surface = nullptr;
  if (device->CreateOffscreenPlainSurface(static_cast<UINT>(size.right - size.left),
                                          static_cast<UINT>(size.bottom - size.top), D3DFMT_A8R8G8B8,
                                          D3DPOOL_SYSTEMMEM, &surface, nullptr) != D3D_OK)
    return KGError("Failed to Create System Memory Surface");
  if (device->GetFrontBufferData(0, surface) != D3D_OK) {
    surface->Release();
    return KGError("Failed to Copy Front Buffer Data to System Memory");
  }
  // A save that fails before creating the file must not count as writing
  // it: the name may hold an earlier capture.
  const bool existed = platform::FileExists(path);
  const HRESULT saved = D3DXSaveSurfaceToFileA(path, D3DXIFF_PNG, surface, nullptr, nullptr);
  // Released before the save result is checked, so success and failure both free the surface.
  surface->Release();
  // True only for a newly created file; saving over an existing one reports false even when it
  // succeeds.
  if (fileWritten != nullptr) *fileWritten = !existed && platform::FileExists(path);
  if (saved != D3D_OK) return KGError("Failed to Save Screen Capture to File");
  return KGError();
}
