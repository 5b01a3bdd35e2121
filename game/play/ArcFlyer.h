// A flyer crossing the sky from the left edge to the right along a curve
// whose shape its set-up picks, slowing down as it goes.
#pragma once

#include "game/play/AmbientActor.h"

class ArcFlyer : public AmbientActor {
 public:
  ArcFlyer(int objectTemplateId, int levelId, int layer);
  // Called right after construction: the start speed (px/ms) and the shape.
  void Setup(float speed, float shape);
  bool Update(int ms) override;

 private:
  void StartWingsAtRandom();

  float distance_ = 0.0f;
  float exponent_ = 0.0f;
  float base_ = 0.0f;
  float minimumSpeed_ = 0.0f;
};
