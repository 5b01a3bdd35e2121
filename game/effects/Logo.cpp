/*
 * Draws a logo quad from two textures, the letters and a narrow strip that repeats behind them,
 * both cut from one source surface. Init creates the textures and the vertex buffer and fills it;
 * Draw refills the buffer if its contents were lost, binds everything and issues a single draw
 * call. The fade level reaches the device as the alpha of the texture factor, and the scroll speed
 * as a texture matrix computed from the engine's time.
 */
#include "game/effects/Logo.h"

#include <cmath>

#include "engine/direct3d/KGraphicsEngineDirect3D.h"
#include "game/shell/ErrorLog.h"
#include "platform/direct3d9/d3dx_math.h"

namespace {

// The source picture: the letters at its left, the strip to their right.
constexpr int kLogoSurface = 2;
// Also the strip's left edge in the source picture: the strip takes x 448 to 511, directly after
// the letters.
constexpr int kLettersWidth = 448;
constexpr int kStripWidth = 64;
constexpr int kLogoHeight = 128;
// Where the 444 × 128 quad lies on the 640 × 480 screen.
constexpr float kLogoLeft = 96.0f;
// Centred vertically: (480 − 128) / 2 = 176.
constexpr float kLogoTop = 176.0f;

// Set 0 repeats the strip seven times across; set 1 spans the letters once.
const KEffectVertex kLogoQuad[4] = {
    {0.0f, 0.0f, 1.0f, 0x00FDF131, 0.0f, 0.0f, 0.0f, 0.0f},
    {444.0f, 0.0f, 1.0f, 0xFFFFFFFF, 7.0f, 0.0f, 1.0f, 0.0f},
    {0.0f, 128.0f, 1.0f, 0x00DFA019, 0.0f, 1.0f, 0.0f, 1.0f},
    {444.0f, 128.0f, 1.0f, 0x00C24F02, 7.0f, 1.0f, 1.0f, 1.0f},
};

KGError CreateLogoTexture(KGDirect3DTexture** out, KGraphicsEngine* engine, int x, int width) {
  return static_cast<KGraphicsEngineDirect3D*>(engine)->CreateTexture(out, kLogoSurface, x, 0, width, kLogoHeight, 0,
                                                                      1000, 0, KGBlitModeCopy, false);
}

}  // namespace

KLogoInitData::KLogoInitData(float speed)
    : KGCustomObjectInitData(0, KGBindNoneOnTop, KGBindNoneOnTop, 0x7FFFFFFF, true, true), scrollSpeed(speed) {}

// Null data leaves the speed at 0, so the strip stands still; any other data must be a
// KLogoInitData, as the cast is unchecked.
KGError KLogo::Init(KGCustomObjectInitData* data) {
  if (data != nullptr) scrollSpeed = static_cast<KLogoInitData*>(data)->scrollSpeed;
  return KGCustomObject::Init(data);
}

KLogoDirect3D::~KLogoDirect3D() {
  delete vertexBuffer;
  delete lettersTexture;
  delete backgroundTexture;
}

KGError KLogoDirect3D::Init(KGCustomObjectInitData* data) {
  KGError cause = CreateLogoTexture(&lettersTexture, GetEngine(), 0, kLettersWidth);
  if (cause.IsError()) {
    return KGError("Failed to Create Larkmoor Logo Texture\nCause: %s", TextOrEmpty(cause.GetErrorMessage()));
  }
  cause = CreateLogoTexture(&backgroundTexture, GetEngine(), kLettersWidth, kStripWidth);
  if (cause.IsError()) {
    return KGError("Failed to Create Larkmoor Logo Background\nCause: %s", TextOrEmpty(cause.GetErrorMessage()));
  }
  KGDirect3DObjects* objects = static_cast<KGraphicsEngineDirect3D*>(GetEngine())->GetD3DObjects();
  vertexBuffer = objects->CreateVertexBuffer(4, KEffectVertexFormat, sizeof(KEffectVertex), false, 0, nullptr);
  if (vertexBuffer == nullptr) return KGError("Failed to Create Larkmoor Logo Vertex Buffer");
  if (!FillVertices()) return KGError("Failed to Fill Larkmoor Logo Vertex Buffer");
  return KLogo::Init(data);
}

// Writes only while the buffer is marked lost, so the fill in Init relies on a new buffer carrying
// that mark.
bool KLogoDirect3D::FillVertices() {
  if (!vertexBuffer->lost) return true;
  KGDirect3DObjects* objects = static_cast<KGraphicsEngineDirect3D*>(GetEngine())->GetD3DObjects();
  auto* vertices = static_cast<KEffectVertex*>(objects->LockVertexBuffer(vertexBuffer, 0));
  if (vertices == nullptr) return false;
  for (int k = 0; k < 4; ++k) vertices[k] = kLogoQuad[k];
  objects->UnlockVertexBuffer(vertexBuffer);
  return true;
}

bool KLogoDirect3D::Draw() {
  if (!FillVertices()) return false;
  KGDirect3DObjects* objects = static_cast<KGraphicsEngineDirect3D*>(GetEngine())->GetD3DObjects();
  objects->SetVBuffer(0, vertexBuffer);
  objects->SetTexture(0, backgroundTexture);
  objects->SetTexture(1, lettersTexture);
  // The cast comes before the shift because a byte would promote to signed int, where 255 << 24
  // does not fit. A fade level of 128 becomes 0x80000000, about half alpha.
  objects->GetDevice()->SetRenderState(D3DRS_TEXTUREFACTOR, static_cast<DWORD>(fadeLevel) << 24);
  SetStages();
  SetTransforms();
  objects->GetDevice()->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  return true;
}

// The letters are blended over the strip by their own alpha; the result keeps
// the strip's alpha times the fade level.
void KLogoDirect3D::SetStages() const {
  IDirect3DDevice9* device = static_cast<KGraphicsEngineDirect3D*>(GetEngine())->GetD3DObjects()->GetDevice();
  // The corner colours in kLogoQuad have no effect, since no stage here reads the diffuse colour.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
  // Without this flag the matrix set in SetTransforms would be ignored.
  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  // The strip's coordinates run to 7 and are shifted by the scroll, so clamping would smear its
  // edge instead of repeating it.
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BLENDTEXTUREALPHA);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  device->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

// The strip moves left by one strip width every 1 / speed milliseconds.
void KLogoDirect3D::SetTransforms() const {
  IDirect3DDevice9* device = static_cast<KGraphicsEngineDirect3D*>(GetEngine())->GetD3DObjects()->GetDevice();
  D3DXMATRIX scroll;
  D3DXMatrixIdentity(&scroll);
  // Two-component coordinates reach the matrix as (u, v, 1), so the third row is the one that
  // shifts them. The fraction is enough because the strip repeats at every whole unit, and it
  // stays precise in a float: 2500 ms at a speed of 0.001 gives 2.5, hence a shift of −0.5.
  scroll._31 = -static_cast<float>(std::fmod(GetEngine()->GetInterpolatedTime() * scrollSpeed, 1.0));
  device->SetTransform(D3DTS_TEXTURE0, &scroll);
  D3DXMATRIX world;
  D3DXMatrixTranslation(&world, kLogoLeft, kLogoTop, 0.0f);
  device->SetTransform(D3DTS_WORLD, &world);
}
