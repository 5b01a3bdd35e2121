#include "game/play/SwayingEnemy.h"

#include <algorithm>

namespace {

constexpr float kSwayReach = 40.0f;

}  // namespace

void SwayingEnemy::SetDirection(int sign) {
  if (sign < 0) swayAcceleration_ = -swayAcceleration_;
}

void SwayingEnemy::Sway(SwayAxis axis, float limit, int ms) {
  previousX_ = x_;
  previousY_ = y_;
  swayOffset_ += speed_ * ms;
  if (axis == SwayAxis::kHorizontal) {
    x_ = originX_ + swayOffset_;
  } else {
    y_ = originY_ + swayOffset_;
  }
  speed_ = std::clamp(speed_ + ms * swayAcceleration_, -limit, limit);
  if ((swayOffset_ >= kSwayReach && swayAcceleration_ > 0.0f) ||
      (swayOffset_ <= -kSwayReach && swayAcceleration_ < 0.0f)) {
    swayAcceleration_ = -swayAcceleration_;
  }
  // Moving the primary item places its children too.
  MoveSprite(x_, y_, false);
  UpdateSweptBox();
}
