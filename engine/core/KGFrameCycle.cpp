// The frame cycle the caller drives: the clock, the update and
// interpolation steps, the engine's part of drawing, and the camera calls.
#include "engine/core/KGLevel.h"
#include "engine/core/KGOverlay.h"
#include "engine/core/KGSpriteInstances.h"
#include "engine/core/KGTextArea.h"
#include "engine/core/KGViewPort.h"
#include "engine/core/KGraphicsEngine.h"

// Runs the engine's clock and passes each frame step on to the objects. SetTime shifts the old
// time into previousTime, stores the difference and updates sprite instances, text areas and
// overlays; UpdateFrame and Interpolate walk the viewports and reach each level through its
// viewport, skipping viewports without one. Interpolate works from the times SetTime left, so
// SetTime comes first. The camera calls look a viewport up by id and do nothing when it is not
// found.
void KGraphicsEngine::SetTime(std::uint32_t time) {
  if (!initialized) return;
  previousTime = currentTime;
  currentTime = time;
  timeDelta = time - previousTime;
  if (spriteInstances != nullptr) spriteInstances->Update();
  for (KGBaseObject* o = textAreas->GetFirst(); o != nullptr; o = textAreas->GetNext()) {
    static_cast<KGTextArea*>(o)->Update();
  }
  for (KGBaseObject* o = overlays->GetFirst(); o != nullptr; o = overlays->GetNext()) {
    static_cast<KGOverlay*>(o)->Update();
  }
}

void KGraphicsEngine::UpdateFrame() {
  if (!initialized) return;
  // A level shown in two viewports is updated twice, once for each.
  for (int i = 0; i < viewPorts->NumItems(); ++i) {
    KGViewPort* viewPort = viewPorts->Get(i);
    if (viewPort->GetLevel() != nullptr) viewPort->GetLevel()->Update(viewPort);
  }
}

// The delta is taken as signed, so a clock that wrapped still interpolates
// forwards; the interpolated time itself is not wrapped.
void KGraphicsEngine::Interpolate(float fraction) {
  interpolationAmount = fraction;
  // With times 1000 and 1040 and a fraction of 0.25, the difference is 10 and the interpolated
  // time 1010.
  interpolatedTimeDif = fraction * static_cast<double>(static_cast<std::int32_t>(timeDelta));
  interpolatedTime = static_cast<double>(previousTime) + interpolatedTimeDif;
  for (int i = 0; i < viewPorts->NumItems(); ++i) {
    KGViewPort* viewPort = viewPorts->Get(i);
    if (viewPort->GetLevel() != nullptr) viewPort->GetLevel()->Interpolate(viewPort);
  }
}

KGError KGraphicsEngine::DrawFrame() {
  if (!initialized) return KGError("Engine Not Initialized");
  sprites->Updated();
  DrawObjects(false);
  return KGError();
}

bool KGraphicsEngine::ScrollLevel(int viewPortId, double dx, double dy) {
  KGViewPort* viewPort = GetViewPort(viewPortId);
  // Scrolling also needs a level in the viewport, a condition SetCameraPos does not check here.
  if (viewPort == nullptr || viewPort->GetLevel() == nullptr) return false;
  return viewPort->Scroll(dx, dy);
}

bool KGraphicsEngine::SetCameraPos(int viewPortId, double x, double y) {
  KGViewPort* viewPort = GetViewPort(viewPortId);
  return viewPort != nullptr && viewPort->SetCameraPos(x, y);
}

void KGraphicsEngine::ChangeViewPortZoomLevel(int viewPortId, double delta) {
  if (KGViewPort* viewPort = GetViewPort(viewPortId)) viewPort->ChangeZoom(delta);
}

void KGraphicsEngine::SetViewPortZoomLevel(int viewPortId, double zoom) {
  if (KGViewPort* viewPort = GetViewPort(viewPortId)) viewPort->SetZoom(zoom);
}
