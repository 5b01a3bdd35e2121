// The isometric view transform of Direct3D viewports.
#include "engine/direct3d/KGViewPortDirect3D.h"

#include "engine/direct3d/KGraphicsEngineDirect3D.h"

namespace {
// Builds the turned and tilted view matrix for a viewport and swaps it into the Direct3D device
// around isometric drawing. StartIsometricView saves the device's current view before setting the
// new one, and EndIsometricView puts it back; both do nothing without a device.
float Radians(double degrees) { return static_cast<float>(degrees / 180.0 * 3.141592653589793); }
}  // namespace

KGViewPortDirect3D::KGViewPortDirect3D(KGraphicsEngine* engine, int id)
    : KGBoundObjectBase(engine), KGViewPort(engine, id), KGBoundObjectBaseDirect3D(engine),
      d3dOwner_(static_cast<KGraphicsEngineDirect3D*>(engine)) {}

IDirect3DDevice9* KGViewPortDirect3D::Device() const {
  KGDirect3DObjects* objects = d3dOwner_->GetD3DObjects();
  return objects != nullptr ? objects->GetDevice() : nullptr;
}

void KGViewPortDirect3D::ViewPortChanged() {
  if (viewWidth == lastWidth_ && viewHeight == lastHeight_) return;
  lastWidth_ = viewWidth;
  lastHeight_ = viewHeight;
}

D3DXMATRIX KGViewPortDirect3D::IsometricViewMatrix() const {
  D3DXMATRIX turnZ, tiltX, centre, view;
  D3DXMatrixRotationZ(&turnZ, Radians(turn));
  // A tilt of 90 degrees gives no rotation here, so the view is seen straight on.
  D3DXMatrixRotationX(&tiltX, Radians(90.0 - tilt));
  // For an 800x600 viewport the centre is (399.5, 299.5).
  D3DXMatrixTranslation(&centre, static_cast<float>(viewWidth * 0.5 - 0.5), static_cast<float>(viewHeight * 0.5 - 0.5),
                        0.0f);
  // Direct3D multiplies row vectors from the left, so the leftmost matrix acts first; another
  // order would turn the centre offset too.
  D3DXMatrixMultiply(&view, &turnZ, &tiltX);
  D3DXMatrixMultiply(&view, &view, &centre);
  return view;
}

void KGViewPortDirect3D::StartIsometricView() {
  IDirect3DDevice9* device = Device();
  if (device == nullptr) return;
  // There is one saved matrix, so the calls cannot be nested: a second start would overwrite the
  // view to be restored.
  device->GetTransform(D3DTS_VIEW, &savedView_);
  const D3DXMATRIX view = IsometricViewMatrix();
  device->SetTransform(D3DTS_VIEW, &view);
}

void KGViewPortDirect3D::EndIsometricView() {
  IDirect3DDevice9* device = Device();
  if (device != nullptr) device->SetTransform(D3DTS_VIEW, &savedView_);
}
