// The enemies that hover about their origin, swinging 40 pixels either way:
// the gunner up and down, the dropper side to side.
#pragma once

#include "game/play/Enemy.h"

class SwayingEnemy : public Enemy {
 public:
  SwayingEnemy(int objectId, int levelId, float acceleration)
      : Enemy(objectId, levelId, -1), levelId_(levelId), swayAcceleration_(acceleration) {}

  // A negative sign starts the sway the other way; any other sign keeps it.
  void SetDirection(int sign);

 protected:
  enum class SwayAxis { kHorizontal, kVertical };

  // One step of the swing, then the sprite's items follow.
  void Sway(SwayAxis axis, float limit, int ms);

  // The level the enemy's projectiles are made on.
  int levelId_;

 private:
  float swayOffset_ = 0.0f;
  float swayAcceleration_;
};
