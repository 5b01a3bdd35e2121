// What a dropper drops: it falls in a curve through the tile map, and once
// a tile or the hero hits it, it tumbles away harmlessly and leaves the
// screen. Item 1 is the trail that grows out of it.
#pragma once

#include "game/play/Enemy.h"

class FallingEnemy : public Enemy {
 public:
  static constexpr int kObjectTemplate = 510;

  explicit FallingEnemy(int levelId);
  void OnHeroHit(Hero* hero) override;
  bool Update(Hero* hero, int ms) override;

  // State the tests read.
  int GetState() const { return state_; }

 private:
  static constexpr int kFlying = 0;
  static constexpr int kHitRequested = 1;
  static constexpr int kTumbling = -1;

  void StartTumbling();
  void FlyThroughTiles(int ms);
  void Tumble(const Hero& hero, int ms);
  void TurnAndTrail(int ms);

  int state_ = kFlying;
  bool side_ = false;
  float spin_ = 0.0f;
  float itemTurnRate_ = 0.27f;
  int age_ = 0;
};
