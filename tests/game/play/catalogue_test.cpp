// The sprite catalogue and the object templates on the software device.
// The sprite sheets are written by the test at the layout's sizes, each
// pixel holding its own sheet and position, so that every sprite's first
// texel tells where it was cut.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/KGSprites.h"
#include "engine/direct3d/KGSpriteDirect3D.h"
#include "game/play/ObjectTemplates.h"
#include "game/play/SpriteSheetLayout.h"
#include "game/play/Sprites.h"
#include "tests/support/game_engine_fixture.h"
#include "tests/support/png_files.h"

namespace {

using sprite_layout::kSpriteLayout;
using sprite_layout::kSpriteSheets;

// Packs the opaque alpha byte, the surface from bit 18, y from bit 9 and x from bit 0 into one
// ARGB value. The fields stay apart only while x and y are below 512 and the surface is below 64.
// Pixel (30, 384) of surface 1 gives 0x40000 + 0x30000 + 0x1E, so 0xFF07001E.
std::uint32_t PositionPixel(int surface, int x, int y) {
  return 0xFF000000u | static_cast<std::uint32_t>(surface) << 18 | static_cast<std::uint32_t>(y) << 9 |
         static_cast<std::uint32_t>(x);
}

class CatalogueTest : public game_test::GameEngineTest {
 protected:
  // Static, because the suite set-up that fills it runs without a test object. googletest runs
  // that set-up again for every suite built on this fixture, so each parameterised suite gets a
  // folder of its own and removes it at its end.
  static inline std::filesystem::path sheetFolder_;

  void SetUp() override {
    GameEngineTest::SetUp();
    StartEngine();
  }

  // Written once for all tests: encoding them is the slow part.
  static void SetUpTestSuite() {
    std::string pattern = (std::filesystem::temp_directory_path() / "windhound_sheets_XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, which is why it gets the string's writable
    // buffer. From here on the pattern holds the real folder name.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    sheetFolder_ = pattern;
    for (const sprite_layout::SpriteSheetSize& sheet : kSpriteSheets) {
      std::vector<std::uint32_t> pixels;
      for (int y = 0; y < sheet.height; ++y) {
        // Rows go from top to bottom with x running fastest, so pixel (x, y) lands at index y *
        // width + x.
        for (int x = 0; x < sheet.width; ++x) pixels.push_back(PositionPixel(sheet.surfaceId, x, y));
      }
      ASSERT_TRUE(test_support::WriteArgbPng(SheetPath(sheet.surfaceId), sheet.width, sheet.height, pixels));
    }
  }

  static void TearDownTestSuite() { std::filesystem::remove_all(sheetFolder_); }

  // The writer and the loader both take the name from here, so they agree on it: surface 4 is
  // sheet4.png.
  static std::string SheetPath(int surface) {
    return (sheetFolder_ / ("sheet" + std::to_string(surface) + ".png")).string();
  }

  // Loads the sheets under their own surface ids, skipping the one named by leaveOut; the default
  // of -1 leaves nothing out as long as no sheet has that id. A failed assertion leaves only this
  // helper: the failure is recorded, but the calling test runs on.
  void LoadSheets(int leaveOut = -1) {
    for (const sprite_layout::SpriteSheetSize& sheet : kSpriteSheets) {
      if (sheet.surfaceId == leaveOut) continue;
      ASSERT_FALSE(Engine()->LoadSpriteSurface(SheetPath(sheet.surfaceId).c_str(), sheet.surfaceId).IsError());
    }
  }

  // Reads the top-left texel of the sprite's texture through the device's lock. The sprite is
  // neither checked for null nor for its class, so a caller has to assert that it exists first,
  // and the engine must be the Direct3D one.
  std::uint32_t FirstTexel(int spriteId) {
    auto* sprite = static_cast<KGSpriteDirect3D*>(Engine()->GetSprite(spriteId));
    D3DLOCKED_RECT* locked = Objects().LockTexture(sprite->GetTextureWrapper());
    // The texel is copied out before the unlock, since the pointer is valid only while the texture
    // is locked. The read takes four bytes, so it expects a 32-bit texture format.
    const std::uint32_t texel = *static_cast<const std::uint32_t*>(locked->pBits);
    Objects().UnlockTexture(sprite->GetTextureWrapper());
    return texel;
  }

  // The order matters: sprites are cut from loaded sheets, and templates are refused when their
  // sprites are missing, as the last test of the fixture shows.
  void DefineAll() {
    LoadSheets();
    ASSERT_TRUE(DefineSprites());
    ASSERT_TRUE(DefineObjectTemplates());
  }
};

TEST_F(CatalogueTest, EveryRowOfTheLayoutBecomesASprite) {
  ASSERT_EQ(sprite_layout::kSpriteCount, 237);
  LoadSheets();
  ASSERT_TRUE(DefineSprites());
  // A repeated id would still pass every lookup below, because the engine would simply return the
  // same sprite twice. The set collapses duplicates, so its size proves that all 237 rows have
  // different ids.
  std::set<int> ids;
  for (const sprite_layout::SpriteLayoutRow& row : kSpriteLayout) {
    ids.insert(row.spriteId);
    KGSprite* sprite = Engine()->GetSprite(row.spriteId);
    ASSERT_NE(sprite, nullptr) << row.spriteId;
    EXPECT_EQ(sprite->GetWidth(), row.width) << row.spriteId;
    EXPECT_EQ(sprite->GetOriginX(), row.originX) << row.spriteId;
  }
  EXPECT_EQ(ids.size(), 237u);
}

// One row as the test expects it: the sheet's surface, the rectangle on that sheet, and the origin
// inside the sprite. The first case reads as sprite 0 on sheet 0, cut at (32, 160), 30 wide and 32
// high, with its origin at (14, 2).
struct SpriteCase {
  int id;
  int surface;
  int x, y, width, height;
  int originX, originY;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Failures then name the sprite instead of dumping the bytes of the struct.
void PrintTo(const SpriteCase& c, std::ostream* os) { *os << "sprite " << c.id; }

// The fixture already derives from a test class, so the parameter comes in through
// WithParamInterface rather than TestWithParam, which would bring a second test base.
class TellingSpriteTest : public CatalogueTest, public ::testing::WithParamInterface<SpriteCase> {};

TEST_P(TellingSpriteTest, IsCutFromItsRectangle) {
  LoadSheets();
  ASSERT_TRUE(DefineSprites());
  const SpriteCase& c = GetParam();
  KGSprite* sprite = Engine()->GetSprite(c.id);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->GetWidth(), c.width);
  EXPECT_EQ(sprite->GetHeight(), c.height);
  EXPECT_EQ(sprite->GetOriginX(), c.originX);
  EXPECT_EQ(sprite->GetOriginY(), c.originY);
  // The sheet's top-left pixel is its transparent colour.
  const bool corner = c.x == 0 && c.y == 0;
  // The transparent colour arrives in the texture as a zero texel. Sprite 100000 starts at (0, 0)
  // of sheet 1, whose pixel was written as 0xFF040000, yet 0 is expected; the other cases start
  // elsewhere and keep their position value.
  EXPECT_EQ(FirstTexel(c.id), corner ? 0u : PositionPixel(c.surface, c.x, c.y));
}

// The name generator uses the id, so a failing row is found without counting. Names have to be
// unique within the suite, so an id can be listed only once.
INSTANTIATE_TEST_SUITE_P(Rows, TellingSpriteTest,
                         ::testing::Values(SpriteCase{0, 0, 32, 160, 30, 32, 14, 2},
                                           SpriteCase{100, 0, 32, 32, 32, 46, 15, 42},
                                           SpriteCase{200, 0, 32, 96, 66, 39, 33, 37},
                                           SpriteCase{1000, 4, 32, 32, 38, 40, 19, 20},
                                           SpriteCase{2000, 1, 30, 384, 72, 76, 36, 38},
                                           SpriteCase{2001, 1, 128, 384, 92, 90, 46, 45},
                                           SpriteCase{3100, 1, 320, 256, 32, 18, 23, 9},
                                           SpriteCase{3200, 1, 384, 288, 6, 12, 3, 6},
                                           SpriteCase{14000, 3, 96, 96, 2, 2, 1, 1},
                                           SpriteCase{16000, 7, 32, 32, 192, 12, 96, 6},
                                           SpriteCase{16003, 7, 32, 128, 138, 5, 69, 2},
                                           SpriteCase{17000, 8, 32, 85, 121, 43, 60, 21},
                                           SpriteCase{100000, 1, 0, 0, 1, 1, 0, 0}),
                         [](const auto& info) { return "Sprite" + std::to_string(info.param.id); });

// Sprite 1000 is cut from sheet 4, the one left out, and is refused. Sprite 205 comes earlier and
// exists. Sprite 2000 needs sheet 1, which is loaded, so its absence shows that the definition
// stopped instead of skipping one row.
TEST_F(CatalogueTest, TheFirstRefusedSpriteEndsTheCatalogue) {
  LoadSheets(4);
  EXPECT_FALSE(DefineSprites());
  EXPECT_NE(Engine()->GetSprite(205), nullptr);
  EXPECT_EQ(Engine()->GetSprite(1000), nullptr);
  EXPECT_EQ(Engine()->GetSprite(2000), nullptr);
}

TEST_F(CatalogueTest, EveryTemplateIsBuiltInAscendingOrder) {
  DefineAll();
  const std::vector<ObjectTemplate>& templates = ObjectTemplates();
  ASSERT_EQ(templates.size(), 89u);
  for (std::size_t k = 0; k < templates.size(); ++k) {
    if (k > 0) {
      // The comparison is strict, so it rules out two templates with the same id as well as a
      // wrong order.
      EXPECT_LT(templates[k - 1].id, templates[k].id);
    }
    EXPECT_NE(Engine()->GetSpriteObject(templates[k].id), nullptr) << templates[k].id;
  }
}

struct ZOrderCase {
  int id;
  int zOrder;
};

void PrintTo(const ZOrderCase& c, std::ostream* os) { *os << "template " << c.id; }

class TemplateZOrderTest : public CatalogueTest, public ::testing::WithParamInterface<ZOrderCase> {};

TEST_P(TemplateZOrderTest, KeepsItsZOrder) {
  DefineAll();
  KGSpriteObject* object = Engine()->GetSpriteObject(GetParam().id);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetZOrder(), GetParam().zOrder);
}

// Several z-orders lie at the ends of the int range, so the value has to pass through unclamped:
// 2147483447 is INT_MAX - 200, and template 2001 sits at INT_MIN.
INSTANTIATE_TEST_SUITE_P(Templates, TemplateZOrderTest,
                         ::testing::Values(ZOrderCase{0, 0}, ZOrderCase{100, 1}, ZOrderCase{200, 10},
                                           ZOrderCase{800, 3}, ZOrderCase{1000, 3}, ZOrderCase{1001, 31},
                                           ZOrderCase{1002, 3}, ZOrderCase{1300, INT_MAX},
                                           ZOrderCase{1404, INT_MAX - 1}, ZOrderCase{1700, INT_MAX},
                                           ZOrderCase{1800, 2147483447}, ZOrderCase{2001, INT_MIN}),
                         [](const auto& info) { return "Template" + std::to_string(info.param.id); });

// One sequence as built in the engine: its type, default and frames.
struct SequenceCase {
  // Becomes part of the test's name, so it must be unique among the cases and made of letters and
  // digits only.
  std::string name;
  int templateId;
  int itemId;
  int sequenceId;
  KGSpriteAnimSequenceType type;
  // Checked apart from the frames, because it need not be the first of them: StaticEnemyBackwards
  // has 2000 as its default but starts with frame 2001.
  int defaultSprite;
  std::vector<std::pair<int, int>> frames;  // sprite, ms
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class TemplateSequenceTest : public CatalogueTest, public ::testing::WithParamInterface<SequenceCase> {};

// Collects the built frames as pairs and compares the whole list at once, so a missing, extra or
// swapped frame fails just like a wrong duration. An empty list in a case demands a sequence with
// its default sprite and no animation frames.
TEST_P(TemplateSequenceTest, HoldsItsFramesInOrder) {
  DefineAll();
  const SequenceCase& c = GetParam();
  KGSpriteObject* object = Engine()->GetSpriteObject(c.templateId);
  ASSERT_NE(object, nullptr);
  KGSpriteObjectItem* item = object->GetItem(c.itemId);
  ASSERT_NE(item, nullptr);
  KGSpriteAnimSequence* sequence = item->GetSpriteAnimSequence(c.sequenceId);
  ASSERT_NE(sequence, nullptr);
  EXPECT_EQ(sequence->GetType(), c.type);
  EXPECT_EQ(sequence->GetDefaultSpriteID(), c.defaultSprite);
  std::vector<std::pair<int, int>> frames;
  for (int k = 0; k < sequence->GetNumAnimFrames(); ++k) {
    frames.emplace_back(sequence->GetAnimFrame(k)->GetSpriteID(), sequence->GetAnimFrame(k)->GetDuration());
  }
  EXPECT_EQ(frames, c.frames);
}

const KGSpriteAnimSequenceType kOnce = KGSpriteAnimOnce;
const KGSpriteAnimSequenceType kLoop = KGSpriteAnimLoop;

// The durations add up to the length of one pass: HeroTumble runs three frames three times at 200
// ms, 1800 ms in all, and HeroMiddleSettles takes 300 + 1400 + 300 = 2000 ms. Sprite 100000, the
// single transparent pixel, serves as the empty picture in TwinkleStartsEmpty and DropperHolds.
INSTANTIATE_TEST_SUITE_P(
    Sequences, TemplateSequenceTest,
    ::testing::Values(
        SequenceCase{"StillPicture", 905, 0, 0, kOnce, 9005, {}},
        SequenceCase{"BoneSpins", 100, 0, 0, kLoop, 1000,
                     {{1000, 100}, {1001, 100}, {1002, 100}, {1003, 100}, {1004, 100}, {1005, 100}, {1006, 100},
                      {1007, 100}, {1008, 100}, {1009, 100}, {1010, 100}, {1011, 100}}},
        SequenceCase{"StaticEnemyBackwards", 200, 0, 1, kLoop, 2000, {{2001, 800}, {2000, 800}}},
        SequenceCase{"CritterThreeHops", 403, 0, 5, kLoop, 4030, {{4032, 65}, {4038, 65}, {4033, 65}}},
        SequenceCase{"CritterRests", 401, 0, 3, kOnce, 4017, {}},
        SequenceCase{"SparkleOnce", 610, 0, 0, kOnce, 6100, {{6100, 150}}},
        SequenceCase{"TwinkleStartsEmpty", 1410, 0, 0, kOnce, 100000,
                     {{14100, 100}, {14101, 100}, {14102, 100}, {14103, 100}, {14104, 100}}},
        SequenceCase{"SecondStreaker", 1601, 0, 0, kLoop, 16003, {{16003, 50}, {16004, 50}, {16005, 50}}},
        SequenceCase{"ThirdFaller", 1802, 0, 0, kLoop, 18200,
                     {{18201, 100}, {18200, 100}, {18201, 100}, {18202, 100}, {18204, 100}, {18203, 100},
                      {18204, 100}, {18205, 100}}},
        SequenceCase{"HeroTumble", 0, 0, 3, kOnce, 0,
                     {{31, 200}, {30, 200}, {0, 200}, {31, 200}, {30, 200}, {0, 200}, {31, 200}, {30, 200},
                      {0, 200}}},
        SequenceCase{"HeroMiddleSettles", 0, 1, 3, kOnce, 100,
                     {{120, 100}, {121, 100}, {122, 100}, {123, 200}, {124, 200}, {123, 200}, {124, 200},
                      {123, 200}, {124, 200}, {123, 200}, {122, 100}, {121, 100}, {120, 100}}},
        SequenceCase{"HeroHeadShakes", 0, 2, 1, kOnce, 204, {{201, 100}, {202, 150}, {203, 150}}},
        SequenceCase{"DropperHolds", 500, 1, 0, kOnce, 100000, {{100000, 200}, {5100, 200}, {100000, 200}}},
        SequenceCase{"DroppedTrail", 510, 1, 1, kLoop, 5210, {{5210, 100}, {5211, 100}}},
        SequenceCase{"SignBlinks", 1700, 5, 0, kLoop, 17009, {{17009, 200}, {17007, 200}, {17008, 200}}},
        SequenceCase{"EndingFigure", 2001, 0, 0, kLoop, 20100, {{20100, 250}, {20101, 250}}}),
    [](const auto& info) { return info.param.name; });

// Item ids with their parents, z-orders and positions.
struct ItemCase {
  std::string name;
  int templateId;
  // The test reads indices 0 to 4 without checking the length, so a row needs all five numbers. In
  // the hero's tree {2, 1, -1, 1, -31} is item 2, hanging from item 1, at z-order -1 and position
  // (1, -31).
  std::vector<std::vector<int>> items;  // id, parent, z-order, x, y
};

void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.name; }

class TemplateItemTest : public CatalogueTest, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(TemplateItemTest, FormsItsTree) {
  DefineAll();
  KGSpriteObject* object = Engine()->GetSpriteObject(GetParam().templateId);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetPrimaryItem(), object->GetItem(0));
  for (const std::vector<int>& expected : GetParam().items) {
    SCOPED_TRACE("item " + std::to_string(expected[0]));
    KGSpriteObjectItem* item = object->GetItem(expected[0]);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetZOrder(), expected[2]);
    EXPECT_EQ(item->GetX(), expected[3]);
    EXPECT_EQ(item->GetY(), expected[4]);
    // A root has no parent to look up, so its check ends here.
    if (expected[1] == KGSpriteObject::NoParent) continue;
    KGSpriteObjectItem* parent = object->GetItem(expected[1]);
    ASSERT_NE(parent, nullptr);
    // Asks the parent for its child, which proves the link from the parent's side and not only
    // that both items exist in the object.
    EXPECT_EQ(parent->FindChild(expected[0]), item);
  }
}

constexpr int kRootParent = KGSpriteObject::NoParent;

INSTANTIATE_TEST_SUITE_P(
    Trees, TemplateItemTest,
    ::testing::Values(ItemCase{"Hero", 0, {{0, kRootParent, 0, 0, 0}, {1, 0, -2, 0, 0}, {2, 1, -1, 1, -31}}},
                      ItemCase{"Gunner", 300, {{0, kRootParent, 0, 0, 0}, {1, 0, 10, 0, 21}}},
                      ItemCase{"Dropper", 500, {{0, kRootParent, 0, 0, 0}, {1, 0, -5, 25, 8}}},
                      ItemCase{"NextAreaSign", 1700,
                               {{0, kRootParent, 0, 0, 0},
                                {1, 0, -2, 0, 21},
                                {2, 0, -2, 0, 0},
                                {3, 0, -3, 0, 0},
                                {4, 0, -3, 0, 0},
                                {5, 0, -3, 0, 0}}}),
    [](const auto& info) { return info.param.name; });

// The sign's root carries both layouts in the default frames of its two
// sequences; the hero's running body lifts its middle in every frame.
TEST_F(CatalogueTest, ChildOffsetsLieOnTheirFrames) {
  DefineAll();
  KGSpriteObjectItem* sign = Engine()->GetSpriteObject(1700)->GetItem(0);
  // Items 3, 4 and 5 keep a spacing of 13 in both layouts, at 14, 27, 40 and at -33, -20, -7. What
  // differs is their side of item 2, so moving one entry alone would break the row.
  const struct {
    int sequence;
    int child;
    int x, y;
  } layouts[] = {{0, 2, -64, -32}, {0, 3, 14, -17}, {0, 4, 27, -17}, {0, 5, 40, -17},
                 {1, 2, -2, -32},  {1, 3, -33, -17}, {1, 4, -20, -17}, {1, 5, -7, -17}};
  for (const auto& layout : layouts) {
    const KGPointInt shift =
        sign->GetSpriteAnimSequence(layout.sequence)->GetDefaultSpriteFrame()->GetChildSOICoordAdj(layout.child);
    EXPECT_EQ(shift.x, layout.x) << "sequence " << layout.sequence << " child " << layout.child;
    EXPECT_EQ(shift.y, layout.y) << "sequence " << layout.sequence << " child " << layout.child;
  }
  KGSpriteAnimSequence* running = Engine()->GetSpriteObject(0)->GetItem(0)->GetSpriteAnimSequence(2);
  // Asserted before the loop, which would otherwise ask for frames that are not there.
  ASSERT_EQ(running->GetNumAnimFrames(), 4);
  for (int frame = 0; frame < 4; ++frame) {
    const KGPointInt shift = running->GetAnimFrame(frame)->GetChildSOICoordAdj(1);
    EXPECT_EQ(shift.x, 0);
    EXPECT_EQ(shift.y, -1);
  }
}

// The engine is running, but neither sheets nor sprites were set up. Template 100 animates sprites
// 1000 to 1011, so it cannot be built, and the definition has to report failure.
TEST_F(CatalogueTest, ATemplateWithoutItsSpritesEndsTheTemplates) {
  EXPECT_FALSE(DefineObjectTemplates());
  EXPECT_EQ(Engine()->GetSpriteObject(100), nullptr);
}

}  // namespace
