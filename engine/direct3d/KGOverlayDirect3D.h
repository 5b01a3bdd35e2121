// Overlays on Direct3D: a rectangle of a user surface kept as a texture and
// drawn as one tinted, faded quad at the overlay's interpolated location.
#pragma once

#include <cstdint>

#include "engine/core/KGOverlay.h"
#include "engine/direct3d/KGDirect3DResources.h"

class KGDirect3DObjects;
class KGraphicsEngineDirect3D;

class KGOverlayDirect3D : public KGOverlay {
 public:
  KGOverlayDirect3D(KGraphicsEngineDirect3D* engine, int id);
  ~KGOverlayDirect3D() override;
  KGOverlayDirect3D(const KGOverlayDirect3D&) = delete;
  KGOverlayDirect3D& operator=(const KGOverlayDirect3D&) = delete;

  // Binds the overlay, then cuts the picture out of user surface `surfaceId`.
  KGError Load(std::uint32_t viewPortId, std::uint32_t levelId, std::uint32_t layerId, int surfaceId, int sourceX,
               int sourceY, int sourceWidth, int sourceHeight, int z, bool drawOnTop) override;
  bool Draw() override;

  KGDirect3DTexture* GetTexture() const { return texture_; }

 private:
  KGDirect3DObjects* d3d_ = nullptr;
  KGDirect3DTexture* texture_ = nullptr;
};
