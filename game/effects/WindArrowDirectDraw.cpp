/*
 * Draws an arrow into a software frame whose pixels are locked for the duration of the call. Init
 * must find the source surface first; Draw then turns layer coordinates into frame coordinates and
 * leaves the composing to DrawWindArrowPixels.
 */
#include <cmath>

#include "engine/core/KGLevel.h"
#include "engine/core/KGViewPort.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/effects/FrameAccess.h"
#include "game/effects/WindArrow.h"
#include "game/effects/WindArrowPixels.h"

namespace {

constexpr int kArrowSourceSurface = 30;

}  // namespace

KGError KWindArrowDirectDraw::Init(KGCustomObjectInitData* data) {
  sourceSurface_ = UserSurface(GetEngine(), kArrowSourceSurface);
  if (sourceSurface_ == nullptr) return KGError("Failed to Locate Wind Arrow Source Surface");
  return KWindArrow::Init(data);
}

bool KWindArrowDirectDraw::Draw() {
  const KRect view = GetLayer()->GetPixelView();
  if (y_ > view.bottom || y_ + kWindArrowHeight < view.top) return false;
  LockedPixels source;
  LockedPixels frame;
  const KGViewPort* viewPort = GetEngine()->GetCurrentViewPort();
  // The source is locked as well as the frame because its work area is written during drawing.
  if (!LockedSurface(GetEngine(), sourceSurface_, &source) || !LockedFrame(GetEngine(), &frame) ||
      viewPort == nullptr) {
    return false;
  }
  const ArrowClip clip{static_cast<int>(viewPort->screen.left), static_cast<int>(viewPort->screen.top),
                       static_cast<int>(viewPort->screen.right), static_cast<int>(viewPort->screen.bottom)};
  // The phase is cut to whole pixels before the modulo, so 130.7 becomes 130 and then 2.
  const ArrowPlacement arrow{x_ - static_cast<int>(view.left), y_ - static_cast<int>(view.top), segments_,
                             headAtLeft_ != 0, alpha_, static_cast<int>(std::trunc(WindPhase)) % 64};
  DrawWindArrowPixels(frame, clip, source, arrow);
  return true;
}
