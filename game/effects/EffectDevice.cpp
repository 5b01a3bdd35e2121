/*
 * Gives effects access to the Direct3D objects, device and capabilities of their engine, with
 * small helpers for float render states and world translation.
 */
#include "game/effects/EffectDevice.h"

#include <bit>

#include "engine/direct3d/KGraphicsEngineDirect3D.h"
#include "platform/direct3d9/d3dx_math.h"

// The cast is unchecked, so the engine passed in must be a KGraphicsEngineDirect3D.
KGDirect3DObjects* EffectObjects(KGraphicsEngine* engine) {
  return static_cast<KGraphicsEngineDirect3D*>(engine)->GetD3DObjects();
}

IDirect3DDevice9* EffectDevice(KGraphicsEngine* engine) { return EffectObjects(engine)->GetDevice(); }

bool DeviceHasPointSprites(KGraphicsEngine* engine) {
  const D3DCAPS9* caps = static_cast<KGraphicsEngineDirect3D*>(engine)->GetD3DCaps();
  return caps->MaxPointSize > 1.0f && (caps->FVFCaps & D3DFVFCAPS_PSIZE) != 0;
}

DWORD FloatBits(float value) { return std::bit_cast<DWORD>(value); }

void SetWorldTranslation(IDirect3DDevice9* device, float x, float y) {
  D3DXMATRIX world;
  D3DXMatrixTranslation(&world, x, y, 0.0f);
  device->SetTransform(D3DTS_WORLD, &world);
}
