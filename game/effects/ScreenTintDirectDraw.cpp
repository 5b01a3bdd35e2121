// The screen tint of the DirectDraw back end.
#include "engine/core/KGViewPort.h"
#include "engine/directdraw/KGBufferBlit.h"
#include "engine/directdraw/KGraphicsEngineDirectDraw.h"
#include "game/effects/ScreenTint.h"

// The blend stays inside the frame buffer, should the viewport reach past
// it (buffers a resolution change did not rebuild).
bool KScreenTintDirectDraw::Draw() {
  const KGViewPort* viewPort = GetEngine()->GetCurrentViewPort();
  DDSURFACEDESC2* frame = static_cast<KGraphicsEngineDirectDraw*>(GetEngine())->GetFrameBuffer();
  if (viewPort == nullptr || frame == nullptr) return false;
  RECT area = viewPort->screen;
  if (!IntersectInclusive(&area, BufferArea(*frame))) return false;
  const TintArea tinted{area.left, area.top, area.right - area.left + 1, area.bottom - area.top + 1};
  return BlendTintIntoFrame(static_cast<std::uint8_t*>(frame->lpSurface), frame->lPitch, tinted, color, alpha);
}
