// The actors of the enemy list: the base every kind derives from, which the
// hero's contact checks and the per-step walk go through, and the static
// creature that only hangs in the air, animated.
#pragma once

#include "game/play/Actor.h"

class Hero;

class Enemy : public Actor {
 public:
  Enemy(int objectId, int levelId, int layer) : Actor(objectId, levelId, layer) {}

  virtual void OnHeroHit(Hero*) {}
  // One step; false asks the owner to remove the enemy.
  virtual bool Update(Hero* hero, int ms) = 0;
  bool IsHarmful() const { return harmful_; }

 protected:
  bool finished_ = false;
  bool harmful_ = false;
};

// The enemy list owns what joins it; without a list the enemy is deleted.
void AddToEnemyList(Enemy* enemy);

class StaticEnemy : public Enemy {
 public:
  static constexpr int kObjectTemplate = 200;

  explicit StaticEnemy(int levelId);
  bool Update(Hero* hero, int ms) override;
};
