/*
 * Ties a sprite to the first sprite surface whose id is the sheet's and checks that its rectangle
 * does not run past the right or bottom edge. The surface is looked up once, in Init, and kept as
 * a plain pointer that the sprite does not free.
 */
#include "engine/directdraw/KGSpriteDirectDraw.h"

#include "engine/directdraw/KGraphicsEngineDirectDraw.h"

KGSpriteDirectDraw::KGSpriteDirectDraw(KGraphicsEngine* engine, int id)
    : KGSprite(engine, id),
      ddEngine(static_cast<KGraphicsEngineDirectDraw*>(engine)),
      ddObjects(ddEngine->GetDirectDrawObjects()) {}

bool KGSpriteDirectDraw::Init(int sheetId, int sheetX, int sheetY, int width, int height, int originX, int originY) {
  if (!KGSprite::Init(sheetId, sheetX, sheetY, width, height, originX, originY)) return false;
  // Cleared first, so that a repeated Init with an unknown sheet does not keep the earlier
  // surface; the search loop also stops on it.
  surface = nullptr;
  surfaceId = sheetId;
  x = sheetX;
  y = sheetY;
  KGDirectDrawSurfaceList* sheets = ddObjects->GetSpriteSurfaces();
  for (int i = 0; i < sheets->NumItems() && surface == nullptr; ++i)
    if (sheets->Get(i)->id == sheetId) surface = sheets->Get(i);
  if (surface == nullptr) return false;
  return x + width <= surface->width && y + height <= surface->height;
}
