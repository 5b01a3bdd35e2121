// The gunner: sways up and down, turns its gun towards the side the hero is
// on, and fires bursts of six laser shots every five seconds.
#pragma once

#include "game/play/SwayingEnemy.h"

class GunnerEnemy : public SwayingEnemy {
 public:
  static constexpr int kObjectTemplate = 300;
  static constexpr int kGunItem = 1;

  explicit GunnerEnemy(int levelId);
  bool Update(Hero* hero, int ms) override;

  // State the tests and the flap-bot read.
  int GetTurning() const { return turning_; }
  int GetShotsLeft() const { return shotsLeft_; }
  int GetBurstTimer() const { return burstTimer_; }
  float GetBurstHeading() const { return burstHeading_; }
  float GetMuzzleX() const { return muzzleX_; }
  float GetMuzzleY() const { return muzzleY_; }

 private:
  void StartTurn(KGSpriteItemInstance* gun, float heroX);
  void Turn(KGSpriteItemInstance* gun, int ms);
  void RunBurstTimer(KGSpriteItemInstance* gun, int ms);
  void Fire(Hero* hero, int ms);

  int turning_ = 0;
  int burstTimer_ = 5000;
  int shotsLeft_ = 0;
  int burstClock_ = 0;
  int nextShotTime_ = 0;
  int lastBurstClock_ = 0;
  float burstHeading_ = 0.0f;
  float muzzleX_ = 0.0f;
  float muzzleY_ = 0.0f;
};
