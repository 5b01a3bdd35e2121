// A viewport on DirectDraw: the base viewport plus its screen rectangle as a
// one-rectangle clip list, which the device's clipper takes while the
// viewport is drawn.
#pragma once

#include "engine/core/KGViewPort.h"
#include "engine/directdraw/KGBoundObjectBaseDirectDraw.h"
#include "platform/win_region.h"

class KGViewPortDirectDraw : public KGViewPort, public KGBoundObjectBaseDirectDraw {
 public:
  KGViewPortDirectDraw(KGraphicsEngine* engine, int id);
  ~KGViewPortDirectDraw() override;

  const RGNDATA* GetClipRegion() const { return clipRegion_; }
  // The region's one rectangle: (0, 0, 1, 1) until the screen rectangle is
  // first set.
  RECT GetClipRectangle() const;

 protected:
  friend class KGraphicsEngineDirectDraw;
  void ViewPortChanged() override;

 private:
  RECT* ClipRectangle() const;

  RGNDATA* clipRegion_ = nullptr;
};
