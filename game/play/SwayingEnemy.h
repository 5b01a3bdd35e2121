// The enemies that hover about their origin, swinging 40 pixels either way:
// the gunner up and down, the dropper side to side.
#pragma once

#include "game/play/Enemy.h"

class SwayingEnemy : public Enemy {
 public:
  enum class SwayAxis { kHorizontal, kVertical };

  // The swing's state: every later step follows from it alone.
  struct Swing {
    float offset = 0.0f;
    float speed = 0.0f;
    float acceleration = 0.0f;

    // One step of `ms`, the speed held within ±`limit` px/ms.
    void Advance(float limit, int ms);
  };

  SwayingEnemy(int objectId, int levelId, float acceleration, SwayAxis axis, float limit)
      : Enemy(objectId, levelId, -1), levelId_(levelId), axis_(axis), limit_(limit), swayAcceleration_(acceleration) {}

  // A negative sign starts the sway the other way; any other sign keeps it.
  void SetDirection(int sign);

  // State the flap-bot reads to foresee the swing.
  Swing GetSwing() const { return {swayOffset_, speed_, swayAcceleration_}; }
  SwayAxis GetSwayAxis() const { return axis_; }
  float GetSwayLimit() const { return limit_; }

 protected:
  // One step of the swing, then the sprite's items follow.
  void Sway(int ms);

  // The level the enemy's projectiles are made on.
  int levelId_;

 private:
  SwayAxis axis_;
  float limit_;
  float swayOffset_ = 0.0f;
  float swayAcceleration_;
};
