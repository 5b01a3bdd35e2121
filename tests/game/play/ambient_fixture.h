// The hero fixture with the ambient list, the ambient sounds and course
// levels made to order: a given internal id (the spawner's choice), tile
// set (the decoration's), number of layers and rows, bound to viewport 0
// with the camera where the test puts it.
#pragma once

#include "engine/core/KGViewPort.h"
#include "game/play/AmbientActor.h"
#include "game/play/GameRandom.h"
#include "tests/engine/core/SceneFiles.h"
#include "tests/game/play/ambient_counts.h"
#include "tests/game/play/hero_fixture.h"

namespace play_test {

class AmbientTest : public HeroTest {
 protected:
  static constexpr int kCourse = 3;

  void SetUp() override {
    HeroTest::SetUp();
    for (unsigned int id : {400u, 402u, 403u, 404u}) ASSERT_TRUE(audio_.AddResource(id, "sound", 1, 0, 0, 0));
    Game.AmbientList = new KTLinkedP<AmbientActor*>(DefaultDeleteObject, false, true);
    Game.CourseIndex = kCourse;
    GameSrand(1);
  }

  void TearDown() override {
    delete Game.AmbientList;
    Game.AmbientList = nullptr;
    HeroTest::TearDown();
  }

  // Layer 0 takes a tile set whose internal id is `tileSet`; 32-pixel rows.
  KGLevel* CourseLevel(int internalId, int layers, int rows, int tileSet = kTileSetId) {
    if (tileSet != kTileSetId && engine_.GetTileSet(tileSet) == nullptr) {
      const std::string file = "set" + std::to_string(tileSet) + ".kgt";
      EXPECT_TRUE(scene_files::WriteTileSet(file, tileSet, 32, 32, 12));
      EXPECT_FALSE(engine_.LoadTileSet(file.c_str(), tileSet).IsError());
    }
    EXPECT_FALSE(engine_.NewLevel(internalId, tileSet, 20, rows, layers, kCourse).IsError());
    KGLevel* level = engine_.GetLevel(kCourse);
    // Every layer scrolls with the camera (scroll type 5), none wraps.
    for (int i = 0; i < layers; ++i) {
      level->GetLayer(i)->SetWrapping(false, false);
      level->GetLayer(i)->SetScrollTypeX(static_cast<KLayerScrollType>(5));
      level->GetLayer(i)->SetScrollTypeY(static_cast<KLayerScrollType>(5));
    }
    EXPECT_FALSE(engine_.SetViewPortLevel(0, kCourse).IsError());
    ShowFrom(0.0);
    return level;
  }

  void ShowFrom(double cameraY) {
    engine_.SetCameraPos(0, 0.0, cameraY);
    engine_.UpdateFrame();
    engine_.Interpolate(1.0f);
  }

  static int Count() { return Game.AmbientList->count; }
};

}  // namespace play_test
