// The tile-level fixture with the game's object templates built on the
// headless engine (every sprite a plain 16 x 16 one), a tile-collision
// manager and the actors' services set; a second level id for the actors.
#pragma once

#include <set>

#include "engine/core/KGSprites.h"
#include "game/play/Actor.h"
#include "game/play/ObjectTemplates.h"
#include "game/play/TileCollision.h"
#include "tests/game/play/tile_level_fixture.h"

namespace play_test {

class ActorTest : public TileLevelTest {
 protected:
  void SetUp() override {
    TileLevelTest::SetUp();
    std::set<int> sprites;
    for (const ObjectTemplate& spec : ObjectTemplates()) {
      for (const TemplateItem& item : spec.items) {
        for (const TemplateSequence& sequence : item.sequences) {
          sprites.insert(sequence.defaultSprite);
          for (const TemplateFrame& frame : sequence.frames) sprites.insert(frame.sprite);
        }
      }
    }
    for (int sprite : sprites) ASSERT_TRUE(engine_.NewSprite(sprite, 1, 0, 0, 16, 16, 8, 8));
    for (const ObjectTemplate& spec : ObjectTemplates()) ASSERT_TRUE(BuildObjectTemplate(&engine_, spec)) << spec.id;
    manager_ = new KTileCollisionManager(&engine_);
    Actor::SetServices(&engine_, manager_);
  }

  void TearDown() override {
    Actor::SetServices(nullptr, nullptr);
    delete manager_;
    TileLevelTest::TearDown();
  }

  KTileCollisionManager* manager_ = nullptr;
};

// An actor that moves through the tile map and can be put anywhere in one
// jump, as a step of play would.
class TestActor : public Actor {
 public:
  TestActor(int objectId, int levelId, double halfSize = 10.0) : Actor(objectId, levelId, -1) {
    usesTileCollision_ = true;
    SetCollisionBox(-halfSize, -halfSize, halfSize, halfSize);
  }
  void JumpTo(float x, float y) {
    previousX_ = x_;
    previousY_ = y_;
    x_ = x;
    y_ = y;
    UpdateSweptBox();
  }
  void Place(float x, float y) {
    SetPosition(x, y);
    SetOrigin(x, y);
    UpdateSweptBox();
  }
  float PreviousX() const { return previousX_; }
  void SetUsesTileCollision(bool uses) { usesTileCollision_ = uses; }
  bool Hit() const { return hit_; }
};

}  // namespace play_test
