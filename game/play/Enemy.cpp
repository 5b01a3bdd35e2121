/*
 * Starts static enemies in a random animation state and hands new enemies to the list.
 */
#include "game/play/Enemy.h"

#include "game/play/GameRandom.h"
#include "game/shell/GameState.h"

StaticEnemy::StaticEnemy(int levelId) : Enemy(kObjectTemplate, levelId, -1) {
  harmful_ = true;
  SetCollisionBox(-10.0, -10.0, 10.0, 10.0);
  UseAnimSequence(0, GameRand() % 2);
  RunAnimSequence(0, GameRand() % 400);
}

bool StaticEnemy::Update(Hero*, int) { return !finished_; }

// The pointer may be deleted here, so finish setting the enemy up first.
void AddToEnemyList(Enemy* enemy) {
  if (Game.EnemyList != nullptr) {
    Game.EnemyList->Add(enemy);
  } else {
    delete enemy;
  }
}
