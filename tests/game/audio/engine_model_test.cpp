// The engine model over a fake sound system: the bookkeeping, the calls of
// an engine never initialised, look-ups, volumes and error texts.
#include "game/audio/KAudioEngine.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/case_names.h"

namespace {

// Plays and stops on paper; a resource whose file name is "fail" fails to
// load, and "nostop" fails to stop.
class FakeResource : public KAResource {
 public:
  using KAResource::KAResource;

  // The name is kept even when the load succeeds, because Stop looks at it later. A failing load
  // leaves its text in the engine through Fail.
  bool Load(const char* fileName, int, int, unsigned int) override {
    name = fileName;
    if (name == "fail") engine->Fail("fake load failure");
    return name != "fail";
  }

  // Ids start at 0 and go up by one per resource. The id is written without a null check, so the
  // engine has to pass a valid pointer even when its own caller gave none.
  bool Play(unsigned int* outInstanceId, bool, float) override {
    instances->Add(new KAPlayInstance(nextInstanceId));
    *outInstanceId = nextInstanceId++;
    return true;
  }

  // A known id removes that one instance; an unknown id clears the whole list. The "nostop" check
  // comes first, so such a resource keeps its instances.
  bool Stop(unsigned int instance, bool) override {
    if (name == "nostop") return false;
    const int index = FindInstance(instance);
    if (index >= 0) return instances->Remove(index);
    instances->Clear();
    return true;
  }

  // Set by Load from the file name, and doubles as the switch for the failures.
  std::string name;
};

// Only the creation of resources is replaced, so the calls in these tests run through the real
// KAudioEngine code.
class FakeEngine : public KAudioEngine {
 public:
  KAResource* CreateResource(unsigned int id, int group) override {
    return new FakeResource(this, id, group);
  }
};

class EngineModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine.Initialize());
    // The ids are added as 30, 10, 20 so that the order test has something to sort. Group 0 gets
    // one resource and group 1 gets two, one of which refuses to stop.
    ASSERT_TRUE(engine.AddResource(30, "music", 0, 1, 2, 500));
    ASSERT_TRUE(engine.AddResource(10, "effect", 1, 0, 0, 0));
    ASSERT_TRUE(engine.AddResource(20, "nostop", 1, 0, 0, 0));
  }

  // Valid only for an id that was added, since the result of FindResource is used directly.
  int InstancesOf(unsigned int id) { return engine.FindResource(id)->instances->NumItems(); }

  FakeEngine engine;
};

TEST_F(EngineModelTest, ResourcesAreKeptInIdOrder) {
  ASSERT_EQ(engine.NumResources(), 3);
  EXPECT_EQ(engine.GetResource(0)->id, 10u);
  EXPECT_EQ(engine.GetResource(1)->id, 20u);
  EXPECT_EQ(engine.GetResource(2)->id, 30u);
  EXPECT_EQ(engine.FindResource(31), nullptr);
}

TEST_F(EngineModelTest, InstanceIdsCountUpPerResource) {
  // The 99 shows that Play overwrites the caller's value.
  unsigned int id = 99;
  for (unsigned int expected = 0; expected < 3; ++expected) {
    ASSERT_TRUE(engine.Play(10, &id, false, 1.0f));
    EXPECT_EQ(id, expected);
  }
  // Resource 30 starts at 0 again after three plays of resource 10, so the counter belongs to the
  // resource. A null id pointer is accepted as well.
  ASSERT_TRUE(engine.Play(30, &id, false, 1.0f));
  EXPECT_EQ(id, 0u);
  EXPECT_TRUE(engine.Play(10, nullptr, false, 1.0f));
}

TEST_F(EngineModelTest, PlayOfAnUnknownIdFailsWithItsText) {
  unsigned int id = 5;
  EXPECT_FALSE(engine.Play(999, &id, false, 1.0f));
  // A failed Play does not leave the caller's 5 in place but writes 0xFFFFFFFF.
  EXPECT_EQ(id, 0xFFFFFFFFu);
  EXPECT_STREQ(engine.GetErrorText(), "Play Failure - Audio Resource Not Found: 999");
  // 4000000000 does not fit a signed 32-bit integer, so the text comes out right only if the id is
  // printed as unsigned.
  EXPECT_FALSE(engine.Stop(4000000000u, 0));
  EXPECT_STREQ(engine.GetErrorText(), "Stop Failure - Audio Resource Not Found: 4000000000");
}

TEST_F(EngineModelTest, StopOfAnUnknownInstanceStopsThemAll) {
  // This makes instances 0, 1 and 2. Stopping 1 leaves two, and 77 matches none, so the rest go
  // together.
  for (int i = 0; i < 3; ++i) engine.Play(10, nullptr, false, 1.0f);
  EXPECT_TRUE(engine.Stop(10, 1));
  EXPECT_EQ(InstancesOf(10), 2);
  EXPECT_TRUE(engine.Stop(10, 77));
  EXPECT_EQ(InstancesOf(10), 0);
}

TEST_F(EngineModelTest, StopGroupStopsItsResourcesAndIgnoresFailures) {
  engine.Play(10, nullptr, false, 1.0f);
  engine.Play(20, nullptr, false, 1.0f);
  engine.Play(30, nullptr, false, 1.0f);
  // Resource 20 answers false to Stop and keeps its instance, yet the group call still succeeds.
  // Resource 30 is in group 0 and is not touched.
  EXPECT_TRUE(engine.StopGroup(1, true));
  EXPECT_EQ(InstancesOf(10), 0);
  EXPECT_EQ(InstancesOf(20), 1);
  EXPECT_EQ(InstancesOf(30), 1);
}

// accepted is the expected answer of SetGroupVolume; when it is false, no group may change.
struct GroupVolumeCase {
  int group;
  float volume;
  bool accepted;
};

void PrintTo(const GroupVolumeCase& c, std::ostream* os) {
  *os << "group " << c.group << " volume " << c.volume;
}

class GroupVolumeTest : public EngineModelTest,
                        public ::testing::WithParamInterface<GroupVolumeCase> {};

TEST_P(GroupVolumeTest, RangeIsChecked) {
  const GroupVolumeCase& change = GetParam();
  EXPECT_EQ(engine.SetGroupVolume(change.group, change.volume, 0), change.accepted);
  // All four groups are read back: an accepted change shows in its own group only, and after a
  // refused one each still has its initial 1.0.
  for (int group = 0; group < 4; ++group) {
    const float expected = change.accepted && group == change.group ? change.volume : 1.0f;
    EXPECT_EQ(engine.GetGroupVolume(group), expected) << "group " << group;
  }
}

// Groups 3 and 4 lie on either side of the upper limit and -1 is just below the lower one. Volume
// 0 is still allowed, while 1.5 and -0.1 fall outside 0 to 1.
INSTANTIATE_TEST_SUITE_P(Volumes, GroupVolumeTest,
                         ::testing::Values(GroupVolumeCase{1, 0.25f, true},
                                           GroupVolumeCase{3, 0.0f, true},
                                           GroupVolumeCase{4, 0.5f, false},
                                           GroupVolumeCase{-1, 0.5f, false},
                                           GroupVolumeCase{0, 1.5f, false},
                                           GroupVolumeCase{0, -0.1f, false}),
                         test_support::ByPrintedCase());

TEST_F(EngineModelTest, GroupOutsideTheRangeHasNoVolume) {
  // The getter reports a bad group as 0.0, which a muted group would also return.
  EXPECT_EQ(engine.GetGroupVolume(-1), 0.0f);
  EXPECT_EQ(engine.GetGroupVolume(4), 0.0f);
}

TEST_F(EngineModelTest, InstanceVolumeNeedsAResourceAnInstanceAndARange) {
  unsigned int id = 0;
  engine.Play(10, &id, false, 1.0f);
  EXPECT_TRUE(engine.SetInstanceVolume(10, id, 0.5f, 0));
  // With a time of 0 the new volume is stored in the instance at once.
  EXPECT_EQ(engine.FindResource(10)->instances->Get(0)->volume, 0.5f);
  EXPECT_FALSE(engine.SetInstanceVolume(11, id, 0.5f, 0));
  EXPECT_STREQ(engine.GetErrorText(), "Audio Resource Not Found");
  // The first pair names an instance that was never started, the second a volume above 1. Both
  // give the same text, so it is cleared before each call; otherwise a text left from the first
  // would satisfy the second.
  for (const auto& [instance, volume] : {std::pair{id + 1, 0.5f}, std::pair{id, 1.5f}}) {
    engine.SetErrorText(nullptr);
    EXPECT_FALSE(engine.SetInstanceVolume(10, instance, volume, 0));
    EXPECT_STREQ(engine.GetErrorText(), "Failed to Change Resource Instance's Volume");
  }
}

TEST_F(EngineModelTest, FailedLoadLeavesNoResourceAndItsText) {
  EXPECT_FALSE(engine.AddResource(40, "fail", 1, 0, 0, 0));
  // The text set inside the resource's Load has to survive AddResource, which must not replace it
  // with one of its own.
  EXPECT_STREQ(engine.GetErrorText(), "fake load failure");
  EXPECT_EQ(engine.FindResource(40), nullptr);
  EXPECT_EQ(engine.NumResources(), 3);
}

TEST_F(EngineModelTest, DuplicateIdsAreAccepted) {
  EXPECT_TRUE(engine.AddResource(10, "again", 1, 0, 0, 0));
  // Ids need not be unique: the second resource 10 is added beside the first and does not replace
  // it.
  EXPECT_EQ(engine.NumResources(), 4);
}

TEST_F(EngineModelTest, SecondInitializeFailsAndShutdownDeletesTheResources) {
  // The refused second Initialize leaves the running engine and its resources in place for
  // Shutdown to clear.
  EXPECT_FALSE(engine.Initialize());
  EXPECT_STREQ(engine.GetErrorText(), "Audio Engine Already Initialized");
  EXPECT_TRUE(engine.Shutdown());
  EXPECT_EQ(engine.NumResources(), 0);
  EXPECT_FALSE(engine.IsInitialized());
}

TEST_F(EngineModelTest, MasterVolumeRange) {
  EXPECT_TRUE(engine.SetMasterVolume(0.5f));
  EXPECT_FALSE(engine.SetMasterVolume(1.01f));
}

// Each argument here would fail on a running engine: the "fail" file, group 9, volumes of 7.
// Success without an error text shows that the check for initialisation comes before the others,
// and the id stays 42 because Play returns before writing it.
TEST(EngineModelUninitialised, EveryCallSucceedsAndDoesNothing) {
  FakeEngine engine;
  unsigned int id = 42;
  EXPECT_TRUE(engine.AddResource(1, "fail", 0, 0, 0, 0));
  EXPECT_TRUE(engine.Play(1, &id, true, 1.0f));
  EXPECT_EQ(id, 42u);
  EXPECT_TRUE(engine.Stop(1, 0));
  EXPECT_TRUE(engine.StopGroup(0, true));
  EXPECT_TRUE(engine.SetMasterVolume(7.0f));
  EXPECT_TRUE(engine.SetGroupVolume(9, 7.0f, 0));
  EXPECT_TRUE(engine.SetInstanceVolume(1, 0, 7.0f, 0));
  EXPECT_EQ(engine.GetErrorText(), nullptr);
  EXPECT_EQ(engine.NumResources(), 0);
  EXPECT_TRUE(engine.Shutdown());
}

TEST(EngineModelCompare, DelegatesOrderByIdAndTreatNullAsEqual) {
  // As a signed number 0xFFFFFFF0 would be -16 and sort before 1, so the comparison has to be
  // unsigned. The same holds for 0x80000000 against 2 below.
  KAPlayInstance low(1), high(0xFFFFFFF0u);
  EXPECT_EQ(KAPlayInstance::CompareByID(&low, &high), -1);
  EXPECT_EQ(KAPlayInstance::CompareByID(&high, &low), 1);
  EXPECT_EQ(KAPlayInstance::CompareByID(&low, &low), 0);
  EXPECT_EQ(KAPlayInstance::CompareByID(nullptr, &low), 0);
  KAResource a(nullptr, 2, 0), b(nullptr, 0x80000000u, 0);
  EXPECT_EQ(KAResource::CompareByID(&a, &b), -1);
  EXPECT_EQ(KAResource::CompareByID(&a, nullptr), 0);
}

}  // namespace
