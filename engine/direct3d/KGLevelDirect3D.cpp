// Direct3D levels: building their layers from the document, adding layers,
// the level draw around the core's layer walk, and the level collection.
#include "engine/direct3d/KGLevelDirect3D.h"

#include <new>

#include "engine/direct3d/KGraphicsEngineDirect3D.h"

// Puts Direct3D layers and device state around the core level. New and Load let the core fill the
// document and then build the layers; InsertLayer and CopyLayer change the document first and then
// adopt a fresh layer at the same index. The collection creates a level, runs its New or Load, and
// hands level and result to Adopt. The constructor names KGBoundObjectBase itself because a
// virtual base is initialised by the most derived class.
KGLevelDirect3D::KGLevelDirect3D(KGraphicsEngine* engine, int id)
    : KGBoundObjectBase(engine), KGLevel(engine, id), KGBoundObjectBaseDirect3D(engine) {}

// Returns null when memory runs out, so whoever receives the layer has to allow for that.
KGLayer* KGLevelDirect3D::CreateLayer() { return new (std::nothrow) KGLayerDirect3D(GetBoundEngine(), this); }

KGError KGLevelDirect3D::New(int levelId, int tileSetId, int width, int height, int layerCount) {
  KGError error = KGLevel::New(levelId, tileSetId, width, height, layerCount);
  if (error.IsError()) {
    // Drops whatever the failed call left in the document before the error goes back.
    DeleteDocument();
    return error;
  }
  return BuildLayers(KGErrorFormatted, KGErrorFormatted);
}

KGError KGLevelDirect3D::Load(const char* path) {
  KGError error = KGLevel::Load(path);
  if (error.IsError()) {
    DeleteDocument();
    // Unlike New, a failed load also has a file to close.
    CloseFile();
    return error;
  }
  return BuildLayers(KGErrorFormatted, KGErrorFormatted);
}

bool KGLevelDirect3D::InsertLayer(int index, int tileSetId, int width, int height) {
  if (!KGLevel::InsertLayer(index, tileSetId, width, height)) return false;
  // Reached only once the core has made room at the index; a refusal creates no layer.
  return AdoptLayer(index, CreateLayer());
}

bool KGLevelDirect3D::CopyLayer(int from, int to) {
  if (!KGLevel::CopyLayer(from, to)) return false;
  return AdoptLayer(to, CreateLayer());
}

KGError KGLevelDirect3D::Draw(int viewPortId) {
  // Checked before any layer or device state is touched.
  if (ViewPortBound(viewPortId) == -1) return KGError("Not Bound To Target Viewport");
  for (int i = 0; i < GetNumLayers(); ++i) static_cast<KGLayerDirect3D*>(GetLayer(i))->ResetTileTextureStage();
  auto* engine = static_cast<KGraphicsEngineDirect3D*>(GetBoundEngine());
  d3dObjects = engine->GetD3DObjects();
  d3dDevice = d3dObjects != nullptr ? d3dObjects->GetDevice() : nullptr;
  const bool multisample = engine->GetAntiAliasLevelsOnly() && d3dDevice != nullptr;
  if (multisample) d3dDevice->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, TRUE);
  KGError error = KGLevel::Draw(viewPortId);
  // Runs before the error is returned, so a failed draw does not leave multisampling on for what
  // is drawn next.
  if (multisample) d3dDevice->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, FALSE);
  return error;
}

KGError KGLevelsDirect3D::New(int levelId, int tileSetId, int width, int height, int layerCount, int id) {
  auto* level = new (std::nothrow) KGLevelDirect3D(engine_, id);
  if (level == nullptr) return KGError("Level Class Creation Failure");
  // The level's New runs while the arguments are evaluated, so Adopt receives a finished result,
  // good or bad.
  return Adopt(level, level->New(levelId, tileSetId, width, height, layerCount));
}

KGError KGLevelsDirect3D::Load(const char* path, int id) {
  auto* level = new (std::nothrow) KGLevelDirect3D(engine_, id);
  if (level == nullptr) return KGError("Level Class Creation Failure");
  return Adopt(level, level->Load(path));
}
