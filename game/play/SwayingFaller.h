// A piece of the completion display's shower: it falls from above the screen
// on layer 1, swaying about its column, until it is below the view.
#pragma once

#include "game/play/AmbientActor.h"

class SwayingFaller : public AmbientActor {
 public:
  // Starts somewhere within `halfRange` of `centreX`, up to `halfRange`
  // pixels above y -32.
  SwayingFaller(int levelId, int halfRange, int centreX);
  bool Update(int ms) override;

 private:
  float frequency_ = 0.0f;
  float amplitude_ = 0.0f;
  float fallSpeed_ = 0.0f;
  int age_ = 0;
};
