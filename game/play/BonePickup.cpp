#include "game/play/BonePickup.h"

#include <cmath>

BonePickup::BonePickup(int levelId) : Actor(kObjectTemplate, levelId, -1) {
  SetCollisionBox(-16.0, -16.0, 16.0, 16.0);
  fixedContactPoint_ = true;
  RunAnimSequence(0, 0);
}

// A triangle wave squared: 8 px below the origin to 8 px above and back in
// 900 ms, slowest at the bottom.
void BonePickup::Update(int ms) {
  age_ += ms;
  const double f = std::fmod(age_ / 450.0, 2.0);
  const double g = 1.0 - std::fabs(1.0 - f);
  MoveSprite(x_, static_cast<float>(originY_ + 8.0 - 16.0 * g * g), false);
}
