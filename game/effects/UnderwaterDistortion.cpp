/*
 * Runs a two-step screen effect with two objects of one class. The capturing object saves the
 * device's target, projection and viewport in a shared block and redirects drawing into a texture;
 * the other restores them and draws that texture through the bump map. Init links the pair through
 * the record: the first object creates the texture and block, and a later one given the same
 * record borrows them. In a frame the capture must draw first, and the block's capturing flag
 * tells the other whether there is anything to apply.
 */
#include "game/effects/UnderwaterDistortion.h"

#include <cmath>

#include "engine/core/KGLevel.h"
#include "engine/core/KGViewPort.h"
#include "engine/core/KGraphicsEngine.h"
#include "engine/direct3d/KGDirect3DObjects.h"
#include "game/effects/EffectClock.h"
#include "game/effects/EffectDevice.h"
#include "game/effects/EffectInitData.h"
#include "platform/direct3d9/d3dx_math.h"

namespace {

// UnderwaterBumpTexel divides by the same 256, so the size and that formula must change together.
constexpr int kBumpSize = 256;
constexpr float kPi = 3.1415927f;
constexpr D3DPOOL kEnginePool = static_cast<D3DPOOL>(-1);
// A bump component of 64 reads as about 0.5, so the largest shift is about 0.005 of the texture:
// some five texels in a width of 1024.
constexpr float kBumpScale = 0.01f;

// Clearing the caller's pointer makes a repeated release do nothing, which the overlapping cleanup
// paths rely on.
void Release(IDirect3DSurface9*& surface) {
  if (surface != nullptr) surface->Release();
  surface = nullptr;
}

}  // namespace

void KUnderwaterCapture::ReleaseSurfaces() {
  Release(captureSurface);
  Release(savedTarget);
}

// The offset is a vector of length 64 that turns with the phase: twice across the map and twice
// per wave down it. Texel (0, 0) has phase -4 pi and gives (64, 0); texel (32, 0) has -3.5 pi and
// gives (0, 64). Whole turns let the map repeat without a seam for any whole wave count.
BumpTexel UnderwaterBumpTexel(int x, int y, int waveCount) {
  const float a = static_cast<float>(x / 256.0 - 0.5);
  const float b = static_cast<float>(((waveCount * y) % 256) / 256.0 - 0.5);
  const float phase = (a + b) * 4.0f * kPi;
  const float du = static_cast<float>(std::cos(phase));
  const float dv = static_cast<float>(std::sin(phase));
  return BumpTexel{static_cast<std::int8_t>(static_cast<int>(du * 64.0f)),
                   static_cast<std::int8_t>(static_cast<int>(dv * 64.0f))};
}

// A size that is already a power of two stays: 1024 gives 1024, while 1280 gives 2048.
int UnderwaterTextureSize(int size) {
  int power = 2;
  while (power < size) power *= 2;
  return power;
}

// A wave count of 0 scrolls as 1 rather than dividing by zero.
double UnderwaterScroll(double scrollSpeed, int waveCount, double accumulated, double cameraY, int viewHeight) {
  const int waves = waveCount != 0 ? waveCount : 1;
  // Speed 0.5 with 2 waves after 3000 ms gives 0.75; camera 300 over height 600 adds 0.5, and 1.25
  // wraps to 0.25. A negative sum keeps its sign.
  return std::fmod(scrollSpeed / waves * (accumulated / 1000.0) + cameraY / viewHeight, 1.0);
}

// Only what this object created is deleted. A partner that borrowed the texture or block holds
// plain pointers, so the owner must outlive its drawing.
KUnderwaterDistortion::~KUnderwaterDistortion() {
  delete quadBuffer;
  if (ownsBumpTexture) delete bumpTexture;
  if (ownsBackgroundTexture) delete backgroundTexture;
  if (ownsShared) {
    shared->ReleaseSurfaces();
    delete shared;
  }
}

KGError KUnderwaterDistortion::TakeBumpTexture(KGCustomObjectInitData* data) {
  const auto& record = *static_cast<KUnderwaterDistortionInitData*>(data);
  if (record.bumpTexture != nullptr) {
    // A borrowed map is used as it is; this object's wave count then affects only the scroll
    // speed.
    bumpTexture = record.bumpTexture;
    return KGError();
  }
  bumpTexture =
      EffectObjects(GetEngine())->CreateTexture(kBumpSize, kBumpSize, false, 0, 0, D3DFMT_V8U8, kEnginePool);
  if (bumpTexture == nullptr) return KGError("Failure to Create Underwater Distortion Bump Map Texture");
  // Ownership is noted before filling, so that the destructor also frees the texture when the fill
  // fails.
  ownsBumpTexture = true;
  if (!FillBumpMap()) return KGError("Failure to Fill Underwater Distortion Bump Map Texture");
  return KGError();
}

// The record learns the shared texture and block only once this object
// stands, so that it never points at what a failed Init freed.
KGError KUnderwaterDistortion::Init(KGCustomObjectInitData* data) {
  auto& record = *static_cast<KUnderwaterDistortionInitData*>(data);
  capture = record.capture;
  waveCount = record.waveCount;
  scrollSpeed = record.scrollSpeed;
  cameraLayerId = record.cameraLayerId;
  clearColor = record.clearColor;
  accumulatedTime = 0.0;
  lastTime = -1.0;
  const KGError bump = TakeBumpTexture(data);
  if (bump.IsError()) return bump;
  textureWidth = UnderwaterTextureSize(GetEngine()->GetHorizResolution());
  textureHeight = UnderwaterTextureSize(GetEngine()->GetVertResolution());
  KGDirect3DObjects* objects = EffectObjects(GetEngine());
  backgroundTexture = record.backgroundTexture;
  if (backgroundTexture == nullptr) {
    backgroundTexture = objects->CreateTexture(textureWidth, textureHeight, false, D3DUSAGE_RENDERTARGET, 0,
                                               D3DFMT_A8R8G8B8, kEnginePool);
    if (backgroundTexture == nullptr) return KGError("Failure to Create Underwater Distortion Background Texture");
    ownsBackgroundTexture = true;
  }
  shared = record.sharedBlock;
  if (shared == nullptr) {
    shared = new KUnderwaterCapture;
    ownsShared = true;
  }
  // Only the applying object draws a quad; the null buffer lets FillQuad succeed at once for a
  // capture.
  if (!capture) {
    quadBuffer = objects->CreateVertexBuffer(4, KEffectVertexFormat, sizeof(KEffectVertex), false, D3DUSAGE_DYNAMIC,
                                             nullptr);
    if (quadBuffer == nullptr) return KGError("Failure to Create Underwater Distortion Vertex Buffer");
  }
  const KGError bound = KGCustomObject::Init(data);
  if (bound.IsError()) return bound;
  record.backgroundTexture = backgroundTexture;
  record.sharedBlock = shared;
  return KGError();
}

bool KUnderwaterDistortion::FillBumpMap() {
  KGDirect3DObjects* objects = EffectObjects(GetEngine());
  D3DLOCKED_RECT* locked = objects->LockTexture(bumpTexture);
  if (locked == nullptr) return false;
  for (int y = 0; y < kBumpSize; ++y) {
    // Rows are stepped by the pitch, which can be larger than the 512 bytes of texels. In V8U8 the
    // low byte is du, so it is written first.
    auto* row = static_cast<std::int8_t*>(locked->pBits) + static_cast<std::ptrdiff_t>(y) * locked->Pitch;
    for (int x = 0; x < kBumpSize; ++x) {
      const BumpTexel texel = UnderwaterBumpTexel(x, y, waveCount);
      row[2 * x] = texel.du;
      row[2 * x + 1] = texel.dv;
    }
  }
  objects->UnlockTexture(bumpTexture);
  return true;
}

bool KUnderwaterDistortion::FillQuad() {
  if (quadBuffer == nullptr) return true;
  const KGViewPort* view = GetEngine()->GetCurrentViewPort();
  const KGLayer* camera = GetLevel() != nullptr ? GetLevel()->GetLayer(cameraLayerId) : nullptr;
  if (view == nullptr || camera == nullptr) return false;
  KGDirect3DObjects* objects = EffectObjects(GetEngine());
  auto* vertices = static_cast<KEffectVertex*>(objects->LockVertexBuffer(quadBuffer, 0));
  if (vertices == nullptr) return false;
  const double r = UnderwaterScroll(scrollSpeed, waveCount, accumulatedTime, camera->GetCameraPos().y, view->viewHeight);
  const float w = static_cast<float>(view->viewWidth);
  const float h = static_cast<float>(view->viewHeight);
  const float top = static_cast<float>(r);
  const float bottom = static_cast<float>(r + 1.0);
  // The strip runs lower left, upper left, lower right, upper right. The first coordinate set
  // scrolls the bump map over one full repeat; the second stays fixed and spans the whole captured
  // texture.
  vertices[0] = KEffectVertex(0.0f, h, 0.0f, 0, 0.0f, bottom, 0.0f, 1.0f);
  vertices[1] = KEffectVertex(0.0f, 0.0f, 0.0f, 0, 0.0f, top, 0.0f, 0.0f);
  vertices[2] = KEffectVertex(w, h, 0.0f, 0, 1.0f, bottom, 1.0f, 1.0f);
  vertices[3] = KEffectVertex(w, 0.0f, 0.0f, 0, 1.0f, top, 1.0f, 0.0f);
  objects->UnlockVertexBuffer(quadBuffer);
  return true;
}

bool KUnderwaterDistortion::Draw() {
  accumulatedTime += TakeElapsed(&lastTime, GetEngine()->GetInterpolatedTime());
  if (!FillQuad()) return false;
  return capture ? DrawCapture() : DrawApply();
}

// Projection, viewport, then target, as the frame had them before the capture.
void KUnderwaterDistortion::RestoreFromBlock() {
  IDirect3DDevice9* device = EffectDevice(GetEngine());
  device->EndScene();
  device->SetTransform(D3DTS_PROJECTION, &shared->savedProjection);
  device->SetViewport(&shared->savedViewport);
  // The device holds its own reference to a target it is given, so the block can give up its
  // references right after.
  device->SetRenderTarget(0, shared->savedTarget);
  shared->ReleaseSurfaces();
  device->BeginScene();
}

// A capture whose apply did not run still holds its surfaces, and the frame
// may still be drawing into the texture.
void KUnderwaterDistortion::EndEarlierCapture() {
  if (!shared->capturing) return;
  IDirect3DSurface9* current = nullptr;
  // GetRenderTarget adds a reference, hence the release of current below on either path. If the
  // device has moved to another target, the saved state is not put back and only the surfaces are
  // released.
  if (EffectDevice(GetEngine())->GetRenderTarget(0, &current) == D3D_OK && current == shared->captureSurface) {
    RestoreFromBlock();
  }
  Release(current);
  shared->ReleaseSurfaces();
}

bool KUnderwaterDistortion::DrawCapture() {
  EndEarlierCapture();
  // The flag stays false until every step has succeeded, so an apply after a failed capture draws
  // nothing.
  shared->capturing = false;
  IDirect3DDevice9* device = EffectDevice(GetEngine());
  // The chain stops at the first failure, and the null checks in the release cover a surface not
  // yet obtained.
  if (device->GetViewport(&shared->savedViewport) != D3D_OK ||
      device->GetTransform(D3DTS_PROJECTION, &shared->savedProjection) != D3D_OK ||
      backgroundTexture->texture == nullptr ||
      backgroundTexture->texture->GetSurfaceLevel(0, &shared->captureSurface) != D3D_OK ||
      device->GetRenderTarget(0, &shared->savedTarget) != D3D_OK) {
    shared->ReleaseSurfaces();
    return false;
  }
  device->EndScene();
  if (device->SetRenderTarget(0, shared->captureSurface) != D3D_OK) {
    shared->ReleaseSurfaces();
    // The scene was ended for the switch, so it is reopened for the rest of the frame to draw into
    // the old target.
    device->BeginScene();
    return false;
  }
  device->BeginScene();
  D3DXMATRIX projection;
  D3DXMatrixOrthoOffCenterLH(&projection, 0.0f, static_cast<float>(GetEngine()->GetHorizResolution()), 0.0f,
                             static_cast<float>(GetEngine()->GetVertResolution()), 0.0f, 1000.0f);
  // Negating the y scale and offset puts y = 0 at the top of the picture.
  projection._22 = -projection._22;
  projection._42 = -projection._42;
  device->SetTransform(D3DTS_PROJECTION, &projection);
  // The projection spans the screen but the viewport spans the texture, so the scene is stretched
  // to fill it: at 1280 on 2048, x = 640 lands on texel 1024. The quad can therefore use
  // coordinates 0 to 1. Setting a target resets the viewport, so this must follow the switch, and
  // come before Clear, which is limited to the viewport.
  const D3DVIEWPORT9 viewport{0, 0, static_cast<DWORD>(textureWidth), static_cast<DWORD>(textureHeight), 0.0f, 1.0f};
  device->SetViewport(&viewport);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, clearColor, 1.0f, 0);
  shared->capturing = true;
  return true;
}

bool KUnderwaterDistortion::DrawApply() {
  if (!shared->capturing) return true;
  // The texture must stop being the render target before it can be sampled below.
  RestoreFromBlock();
  shared->capturing = false;
  KGDirect3DObjects* objects = EffectObjects(GetEngine());
  IDirect3DDevice9* device = objects->GetDevice();
  objects->SetVBuffer(0, quadBuffer);
  objects->SetTexture(0, bumpTexture);
  objects->SetTexture(1, backgroundTexture);
  // The quad's v runs from the scroll offset to one above it, past the texture's edge, so it has
  // to wrap.
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
  SetApplyStages();
  SetWorldTranslation(device, 0.0f, 0.0f);
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  return true;
}

// Stage 0 draws no colour of its own: it offsets the coordinates with which stage 1 reads the
// captured picture. The matrix is diagonal, so du moves only u and dv only v. Its entries are
// floats passed as raw bits because the call takes a DWORD.
void KUnderwaterDistortion::SetApplyStages() const {
  IDirect3DDevice9* device = EffectDevice(GetEngine());
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
  device->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, FloatBits(kBumpScale));
  device->SetTextureStageState(0, D3DTSS_BUMPENVMAT01, FloatBits(0.0f));
  device->SetTextureStageState(0, D3DTSS_BUMPENVMAT10, FloatBits(0.0f));
  device->SetTextureStageState(0, D3DTSS_BUMPENVMAT11, FloatBits(kBumpScale));
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  // The final alpha is the captured texture's, which is the clear colour's alpha where nothing was
  // drawn.
  device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(2, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}
