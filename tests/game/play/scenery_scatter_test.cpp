// The scenery scatter: the sprite sets by layer, the gaps by effects level,
// the band across the drift axis and the order of the draws of a sprite.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "game/play/DriftingSprite.h"
#include "game/play/SceneryScatter.h"
#include "tests/game/play/ambient_fixture.h"
#include "tests/support/case_names.h"

namespace {

using play_test::AmbientTest;

constexpr int kRows = 61;
// Rows are 32 pixels high, so the layer measures 61 * 32 = 1952 pixels.
constexpr float kLayerHeight = kRows * 32;

class SceneryScatterTest : public AmbientTest {
 protected:
  void SetUp() override {
    AmbientTest::SetUp();
    level_ = CourseLevel(28, 9, kRows);
  }

  // Collects the ambient list in list order, which the tests take as order along the layer. The
  // cast is unchecked, so nothing but drifting sprites may be in the list. GetNext takes no
  // argument: the list keeps the walk's place itself, so a second walk must not start inside this
  // one.
  static std::vector<DriftingSprite*> Sprites() {
    std::vector<DriftingSprite*> sprites;
    for (AmbientActor* a = Game.AmbientList->GetFirst(); a != nullptr; a = Game.AmbientList->GetNext()) {
      sprites.push_back(static_cast<DriftingSprite*>(a));
    }
    return sprites;
  }

  KGLevel* level_ = nullptr;
};

// Both gaps are inclusive and compared exactly, so the scatter must actually draw the shortest and
// the longest one, and likewise the first and last template.
struct GapCase {
  const char* name;
  int effectsLevel;
  int layer;
  bool secondSet;
  int shortestGap;
  int longestGap;
  int firstTemplate;
  int lastTemplate;
};

void PrintTo(const GapCase& c, std::ostream* os) { *os << c.name; }

class ScatterGapTest : public SceneryScatterTest, public ::testing::WithParamInterface<GapCase> {};

TEST_P(ScatterGapTest, SpritesAreStrungAlongTheLayerFromZeroWithTheGapsOfTheirSet) {
  const GapCase& c = GetParam();
  Game.EffectsLevel = c.effectsLevel;
  ScatterScenery(level_->GetLayer(c.layer), false, -1, 100, 200, c.secondSet);
  const std::vector<DriftingSprite*> sprites = Sprites();
  // Even with the widest gap of these cases, 47 pixels, a layer of 1952 pixels holds more than 40
  // sprites.
  ASSERT_GT(sprites.size(), 20u);
  EXPECT_FLOAT_EQ(sprites.front()->GetY(), 0.0f);
  EXPECT_LT(sprites.back()->GetY(), kLayerHeight);
  // The starting values lie outside what can occur, so the first gap and the first template
  // replace them.
  int shortest = 1 << 30;
  int longest = 0;
  int lowTemplate = 1 << 30;
  int highTemplate = 0;
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    lowTemplate = std::min(lowTemplate, sprites[i]->GetObjectId());
    highTemplate = std::max(highTemplate, sprites[i]->GetObjectId());
    // The first sprite counts for the templates but has no predecessor to measure a gap from.
    if (i == 0) continue;
    const int gap = static_cast<int>(sprites[i]->GetY() - sprites[i - 1]->GetY());
    shortest = std::min(shortest, gap);
    longest = std::max(longest, gap);
  }
  EXPECT_EQ(shortest, c.shortestGap);
  EXPECT_EQ(longest, c.longestGap);
  EXPECT_EQ(lowTemplate, c.firstTemplate);
  EXPECT_EQ(highTemplate, c.lastTemplate);
}

// With 12 possible gaps, layer 2 at level 3 has 4 to 15 pixels, and level 1 shifts that range up
// by 32. Layer 5 has 16 possible gaps and starts its templates at 904.
INSTANTIATE_TEST_SUITE_P(ByLayerAndLevel, ScatterGapTest,
                         ::testing::Values(GapCase{"Layer2AtLevel3", 3, 2, false, 4, 15, 900, 911},
                                           GapCase{"Layer2AtLevel1", 1, 2, false, 36, 47, 900, 911},
                                           GapCase{"Layer5AtLevel3", 3, 5, false, 8, 23, 904, 911},
                                           GapCase{"Layer7AtLevel2SecondSet", 2, 7, true, 24, 35, 928, 931},
                                           GapCase{"Layer0SecondSet", 3, 0, true, 4, 15, 920, 931}),
                         test_support::ByPrintedCase());

TEST_F(SceneryScatterTest, ALayerFiveWideGetsASpriteEvery8To23PixelsFromXZero) {
  ScatterScenery(level_->GetLayer(5), true, 1, 196, 231, false);
  const std::vector<DriftingSprite*> sprites = Sprites();
  // The bounds follow from 640 pixels of width: gaps of 23 throughout leave at least 27 sprites,
  // gaps of 8 throughout at most 81.
  ASSERT_GE(sprites.size(), 640u / 23);
  ASSERT_LE(sprites.size(), 640u / 8 + 1);
  EXPECT_FLOAT_EQ(sprites.front()->GetX(), 0.0f);
  for (std::size_t i = 1; i < sprites.size(); ++i) {
    const float gap = sprites[i]->GetX() - sprites[i - 1]->GetX();
    EXPECT_GE(gap, 8.0f);
    EXPECT_LE(gap, 23.0f);
    // The band across the drift is half open: 196 can occur, 231 cannot.
    EXPECT_GE(sprites[i]->GetY(), 196.0f);
    EXPECT_LT(sprites[i]->GetY(), 231.0f);
  }
}

// The place in a band is a draw modulo its width, as the order test below shows with 80 for 8 to
// 88. A width of 0 must bypass that remainder, which would be a division by zero.
TEST_F(SceneryScatterTest, ABandOfNoWidthPutsEverySpriteOnItsLine) {
  ScatterScenery(level_->GetLayer(2), false, -1, 300, 300, false);
  const std::vector<DriftingSprite*> sprites = Sprites();
  ASSERT_FALSE(sprites.empty());
  for (DriftingSprite* sprite : sprites) EXPECT_FLOAT_EQ(sprite->GetX(), 300.0f);
}

TEST_F(SceneryScatterTest, EachSpriteDrawsDirectionVariantSpeedPlaceAndGapInThatOrder) {
  for (unsigned seed : {1u, 5u, 77u}) {
    SCOPED_TRACE(seed);
    // Sprites of the previous seed must go, or they would stand at the front of the list.
    Game.AmbientList->Clear();
    GameSrand(seed);
    // The expected values are drawn here by hand, one statement per draw to fix the order. The
    // speed lies between 0.032 and 0.19199 pixels per ms, the place between 8 and 87, the gap
    // between 4 and 15; the gap shows only in the second sprite's position.
    const int r = GameRand() % 100;
    const int variant = GameRand() % 12;
    const float speed = 0.032f + static_cast<float>(GameRand() % 16000) / 100000.0f;
    const int across = 8 + GameRand() % 80;
    const int gap = GameRand() % 12 + 4;
    GameSrand(seed);
    ScatterScenery(level_->GetLayer(2), false, -1, 8, 88, false);
    const std::vector<DriftingSprite*> sprites = Sprites();
    ASSERT_GE(sprites.size(), 2u);
    DriftingSprite& first = *sprites[0];
    EXPECT_EQ(first.GetObjectId(), 900 + variant);
    EXPECT_FLOAT_EQ(first.GetX(), static_cast<float>(across));
    EXPECT_FLOAT_EQ(sprites[1]->GetY(), static_cast<float>(gap));
    // X 48 is the middle of the band 8 to 88. One step of 20 ms then reveals the two draws that
    // cannot be read directly: speed along y and sway direction along x, where 0.32 pixels are
    // 0.016 per ms.
    first.SetPosition(48.0f, 1000.0f);
    first.Update(20);
    EXPECT_NEAR(first.GetY(), 1000.0f - 20 * speed, 1e-3f) << "drift -1 turns it upwards";
    EXPECT_NEAR(first.GetX(), r >= 50 ? 48.32f : 47.68f, 1e-4f) << "the sway's direction";
  }
}

// The level has layers 0 to 8. Asking for layer 9 must leave the ambient list empty, and the
// second call proves that the limit is not one layer too low.
TEST_F(SceneryScatterTest, NoLayerNoSprites) {
  ScatterScenery(level_->GetLayer(9), false, -1, 8, 88, false);
  EXPECT_EQ(Count(), 0);
  ScatterScenery(level_->GetLayer(8), false, -1, 8, 88, false);
  EXPECT_GT(Count(), 0) << "the last layer there is";
}

}  // namespace
