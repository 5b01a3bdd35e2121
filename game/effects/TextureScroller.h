// The scrolling texture layer: the caustics animation tinted grey and added
// over the whole viewport, tiled and moving exactly with a level layer's
// camera.
#pragma once

#include <cstdint>

#include "engine/core/KGCustomObject.h"
#include "game/effects/EffectTypes.h"

// The animation frame after `accumulated` milliseconds at `rate` cycles a second.
int CausticsFrame(double accumulated, double rate);

class KTextureScroller : public KGCustomObject {
 public:
  KTextureScroller(KGraphicsEngine* engine, int typeId, int instanceId) : KGCustomObject(engine, typeId, instanceId) {}

  bool Draw() override;

  double accumulatedTime = 0.0;
  double lastTime = -1.0;
  double tileScale = 0.0;
  double animationRate = 0.0;
  std::uint32_t color = 0;

 protected:
  KGError Init(KGCustomObjectInitData* data) override;

 private:
  void SetTextureTransform(double cameraY, int viewHeight) const;
  void SetStages() const;
};

using KTextureScrollerType = KEffectCreatorType<KTextureScroller>;
