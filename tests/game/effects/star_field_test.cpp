// Star fields: the generation tables, the ordering method, the init errors
// and counts, the scroll walk's culling and wrapping, twinkling, and the
// pixels of both Direct3D paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/direct3d/KGDirect3DObjects.h"
#include "game/effects/EffectInitData.h"
#include "game/effects/StarField.h"
#include "game/effects/SwapAndRetest.h"
#include "game/play/GameRandom.h"
#include "tests/engine/direct3d/recording_device.h"
#include "tests/game/effects/effect_fixture.h"
#include "tests/support/case_names.h"

namespace {

using effects_test::Brightness;
using effects_test::EffectTest;

// The method as worded: swap in the first smaller later key, look again.
std::vector<int> LiteralSwapAndRetest(std::vector<int> keys) {
  // origin[k] follows keys[k] through each swap, so the result lists, place by place, the index
  // the key had in the input. That is the form SwapAndRetestOrder returns.
  std::vector<int> origin(keys.size());
  for (std::size_t k = 0; k < keys.size(); ++k) origin[k] = static_cast<int>(k);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    for (std::size_t j = i + 1; j < keys.size(); ++j) {
      if (keys[j] < keys[i]) {
        std::swap(keys[i], keys[j]);
        std::swap(origin[i], origin[j]);
        // Setting j back to i makes the loop's ++j resume at i + 1, so the whole tail is tested
        // again against the new, smaller keys[i]. The rescan ends because each swap strictly
        // lowers keys[i]. The strict comparison also leaves equal keys where they are.
        j = i;
      }
    }
  }
  return origin;
}

// With keys 40, 40, 20 the first pass skips the equal 40 and swaps the 20 to the front, which
// throws the first 40 to the back. The origins become 2, 1, 0, where a stable sort would give 2,
// 0, 1, so std::stable_sort cannot stand in for this method.
TEST(SwapAndRetest, EqualChancesEndYellowBlueWhite) {
  EXPECT_EQ(SwapAndRetestOrder({40, 40, 20}), (std::vector<int>{2, 1, 0}));
}

TEST(SwapAndRetest, LeavesEveryArrayAsTheWordedMethodDoes) {
  // The fixed seed gives the same 200 arrays on each run, so a failing round number can be
  // reproduced.
  std::mt19937 random(5);
  for (int round = 0; round < 200; ++round) {
    // Lengths run from 0 to 59, which takes in the empty array. The spread of 1 to 7 possible
    // values forces many duplicates, and it is the order among equal keys that tells this method
    // from an ordinary sort.
    std::vector<int> keys(random() % 60);
    const int spread = 1 + static_cast<int>(random() % 7);
    for (int& key : keys) key = static_cast<int>(random() % spread);
    ASSERT_EQ(SwapAndRetestOrder(keys), LiteralSwapAndRetest(keys)) << "round " << round;
  }
}

struct ColorRollCase {
  int roll;
  int colorIndex;
};
void PrintTo(const ColorRollCase& c, std::ostream* out) { *out << "roll " << c.roll << " picks " << c.colorIndex; }

class StarColorRolls : public ::testing::TestWithParam<ColorRollCase> {};

// The chances go in as white 85, blue 10, yellow 5, and the indexes 0, 1, 2 name them in that
// order. Sorted upwards and summed they give yellow 5, blue 15, white 100. The first entry whose
// sum is above the roll wins, so roll 4 is yellow, 5 and 14 are blue, and 15 is white.
TEST_P(StarColorRolls, DefaultChancesPickYellowThenBlueThenWhite) {
  EXPECT_EQ(PickStarColorIndex(MakeStarColorTable(85, 10, 5), GetParam().roll), GetParam().colorIndex);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, StarColorRolls,
                         ::testing::Values(ColorRollCase{0, 2}, ColorRollCase{4, 2}, ColorRollCase{5, 1},
                                           ColorRollCase{14, 1}, ColorRollCase{15, 0}, ColorRollCase{99, 0}),
                         test_support::ByPrintedCase());

struct SizeTableCase {
  std::string name;
  float skew;
  int classes;
  std::vector<std::pair<int, int>> table;  // (class, cumulative chance)
};
void PrintTo(const SizeTableCase& c, std::ostream* out) { *out << c.name; }

class SizeClassTables : public ::testing::TestWithParam<SizeTableCase> {};

TEST_P(SizeClassTables, FollowTheSkew) {
  std::vector<std::pair<int, int>> made;
  // Entries are flattened to pairs so that one EXPECT_EQ compares the order of the classes as well
  // as their cumulative chances.
  for (const SizeClassEntry& entry : MakeSizeClassTable(GetParam().skew, GetParam().classes)) {
    made.emplace_back(entry.sizeClass, entry.chance);
  }
  EXPECT_EQ(made, GetParam().table);
}

// The second numbers are running sums. For skew 0.75 the single chances are 0, 1, 6, 13, 26 and 54
// for classes 5, 4, 3, 0, 2 and 1, so the entries stand in order of rising chance and not of
// class. The last two cases show skews whose table shrinks to a single entry of 100.
INSTANTIATE_TEST_SUITE_P(
    Skews, SizeClassTables,
    ::testing::Values(SizeTableCase{"six classes skew 0.75", 0.75f, 6, {{5, 0}, {4, 1}, {3, 7}, {0, 20}, {2, 46}, {1, 100}}},
                      SizeTableCase{"four classes skew 0.5", 0.5f, 4, {{0, 4}, {3, 8}, {2, 53}, {1, 100}}},
                      SizeTableCase{"skew 2 all smallest", 2.0f, 6, {{0, 100}}},
                      SizeTableCase{"skew -1 all largest", -1.0f, 6, {{5, 100}}}),
    test_support::ByPrintedCase());

// Class 5 leads this table with a cumulative chance of 0. Roll 0 is the edge that matters: a pick
// that accepted a roll equal to the chance would return class 5 there.
TEST(SizeClassTables, AClassOfChanceZeroIsNeverPicked) {
  const std::vector<SizeClassEntry> table = MakeSizeClassTable(0.75f, 6);
  for (int roll = 0; roll < 100; ++roll) EXPECT_NE(PickSizeClass(table, roll), 5) << roll;
}

struct TwinkleCase {
  std::uint32_t tick;
  std::uint32_t color;
};
void PrintTo(const TwinkleCase& c, std::ostream* out) { *out << "tick " << c.tick; }

class Twinkle : public ::testing::TestWithParam<TwinkleCase> {};

TEST_P(Twinkle, DimsEachColourByteByTheDistanceFromHalfThePeriod) {
  // The fourth value packs two things: the size class from bit 12 up and the twinkle amplitude
  // below it. Here the class is 0 and the amplitude 100.
  const StarRecord star{0.0f, 0.0f, 0x00FFC83C, 100, 255, 1000, 500};
  EXPECT_EQ(TwinkledColor(star, GetParam().tick), GetParam().color);
}

// Ticks 500 and 1500 are both at the middle of a 1000-tick period and keep the full colour. Tick 0
// is 500 away and loses the whole amplitude: FF becomes 9B, C8 becomes 64, and 3C, being less than
// 100, stops at 0 and does not wrap. Tick 250 is half as far and loses 50 from each byte.
INSTANTIATE_TEST_SUITE_P(Ticks, Twinkle,
                         ::testing::Values(TwinkleCase{500, 0x00FFC83C}, TwinkleCase{1500, 0x00FFC83C},
                                           TwinkleCase{0, 0x009B6400}, TwinkleCase{250, 0x00CD960A}),
                         test_support::ByPrintedCase());

TEST(Twinkle, AStarWithoutAmplitudeKeepsItsColour) {
  // The value 3 << 12 sets the size class and leaves the amplitude bits at zero. Tick 0 is where
  // dimming would be strongest, so a class bit leaking into the amplitude would show here.
  const StarRecord star{0.0f, 0.0f, 0x00123456, 3 << 12, 255, 1000, 500};
  EXPECT_EQ(TwinkledColor(star, 0), 0x00123456u);
}

// A field bound to viewport 0 whose shown stars are logged.
class LoggingStarField : public KStarFieldDirect3D {
 public:
  LoggingStarField(KGraphicsEngine* engine, int typeId, int instanceId)
      : KStarFieldDirect3D(engine, typeId, instanceId) {}
  // The position is logged before the call goes on to the base class, so the star is still drawn
  // and the log can be held against the device calls of the same frame.
  void DrawStar(double x, double y, std::uint32_t color, int sizeClass, std::uint8_t alpha) override {
    shown.push_back({x, y});
    KStarFieldDirect3D::DrawStar(x, y, color, sizeClass, alpha);
  }
  // Positions pile up over frames in the order of drawing. A test that compares two frames has to
  // clear this between them.
  std::vector<std::pair<double, double>> shown;
};
constexpr int kLoggingType = 63;

// Gives a plain field, with wrap, topBias and twinkle left for a test to set on the returned
// record. Tests that scroll pass effects_test::kLevel in place of the default level.
KStarFieldInitData FieldRecord(int width, int height, float density, std::uint32_t level = 0xFFFFFFFE) {
  return KStarFieldInitData(level, 0, 0, 0, width, height, density, false, 0.5f, false, 1.0f, 1.0f, false, 0, false,
                            1.0f, nullptr, nullptr, 1.0f);
}

class StarFieldTest : public EffectTest {
 protected:
  // The record is taken by value, so a test can reuse or change its own copy afterwards. The
  // address given to Create is that of a parameter and dies when this call returns.
  KStarFieldDirect3D* AddField(KStarFieldInitData record) {
    return Create<KStarFieldDirect3D>(KEffectStarField, &record);
  }

  // The type has to be registered under kLoggingType before Create asks for that id.
  LoggingStarField* AddLoggingField(KStarFieldInitData record) {
    KEffectCreatorType<LoggingStarField> type(kLoggingType);
    Engine()->RegisterCustomObjectType(&type);
    return Create<LoggingStarField>(kLoggingType, &record);
  }

  // Overwrites the first generated star and cuts the count to one, so the field must have been
  // created with at least one star. The replacement is white with full alpha and no twinkle
  // amplitude, which leaves its place and size class as the things under test.
  static void OneStar(KStarField* field, float x, float y, int sizeClass) {
    field->stars[0] = StarRecord{x, y, 0x00FFFFFF, static_cast<std::uint16_t>(sizeClass << 12), 255, 1000, 500};
    field->starCount = 1;
  }
};

struct InitErrorCase {
  std::string name;
  // In the order white, blue, yellow, as the test below copies them into the record.
  int chances[3];
  float density;
  std::string message;
};
void PrintTo(const InitErrorCase& c, std::ostream* out) { *out << c.name; }

class StarFieldInitErrors : public StarFieldTest, public ::testing::WithParamInterface<InitErrorCase> {};

TEST_P(StarFieldInitErrors, AreReturnedVerbatim) {
  KStarFieldInitData record = FieldRecord(640, 480, GetParam().density);
  record.whiteChance = GetParam().chances[0];
  record.blueChance = GetParam().chances[1];
  record.yellowChance = GetParam().chances[2];
  EXPECT_EQ(CreationError(KEffectStarField, &record), GetParam().message);
}

// The first record fails because 50 + 30 + 30 is 110. The second has valid chances, but 640 * 480
// * 0.000001 is about 0.3 and truncates to no stars, so the failure comes from the count alone.
INSTANTIATE_TEST_SUITE_P(
    Records, StarFieldInitErrors,
    ::testing::Values(
        InitErrorCase{"chances total 110", {50, 30, 30}, 0.001f, "Combined Color Chance Entries Do Not Total 100%\nTotal: 110%"},
        InitErrorCase{"no star at a millionth", {85, 10, 5}, 0.000001f, "Starfield Creation Error\nNumber of Stars to Create Equals Zero"}),
    test_support::ByPrintedCase());

// 307200 pixels at 0.0005 make 153.6, truncated to 153. A density of 2.0 is clamped to 1.0, which
// gives one star for each pixel, 307200, and not twice that.
TEST_F(StarFieldTest, CountsStarsByAreaAndClampedDensity) {
  EXPECT_EQ(AddField(FieldRecord(640, 480, 0.0005f))->starCount, 153u);
  EXPECT_EQ(AddField(FieldRecord(640, 480, 2.0f))->starCount, 307200u);
}

TEST_F(StarFieldTest, OneSeedMakesTheSameStars) {
  GameSrand(9);
  const KStarFieldDirect3D* first = AddField(FieldRecord(300, 200, 0.01f));
  // Seeding again puts the generator back where it stood for the first field. Without it the
  // second field would go on along the same random sequence and differ.
  GameSrand(9);
  const KStarFieldDirect3D* second = AddField(FieldRecord(300, 200, 0.01f));
  ASSERT_EQ(first->starCount, second->starCount);
  for (std::uint32_t k = 0; k < first->starCount; ++k) {
    ASSERT_EQ(first->stars[k].x, second->stars[k].x);
    ASSERT_EQ(first->stars[k].y, second->stars[k].y);
    ASSERT_EQ(first->stars[k].color, second->stars[k].color);
    ASSERT_EQ(first->stars[k].flags, second->stars[k].flags);
    ASSERT_EQ(first->stars[k].alpha, second->stars[k].alpha);
  }
}

// The bounds are half open: a star may lie at 0 but not at the width or height. Neighbours of
// equal class are allowed, so the check asks for a class that never falls along the array.
TEST_F(StarFieldTest, StarsAreSortedBySizeClassAndInsideTheField) {
  const KStarFieldDirect3D* field = AddField(FieldRecord(300, 200, 0.02f));
  for (std::uint32_t k = 0; k < field->starCount; ++k) {
    const StarRecord& star = field->stars[k];
    EXPECT_GE(star.x, 0.0f);
    EXPECT_LT(star.x, 300.0f);
    EXPECT_GE(star.y, 0.0f);
    EXPECT_LT(star.y, 200.0f);
    if (k > 0) {
      EXPECT_LE(field->stars[k - 1].SizeClass(), star.SizeClass());
    }
  }
}

// The fade divides by the height less one, as the 299 for a field of 300 rows shows in the next
// test. With a single row that divisor is zero, so this height needs its own answer, full alpha.
TEST_F(StarFieldTest, ATopBiasedFieldOfOneRowKeepsFullAlpha) {
  KStarFieldInitData record = FieldRecord(400, 1, 0.5f);
  record.topBias = true;
  const KStarFieldDirect3D* field = AddField(record);
  for (std::uint32_t k = 0; k < field->starCount; ++k) ASSERT_EQ(field->stars[k].alpha, 255) << k;
}

TEST_F(StarFieldTest, TopBiasFadesAndGathersStarsTowardsTheTop) {
  KStarFieldInitData record = FieldRecord(400, 300, 0.02f);
  record.topBias = true;
  const KStarFieldDirect3D* field = AddField(record);
  int upper = 0;
  for (std::uint32_t k = 0; k < field->starCount; ++k) {
    const StarRecord& star = field->stars[k];
    upper += star.y < 150.0f;
    // Alpha falls in a straight line from 255 at y = 0 towards 0 at the last row. At y = 149.5,
    // half of 299, it is 127.5, truncated to 127.
    EXPECT_EQ(star.alpha, static_cast<int>((1.0 - star.y / 299.0) * 255.0) & 0xFF) << k;
  }
  // An even spread would put about half of the stars in the upper 150 rows. Asking for more than
  // two thirds leaves room for chance and still fails when the bias is missing.
  EXPECT_GT(upper, static_cast<int>(field->starCount) * 2 / 3);
}

TEST_F(StarFieldTest, AttractorsPullStarsTowardsTheirCentre) {
  KTVector<StarAttractor> attractors;
  attractors.Add(StarAttractor(200, 150, 0.0f, 1000.0f));
  KStarFieldInitData plain = FieldRecord(400, 300, 0.01f);
  // Both fields start from the same seed and the same record apart from the attractors, so the
  // drop in mean distance can be put down to the pull and not to a different draw of stars.
  GameSrand(3);
  const KStarFieldDirect3D* free = AddField(plain);
  KStarFieldInitData pulled = plain;
  pulled.attractors = &attractors;
  GameSrand(3);
  const KStarFieldDirect3D* attracted = AddField(pulled);
  const auto meanDistance = [](const KStarFieldDirect3D* field) {
    double sum = 0.0;
    for (std::uint32_t k = 0; k < field->starCount; ++k) {
      sum += std::hypot(field->stars[k].x - 200.0, field->stars[k].y - 150.0);
    }
    return sum / field->starCount;
  };
  EXPECT_LT(meanDistance(attracted), meanDistance(free) * 0.8);
}

struct CullCase {
  float x;
  bool shown;
};
void PrintTo(const CullCase& c, std::ostream* out) {
  *out << "x " << c.x << (c.shown ? " shown" : " culled");
}

class StarCulling : public StarFieldTest, public ::testing::WithParamInterface<CullCase> {};

// A class-0 star reaches one pixel left and two right of its place.
TEST_P(StarCulling, ShowsAClassZeroStarWhileAnyColumnIsInView) {
  // The field is 800 wide, wider than the 640 pixel frame, so that x = 640 and 641 are still
  // inside the field. A star missing there was culled by the view and not by the field's edge.
  LoggingStarField* field = AddLoggingField(FieldRecord(800, 480, 0.001f));
  OneStar(field, GetParam().x, 100.0f, 0);
  FrameAt(0);
  EXPECT_EQ(field->shown.size(), GetParam().shown ? 1u : 0u);
}

// At -2 the star's two columns to the right end exactly at 0 and nothing shows, while at -1.5 half
// a pixel remains. At 640 the one column to the left covers 639, the last in view, and at 641 it
// starts at 640, just outside.
INSTANTIATE_TEST_SUITE_P(Edges, StarCulling,
                         ::testing::Values(CullCase{-2.0f, false}, CullCase{-1.5f, true}, CullCase{640.0f, true},
                                           CullCase{641.0f, false}),
                         test_support::ByPrintedCase());

TEST_F(StarFieldTest, AWrappingFieldShowsStarsLeftOfTheScrollInTheRepeat) {
  ShowLevel(2, 100, 30);
  KStarFieldInitData record = FieldRecord(640, 480, 0.001f, effects_test::kLevel);
  record.wrap = true;
  record.referenceLayerId = 0;
  LoggingStarField* field = AddLoggingField(record);
  OneStar(field, 10.0f, 100.0f, 0);
  MoveCamera(1000.0, 240.0);
  FrameAt(0);
  const double left = LayerAt(0)->GetPixelViewReal().left;
  ASSERT_GT(left, 0.0);
  // The factor is worked back from the layer's real left edge so that the scroll comes to 600
  // wherever the camera ended up. The log is then cleared, since the first frame was drawn with
  // another factor. Rounding the factor to float is why the checks allow 1e-3.
  field->scrollFactorX = static_cast<float>(600.0 / left);
  field->shown.clear();
  FrameAt(0);
  EXPECT_NEAR(field->scrollX, 600.0, 1e-3);
  // The view runs from 600 to 600 + 640 = 1240, which is 600 past the field's width of 640. The
  // star at 10 lies left of the scroll, so it can appear only in the repeat, at 10 + 640 - 600 =
  // 50.
  EXPECT_NEAR(field->viewRight, 1240.0, 1e-3);
  EXPECT_NEAR(field->overflowX, 600.0, 1e-3);
  ASSERT_EQ(field->shown.size(), 1u);
  EXPECT_NEAR(field->shown[0].first, 50.0, 1e-3);
}

TEST_F(StarFieldTest, AWrappingFieldScrolledByItsOwnWidthLooksTheSame) {
  ShowLevel(1, 100, 30);
  KStarFieldInitData record = FieldRecord(640, 480, 0.004f, effects_test::kLevel);
  record.wrap = true;
  AddField(record);
  MoveCamera(700.0, 240.0);
  const platform::d3d::Pixels before = FrameAt(0);
  // Moving by 640, the field's own width, shifts the pattern by one whole repeat, so the two
  // frames must agree bit for bit and need no tolerance.
  MoveCamera(700.0 + 640.0, 240.0);
  const platform::d3d::Pixels after = FrameAt(0);
  KeepPicture("star_field_wrapped", after);
  int lit = 0;
  for (std::uint32_t pixel : after.argb) lit += Brightness(pixel) > 24;
  // Two black frames would also be equal. This makes sure that stars were in fact drawn.
  EXPECT_GT(lit, 1000);
  EXPECT_EQ(before.argb, after.argb);
}

// No frame is drawn here, so the values come from creation alone. Although wrap is on, the view is
// exactly as large as the field, nothing runs over its edge, and neither axis has to wrap.
TEST_F(StarFieldTest, BeforeItsFirstScrolledDrawTheViewIsTheFieldAtScrollZero) {
  KStarFieldInitData record = FieldRecord(500, 400, 0.001f);
  record.wrap = true;
  const KStarFieldDirect3D* field = AddField(record);
  EXPECT_EQ(field->viewRight, 500.0);
  EXPECT_EQ(field->viewBottom, 400.0);
  EXPECT_FALSE(field->wrapsX);
  EXPECT_FALSE(field->wrapsY);
}

// Lit pixels of a frame with the positions where they are.
std::vector<std::pair<int, int>> LitPixels(const platform::d3d::Pixels& frame, int threshold = 24) {
  std::vector<std::pair<int, int>> lit;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      if (Brightness(frame.At(x, y)) > threshold) lit.emplace_back(x, y);
    }
  }
  return lit;
}

TEST_F(StarFieldTest, StarsStayInsideTheFieldOnScreenAndSitAtTheirPlaces) {
  const KStarFieldDirect3D* field = AddField(FieldRecord(200, 150, 0.01f));
  const platform::d3d::Pixels frame = FrameAt(0);
  KeepPicture("star_field_points", frame);
  const auto lit = LitPixels(frame);
  ASSERT_FALSE(lit.empty());
  for (const auto& [x, y] : lit) {
    // Larger stars may reach past the field's edge, so three pixels are allowed on each side of
    // the 200 by 150 area.
    ASSERT_TRUE(x >= -3 && x < 203 && y >= -3 && y < 153) << x << ", " << y;
  }
  int dark = 0;
  for (std::uint32_t k = 0; k < field->starCount; ++k) {
    dark += Brightness(frame.At(static_cast<int>(field->stars[k].x), static_cast<int>(field->stars[k].y))) <= 24;
  }
  // Up to one star in twenty may be dark at its own pixel, which is 15 of about 300. The check is
  // on the placing of the field as a whole and not on each single star.
  EXPECT_LE(dark, static_cast<int>(field->starCount) / 20);
}

// Stars are matched by where they were shown: the field's right edge is in
// view, so no star enters and every star of the second frame lies 10 px left
// of one of the first.
TEST_F(StarFieldTest, AReferenceLayerMovedBy20MovesHalfFactorStarsBy10) {
  ShowLevel(1, 100, 30);
  KStarFieldInitData record = FieldRecord(600, 400, 0.002f, effects_test::kLevel);
  record.scrollFactorX = 0.5f;
  LoggingStarField* field = AddLoggingField(record);
  MoveCamera(1000.0, 240.0);
  FrameAt(0);
  // This has to be a copy, because the log is cleared before the second frame.
  const auto before = field->shown;
  const double leftBefore = LayerAt(0)->GetPixelViewReal().left;
  field->shown.clear();
  MoveCamera(1020.0, 240.0);
  FrameAt(20);
  // First makes sure that the layer itself moved by 20. Only then does a star shift of 10 prove
  // the factor of 0.5.
  ASSERT_NEAR(LayerAt(0)->GetPixelViewReal().left - leftBefore, 20.0, 1e-6);
  ASSERT_GT(field->shown.size(), 10u);
  for (const auto& [x, y] : field->shown) {
    bool matched = false;
    // The shift in x goes through floating point and gets a small tolerance. The camera did not
    // move vertically, so y must be identical.
    for (const auto& [bx, by] : before) matched |= std::abs(bx - 10.0 - x) < 1e-4 && by == y;
    EXPECT_TRUE(matched) << x << ", " << y;
  }
}

TEST_F(StarFieldTest, TwinklingChangesBrightnessNeverPosition) {
  KStarFieldInitData record = FieldRecord(200, 150, 0.01f);
  record.twinkle = true;
  AddField(record);
  const platform::d3d::Pixels bright = FrameAt(500);
  const platform::d3d::Pixels dim = FrameAt(1000);
  int changed = 0;
  for (std::size_t k = 0; k < bright.argb.size(); ++k) {
    const bool litBright = Brightness(bright.argb[k]) > 0;
    const bool litDim = Brightness(dim.argb[k]) > 0;
    // The check runs one way: a pixel lit at tick 1000 must be lit at tick 500, but a star may dim
    // to black and drop out. It depends on tick 500 being the brighter moment of the two.
    if (litDim) {
      EXPECT_TRUE(litBright) << k;
    }
    changed += bright.argb[k] != dim.argb[k];
  }
  EXPECT_GT(changed, 0);
}

TEST_F(StarFieldTest, ClassesInARowDrawInBatchesOfTheirSize) {
  LoggingStarField* field = AddLoggingField(FieldRecord(640, 480, 0.01f));
  // The recording starts after the field was created, so the calls counted below are those of the
  // one frame.
  d3d_engine_test::DeviceRecording recording(Objects());
  FrameAt(0);
  int points = 0;
  for (const d3d_engine_test::DeviceCall& call : recording.device.calls) {
    if (call.name != "DrawPrimitive") continue;
    EXPECT_EQ(call.first, static_cast<DWORD>(D3DPT_POINTLIST));
    EXPECT_LE(call.value, 1000u);
    points += static_cast<int>(call.value);
  }
  // In a point list each primitive is one star, so the primitive counts must add up to the logged
  // stars. The field makes about 3072 of them, which at 1000 a call cannot fit into fewer than
  // four.
  EXPECT_EQ(points, static_cast<int>(field->shown.size()));
  EXPECT_GT(points, 3000);
}

// Centre of mass and brightness sum of the lit pixels near each place.
struct Blob {
  double x = 0.0;
  double y = 0.0;
  double weight = 0.0;
};

// The window is 9 by 9 pixels, which stays clear of neighbours as long as stars are well over 9
// apart. Adding 0.5 measures from pixel centres. An unlit window keeps weight 0 and skips the
// division, so callers must check the weight before trusting the centre.
Blob BlobAround(const platform::d3d::Pixels& frame, int cx, int cy) {
  Blob blob;
  for (int y = cy - 4; y <= cy + 4; ++y) {
    for (int x = cx - 4; x <= cx + 4; ++x) {
      if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) continue;
      const double w = Brightness(frame.At(x, y));
      blob.x += w * (x + 0.5);
      blob.y += w * (y + 0.5);
      blob.weight += w;
    }
  }
  if (blob.weight > 0.0) {
    blob.x /= blob.weight;
    blob.y /= blob.weight;
  }
  return blob;
}

TEST_F(StarFieldTest, WithoutPointSpritesQuadsPutTheStarsAtTheSameCentres) {
  // Lays the stars on a grid of 14 columns and 10 rows, 40 pixels apart, going round the six size
  // classes. The field must have at least 140 stars to begin with; the rest are overwritten too,
  // but fall away when the count is cut.
  const auto spaced = [](KStarField* field) {
    for (std::uint32_t k = 0; k < field->starCount; ++k) {
      field->stars[k] = StarRecord{30.0f + 40.0f * (k % 14), 30.0f + 40.0f * (k / 14 % 10), 0x00FFFFFF,
                                   static_cast<std::uint16_t>((k % 6) << 12), 255, 1000, 500};
    }
    field->starCount = 140;
  };
  spaced(AddField(FieldRecord(640, 480, 0.001f)));
  const platform::d3d::Pixels points = FrameAt(0);
  // The first frame's pixels are already held in points, so they outlive the restart. The field is
  // created anew afterwards, and the same grid is laid on it.
  RestartWithoutPointSprites();
  KStarFieldDirect3D* quads = AddField(FieldRecord(640, 480, 0.001f));
  ASSERT_FALSE(quads->pointSprites);
  EXPECT_EQ(quads->batchSize, 250);
  spaced(quads);
  const platform::d3d::Pixels drawn = FrameAt(0);
  KeepPicture("star_field_quads", drawn);
  for (int k = 0; k < 140; ++k) {
    const int cx = 30 + 40 * (k % 14);
    const int cy = 30 + 40 * (k / 14 % 10);
    const Blob a = BlobAround(points, cx, cy);
    const Blob b = BlobAround(drawn, cx, cy);
    // Guards the division by a.weight below and rules out a match between two empty windows.
    ASSERT_GT(a.weight, 0.0) << k;
    EXPECT_NEAR(a.x, b.x, 0.5) << k;
    EXPECT_NEAR(a.y, b.y, 0.5) << k;
    EXPECT_NEAR(b.weight / a.weight, 1.0, 0.25) << k;
  }
}

TEST_F(StarFieldTest, QuadsGoInBatchesOf250) {
  RestartWithoutPointSprites();
  AddField(FieldRecord(640, 480, 0.002f));
  d3d_engine_test::DeviceRecording recording(Objects());
  FrameAt(0);
  int quads = 0;
  for (const d3d_engine_test::DeviceCall& call : recording.device.calls) {
    if (call.name != "DrawPrimitive") continue;
    EXPECT_EQ(call.first, static_cast<DWORD>(D3DPT_TRIANGLELIST));
    // A quad is two triangles, so 250 quads are 500 primitives, and half the primitive count gives
    // the stars. The total of 614 is 307200 * 0.002 truncated, so each star of the field is drawn
    // once.
    EXPECT_LE(call.value, 500u);
    quads += static_cast<int>(call.value) / 2;
  }
  EXPECT_EQ(quads, 614);
}

}  // namespace
