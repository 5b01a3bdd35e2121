// A streak shooting across the screen from right to left at a random height
// of its band, faster on the near band (layer 7).
#pragma once

#include "game/play/AmbientActor.h"

class Streaker : public AmbientActor {
 public:
  Streaker(int levelId, int layer);
  // A streaker without a sprite has no width to cross and ends at once.
  bool Update(int ms) override;

 private:
  bool hasSprite_ = false;
  float halfWidth_ = 0.0f;
};
