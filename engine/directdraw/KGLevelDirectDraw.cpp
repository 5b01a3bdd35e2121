// DirectDraw levels: their layers built from the document or added to it,
// and the level collection.
#include "engine/directdraw/KGLevelDirectDraw.h"

#include <new>

#include "engine/directdraw/KGLayerDirectDraw.h"

// KGBoundObjectBase is named here because it is a virtual base: C++ has the most derived class
// construct it, and the arguments its parents would pass are ignored.
KGLevelDirectDraw::KGLevelDirectDraw(KGraphicsEngine* engine, int id)
    : KGBoundObjectBase(engine), KGLevel(engine, id), KGBoundObjectBaseDirectDraw(engine) {}

KGLayer* KGLevelDirectDraw::CreateLayer() { return new (std::nothrow) KGLayerDirectDraw(GetBoundEngine(), this); }

KGError KGLevelDirectDraw::New(int levelId, int tileSetId, int width, int height, int layerCount) {
  KGError error = KGLevel::New(levelId, tileSetId, width, height, layerCount);
  if (error.IsError()) {
    DeleteDocument();
    return error;
  }
  return BuildLayers(KGErrorCreation, KGErrorEngine);
}

KGError KGLevelDirectDraw::Load(const char* path) {
  KGError error = KGLevel::Load(path);
  if (error.IsError()) {
    DeleteDocument();
    CloseFile();
    return error;
  }
  return BuildLayers(KGErrorCreation, KGErrorEngine);
}

bool KGLevelDirectDraw::InsertLayer(int index, int tileSetId, int width, int height) {
  // The document takes the layer first; if it refuses, no layer object is made, which keeps the
  // two lists matched index for index.
  if (!KGLevel::InsertLayer(index, tileSetId, width, height)) return false;
  return AdoptLayer(index, CreateLayer());
}

bool KGLevelDirectDraw::CopyLayer(int from, int to) {
  if (!KGLevel::CopyLayer(from, to)) return false;
  // The copy gets a fresh layer object at the destination index; the source's layer object is not
  // duplicated.
  return AdoptLayer(to, CreateLayer());
}

KGError KGLevelsDirectDraw::New(int levelId, int tileSetId, int width, int height, int layerCount, int id) {
  auto* level = new (std::nothrow) KGLevelDirectDraw(engine_, id);
  if (level == nullptr) return KGError(KGErrorCreation, "Level Class Creation Failure");
  // The level's New runs while the arguments are evaluated, so Adopt gets the level together with
  // its finished result, error or not.
  return Adopt(level, level->New(levelId, tileSetId, width, height, layerCount));
}

KGError KGLevelsDirectDraw::Load(const char* path, int id) {
  auto* level = new (std::nothrow) KGLevelDirectDraw(engine_, id);
  if (level == nullptr) return KGError(KGErrorCreation, "Level Class Creation Failure");
  return Adopt(level, level->Load(path));
}
