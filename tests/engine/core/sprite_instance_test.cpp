// Sprite instances through the headless back end: the per-definition lists,
// creation and binding failures, placement of the item tree, the transform
// calls, draw-list keys, the items' fate when their layer or level goes,
// duplication, and draw-time interpolation of the recorded items.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <vector>

#include "engine/core/KGSpriteInstances.h"
#include "tests/engine/core/HeadlessEngine.h"
#include "tests/support/case_names.h"

namespace {

using namespace headless;

// One object definition with three linked items is set up, and the tests make instances of it in a
// level and follow them from creation to deletion. An instance holds the place and the tree, while
// its items are what the layer's draw lists contain and what a frame records. A child's position
// and angle are worked out from its parent's, so moving or turning the root carries the arm and
// the hand along. Draw tests depend on order: a step of the clock saves the pose, later changes
// set the current one, and the interpolation amount mixes them in the next frame.
constexpr int kLevel = 1;
constexpr int kObject = 5;
constexpr int kRoot = 1;
constexpr int kArm = 2;
constexpr int kHand = 3;
// Sequence ids are counted within an item and are separate from item ids, so this may equal kRoot.
constexpr int kStand = 1;
constexpr int kWave = 2;

// A root, an arm above it at (0, -31) and a hand on the arm's end, all
// showing 16 x 16 sprites centred on their origin.
class SpriteInstanceTest : public ::testing::Test {
 protected:
  // The sprites exist before the sequences that name them, and each item's parent before the item.
  // The level has two layers, 0 and 1. The z-orders 0, 1 and 2 for root, arm and hand decide the
  // order in which they are listed and drawn.
  void SetUp() override {
    ASSERT_FALSE(engine.Start().IsError());
    for (int id : {10, 20, 21}) ASSERT_TRUE(engine.NewSprite(id, 1, 0, 0, 16, 16, 8, 8));
    ASSERT_NE(engine.AddLevel(kLevel, 2), nullptr);
    object = engine.NewSpriteObject(kObject, 3);
    KGSpriteObjectItem* root = object->NewSpriteObjectItem(KGSpriteObject::NoParent, kRoot, 0);
    arm = object->NewSpriteObjectItem(kRoot, kArm, 1);
    KGSpriteObjectItem* hand = object->NewSpriteObjectItem(kArm, kHand, 2);
    arm->SetCoord(0, -31);
    for (KGSpriteObjectItem* item : {root, arm, hand}) {
      // These sequences get no frames, so the items keep showing the default sprite 10 however far
      // the clock runs.
      ASSERT_NE(item->CreateSpriteAnimSequence(kStand, 10, KGSpriteAnimLoop), nullptr);
    }
    // The root alone has this second sequence, which lets a test change its shown sprite while the
    // arm and hand stay the same.
    KGSpriteAnimSequence* wave = root->CreateSpriteAnimSequence(kWave, 20, KGSpriteAnimLoop);
    ASSERT_TRUE(wave->AppendAnimFrame(20, 100));
    ASSERT_TRUE(wave->AppendAnimFrame(21, 100));
  }

  KGSpriteInstance* NewInstance(int layer = 1) { return engine.NewSpriteInstance(kObject, kLevel, layer); }

  std::vector<DrawRecord> DrawnItems() {
    // Earlier records are cleared first, so the result is one frame's items in the order they were
    // drawn. They are copied out and stay valid when the next frame replaces the engine's records.
    engine.draws.clear();
    EXPECT_FALSE(engine.DrawFrame().IsError());
    std::vector<DrawRecord> items;
    for (const DrawRecord& r : engine.draws) {
      if (r.kind == "sprite item") items.push_back(r);
    }
    return items;
  }

  void ShowLevel() {
    // The frame needs a viewport that shows the level. The tests that read values straight from
    // the instances do without it.
    ASSERT_NE(engine.AddViewPort(0, RECT{0, 0, 639, 479}), nullptr);
    ASSERT_FALSE(engine.SetViewPortLevel(0, kLevel).IsError());
  }

  HeadlessEngine engine;
  KGSpriteObject* object = nullptr;
  KGSpriteObjectItem* arm = nullptr;
};

TEST_F(SpriteInstanceTest, OneListPerDefinitionLivesAsLongAsItsInstances) {
  KGSpriteInstance* first = NewInstance();
  KGSpriteInstance* second = NewInstance();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetInstanceID(), first->GetInstanceID() + 1);
  EXPECT_EQ(engine.SpriteInstances().GetNumLists(), 1);
  EXPECT_EQ(engine.SpriteInstances().GetNumSpriteInstances(kObject), 2);
  EXPECT_EQ(engine.GetSpriteInstance(second->GetInstanceID()), second);
  EXPECT_EQ(engine.SpriteInstances().GetByIndex(kObject, 1), second);

  // The id is copied out because the pointer must not be used once the instance is deleted.
  const int firstId = first->GetInstanceID();
  EXPECT_TRUE(engine.DeleteSpriteInstance(firstId));
  EXPECT_EQ(engine.GetSpriteInstance(firstId), nullptr);
  EXPECT_FALSE(engine.DeleteSpriteInstance(firstId));
  EXPECT_TRUE(engine.DeleteSpriteInstance(&second));
  EXPECT_EQ(second, nullptr);
  // The list goes with its last instance, and the next creation makes it anew.
  EXPECT_EQ(engine.SpriteInstances().GetNumLists(), 0);
  EXPECT_NE(NewInstance(), nullptr);
  EXPECT_EQ(engine.SpriteInstances().GetNumLists(), 1);
}

TEST_F(SpriteInstanceTest, ItemsAreBoundToTheLayerInZOrderWithTheirTree) {
  KGSpriteInstance* instance = NewInstance();
  ASSERT_NE(instance, nullptr);
  KGLayer* layer = engine.GetLayer(kLevel, 1);
  EXPECT_EQ(instance->GetLevel(), engine.GetLevel(kLevel));
  EXPECT_EQ(instance->GetLayer(), layer);
  EXPECT_EQ(instance->GetZOrder(), 3);
  // The instance itself is in no draw list; its items are, each on its own.
  EXPECT_EQ(instance->GetBoundList(), nullptr);
  const KGSpriteInstance::ItemInstances& items = *instance->GetZOrderList();
  ASSERT_EQ(items.NumItems(), 3);
  // The list runs from the highest z-order to the lowest: 2, 1, 0.
  const int expectedOrder[] = {kHand, kArm, kRoot};
  for (int i = 0; i < 3; ++i) {
    KGSpriteItemInstance* item = items.Get(i);
    EXPECT_EQ(item->GetID(), expectedOrder[i]);
    EXPECT_EQ(item->GetLayer(), layer);
    EXPECT_NE(item->GetBoundList(), nullptr);
    EXPECT_EQ(item->GetInstanceID(), instance->GetInstanceID());
    EXPECT_EQ(item->GetObjectType(), KGObjectSpriteItemInstance);
    EXPECT_EQ(item->GetSpriteID(), 10);
  }
  EXPECT_EQ(instance->GetPrimaryItem()->GetID(), kRoot);
  ASSERT_EQ(instance->GetPrimaryItem()->GetNumChildren(), 1);
  EXPECT_EQ(instance->GetPrimaryItem()->GetChild(0), instance->GetItemInstance(kArm));
  EXPECT_EQ(instance->GetItemInstance(kArm)->GetChild(0), instance->GetItemInstance(kHand));
  EXPECT_EQ(instance->GetItemInstance(99), nullptr);
}

TEST_F(SpriteInstanceTest, FailedCreationsLeaveNothingBehind) {
  // Each creation fails for a different reason: layer 7 of a level with two layers, a level that
  // does not exist, and a refused allocation. None of them may leave an instance, or even an empty
  // list, for the definition.
  const struct {
    const char* name;
    int level;
    int layer;
    bool failFactory;
  } cases[] = {{"layer out of range", kLevel, 7, false},
               {"unknown level", 42, 0, false},
               {"factory refuses", kLevel, 0, true}};
  for (const auto& c : cases) {
    engine.failNewObjects = c.failFactory;
    EXPECT_EQ(engine.NewSpriteInstance(kObject, c.level, c.layer), nullptr) << c.name;
    EXPECT_EQ(engine.SpriteInstances().GetNumSpriteInstances(kObject), 0) << c.name;
    EXPECT_EQ(engine.SpriteInstances().GetNumLists(), 0) << c.name;
  }
  engine.failNewObjects = false;
  KGSpriteInstance* made = NewInstance();
  ASSERT_NE(made, nullptr);
  // No half-made instance may answer to the id before the first good one.
  EXPECT_EQ(engine.GetSpriteInstance(made->GetInstanceID() - 1), nullptr);
}

TEST_F(SpriteInstanceTest, AFailedItemLeavesTheInstanceWithoutItems) {
  // The tree needs three items and two are allowed, so the last one fails. The two already made
  // are dropped as well, while the instance itself survives.
  engine.spriteItemsLeft = 2;
  KGSpriteInstance* instance = NewInstance();
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->GetZOrderList()->NumItems(), 0);
  EXPECT_EQ(instance->GetPrimaryItem(), nullptr);
  // Computing coordinates must cope with an instance that has no root.
  instance->ComputeAllItemCoords();
  EXPECT_FLOAT_EQ(instance->GetX(), 0.0f);
}

// An instance of an unknown definition is filed under the id it was asked
// for while it answers -1: it must still leave that list when deleted.
TEST_F(SpriteInstanceTest, AnInstanceOfAnUnknownDefinitionCanBeDeleted) {
  KGSpriteInstance* stray = engine.NewSpriteInstance(77, kLevel, 0);
  ASSERT_NE(stray, nullptr);
  EXPECT_EQ(stray->GetSpriteObjectID(), -1);
  EXPECT_EQ(stray->GetZOrderList()->NumItems(), 0);
  EXPECT_EQ(engine.SpriteInstances().GetNumSpriteInstances(77), 1);
  EXPECT_EQ(engine.GetSpriteInstance(stray->GetInstanceID()), stray);
  EXPECT_TRUE(engine.DeleteSpriteInstance(stray));
  EXPECT_EQ(engine.SpriteInstances().GetNumLists(), 0);
}

TEST_F(SpriteInstanceTest, InstancesOfAnotherEngineAreNotRemoved) {
  HeadlessEngine other;
  ASSERT_FALSE(other.Start().IsError());
  KGSpriteInstance* instance = NewInstance();
  // The other engine must refuse an instance it does not hold, and the owner must still find it
  // afterwards.
  EXPECT_FALSE(other.DeleteSpriteInstance(instance));
  EXPECT_EQ(engine.GetSpriteInstance(instance->GetInstanceID()), instance);
}

// The arm's offset and turn are relative to the root, which stands at (100, 100). The expected
// values are the arm's final position and angle in degrees.
struct PlacementCase {
  const char* name;
  float rootAngle;
  bool rootFlip;
  int armX, armY;
  float armAngle;
  float expectedX, expectedY, expectedDegrees;
  // Snapping only lifts values just below a whole pixel: a residue above one stays.
  bool exact = true;
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class PlacementTest : public SpriteInstanceTest, public ::testing::WithParamInterface<PlacementCase> {};

void ExpectPixel(float actual, float expected, bool exact) {
  if (exact) {
    EXPECT_EQ(actual, expected);
  } else {
    EXPECT_NEAR(actual, expected, 1e-4);
  }
}

TEST_P(PlacementTest, ChildrenFollowTheirParentsTurnAndFlip) {
  const PlacementCase& c = GetParam();
  // The offset belongs to the definition, so it is set before the instance is made from it.
  arm->SetCoord(c.armX, c.armY);
  KGSpriteInstance* instance = NewInstance();
  KGSpriteItemInstance* root = instance->GetPrimaryItem();
  KGSpriteItemInstance* armItem = instance->GetItemInstance(kArm);
  root->Move(100.0f, 100.0f, false);
  root->Rotate(c.rootAngle, false);
  root->SetHorzFlip(c.rootFlip, false);
  armItem->Rotate(c.armAngle, false);
  // Passing false asks for the position with the parents' transforms applied, not the item's own
  // local value.
  ExpectPixel(armItem->GetX(false), c.expectedX, c.exact);
  ExpectPixel(armItem->GetY(false), c.expectedY, c.exact);
  EXPECT_NEAR(armItem->GetRadians(false) * 180.0 / std::numbers::pi, c.expectedDegrees, 1e-3);
  // The hand sits on the arm's origin and adds nothing of its own.
  KGSpriteItemInstance* hand = instance->GetItemInstance(kHand);
  EXPECT_EQ(hand->GetX(false), armItem->GetX(false));
  EXPECT_EQ(hand->GetY(false), armItem->GetY(false));
  EXPECT_FLOAT_EQ(hand->GetRadians(false), armItem->GetRadians(false));
  // Turning or flipping the root moves its children but not the root.
  EXPECT_EQ(instance->GetRootPosition().x, 100.0);
}

// Angles turn clockwise on a screen whose y grows downwards. The offset (0, -31) turned by 90
// degrees becomes (31, 0), so the arm is at (131, 100); by 270 degrees it becomes (-31, 0), up to
// a small rounding residue. A flipped root mirrors x: offset 1 becomes -1, giving 99 instead of
// 101. Turns add up, 90 + 45 = 135, and with a zero offset the arm stays on the root.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlacementTest,
    ::testing::Values(PlacementCase{"Upright", 0.0f, false, 0, -31, 0.0f, 100.0f, 69.0f, 0.0f},
                      PlacementCase{"QuarterTurn", 90.0f, false, 0, -31, 0.0f, 131.0f, 100.0f, 90.0f},
                      PlacementCase{"HalfTurn", 180.0f, false, 0, -31, 0.0f, 100.0f, 131.0f, 180.0f},
                      PlacementCase{"ThreeQuarterTurn", 270.0f, false, 0, -31, 0.0f, 69.0f, 100.0f, 270.0f, false},
                      PlacementCase{"Unflipped", 0.0f, false, 1, -31, 0.0f, 101.0f, 69.0f, 0.0f},
                      PlacementCase{"FlippedParentMirrors", 0.0f, true, 1, -31, 0.0f, 99.0f, 69.0f, 0.0f},
                      PlacementCase{"OnTheParentAddsTurns", 90.0f, false, 0, 0, 45.0f, 100.0f, 100.0f, 135.0f}),
    test_support::ByPrintedCase());

TEST_F(SpriteInstanceTest, TransformCallsOnTheLocalValues) {
  KGSpriteInstance* instance = NewInstance();
  KGSpriteItemInstance* root = instance->GetPrimaryItem();
  // The last argument chooses between adding and setting: two relative moves by 5 give 10, then
  // the absolute one sets 5.
  root->Move(5.0f, 0.0f, true);
  root->Move(5.0f, 0.0f, true);
  EXPECT_FLOAT_EQ(instance->GetX(), 10.0f);
  root->Move(5.0f, 2.0f, false);
  EXPECT_FLOAT_EQ(instance->GetX(), 5.0f);
  EXPECT_FLOAT_EQ(instance->GetY(), 2.0f);
  root->Rotate(-90.0f, false);
  // Angles are kept within one turn: -90 becomes 270, and 270 + 100 = 370 becomes 10.
  EXPECT_FLOAT_EQ(root->GetAngle(true), 270.0f);
  EXPECT_FLOAT_EQ(instance->GetAngle(), 270.0f);
  root->Rotate(100.0f, true);
  EXPECT_FLOAT_EQ(root->GetAngle(true), 10.0f);
  // A scale that would end at zero or below is ignored and the old one stays. The relative call
  // further down would bring x from 1.5 to 0, so it changes nothing.
  root->Scale(-1.0f, 1.0f, false);
  EXPECT_FLOAT_EQ(root->GetScaleX(), 1.0f);
  root->Scale(0.5f, 0.5f, true);
  EXPECT_FLOAT_EQ(root->GetScaleX(), 1.5f);
  EXPECT_FLOAT_EQ(root->GetScaleY(), 1.5f);
  root->Scale(-1.5f, 0.0f, true);
  EXPECT_FLOAT_EQ(root->GetScaleX(), 1.5f);
}

TEST_F(SpriteInstanceTest, FlipReachesTheWholeTreeAndMirrorsTheAngle) {
  KGSpriteInstance* instance = NewInstance();
  KGSpriteItemInstance* root = instance->GetPrimaryItem();
  root->Rotate(30.0f, false);
  instance->SetHorzFlip(true);
  for (int id : {kRoot, kArm, kHand}) EXPECT_TRUE(instance->GetItemInstance(id)->GetHorzFlip()) << id;
  // Flip state equal to the instance's: the angle reads as it is stored.
  EXPECT_NEAR(root->GetAngle(false), 30.0f, 1e-4);
  // This flips the root back without touching the arm. Its flip state now differs from the
  // instance's, so the angle reads mirrored, 180 - 30 = 150.
  root->Flip(false);
  EXPECT_FALSE(root->GetHorzFlip());
  EXPECT_TRUE(instance->GetItemInstance(kArm)->GetHorzFlip());
  EXPECT_NEAR(root->GetAngle(false), 150.0f, 1e-4);
}

TEST_F(SpriteInstanceTest, BoundingBoxesHoldTheTurnedImageAndTheAnchor) {
  KGSpriteInstance* instance = NewInstance();
  KGSpriteItemInstance* root = instance->GetPrimaryItem();
  KRect box = root->GetBoundingBox();
  EXPECT_DOUBLE_EQ(box.left, -8.0);
  EXPECT_DOUBLE_EQ(box.top, -8.0);
  // The far edges lie one past the scaled extent: 8 + 1 = 9, and at double width 16 + 1 = 17.
  EXPECT_DOUBLE_EQ(box.right, 9.0);
  EXPECT_DOUBLE_EQ(box.bottom, 9.0);
  root->Scale(2.0f, 1.0f, false);
  box = root->GetBoundingBox();
  EXPECT_DOUBLE_EQ(box.left, -16.0);
  EXPECT_DOUBLE_EQ(box.right, 17.0);
  // The arm's box sits 31 pixels above the root: the instance spans both.
  const KRect whole = instance->GetBoundingBox();
  // The arm's top edge is at -31 - 8 = -39. The bottom and left edges come from the root, which is
  // the lowest and, being scaled, the widest.
  EXPECT_DOUBLE_EQ(whole.top, -39.0);
  EXPECT_DOUBLE_EQ(whole.bottom, 9.0);
  EXPECT_DOUBLE_EQ(whole.left, -16.0);
}

TEST_F(SpriteInstanceTest, TheThirdDrawKeyFollowsTheShownSprite) {
  KGSpriteInstance* instance = NewInstance();
  KGSpriteItemInstance* root = instance->GetPrimaryItem();
  EXPECT_EQ(root->GetZOrder2(), 0);
  // The key is the shown sprite's id plus one: 10 gives 11, and sprite 20 of the second sequence
  // gives 21.
  EXPECT_EQ(root->GetZOrder3(), 11);
  // This pointer is kept for comparison only; the list may be gone once the item has left it.
  KGBoundObjectList* before = root->GetBoundList();
  ASSERT_TRUE(root->UseSpriteAnimSequence(kWave));
  EXPECT_EQ(root->GetZOrder3(), 21);
  EXPECT_NE(root->GetBoundList(), before);
  EXPECT_EQ(root->GetBoundList()->GetZOrder(), 21);
  // With sorting by sprite off, the key is the definition's id instead, and the item moves to the
  // matching list at once.
  root->SetSortState(false);
  EXPECT_EQ(root->GetZOrder3(), kObject);
  EXPECT_EQ(root->GetBoundList()->GetZOrder(), kObject);
}

TEST_F(SpriteInstanceTest, DrawOnTopMovesOnlyTheItems) {
  KGSpriteInstance* instance = NewInstance();
  KGLayer* layer = engine.GetLayer(kLevel, 1);
  instance->SetDrawOnTop(false);
  EXPECT_FALSE(instance->GetDrawOnTop());
  EXPECT_EQ(instance->GetBoundList(), nullptr);
  // The items leave the on-top lists for the normal ones of the same layer. Three items make one
  // entry there, as they share its first key.
  EXPECT_EQ(layer->GetOnTopRoot()->NumEntries(), 0);
  EXPECT_EQ(layer->GetNormalRoot()->NumEntries(), 1);
  EXPECT_EQ(instance->GetPrimaryItem()->GetLayer(), layer);
}

// Items stay owned by their instance when the draw lists they were in go:
// they must then forget those lists' owners, and so must the instance.
TEST_F(SpriteInstanceTest, ItemsForgetALayerOrLevelThatIsDestroyed) {
  const struct {
    const char* name;
    bool wholeLevel;
  } cases[] = {{"level freed", true}, {"layer deleted", false}};
  for (const auto& c : cases) {
    // The first case frees the level, so the second has to make it again before it can place an
    // instance.
    if (engine.GetLevel(kLevel) == nullptr) {
      ASSERT_NE(engine.AddLevel(kLevel, 2), nullptr);
    }
    KGSpriteInstance* instance = NewInstance();
    ASSERT_NE(instance, nullptr) << c.name;
    if (c.wholeLevel) {
      ASSERT_FALSE(engine.FreeLevel(kLevel).IsError()) << c.name;
    } else {
      // Layer 1 is the one NewInstance uses by default. The level itself survives in this case,
      // yet the items and the instance must drop it too.
      ASSERT_TRUE(engine.GetLevel(kLevel)->DeleteLayer(1)) << c.name;
    }
    for (int id : {kRoot, kArm, kHand}) {
      KGSpriteItemInstance* item = instance->GetItemInstance(id);
      EXPECT_EQ(item->GetLevel(), nullptr) << c.name;
      EXPECT_EQ(item->GetLayer(), nullptr) << c.name;
      EXPECT_EQ(item->GetBoundList(), nullptr) << c.name;
      EXPECT_EQ(item->GetLayerContainer(), nullptr) << c.name;
    }
    EXPECT_EQ(instance->GetLevel(), nullptr) << c.name;
    EXPECT_EQ(instance->GetLayer(), nullptr) << c.name;
    // Changing the sort state moves a bound item to another list; here there is none, and the call
    // must cope with that. The instance must also still be deletable.
    instance->GetPrimaryItem()->SetSortState(false);
    EXPECT_TRUE(engine.DeleteSpriteInstance(instance)) << c.name;
  }
}

TEST_F(SpriteInstanceTest, SetLevelAndLayerNameThePlaceWithoutRebinding) {
  ASSERT_NE(engine.AddLevel(2, 3), nullptr);
  KGSpriteInstance* instance = NewInstance();
  instance->SetLevel(2);
  EXPECT_EQ(instance->GetLevel(), engine.GetLevel(2));
  // A new level clears the layer, because the old one belongs to another level; the layer has to
  // be named again afterwards.
  EXPECT_EQ(instance->GetLayer(), nullptr);
  instance->SetLayer(2);
  EXPECT_EQ(instance->GetLayer(), engine.GetLayer(2, 2));
  // Unknown numbers give null rather than keeping the last valid place. Level 2 has layers 0 to 2,
  // so 9 is out of range.
  instance->SetLayer(9);
  EXPECT_EQ(instance->GetLayer(), nullptr);
  instance->SetLevel(42);
  EXPECT_EQ(instance->GetLevel(), nullptr);
  // The items stay bound where they were created, in the first level.
  EXPECT_EQ(instance->GetPrimaryItem()->GetLevel(), engine.GetLevel(kLevel));
}

TEST_F(SpriteInstanceTest, DuplicationCopiesThePoseAtTheNewPlace) {
  KGSpriteInstance* source = NewInstance();
  KGSpriteInstance* copy = NewInstance();
  KGSpriteItemInstance* root = source->GetPrimaryItem();
  root->Move(40.0f, 50.0f, false);
  // The step saves the pose at (40, 50). The relative move that follows takes the current place to
  // (50, 50), so the two differ by 10 in x.
  engine.SetTime(100);
  root->Move(10.0f, 0.0f, true);
  source->GetItemInstance(kArm)->Rotate(45.0f, false);
  source->SetHorzFlip(true);
  source->SetUserInt(7);
  source->SetAlpha(99);
  root->UseSpriteAnimSequence(kWave);
  // Two frames of 100 ms: 150 ms is the middle of the second, so the copy must show sprite 21.
  root->RunAnimSequence(150);

  copy->DuplicateSpriteData(source, 200.0f, 300.0f);
  KGSpriteItemInstance* copiedRoot = copy->GetPrimaryItem();
  EXPECT_TRUE(copy->GetHorzFlip());
  EXPECT_EQ(copy->GetUserInt(), 7);
  EXPECT_FLOAT_EQ(copy->GetX(), 200.0f);
  EXPECT_FLOAT_EQ(copiedRoot->GetX(false), 200.0f);
  EXPECT_EQ(copiedRoot->GetAlpha(), 99);
  EXPECT_FLOAT_EQ(copy->GetItemInstance(kArm)->GetAngle(true), 45.0f);
  // The snapshot moves with the copy: it was taken at (40, 50).
  EXPECT_FLOAT_EQ(copiedRoot->GetPreviousState().GetSSLX(), 190.0f);
  EXPECT_FLOAT_EQ(copiedRoot->GetPreviousState().GetSSLY(), 300.0f);
  EXPECT_EQ(copiedRoot->GetCurrentAnimSequenceID(), kWave);
  EXPECT_TRUE(copiedRoot->GetSpriteAnimInstance(kWave)->IsRunning());
  EXPECT_EQ(copiedRoot->GetSpriteID(), 21);
}

TEST_F(SpriteInstanceTest, DuplicationNeedsTheSameDefinition) {
  KGSpriteObject* other = engine.NewSpriteObject(6, 0);
  // The other definition has a root with the same item id, so it is the object id that makes the
  // two differ. Nothing is copied, not even the position.
  ASSERT_NE(other->NewSpriteObjectItem(KGSpriteObject::NoParent, kRoot, 0), nullptr);
  KGSpriteInstance* source = engine.NewSpriteInstance(6, kLevel, 0);
  KGSpriteInstance* copy = NewInstance();
  source->SetUserInt(3);
  copy->DuplicateSpriteData(source, 10.0f, 10.0f);
  EXPECT_EQ(copy->GetUserInt(), 0);
  EXPECT_FLOAT_EQ(copy->GetX(), 0.0f);
}

// A definition that gained an item after the first instance was made gives
// instances of different length: duplication stops at the shorter one.
TEST_F(SpriteInstanceTest, DuplicationBetweenItemListsOfDifferentLength) {
  KGSpriteInstance* shorter = NewInstance();
  ASSERT_NE(object->NewSpriteObjectItem(kRoot, 9, 5), nullptr);
  KGSpriteInstance* longer = NewInstance();
  ASSERT_EQ(longer->GetZOrderList()->NumItems(), shorter->GetZOrderList()->NumItems() + 1);
  longer->GetPrimaryItem()->Rotate(20.0f, false);
  // Duplication is tried in both directions, since either the source or the target may be the one
  // with fewer items.
  shorter->DuplicateSpriteData(longer, 5.0f, 6.0f);
  EXPECT_FLOAT_EQ(shorter->GetX(), 5.0f);
  longer->DuplicateSpriteData(shorter, 7.0f, 8.0f);
  EXPECT_FLOAT_EQ(longer->GetY(), 8.0f);
}

class SpriteDrawTest : public SpriteInstanceTest {
 protected:
  void SetUp() override {
    // The base set-up makes the level that is then shown. The root is moved before the clock
    // steps, so the first step saves (10, 20).
    SpriteInstanceTest::SetUp();
    ShowLevel();
    instance = NewInstance();
    root = instance->GetPrimaryItem();
    root->Move(10.0f, 20.0f, false);
  }

  DrawRecord DrawnRoot() {
    for (const DrawRecord& r : DrawnItems()) {
      // Each call draws a new frame and returns a copy of the root's record. A missing root is
      // reported as a failure and an empty record is returned, because a fatal assertion cannot be
      // used in a function with a result.
      if (r.itemId == kRoot) return r;
    }
    ADD_FAILURE() << "root not drawn";
    return DrawRecord();
  }

  KGSpriteInstance* instance = nullptr;
  KGSpriteItemInstance* root = nullptr;
};

TEST_F(SpriteDrawTest, ANewItemDrawsWhereItIs) {
  // No step has been taken, so there is no saved state to blend with and the amount makes no
  // difference.
  engine.Interpolate(0.25f);
  const std::vector<DrawRecord> drawn = DrawnItems();
  ASSERT_EQ(drawn.size(), 3u);
  // Higher item z-orders are drawn first, behind the others.
  EXPECT_EQ(drawn[0].itemId, kHand);
  EXPECT_EQ(drawn[1].itemId, kArm);
  const DrawRecord& root = drawn[2];
  EXPECT_EQ(root.itemId, kRoot);
  EXPECT_EQ(root.objectType, KGObjectSpriteItemInstance);
  EXPECT_EQ(root.x, 10.0);
  EXPECT_EQ(root.y, 20.0);
  EXPECT_EQ(root.spriteId, 10);
  EXPECT_EQ(root.clip.left, -8.0);
  // The arm is 31 above the root: 20 - 31 = -11.
  EXPECT_EQ(drawn[1].y, -11.0);
}

TEST_F(SpriteDrawTest, ContinuousValuesBlendAndTheSpriteSwitchesAboveHalf) {
  root->Move(10.0f, 0.0f, false);
  // The step saves x 10, full alpha and sprite 10; the calls below set the state to blend towards.
  engine.SetTime(1000);
  root->Move(30.0f, 0.0f, false);
  root->SetAlpha(0);
  root->UseSpriteAnimSequence(kWave);
  const struct {
    float amount;
    double x;
    int alpha;
    int sprite;
  } cases[] = {{0.25f, 15.0, 191, 10}, {0.5f, 20.0, 127, 10}, {0.51f, 20.2, 124, 20}, {1.0f, 30.0, 0, 20}};
  for (const auto& c : cases) {
    engine.Interpolate(c.amount);
    const DrawRecord drawn = DrawnRoot();
    EXPECT_NEAR(drawn.x, c.x, 1e-4) << c.amount;
    EXPECT_EQ(drawn.alpha, c.alpha) << c.amount;
    EXPECT_EQ(drawn.spriteId, c.sprite) << c.amount;
  }
}

TEST_F(SpriteDrawTest, AnglesTurnTheShortWayRound) {
  root->Rotate(350.0f, false);
  engine.SetTime(1000);
  root->Rotate(10.0f, false);
  engine.Interpolate(0.5f);
  const float drawn = DrawnRoot().radians;
  // Halfway from 350 to 10 degrees is 0, not 180. Sine and cosine are compared because 0 and a
  // full turn are the same direction but different numbers.
  EXPECT_NEAR(std::cos(drawn), 1.0, 1e-5);
  EXPECT_NEAR(std::sin(drawn), 0.0, 1e-5);
  engine.Interpolate(0.25f);
  // A quarter of the 20 degrees between them is 5, so the angle is 355, or -5.
  EXPECT_NEAR(std::sin(DrawnRoot().radians), std::sin(-5.0 * std::numbers::pi / 180.0), 1e-5);
}

TEST_F(SpriteDrawTest, InvalidatedStatesDrawWithoutSliding) {
  engine.SetTime(1000);
  root->Move(50.0f, 20.0f, false);
  // With the saved state dropped, the item is drawn at 50; otherwise it would be halfway between
  // 10 and 50, at 30.
  instance->InvalidateState();
  engine.Interpolate(0.5f);
  EXPECT_EQ(DrawnRoot().x, 50.0);
}

TEST_F(SpriteDrawTest, HiddenInstancesAndItemsAreNotDrawnNorSnapshot) {
  instance->SetVisibility(false);
  engine.SetTime(1000);
  // Hiding the instance keeps its items from saving a state at the step, so they cannot slide in
  // from an old place when they are shown again.
  EXPECT_FALSE(root->IsStateValid());
  EXPECT_TRUE(DrawnItems().empty());
  instance->SetVisibility(true);
  // Hiding one item affects that item alone: the arm and the hand are still drawn although the
  // root is their parent.
  root->SetVisibility(false);
  engine.SetTime(1020);
  EXPECT_FALSE(root->IsStateValid());
  const std::vector<DrawRecord> drawn = DrawnItems();
  ASSERT_EQ(drawn.size(), 2u);
  for (const DrawRecord& r : drawn) EXPECT_NE(r.itemId, kRoot);
}

TEST_F(SpriteDrawTest, ACustomStateClearsAtTheFirstDrawAfterItsDuration) {
  engine.SetTime(1000);
  root->SetCustom(4, 100);
  engine.SetTime(1050);
  EXPECT_FLOAT_EQ(root->GetCustomTimeNormalized(), 0.5f);
  // The frame is drawn for its effect on the custom state, and the records are not used. At 1050
  // half of the 100 ms has passed, so the state stays.
  DrawnItems();
  EXPECT_EQ(root->GetCustomState(), 4u);
  engine.SetTime(1100);
  // At 1100 exactly the full duration has passed, and this draw resets both the state and its time
  // to 0.
  DrawnItems();
  EXPECT_EQ(root->GetCustomState(), 0u);
  EXPECT_EQ(root->GetCustomTime(), 0u);
}

}  // namespace
