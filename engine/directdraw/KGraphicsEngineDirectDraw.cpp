// The DirectDraw engine's construction, start-up, shutdown, screen-mode
// change, gamma ramps, client area and performance log.
#include "engine/directdraw/KGraphicsEngineDirectDraw.h"

#include <cstdio>
#include <new>

#include "engine/core/BackEndWindowQueries.h"
#include "engine/directdraw/KGLevelDirectDraw.h"
#include "engine/directdraw/KGSpriteInstanceDirectDraw.h"
#include "engine/directdraw/KGTileSetDirectDraw.h"
#include "engine/directdraw/KGViewPortDirectDraw.h"
#include "platform/file_system.h"

namespace {

constexpr const char* kScreenCaptureRefusal =
    "The Game Engine does not currently support screen captures while in 2D mode.";

// An engine that never finished a frame has no average: it reads 0.
double AverageMilliseconds(std::uint32_t total, std::uint32_t count) {
  return count == 0 ? 0.0 : static_cast<double>(total) / static_cast<double>(count);
}

}  // namespace

KGraphicsEngineDirectDraw::KGraphicsEngineDirectDraw(KGDirectDrawInit init)
    : KGBoundObjectBase(this), KGBoundObjectBaseDirectDraw(this),
      device(new (std::nothrow) KGDirectDrawObjects(this, init)) {
  // DirectDraw identifies the structure by its dwSize, so it must be set before a blit is given
  // these effects.
  presentationEffects.dwSize = sizeof presentationEffects;
  tileSets = new (std::nothrow) KGTileSetsDirectDraw(this);
  levels = new (std::nothrow) KGLevelsDirectDraw(this);
  spriteInstances = new (std::nothrow) KGSpriteInstancesDirectDraw(this);
  // The nothrow allocations report failure only as null pointers, so they are gathered here with
  // the base's own flag and the device's state; callers have to ask IsCreated, as the constructor
  // itself cannot report an error.
  created = created && device != nullptr && device->CreatedSuccessfully() && tileSets != nullptr && levels != nullptr &&
            spriteInstances != nullptr;
}

KGraphicsEngineDirectDraw::~KGraphicsEngineDirectDraw() {
  // The lock tables are freed and the engine is stopped while the device still exists; it is
  // deleted last. The log needs only the frame counters, so it can be written after Kill.
  spriteLocks.Free();
  otherLocks.Free();
  Kill();
  WritePerformanceLog();
  delete device;
  device = nullptr;
}

bool KGraphicsEngineDirectDraw::ResolutionSupported(int, int) { return true; }

bool KGraphicsEngineDirectDraw::ColorDepthSupported(int depth) { return BackEndColorDepthSupported(depth); }

KGViewPort* KGraphicsEngineDirectDraw::NewViewPort(int id) { return new (std::nothrow) KGViewPortDirectDraw(this, id); }

// The settings stay copied when the device fails, so that a later start can
// be tried.
KGError KGraphicsEngineDirectDraw::Initialize(KGraphicsEngineInit* init) {
  KGError error = KGraphicsEngine::Initialize(init);
  if (error.IsError()) return error;
  // The flag reads false while the device starts and turns true only if that succeeds, whatever
  // the base call left in it.
  initialized = false;
  error = device->Initialize();
  initialized = !error.IsError();
  return error;
}

KGError KGraphicsEngineDirectDraw::Kill() {
  KGraphicsEngine::Kill();
  // The destructor also comes through here after a failed construction, when the device may never
  // have been allocated.
  if (device != nullptr) device->Kill(false);
  return KGError();
}

KGError KGraphicsEngineDirectDraw::ChangeFullScreenMode(bool newFullScreen) {
  // Remembered before the base call, which may already change the flag: if the device then cannot
  // switch, the old value is put back and the device's error returned. A refusal by the base
  // returns before the device is touched.
  const bool previous = fullScreen;
  KGError error = KGraphicsEngine::ChangeFullScreenMode(newFullScreen);
  if (error.IsError()) return error;
  error = device->ChangeScreenMode();
  if (error.IsError()) {
    fullScreen = previous;
    return error;
  }
  initialized = true;
  return KGError();
}

// Second half of the three gamma calls below: the base has already built the ramps in gammaRamps,
// or failed, in which case its error passes straight through. The ramps are freed only after the
// device has been given them, and are freed even when it reports an error, so each call has to
// build them anew.
KGError KGraphicsEngineDirectDraw::HandRampsToDevice(KGError baseResult) {
  if (baseResult.IsError()) return baseResult;
  KGError result = device->ChangeGammaRamp(gammaRamps);
  FreeGammaRamp();
  return result;
}

KGError KGraphicsEngineDirectDraw::LoadGammaRamp(const char* path) {
  return HandRampsToDevice(KGraphicsEngine::LoadGammaRamp(path));
}

KGError KGraphicsEngineDirectDraw::CreateGammaRamp(const double* gamma, const int* brightness, const int* contrast) {
  return HandRampsToDevice(KGraphicsEngine::CreateGammaRamp(gamma, brightness, contrast));
}

KGError KGraphicsEngineDirectDraw::CreateGammaFade(float amount, KTVector<KGGammaExclude>* exclusions) {
  return HandRampsToDevice(KGraphicsEngine::CreateGammaFade(amount, exclusions));
}

// The rectangle is kept as insets against the device's present client area rather than as given.
// GetClientArea applies those insets to the device's current screen area, so its answer follows a
// window that has since moved.
void KGraphicsEngineDirectDraw::SetClientArea(RECT area) { StoreClientAreaInsets(area, device->GetClientArea()); }

RECT KGraphicsEngineDirectDraw::GetClientArea() { return ShrinkByClientAreaInsets(device->GetClientScreenArea()); }

KGError KGraphicsEngineDirectDraw::ScreenCapture(const char*) { return KGError(kScreenCaptureRefusal); }

void KGraphicsEngineDirectDraw::WritePerformanceLog() const {
  // Opening with "w" replaces the log of an earlier run. A file that cannot be opened is skipped
  // silently, since the destructor has nobody to report to. A total of 500 ms over 40 frames is
  // written as 12.50.
  std::FILE* log = platform::OpenFile("PerformanceLog.txt", "wt");
  if (log == nullptr) return;
  std::fprintf(log, "Frame Construction: %.2f avg ms\n", AverageMilliseconds(constructionTotal, constructionCount));
  std::fprintf(log, "Video Hardware: %.2f avg ms\n", AverageMilliseconds(videoHardwareTotal, videoHardwareCount));
  std::fclose(log);
}

// Sprite surfaces and other surfaces have separate lock tables, so releasing one group leaves the
// locks of the other in place.
DDSURFACEDESC2* KGraphicsEngineDirectDraw::LockSpriteSurface(KGDirectDrawSurface* record) {
  return spriteLocks.Lock(device, record);
}

DDSURFACEDESC2* KGraphicsEngineDirectDraw::LockOtherSurface(KGDirectDrawSurface* record) {
  return otherLocks.Lock(device, record);
}

void KGraphicsEngineDirectDraw::UpdateLockedSpriteSurfaces() { spriteLocks.Snapshot(device->GetSpriteSurfaces()); }

void KGraphicsEngineDirectDraw::UpdateLockedOtherSurfaces() { otherLocks.Snapshot(device->GetOtherSurfaces()); }

void KGraphicsEngineDirectDraw::UnlockSpriteSurfaces() { spriteLocks.Release(device); }

void KGraphicsEngineDirectDraw::UnlockOtherSurfaces() { otherLocks.Release(device); }
