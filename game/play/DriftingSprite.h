// A decoration sprite of two kinds: drifting (mode 0), strung along a band
// of a layer by the scenery scatter, wrapping round the layer on its drift
// axis and swaying between two bounds on the other; or thrown (mode 1), a
// bubble flung from an emitter that rises away and ends off the screen.
#pragma once

#include "game/play/AmbientActor.h"

class DriftingSprite : public AmbientActor {
 public:
  static constexpr int kDrifting = 0;
  static constexpr int kThrown = 1;

  // `alongX`: drifts along x and sways along y (otherwise the other way
  // round). A positive direction sways (mode 0) or throws (mode 1) forward.
  DriftingSprite(int objectTemplateId, int levelId, int layer, int mode, bool alongX, int direction);
  // Mode 0: the drift speed (px/ms) and the band the sprite sways within.
  void SetDrift(float speed, float low, float high);
  bool Update(int ms) override;

 private:
  void MeasureLayerAndSprite();
  void AimThrow(int direction);
  bool UpdateThrown(int ms);
  void UpdateDrifting(int ms);
  // The sway axis' coordinate turns back at the band's edges.
  void Bounce(float* coordinate);
  void Wrap(float* coordinate) const;

  float driftSpeed_ = 0.0f;
  float swaySpeed_;
  float lowerBound_;
  float upperBound_;
  int mode_;
  bool alongX_;
  float wrapLength_ = 0.0f;
  float halfSize_ = 0.0f;
  int age_ = 0;
};
