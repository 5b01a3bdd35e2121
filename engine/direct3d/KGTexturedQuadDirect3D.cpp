// The shared texture-stage set-up and draw of textured unit quads.
#include "engine/direct3d/KGTexturedQuadDirect3D.h"

#include "engine/core/KGBaseObject.h"
#include "engine/direct3d/KGDirect3DObjects.h"

// Holds the device set-up and the draw that textured unit quads have in common. A caller puts the
// unit quad in stream 0, sets its tint or alpha, calls KGSetQuadStages unless this test says the
// last object left the stages in place, and then draws.
bool KGQuadStagesKept(int lastObjectType) {
  return lastObjectType == KGObjectSpriteItemInstance || lastObjectType == KGObjectOverlay ||
         lastObjectType == KGObjectTextArea;
}

void KGSetQuadStages(IDirect3DDevice9* device) {
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

void KGSetQuadTint(IDirect3DDevice9* device, std::uint8_t alpha, std::uint32_t color) {
  // The colour's top byte must be zero, as it is merged with the alpha: 128 and 0x00FF00 give
  // 0x8000FF00.
  device->SetRenderState(D3DRS_TEXTUREFACTOR, (static_cast<DWORD>(alpha) << 24) | color);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, color != 0 ? D3DTA_TFACTOR : D3DTA_TEXTURE);
}

D3DXMATRIX KGQuadPlacement(const KGDirect3DTexture& texture, float x, float y) {
  D3DXMATRIX scale, move, world;
  D3DXMatrixScaling(&scale, static_cast<float>(texture.width), static_cast<float>(texture.height), 1.0f);
  D3DXMatrixTranslation(&move, x, y, 0.0f);
  // Scale comes first, so a texture 64 wide at x 10 spans 10 to 74; the other order would scale
  // the position as well.
  D3DXMatrixMultiply(&world, &scale, &move);
  return world;
}

void KGDrawTexturedQuad(KGDirect3DObjects* objects, KGDirect3DTexture* texture, const D3DXMATRIX& world) {
  IDirect3DDevice9* device = objects->GetDevice();
  device->SetTransform(D3DTS_WORLD, &world);
  objects->SetTexture(0, texture);
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}
