// The next-area signs: the bob of each side, the release once the hero has
// flown past on the sign's side, the carry-over onto a new course's level,
// and a sign whose text area the engine would not make.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>

#include "engine/core/KGFont.h"
#include "engine/core/KGLevel.h"
#include "engine/core/KGTextArea.h"
#include "game/play/NextAreaSign.h"
#include "game/shell/ScreenObjects.h"
#include "tests/game/play/enemy_fixture.h"
#include "tests/support/case_names.h"

namespace {

using play_test::EnemyTest;

// A font the engine does not hold: a text area asking for it is refused.
class UnknownFont : public KGFont {
 public:
  // Fills in the font's own fields without loading it through the engine, which therefore does not
  // know the id 4321.
  explicit UnknownFont(KGraphicsEngine* engine) {
    Set(engine, 4321, KGFontType{}, KGFontStyle{}, 8, 8, 0, false);
  }
  KGError Load(const char*, const char*) override { return KGError(); }
  KGError DrawChar(char, double*, double) override { return KGError(); }
};

class SignTest : public EnemyTest {
 protected:
  static constexpr int kNewLevelId = 3;

  // One test points this global at a font on its own stack. Clearing it here covers an early exit
  // from that test, before the base class tears the rest down.
  void TearDown() override {
    Screens.NextAreaFont = nullptr;
    EnemyTest::TearDown();
  }

  NextAreaSign* NewSign(bool right, const char* text = "Storm Surge") {
    return Add(new NextAreaSign(kLevelId, right, text));
  }
  // A new course's level of 40 rows: 1280 pixels high.
  KGLevel* NewCourseLevel() {
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a pointer.
    EXPECT_FALSE(engine_.NewLevel(kNewLevelId, kTileSetId, 20, 40, 1, kNewLevelId).IsError());
    return engine_.GetLevel(kNewLevelId);
  }
  // Where the bob puts a sign of the given age.
  static float BobY(int age) {
    // Swings 48 px around 704 once every 6000 ms: 752 at age 1500 and 656 at age 4500.
    return static_cast<float>(704.0 + 48.0 * std::sin(2 * std::numbers::pi * (age % 6000) / 6000.0));
  }
  // Counts the ids below 200 that are in use, so a test can compare before and after to find text
  // areas left behind.
  int TextAreaCount() {
    int count = 0;
    for (int id = 0; id < 200; ++id) count += engine_.GetTextArea(id) != nullptr;
    return count;
  }
};

TEST_F(SignTest, TheSignsBobHalfAPeriodApartAtTheirSides) {
  // Low enough to release neither sign: the bob reaches 752 at most, and 752 - 64 = 688 is still
  // above the hero. StepEnemies does not update the hero, so it stays there.
  TheHero().SetPosition(320.0f, 700.0f);
  NextAreaSign* right = NewSign(true);
  NextAreaSign* left = NewSign(false);
  EXPECT_EQ(right->GetX(), 480.0f);
  EXPECT_EQ(left->GetX(), 128.0f);
  // 300 steps of 20 ms make one full period. The left sign runs 3000 ms ahead, which is why the
  // two heights add up to 1408.
  for (int step = 1; step <= 300; ++step) {
    StepEnemies();
    SCOPED_TRACE(step);
    ASSERT_NEAR(right->GetY(), BobY(20 * step), 1e-3);
    ASSERT_NEAR(left->GetY(), BobY(20 * step + 3000), 1e-3);
    ASSERT_NEAR(right->GetY() + left->GetY(), 2 * 704.0f, 1e-3) << "mirror images about 704";
    ASSERT_DOUBLE_EQ(right->GetTextArea()->GetLocation().y, right->GetY() + 3.0);
  }
  EXPECT_NEAR(right->GetY(), 704.0f, 1e-3) << "one whole period";
  EXPECT_FALSE(right->IsReleased());
  EXPECT_FALSE(left->IsReleased());
  EXPECT_STREQ(right->GetText(), "Storm Surge");
}

struct ReleaseCase {
  std::string name;
  float heroX;
  float heroAboveBy;  // sign y - hero y
  bool leftReleased;
  bool rightReleased;
};

void PrintTo(const ReleaseCase& c, std::ostream* os) { *os << c.name; }

class Release : public SignTest, public testing::WithParamInterface<ReleaseCase> {};

// A sign is released when the hero is on its side and more than 64 px above it. x 320 counts as
// right, and exactly 64 px is not enough.
TEST_P(Release, OnceTheHeroIsPastOnTheSignsSide) {
  const ReleaseCase& c = GetParam();
  TheHero().SetPosition(c.heroX, 1000.0f);
  NextAreaSign* right = NewSign(true);
  NextAreaSign* left = NewSign(false);
  // Brings the right sign to age 200 and the left one to 3200, so the next step puts them at 220
  // and 3220.
  StepEnemies(10);
  ASSERT_FALSE(right->IsReleased() || left->IsReleased()) << "the hero below";
  // Placed against the right sign's height in the next step.
  TheHero().SetPosition(c.heroX, BobY(220) - c.heroAboveBy);
  const float leftY = BobY(3220);
  StepEnemies();
  EXPECT_EQ(right->IsReleased(), c.rightReleased);
  // The left sign is then about 22 px higher than the right one, near 693 against 715. Its own
  // distance is therefore checked, and its case uses 200 px instead of 65.
  EXPECT_EQ(left->IsReleased(), c.leftReleased && leftY - 64.0f > TheHero().GetY());
}

INSTANTIATE_TEST_SUITE_P(Signs, Release,
                         testing::Values(ReleaseCase{"hero right and past", 400.0f, 65.0f, false, true},
                                         ReleaseCase{"hero right on the line", 320.0f, 65.0f, false, true},
                                         ReleaseCase{"hero right not yet past", 400.0f, 64.0f, false, false},
                                         ReleaseCase{"hero left and far past", 319.0f, 200.0f, true, false}),
                         test_support::ByPrintedCase());

TEST_F(SignTest, AReleasedSignFliesOffUpwardsAndIsRemoved) {
  TheHero().SetPosition(400.0f, 1000.0f);
  NextAreaSign* sign = NewSign(true);
  StepEnemies(10);
  TheHero().SetPosition(400.0f, 500.0f);
  StepEnemies();
  ASSERT_TRUE(sign->IsReleased());
  // Released rising at its bob's pace between ages 200 and 220, in pixels
  // per ms, then taken as pixels per step.
  const float speed = (BobY(220) - BobY(200)) / 20.0f;
  float y = sign->GetY();
  StepEnemies();
  EXPECT_NEAR(sign->GetY(), y + speed - 0.32f, 1e-4) << "0.016 per ms less each step";
  y = sign->GetY();
  StepEnemies();
  EXPECT_NEAR(sign->GetY(), y + speed - 0.64f, 1e-4);
  StepEnemies(100);
  // The growing speed covers the more than 800 px to -100 in about 70 steps, so 100 are enough.
  // Listed only compares addresses and does not touch the removed sign.
  EXPECT_FALSE(Listed(sign)) << "gone above -100";
}

TEST_F(SignTest, ACarriedSignKeepsItsPlaceOnScreenOnTheNewLevel) {
  TheHero().SetPosition(400.0f, 1000.0f);
  NextAreaSign* sign = NewSign(true, "Aqua Park");
  StepEnemies(5);
  TheHero().SetPosition(400.0f, 200.0f);
  // The first of these steps releases the sign and the other four let it fly, so it is carried
  // over in mid-flight.
  StepEnemies(5);
  ASSERT_TRUE(sign->IsReleased());
  KGLevel* level = NewCourseLevel();
  NextAreaSign carried(sign, level);
  EXPECT_EQ(carried.GetLevel(), level);
  EXPECT_EQ(carried.GetObjectId(), NextAreaSign::kObjectTemplate);
  EXPECT_EQ(carried.GetX(), sign->GetX());
  // The new level is 1280 high and the view 544, so the sign shifts down by 736 to stay at the
  // same place on screen.
  EXPECT_FLOAT_EQ(carried.GetY(), sign->GetY() + 1280.0f - 544.0f);
  EXPECT_EQ(carried.GetSpriteY(), carried.GetY());
  EXPECT_TRUE(carried.IsReleased());
  EXPECT_STREQ(carried.GetText(), "Aqua Park");
  const float y = carried.GetY();
  const float originalBefore = sign->GetY();
  StepEnemies();
  // The carried sign is a local and not in the enemy list, so it needs its own update, with the
  // same 20 ms that StepEnemies gives the original.
  ASSERT_TRUE(carried.Update(&TheHero(), 20));
  EXPECT_NEAR(carried.GetY() - y, sign->GetY() - originalBefore, 1e-4) << "flying on at the same speed";
  EXPECT_DOUBLE_EQ(carried.GetTextArea()->GetLocation().y, carried.GetY() + 3.0);
}

TEST_F(SignTest, ASignWithoutATextAreaFliesAndIsCarriedWithAnEmptyText) {
  UnknownFont font(&engine_);
  Screens.NextAreaFont = &font;
  // Taken before any sign exists, as the base for the count at the end.
  const int textAreas = TextAreaCount();
  TheHero().SetPosition(400.0f, 1000.0f);
  NextAreaSign* sign = NewSign(true);
  EXPECT_EQ(sign->GetTextArea(), nullptr);
  EXPECT_STREQ(sign->GetText(), "");
  StepEnemies(5);
  TheHero().SetPosition(400.0f, 200.0f);
  StepEnemies(5);
  EXPECT_TRUE(sign->IsReleased());
  {
    // Lives in its own block so that it is destroyed before the text areas are counted again.
    NextAreaSign carried(sign, NewCourseLevel());
    EXPECT_EQ(carried.GetTextArea(), nullptr);
    EXPECT_STREQ(carried.GetText(), "");
    EXPECT_TRUE(carried.Update(&TheHero(), 20));
    EXPECT_TRUE(carried.IsReleased());
  }
  // Destroys the original sign as well, so a text area left by either one would show up in the
  // count.
  Game.EnemyList->Clear();
  EXPECT_EQ(TextAreaCount(), textAreas);
  Screens.NextAreaFont = nullptr;
  NextAreaSign withText(kLevelId, true, "Aqua Park");
  EXPECT_NE(withText.GetTextArea(), nullptr) << "the same sign gets its text with a font the engine holds";
}

}  // namespace
