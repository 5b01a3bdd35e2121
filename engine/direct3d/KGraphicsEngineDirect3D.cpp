// The Direct3D engine's construction, slots and frame drawing.
#include "engine/direct3d/KGraphicsEngineDirect3D.h"

#include <cstdio>

#include "engine/core/BackEndWindowQueries.h"
#include "engine/core/KGViewPort.h"
#include "engine/direct3d/KGLevelDirect3D.h"
#include "engine/direct3d/KGSpriteDirect3D.h"
#include "engine/direct3d/KGTileSetsDirect3D.h"
#include "engine/direct3d/KGViewPortDirect3D.h"
#include "platform/direct3d9/d3d_errors.h"
#include "platform/file_system.h"
#include "platform/win_user.h"

// Runs the engine on a Direct3D device: it pairs the base engine's bookkeeping with calls to the
// device owner d3d, and puts base state back or frees it where the device step needs that. The
// constructor makes d3d and the owners of tile sets, levels and sprites; Initialize then starts
// the device. DrawFrame recovers a lost device, draws the viewports each under its own clip, then
// the remaining objects and the gamma fade. Kill releases the shared vertex buffers before the
// device's resources.
D3DXMATRIX g_spriteIdentity;
D3DXMATRIX g_worldIdentity;

KGraphicsEngineDirect3D::KGraphicsEngineDirect3D(KGDirect3DInit init)
    : KGBoundObjectBase(this), KGBoundObjectBaseDirect3D(this), dynamicLevels(init.dynamicLevels),
      tileBorderSize(init.tileBorderSize), forceSmoothScrolling(init.forceSmoothScrolling),
      verticalSync(init.verticalSync), antiAliasing(init.antiAliasing), antiAliasLevelsOnly(init.antiAliasLevelsOnly),
      depthBuffer(init.depthBuffer), stencil(init.stencil),
      dynamicVertexBuffers(new KTVectorP<KGDynamicVertexBuffer*>(4, DefaultDeleteObject, VectorSortNone)) {
  D3DXMatrixIdentity(&g_spriteIdentity);
  created = false;
  // Must come before anything makes a tile set, because KGTileSetDirect3D copies this pointer in
  // its constructor.
  d3d = new KGDirect3DObjects(this, init);
  tileSets = new KGTileSetsDirect3D(this);
  levels = new KGLevelsDirect3D(this);
  spriteInstances = new KGSpriteInstancesDirect3D(this);
  if (d3d->CreatedSuccessfully()) {
    D3DXMatrixIdentity(&g_worldIdentity);
    // Construction does not report failure itself; callers find out through IsCreated.
    created = true;
  }
}

// Kill needs both the buffer vector and d3d, so it runs before they are deleted. The layer scratch
// is raw memory freed by ::operator delete, so it must come from ::operator new and hold nothing
// that needs a destructor.
KGraphicsEngineDirect3D::~KGraphicsEngineDirect3D() {
  Kill();
  delete dynamicVertexBuffers;
  dynamicVertexBuffers = nullptr;
  ::operator delete(layerScratch);
  delete d3d;
  d3d = nullptr;
}

// Tests the aspect ratio through (w + h) / (w - h) in whole numbers. 1024x768 gives 1792 / 256 = 7
// (4:3) and 1280x1024 gives 2304 / 256 = 9 (5:4). 1680x1050 gives 2730 / 630 = 4 remainder 210,
// and 630 / 210 = 3 (16:10). 1920x1080 gives quotient 3 and is refused. The first test also keeps
// the divisor above zero.
bool KGraphicsEngineDirect3D::ResolutionSupported(int w, int h) {
  if (w <= h) return false;
  const int sum = w + h;
  const int difference = w - h;
  const int quotient = sum / difference;
  const int remainder = sum % difference;
  if (remainder == 0) return quotient == 7 || quotient == 9;
  return quotient == 4 && difference % remainder == 0 && difference / remainder == 3;
}

bool KGraphicsEngineDirect3D::ColorDepthSupported(int depth) { return BackEndColorDepthSupported(depth); }

KGViewPort* KGraphicsEngineDirect3D::NewViewPort(int id) { return new KGViewPortDirect3D(this, id); }

KGError KGraphicsEngineDirect3D::Initialize(KGraphicsEngineInit* init) {
  KGError error = KGraphicsEngine::Initialize(init);
  if (error.IsError()) return error;
  // Without a device the engine is not initialised, and may start again.
  error = d3d->Initialize();
  if (error.IsError()) initialized = false;
  return error;
}

// The levels' shared buffers go before the device owner frees every wrapper,
// so that no record is left pointing at a freed one.
KGError KGraphicsEngineDirect3D::Kill() {
  KGraphicsEngine::Kill();
  if (dynamicVertexBuffers != nullptr) dynamicVertexBuffers->Clear();
  if (d3d != nullptr) d3d->Kill();
  return KGError();
}

KGError KGraphicsEngineDirect3D::ChangeRefreshRate(int rate) {
  KGraphicsEngine::ChangeRefreshRate(rate);
  if (d3d == nullptr) return KGError();
  // Passes the member and not the argument, so the device gets the rate the base engine holds
  // after its own call.
  return d3d->ChangeRefreshRate(refreshRate);
}

KGError KGraphicsEngineDirect3D::ChangeFullScreenMode(bool newFullScreen) {
  // Kept because the base call changes the mode before the device has followed; if the device
  // fails, the old value is put back.
  const bool previous = fullScreen;
  KGError error = KGraphicsEngine::ChangeFullScreenMode(newFullScreen);
  if (error.IsError()) return error;
  error = d3d->ChangeScreenMode();
  if (error.IsError()) {
    fullScreen = previous;
    return error;
  }
  // A successful mode change counts as a working device, even if Initialize had cleared the flag
  // after a device failure.
  initialized = true;
  return KGError();
}

// The callers run the base method while forming the argument, so the ramp exists by the time the
// device is asked to take it. It is freed afterwards whether or not the device accepted it.
KGError KGraphicsEngineDirect3D::CheckGammaRamp(KGError baseResult) {
  if (baseResult.IsError()) return baseResult;
  KGError checked = d3d->ChangeGammaRamp(nullptr);
  FreeGammaRamp();
  return checked;
}

KGError KGraphicsEngineDirect3D::LoadGammaRamp(const char* path) {
  return CheckGammaRamp(KGraphicsEngine::LoadGammaRamp(path));
}

KGError KGraphicsEngineDirect3D::CreateGammaRamp(const double* gamma, const int* brightness, const int* contrast) {
  return CheckGammaRamp(KGraphicsEngine::CreateGammaRamp(gamma, brightness, contrast));
}

KGError KGraphicsEngineDirect3D::CreateGammaFade(float amount, KTVector<KGGammaExclude>* exclusions) {
  KGError error = KGraphicsEngine::CreateGammaFade(amount, exclusions);
  if (error.IsError()) return error;
  // Exclusions go through the gamma ramp, whose failure is returned. A plain fade is only handed
  // to d3d here, and DrawFrame applies it at the end of each frame.
  if (exclusions != nullptr)
    error = d3d->ChangeGammaRamp(nullptr);
  else
    d3d->ChangeGammaFade(amount);
  FreeGammaRamp();
  return error;
}

KGError KGraphicsEngineDirect3D::CreateUserSurface(int surfaceId, int w, int h) {
  if (!initialized) return KGError("Engine Not Initialized");
  if (d3d->CreateMemorySurface(surfaceId, w, h, true) == nullptr) return KGError("User Surface Creation Failure");
  return KGError();
}

KGError KGraphicsEngineDirect3D::RemoveUserSurface(int surfaceId) {
  if (!initialized) return KGError("Engine Not Initialized");
  if (!d3d->RemoveMemorySurface(surfaceId, true)) return KGError("Could Not Find User Surface");
  return KGError();
}

KGError KGraphicsEngineDirect3D::LoadBitmapToSurface(const char* path, int surfaceId, int x, int y,
                                                     std::uint32_t colorKey) {
  if (!initialized) return KGError("Engine Not Initialized");
  return LoadSurface(path, surfaceId, x, y, colorKey, true);
}

KGError KGraphicsEngineDirect3D::LoadSpriteSurface(const char* path, int surfaceId) {
  if (!initialized) return KGError("Engine Not Initialized");
  return LoadSurface(path, surfaceId, 0, 0, 0xFFFFFFFE, false);
}

void KGraphicsEngineDirect3D::SetClientArea(RECT area) { StoreClientAreaInsets(area, d3d->GetClientArea()); }

RECT KGraphicsEngineDirect3D::GetClientArea() { return ShrinkByClientAreaInsets(d3d->GetClientScreenArea()); }

// Makes at most one recovery attempt per call and records the outcome in d3d->ready, as DrawFrame
// does too.
bool KGraphicsEngineDirect3D::RecoverD3DDevice() {
  if (d3d == nullptr) return false;
  if (d3d->IsDeviceReady()) return true;
  d3d->ready = !d3d->HandleLostDevice().IsError();
  return d3d->ready;
}

const char* KGraphicsEngineDirect3D::GetD3DErrorString(long result) {
  return DXGetErrorString9(static_cast<HRESULT>(result));
}

void KGraphicsEngineDirect3D::FreeAllSurfaces() {
  if (initialized) d3d->RemoveAllMemorySurfaces();
}

// A frame that cannot be drawn yet, for an empty client area or a device still lost, is skipped
// and reported as success. Errors come from the base drawing or from a viewport, and the first one
// ends the loop.
KGError KGraphicsEngineDirect3D::DrawFrame() {
  if (!initialized) return KGError();
  StartPerfCount("Frame Construction");
  if (!fullScreen) {
    const RECT client = GetClientArea();
    if (client.right <= client.left || client.bottom <= client.top) return KGError();
  }
  if (!d3d->IsInitialized()) return KGError();
  if (!d3d->IsDeviceReady()) {
    d3d->ready = !d3d->HandleLostDevice().IsError();
    if (!d3d->ready) return KGError();
  }
  d3d->CreateUnitVBuffer();
  d3d->BeginFrame();
  d3d->ClipToScreen();
  KGError error = KGraphicsEngine::DrawFrame();
  for (int i = 0; !error.IsError() && i < GetNumViewPorts(); ++i) {
    KGViewPort* viewPort = GetViewPortByIndex(i);
    const RECT& r = viewPort->screen;
    // The screen rectangle includes its right and bottom edges, hence the + 1: 0 to 799 is 800
    // pixels wide.
    d3d->ClipToRect(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
    error = viewPort->Draw();
  }
  if (error.IsError()) {
    // BeginFrame has already run, so the frame is closed on the error path too.
    d3d->EndFrame();
    return error;
  }
  // Lifts the last viewport's clip, which would otherwise cut off the objects drawn next. The fade
  // follows them so that it also covers them.
  d3d->ClipToScreen();
  DrawObjects(true);
  d3d->ApplyGammaFade();
  d3d->EndFrame();
  return KGError();
}

// A failed capture deletes only a file it wrote itself, never an earlier
// capture of the same name.
KGError KGraphicsEngineDirect3D::ScreenCapture(const char* path) {
  // Starts as false so that a capture failing before it writes anything leaves an existing file
  // alone.
  bool fileWritten = false;
  KGError error = d3d->ScreenCapture(path, &fileWritten);
  if (!error.IsError()) return KGError();
  if (fileWritten) platform::RemoveFile(path);
  return error;
}
