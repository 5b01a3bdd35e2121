// Draw lists through the headless back end: draw order by the three keys and
// instance ids, the trees of every owner, binding codes, failed bindings,
// pruning of emptied lists and the cascades when an owner goes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/KGTextArea.h"
#include "tests/engine/core/HeadlessEngine.h"
#include "tests/support/case_names.h"

namespace {

using namespace headless;

constexpr std::uint32_t T = KGBindNoneOnTop;
constexpr std::uint32_t N = KGBindNoneNotOnTop;
// Each type counts its own instance ids from 0, so objects of the two types can share an id.
constexpr int kType = 5;
constexpr int kOtherType = 6;

std::string MessageOf(const KGError& error) {
  return error.GetErrorMessage() != nullptr ? error.GetErrorMessage() : "<null>";
}

// Gives each test viewport 3, showing level 1, whose layers 0 to 2 the tests bind to. The
// viewport's corner at (10, 20) is what the coordinate checks add. Viewport and level have to
// exist before SetViewPortLevel can join them.
class DrawListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(engine.Start().IsError());
    viewPort = engine.AddViewPort(3, RECT{10, 20, 329, 259});
    level = engine.AddLevel(1, 3);
    ASSERT_FALSE(engine.SetViewPortLevel(3, 1).IsError());
    RecordingType type(kType);
    ASSERT_TRUE(engine.RegisterCustomObjectType(&type));
    RecordingType other(kOtherType);
    ASSERT_TRUE(engine.RegisterCustomObjectType(&other));
  }

  // The three codes pick the owner: a viewport id, a level id with or without a layer, or the
  // engine when no id is given. A failed creation prints the engine's message and returns null.
  RecordingObject* Make(std::uint32_t vp, std::uint32_t lv, std::uint32_t layer, int z = 0, bool onTop = false,
                        int type = kType) {
    KGCustomObjectInitData data(vp, lv, layer, z, onTop, true);
    KGCustomObject* object = nullptr;
    const KGError error = engine.CreateCustomObject(&object, type, &data);
    EXPECT_FALSE(error.IsError()) << MessageOf(error);
    return static_cast<RecordingObject*>(object);
  }

  // Instance ids in the order a frame draws them.
  std::vector<int> DrawnIds() {
    // Records pile up in engine.draws across frames, so the old ones go first. The result holds
    // ids without types, which makes it ambiguous when objects of both types are drawn.
    engine.draws.clear();
    EXPECT_FALSE(engine.DrawFrame().IsError());
    std::vector<int> ids;
    for (const DrawRecord& r : engine.draws) ids.push_back(r.id);
    return ids;
  }

  HeadlessEngine engine;
  HeadlessViewPort* viewPort = nullptr;
  HeadlessLevel* level = nullptr;
};

struct Keys {
  int z;
  int z2;
  int z3;
};

// The numbers in drawn are indexes into objects as well as instance ids, since each case starts
// with a new engine and ids count from 0.
struct OrderCase {
  const char* name;
  std::vector<Keys> objects;
  std::vector<int> drawn;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class DrawOrderTest : public DrawListTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(DrawOrderTest, HighestKeysFirstThenAscendingInstanceIds) {
  for (const Keys& k : GetParam().objects) {
    RecordingObject* object = Make(3, N, T, k.z);
    // The creation data carries just the first key. The other two are written into the object
    // after it is bound, so SetDrawOnTop has to follow: it files the object again under the new
    // keys, even though the flag stays false.
    object->zOrder2 = k.z2;
    object->zOrder3 = k.z3;
    object->SetDrawOnTop(false);
  }
  EXPECT_EQ(DrawnIds(), GetParam().drawn);
}

// In "ThirdKey" the first two keys tie and the third keys are 4, -4 and 9, so the order is 9, 4,
// -4, or ids 2, 0, 1. In "FirstKeyOutranksTheOthers" the object with first key 2 goes first
// despite its -9s. What is drawn earlier ends up behind.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawOrderTest,
    ::testing::Values(OrderCase{"HigherZOrderBehind", {{5, 0, 0}, {10, 0, 0}}, {1, 0}},
                      OrderCase{"EqualKeysByInstanceId", {{2, 0, 0}, {2, 0, 0}, {2, 0, 0}}, {0, 1, 2}},
                      OrderCase{"NegativeZOrders", {{-5, 0, 0}, {0, 0, 0}, {7, 0, 0}}, {2, 1, 0}},
                      OrderCase{"SecondKey", {{1, 1, 0}, {1, 3, 0}, {1, 2, 0}}, {1, 2, 0}},
                      OrderCase{"ThirdKey", {{1, 1, 4}, {1, 1, -4}, {1, 1, 9}}, {2, 0, 1}},
                      OrderCase{"FirstKeyOutranksTheOthers", {{1, 9, 9}, {2, -9, -9}}, {1, 0}}),
    test_support::ByPrintedCase());

// Both objects have id 0 and equal keys, so DrawnIds would give 0 twice. The test reads the
// recorded types instead, and the order of binding decides.
TEST_F(DrawListTest, AnEqualIdAddedLaterIsDrawnAfter) {
  Make(3, N, T, 0, false, kType);
  Make(3, N, T, 0, false, kOtherType);
  engine.draws.clear();
  ASSERT_FALSE(engine.DrawFrame().IsError());
  ASSERT_EQ(engine.draws.size(), 2u);
  EXPECT_EQ(engine.draws[0].objectType, kType);
  EXPECT_EQ(engine.draws[1].objectType, kOtherType);
}

TEST_F(DrawListTest, AFrameDrawsEveryOwnersTreesInOrder) {
  // Made in reverse so instance ids cannot explain the order.
  Make(T, T, T, 0, true);
  Make(3, T, T);
  Make(T, 1, T, 0, true);
  Make(T, 1, 0);
  Make(T, 1, 2);
  Make(T, 1, N);
  Make(3, N, T);
  Make(N, T, T);
  // Read from 7 down, the frame goes: engine, viewport, level, layer 2, layer 0, then the on-top
  // trees of level, viewport and engine. The higher layer number is drawn first and so lies behind
  // layer 0.
  EXPECT_EQ(DrawnIds(), (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0}));
}

// The first three codes are passed in; the next three are what the getters must report for the
// resulting binding.
struct BindingCase {
  const char* name;
  std::uint32_t viewPort, level, layer;
  std::uint32_t viewPortId, levelId, layerId;
  bool onTop;
};

void PrintTo(const BindingCase& c, std::ostream* os) { *os << c.name; }

class BindingCodeTest : public DrawListTest, public ::testing::WithParamInterface<BindingCase> {};

TEST_P(BindingCodeTest, ReportsTheBindingInTheSameCodes) {
  const BindingCase& c = GetParam();
  // The flag passed is true in each case, yet some expect false. For the engine, a viewport or a
  // whole level, the T or N code decides and overrides the flag. A layer binding has no such code
  // left, since all its slots are taken, so there the flag counts.
  RecordingObject* object = Make(c.viewPort, c.level, c.layer, 0, true);
  EXPECT_EQ(object->GetViewPortID(), c.viewPortId);
  EXPECT_EQ(object->GetLevelID(), c.levelId);
  EXPECT_EQ(object->GetLayerID(), c.layerId);
  EXPECT_EQ(object->GetDrawOnTop(), c.onTop);
}

INSTANTIATE_TEST_SUITE_P(Cases, BindingCodeTest,
                         ::testing::Values(BindingCase{"ViewPortOnTop", 3, T, T, 3, T, T, true},
                                           BindingCase{"ViewPort", 3, N, T, 3, N, T, false},
                                           BindingCase{"LevelOnTop", T, 1, T, T, 1, T, true},
                                           BindingCase{"Level", T, 1, N, T, 1, N, false},
                                           BindingCase{"Layer", T, 1, 2, T, 1, 2, true},
                                           BindingCase{"EngineOnTop", T, T, T, T, T, T, true},
                                           BindingCase{"Engine", N, T, T, N, T, T, false}),
                         test_support::ByPrintedCase());

TEST_F(DrawListTest, SetDrawOnTopMovesBetweenTheTrees) {
  RecordingObject* object = Make(3, T, T, 0, true);
  Make(T, 1, 0);
  // Id 0 starts in the viewport's on-top tree and is drawn after the layer's object, id 1. Once
  // moved to the normal tree it is drawn before it.
  EXPECT_EQ(DrawnIds(), (std::vector<int>{1, 0}));
  object->SetDrawOnTop(false);
  // The level slot of a viewport binding holds the on-top code, so the reported level id changes
  // from T to N with the move.
  EXPECT_EQ(object->GetLevelID(), N);
  EXPECT_EQ(DrawnIds(), (std::vector<int>{0, 1}));
  // Moving the last object out also removes the emptied lists from the tree it left.
  EXPECT_EQ(viewPort->GetOnTopRoot()->NumEntries(), 0);
}

struct FailedBindingCase {
  const char* name;
  std::uint32_t viewPort, level, layer;
};

void PrintTo(const FailedBindingCase& c, std::ostream* os) { *os << c.name; }

class FailedBindingTest : public DrawListTest, public ::testing::WithParamInterface<FailedBindingCase> {};

TEST_P(FailedBindingTest, ReportsTheCodesAndKeepsTheOldBinding) {
  const FailedBindingCase& c = GetParam();
  // The object starts with a working binding, so the test can tell a refused change from one that
  // first unbinds and then fails.
  RecordingObject* object = Make(3, N, T, 4);
  const KGError error = object->BindToEngine(c.viewPort, c.level, c.layer);
  char expected[200];
  std::snprintf(expected, sizeof expected,
                "Failed to Bind Object to Level or Viewport.\nViewport: %u  Level: %u  Layer: %u", c.viewPort, c.level,
                c.layer);
  EXPECT_EQ(MessageOf(error), expected);
  EXPECT_EQ(object->GetViewPort(), viewPort);
  EXPECT_EQ(object->GetViewPortID(), 3u);
  // Drawn exactly once: the failed call neither dropped the object from its list nor added it to a
  // second one.
  EXPECT_EQ(DrawnIds(), std::vector<int>{0});
}

// The last case differs from a valid engine binding in its level slot alone: N, T, T binds to the
// engine, while N, N, T is refused.
INSTANTIATE_TEST_SUITE_P(Cases, FailedBindingTest,
                         ::testing::Values(FailedBindingCase{"NoSuchLayer", T, 1, 99},
                                           FailedBindingCase{"NoSuchLevel", T, 8, 0},
                                           FailedBindingCase{"NoSuchViewPort", 7, N, T},
                                           FailedBindingCase{"EngineWithALevelCode", N, N, T}),
                         test_support::ByPrintedCase());

// Unlike a failed rebind, a failed first binding leaves no object: the out pointer keeps its
// marker, and the type does not even get a list.
TEST_F(DrawListTest, ANewObjectThatFailsToBindIsNotCreated) {
  KGCustomObjectInitData data(T, 1, 99, 0, false, true);
  KGCustomObject* object = reinterpret_cast<KGCustomObject*>(&data);
  EXPECT_EQ(MessageOf(engine.CreateCustomObject(&object, kType, &data)),
            "Failed to Bind Object to Level or Viewport.\nViewport: 4294967295  Level: 1  Layer: 99");
  EXPECT_EQ(object, reinterpret_cast<KGCustomObject*>(&data));
  EXPECT_EQ(engine.GetCustomObjectList(kType), nullptr);
}

TEST_F(DrawListTest, EmptiedListsArePrunedUpToTheRoot) {
  RecordingObject* lone = Make(3, N, T, 5);
  RecordingObject* kept = Make(3, N, T, 9);
  // The root has one entry for each first key in use, here 5 and 9, not one for each object.
  ASSERT_EQ(viewPort->GetNormalRoot()->NumEntries(), 2);
  engine.DeleteCustomObject(lone);
  EXPECT_EQ(viewPort->GetNormalRoot()->NumEntries(), 1);
  kept->zOrder3 = 2;
  // Changing the third key moves the object to another list under the same first key. It must
  // still be drawn once, and deleting it afterwards must leave no entry behind.
  kept->Rebind(3);
  EXPECT_EQ(DrawnIds(), std::vector<int>{1});
  engine.DeleteCustomObject(kept);
  EXPECT_EQ(viewPort->GetNormalRoot()->NumEntries(), 0);
  EXPECT_TRUE(DrawnIds().empty());
}

TEST_F(DrawListTest, RebindMovesToTheCurrentThirdKey) {
  RecordingObject* first = Make(3, N, T);
  Make(3, N, T);
  EXPECT_EQ(DrawnIds(), (std::vector<int>{0, 1}));
  first->zOrder3 = -1;
  // Rebind(2) does not take up a changed third key, so the order stays. Rebind(3) does: -1 is
  // lower than the other object's 0, so id 0 is now drawn last.
  first->Rebind(2);
  EXPECT_EQ(DrawnIds(), (std::vector<int>{0, 1}));
  first->Rebind(3);
  EXPECT_EQ(DrawnIds(), (std::vector<int>{1, 0}));
}

TEST_F(DrawListTest, InvisibleAndUndrawnObjectsLeaveTheLastObjectType) {
  RecordingObject* hidden = Make(N, T, T);
  hidden->SetVisibility(false);
  RecordingObject* blank = Make(N, T, T);
  blank->drawResult = false;
  // 42 belongs to neither type, so reading -1 afterwards proves that the walk resets the value and
  // that neither object set it.
  engine.SetLastObjectType(42);
  EXPECT_FALSE(engine.DrawObjects(false).IsError());
  EXPECT_EQ(engine.GetLastObjectType(), -1);
  // The hidden object, id 0, is not asked to draw at all. The blank one is asked and recorded, but
  // its false result keeps its type from being noted.
  EXPECT_EQ(DrawnIds(), std::vector<int>{1});
  blank->drawResult = true;
  EXPECT_FALSE(engine.DrawObjects(false).IsError());
  EXPECT_EQ(engine.GetLastObjectType(), kType);
}

TEST_F(DrawListTest, FreeingALevelDeletesWhatIsBoundToItAndItsLayers) {
  KGTextArea* text = nullptr;
  ASSERT_FALSE(engine.CreateTextArea(&text, KGTextAreaOneLinePerRow, KGTextAreaAlignLeft, KGTextAreaAlignTop, -1, T, 1,
                                     0, 0, 0, "Score", 0, 255, 0, 0, 0, 0, 0, 0, 0)
                   .IsError());
  Make(T, 1, T);
  Make(T, 1, 2);
  RecordingObject* survivor = Make(3, N, T);
  RecordingObject::destroyed = 0;
  // Level id -1 takes the level off the viewport, so nothing shows it any more when it is freed.
  ASSERT_FALSE(engine.SetViewPortLevel(3, -1).IsError());
  ASSERT_FALSE(engine.FreeLevel(1).IsError());
  // The count covers the objects on the level and on layer 2. The text area is not a
  // RecordingObject, so its removal is checked by lookup.
  EXPECT_EQ(RecordingObject::destroyed, 2);
  EXPECT_EQ(engine.GetTextArea(0), nullptr);
  EXPECT_EQ(engine.GetCustomObjectList(kType)->count, 1);
  EXPECT_EQ(engine.GetCustomObject(kType, survivor->GetInstanceID()), survivor);
}

TEST_F(DrawListTest, DeletingAViewPortDeletesItsObjects) {
  Make(3, N, T);
  Make(3, T, T);
  Make(N, T, T);
  RecordingObject::destroyed = 0;
  ASSERT_FALSE(engine.SetViewPortLevel(3, -1).IsError());
  EXPECT_TRUE(engine.DeleteViewPort(3));
  // Two objects go, one from each of the viewport's trees. The one bound to the engine stays.
  EXPECT_EQ(RecordingObject::destroyed, 2);
  EXPECT_EQ(engine.GetCustomObjectList(kType)->count, 1);
}

TEST_F(DrawListTest, TeardownDropsAnObjectWhoseDeleteKeepsIt) {
  StubbornType stubborn(7);
  ASSERT_TRUE(engine.RegisterCustomObjectType(&stubborn));
  KGCustomObjectInitData data(3, N, T, 0, false, true);
  KGCustomObject* object = nullptr;
  ASSERT_FALSE(engine.CreateCustomObject(&object, 7, &data).IsError());
  ASSERT_FALSE(engine.SetViewPortLevel(3, -1).IsError());
  EXPECT_TRUE(engine.DeleteViewPort(3));
  // The object outlives its viewport, so its list pointer has to be cleared; otherwise it would
  // point into lists that went with the viewport. The engine still finds it by type and id.
  EXPECT_EQ(object->GetBoundList(), nullptr);
  EXPECT_EQ(engine.GetCustomObject(7, 0), object);
}

// File scope, because RecordPosition is a plain function with nowhere else to leave its result,
// and the object is gone by the time the test looks.
KGPointReal positionAtDestruction;

// Runs in the base destructor: it may use the base part and the owner only.
void RecordPosition(KGBaseObject* object) {
  // Needs the layer still whole: if the level dismantled its layers before deleting their objects,
  // this would read a dead layer.
  KGLayer* layer = object->GetLayer();
  positionAtDestruction = KGPointReal(layer->ViewportizeX(30, 20), layer->ViewportizeY(40, 20));
}

TEST_F(DrawListTest, ObjectsLeaveBeforeTheirOwnerIsTakenApart) {
  KGLayer* layer = level->GetLayer(1);
  // Scroll types other than 0 to 4 follow the camera.
  layer->SetScrollTypeX(KLayerScrollType{5});
  layer->SetScrollTypeY(KLayerScrollType{5});
  // The camera at (10, 5) gives results that differ from the input: 30 - 10 = 20 and 40 - 5 = 35.
  // Without that shift, a layer that had lost its state could pass unnoticed.
  ASSERT_TRUE(engine.SetCameraPos(3, 10.0, 5.0));
  engine.Interpolate(1.0f);
  const KGPointReal expected(layer->ViewportizeX(30.0, 20.0), layer->ViewportizeY(40.0, 20.0));
  ASSERT_DOUBLE_EQ(expected.x, 20.0);
  ASSERT_DOUBLE_EQ(expected.y, 35.0);
  RecordingObject* object = Make(T, 1, 1);
  object->RegisterOnDestroyFunc(KGBaseObject::OnDestroyFunc(&RecordPosition));
  // A value the layer cannot produce here, so the test also fails if the function is not called.
  positionAtDestruction = KGPointReal(-1, -1);
  ASSERT_FALSE(engine.SetViewPortLevel(3, -1).IsError());
  ASSERT_FALSE(engine.FreeLevel(1).IsError());
  EXPECT_DOUBLE_EQ(positionAtDestruction.x, expected.x);
  EXPECT_DOUBLE_EQ(positionAtDestruction.y, expected.y);
}

TEST_F(DrawListTest, ConvertCoordsFollowsTheBinding) {
  RecordingObject* onViewPort = Make(3, N, T);
  RecordingObject* onEngine = Make(N, T, T);
  RecordingObject* onLevel = Make(T, 1, N);
  const KRect rect(30, 40, 50, 60);
  // The viewport's corner is added: 30 + 10 = 40 and 40 + 20 = 60. An object bound to the engine
  // keeps its coordinates.
  EXPECT_DOUBLE_EQ(onViewPort->ConvertCoords(rect).x, 40.0);
  EXPECT_DOUBLE_EQ(onViewPort->ConvertCoords(rect).y, 60.0);
  EXPECT_DOUBLE_EQ(onEngine->ConvertCoords(rect).x, 30.0);
  // A level has no screen position of its own, so the conversion takes the current viewport, which
  // has to be set first.
  engine.SetCurrentViewPort(viewPort);
  EXPECT_DOUBLE_EQ(onLevel->ConvertCoords(rect).y, 60.0);
}

// The local owner lets the base class draw, and so record, the object before it reports an error.
// One record out of two objects therefore shows that the walk stopped at the first error and
// passed it on.
TEST_F(DrawListTest, AFailingDrawEndsTheWalk) {
  struct FailingOwner : KGBoundObjectBase {
    explicit FailingOwner(KGraphicsEngine* engine) : KGBoundObjectBase(engine) {}
    KGError DrawObject(KGBaseObject* object) override {
      KGBoundObjectBase::DrawObject(object);
      return KGError("Draw Failed");
    }
  };
  FailingOwner owner(&engine);
  // Binding to the owner takes the objects over from the engine. They were made not on top, which
  // is the tree DrawObjects(false) walks.
  owner.BindToObject(Make(N, T, T));
  owner.BindToObject(Make(N, T, T));
  engine.draws.clear();
  EXPECT_EQ(MessageOf(owner.DrawObjects(false)), "Draw Failed");
  EXPECT_EQ(engine.draws.size(), 1u);
}

}  // namespace
