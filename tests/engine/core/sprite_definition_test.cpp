// Sprite definitions through the headless back end: sprite rectangles and
// ids, frames and their child adjustments, sequences, item trees and their
// z-order list, and the sprite-object collection.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/KGSprites.h"
#include "tests/engine/core/HeadlessEngine.h"

namespace {

using namespace headless;

// Definitions are the templates from which sprite instances are made: sprites cut from an image,
// sequences of frames that name those sprites, and objects that hold a tree of items with their
// sequences. The tests build them bottom up, since a frame needs a known sprite and a child item a
// known parent. Much of what they check is refusal: a bad call answers false or null and must
// leave what was there before as it was. The two sprites made in SetUp are the known ones that the
// tests refer to.
class SpriteDefinitionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(engine.Start().IsError());
    ASSERT_TRUE(engine.NewSprite(10, 1, 0, 0, 16, 16, 8, 8));
    ASSERT_TRUE(engine.NewSprite(11, 1, 16, 0, 16, 16, 0, 0));
  }
  HeadlessEngine engine;
};

TEST_F(SpriteDefinitionTest, SpriteRectanglesAndIds) {
  // The origin must lie inside the sprite, so 16 is refused for a width or height of 16, while a 1
  // x 1 sprite with origin 0 passes. Negative positions and origins are refused.
  const struct {
    int x, y, width, height, originX, originY;
    bool accepted;
  } cases[] = {{0, 0, 16, 16, 16, 0, false}, {0, 0, 16, 16, 0, 16, false}, {0, 0, 1, 1, 0, 0, true},
               {-1, 0, 4, 4, 0, 0, false},   {0, -1, 4, 4, 0, 0, false},   {0, 0, 4, 4, -1, 0, false}};
  int id = 20;
  for (const auto& c : cases) {
    EXPECT_EQ(engine.NewSprite(id, 1, c.x, c.y, c.width, c.height, c.originX, c.originY), c.accepted) << id;
    // A refused sprite must not be stored under its id either.
    EXPECT_EQ(engine.GetSprite(id) != nullptr, c.accepted) << id;
    ++id;
  }
  // Id 10 is taken: the call fails, and the width read below is still the first sprite's 16, not
  // 4.
  EXPECT_FALSE(engine.NewSprite(10, 1, 0, 0, 4, 4, 0, 0));
  KGSprite* first = engine.GetSprite(10);
  EXPECT_EQ(first->GetWidth(), 16);
  EXPECT_EQ(first->GetIndex(), 0);
  EXPECT_EQ(engine.GetSprite(11)->GetIndex(), 1);
  EXPECT_EQ(engine.Sprites().GetIndexOf(11), 1);
  EXPECT_EQ(engine.Sprites().GetIndexOf(99), -1);
  // Three sprites exist by now, 10, 11 and 22, so index 5 is past the end.
  EXPECT_EQ(engine.Sprites().GetIndex(5), nullptr);
}

TEST_F(SpriteDefinitionTest, SequencesFramesAndAdjustments) {
  KGSpriteAnimSequence sequence(1, KGSpriteAnimLoop, &engine);
  EXPECT_FALSE(sequence.SetDefaultSprite(99));
  EXPECT_EQ(sequence.GetDefaultSpriteID(), -1);
  // The default frame cannot take an adjustment until a default sprite is set.
  EXPECT_FALSE(sequence.SetAnimFrameChildCoordAdj(KGSpriteAnimSequence::DefaultFrame, 2, KGPointInt(1, 1)));
  ASSERT_TRUE(sequence.SetDefaultSprite(10));
  // While no frame has been appended, an index gives the default frame. Once there are frames, an
  // index past the end gives null, as checked below.
  EXPECT_EQ(sequence.GetAnimFrame(5), sequence.GetDefaultSpriteFrame());
  EXPECT_TRUE(sequence.SetAnimFrameChildCoordAdj(KGSpriteAnimSequence::DefaultFrame, 2, KGPointInt(1, 1)));
  EXPECT_FALSE(sequence.SetAnimFrameChildCoordAdj(0, 2, KGPointInt(1, 1)));
  EXPECT_FALSE(sequence.AppendAnimFrame(99, 100));
  ASSERT_TRUE(sequence.AppendAnimFrame(10, 100));
  ASSERT_TRUE(sequence.AppendAnimFrame(11, 150));
  ASSERT_TRUE(sequence.AppendAnimFrame(10, 150));
  EXPECT_EQ(sequence.GetAnimFrame(5), nullptr);
  // The refused frame adds nothing: 100 + 150 + 150.
  EXPECT_EQ(sequence.GetSequenceLength(), 400);
  EXPECT_TRUE(sequence.SetAnimFrameChildCoordAdj(1, 2, KGPointInt(3, 4)));
  // The second call replaces the first adjustment; adding them up would give (8, 10).
  EXPECT_TRUE(sequence.SetAnimFrameChildCoordAdj(1, 2, KGPointInt(5, 6)));
  const KGPointInt adjusted = sequence.GetAnimFrame(1)->GetChildSOICoordAdj(2);
  EXPECT_EQ(adjusted.x, 5);
  EXPECT_EQ(adjusted.y, 6);
  // An adjustment belongs to one frame and one child: another child of frame 1, or the same child
  // in frame 0, reads 0.
  EXPECT_EQ(sequence.GetAnimFrame(1)->GetChildSOICoordAdj(3).x, 0);
  EXPECT_EQ(sequence.GetAnimFrame(0)->GetChildSOICoordAdj(2).x, 0);
  EXPECT_EQ(sequence.GetDefaultSpriteFrame()->GetChildSOICoordAdj(2).y, 1);
}

TEST_F(SpriteDefinitionTest, ItemTreesRefuseSecondRootsUnknownParentsAndReusedIds) {
  KGSpriteObject* object = engine.NewSpriteObject(5, 3);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(engine.NewSpriteObject(5, 0), nullptr);
  // There is no root yet, so parent 1 is unknown. A root is made by passing NoParent, and just
  // once per object.
  EXPECT_EQ(object->NewSpriteObjectItem(1, 1, 0), nullptr);
  KGSpriteObjectItem* root = object->NewSpriteObjectItem(KGSpriteObject::NoParent, 1, 0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(object->GetPrimaryItem(), root);
  EXPECT_EQ(object->NewSpriteObjectItem(KGSpriteObject::NoParent, 2, 0), nullptr);
  KGSpriteObjectItem* arm = object->NewSpriteObjectItem(1, 2, -2);
  ASSERT_NE(arm, nullptr);
  ASSERT_NE(object->NewSpriteObjectItem(2, 3, -1), nullptr);
  EXPECT_EQ(object->NewSpriteObjectItem(9, 4, 0), nullptr);
  EXPECT_EQ(object->NewSpriteObjectItem(1, 3, 0), nullptr);
  EXPECT_EQ(root->FindChild(3), object->GetItem(3));
  std::vector<int> order;
  for (int i = 0; i < object->GetZOrderList()->NumItems(); ++i) {
    order.push_back(object->GetZOrderList()->Get(i)->GetZOrder());
  }
  // The items were created with z-orders 0, -2 and -1; the list holds them from highest to lowest.
  EXPECT_EQ(order, (std::vector<int>{0, -1, -2}));
  arm->SetAngle(90.0f);
  EXPECT_FLOAT_EQ(arm->GetRadians(), 1.5707964f);
}

TEST_F(SpriteDefinitionTest, ItemSequencesNeedAKnownDefaultSprite) {
  KGSpriteObject* object = engine.NewSpriteObject(5, 3);
  KGSpriteObjectItem* root = object->NewSpriteObjectItem(KGSpriteObject::NoParent, 1, 0);
  EXPECT_EQ(root->CreateSpriteAnimSequence(7, 99, KGSpriteAnimOnce), nullptr);
  EXPECT_EQ(root->GetSpriteAnimSequence(7), nullptr);
  KGSpriteAnimSequence* sequence = root->CreateSpriteAnimSequence(7, 10, KGSpriteAnimOnce);
  ASSERT_NE(sequence, nullptr);
  // A used sequence id is refused even with another sprite and type.
  EXPECT_EQ(root->CreateSpriteAnimSequence(7, 11, KGSpriteAnimLoop), nullptr);
  root->SetAnimSequenceChildPos(7, KGSpriteAnimSequence::DefaultFrame, 2, 4, -4);
  EXPECT_EQ(sequence->GetDefaultSpriteFrame()->GetChildSOICoordAdj(2).y, -4);
  // Sequence 8 does not exist; the call only has to return without effect.
  root->SetAnimSequenceChildPos(8, KGSpriteAnimSequence::DefaultFrame, 2, 9, 9);
}

TEST_F(SpriteDefinitionTest, TheCollectionKeepsObjectsInIdOrder) {
  for (int id : {30, 10, 20}) ASSERT_NE(engine.NewSpriteObject(id, 0), nullptr);
  EXPECT_EQ(engine.GetSpriteObject(20)->GetID(), 20);
  // Deleting the middle one of three checks that the lookup still finds its neighbour. After Kill
  // the objects and sprites are gone, and new objects are refused.
  engine.DeleteSpriteObject(20);
  EXPECT_EQ(engine.GetSpriteObject(20), nullptr);
  EXPECT_NE(engine.GetSpriteObject(30), nullptr);
  ASSERT_FALSE(engine.Kill().IsError());
  EXPECT_EQ(engine.GetSpriteObject(30), nullptr);
  EXPECT_EQ(engine.NewSpriteObject(40, 0), nullptr);
  EXPECT_EQ(engine.GetSprite(10), nullptr);
}

}  // namespace
