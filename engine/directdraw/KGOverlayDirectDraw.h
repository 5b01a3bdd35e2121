// Overlays on DirectDraw: a rectangle of a user surface blitted into the
// frame buffer at the overlay's interpolated screen position, tinted and
// faded, clipped by the viewport being drawn.
#pragma once

#include <cstdint>

#include "engine/core/KGOverlay.h"

class KGraphicsEngineDirectDraw;
struct KGDirectDrawSurface;

class KGOverlayDirectDraw : public KGOverlay {
 public:
  KGOverlayDirectDraw(KGraphicsEngine* engine, int id);

  // Binds the overlay, then takes its rectangle of user surface `surfaceId`;
  // the surface and rectangle are kept even when they are refused.
  KGError Load(std::uint32_t viewPortId, std::uint32_t levelId, std::uint32_t layerId, int surfaceId, int sourceX,
               int sourceY, int sourceWidth, int sourceHeight, int z, bool drawOnTop) override;
  // False when nothing was drawn: no alpha left, the surface not lockable
  // or gone, or no frame being composed.
  bool Draw() override;

  KGDirectDrawSurface* GetSourceSurface() const { return source; }
  int GetSourceX() const { return sourceX; }
  int GetSourceY() const { return sourceY; }

 private:
  KGraphicsEngineDirectDraw* DDEngine() const;
  // False once the user surface has been removed, or replaced by one the
  // rectangle does not fit.
  bool SourceListed() const;

  KGDirectDrawSurface* source = nullptr;
  int sourceX = 0;
  int sourceY = 0;
  int sourceId = -1;
};
