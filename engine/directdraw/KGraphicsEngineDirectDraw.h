// The software back end of the engine: the engine slots over the DirectDraw
// device owner, which it starts and stops with the engine and rebuilds for a
// change of screen mode; gamma ramps go to the display at once, and the frame
// timing is written to "PerformanceLog.txt" when the engine goes.
#pragma once

#include <cstdint>

#include "engine/core/KGraphicsEngine.h"
#include "engine/directdraw/KGDirectDrawInit.h"
#include "engine/directdraw/KGBoundObjectBaseDirectDraw.h"
#include "engine/directdraw/KGDirectDrawObjects.h"
#include "engine/directdraw/KGLockedSurfaceTable.h"

class KGraphicsEngineDirectDraw : public KGraphicsEngine, public KGBoundObjectBaseDirectDraw {
 public:
  explicit KGraphicsEngineDirectDraw(KGDirectDrawInit init);
  ~KGraphicsEngineDirectDraw() override;

  KGError Initialize(KGraphicsEngineInit* init) override;
  KGError Kill() override;
  KGError ChangeFullScreenMode(bool fullScreen) override;
  KGError LoadGammaRamp(const char* path) override;
  KGError CreateGammaRamp(const double* gamma, const int* brightness, const int* contrast) override;
  KGError CreateGammaFade(float amount, KTVector<KGGammaExclude>* exclusions) override;
  void SetClientArea(RECT area) override;
  RECT GetClientArea() override;
  KGError DrawFrame() override;
  // Refused in this mode; the file at the path is left as it was.
  KGError ScreenCapture(const char* path) override;
  KGError CreateUserSurface(int surfaceId, int width, int height) override;
  KGError RemoveUserSurface(int surfaceId) override;
  // The picture is converted into the user surface at (x, y); a new surface
  // takes the picture's size.
  KGError LoadBitmapToSurface(const char* path, int surfaceId, int x, int y, std::uint32_t transparent) override;
  // The sheet's top-left pixel is its transparent colour.
  KGError LoadSpriteSurface(const char* path, int surfaceId) override;
  bool NewSprite(int spriteId, int surfaceId, int x, int y, int width, int height, int originX,
                 int originY) override;
  // A PNG grid of glyphs into a user surface whose cells are two pixels
  // larger, each glyph inside a one-pixel soft edge.
  virtual KGError LoadFontToSurface(const char* path, int surfaceId, int glyphWidth, int glyphHeight, int columns,
                                    int rows);
  // Null before the engine is initialised and for an unknown id.
  virtual KGDirectDrawSurface* GetUserSurface(int surfaceId);

  KGDirectDrawObjects* GetDirectDrawObjects() const { return device; }
  bool IsCreated() const { return created; }

  // The locked frame buffer while a frame is composed, else null.
  DDSURFACEDESC2* GetFrameBuffer() { return frameBufferLocked ? &frameBuffer : nullptr; }
  // Inside a drawing pass only: the surface locked until the pass ends, or
  // null.
  DDSURFACEDESC2* LockSpriteSurface(KGDirectDrawSurface* record);
  DDSURFACEDESC2* LockOtherSurface(KGDirectDrawSurface* record);
  void UpdateLockedSpriteSurfaces();
  void UpdateLockedOtherSurfaces();
  void UnlockSpriteSurfaces();
  void UnlockOtherSurfaces();

 protected:
  bool ResolutionSupported(int width, int height) override;
  bool ColorDepthSupported(int depth) override;
  KGFont* NewFont() override;
  KGOverlay* NewOverlay(int id) override;
  KGViewPort* NewViewPort(int id) override;

  // Milliseconds of frame construction and of the copy to video memory, and
  // the frames each covers.
  std::uint32_t constructionTotal = 0;
  std::uint32_t videoHardwareTotal = 0;
  std::uint32_t constructionCount = 0;
  std::uint32_t videoHardwareCount = 0;

 private:
  friend class KGDirectDrawObjects;
  KGError HandRampsToDevice(KGError baseResult);
  void WritePerformanceLog() const;
  // The frame's early end: nothing of it stays locked.
  KGError ReleaseFrame(KGError result);
  KGError RestoreLostSurfaces();
  KGError FollowClientArea(RECT* client, int* width, int* height);
  KGError ClearFrameBuffer(int width, int height);
  KGError DrawViewPorts();
  KGError CopyFrameToVideoMemory();
  KGError Present(const RECT& client, int width, int height);
  void UnlockFrameBuffer();
  // Fonts keep their pictures locked from their first character of a frame
  // until it ends.
  void UnlockFonts();

  KGDirectDrawObjects* device = nullptr;
  DDBLTFX presentationEffects{};
  DDSURFACEDESC2 frameBuffer{};
  bool frameBufferLocked = false;
  KGLockedSurfaceTable spriteLocks;
  KGLockedSurfaceTable otherLocks;
};
