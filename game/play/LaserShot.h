// A gunner's shot: flies straight through the tile map until it hits a
// tile, and disappears one step after the hit.
#pragma once

#include "game/play/Enemy.h"

class LaserShot : public Enemy {
 public:
  static constexpr int kObjectTemplate = 310;
  static constexpr unsigned int kShotSound = 500;

  explicit LaserShot(int levelId);
  // The first step of a new shot, already age ms old.
  void Launch(Hero* hero, int age);
  bool Update(Hero* hero, int ms) override;

 private:
  void Fly(int ms);
  void PlayShotSound(const Hero& hero);

  // All shots share it, so a burst is heard as one sound.
  static int lastSoundTime_;
};
