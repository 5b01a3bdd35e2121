/*
 * Draws one frame of a looping texture animation additively over the viewport. Draw advances the
 * clock, picks the frame from it, shifts the texture by the layer's camera height, and scales the
 * quad to the viewport. The blend factors it changes are set to the usual alpha blending before it
 * returns.
 */
#include "game/effects/TextureScroller.h"

#include <cmath>

#include "engine/core/KGLevel.h"
#include "engine/core/KGViewPort.h"
#include "engine/core/KGraphicsEngine.h"
#include "engine/direct3d/KGDirect3DObjects.h"
#include "game/effects/EffectClock.h"
#include "game/effects/EffectDevice.h"
#include "game/effects/EffectInitData.h"
#include "game/shell/ScreenObjects.h"
#include "platform/direct3d9/d3dx_math.h"

// One cycle is 32 frames: 1500 ms at rate 1 gives 48, and 48 & 31 is frame 16. The mask keeps the
// index within 0 to 31 even for a negative count.
int CausticsFrame(double accumulated, double rate) {
  return static_cast<int>(static_cast<std::int64_t>(accumulated / 1000.0 * rate * 32.0) & 31);
}

KGError KTextureScroller::Init(KGCustomObjectInitData* data) {
  const auto& record = *static_cast<KTextureScrollerInitData*>(data);
  tileScale = record.tileScale;
  animationRate = record.animationRate;
  color = record.color;
  accumulatedTime = 0.0;
  lastTime = -1.0;
  return KGCustomObject::Init(data);
}

// One tile scale of shift per viewport height of camera travel.
void KTextureScroller::SetTextureTransform(double cameraY, int viewHeight) const {
  D3DXMATRIX transform{};
  transform._11 = static_cast<float>(tileScale);
  transform._22 = static_cast<float>(tileScale);
  // For two-component coordinates Direct3D takes the translation from the third row, so _32 shifts
  // v. With tile scale 4, camera 900 and height 600 the shift is 6, reduced to 2; for a whole tile
  // scale the part dropped is whole repeats.
  transform._32 = static_cast<float>(std::fmod(tileScale * cameraY / viewHeight, tileScale));
  transform._33 = 1.0f;
  transform._44 = 1.0f;
  EffectDevice(GetEngine())->SetTransform(D3DTS_TEXTURE0, &transform);
}

void KTextureScroller::SetStages() const {
  IDirect3DDevice9* device = EffectDevice(GetEngine());
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, color);
  // ONE and ONE add the tinted texel to what is already in the target, so black texels leave it
  // unchanged.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
  // Without this flag the stage would ignore the matrix that SetTextureTransform sets.
  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

bool KTextureScroller::Draw() {
  // Time is taken before the early return, so the animation keeps its pace through calls that draw
  // nothing.
  accumulatedTime += TakeElapsed(&lastTime, GetEngine()->GetInterpolatedTime());
  const KGViewPort* view = GetEngine()->GetCurrentViewPort();
  if (view == nullptr || GetLayer() == nullptr) return false;
  KGDirect3DObjects* objects = EffectObjects(GetEngine());
  IDirect3DDevice9* device = objects->GetDevice();
  objects->SetVBuffer(0, nullptr);
  objects->SetTexture(0, Screens.CausticsTextures[CausticsFrame(accumulatedTime, animationRate)]);
  SetTextureTransform(GetLayer()->GetCameraPos().y, view->viewHeight);
  SetStages();
  D3DXMATRIX world;
  D3DXMatrixScaling(&world, static_cast<float>(view->viewWidth), static_cast<float>(view->viewHeight), 1.0f);
  device->SetTransform(D3DTS_WORLD, &world);
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  return true;
}
