// The source graphics list on the software device with the generated data:
// every picture and sprite sheet under its surface id, the pictures only
// the Direct3D effects use left out without it, and the colour keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/shell/GameState.h"
#include "game/shell/SourceGraphics.h"
#include "tests/support/game_engine_fixture.h"

namespace {

const std::vector<int> kPictures = {0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 29, 30, 50, 110, 111, 112};
const std::vector<int> kDirect3DPictures = {60, 70, 71, 72, 120};
const std::vector<int> kSpriteSheets = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11};

class SourceGraphicsTest : public game_test::GameEngineTest {
 protected:
  void SetUp() override {
    GameEngineTest::SetUp();
    StartEngine();
  }

  const KGDirect3DMemorySurface* Picture(int id) { return Objects().GetMemorySurface(id, true); }
};

TEST_F(SourceGraphicsTest, EveryPictureAndSheetIsLoadedUnderItsId) {
  MirrorData();
  ASSERT_TRUE(LoadSourceGraphics());
  for (int id : kPictures) EXPECT_NE(Picture(id), nullptr) << "picture " << id;
  for (int id : kDirect3DPictures) EXPECT_NE(Picture(id), nullptr) << "picture " << id;
  for (int id : kSpriteSheets) EXPECT_NE(Objects().GetMemorySurface(id, false), nullptr) << "sheet " << id;
  EXPECT_EQ(Objects().GetMemorySurface(10, false), nullptr);
  EXPECT_EQ(Picture(5), nullptr);
  EXPECT_EQ(Picture(40), nullptr);
}

// The pictures of the Direct3D-only effects need not exist without it.
TEST_F(SourceGraphicsTest, WithoutDirect3DThePicturesOfItsEffectsAreNotRead) {
  Game.Acceleration3D = false;
  MirrorData({"source/jupiter.png", "source/stars.png", "source/snowflake.png", "source/underwaterlightbeam.png",
              "source/caustics.png"});
  ASSERT_TRUE(LoadSourceGraphics());
  for (int id : kPictures) EXPECT_NE(Picture(id), nullptr) << "picture " << id;
  for (int id : kDirect3DPictures) EXPECT_EQ(Picture(id), nullptr) << "picture " << id;
}

// The banner pictures take their top-left colour as transparent; the
// others only black.
TEST_F(SourceGraphicsTest, TheCornerKeyedPicturesLoseTheirCornerColour) {
  MirrorData();
  ASSERT_TRUE(LoadSourceGraphics());
  for (int id : {29, 50}) {
    const KGDirect3DMemorySurface* picture = Picture(id);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pixels[0], 0u) << "picture " << id;
  }
  const KGDirect3DMemorySurface* title = Picture(0);
  ASSERT_NE(title, nullptr);
  int transparent = 0;
  for (int k = 0; k < title->width * title->height; ++k) transparent += title->pixels[k] >> 24 == 0;
  EXPECT_LT(transparent, title->width * title->height / 100);
}

}  // namespace
