// A short-lived sprite (sparkles, puffs, dust) whose motion, life and fading
// follow from the object template it shows.
#pragma once

#include "game/play/Actor.h"

class Hero;

class EffectSprite : public Actor {
 public:
  EffectSprite(int objectTemplateId, int levelId);
  // Restarts (0) or advances the sprite's life.
  void SetAge(double age) { age_ = age; }
  // False when the sprite's life is over.
  bool Update(Hero* hero, int ms);

 private:
  // False when the template's life has ended.
  bool ApplyMotionAndFade(int ms);
  bool RunTwoPhaseFade();
  void SetItemAlpha(int alpha);

  int templateId_;
  double age_ = 0.0;
};
