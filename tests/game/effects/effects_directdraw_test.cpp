// The effects of the DirectDraw back end in real frames: the types its set
// registers, the screen tint blended into the frame buffer over the viewport
// being drawn, and the logo that exists but leaves the frame as it is.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/KGCustomObject.h"
#include "engine/core/KGOverlay.h"
#include "game/effects/EffectRegistration.h"
#include "game/effects/Logo.h"
#include "game/effects/ScreenTint.h"
#include "tests/support/game_engine_fixture.h"
#include "tests/support/png_files.h"

namespace {

class OtherEffect : public KGCustomObject {
 public:
  OtherEffect(KGraphicsEngine* engine, int typeId, int instanceId) : KGCustomObject(engine, typeId, instanceId) {}
  bool Draw() override { return true; }
};

class DirectDrawEffectsTest : public game_test::GameEngineTest {
 protected:
  static constexpr int kPictureSurface = 7;

  void SetUp() override {
    GameEngineTest::SetUp();
    StartDirectDrawEngine();
    RegisterEffectTypes(false);
    // A white picture over the whole screen.
    const std::vector<std::uint32_t> white(640 * 480, 0xFFFFFFFF);
    ASSERT_TRUE(test_support::WriteArgbPng("white.png", 640, 480, white));
    ASSERT_FALSE(Game.Engine->LoadBitmapToSurface("white.png", kPictureSurface, 0, 0, 0xFFFFFFFF).IsError());
    KGOverlay* picture = nullptr;
    ASSERT_FALSE(Game.Engine
                     ->CreateOverlay(&picture, 0, KGBindNoneNotOnTop, KGBindNoneOnTop, kPictureSurface, 0, 0, 640,
                                     480, INT32_MAX, false)
                     .IsError());
  }

  KScreenTint* AddTint(std::uint32_t viewPort, std::uint32_t colour, std::uint8_t alpha) {
    KScreenTintInitData data(viewPort, 0, colour, alpha);
    KGCustomObject* object = nullptr;
    EXPECT_FALSE(Game.Engine->CreateCustomObject(&object, KEffectScreenTint, &data).IsError());
    if (object != nullptr) object->SetVisibility(true);
    return static_cast<KScreenTint*>(object);
  }

  platform::ddraw::Pixels Frame() {
    EXPECT_FALSE(Game.Engine->DrawFrame().IsError());
    return platform::ddraw::ShownPicture(Window());
  }
};

// An id is taken when another type can no longer register under it. The
// twins of the wind arrows (2), the star field (3) and the glitter (6) join
// the set where their classes are built.
TEST_F(DirectDrawEffectsTest, TheDirectDrawSetTakesTheTintAndTheLogo) {
  std::vector<int> taken;
  for (int id = 1; id <= 13; ++id) {
    KEffectCreatorType<OtherEffect> probe(id);
    if (!Game.Engine->RegisterCustomObjectType(&probe)) taken.push_back(id);
  }
  EXPECT_EQ(taken, (std::vector<int>{1, 8}));
}

// Each byte becomes min(65535, old x (255 - a) + colour x a) >> 8.
TEST_F(DirectDrawEffectsTest, TheTintBlendsItsColourIntoTheViewport) {
  struct Case {
    std::string name;
    std::uint32_t colour;
    std::uint8_t alpha;
    std::uint32_t shown;
  };
  const Case cases[] = {
      {"black at 255 makes the viewport black", 0x00000000, 255, 0x000000},
      {"black at 128 over white: 255 x 127 >> 8 = 126", 0x00000000, 128, 0x7E7E7E},
      {"red at 128 over white", 0x00FF0000, 128, 0xFE7E7E},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KScreenTint* tint = AddTint(0, c.colour, c.alpha);
    ASSERT_NE(tint, nullptr);
    const platform::ddraw::Pixels frame = Frame();
    ASSERT_EQ(frame.width, 640);
    EXPECT_EQ(frame.At(0, 0) & 0xFFFFFF, c.shown);
    EXPECT_EQ(frame.At(639, 479) & 0xFFFFFF, c.shown);
    Game.Engine->DeleteCustomObject(tint);
  }
}

// Eleven columns: the last pixel of each row is blended alone.
TEST_F(DirectDrawEffectsTest, ATintOfAnOddWidthViewportCoversItsLastColumnAndNothingBeyond) {
  ASSERT_FALSE(Game.Engine->CreateViewPort(1, RECT{10, 10, 20, 12}, 640, 480, false).IsError());
  ASSERT_NE(AddTint(1, 0x00000000, 255), nullptr);
  const platform::ddraw::Pixels frame = Frame();
  EXPECT_EQ(frame.At(10, 10) & 0xFFFFFF, 0u);
  EXPECT_EQ(frame.At(20, 12) & 0xFFFFFF, 0u);
  EXPECT_EQ(frame.At(21, 12) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(frame.At(20, 13) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(frame.At(9, 10) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(DirectDrawEffectsTest, ATintOutsideAFrameDrawsNothing) {
  KScreenTint* tint = AddTint(0, 0, 255);
  ASSERT_NE(tint, nullptr);
  EXPECT_FALSE(tint->Draw());
}

TEST_F(DirectDrawEffectsTest, TheLogoExistsButLeavesTheFrameAsItIs) {
  const platform::ddraw::Pixels before = Frame();
  ASSERT_EQ(before.At(320, 240) & 0xFFFFFF, 0xFFFFFFu) << "the picture under the logo's place";
  KLogoInitData data(0.0015f);
  KGCustomObject* object = nullptr;
  ASSERT_FALSE(Game.Engine->CreateCustomObject(&object, KEffectLogo, &data).IsError());
  auto* logo = static_cast<KLogo*>(object);
  EXPECT_FLOAT_EQ(logo->scrollSpeed, 0.0015f);
  logo->fadeLevel = 255;
  EXPECT_EQ(Frame().argb, before.argb);
}

}  // namespace
