/*
 * Moves a flyer by counting a distance down from 670 to 0 and computing x and y from it on each
 * step. Setup must run before the first update, because the distance, the exponent and the speeds
 * all start at 0.
 */
#include "game/play/ArcFlyer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/KGSpriteInstances.h"
#include "game/play/GameRandom.h"

namespace {

// Where the curve starts: the flyer enters at x -15.
constexpr float kStartDistance = 670.0f;

}  // namespace

ArcFlyer::ArcFlyer(int objectTemplateId, int levelId, int layer) : AmbientActor(objectTemplateId, levelId, layer) {
  StartWingsAtRandom();
}

// Every flyer beats its wings at its own pace and phase.
void ArcFlyer::StartWingsAtRandom() {
  const float pace = static_cast<float>(GameRand() % 500) / 1000.0f + 0.75f;
  KGSpriteItemInstance* item = GetItemInstance(0);
  KGSpriteAnimInstance* wings = item != nullptr ? item->GetSpriteAnimInstance(0) : nullptr;
  if (wings != nullptr) wings->SetSpeed(pace);
  const int length = wings != nullptr ? wings->GetSequenceLength() : 0;
  // The length check also keeps the remainder from dividing by zero.
  RunAnimSequence(0, length > 0 ? GameRand() % length : 0);
}

void ArcFlyer::Setup(float speed, float shape) {
  speed_ = speed;
  distance_ = kStartDistance;
  minimumSpeed_ = speed * 0.5f;
  exponent_ = shape * 3.363f;
  // Makes each flyer enter at y 328 whatever its shape; a shape of 1 then ends near y 928.
  base_ = 600.0f - std::pow(6.7f, exponent_);
}

bool ArcFlyer::Update(int ms) {
  RememberPosition();
  x_ = 655.0f - distance_;
  y_ = 928.0f - (std::pow(distance_ / 100.0f, exponent_) + base_);
  MoveSprite(x_, y_, false);
  speed_ -= 0.000004f * ms;
  distance_ -= speed_ * ms;
  // The floor of half the start speed keeps the distance shrinking, so the flyer reaches the end
  // and leaves the list.
  speed_ = std::max(speed_, minimumSpeed_);
  return distance_ >= 0.0f;
}
