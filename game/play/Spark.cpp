/*
 * Computes the position from the age instead of summing steps, so the path does not depend on the
 * frame rate.
 */
#include "game/play/Spark.h"

#include <cmath>

bool Spark::Update(int ms) {
  // Resolved on the first update, because heading and speed are set after construction.
  if (velocityX_ == 0.0f && velocityY_ == 0.0f) {
    velocityX_ = speed_ * std::cos(heading_);
    velocityY_ = speed_ * std::sin(heading_);
  }
  RememberPosition();
  const auto t = static_cast<float>(age_);
  x_ = originX_ + t * velocityX_;
  y_ = originY_ + t * velocityY_ + 0.00025f * t * t;
  MoveSprite(x_, y_, false);
  if (age_ > kLife) return false;
  SetItemAlpha(SineFadeAlpha(age_, kLife));
  age_ += ms;
  return true;
}
