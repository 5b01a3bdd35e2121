// A whole scene through the Direct3D engine: two tile layers of a level
// loaded from files (layer 0 in front), sprites plain, mirrored and turned on
// the front layer,
// a line of text and an overlay on the screen, checked pixel by pixel in the
// back buffer; and the same scene again after the device was lost and reset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/KGFont.h"
#include "engine/core/KGOverlay.h"
#include "engine/core/KGSprites.h"
#include "engine/core/KGSpriteInstances.h"
#include "engine/core/KGTextArea.h"
#include "tests/engine/direct3d/level_fixture.h"
#include "tests/support/png_files.h"

namespace d3d_engine_test {
namespace {

// Builds one scene from a level, sprites, text and an overlay, then compares chosen pixels of the
// drawn frame with the colours put in. SetUp loads the tiles and the level first, since the
// sprites are placed on a layer of that level. Each picture uses colours that tell its texels
// apart, so a shift, a mirror image or a wrong layer shows up as a wrong colour. Both tests share
// one set of expectations, the second also after a device reset.
constexpr int kSheet = 9;
constexpr int kOverlaySurface = 10;
constexpr std::uint32_t kOverlayColour = 0xFF112233;
// Eight different colours, so each texel can be told apart after mirroring or turning.
constexpr std::uint32_t kSheetPicture[2][4] = {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF},
                                               {0xFF00FFFF, 0xFFFF00FF, 0xFFFFFF00, 0xFF808080}};
constexpr int kGroundTile = 2;
constexpr int kUpperTile = 5;

// Only green varies: digit 0 gives 0xFF002830 and digit 1 gives 0xFF003C30. Digit 9 reaches 220,
// which still fits in the byte.
std::uint32_t DigitColour(int digit) { return 0xFF000000 | static_cast<std::uint32_t>(40 + 20 * digit) << 8 | 0x30; }

class SceneTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    StartDrawing(true, 1);
    ASSERT_NE(LoadTiles(8), nullptr);
    // 20 x 15 cells of 32 pixels cover 640 x 480. The front layer is empty but for one cell, so
    // the ground shows through elsewhere.
    std::vector<unsigned int> upper = Filled(20 * 15, kEmpty);
    // Row 2, column 3, whose top left pixel is (3 x 32, 2 x 32) = (96, 64).
    upper[2 * 20 + 3] = Cell(kUpperTile);
    const KGError loaded = LoadLevel({Layer(20, 15, upper), Layer(20, 15, Filled(20 * 15, Cell(kGroundTile)))});
    ASSERT_FALSE(loaded.IsError()) << Message(loaded);
    Show();
    PlaceSprites();
    WriteText();
    PlaceOverlay();
  }

  void PlaceSprites() {
    KGDirect3DMemorySurface* sheet = Objects().CreateMemorySurface(kSheet, 4, 2, false);
    ASSERT_NE(sheet, nullptr);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) sheet->pixels[y * 4 + x] = kSheetPicture[y][x];
    // The last two numbers are the origin (1, 0): that texel, not the corner, is put on the
    // instance's position.
    ASSERT_TRUE(engine->NewSprite(1, kSheet, 0, 0, 4, 2, 1, 0));
    KGSpriteObject* object = engine->NewSpriteObject(20, 0);
    ASSERT_NE(object, nullptr);
    object->NewSpriteObjectItem(KGSpriteObject::NoParent, 1, 0)->CreateSpriteAnimSequence(1, 1, KGSpriteAnimLoop);
    struct Placement {
      float x, y, degrees;
      bool flip;
    };
    // One instance for each case: plain, mirrored and turned by 90 degrees, far enough apart not
    // to overlap.
    for (const Placement& p : {Placement{300, 100, 0, false}, Placement{300, 200, 0, true},
                               Placement{400, 100, 90, false}}) {
      KGSpriteInstance* instance = engine->NewSpriteInstance(20, kLevel, 0);
      ASSERT_NE(instance, nullptr);
      KGSpriteItemInstance* item = instance->GetPrimaryItem();
      item->Move(p.x, p.y, false);
      item->SetHorzFlip(p.flip, false);
      item->Rotate(p.degrees, false);
    }
  }

  // Ten 4 x 4 digits, each opaque in a colour of its own; "10" at (500, 400).
  void WriteText() {
    std::vector<std::uint32_t> digits(40 * 4);
    // Dividing the column by 4 gives the digit, so columns 4 to 7 are all in the colour of digit
    // 1.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 40; ++x) digits[y * 40 + x] = DigitColour(x / 4);
    const std::string path = (folder / "digits.png").string();
    ASSERT_TRUE(test_support::WriteArgbPng(path, 40, 4, digits));
    KGFont* font = nullptr;
    ASSERT_FALSE(engine->LoadFont(&font, path.c_str(), nullptr, 4, 4, KGFontDigits, KGFontFixedWidth, 0).IsError());
    KGTextArea* text = nullptr;
    ASSERT_FALSE(engine
                     ->CreateTextArea(&text, KGTextAreaOneLinePerRow, KGTextAreaAlignLeft, KGTextAreaAlignTop,
                                      font->GetID(), 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 500.0, 400.0, "10", 0, 255,
                                      0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0)
                     .IsError());
  }

  // A 2 x 2 picture of one colour at (10, 400).
  void PlaceOverlay() {
    ASSERT_FALSE(engine->CreateUserSurface(kOverlaySurface, 2, 2).IsError());
    // Four pixels, the whole 2 x 2 surface; a new user surface starts out transparent.
    std::fill_n(Objects().GetMemorySurface(kOverlaySurface, true)->pixels, 4, kOverlayColour);
    KGOverlay* overlay = nullptr;
    ASSERT_FALSE(engine
                     ->CreateOverlay(&overlay, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, kOverlaySurface, 0, 0, 2, 2, 0,
                                     true)
                     .IsError());
    overlay->SetLocation(10.0, 400.0);
    overlay->SetAlpha(255);
  }

  // Pixels worked out by hand: the 32 x 32 tiles from (0, 0), the sprite's
  // origin (1, 0) on its position, mirrored about the texel it lands on or
  // turned a quarter clockwise about it.
  void ExpectTheScene(const platform::d3d::Pixels& frame) {
    EXPECT_EQ(frame.At(0, 0), TileTexel(kGroundTile, 0, 0, 32));
    // 45 is 32 + 13 and 70 is 2 x 32 + 6, so this is texel (13, 6) of a ground tile away from the
    // corner.
    EXPECT_EQ(frame.At(45, 70), TileTexel(kGroundTile, 13, 6, 32));
    EXPECT_EQ(frame.At(96, 64), TileTexel(kUpperTile, 0, 0, 32));
    EXPECT_EQ(frame.At(127, 95), TileTexel(kUpperTile, 31, 31, 32));
    // One pixel right of the upper tile, where the ground must be back: 128 % 32 = 0 and 95 % 32 =
    // 31.
    EXPECT_EQ(frame.At(128, 95), TileTexel(kGroundTile, 0, 31, 32));
    for (int ty = 0; ty < 2; ++ty) {
      for (int tx = 0; tx < 4; ++tx) {
        SCOPED_TRACE("texel " + std::to_string(tx) + ", " + std::to_string(ty));
        // The origin texel 1 lands on 300, so the sprite starts at 299.
        EXPECT_EQ(frame.At(299 + tx, 100 + ty), kSheetPicture[ty][tx]) << "plain";
        // Mirrored, texel 1 is the third from the left; to keep it on 300 the sprite starts at
        // 298.
        EXPECT_EQ(frame.At(298 + tx, 200 + ty), kSheetPicture[ty][3 - tx]) << "mirrored";
        // The turn is about the corner point (400, 100), not a pixel centre: the square from 400
        // to 401 swings round to 399 to 400. Rows of the sheet therefore run leftwards from 399
        // and columns run down from 99.
        EXPECT_EQ(frame.At(399 - ty, 99 + tx), kSheetPicture[ty][tx]) << "turned";
      }
    }
    EXPECT_EQ(frame.At(303, 100), TileTexel(kGroundTile, 303 % 32, 100 % 32, 32));
    EXPECT_EQ(frame.At(500, 400), DigitColour(1));
    // The last pixel of the second digit: 500 + 2 x 4 - 1 = 507 and 400 + 4 - 1 = 403. The next
    // pixel to the right is ground again.
    EXPECT_EQ(frame.At(507, 403), DigitColour(0));
    EXPECT_EQ(frame.At(508, 400), TileTexel(kGroundTile, 508 % 32, 400 % 32, 32));
    EXPECT_EQ(frame.At(10, 400), kOverlayColour);
    EXPECT_EQ(frame.At(11, 401), kOverlayColour);
    EXPECT_EQ(frame.At(12, 400), TileTexel(kGroundTile, 12, 400 % 32, 32));
  }
};

TEST_F(SceneTest, TilesSpritesTextAndOverlayLandOnTheirPixels) { ExpectTheScene(Frame()); }

TEST_F(SceneTest, TheSceneComesBackWholeAfterTheDeviceWasLostAndReset) {
  ExpectTheScene(Frame());
  ASSERT_TRUE(platform::d3d::SetDeviceCondition(real, platform::d3d::DeviceCondition::kLost));
  // Drawing on a lost device must not count as an error; the frame is simply not checked.
  ASSERT_FALSE(engine->DrawFrame().IsError());
  ASSERT_TRUE(platform::d3d::SetDeviceCondition(real, platform::d3d::DeviceCondition::kNotReset));
  // With the device ready to be reset, this call has to do the reset itself; the test never asks
  // for one.
  ASSERT_FALSE(engine->DrawFrame().IsError());
  ASSERT_TRUE(engine->IsD3DDeviceReady());
  // Proves a reset really took place, as otherwise the last comparison would say nothing. It comes
  // before the next frame, since writing a buffer again clears the mark.
  ASSERT_TRUE(Objects().GetUnitQuad()->lost) << "the device was reset";
  // The test places nothing again, so the engine must have restored whatever the reset dropped.
  ExpectTheScene(Frame());
}

}  // namespace
}  // namespace d3d_engine_test
