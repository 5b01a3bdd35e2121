// The Direct3D side of every owner of drawable objects: takes the device for
// a draw pass and resets the texture stages when the kind of object drawn
// changes, so that each kind starts from clamped, untransformed stages.
#pragma once

#include "engine/core/KGBoundObjects.h"
#include "platform/direct3d9/direct3d9.h"

class KGDirect3DObjects;
class KGraphicsEngine;

class KGBoundObjectBaseDirect3D : public virtual KGBoundObjectBase {
 public:
  explicit KGBoundObjectBaseDirect3D(KGraphicsEngine* engine);
  ~KGBoundObjectBaseDirect3D() override = default;

  KGError DrawObjects(bool onTop) override;
  KGError DrawObject(KGBaseObject* object) override;
  // Holds until the next DrawObjects of this owner.
  void DisableDeviceStateReset() { resetDeviceStates = false; }

 protected:
  void ResetTextureStages();

  KGraphicsEngine* d3dEngine;
  KGDirect3DObjects* d3dObjects = nullptr;
  IDirect3DDevice9* d3dDevice = nullptr;
  bool resetDeviceStates = true;
};
