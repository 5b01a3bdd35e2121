// The actor fixture as play sees it: the game's engine pointer, the actor
// lists, an audio engine that records which sounds start and stop, and a
// hero made on the fixture's level, standing over a floor of full tiles on
// its bottom row.
#pragma once

#include <memory>
#include <vector>

#include "game/audio/KAudioEngine.h"
#include "game/play/BonePickup.h"
#include "game/play/EffectSprite.h"
#include "game/play/Enemy.h"
#include "game/play/Hero.h"
#include "game/shell/GameState.h"
#include "tests/game/play/actor_fixture.h"

namespace play_test {

struct SoundEvent {
  unsigned int id;
  bool started;  // false: stopped
};

class RecordingResource : public KAResource {
 public:
  RecordingResource(KAudioEngine* owner, unsigned int resourceId, int group, std::vector<SoundEvent>& log)
      : KAResource(owner, resourceId, group), log_(log) {}
  bool Load(const char*, int, int, unsigned int) override { return true; }
  bool Play(unsigned int* out, bool, float) override {
    log_.push_back({id, true});
    if (out != nullptr) *out = 0;
    return true;
  }
  bool Stop(unsigned int, bool) override {
    log_.push_back({id, false});
    return true;
  }

 private:
  std::vector<SoundEvent>& log_;
};

class RecordingAudio : public KAudioEngine {
 public:
  KAResource* CreateResource(unsigned int id, int group) override {
    return new RecordingResource(this, id, group, log);
  }
  int Started(unsigned int id) const {
    int n = 0;
    for (const SoundEvent& e : log) n += e.id == id && e.started;
    return n;
  }
  int Stopped(unsigned int id) const {
    int n = 0;
    for (const SoundEvent& e : log) n += e.id == id && !e.started;
    return n;
  }

  std::vector<SoundEvent> log;
};

class HeroTest : public ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    ResetGameState();
    Game.Engine = &engine_;
    Game.AudioEngine = &audio_;
    ASSERT_TRUE(audio_.Initialize());
    for (unsigned int id : {200u, 201u, 202u, 203u, 204u, 208u, 209u, 301u}) {
      ASSERT_TRUE(audio_.AddResource(id, "sound", 1, 0, 0, 0));
    }
    Game.BoneList = new KTLinkedP<BonePickup*>(DefaultDeleteObject, false, true);
    Game.EnemyList = new KTVectorP<Enemy*>(100, DefaultDeleteObject, VectorSortNone);
    Game.EffectList = new KTLinkedP<EffectSprite*>(DefaultDeleteObject, false, true);
    Game.TileEffectList = new KTLinkedP<EffectSprite*>(DefaultDeleteObject, false, true);
    FloorRow(14);
  }

  void TearDown() override {
    hero_.reset();
    delete Game.BoneList;
    delete Game.EnemyList;
    delete Game.EffectList;
    delete Game.TileEffectList;
    ResetGameState();
    ActorTest::TearDown();
  }

  Hero& NewHero() {
    hero_ = std::make_unique<Hero>(nullptr, kLevelId);
    return *hero_;
  }
  // The next course's hero takes the run over from the current one.
  Hero& NextHero() {
    Hero* previous = hero_.release();
    hero_ = std::make_unique<Hero>(previous, kLevelId);
    return *hero_;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) hero_->Update(20);
  }

  RecordingAudio audio_;
  std::unique_ptr<Hero> hero_;
};

}  // namespace play_test
