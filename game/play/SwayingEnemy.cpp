/*
 * Drives the swing by an acceleration that flips at the reach, while the clamped speed carries the
 * enemy a little beyond it. The step runs on a plain Swing value, so a copy from GetSwing can be
 * advanced ahead of the enemy with the same results.
 */
#include "game/play/SwayingEnemy.h"

#include <algorithm>

namespace {

constexpr float kSwayReach = 40.0f;

}  // namespace

void SwayingEnemy::Swing::Advance(float limit, int ms) {
  offset += speed * ms;
  speed = std::clamp(speed + ms * acceleration, -limit, limit);
  // The sign test stops a second flip while the enemy is still coasting outwards.
  if ((offset >= kSwayReach && acceleration > 0.0f) || (offset <= -kSwayReach && acceleration < 0.0f)) {
    acceleration = -acceleration;
  }
}

void SwayingEnemy::SetDirection(int sign) {
  if (sign < 0) swayAcceleration_ = -swayAcceleration_;
}

void SwayingEnemy::Sway(int ms) {
  previousX_ = x_;
  previousY_ = y_;
  Swing swing = GetSwing();
  swing.Advance(limit_, ms);
  swayOffset_ = swing.offset;
  speed_ = swing.speed;
  swayAcceleration_ = swing.acceleration;
  if (axis_ == SwayAxis::kHorizontal) {
    x_ = originX_ + swayOffset_;
  } else {
    y_ = originY_ + swayOffset_;
  }
  // Moving the primary item places its children too.
  MoveSprite(x_, y_, false);
  UpdateSweptBox();
}
