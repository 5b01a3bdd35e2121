// The hero fixture with a hero placed by the test, the laser sound ready,
// and the enemy list walked as the frame driver walks it: over a snapshot,
// so that what an enemy adds moves from the next step on.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/templates/KTVectorP.h"
#include "game/play/Enemy.h"
#include "game/play/ObjectTemplates.h"
#include "tests/game/play/hero_fixture.h"

namespace play_test {

class EnemyTest : public HeroTest {
 protected:
  void SetUp() override {
    HeroTest::SetUp();
    ASSERT_TRUE(audio_.AddResource(500, "sound", 1, 0, 0, 0));
    NewHero().SetPosition(320.0f, 100.0f);
    // Each test far from the last one's shot sound, which all shots share.
    static std::uint32_t startTime = 0;
    startTime += 1000000;
    engine_.SetTime(startTime);
  }

  Hero& TheHero() { return *hero_; }

  // The enemy list owns what is added.
  template <class Kind>
  Kind* Add(Kind* enemy) {
    Game.EnemyList->Add(enemy);
    return enemy;
  }

  void StepEnemies(int steps = 1) {
    KTVectorP<Enemy*>* enemies = Game.EnemyList;
    for (int s = 0; s < steps; ++s) {
      if (enemies->TakeSnapshot() == 0) continue;
      for (int i = 0; i < enemies->snapshotCount; ++i) {
        Enemy* enemy = enemies->snapshot[i];
        if (!enemy->Update(hero_.get(), 20)) enemies->RemoveItem(enemy);
      }
      enemies->FreeSnapshot();
    }
  }

  // The enemies of one kind, in list order.
  template <class Kind>
  std::vector<Kind*> All() {
    std::vector<Kind*> found;
    for (int i = 0; i < Game.EnemyList->NumItems(); ++i) {
      if (auto* kind = dynamic_cast<Kind*>(Game.EnemyList->Get(i))) found.push_back(kind);
    }
    return found;
  }

  // A template rebuilt with its first items only, as if the rest were missing.
  void KeepFirstItems(int templateId, std::size_t count) {
    ObjectTemplate spec = *std::find_if(ObjectTemplates().begin(), ObjectTemplates().end(),
                                        [templateId](const ObjectTemplate& t) { return t.id == templateId; });
    spec.items.resize(count);
    engine_.DeleteSpriteObject(templateId);
    ASSERT_TRUE(BuildObjectTemplate(&engine_, spec));
  }

  bool Listed(Enemy* enemy) {
    for (int i = 0; i < Game.EnemyList->NumItems(); ++i) {
      if (Game.EnemyList->Get(i) == enemy) return true;
    }
    return false;
  }
};

}  // namespace play_test
