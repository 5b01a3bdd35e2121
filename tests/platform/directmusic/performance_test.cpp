// The performance as the game drives it through COM, on the null output with
// a virtual clock: loading, playing, stopping, notifications and curves.
#include "platform/directmusic/dmusic.h"

#include <gtest/gtest.h>

#include <ostream>

#include "platform/clock.h"
#include "platform/directmusic/audio_path.h"
#include "platform/directmusic/mixer_access.h"
#include "tests/platform/directmusic/wave_test_support.h"
#include "tests/support/case_names.h"

namespace platform::directmusic {
namespace {

using directmusic_test::MemoryStream;
using directmusic_test::Peak;
using directmusic_test::RiffImage;
using directmusic_test::RiffOptions;
using directmusic_test::Tone;

// Drives a performance through its COM interfaces and checks what a caller can observe: return
// codes, posted notifications, channel volumes and rendered samples. The shared fixture creates
// the performance and one audio path, and tests load tones built in memory into a segment, start
// it and then move a manual clock forward, so playback takes no real time. Ends, scheduled stops
// and volume curves are checked just before and after the moment they fall due. References
// returned by the helpers belong to the test, except the segment, which the fixture releases.
constexpr std::uint64_t kMillisecond = 1000000;

// Holds one initialised performance, its path and at most one segment for a test. Segment
// notifications are switched on in SetUp, which the tests that read the queue depend on.
class PerformanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    ASSERT_EQ(CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, 3,
                               IID_IDirectMusicPerformance8,
                               reinterpret_cast<void**>(&performance)),
              S_OK);
    ASSERT_EQ(performance->InitAudio(nullptr, nullptr, nullptr, 0, 0, DMUS_AUDIOF_ALL, nullptr),
              S_OK);
    ASSERT_EQ(performance->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_STEREO, 1, TRUE, &path),
              S_OK);
    performance->AddNotificationType(GUID_NOTIFICATION_SEGMENT);
  }

  // Releases run from the dependent objects to the performance, and CoUninitialize comes last
  // because no COM object may be used after it. CloseDown must accept a second call here, since
  // one test has already closed the performance itself.
  void TearDown() override {
    if (segment != nullptr) segment->Release();
    path->Release();
    performance->CloseDown();
    performance->Release();
    CoUninitialize();
  }

  // A mono 44.1 kHz tone of the given length, loaded as a segment.
  void LoadTone(int milliseconds, const RiffOptions& options = {}) {
    // Multiplying first keeps the integer division exact for the lengths used: 100 ms gives
    // 4410000 / 1000 = 4410 frames.
    const int frames = 44100 * milliseconds / 1000;
    segment = LoadSegment(RiffImage(Tone(441, 44100, frames, 1), 1, 44100, options));
    ASSERT_NE(segment, nullptr);
  }

  // Loads an image the way COM clients do: create the segment object, ask it for IPersistStream,
  // feed it a stream, then ask for the segment interface. Returns null when Load fails, so tests
  // can check refused images; otherwise the caller owns the one reference returned.
  static IDirectMusicSegment8* LoadSegment(std::vector<std::uint8_t> image) {
    IDirectMusicObject* object = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_DirectMusicSegment, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IDirectMusicObject, reinterpret_cast<void**>(&object)),
              S_OK);
    IPersistStream* persist = nullptr;
    EXPECT_EQ(object->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist)), S_OK);
    auto* stream = new MemoryStream(std::move(image));
    const HRESULT loaded = persist->Load(stream);
    // Gives up the creator's reference; whatever reference the loader might have taken is its own
    // affair.
    stream->Release();
    persist->Release();
    IDirectMusicSegment8* result = nullptr;
    if (SUCCEEDED(loaded)) {
      object->QueryInterface(IID_IDirectMusicSegment8, reinterpret_cast<void**>(&result));
    }
    // The reference taken by QueryInterface keeps a loaded segment alive past this release; after
    // a failed load nothing else is handed out.
    object->Release();
    return result;
  }

  // Starts the fixture's segment on the fixture's path as a secondary segment with start time 0.
  // The returned state carries a reference that the test must release.
  IDirectMusicSegmentState* Play() {
    IDirectMusicSegmentState* state = nullptr;
    EXPECT_EQ(performance->PlaySegmentEx(segment, nullptr, nullptr, DMUS_SEGF_SECONDARY, 0, &state,
                                         nullptr, path),
              S_OK);
    return state;
  }

  // The next notification, or null.
  DMUS_NOTIFICATION_PMSG* NextNotification() {
    DMUS_NOTIFICATION_PMSG* message = nullptr;
    return performance->GetNotificationPMsg(&message) == S_OK ? message : nullptr;
  }

  // Takes one message from the queue, checks its kind and that it names this very state, then
  // requires the queue to be empty. The message is freed after its fields are read, because
  // freeing it ends its use. Earlier notifications must already have been drained.
  void ExpectOnlyNotification(IDirectMusicSegmentState* state, DWORD option) {
    DMUS_NOTIFICATION_PMSG* message = NextNotification();
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->guidNotificationType == GUID_NOTIFICATION_SEGMENT);
    EXPECT_EQ(message->dwNotificationOption, option);
    EXPECT_EQ(message->punkUser, state);
    performance->FreePMsg(message);
    EXPECT_EQ(NextNotification(), nullptr);
  }

  // Steps from the COM interface to the implementing class, since the mixer is asked for channel
  // volumes by path id, which the interface does not offer.
  PathId PathIdOf(IDirectMusicAudioPath* audioPath) {
    return dynamic_cast<AudioPath*>(audioPath)->Id();
  }

  // Sends a volume curve to all channels of the path, starting at the current latency time. A
  // duration of 0 makes it an instant jump; any other gives a sine-shaped ramp.
  void SendChannelVolumeCurve(int endValue, int milliseconds) {
    IDirectMusicGraph* graph = nullptr;
    ASSERT_EQ(path->GetObjectInPath(0, DMUS_PATH_AUDIOPATH_GRAPH, 0, GUID_NULL, 0,
                                    IID_IDirectMusicGraph, reinterpret_cast<void**>(&graph)),
              S_OK);
    DMUS_CURVE_PMSG* curve = nullptr;
    ASSERT_EQ(performance->AllocPMsg(sizeof(DMUS_CURVE_PMSG), reinterpret_cast<DMUS_PMSG**>(&curve)),
              S_OK);
    REFERENCE_TIME now = 0;
    performance->GetLatencyTime(&now);
    curve->rtTime = now;
    // With the time locked to reference time, mtDuration counts milliseconds instead of music
    // ticks, so the argument can be passed straight in.
    curve->dwFlags = DMUS_PMSGF_REFTIME | DMUS_PMSGF_LOCKTOREFTIME;
    curve->dwPChannel = DMUS_PCHANNEL_BROADCAST_AUDIOPATH;
    curve->dwType = DMUS_PMSGT_CURVE;
    curve->dwGroupID = 0xFFFFFFFF;
    curve->mtDuration = milliseconds;
    curve->nEndValue = short(endValue);
    curve->bType = DMUS_CURVET_CCCURVE;
    curve->bCurveShape = milliseconds != 0 ? DMUS_CURVES_SINE : DMUS_CURVES_INSTANT;
    curve->bCCData = MIDI_CC_VOLUME;
    // The ramp begins at whatever volume the channel has, so no start value is filled in.
    curve->bFlags = DMUS_CURVE_START_FROM_CURRENT;
    // The stamp must come before SendPMsg, which refuses a curve that has none. After a successful
    // send the message belongs to the performance and is not freed here.
    EXPECT_EQ(graph->StampPMsg(curve), S_OK);
    EXPECT_EQ(performance->SendPMsg(curve), S_OK);
    graph->Release();
  }

  // Counts nanoseconds from 0. It is declared before useClock, which refers to it, so it is built
  // first and destroyed last; both exist before SetUp runs and outlast TearDown.
  ManualClock clock{1000000000, 0};
  ScopedClock useClock{clock};
  IDirectMusicPerformance8* performance = nullptr;
  IDirectMusicAudioPath* path = nullptr;
  IDirectMusicSegment8* segment = nullptr;
};

TEST_F(PerformanceTest, RunsOnTheNullOutputWithoutADevice) {
  EXPECT_TRUE(PlaysOnNullOutput(performance));
}

// Checks 99 ms and 101 ms around the 100 ms end, so a finish that is early or late by more than a
// millisecond fails. Running out naturally posts SEGEND, not SEGABORT.
TEST_F(PerformanceTest, SegmentPlaysToItsEndAndPostsSegEnd) {
  LoadTone(100);
  IDirectMusicSegmentState* state = Play();
  clock.Advance(99 * kMillisecond);
  EXPECT_EQ(performance->IsPlaying(segment, nullptr), S_OK);
  EXPECT_EQ(NextNotification(), nullptr);
  clock.Advance(2 * kMillisecond);
  EXPECT_EQ(performance->IsPlaying(segment, nullptr), S_FALSE);
  ExpectOnlyNotification(state, DMUS_NOTIFICATION_SEGEND);
  state->Release();
}

TEST_F(PerformanceTest, ImmediateStopIsSynchronousAndPostsSegAbort) {
  LoadTone(1000);
  IDirectMusicSegmentState* state = Play();
  // Stop time 0 means at once: the clock is not advanced before the checks, by segment and by
  // state, that playing is over.
  EXPECT_EQ(performance->StopEx(state, 0, 0), S_OK);
  EXPECT_EQ(performance->IsPlaying(segment, nullptr), S_FALSE);
  EXPECT_EQ(performance->IsPlaying(nullptr, state), S_FALSE);
  ExpectOnlyNotification(state, DMUS_NOTIFICATION_SEGABORT);
  state->Release();
}

TEST_F(PerformanceTest, ScheduledStopHappensWhenMusicTimeReachesIt) {
  LoadTone(2000);
  IDirectMusicSegmentState* state = Play();
  MUSIC_TIME now = 0;
  ASSERT_EQ(performance->GetTime(nullptr, &now), S_OK);
  // 500 ms ahead in the game's own arithmetic.
  EXPECT_EQ(performance->StopEx(state, now + MUSIC_TIME(500 * 1.536f), 0), S_OK);
  // The stop lies 768 ticks ahead, which is 500 ms at 1536 ticks a second. The state still plays
  // at 499 ms and is gone at 501 ms, long before the 2000 ms tone would end, hence the abort
  // notification.
  clock.Advance(499 * kMillisecond);
  EXPECT_EQ(performance->IsPlaying(nullptr, state), S_OK);
  clock.Advance(2 * kMillisecond);
  EXPECT_EQ(performance->IsPlaying(nullptr, state), S_FALSE);
  ExpectOnlyNotification(state, DMUS_NOTIFICATION_SEGABORT);
  state->Release();
}

TEST_F(PerformanceTest, MusicClockFollowsThePlatformClock) {
  MUSIC_TIME start = 0;
  performance->GetTime(nullptr, &start);
  clock.Advance(1000 * kMillisecond);
  MUSIC_TIME later = 0;
  REFERENCE_TIME reference = 0;
  performance->GetTime(&reference, &later);
  // Music time has 768 ticks to a quarter note, and at 120 beats a minute two quarters pass each
  // second: 2 * 768 = 1536. Reference time counts 100 ns units, so the same second is 10000000; it
  // can be compared without a start value because the clock began at 0.
  EXPECT_EQ(later - start, 1536);
  EXPECT_EQ(reference, 10000000);
}

// A repeat count, a moment after the start, and what IsPlaying must answer then for a 100 ms tone.
struct RepeatCase {
  DWORD repeats;
  int playedMilliseconds;
  HRESULT playing;
};

// GoogleTest finds this through the namespace of its argument, so it has to stay beside the
// struct.
void PrintTo(const RepeatCase& c, std::ostream* os) {
  *os << (c.repeats == DMUS_SEG_REPEAT_INFINITE ? "endless" : std::to_string(c.repeats)) << " repeats at "
      << c.playedMilliseconds << " ms";
}

class PerformanceRepeatTest : public PerformanceTest,
                              public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(PerformanceRepeatTest, RepeatCountDecidesTheEnd) {
  LoadTone(100);
  segment->SetRepeats(GetParam().repeats);
  IDirectMusicSegmentState* state = Play();
  clock.Advance(std::uint64_t(GetParam().playedMilliseconds) * kMillisecond);
  EXPECT_EQ(performance->IsPlaying(segment, nullptr), GetParam().playing);
  state->Release();
}

// Zero repeats still means one pass, so the tone is over at 150 ms. The endless one is still
// playing after 60000 ms, 600 times its length.
INSTANTIATE_TEST_SUITE_P(Repeats, PerformanceRepeatTest,
                         ::testing::Values(RepeatCase{0, 150, S_FALSE},
                                           RepeatCase{DMUS_SEG_REPEAT_INFINITE, 60000, S_OK}),
                         test_support::ByPrintedCase());

TEST_F(PerformanceTest, NotificationKeepsTheSegmentStateAlive) {
  LoadTone(1000);
  IDirectMusicSegmentState* state = Play();
  performance->StopEx(state, 0, 0);
  state->Release();  // the game's reference; the message still holds one
  DMUS_NOTIFICATION_PMSG* message = NextNotification();
  ASSERT_NE(message, nullptr);
  // Counts 2 and then 1 prove that the queued message holds the sole remaining reference: the
  // performance keeps none of its own once the segment has stopped.
  EXPECT_EQ(message->punkUser->AddRef(), 2u);
  EXPECT_EQ(message->punkUser->Release(), 1u);
  performance->FreePMsg(message);
}

TEST_F(PerformanceTest, VolumeCurveRampsChannelVolume) {
  Mixer& mixer = *MixerOf(performance);
  SendChannelVolumeCurve(31, 0);
  EXPECT_EQ(mixer.ChannelVolume(PathIdOf(path)), 31);
  SendChannelVolumeCurve(0, 400);
  clock.Advance(200 * kMillisecond);
  // Both results are declined, so the call is not made for the time; it gives the performance a
  // turn after the clock has moved and before the mixer is read.
  performance->GetTime(nullptr, nullptr);
  // Halfway through its time a sine ramp is also halfway in value: 31 to 0 passes 15.5, which
  // rounds to 16.
  EXPECT_EQ(mixer.ChannelVolume(PathIdOf(path)), 16);
  clock.Advance(200 * kMillisecond);
  performance->GetTime(nullptr, nullptr);
  EXPECT_EQ(mixer.ChannelVolume(PathIdOf(path)), 0);
}

TEST_F(PerformanceTest, CurveWithoutGraphStampIsRefused) {
  DMUS_PMSG* message = nullptr;
  ASSERT_EQ(performance->AllocPMsg(sizeof(DMUS_CURVE_PMSG), &message), S_OK);
  EXPECT_EQ(message->dwSize, sizeof(DMUS_CURVE_PMSG));
  message->dwType = DMUS_PMSGT_CURVE;
  EXPECT_TRUE(FAILED(performance->SendPMsg(message)));
  // A refused message stays with the caller, who has to free it.
  performance->FreePMsg(message);
}

TEST_F(PerformanceTest, PathVolumeAndMasterVolumeScaleTheMix) {
  LoadTone(1000);
  IDirectMusicSegmentState* state = Play();
  path->SetVolume(-2000, 0);
  LONG master = -602;
  EXPECT_EQ(performance->SetGlobalParam(GUID_PerfMasterVolume, &master, sizeof master), S_OK);
  std::vector<float> out(2 * 4410);
  MixerOf(performance)->Render(out.data(), 4410);
  // Volumes are in hundredths of a decibel: -2000 is a factor of 0.1 and -602 about 0.5. With the
  // tone's own amplitude of 0.5 the peak is 0.5 * 0.1 * 0.5 = 0.025. Both volumes are set after
  // the start, so they must reach a segment already playing.
  EXPECT_NEAR(Peak(out, 0), 0.5f * 0.1f * 0.5f, 0.001f);
  state->Release();
}

// Closing ends playback without posting an abort, unlike StopEx, and the test's state reference
// can still be released afterwards.
TEST_F(PerformanceTest, ClosingDownStopsEverything) {
  LoadTone(1000);
  IDirectMusicSegmentState* state = Play();
  EXPECT_EQ(performance->CloseDown(), S_OK);
  EXPECT_EQ(performance->IsPlaying(segment, nullptr), S_FALSE);
  EXPECT_EQ(NextNotification(), nullptr);
  state->Release();
}

struct ImageCase {
  const char* name;
  RiffOptions options;
  bool loads;
};

void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.name; }

class SegmentLoadTest : public PerformanceTest, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(SegmentLoadTest, ParsesWaveImages) {
  segment = LoadSegment(RiffImage(Tone(441, 22050, 2205, 2), 2, 22050, GetParam().options));
  EXPECT_EQ(segment != nullptr, GetParam().loads);
  if (segment == nullptr) return;
  MUSIC_TIME length = 0;
  segment->GetLength(&length);
  // 2205 frames at 22050 Hz make 0.1 s, or 153.6 ticks, and the fraction is dropped.
  EXPECT_EQ(length, 153);  // 100 ms
  // Starts at a value other than the expected one, so a call that writes nothing is noticed.
  DWORD repeats = 7;
  segment->GetRepeats(&repeats);
  EXPECT_EQ(repeats, 0u);
}

// The odd-sized chunk has 7 bytes and a pad byte, which the reader must step over to find the data
// chunk. The 8-bit image is refused.
INSTANTIATE_TEST_SUITE_P(
    Images, SegmentLoadTest,
    ::testing::Values(ImageCase{"Plain", {}, true},
                      ImageCase{"ExtraChunkOfOddSize", {16, "INFOabc"}, true},
                      ImageCase{"EightBit", {8, ""}, false}),
    test_support::ByPrintedCase());

TEST_F(PerformanceTest, TruncatedImageKeepsTheFramesDelivered) {
  std::vector<std::uint8_t> image = RiffImage(Tone(441, 44100, 100, 1), 1, 44100);
  // The 100 mono frames take 200 bytes at the end of the image. Cutting 21 leaves 179, which is 89
  // whole frames and one stray byte, while the header still claims 200.
  image.resize(image.size() - 21);
  segment = LoadSegment(image);
  ASSERT_NE(segment, nullptr);
  EXPECT_EQ(performance->IsPlaying(segment, nullptr), S_FALSE);
}

// Stays outside the fixture, whose SetUp would initialise the audio. Creating a path must fail and
// leave the pointer null, yet CloseDown still succeeds.
TEST(PerformanceSetup, PlayingBeforeInitAudioFails) {
  CoInitialize(nullptr);
  IDirectMusicPerformance8* performance = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, 3,
                             IID_IDirectMusicPerformance8, reinterpret_cast<void**>(&performance)),
            S_OK);
  IDirectMusicAudioPath* path = nullptr;
  EXPECT_TRUE(FAILED(performance->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_STEREO, 1, TRUE, &path)));
  EXPECT_EQ(path, nullptr);
  EXPECT_EQ(performance->CloseDown(), S_OK);
  performance->Release();
  CoUninitialize();
}

TEST(PerformanceSetup, UnregisteredLoaderClassesFail) {
  CoInitialize(nullptr);
  IDirectMusicObject* object = nullptr;
  EXPECT_TRUE(FAILED(CoCreateInstance(CLSID_DirectMusicStyle, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IDirectMusicObject, reinterpret_cast<void**>(&object))));
  CoUninitialize();
}

}  // namespace
}  // namespace platform::directmusic
