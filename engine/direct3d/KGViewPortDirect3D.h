// A viewport on Direct3D: the base viewport plus the device's view transform
// for isometric drawing, set around each layer and restored after it.
#pragma once

#include "engine/core/KGViewPort.h"
#include "engine/direct3d/KGBoundObjectBaseDirect3D.h"
#include "platform/direct3d9/d3dx_math.h"

class KGraphicsEngineDirect3D;

class KGViewPortDirect3D : public KGViewPort, public KGBoundObjectBaseDirect3D {
 public:
  KGViewPortDirect3D(KGraphicsEngine* engine, int id);
  ~KGViewPortDirect3D() override { DeleteBoundObjects(); }

  // Turned about z, tilted about x, then moved to the viewport's centre less
  // half a pixel (texel centres on pixel centres).
  D3DXMATRIX IsometricViewMatrix() const;
  int GetLastWidth() const { return lastWidth_; }
  int GetLastHeight() const { return lastHeight_; }

 protected:
  void ViewPortChanged() override;
  void StartIsometricView() override;
  void EndIsometricView() override;

 private:
  IDirect3DDevice9* Device() const;

  KGraphicsEngineDirect3D* d3dOwner_;
  int lastWidth_ = -1;
  int lastHeight_ = -1;
  D3DMATRIX savedView_{};
};
