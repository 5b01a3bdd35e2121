/*
 * Writes a star field's stars pixel by pixel into the locked frame, clipped to the current
 * viewport, with extents matched to the four stamps.
 */
#include "engine/core/KGViewPort.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/effects/FrameAccess.h"
#include "game/effects/StarField.h"
#include "game/effects/StarStamps.h"

KGError KStarFieldDirectDraw::Init(KGCustomObjectInitData* data) {
  sizeClassCount = kClasses;
  return KStarField::Init(data);
}

// The extents are the stamp's half-open reach around its centre: edge 5 covers -2 up to, but not
// including, 3. Any other class leaves the extents unchanged.
void KStarFieldDirectDraw::SetSizeClass(int sizeClass) {
  if (sizeClass == 0 || sizeClass == 1) {
    SetExtents(-1.0, 2.0);
  } else if (sizeClass == 2) {
    SetExtents(-2.0, 3.0);
  } else if (sizeClass == 3) {
    SetExtents(-3.0, 4.0);
  }
}

// Outside a drawing pass, or without a viewport, there is nowhere to stamp.
void KStarFieldDirectDraw::DrawStar(double x, double y, std::uint32_t color, int sizeClass, std::uint8_t alpha) {
  const KGViewPort* view = GetEngine()->GetCurrentViewPort();
  LockedPixels frame;
  if (view == nullptr || !LockedFrame(GetEngine(), &frame)) return;
  const int left = static_cast<int>(view->screen.left);
  const int top = static_cast<int>(view->screen.top);
  // The viewport's offset only clips here; x and y reach StampStar unshifted, as frame
  // coordinates.
  const StarFrameBuffer target{reinterpret_cast<std::uint32_t*>(frame.pixels), frame.pitch, left, top,
                               left + view->viewWidth, top + view->viewHeight};
  StampStar(target, x, y, color, sizeClass, alpha, maskColor);
}
