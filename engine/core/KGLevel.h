// Levels and their layers as owners of draw lists, and the engine's level
// collection. Each back end supplies the drawing and file work.
#pragma once

#include "engine/core/KGBoundObjects.h"
#include "engine/core/KGError.h"
#include "engine/templates/KTVectorP.h"

class KGraphicsEngine;
class KGViewPort;
class KGLevel;

class KGLayer : public virtual KGBoundObjectBase {
 public:
  KGLayer(KGraphicsEngine* engine, KGLevel* level, int index);
  ~KGLayer() override;

  int GetIndex() const { return index_; }
  KGLevel* GetOwnerLevel() const { return level_; }

  // A level position relative to the layer's current view; the extent says
  // how far the object reaches, for layers that wrap.
  virtual double ViewportizeX(double x, double extent) = 0;
  virtual double ViewportizeY(double y, double extent) = 0;

 private:
  KGLevel* level_;
  int index_;
};

class KGLevel : public virtual KGBoundObjectBase {
 public:
  KGLevel(KGraphicsEngine* engine, int id);
  ~KGLevel() override;

  int GetID() const { return id_; }
  // Null outside the layers.
  KGLayer* GetLayer(int index) { return layers_->Get(index); }
  int GetNumLayers() const { return layers_->NumItems(); }

  virtual KGError BindToViewPort(int viewPortId) = 0;
  virtual KGError UnbindFromViewPort(int viewPortId) = 0;
  virtual void Update(KGViewPort* viewPort) = 0;
  virtual void Interpolate(KGViewPort* viewPort) = 0;
  virtual KGError Draw(int viewPortId) = 0;

 protected:
  KTVectorP<KGLayer*>* layers_;

 private:
  int id_;
};

class KGLevels {
 public:
  explicit KGLevels(KGraphicsEngine* engine);
  virtual ~KGLevels();

  KGLevels(const KGLevels&) = delete;
  KGLevels& operator=(const KGLevels&) = delete;

  virtual KGError New(int levelId, int tileSetId, int width, int height, int layerCount, int id) = 0;
  virtual KGError Load(const char* path, int id) = 0;
  virtual KGError Save(const char* path, int id) = 0;
  virtual void Free() = 0;
  virtual KGError Free(int id) = 0;

  // The first level with that id, or null.
  KGLevel* Get(int id);

 protected:
  KGraphicsEngine* engine_;
  KTVectorP<KGLevel*>* levels_;
};
