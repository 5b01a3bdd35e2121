// The audio engine on the mixer, end to end: the game's sounds generated as
// Ogg files under Data/Sounds of a scratch current directory, played,
// faded, stopped and polled on the null output with a virtual clock.
#include "game/audio/KAudioEngineDM.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>

#include "platform/clock.h"
#include "platform/directmusic/audio_path.h"
#include "platform/directmusic/mixer_access.h"
#include "tests/game/audio/ogg_fixtures.h"
#include "tests/support/case_names.h"

namespace {

using audio_test::OggTone;
using audio_test::ScratchFolder;
using audio_test::WriteOggTone;
using platform::directmusic::AudioPath;
using platform::directmusic::MixerOf;

// The clock counts in nanoseconds, so a millisecond is 1,000,000 of them.
constexpr std::uint64_t kMillisecond = 1000000;

// Values run on from kTitle = 1 to kThunder = 5. kMissing stands apart at 90, so that no other
// sound holds its id when the failed load is looked up.
enum SoundId : unsigned int { kTitle = 1, kTrack1, kFlap, kTicker, kThunder, kMissing = 90 };

struct Sound {
  const char* file;
  int group;
  int loop;
  int mode;
  unsigned int fadeOut;
};

// SetUp writes one file for each name, and the loading test expects 27 resources, so a name added
// or taken away here changes that count too.
const char* const kGameSounds[] = {
    "bubbles.ogg",     "checkpoint.ogg",        "credits.ogg",       "flap.ogg",
    "foodpickup.ogg",  "gamestart.ogg",         "highscores.ogg",    "houndhit.ogg",
    "houndland.ogg",   "menuchange.ogg",        "menuselect.ogg",    "ridearrows.ogg",
    "ridearrowstwinkle.ogg", "tally.ogg",       "thunderambient.ogg", "thundercrack1.ogg",
    "thundercrack2.ogg", "thundercrack3.ogg",   "ticker.ogg",        "timeover.ogg",
    "title.ogg",       "track1.ogg",            "track2.ogg",        "track3.ogg",
    "ufolaser.ogg",    "victory.ogg",           "wallimpact.ogg"};

// Member order matters: the engine is declared last, so it is destroyed first, while the virtual
// clock is still installed and the scratch folder still exists.
class EngineDMTest : public ::testing::Test {
 protected:
  // The folder is named after the running test, and the current directory is saved here, before
  // SetUp changes it.
  EngineDMTest()
      : folder(::testing::UnitTest::GetInstance()->current_test_info()->name()),
        previousDirectory(std::filesystem::current_path()) {}

  void SetUp() override {
    std::filesystem::create_directories(folder.File("Data/Sounds"));
    for (const char* name : kGameSounds) {
      // 800 frames at 8000 a second last 100 ms, the length the one-shot test counts on.
      ASSERT_TRUE(WriteOggTone(folder.File(std::string("Data/Sounds/") + name), {1, 8000, 800, 400}));
    }
    // This replaces the short title.ogg just written with one of 88000 frames, which is 11
    // seconds.
    ASSERT_TRUE(WriteOggTone(folder.File("Data/Sounds/title.ogg"), {2, 8000, 8000 * 11, 300}));
    // The directory must be in place before sounds are added, because they are found by bare name
    // under its Data/Sounds.
    std::filesystem::current_path(folder.Path());
    CoInitialize(nullptr);
    ASSERT_TRUE(engine.Initialize()) << engine.GetErrorText();
  }

  void TearDown() override {
    // The engine lets go of its COM objects before CoUninitialize, and the directory is left
    // before the folder member is destroyed.
    engine.Shutdown();
    CoUninitialize();
    std::filesystem::current_path(previousDirectory);
  }

  // The last four arguments are group, loop flag, mode and fade-out in milliseconds. Group 0 holds
  // music, group 1 effects. Mode 2 fades the other music, 3 restarts the sound, 4 refuses a second
  // instance while one plays, and 0 is used for the plain case.
  void AddGameSounds() {
    ASSERT_TRUE(engine.AddResource(kTitle, "title.ogg", 0, 1, 2, 500));
    // The file on disk is track1.ogg, so this load also shows that the case of the name does not
    // matter.
    ASSERT_TRUE(engine.AddResource(kTrack1, "Track1.ogg", 0, 1, 2, 500));
    ASSERT_TRUE(engine.AddResource(kFlap, "flap.ogg", 1, 0, 4, 0));
    ASSERT_TRUE(engine.AddResource(kTicker, "ticker.ogg", 1, 0, 3, 300));
    ASSERT_TRUE(engine.AddResource(kThunder, "thunderambient.ogg", 1, 1, 0, 400));
  }

  // The id must have been added already, since FindResource answers null for an unknown one.
  int InstancesOf(unsigned int id) { return engine.FindResource(id)->instances->NumItems(); }

  KAPlayInstanceDM& Instance(unsigned int id, int index) {
    return *static_cast<KAPlayInstanceDM*>(engine.FindResource(id)->instances->Get(index));
  }

  // Use this only on an instance played with a path of its own (third argument of Play true),
  // because the result of the cast is used directly.
  int ChannelVolumeOf(const KAPlayInstanceDM& instance) {
    return MixerOf(engine.Performance())
        ->ChannelVolume(dynamic_cast<AudioPath*>(instance.ownPath)->Id());
  }

  // The clock moves in a single step and Update runs once after it. Ended or faded instances leave
  // their lists in that Update, so moving the clock alone would not change the counts.
  void Advance(unsigned int milliseconds) {
    clock.Advance(milliseconds * kMillisecond);
    engine.Update();
  }

  platform::ManualClock clock{1000000000, 0};
  platform::ScopedClock useClock{clock};
  ScratchFolder folder;
  std::filesystem::path previousDirectory;
  KAudioEngineDM engine{nullptr};
};

TEST_F(EngineDMTest, LoadsEveryOneOfTheGameSounds) {
  unsigned int id = 100;
  for (const char* name : kGameSounds) {
    ASSERT_TRUE(engine.AddResource(id++, name, 1, 0, 0, 0)) << name;
  }
  EXPECT_EQ(engine.NumResources(), 27);
}

TEST_F(EngineDMTest, MissingFileFailsWithItsText) {
  EXPECT_FALSE(engine.AddResource(kMissing, "nothere.ogg", 1, 0, 0, 0));
  EXPECT_STREQ(engine.GetErrorText(), "Failed to load Direct Audio resource.");
  EXPECT_EQ(engine.FindResource(kMissing), nullptr);
}

TEST_F(EngineDMTest, OneShotLeavesItsListAtTheUpdateAfterItsEnd) {
  AddGameSounds();
  // The 7 shows that Play really writes the id: the first instance of a resource gets 0.
  unsigned int id = 7;
  ASSERT_TRUE(engine.Play(kFlap, &id, false, 1.0f));
  EXPECT_EQ(id, 0u);
  // The tone lasts 100 ms, so the instance is still there at 99 ms and gone at 101 ms.
  Advance(99);
  EXPECT_EQ(InstancesOf(kFlap), 1);
  Advance(2);
  EXPECT_EQ(InstancesOf(kFlap), 0);
}

TEST_F(EngineDMTest, NoOverlapModeStartsNothingWhileItPlays) {
  AddGameSounds();
  unsigned int id = 0;
  ASSERT_TRUE(engine.Play(kFlap, &id, false, 1.0f));
  // The refused Play still answers true; only the id 0xFFFFFFFF tells the caller that nothing was
  // started.
  ASSERT_TRUE(engine.Play(kFlap, &id, false, 1.0f));
  EXPECT_EQ(id, 0xFFFFFFFFu);
  EXPECT_EQ(InstancesOf(kFlap), 1);
}

TEST_F(EngineDMTest, RestartModeStopsItsOwnInstancesFirst) {
  AddGameSounds();
  unsigned int id = 0;
  ASSERT_TRUE(engine.Play(kTicker, &id, false, 1.0f));
  ASSERT_TRUE(engine.Play(kTicker, &id, false, 1.0f));
  // Ids keep counting after a restart, so the survivor is 1. The first instance is gone without an
  // Update, although the sound has a fade-out of 300 ms.
  EXPECT_EQ(id, 1u);
  ASSERT_EQ(InstancesOf(kTicker), 1);
  EXPECT_EQ(Instance(kTicker, 0).instanceId, 1u);
}

TEST_F(EngineDMTest, MusicModeFadesTheOtherMusicAndKeepsItself) {
  AddGameSounds();
  unsigned int id = 0;
  ASSERT_TRUE(engine.Play(kTitle, &id, true, 1.0f));
  ASSERT_TRUE(engine.Play(kTrack1, &id, true, 1.0f));
  // Instance ids count per resource, so the first track1 instance is 0 even though title has
  // already used a 0.
  EXPECT_EQ(id, 0u);
  ASSERT_EQ(InstancesOf(kTitle), 1);
  EXPECT_TRUE(Instance(kTitle, 0).fadingOut);
  ASSERT_TRUE(engine.Play(kTrack1, &id, true, 1.0f));
  EXPECT_EQ(id, 0xFFFFFFFFu);
  EXPECT_EQ(InstancesOf(kTrack1), 1);
  // Halfway through the 500 ms fade the channel volume has dropped from 127 to 64. Another 251 ms
  // makes 501, just past the end, and the title leaves its list.
  Advance(250);
  EXPECT_EQ(ChannelVolumeOf(Instance(kTitle, 0)), 64);
  Advance(251);
  EXPECT_EQ(InstancesOf(kTitle), 0);
  EXPECT_EQ(InstancesOf(kTrack1), 1);
}

TEST_F(EngineDMTest, SecondStopOfAFadingInstanceChangesNothing) {
  AddGameSounds();
  unsigned int id = 0;
  ASSERT_TRUE(engine.Play(kThunder, &id, true, 1.0f));
  EXPECT_TRUE(engine.Stop(kThunder, id));
  Advance(200);
  EXPECT_TRUE(engine.Stop(kThunder, id));
  // The fade of 400 ms runs from the first Stop: 200 + 199 = 399 ms is just before its end and 401
  // just after. Had the second Stop begun it anew, it would have lasted until 600 ms.
  Advance(199);
  EXPECT_EQ(InstancesOf(kThunder), 1);
  Advance(2);
  EXPECT_EQ(InstancesOf(kThunder), 0);
}

TEST_F(EngineDMTest, SharedPathInstanceStopsAndLeavesAtOnce) {
  AddGameSounds();
  unsigned int id = 0;
  ASSERT_TRUE(engine.Play(kThunder, &id, false, 1.0f));
  EXPECT_TRUE(engine.Stop(kThunder, id));
  // There is no fade on the shared path: Stop itself removes the instance, with no Update in
  // between, despite the 400 ms set for this sound.
  EXPECT_EQ(InstancesOf(kThunder), 0);
  EXPECT_EQ(engine.Performance()->IsPlaying(
                static_cast<KAResourceDM*>(engine.FindResource(kThunder))->segment, nullptr),
            S_FALSE);
  engine.Update();  // the late abort notification finds nothing to remove
}

TEST_F(EngineDMTest, SharedPathInstancesHaveNoVolumeOfTheirOwn) {
  AddGameSounds();
  unsigned int id = 0;
  ASSERT_TRUE(engine.Play(kThunder, &id, false, 1.0f));
  // The instance exists and 0.5 is in range, so the refusal comes from the shared path alone.
  EXPECT_FALSE(engine.SetInstanceVolume(kThunder, id, 0.5f, 0));
  EXPECT_STREQ(engine.GetErrorText(), "Failed to Change Resource Instance's Volume");
}

// The two volumes multiply to one gain; channelVolume is the expected result on a scale of 0 to
// 127.
struct CurveCase {
  float groupVolume;
  float instanceVolume;
  int channelVolume;
};

// GoogleTest finds this function through the argument's type and uses it to print a case.
void PrintTo(const CurveCase& c, std::ostream* os) {
  *os << "group " << c.groupVolume << " instance " << c.instanceVolume;
}

class VolumeCurveTest : public EngineDMTest, public ::testing::WithParamInterface<CurveCase> {};

// The curve's end value is 127 x gain squared, gain = group x instance.
TEST_P(VolumeCurveTest, OwnPathGetsTheGainAsChannelVolume) {
  AddGameSounds();
  // The group volume is set before the sound starts, so Play has to take it into account itself.
  ASSERT_TRUE(engine.SetGroupVolume(1, GetParam().groupVolume, 0));
  unsigned int id = 0;
  ASSERT_TRUE(engine.Play(kThunder, &id, true, GetParam().instanceVolume));
  EXPECT_EQ(ChannelVolumeOf(Instance(kThunder, 0)), GetParam().channelVolume);
}

// A gain of 0.5 gives 127 x 0.25 = 31.75, cut to 31. Swapping the two volumes gives the same
// value, and a zero in either one silences the path.
INSTANTIATE_TEST_SUITE_P(Gains, VolumeCurveTest,
                         ::testing::Values(CurveCase{1.0f, 1.0f, 127}, CurveCase{1.0f, 0.5f, 31},
                                           CurveCase{0.5f, 1.0f, 31}, CurveCase{1.0f, 0.0f, 0},
                                           CurveCase{0.0f, 1.0f, 0}),
                         test_support::ByPrintedCase());

TEST_F(EngineDMTest, MuteAndUnmuteReapplyToOwnPathInstances) {
  AddGameSounds();
  unsigned int id = 0;
  ASSERT_TRUE(engine.Play(kThunder, &id, true, 0.5f));
  // Muting the group must not overwrite the instance's own 0.5, or unmuting could not bring back
  // 31.
  ASSERT_TRUE(engine.SetGroupVolume(1, 0.0f, 0));
  EXPECT_EQ(ChannelVolumeOf(Instance(kThunder, 0)), 0);
  ASSERT_TRUE(engine.SetGroupVolume(1, 1.0f, 0));
  EXPECT_EQ(ChannelVolumeOf(Instance(kThunder, 0)), 31);
  ASSERT_TRUE(engine.SetInstanceVolume(kThunder, id, 1.0f, 100));
  Advance(100);
  EXPECT_EQ(ChannelVolumeOf(Instance(kThunder, 0)), 127);
}

TEST_F(EngineDMTest, GroupVolumeReachesTheSharedPath) {
  AddGameSounds();
  unsigned int id = 0;
  ASSERT_TRUE(engine.Play(kThunder, &id, false, 1.0f));
  // Each frame takes two floats, one per channel. The sound loops, so its 100 ms tone is still
  // running in the second Render.
  std::vector<float> out(2 * 4410);
  MixerOf(engine.Performance())->Render(out.data(), 4410);
  const float full = *std::max_element(out.begin(), out.end());
  ASSERT_TRUE(engine.SetGroupVolume(1, 0.5f, 0));
  MixerOf(engine.Performance())->Render(out.data(), 4410);
  const float half = *std::max_element(out.begin(), out.end());
  // -2408 mB is an amplitude of 0.0625: the fourth power of 0.5.
  EXPECT_NEAR(half / full, 0.0625f, 0.005f);
}

TEST_F(EngineDMTest, StopGroupAndShutdownStopEverything) {
  AddGameSounds();
  ASSERT_TRUE(engine.Play(kTitle, nullptr, true, 1.0f));
  ASSERT_TRUE(engine.Play(kThunder, nullptr, false, 1.0f));
  // With true the stop is immediate: the title is gone without its 500 ms fade or an Update, while
  // thunder in group 1 plays on.
  EXPECT_TRUE(engine.StopGroup(0, true));
  EXPECT_EQ(InstancesOf(kTitle), 0);
  EXPECT_EQ(InstancesOf(kThunder), 1);
  EXPECT_TRUE(engine.Shutdown());
  EXPECT_FALSE(engine.IsInitialized());
  EXPECT_EQ(engine.Performance(), nullptr);
  // After Shutdown the engine answers as one never initialised does: Play succeeds and starts
  // nothing.
  EXPECT_TRUE(engine.Play(kThunder, nullptr, false, 1.0f));
}

// The values follow 8000 x log10(volume): 0.1 gives -8000 and 0.5 gives -2408. For 0.0001 that
// would be -32000, so the floor of -9600 applies, as it does for zero and negative volumes, which
// have no logarithm.
TEST(EngineDMVolume, VolumeToMillibels) {
  const std::pair<float, int> cases[] = {{1.0f, 0},        {0.5f, -2408}, {0.0001f, -9600},
                                         {0.0f, -9600},    {-1.0f, -9600}, {0.1f, -8000}};
  for (const auto& [volume, millibels] : cases) {
    EXPECT_EQ(VolumeToMillibels(volume), millibels) << volume;
  }
}

TEST(EngineDMNeverInitialised, ShutsDownAndAnswersTrue) {
  // The engine is made and deleted by hand so that its destructor also runs inside the test, after
  // Shutdown.
  auto* engine = new KAudioEngineDM(nullptr);
  EXPECT_TRUE(engine->Play(1, nullptr, true, 1.0f));
  EXPECT_TRUE(engine->SetGroupVolume(0, 0.5f, 0));
  engine->Update();
  EXPECT_TRUE(engine->Shutdown());
  delete engine;
}

// 251 characters: the sounds are looked for in the directory itself, and a
// name that makes the joined path 260 characters long fails to load.
TEST(EngineDMDirectory, LongCurrentDirectoryIsUsedWithoutTheSuffix) {
  platform::ManualClock clock{1000000000, 0};
  platform::ScopedClock useClock{clock};
  ScratchFolder folder("LongCurrentDirectory");
  // The loop below adds folders of at most 40 characters. The last is cut to 250 less the current
  // length, so that with its slash the path ends at exactly 251.
  std::string deep = folder.Path();
  while (deep.size() < 251) deep += "/" + std::string(std::min<std::size_t>(40, 250 - deep.size()), 'd');
  ASSERT_EQ(deep.size(), 251u);
  std::filesystem::create_directories(deep);
  ASSERT_TRUE(WriteOggTone(deep + "/f.ogg", {}));
  // Both files exist, so the second load can fail only over its length: 251 + 1 + 8 = 260, against
  // 257 for f.ogg.
  ASSERT_TRUE(WriteOggTone(deep + "/flap.ogg", {}));
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(deep);
  CoInitialize(nullptr);
  {
    // The inner block destroys the engine before CoUninitialize runs.
    KAudioEngineDM engine(nullptr);
    ASSERT_TRUE(engine.Initialize());
    EXPECT_TRUE(engine.AddResource(1, "f.ogg", 1, 0, 0, 0));
    EXPECT_FALSE(engine.AddResource(2, "flap.ogg", 1, 0, 0, 0));
  }
  CoUninitialize();
  std::filesystem::current_path(previous);
}

}  // namespace
