/*
 * Finds the DirectDraw engine behind the general engine pointer and reduces the surface
 * descriptions it returns to a pixel pointer and a pitch. Another back end, a null surface, a null
 * description or one without memory ends in false or null.
 */
#include "game/effects/FrameAccess.h"

#include "engine/directdraw/KGraphicsEngineDirectDraw.h"

namespace {

KGraphicsEngineDirectDraw* DirectDrawEngineOf(KGraphicsEngine* engine) {
  return dynamic_cast<KGraphicsEngineDirectDraw*>(engine);
}

bool FromDescription(const DDSURFACEDESC2* description, LockedPixels* pixels) {
  // On failure the caller's LockedPixels keeps its earlier values, so the result must be tested
  // before they are used.
  if (description == nullptr || description->lpSurface == nullptr) return false;
  pixels->pixels = static_cast<std::uint8_t*>(description->lpSurface);
  pixels->pitch = static_cast<int>(description->lPitch);
  return true;
}

}  // namespace

bool LockedFrame(KGraphicsEngine* engine, LockedPixels* frame) {
  KGraphicsEngineDirectDraw* directDraw = DirectDrawEngineOf(engine);
  return directDraw != nullptr && FromDescription(directDraw->GetFrameBuffer(), frame);
}

bool LockedSurface(KGraphicsEngine* engine, KGDirectDrawSurface* surface, LockedPixels* pixels) {
  KGraphicsEngineDirectDraw* directDraw = DirectDrawEngineOf(engine);
  return directDraw != nullptr && surface != nullptr && FromDescription(directDraw->LockOtherSurface(surface), pixels);
}

KGDirectDrawSurface* UserSurface(KGraphicsEngine* engine, int surfaceId) {
  KGraphicsEngineDirectDraw* directDraw = DirectDrawEngineOf(engine);
  return directDraw != nullptr ? directDraw->GetUserSurface(surfaceId) : nullptr;
}
