// The fixture of the front-end screen tests that need no running game: the
// engine on the software device with the source pictures, the fonts, the
// effect textures and every screen object, the sprites and templates, the
// actor lists and a level 99 bound to viewport 0; without the tile sets, the
// sounds or the frame driver, so that a test starts in a fraction of the
// game's time. Its clock is the engine's time, set by the test.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/KGraphicsEngine.h"
#include "game/effects/EffectRegistration.h"
#include "game/effects/Logo.h"
#include "game/play/Actor.h"
#include "game/play/BonePickup.h"
#include "game/play/EffectSprite.h"
#include "game/play/Enemy.h"
#include "game/play/ObjectTemplates.h"
#include "game/play/Sprites.h"
#include "game/play/TileSets.h"
#include "game/shell/GameState.h"
#include "game/shell/ScreenObjects.h"
#include "game/shell/SourceGraphics.h"
#include "tests/support/game_engine_fixture.h"

namespace shell_test {

class FrontEndTest : public game_test::GameEngineTest {
 protected:
  static constexpr int kFrontEndTileSet = 98;

  void SetUp() override {
    GameEngineTest::SetUp();
    MirrorData(LeftOut());
    StartEngine();
    RegisterEffectTypes(true);
    ASSERT_TRUE(LoadSourceGraphics());
    ASSERT_FALSE(LoadFonts().IsError());
    ASSERT_FALSE(CreatePermanentEffects().IsError());
    ASSERT_FALSE(CreateScreenOverlaysAndTexts().IsError());
    HideAllScreens();
    Screens.LogoEffect->SetVisibility(false);
    ASSERT_FALSE(CreateEffectTextures().IsError());
    ASSERT_TRUE(DefineSprites());
    ASSERT_TRUE(DefineObjectTemplates());
    Actor::SetServices(Game.Engine, nullptr);
    Game.BoneList = new KTLinkedP<BonePickup*>(DefaultDeleteObject, false, true);
    Game.EnemyList = new KTVectorP<Enemy*>(100, DefaultDeleteObject, VectorSortNone);
    Game.EffectList = new KTLinkedP<EffectSprite*>(DefaultDeleteObject, false, true);
    ASSERT_FALSE(Engine()->NewVirtualTileSet(kFrontEndTileSet, kFrontEndTileSet, 32, 32, 4).IsError());
    ASSERT_FALSE(
        Engine()->NewLevel(kPlaceholderLevel, kFrontEndTileSet, 20, 16, FrontEndLayers(), kPlaceholderLevel).IsError());
    ASSERT_FALSE(Engine()->SetViewPortLevel(0, kPlaceholderLevel).IsError());
  }

  void TearDown() override {
    delete Game.ScreenHero;
    delete Game.EndingActor;
    delete Game.BoneList;
    delete Game.EnemyList;
    delete Game.EffectList;
    Game.ScreenHero = nullptr;
    Game.EndingActor = nullptr;
    Game.BoneList = nullptr;
    Game.EnemyList = nullptr;
    Game.EffectList = nullptr;
    GameEngineTest::TearDown();
    ForgetEngineObjects();
  }

  // The data files this test runs without, '/' spelling below data/.
  virtual std::set<std::string> LeftOut() const { return {}; }
  // Level 99 is made with this many layers.
  virtual int FrontEndLayers() const { return 2; }

  // One frame as the frame driver draws it after a logic step at `time`.
  void DrawFrameAt(std::uint32_t time) {
    Engine()->SetTime(time);
    Engine()->UpdateFrame();
    Engine()->Interpolate(1.0f);
    ASSERT_FALSE(Engine()->DrawFrame().IsError());
  }
};

}  // namespace shell_test
