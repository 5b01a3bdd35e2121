// Overlays of the DirectDraw engine.
#include "engine/directdraw/KGOverlayDirectDraw.h"

#include <new>

#include "engine/core/KGViewPort.h"
#include "engine/directdraw/KGBufferBlit.h"
#include "engine/directdraw/KGraphicsEngineDirectDraw.h"

KGOverlay* KGraphicsEngineDirectDraw::NewOverlay(int id) { return new (std::nothrow) KGOverlayDirectDraw(this, id); }

KGOverlayDirectDraw::KGOverlayDirectDraw(KGraphicsEngine* engine, int id) : KGOverlay(engine, id) {}

// The downcast is unchecked: NewOverlay makes these overlays and passes the DirectDraw engine
// itself.
KGraphicsEngineDirectDraw* KGOverlayDirectDraw::DDEngine() const {
  return static_cast<KGraphicsEngineDirectDraw*>(GetEngine());
}

KGError KGOverlayDirectDraw::Load(std::uint32_t viewPortId, std::uint32_t levelId, std::uint32_t layerId,
                                  int surfaceId, int newSourceX, int newSourceY, int sourceWidth, int sourceHeight,
                                  int z, bool drawOnTop) {
  KGError error = KGOverlay::Load(viewPortId, levelId, layerId, surfaceId, newSourceX, newSourceY, sourceWidth,
                                  sourceHeight, z, drawOnTop);
  if (error.IsError()) return error;
  source = DDEngine()->GetUserSurface(surfaceId);
  sourceId = surfaceId;
  sourceX = newSourceX;
  sourceY = newSourceY;
  if (source == nullptr) return KGError("Couldn't Find Overlay Source Surface");
  // The rectangle may end exactly at the surface's edge: x 96 with width 32 fits a surface 128
  // wide, x 97 does not.
  if (sourceX < 0 || sourceX + sourceWidth > source->width || sourceY < 0 || sourceY + sourceHeight > source->height ||
      sourceWidth < 1 || sourceHeight < 1)
    return KGError("Overlay Source Coordinates Are Invalid");
  return KGError();
}

bool KGOverlayDirectDraw::SourceListed() const {
  // The pointer is compared with what the id finds now before it is dereferenced, as a removed
  // surface may leave it dangling. The size is tested again because a replacement could sit at the
  // same address with other dimensions.
  return source != nullptr && DDEngine()->GetUserSurface(sourceId) == source &&
         sourceX + GetWidth() <= source->width && sourceY + GetHeight() <= source->height;
}

// Outside any viewport the overlay is clipped by the frame buffer alone.
bool KGOverlayDirectDraw::Draw() {
  if (!KGOverlay::Draw()) return false;
  const KGOverlayState state = CurState;
  if (!SourceListed()) return false;
  KGraphicsEngineDirectDraw* ddEngine = DDEngine();
  const DDSURFACEDESC2* picture = ddEngine->LockOtherSurface(source);
  if (picture == nullptr) return false;
  const DDSURFACEDESC2* frame = ddEngine->GetFrameBuffer();
  if (frame == nullptr) return false;
  const KGViewPort* viewPort = ddEngine->GetCurrentViewPort();
  KGBufferBlitSource rectangle;
  rectangle.pixels = picture->lpSurface;
  rectangle.pitch = picture->lPitch;
  rectangle.x = sourceX;
  rectangle.y = sourceY;
  rectangle.width = GetWidth();
  rectangle.height = GetHeight();
  rectangle.colourKey = true;
  // The blitter takes the opposite of alpha: alpha 255 gives translucency 0, alpha 200 gives 55.
  rectangle.translucency = 255u - state.alpha;
  rectangle.perPixelAlpha = source->perPixelAlpha;
  rectangle.fillColour = state.color;
  // With no current viewport an all-zero rectangle is passed, which stands for no viewport clip
  // and not for a one-pixel area.
  const RECT clip = viewPort != nullptr ? viewPort->screen : RECT{0, 0, 0, 0};
  BlitIntoBuffer(*frame, TruncateToPixel(state.x), TruncateToPixel(state.y), clip, rectangle);
  return true;
}
