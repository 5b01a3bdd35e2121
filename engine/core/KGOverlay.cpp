// Overlay state interpolation and the binding step of overlay creation.
#include "engine/core/KGOverlay.h"

#include "engine/core/KGraphicsEngine.h"

// Blends an overlay's last logic-step state with its present one and leaves the result in
// CurState, a single object shared by all overlays, so it holds one overlay only until the next
// Draw. Update takes the snapshot, and Draw takes it instead when none is valid. Load stores the
// order and size before it binds.
KGOverlayState KGOverlay::CurState;

void KGOverlayState::InterpolateState(KGStateBase* previous, KGStateBase* current, float amount) {
  const auto& from = *static_cast<KGOverlayState*>(previous);
  const auto& to = *static_cast<KGOverlayState*>(current);
  x = from.x + (to.x - from.x) * amount;
  y = from.y + (to.y - from.y) * amount;
  if (from.color != 0 && to.color != 0) {
    // The blend weight runs from 0 to 255, so an amount of 0.5 becomes 127.
    color = ColorBlend(from.color, to.color, static_cast<std::uint32_t>(amount * 255.0f));
  } else {
    color = amount > 0.5f ? to.color : from.color;
  }
  alpha = static_cast<std::uint8_t>(from.alpha + (to.alpha - from.alpha) * amount);
}

KGOverlay::KGOverlay(KGraphicsEngine* engine, int id) : KGBaseObject(engine, KGObjectOverlay, id) {
  previous_.alpha = 0;
}

KGError KGOverlay::Load(std::uint32_t viewPortId, std::uint32_t levelId, std::uint32_t layerId, int, int, int,
                        int sourceWidth, int sourceHeight, int z, bool drawOnTop) {
  SetZOrder(z);
  width_ = sourceWidth;
  height_ = sourceHeight;
  KGError error = BindToEngine(viewPortId, levelId, layerId);
  if (!error.IsError()) SetDrawOnTop(drawOnTop);
  return error;
}

bool KGOverlay::Draw() {
  // Without a valid snapshot the current state serves as both ends, so the overlay does not slide
  // in from an old place.
  if (!previousValid_ && GetVisibility()) {
    previous_ = *this;
    previousValid_ = true;
  }
  CurState.InterpolateState(&previous_, this, GetEngine()->GetInterpolationAmount());
  return CurState.alpha != 0;
}

void KGOverlay::Update() {
  previousValid_ = GetVisibility();
  if (previousValid_) previous_ = *this;
}
