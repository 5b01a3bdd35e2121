// A sprite on DirectDraw: a rectangle of a sprite sheet loaded into one of
// the engine's sprite surfaces, which the sprite instances draw from.
#pragma once

#include "engine/core/KGSprites.h"

class KGDirectDrawObjects;
class KGraphicsEngineDirectDraw;
struct KGDirectDrawSurface;

class KGSpriteDirectDraw : public KGSprite {
 public:
  KGSpriteDirectDraw(KGraphicsEngine* engine, int id);

  // False unless the rectangle lies on a loaded sheet; it may end exactly at
  // the sheet's edge.
  bool Init(int surfaceId, int x, int y, int width, int height, int originX, int originY) override;

  int GetSurfaceID() const { return surfaceId; }
  int GetX() const { return x; }
  int GetY() const { return y; }
  KGDirectDrawSurface* GetSurface() const { return surface; }

 private:
  KGraphicsEngineDirectDraw* ddEngine;
  KGDirectDrawObjects* ddObjects;
  int surfaceId = -1;
  int x = 0;
  int y = 0;
  KGDirectDrawSurface* surface = nullptr;
};
