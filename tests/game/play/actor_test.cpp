// The actor base: its sprite on the primary layer, box flips, the box the
// collider gets, moves through the tile map, contact tests between actors
// (also across a wrapping layer's edge), colliders of actors without a
// sprite instance, and the sprite operations without one.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/KGSpriteInstances.h"
#include "tests/game/play/actor_fixture.h"

namespace {

using play_test::TestActor;

// Exercises the actor base on the headless engine that the fixture builds afresh for each test. An
// actor on a real level gets a sprite instance, one on kNoSuchLevel gets none, and both kinds are
// tested. TestActor::Place sets a resting start, JumpTo then records the old place as the previous
// one, and MoveWithCollision or TestContact works from that pair. Actors end within the test body,
// before TearDown clears the services and deletes the collision manager.
constexpr int kDog = 0;
constexpr int kNoSuchLevel = 42;

class ActorBaseTest : public play_test::ActorTest {};

TEST_F(ActorBaseTest, LayerMinusOneIsTheLevelsPrimaryLayer) {
  ASSERT_FALSE(engine_.NewLevel(2, kTileSetId, 20, 15, 3, 2).IsError());
  // The primary layer is chosen before the actor is built, so -1 has to resolve to layer 2 of this
  // level and not to a fixed default.
  engine_.GetLevel(2)->SetPrimaryLayer(2);
  Actor actor(kDog, 2, -1);
  ASSERT_NE(actor.GetSpriteInstance(), nullptr);
  EXPECT_EQ(actor.GetLayer(), engine_.GetLevel(2)->GetLayer(2));
  EXPECT_EQ(actor.GetObjectId(), kDog);
}

TEST_F(ActorBaseTest, FlippingMirrorsTheBoxOnceAndTogglingNever) {
  Actor actor(kDog, kLevelId, -1);
  // The box is lopsided so that a mirror shows: -9..10 becomes -10..9. SetHorzFlip mirrors when
  // the flag changes, so the second call does nothing; ToggleHorzFlip changes the flag alone,
  // which is why the box afterwards no longer tells which way the actor faces.
  actor.SetCollisionBox(-9.0, -36.0, 10.0, 22.0);
  actor.SetHorzFlip(true);
  actor.SetHorzFlip(true);
  EXPECT_EQ(actor.GetCollisionBox().left, -10.0);
  EXPECT_EQ(actor.GetCollisionBox().right, 9.0);
  EXPECT_TRUE(actor.GetHorzFlip());
  actor.ToggleHorzFlip();
  EXPECT_FALSE(actor.GetHorzFlip());
  EXPECT_EQ(actor.GetCollisionBox().left, -10.0) << "a toggle keeps the box";
  actor.SetHorzFlip(true);
  EXPECT_EQ(actor.GetCollisionBox().left, -9.0) << "a flip after a toggle mirrors back";
  actor.SetHorzFlip(false);
  EXPECT_EQ(actor.GetCollisionBox().left, -10.0);
}

TEST_F(ActorBaseTest, TheColliderGetsAnEvenBoxAboutTheBoxCentre) {
  Actor actor(kDog, kLevelId, -1);
  actor.SetPosition(320.0f, 100.0f);
  // Odd sizes go down to the next even one, 33 to 32 and 19 to 18. The centre is that of the full
  // box, (0.5, 0.5) from the actor's position.
  actor.SetCollisionBox(-16.0, -9.0, 17.0, 10.0);  // 33 x 19
  const KTileCollisionBox box = actor.MakeCollisionBox();
  EXPECT_EQ(box.w, 32);
  EXPECT_EQ(box.hw, 16.0);
  EXPECT_EQ(box.h, 18);
  EXPECT_EQ(box.hh, 9.0);
  EXPECT_EQ(box.cx, 320.5);
  EXPECT_EQ(box.cy, 100.5);
}

TEST_F(ActorBaseTest, AMoveWithoutTileCollisionChangesNothing) {
  TestActor actor(kDog, kLevelId);
  actor.Place(320.0f, 100.0f);
  actor.JumpTo(330.0f, 100.0f);
  actor.SetUsesTileCollision(false);
  EXPECT_FALSE(actor.MoveWithCollision(0.1f, 0.0f, 0.45f, 20));
  EXPECT_EQ(actor.GetX(), 330.0f);
  EXPECT_EQ(actor.PreviousX(), 320.0f);
  // The swept box still reaches back to the start, 320 - 10; a box swept anew from 330 would begin
  // at 320.
  EXPECT_EQ(actor.GetSweptBox().left, 310.0);
  EXPECT_EQ(manager_->FindIndex(actor.GetColliderId()), -1) << "no collider made";
}

TEST_F(ActorBaseTest, AStillActorFallsOntoTheFloorAndItsSpriteFollows) {
  FloorRow(10);
  TestActor actor(kDog, kLevelId);
  actor.Place(320.0f, 280.0f);
  bool hit = false;
  // The move stands left of || so that it runs in every step; the other way round the first hit
  // would end the fall.
  for (int step = 0; step < 10; ++step) hit = actor.MoveWithCollision(0.0f, 0.0f, 0.45f, 20) || hit;
  EXPECT_TRUE(hit);
  EXPECT_TRUE(actor.IsOnGround());
  // With a half size of 10 the box bottom comes to 319.999, just short of the floor's top at 320.
  EXPECT_NEAR(actor.GetY(), 309.999f, 1e-3) << "box bottom on pixel row 319";
  EXPECT_EQ(actor.GetSpriteY(), actor.GetY());
  EXPECT_GE(manager_->FindIndex(actor.GetColliderId()), 0);
}

TEST_F(ActorBaseTest, ActorsWithoutSpriteInstancesKeepColliderOfTheirOwn) {
  auto first = std::make_unique<TestActor>(kDog, kNoSuchLevel);
  auto second = std::make_unique<TestActor>(kDog, kNoSuchLevel);
  ASSERT_EQ(first->GetSpriteInstance(), nullptr);
  EXPECT_NE(first->GetColliderId(), second->GetColliderId());
  EXPECT_LT(first->GetColliderId(), 0) << "no sprite instance has a negative id";
  // A collider is made by the first move with tile collision on, so both actors have to move
  // before the manager can find them.
  first->MoveWithCollision(0.1f, 0.0f, 0.0f, 20);
  second->MoveWithCollision(0.1f, 0.0f, 0.0f, 20);
  EXPECT_GE(manager_->FindIndex(first->GetColliderId()), 0);
  EXPECT_GE(manager_->FindIndex(second->GetColliderId()), 0);
  second.reset();
  EXPECT_GE(manager_->FindIndex(first->GetColliderId()), 0) << "the second's end leaves the first's collider";
}

TEST_F(ActorBaseTest, AnIdTakenByAnotherCollidersLeavesTheActorWithoutOne) {
  TestActor actor(kDog, kLevelId);
  actor.Place(320.0f, 100.0f);
  // This collider takes the actor's id before its first move, so the actor cannot register its
  // own; the move is refused and the position stays.
  auto* foreign = new KTileCollider(actor.GetColliderId(), KTileCollisionFunc());
  manager_->Add(foreign);
  EXPECT_FALSE(actor.MoveWithCollision(0.0f, 0.5f, 0.0f, 20));
  EXPECT_EQ(actor.GetY(), 100.0f);
  EXPECT_EQ(manager_->FindIndex(actor.GetColliderId()), 0);

  // Without this second actor the test would also pass if no move ever worked.
  TestActor other(kDog, kLevelId);
  other.Place(320.0f, 100.0f);
  other.MoveWithCollision(0.0f, 0.5f, 0.0f, 20);
  EXPECT_GT(other.GetY(), 100.0f) << "an actor with a free id moves";
}

// Each actor has a start (0) and an end (1) of the step. Boxes are 20 x 20, so two actors touch
// when their centres are less than 20 apart on both axes at the same moment.
struct ContactCase {
  const char* name;
  float ax0, ay0, ax1, ay1;
  float bx0, by0, bx1, by1;
  bool touches;
};

TEST_F(ActorBaseTest, ContactFollowsBothPathsWithinTheStep) {
  const ContactCase cases[] = {
      {"passing through a still one", 100, 100, 200, 100, 150, 100, 150, 100, true},
      {"passing above a still one", 100, 100, 200, 100, 150, 130, 150, 130, false},
      {"crossing each other", 100, 100, 200, 100, 200, 100, 100, 100, true},
      {"swept boxes meet but the paths do not", 100, 100, 200, 200, 200, 100, 100, 200, true},
      {"one ahead of the other the whole way", 100, 100, 200, 100, 130, 100, 230, 100, false},
      {"still and overlapping by one pixel", 100, 100, 100, 100, 119, 100, 119, 100, true},
      {"still and edge to edge", 100, 100, 100, 100, 120, 100, 120, 100, false},
  };
  // Overlapping swept boxes are not enough: in the "one ahead" row they span 90..210 and 120..240,
  // yet the centres keep 30 apart. In the diagonal row both centres reach (150, 150) halfway,
  // which is a contact.
  for (const ContactCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestActor a(kDog, kLevelId);
    TestActor b(kDog, kLevelId);
    a.Place(c.ax0, c.ay0);
    a.JumpTo(c.ax1, c.ay1);
    b.Place(c.bx0, c.by0);
    b.JumpTo(c.bx1, c.by1);
    EXPECT_EQ(a.TestContact(&b), c.touches);
    EXPECT_EQ(b.TestContact(&a), c.touches);
  }
}

TEST_F(ActorBaseTest, ContactReachesAcrossTheEdgeOfAWrappingLayer) {
  TestActor a(kDog, kLevelId);
  TestActor b(kDog, kLevelId);
  a.Place(2.0f, 100.0f);
  // On a layer 640 pixels wide, 638 is the same place as -2, so the centres are 4 apart across the
  // edge and 636 apart without wrapping.
  b.Place(638.0f, 100.0f);
  EXPECT_FALSE(a.TestContact(&b)) << "the level does not wrap";
  layer_->SetWrapping(true, false);
  EXPECT_TRUE(a.TestContact(&b));
  EXPECT_TRUE(b.TestContact(&a));
}

TEST_F(ActorBaseTest, WithoutASpriteInstanceTheSpriteOperationsAnswerNeutrally) {
  Actor actor(kDog, kNoSuchLevel, -1);
  actor.SetPosition(5.0f, 6.0f);
  EXPECT_EQ(actor.GetItemInstance(0), nullptr);
  EXPECT_FALSE(actor.UseAnimSequence(0, 1));
  EXPECT_EQ(actor.GetAnimSequence(0), -1);
  EXPECT_FALSE(actor.IsAnimRunning(0));
  // These three calls return nothing to check; the test is that they come back without a sprite
  // instance to work on.
  actor.RunAnimSequence(0, 0);
  actor.SetAnimSpeed(0, 2.0f);
  actor.StopAnimSequence(0);
  actor.SetHorzFlip(true);
  EXPECT_FALSE(actor.GetHorzFlip());
  // The id given to the constructor was 0, so -1 shows that it is not kept without a sprite
  // instance.
  EXPECT_EQ(actor.GetObjectId(), -1);
  EXPECT_EQ(actor.GetSpriteX(), 0.0f);
  EXPECT_EQ(actor.GetX(), 5.0f);

  // The same calls on a real level, so that neutral answers for every actor would fail.
  Actor dog(kDog, kLevelId, -1);
  EXPECT_NE(dog.GetItemInstance(0), nullptr);
  EXPECT_TRUE(dog.UseAnimSequence(0, 0));
  EXPECT_EQ(dog.GetAnimSequence(0), 0);
}

}  // namespace
