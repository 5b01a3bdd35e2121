// The engine's tile-set collection; each back end loads and keeps the tiles.
#pragma once

#include "engine/core/KGError.h"

class KGraphicsEngine;

class KGTileSets {
 public:
  explicit KGTileSets(KGraphicsEngine* engine) : engine_(engine) {}
  virtual ~KGTileSets() = default;

  KGTileSets(const KGTileSets&) = delete;
  KGTileSets& operator=(const KGTileSets&) = delete;

  virtual KGError Free(int id) = 0;
  virtual void Free() = 0;
  virtual KGError Load(const char* path, int id) = 0;
  virtual KGError NewVirtual(int id, int internalId, int width, int height, int count) = 0;

 protected:
  KGraphicsEngine* engine_;
};
