// Overlays of the Direct3D engine: the picture's texture and its quad.
#include "engine/direct3d/KGOverlayDirect3D.h"

#include <new>

#include "engine/direct3d/KGTexturedQuadDirect3D.h"
#include "engine/direct3d/KGraphicsEngineDirect3D.h"

// Turns a rectangle of a user surface into a texture and draws it as a tinted quad. Load does the
// cutting and sets both the device objects and the texture that Draw uses unchecked, so a
// successful Load has to come first. Draw leaves matrix, tint and stage set-up to the shared quad
// helpers.
KGOverlay* KGraphicsEngineDirect3D::NewOverlay(int instanceId) {
  return new (std::nothrow) KGOverlayDirect3D(this, instanceId);
}

KGOverlayDirect3D::KGOverlayDirect3D(KGraphicsEngineDirect3D* engine, int id) : KGOverlay(engine, id) {}

KGOverlayDirect3D::~KGOverlayDirect3D() { delete texture_; }

KGError KGOverlayDirect3D::Load(std::uint32_t viewPortId, std::uint32_t levelId, std::uint32_t layerId, int surfaceId,
                                int sourceX, int sourceY, int sourceWidth, int sourceHeight, int z, bool drawOnTop) {
  KGError error = KGOverlay::Load(viewPortId, levelId, layerId, surfaceId, sourceX, sourceY, sourceWidth,
                                  sourceHeight, z, drawOnTop);
  if (error.IsError()) return error;
  d3d_ = static_cast<KGraphicsEngineDirect3D*>(GetEngine())->GetD3DObjects();
  const KGDirect3DMemorySurface* surface = d3d_->GetMemorySurface(surfaceId, true);
  if (surface == nullptr) return KGError("Couldn't Find Overlay Source Surface");
  // The far edge may touch the surface's edge: on a surface 64 wide, x 32 with width 32 passes and
  // x 33 does not.
  if (sourceX < 0 || sourceX + sourceWidth > surface->width || sourceY < 0 ||
      sourceY + sourceHeight > surface->height || sourceWidth < 1 || sourceHeight < 1) {
    return KGError("Overlay Source Coordinates Are Invalid");
  }
  D3DLOCKED_RECT locked{};
  KGDirect3DTexture* texture = d3d_->CreateAndLockTexture(sourceWidth, sourceHeight, &locked, 0, 0, D3DFMT_A8R8G8B8,
                                                          static_cast<D3DPOOL>(-1));
  if (texture == nullptr) return KGError("Failed to Create Overlay Texture");
  // The blit gets the texture's own size as well as the rectangle's, since the texture may be the
  // larger.
  const bool filled = d3d_->BlitOther(locked.pBits, locked.Pitch, surface->pixels, surface->GetPitch(), sourceX,
                                      sourceY, sourceWidth, sourceHeight, false, texture->width, texture->height, 0,
                                      KGBlitModeCopy);
  // Unlocked before the result is looked at, so both outcomes leave the texture unlocked.
  d3d_->UnlockTexture(texture);
  if (!filled) {
    delete texture;
    return KGError("Failed to Create Overlay Texture");
  }
  // The old picture goes only when the new one is complete; a failed reload keeps it.
  delete texture_;
  texture_ = texture;
  return KGError();
}

bool KGOverlayDirect3D::Draw() {
  if (!KGOverlay::Draw()) return false;
  const KGOverlayState& state = CurState;
  IDirect3DDevice9* device = d3d_->GetDevice();
  const D3DXMATRIX world =
      KGQuadPlacement(*texture_, static_cast<float>(state.GetLocation().x), static_cast<float>(state.GetLocation().y));
  // KGDrawTexturedQuad expects the unit quad in stream 0.
  d3d_->SetVBuffer(0, nullptr);
  KGSetQuadTint(device, state.GetAlpha(), state.GetColor());
  // The tint differs between overlays and is set on each draw, while the stages are skipped if the
  // object drawn before left them in place.
  if (!KGQuadStagesKept(GetEngine()->GetLastObjectType())) KGSetQuadStages(device);
  KGDrawTexturedQuad(d3d_, texture_, world);
  return true;
}
