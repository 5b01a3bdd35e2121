// A creature rising slowly through layer 5, swaying from side to side within
// x 192 to 448 and pulsing in its climb, until it is well off the screen.
#pragma once

#include "game/play/AmbientActor.h"

class RisingDrifter : public AmbientActor {
 public:
  // Variant 0 to 3; a positive direction sways right first.
  RisingDrifter(int levelId, int variant, int direction);
  bool Update(int ms) override;

  float GetLeftBound() const { return leftBound_; }
  float GetRightBound() const { return rightBound_; }

 private:
  void TurnAtBound();
  bool OnScreen();

  float horizontalSpeed_ = 0.0f;
  float climbSpeed_ = 0.064f;
  float horizontalAcceleration_;
  float leftBound_ = 192.0f;
  float rightBound_ = 448.0f;
  bool climbingFaster_ = false;
};
