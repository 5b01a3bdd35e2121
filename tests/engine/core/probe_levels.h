// Levels for the back ends' tests whose layers draw no tiles, only the
// objects bound to them, so that every pixel or draw call of a frame belongs
// to an object; each back end gives its own bound-object base.
#pragma once

#include "engine/core/KGLevel.h"

namespace probe_levels {

template <class BoundBase>
class ProbeLayer : public KGLayer, public BoundBase {
 public:
  ProbeLayer(KGraphicsEngine* engine, KGLevel* level)
      : KGBoundObjectBase(engine), KGLayer(engine, level), BoundBase(engine) {}
  ~ProbeLayer() override { this->DeleteBoundObjects(); }
};

template <class BoundBase>
class ProbeLevel : public KGLevel, public BoundBase {
 public:
  ProbeLevel(KGraphicsEngine* engine, int id) : KGBoundObjectBase(engine), KGLevel(engine, id), BoundBase(engine) {}
  ~ProbeLevel() override { this->DeleteBoundObjects(); }
  bool BuildLayers() { return BuildLayersFromDocument(); }

 protected:
  KGLayer* CreateLayer() override { return new ProbeLayer<BoundBase>(GetBoundEngine(), this); }
};

// New levels only: the probes are not read from files.
template <class BoundBase>
class ProbeLevels : public KGLevels {
 public:
  explicit ProbeLevels(KGraphicsEngine* engine) : KGLevels(engine) {}
  KGError New(int levelId, int tileSetId, int width, int height, int layerCount, int id) override {
    auto* level = new ProbeLevel<BoundBase>(engine_, id);
    KGError made = level->New(levelId, tileSetId, width, height, layerCount);
    if (!made.IsError() && !level->BuildLayers()) made = KGError("Layer Creation Failure");
    return Adopt(level, made);
  }
  KGError Load(const char*, int) override { return KGError("Not Used"); }
  KGError Save(const char*, int) override { return KGError("Not Used"); }
};

}  // namespace probe_levels
