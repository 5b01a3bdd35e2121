// The DirectDraw side of every owner of drawable objects: each drawing pass
// of a non-empty list is bracketed by the engine's snapshot of its image
// surfaces and their release, so that an object can lock a surface once per
// pass and no surface stays locked after it.
#pragma once

#include "engine/core/KGBoundObjects.h"

class KGDirectDrawObjects;
class KGraphicsEngine;
class KGraphicsEngineDirectDraw;

class KGBoundObjectBaseDirectDraw : public virtual KGBoundObjectBase {
 public:
  explicit KGBoundObjectBaseDirectDraw(KGraphicsEngine* engine);
  ~KGBoundObjectBaseDirectDraw() override = default;

  KGError DrawObjects(bool onTop) override;
  KGError DrawObject(KGBaseObject* object) override;

 protected:
  KGraphicsEngineDirectDraw* ddEngine;
  // The engine's device, copied in by each pass.
  KGDirectDrawObjects* ddObjects = nullptr;
};
