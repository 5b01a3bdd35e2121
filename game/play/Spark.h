// A spark thrown from a fountain: it flies along its heading under a light
// pull downwards and fades over 750 ms.
#pragma once

#include "game/play/AmbientActor.h"

class Spark : public AmbientActor {
 public:
  static constexpr int kLife = 750;

  // The creator sets origin, heading and speed.
  Spark(int objectTemplateId, int levelId, int layer) : AmbientActor(objectTemplateId, levelId, layer) {}
  bool Update(int ms) override;

 private:
  float velocityX_ = 0.0f;
  float velocityY_ = 0.0f;
  int age_ = 0;
};
