// Levels on the DirectDraw back end: the engine's level collection and a
// level whose layers are DirectDraw layers, one per layer of its document,
// index for index.
#pragma once

#include "engine/core/KGLevel.h"
#include "engine/directdraw/KGBoundObjectBaseDirectDraw.h"

class KGLevelDirectDraw : public KGLevel, public KGBoundObjectBaseDirectDraw {
 public:
  KGLevelDirectDraw(KGraphicsEngine* engine, int id);
  ~KGLevelDirectDraw() override { DeleteBoundObjects(); }

  bool InsertLayer(int index, int tileSetId, int width, int height) override;
  bool CopyLayer(int from, int to) override;
  KGError New(int levelId, int tileSetId, int width, int height, int layerCount) override;
  KGError Load(const char* path) override;

  // What a layer's pass reports while the level is drawn.
  int GetDrawnLayerIndex() const { return drawIndex_; }
  void CountTileDrawn() { ++tilesDrawn_; }
  void CountTileCulled() { ++tilesCulled_; }

 protected:
  KGLayer* CreateLayer() override;
};

class KGLevelsDirectDraw : public KGLevels {
 public:
  explicit KGLevelsDirectDraw(KGraphicsEngine* engine) : KGLevels(engine) {}

  KGError New(int levelId, int tileSetId, int width, int height, int layerCount, int id) override;
  KGError Load(const char* path, int id) override;
};
