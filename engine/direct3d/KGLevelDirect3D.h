// Levels on Direct3D: the engine's level collection and a level whose layers
// are Direct3D layers, drawn with multisampling while levels alone have it.
#pragma once

#include "engine/core/KGLevel.h"
#include "engine/direct3d/KGBoundObjectBaseDirect3D.h"
#include "engine/direct3d/KGLayerDirect3D.h"

class KGLevelDirect3D : public KGLevel, public KGBoundObjectBaseDirect3D {
 public:
  KGLevelDirect3D(KGraphicsEngine* engine, int id);
  ~KGLevelDirect3D() override { DeleteBoundObjects(); }

  bool InsertLayer(int index, int tileSetId, int width, int height) override;
  bool CopyLayer(int from, int to) override;
  KGError New(int levelId, int tileSetId, int width, int height, int layerCount) override;
  KGError Load(const char* path) override;
  KGError Draw(int viewPortId) override;

 protected:
  KGLayer* CreateLayer() override;
};

class KGLevelsDirect3D : public KGLevels {
 public:
  explicit KGLevelsDirect3D(KGraphicsEngine* engine) : KGLevels(engine) {}

  KGError New(int levelId, int tileSetId, int width, int height, int layerCount, int id) override;
  KGError Load(const char* path, int id) override;
};
