// Sprite animation playback on the engine's clock: the worked timings,
// backward looping, play-once ends, speeds and durations that would never
// end a frame, time offsets, duplication, and the item instance's calls that
// choose, run and stop sequences.
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <vector>

#include "engine/core/KGSpriteInstances.h"
#include "tests/engine/core/HeadlessEngine.h"
#include "tests/support/case_names.h"

namespace {

using namespace headless;

// Sequences are built from frames with a duration in milliseconds, played on a clock that the
// tests set by hand, and checked by frame index, time in the frame and shown sprite. The first
// tests drive a free-standing animation instance, which they advance by calling Update after
// moving the clock. The item tests go through a sprite instance in a level, where SetTime alone
// advances the playback. In both, Run takes the current time as its start, so the clock has to be
// set before it.
constexpr int kDefaultSprite = 10;
// SetUp creates sprites 20 to 23, so a sequence made by MakeSequence can have at most four frames.
constexpr int kFirstFrameSprite = 20;

class SpriteAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(engine.Start().IsError());
    // Sprites come before sequences, because a sequence cannot be created with an unknown default
    // sprite, nor a frame appended with an unknown one.
    for (int id : {10, 20, 21, 22, 23}) ASSERT_TRUE(engine.NewSprite(id, 1, 0, 0, 8, 8, 0, 0));
    object = engine.NewSpriteObject(1, 0);
    item = object->NewSpriteObjectItem(KGSpriteObject::NoParent, 1, 0);
  }

  // Frame i shows sprite 20 + i.
  KGSpriteAnimSequence* MakeSequence(int id, KGSpriteAnimSequenceType type, std::vector<int> durations) {
    // The sequence is created in the item under this id, so a test needs a different id for each
    // one it makes.
    KGSpriteAnimSequence* sequence = item->CreateSpriteAnimSequence(id, kDefaultSprite, type);
    for (int i = 0; i < static_cast<int>(durations.size()); ++i) {
      EXPECT_TRUE(sequence->AppendAnimFrame(kFirstFrameSprite + i, durations[i]));
    }
    return sequence;
  }

  HeadlessEngine engine;
  KGSpriteObject* object = nullptr;
  KGSpriteObjectItem* item = nullptr;
};

// A case runs the animation at runAt with an offset, updates it once at updateAt and gives the
// expected position. The frame index and time count only where running is true; the sprite is
// compared in both cases.
struct PlaybackCase {
  const char* name;
  KGSpriteAnimSequenceType type;
  std::vector<int> durations;
  float speed;
  KGSpriteAnimSequenceDirection direction;
  std::uint32_t runAt;
  int offset;
  std::uint32_t updateAt;
  bool running;
  int frameIndex;
  int timeInFrame;
  int spriteId;
};

void PrintTo(const PlaybackCase& c, std::ostream* os) { *os << c.name; }

class PlaybackTest : public SpriteAnimationTest, public ::testing::WithParamInterface<PlaybackCase> {};

TEST_P(PlaybackTest, AdvancesToTheFrameTheClockReached) {
  const PlaybackCase& c = GetParam();
  KGSpriteAnimInstance animation(&engine, MakeSequence(1, c.type, c.durations));
  animation.SetSpeed(c.speed);
  animation.SetDirection(c.direction);
  // The clock is set before Run, which starts counting from it; the single Update then has to
  // cross as many frames as the time between the two calls holds.
  engine.SetTime(c.runAt);
  animation.Run(c.offset);
  engine.SetTime(c.updateAt);
  animation.Update();
  EXPECT_EQ(animation.IsRunning(), c.running);
  if (c.running) {
    EXPECT_EQ(animation.GetFrameIndex(), c.frameIndex);
    EXPECT_EQ(animation.GetTimeInFrame(), c.timeInFrame);
  }
  EXPECT_EQ(animation.GetCurrentSpriteID(), c.spriteId);
}

const std::vector<int> kFourFrames{100, 100, 100, 100};

// Four frames of 100 ms make a round of 400. Forward, 250 ms is frame 2 at 50; at double speed the
// frames last 50, so 250 is one round of 200 and then frame 1 at 0. A play-once sequence still
// runs at 399 and has ended at exactly 400. Backward, 450 ms is a full round and 50 ms of frame 3
// again. With the 1 ms minimum, two zero frames make a round of 2, and 1001 ms leaves 1, so frame
// 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaybackTest,
    ::testing::Values(
        PlaybackCase{"LoopThirdFrame", KGSpriteAnimLoop, kFourFrames, 1.0f, KGSpriteAnimForward, 1000, 0, 1250, true, 2,
                     50, 22},
        PlaybackCase{"DoubleSpeedSecondRound", KGSpriteAnimLoop, kFourFrames, 2.0f, KGSpriteAnimForward, 1000, 0, 1250,
                     true, 1, 0, 21},
        PlaybackCase{"OnceEndsOnTheDefault", KGSpriteAnimOnce, kFourFrames, 1.0f, KGSpriteAnimForward, 0, 0, 400, false,
                     0, 0, kDefaultSprite},
        PlaybackCase{"OnceOneMillisecondBefore", KGSpriteAnimOnce, kFourFrames, 1.0f, KGSpriteAnimForward, 0, 0, 399,
                     true, 3, 99, 23},
        PlaybackCase{"OffsetPastTheEnd", KGSpriteAnimOnce, kFourFrames, 1.0f, KGSpriteAnimForward, 1000, 500, 1000,
                     false, 0, 0, kDefaultSprite},
        PlaybackCase{"OffsetIntoTheSecondFrame", KGSpriteAnimLoop, kFourFrames, 1.0f, KGSpriteAnimForward, 1000, 130,
                     1000, true, 1, 30, 21},
        PlaybackCase{"BackwardStartsAtTheLastFrame", KGSpriteAnimLoop, kFourFrames, 1.0f, KGSpriteAnimBackward, 0, 0,
                     50, true, 3, 50, 23},
        PlaybackCase{"BackwardWrapsFromTheFirstToTheLast", KGSpriteAnimLoop, kFourFrames, 1.0f, KGSpriteAnimBackward, 0,
                     0, 450, true, 3, 50, 23},
        PlaybackCase{"BackwardOnceEnds", KGSpriteAnimOnce, kFourFrames, 1.0f, KGSpriteAnimBackward, 0, 0, 400, false, 0,
                     0, kDefaultSprite},
        PlaybackCase{"SameMillisecondChangesNothing", KGSpriteAnimLoop, kFourFrames, 1.0f, KGSpriteAnimForward, 1000, 0,
                     1000, true, 0, 0, 20},
        // Durations that scale below 1 ms count as 1 ms, so the loop ends.
        PlaybackCase{"ZeroDurationsLoop", KGSpriteAnimLoop, {0, 0}, 1.0f, KGSpriteAnimForward, 0, 0, 1001, true, 1, 0,
                     21},
        PlaybackCase{"NegativeDurationsLoop", KGSpriteAnimLoop, {-50, -50, -50}, 1.0f, KGSpriteAnimForward, 0, 0, 10,
                     true, 1, 0, 21},
        PlaybackCase{"HugeSpeedLoop", KGSpriteAnimLoop, {100, 100}, 1000.0f, KGSpriteAnimForward, 0, 0, 7, true, 1, 0,
                     21}),
    test_support::ByPrintedCase());

// A speed of 0 or less would keep a frame from ever ending: it is refused.
TEST_F(SpriteAnimationTest, SpeedsThatWouldNeverEndAFrameAreRefused) {
  KGSpriteAnimInstance animation(&engine, MakeSequence(1, KGSpriteAnimLoop, kFourFrames));
  animation.SetSpeed(3.0f);
  // The total is scaled and cut, not the single frames: 400 / 3 gives 133, while four frames cut
  // to 33 would give 132.
  EXPECT_EQ(animation.GetSequenceLength(), 133);
  // Each refused value leaves the last good speed in place. Infinity is among them, and so is NaN,
  // which a plain test for zero or less would let through.
  for (float speed : {0.0f, -1.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity()}) {
    animation.SetSpeed(speed);
    EXPECT_FLOAT_EQ(animation.GetSpeed(), 3.0f) << speed;
  }
  engine.SetTime(1000);
  animation.Run(0);
  engine.SetTime(1100);
  animation.Update();
  // At speed 3 a frame lasts about 33 ms, so 100 ms reaches the fourth frame; at speed 1 it would
  // only reach the second.
  EXPECT_EQ(animation.GetFrameIndex(), 3);
}

TEST_F(SpriteAnimationTest, RunWhileRunningIsIgnoredAndStopRestartsFromTheStart) {
  KGSpriteAnimInstance animation(&engine, MakeSequence(1, KGSpriteAnimLoop, kFourFrames));
  EXPECT_EQ(animation.GetCurrentSpriteID(), kDefaultSprite);
  engine.SetTime(1000);
  animation.Run(0);
  engine.SetTime(1150);
  animation.Update();
  // A second Run that took effect would put the animation back to frame 0 at 0 ms; it stays at
  // frame 1 with 50 ms.
  animation.Run(0);
  EXPECT_EQ(animation.GetFrameIndex(), 1);
  EXPECT_EQ(animation.GetTimeInFrame(), 50);
  animation.Stop();
  EXPECT_FALSE(animation.IsRunning());
  EXPECT_EQ(animation.GetCurrentSpriteID(), kDefaultSprite);
  animation.SetDirection(KGSpriteAnimBackward);
  // After Stop, Run starts afresh from the end that the direction names, here the last frame.
  animation.Run(0);
  EXPECT_EQ(animation.GetFrameIndex(), 3);
  EXPECT_EQ(animation.GetCurrentSpriteID(), 23);
}

TEST_F(SpriteAnimationTest, TimeOffsetsCountFromTheSequenceStart) {
  KGSpriteAnimInstance animation(&engine, MakeSequence(1, KGSpriteAnimLoop, {100, 200, 300}));
  engine.SetTime(0);
  animation.Run(350);
  // 350 ms is 100 + 200 + 50, so the offset that is read back is the one that was passed in.
  EXPECT_EQ(animation.GetCurrentTimeOffset(), 350);
  // Stop is needed before the second Run, which would otherwise be ignored.
  animation.Stop();
  animation.SetDirection(KGSpriteAnimBackward);
  animation.Run(50);
  // Backward from the last frame: 50 ms into it is 550 ms from the start.
  EXPECT_EQ(animation.GetFrameIndex(), 2);
  EXPECT_EQ(animation.GetCurrentTimeOffset(), 550);
}

TEST_F(SpriteAnimationTest, ASequenceWithoutFramesNeverAdvances) {
  KGSpriteAnimInstance animation(&engine, item->CreateSpriteAnimSequence(1, kDefaultSprite, KGSpriteAnimLoop));
  engine.SetTime(100);
  animation.Run(0);
  engine.SetTime(900);
  animation.Update();
  // With no frame to show, the animation stays on the default sprite at offset 0 after 800 ms, yet
  // still counts as running.
  EXPECT_TRUE(animation.IsRunning());
  EXPECT_EQ(animation.GetCurrentSpriteID(), kDefaultSprite);
  EXPECT_EQ(animation.GetCurrentTimeOffset(), 0);
}

TEST_F(SpriteAnimationTest, DuplicationCopiesThePlaybackPosition) {
  KGSpriteAnimSequence* sequence = MakeSequence(1, KGSpriteAnimLoop, kFourFrames);
  KGSpriteAnimInstance source(&engine, sequence);
  KGSpriteAnimInstance copy(&engine, sequence);
  source.SetSpeed(2.0f);
  engine.SetTime(0);
  // At double speed the frames last 50 ms, so 120 ms is frame 2 at 20 ms. The copy then advances
  // by itself: 20 + 30 reaches the end of that frame, and frame 3 begins.
  source.Run(120);
  copy.Duplicate(source);
  EXPECT_TRUE(copy.IsRunning());
  EXPECT_EQ(copy.GetFrameIndex(), 2);
  EXPECT_EQ(copy.GetTimeInFrame(), 20);
  EXPECT_EQ(copy.GetCurrentSpriteID(), 22);
  EXPECT_FLOAT_EQ(copy.GetSpeed(), 2.0f);
  engine.SetTime(30);
  copy.Update();
  EXPECT_EQ(copy.GetFrameIndex(), 3);
}

// The item instance's calls, driven by the engine's update steps.
class ItemAnimationTest : public SpriteAnimationTest {
 protected:
  void SetUp() override {
    // The base makes the sprites, the object and the item that the sequences need. The sequences
    // are defined before the instance is made, which starts with the first of them, 1, as its
    // current one.
    SpriteAnimationTest::SetUp();
    MakeSequence(1, KGSpriteAnimLoop, {100, 100});
    MakeSequence(2, KGSpriteAnimOnce, {50, 50, 50});
    ASSERT_NE(engine.AddLevel(1, 1), nullptr);
    instance = engine.NewSpriteInstance(1, 1, 0);
    ASSERT_NE(instance, nullptr);
    root = instance->GetPrimaryItem();
  }

  KGSpriteInstance* instance = nullptr;
  KGSpriteItemInstance* root = nullptr;
};

TEST_F(ItemAnimationTest, TheFirstSequenceIsCurrentAndShowsItsDefault) {
  EXPECT_EQ(root->GetCurrentAnimSequenceID(), 1);
  EXPECT_EQ(root->GetSpriteID(), kDefaultSprite);
  EXPECT_FALSE(root->UseSpriteAnimSequence(9));
  EXPECT_EQ(root->GetSpriteAnimInstance(9), nullptr);
  // A sequence need not be current to have its own animation instance.
  EXPECT_EQ(root->GetSpriteAnimInstance(2)->GetSequenceID(), 2);
}

TEST_F(ItemAnimationTest, UpdateStepsAdvanceTheShownSprite) {
  engine.SetTime(1000);
  root->RunAnimSequence(0);
  // Run shows the first frame at once, before the clock moves.
  EXPECT_EQ(root->GetSpriteID(), 20);
  engine.SetTime(1150);
  EXPECT_EQ(root->GetSpriteID(), 21);
  // The third draw key is the id of the shown sprite plus one, 21 + 1. As the frame changes, the
  // item also moves to the draw list with that key.
  EXPECT_EQ(root->GetZOrder3(), 22);
  EXPECT_EQ(root->GetBoundList()->GetZOrder(), 22);
  root->StopAnimSequence();
  EXPECT_EQ(root->GetSpriteID(), kDefaultSprite);
  // A step after Stop must not start the playback again.
  engine.SetTime(1300);
  EXPECT_EQ(root->GetSpriteID(), kDefaultSprite);
}

TEST_F(ItemAnimationTest, SwitchingSequencesStopsTheOldOneAndWaitsForRun) {
  engine.SetTime(1000);
  root->RunAnimSequence(0);
  KGSpriteAnimInstance* looping = root->GetSpriteAnimInstance(1);
  // Choosing the sequence that is already current leaves it running; only a change to another one
  // stops it.
  EXPECT_TRUE(root->UseSpriteAnimSequence(1));
  EXPECT_TRUE(looping->IsRunning());
  EXPECT_TRUE(root->UseSpriteAnimSequence(2));
  EXPECT_FALSE(looping->IsRunning());
  KGSpriteAnimInstance* once = root->GetSpriteAnimInstance(2);
  EXPECT_FALSE(once->IsRunning());
  EXPECT_EQ(root->GetSpriteID(), kDefaultSprite);
  // The frames last 50 ms, so 120 is frame 2 at 20 ms. Another 30 ms brings it to 150, the exact
  // length, and the play-once sequence ends on its default sprite.
  root->RunAnimSequence(120);
  EXPECT_EQ(root->GetSpriteID(), 22);
  engine.SetTime(1030);
  EXPECT_FALSE(once->IsRunning());
  EXPECT_EQ(root->GetSpriteID(), kDefaultSprite);
}

TEST_F(ItemAnimationTest, DirectionAppliesToTheCurrentSequence) {
  root->SetAnimSequenceDirection(KGSpriteAnimBackward);
  engine.SetTime(1000);
  root->RunAnimSequence(0);
  // Backward, the two-frame sequence starts at its last frame, sprite 21. Sequence 2, which was
  // not current, stays at frame 0.
  EXPECT_EQ(root->GetSpriteID(), 21);
  EXPECT_EQ(root->GetSpriteAnimInstance(2)->GetFrameIndex(), 0);
}

}  // namespace
