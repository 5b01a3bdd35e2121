// Texture-stage resets between the kinds of objects of a draw pass.
#include "engine/direct3d/KGBoundObjectBaseDirect3D.h"

#include "engine/direct3d/KGraphicsEngineDirect3D.h"

// Wraps the shared draw pass with Direct3D state handling. DrawObjects fetches the device and
// forgets cached bindings before running the base pass, and DrawObject resets the stages when the
// type changes. The last state type lives in the engine, so nested owners share it.
KGBoundObjectBaseDirect3D::KGBoundObjectBaseDirect3D(KGraphicsEngine* engine)
    : KGBoundObjectBase(engine), d3dEngine(engine) {}

KGError KGBoundObjectBaseDirect3D::DrawObjects(bool onTop) {
  auto* engine = static_cast<KGraphicsEngineDirect3D*>(d3dEngine);
  d3dObjects = engine->GetD3DObjects();
  d3dDevice = d3dObjects != nullptr ? d3dObjects->GetDevice() : nullptr;
  resetDeviceStates = true;
  // No real type should be -1, so the first object differs from it and triggers a reset.
  engine->SetLastStateType(-1);
  if (d3dObjects != nullptr) d3dObjects->ClearLastTextures();
  KGError error = KGBoundObjectBase::DrawObjects(onTop);
  if (d3dDevice != nullptr && engine->GetLastObjectType() != -1 && resetDeviceStates) ResetTextureStages();
  return error;
}

KGError KGBoundObjectBaseDirect3D::DrawObject(KGBaseObject* object) {
  auto* engine = static_cast<KGraphicsEngineDirect3D*>(d3dEngine);
  if (object->GetObjectType() != engine->GetLastStateType() && d3dDevice != nullptr) {
    if (resetDeviceStates) ResetTextureStages();
    engine->SetLastStateType(object->GetObjectType());
  }
  return KGBoundObjectBase::DrawObject(object);
}

void KGBoundObjectBaseDirect3D::ResetTextureStages() {
  auto* engine = static_cast<KGraphicsEngineDirect3D*>(d3dEngine);
  const DWORD stages = engine->GetD3DCaps()->MaxTextureBlendStages;
  for (DWORD stage = 0; stage < stages; ++stage) {
    d3dDevice->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    // By default stage n reads coordinate set n; this makes every stage read set 0.
    d3dDevice->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 0);
    d3dDevice->SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    d3dDevice->SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  }
}
