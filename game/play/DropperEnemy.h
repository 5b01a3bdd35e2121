// The dropper: sways side to side and, every four seconds while the hero is
// not far above it, lets an object fall.
#pragma once

#include "game/play/SwayingEnemy.h"

class DropperEnemy : public SwayingEnemy {
 public:
  static constexpr int kObjectTemplate = 500;

  explicit DropperEnemy(int levelId);
  bool Update(Hero* hero, int ms) override;

  // State the flap-bot reads.
  int GetDropTimer() const { return dropTimer_; }
  int GetDropCountdown() const { return dropCountdown_; }

 private:
  void RunDropTimer(const Hero& hero, int ms);
  void RunDropCountdown(int ms);
  void AnimateBody(int ms);

  int dropTimer_ = 4000;
  int dropCountdown_ = 0;
  int animationHold_ = 0;
};
