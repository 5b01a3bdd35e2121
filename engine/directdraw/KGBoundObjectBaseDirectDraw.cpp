/*
 * Frames the base class's drawing of one list with the surface snapshot and its release, and
 * forwards single objects unchanged.
 */
#include "engine/directdraw/KGBoundObjectBaseDirectDraw.h"

#include "engine/directdraw/KGraphicsEngineDirectDraw.h"

KGBoundObjectBaseDirectDraw::KGBoundObjectBaseDirectDraw(KGraphicsEngine* engine)
    : KGBoundObjectBase(engine), ddEngine(static_cast<KGraphicsEngineDirectDraw*>(engine)) {}

KGError KGBoundObjectBaseDirectDraw::DrawObjects(bool onTop) {
  KGBoundObjectList* list = onTop ? GetOnTopRoot() : GetNormalRoot();
  // Leaves before the snapshot, so ddObjects keeps its earlier value.
  if (list->NumEntries() == 0) return KGError();
  ddObjects = ddEngine->GetDirectDrawObjects();
  ddEngine->UpdateLockedSpriteSurfaces();
  ddEngine->UpdateLockedOtherSurfaces();
  // Held until both unlocks have run, so that an error skips neither.
  KGError error = KGBoundObjectBase::DrawObjects(onTop);
  ddEngine->UnlockSpriteSurfaces();
  ddEngine->UnlockOtherSurfaces();
  return error;
}

KGError KGBoundObjectBaseDirectDraw::DrawObject(KGBaseObject* object) { return KGBoundObjectBase::DrawObject(object); }
