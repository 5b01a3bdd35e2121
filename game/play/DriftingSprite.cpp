/*
 * Moves decoration sprites in one of two ways, fixed at construction. A drifting one adds a step
 * to its position, turns back on its sway axis and wraps on its drift axis; SetDrift gives it its
 * speed and band, using the half size measured in the constructor. A thrown one is placed afresh
 * from its origin and age_, so the origin must be the point it is thrown from.
 */
#include "game/play/DriftingSprite.h"

#include <cmath>
#include <numbers>

#include "engine/core/KGLevel.h"
#include "engine/core/KGSpriteInstances.h"
#include "engine/core/KGSprites.h"
#include "game/play/GameRandom.h"

namespace {

float Forward(int direction) { return direction > 0 ? 0.016f : -0.016f; }

}  // namespace

DriftingSprite::DriftingSprite(int objectTemplateId, int levelId, int layer, int mode, bool alongX, int direction)
    : AmbientActor(objectTemplateId, levelId, layer),
      swaySpeed_(Forward(direction)),
      lowerBound_(Forward(direction)),
      upperBound_(Forward(direction)),
      mode_(mode),
      alongX_(alongX) {
  if (mode_ == kDrifting) MeasureLayerAndSprite();
  if (mode_ == kThrown) AimThrow(direction);
  if (spriteInstance_ != nullptr) spriteInstance_->SetDrawOnTop(false);
}

void DriftingSprite::MeasureLayerAndSprite() {
  KGLayer* layer = GetLayer();
  if (layer != nullptr) wrapLength_ = static_cast<float>(alongX_ ? layer->GetPixelWidth() : layer->GetPixelHeight());
  const KGSprite* sprite = ItemSprite();
  if (sprite != nullptr) halfSize_ = static_cast<float>(alongX_ ? sprite->GetWidth() : sprite->GetHeight()) / 2.0f;
}

// Up and forward, a little spread in angle and speed.
void DriftingSprite::AimThrow(int direction) {
  // Angles run from 20 to just under 40 degrees forward and from 130 to just under 150 backward,
  // speeds from 0.096 to just under 0.128 pixels per millisecond.
  const double degrees = (GameRand() % 2000) / 100.0 + (direction > 0 ? 20.0 : 130.0);
  const double speed = (GameRand() % 320) / 10000.0 + 0.096;
  const double radians = degrees * std::numbers::pi / 180.0;
  driftSpeed_ = static_cast<float>(std::cos(radians) * speed);
  swaySpeed_ = static_cast<float>(std::sin(radians) * speed);
}

void DriftingSprite::SetDrift(float speed, float low, float high) {
  driftSpeed_ = speed;
  // The band is narrowed by half the sprite, so its edge and not its centre turns at the limit:
  // 100 to 200 with a half size of 8 gives 108 to 192.
  lowerBound_ = low + halfSize_;
  upperBound_ = high - halfSize_;
}

bool DriftingSprite::Update(int ms) {
  RememberPosition();
  if (mode_ == kThrown) return UpdateThrown(ms);
  UpdateDrifting(ms);
  return true;
}

bool DriftingSprite::UpdateThrown(int ms) {
  const auto t = static_cast<float>(age_);
  x_ = originX_ + 0.75f * driftSpeed_ * t;
  // The squared term wins in time: with swaySpeed_ at 0.05, y is back at the origin after 500 ms
  // and 50 pixels above it after 1000.
  y_ = originY_ + swaySpeed_ * t - 0.0001f * t * t;
  KGLayer* layer = GetLayer();
  if (layer == nullptr) return false;
  const double screenY = layer->ViewportizeY(static_cast<double>(y_), 1.0);
  // A margin of 25 pixels round the 640 by 480 screen; x is compared directly, while y first goes
  // through the layer's view.
  if (x_ < -25.0f || x_ > 665.0f || screenY < -25.0 || screenY >= 505.0) return false;
  MoveSprite(x_, y_, false);
  age_ += ms;
  return true;
}

void DriftingSprite::UpdateDrifting(int ms) {
  float* drift = alongX_ ? &x_ : &y_;
  float* sway = alongX_ ? &y_ : &x_;
  *sway += ms * swaySpeed_;
  *drift += ms * driftSpeed_;
  Bounce(sway);
  Wrap(drift);
  MoveSprite(x_, y_, false);
  age_ += ms;
}

void DriftingSprite::Bounce(float* coordinate) {
  // Testing the direction too keeps a sprite already on its way back from being turned again at
  // the edge.
  if (*coordinate <= lowerBound_ && swaySpeed_ < 0.0f) {
    *coordinate = lowerBound_;
    swaySpeed_ = -swaySpeed_;
  } else if (*coordinate >= upperBound_ && swaySpeed_ > 0.0f) {
    *coordinate = upperBound_;
    swaySpeed_ = -swaySpeed_;
  }
}

void DriftingSprite::Wrap(float* coordinate) const {
  // One layer length is added or taken per step, enough while a step is shorter than the layer.
  if (*coordinate < 0.0f) {
    *coordinate += wrapLength_;
  } else if (*coordinate >= wrapLength_) {
    *coordinate -= wrapLength_;
  }
}
