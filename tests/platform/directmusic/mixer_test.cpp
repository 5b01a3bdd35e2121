// The mixer on its own: what comes out of Render, the clock, repeats,
// scheduled stops and the volume ramps.
#include "platform/directmusic/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <random>
#include <string>

#include "tests/platform/directmusic/wave_test_support.h"
#include "tests/support/case_names.h"

namespace platform::directmusic {
namespace {

using directmusic_test::Peak;
using directmusic_test::RisingCrossings;
using directmusic_test::Tone;

// Drives the mixer by rendering blocks of interleaved stereo floats and inspecting the samples,
// the clock, the voice events and the volume levels. Time moves only as frames are rendered, so a
// test reaches a moment by mixing up to it. Waves are played on a path, and the master, path and
// channel volumes multiply into the gain of a sample. The ramp tests render a constant sound,
// recover the gain of each frame from it and compare that with a direct calculation.
constexpr int kRate = 44100;

std::shared_ptr<const WaveData> ToneWave(double frequency, int rate, int frames, int channels,
                                         double amplitude = 0.5) {
  auto wave = std::make_shared<WaveData>();
  wave->channels = channels;
  wave->rate = rate;
  wave->samples = Tone(frequency, rate, frames, channels, amplitude);
  return wave;
}

// Also the way to advance the clock: tests that need only the passing of time ignore the returned
// samples.
std::vector<float> Mix(Mixer& mixer, int frames) {
  std::vector<float> out(2 * std::size_t(frames));
  mixer.Render(out.data(), frames);
  return out;
}

class MixerTest : public ::testing::Test {
 protected:
  Mixer mixer{kRate};
  // Declared after mixer, because members are initialised in order and this one calls it.
  PathId path = mixer.AddPath(true);
};

struct ToneCase {
  const char* name;
  int sourceRate;
  int channels;
  // Hundredths of a decibel: -602 is a factor of 10^(-602/2000), about 0.5, which turns the tone's
  // 0.5 into 0.25.
  LONG pathMillibels;
  float expectedPeak;
};

void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.name; }

// MixerTest already derives from Test, so the parameter comes through the interface class;
// TestWithParam would bring in a second Test base.
class ToneOutputTest : public MixerTest, public ::testing::WithParamInterface<ToneCase> {};

// One second of a 440 Hz tone of amplitude 0.5: 440 cycles on both sides at
// the level the path volume gives.
TEST_P(ToneOutputTest, KeepsFrequencyAndLevel) {
  const ToneCase& tone = GetParam();
  mixer.SetPathVolume(path, tone.pathMillibels, 0);
  // The source rate doubles as the frame count, which makes the tone one second long at any rate.
  mixer.Play(ToneWave(440, tone.sourceRate, tone.sourceRate, tone.channels), path, 0);
  const std::vector<float> out = Mix(mixer, kRate);
  for (int channel = 0; channel < 2; ++channel) {
    // One crossing of tolerance allows for a cycle cut at the edge of the second.
    EXPECT_NEAR(RisingCrossings(out, channel), 440, 1) << "channel " << channel;
    EXPECT_NEAR(Peak(out, channel), tone.expectedPeak, 0.002f) << "channel " << channel;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tones, ToneOutputTest,
    ::testing::Values(ToneCase{"FullGainMono", 44100, 1, 0, 0.5f},
                      ToneCase{"HalfGainMono", 44100, 1, -602, 0.25f},
                      ToneCase{"FullGainStereo", 44100, 2, 0, 0.5f},
                      ToneCase{"ResampledFrom22050", 22050, 1, 0, 0.5f},
                      ToneCase{"ResampledFrom48000", 48000, 2, 0, 0.5f}),
    test_support::ByPrintedCase());

TEST_F(MixerTest, SamplesAtEqualRatesComeThroughExactly) {
  auto wave = std::make_shared<WaveData>();
  wave->channels = 2;
  wave->rate = kRate;
  wave->samples = {16384, -16384, 8192, 0};
  mixer.Play(wave, path, 0);
  const std::vector<float> out = Mix(mixer, 3);
  // Samples are divided by 32768, so 16384 becomes 0.5. The wave has two stereo frames, and the
  // third frame rendered is silence.
  EXPECT_EQ(out, (std::vector<float>{0.5f, -0.5f, 0.25f, 0.0f, 0.0f, 0.0f}));
}

TEST_F(MixerTest, VoicesOnOnePathAddUp) {
  mixer.Play(ToneWave(440, kRate, kRate, 1, 0.25), path, 0);
  mixer.Play(ToneWave(440, kRate, kRate, 1, 0.25), path, 0);
  // Both voices start on the same frame and so are in phase, which lets their peaks of 0.25 add up
  // to 0.5.
  EXPECT_NEAR(Peak(Mix(mixer, 4410), 0), 0.5f, 0.001f);
}

TEST_F(MixerTest, ClockRunsAt1536TicksPerSecond) {
  Mix(mixer, kRate / 2);
  // Half a second is 22050 frames: 768 ticks of music time, and 5000000 units of 100 ns in
  // reference time.
  EXPECT_EQ(mixer.MusicTime(), 768);
  EXPECT_EQ(mixer.ReferenceTime(), 5000000);
  Mix(mixer, kRate / 2);
  EXPECT_EQ(mixer.MusicTime(), 1536);
  EXPECT_EQ(mixer.ReferenceTime(), 10000000);
}

struct RepeatCase {
  // Playings after the first one: 2 repeats of a 100-frame sound last 300 frames.
  std::uint32_t repeats;
  int framesMixed;
  bool stillPlaying;
};

void PrintTo(const RepeatCase& c, std::ostream* os) {
  *os << (c.repeats == DMUS_SEG_REPEAT_INFINITE ? "endless" : std::to_string(c.repeats)) << " repeats at frame "
      << c.framesMixed;
}

class RepeatTest : public MixerTest, public ::testing::WithParamInterface<RepeatCase> {};

// A 100-frame sound: it ends, and reports so, after repeats + 1 playings.
TEST_P(RepeatTest, EndsAfterLastRepeat) {
  const RepeatCase& repeat = GetParam();
  const VoiceId voice = mixer.Play(ToneWave(441, kRate, 100, 1), path, repeat.repeats);
  // The cases sit on both sides of the end. With no repeats the voice plays on after 99 frames and
  // is finished after 100, without waiting for another Render to notice.
  Mix(mixer, repeat.framesMixed);
  EXPECT_EQ(mixer.IsPlaying(voice), repeat.stillPlaying);
  const auto event = mixer.TakeEvent();
  // An event must be there exactly when the voice has ended; a playing voice leaves the queue
  // empty.
  ASSERT_EQ(event.has_value(), !repeat.stillPlaying);
  if (event) {
    EXPECT_EQ(event->voice, voice);
    EXPECT_EQ(event->end, VoiceEnd::Finished);
  }
}

INSTANTIATE_TEST_SUITE_P(Repeats, RepeatTest,
                         ::testing::Values(RepeatCase{0, 99, true}, RepeatCase{0, 100, false},
                                           RepeatCase{2, 299, true}, RepeatCase{2, 300, false},
                                           RepeatCase{DMUS_SEG_REPEAT_INFINITE, 100000, true}),
                         test_support::ByPrintedCase());

TEST_F(MixerTest, RepeatsContinueTheSoundWithoutAGap) {
  auto wave = std::make_shared<WaveData>();
  wave->channels = 1;
  wave->rate = kRate;
  wave->samples = {16384, 8192};
  mixer.Play(wave, path, 1);
  // Each mono sample goes to both sides. Two playings of two frames fill four frames, and the
  // fifth is silent.
  EXPECT_EQ(Mix(mixer, 5), (std::vector<float>{0.5f, 0.5f, 0.25f, 0.25f, 0.5f, 0.5f, 0.25f,
                                                0.25f, 0.0f, 0.0f}));
}

TEST_F(MixerTest, StopIsImmediateAndReported) {
  const VoiceId voice = mixer.Play(ToneWave(440, kRate, kRate, 1), path, 0);
  Mix(mixer, 10);
  EXPECT_TRUE(mixer.Stop(voice));
  EXPECT_FALSE(mixer.IsPlaying(voice));
  // A voice can be stopped once; a second Stop returns false, while the event of the first still
  // waits to be taken.
  EXPECT_FALSE(mixer.Stop(voice));
  const auto event = mixer.TakeEvent();
  ASSERT_TRUE(event);
  EXPECT_EQ(event->end, VoiceEnd::Stopped);
  EXPECT_EQ(Peak(Mix(mixer, 100), 0), 0.0f);
}

// Music time 1536 is frame 44100: the voice is heard up to the frame before.
TEST_F(MixerTest, ScheduledStopHappensAtItsMusicTime) {
  // Two seconds long, so the voice cannot reach its own end before the scheduled stop.
  const VoiceId voice = mixer.Play(ToneWave(441, kRate, 2 * kRate, 1), path, 0);
  EXPECT_TRUE(mixer.StopAt(voice, 1536));
  Mix(mixer, kRate - 1);
  EXPECT_TRUE(mixer.IsPlaying(voice));
  // Renders frames 44099 and 44100. Index 0 is the left sample of the first, index 2 that of the
  // second.
  const std::vector<float> last = Mix(mixer, 2);
  EXPECT_FALSE(mixer.IsPlaying(voice));
  EXPECT_NE(last[0], 0.0f);
  EXPECT_EQ(last[2], 0.0f);
  const auto event = mixer.TakeEvent();
  ASSERT_TRUE(event);
  EXPECT_EQ(event->end, VoiceEnd::Stopped);
}

TEST_F(MixerTest, StopAtAPastTimeStopsAtOnce) {
  Mix(mixer, kRate);
  const VoiceId voice = mixer.Play(ToneWave(440, kRate, kRate, 1), path, 0);
  // After one second the clock stands at 1536, so 100 has passed and the voice stops without a
  // further Render.
  EXPECT_TRUE(mixer.StopAt(voice, 100));
  EXPECT_FALSE(mixer.IsPlaying(voice));
}

TEST_F(MixerTest, RemovingAPathStopsItsVoices) {
  const VoiceId voice = mixer.Play(ToneWave(440, kRate, kRate, 1), path, 0);
  mixer.RemovePath(path);
  EXPECT_FALSE(mixer.IsPlaying(voice));
  // Zero is the answer for a path that no longer exists, so it cannot be taken for a playing
  // voice.
  EXPECT_EQ(mixer.Play(ToneWave(440, kRate, kRate, 1), path, 0), 0u);
}

TEST_F(MixerTest, InactivePathIsSilent) {
  mixer.ActivatePath(path, false);
  mixer.Play(ToneWave(440, kRate, kRate, 1), path, 0);
  EXPECT_EQ(Peak(Mix(mixer, 1000), 0), 0.0f);
}

struct CurveCase {
  const char* name;
  CurveShape shape;
  // Both gradual shapes pass the middle at 63.5, which rounds to 64. The instant one is at its
  // target already, whatever the duration says.
  int levelAtHalf;
};

void PrintTo(const CurveCase& c, std::ostream* os) { *os << c.name; }

class ChannelVolumeCurveTest : public MixerTest,
                               public ::testing::WithParamInterface<CurveCase> {};

// From the current 127 down to 0 over 1000 ms.
TEST_P(ChannelVolumeCurveTest, RampsFromCurrentLevelToTarget) {
  ChannelVolumeCurve curve;
  curve.endValue = 0;
  curve.durationMilliseconds = 1000;
  curve.shape = GetParam().shape;
  mixer.StartChannelVolumeCurve(path, curve);
  Mix(mixer, kRate / 2);
  EXPECT_EQ(mixer.ChannelVolume(path), GetParam().levelAtHalf);
  Mix(mixer, kRate / 2);
  EXPECT_EQ(mixer.ChannelVolume(path), 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ChannelVolumeCurveTest,
                         ::testing::Values(CurveCase{"Instant", CurveShape::Instant, 0},
                                           CurveCase{"Linear", CurveShape::Linear, 64},
                                           CurveCase{"Sine", CurveShape::Sine, 64}),
                         test_support::ByPrintedCase());

TEST_F(MixerTest, SineCurveEasesInAndOut) {
  ChannelVolumeCurve curve;
  // An explicit start replaces the current level; without it the curve would begin at 127.
  curve.startValue = 0;
  curve.endValue = 100;
  curve.durationMilliseconds = 1000;
  curve.shape = CurveShape::Sine;
  mixer.StartChannelVolumeCurve(path, curve);
  Mix(mixer, kRate / 4);
  EXPECT_EQ(mixer.ChannelVolume(path), 15);  // 100 * (1 - cos(pi / 4)) / 2
  Mix(mixer, kRate / 2);
  // Three quarters through: 100 * (1 - cos(3 * pi / 4)) / 2 is 85.4.
  EXPECT_EQ(mixer.ChannelVolume(path), 85);
}

TEST_F(MixerTest, NewCurveStartsWhereTheRunningOneIs) {
  ChannelVolumeCurve down;
  down.endValue = 27;
  down.durationMilliseconds = 1000;
  down.shape = CurveShape::Linear;
  mixer.StartChannelVolumeCurve(path, down);
  Mix(mixer, kRate / 2);
  // The copy keeps the duration and shape and has no start value, so the curve picks up the level
  // of the moment. Halfway from 127 to 27 that is 77, and halfway from 77 to 127 it is 102.
  ChannelVolumeCurve up = down;
  up.endValue = 127;
  mixer.StartChannelVolumeCurve(path, up);
  EXPECT_EQ(mixer.ChannelVolume(path), 77);
  Mix(mixer, kRate / 2);
  EXPECT_EQ(mixer.ChannelVolume(path), 102);
}

TEST_F(MixerTest, ChannelVolumeScalesTheSoundBySquaredLevel) {
  ChannelVolumeCurve curve;
  curve.endValue = 31;  // what the game sends for a gain of 0.5
  mixer.StartChannelVolumeCurve(path, curve);
  mixer.Play(ToneWave(440, kRate, kRate, 1, 1.0), path, 0);
  // 31 / 127 is 0.244 and its square 0.0596. The level has to hold from the first frame, or the
  // peak would catch a louder start.
  EXPECT_NEAR(Peak(Mix(mixer, 4410), 0), (31.0 / 127) * (31.0 / 127), 0.001);
}

// The gain curves as the obvious per-frame formula: what the mixer's stepped
// gains must stay within 0.1 dB of, down to -95 dB where a 16-bit sample
// rounds to nothing anyway.
struct RampScenario {
  std::string name;
  LONG master = 0;
  // The path fade begins at frame 0, unlike the channel curve, which has a start frame of its own.
  LONG fromMillibels = 0, toMillibels = 0;
  std::uint32_t fadeMilliseconds = 0;
  int fromLevel = 127, toLevel = 127;
  std::int64_t curveStartFrame = 0;
  std::uint32_t curveMilliseconds = 0;
  CurveShape curveShape = CurveShape::Instant;
  // Frames per Render call; odd sizes make ramps begin and end inside a block.
  int renderBlock = 1024;
};

std::vector<float> ExactGains(const RampScenario& c, int frames) {
  // Whole frames, rounded down: 300 ms are 13230 frames.
  const auto framesOf = [](std::uint32_t ms) { return std::int64_t(ms) * kRate / 1000; };
  const Ramp millibels(c.fromMillibels, c.toMillibels, 0, framesOf(c.fadeMilliseconds),
                       c.fadeMilliseconds == 0 ? CurveShape::Instant : CurveShape::Linear);
  const Ramp level(c.fromLevel, c.toLevel, c.curveStartFrame, framesOf(c.curveMilliseconds), c.curveShape);
  std::vector<float> gains;
  for (int f = 0; f < frames; ++f) {
    // The three volumes act independently, so their amplitudes multiply. Multiplying in double
    // keeps rounding small until the final float.
    gains.push_back(float(double(GainOfMillibels(c.master)) * GainOfMillibels(millibels.ValueAt(f)) *
                          GainOfChannelVolume(level.ValueAt(f))));
  }
  return gains;
}

// A constant half-scale sound, so each output sample is half the gain.
std::vector<float> MixedGains(const RampScenario& c, int frames) {
  Mixer mixer(kRate);
  const PathId path = mixer.AddPath(true);
  mixer.SetMasterVolume(c.master);
  // With no fade time this jumps to the starting volume, from which the next call fades to the
  // target.
  mixer.SetPathVolume(path, c.fromMillibels, 0);
  mixer.SetPathVolume(path, c.toMillibels, c.fadeMilliseconds);
  // A first curve puts the channel at fromLevel. The second has no start value and so continues
  // from there.
  ChannelVolumeCurve start;
  start.endValue = c.fromLevel;
  mixer.StartChannelVolumeCurve(path, start);
  ChannelVolumeCurve curve;
  curve.endValue = c.toLevel;
  curve.startFrame = c.curveStartFrame;
  curve.durationMilliseconds = c.curveMilliseconds;
  curve.shape = c.curveShape;
  mixer.StartChannelVolumeCurve(path, curve);
  auto wave = std::make_shared<WaveData>();
  wave->channels = 1;
  wave->rate = kRate;
  // One frame more than is rendered, so the voice does not end while gains are still being
  // measured.
  wave->samples.assign(std::size_t(frames) + 1, 16384);
  mixer.Play(wave, path, 0);
  std::vector<float> gains;
  for (int done = 0; done < frames; done += c.renderBlock) {
    // The last block may be shorter: 132300 frames in blocks of 1024 leave 204.
    const std::vector<float> out = Mix(mixer, std::min(c.renderBlock, frames - done));
    // Takes the left side of each frame and doubles it, undoing the sound's 0.5 level.
    for (std::size_t i = 0; i < out.size(); i += 2) gains.push_back(out[i] * 2.0f);
  }
  return gains;
}

void ExpectGainsFollowTheCurve(const RampScenario& c) {
  // Three seconds hold the longest ramp of the random scenarios: a curve starting at one second
  // and lasting two.
  constexpr int kFrames = 3 * kRate;
  const std::vector<float> exact = ExactGains(c, kFrames);
  const std::vector<float> mixed = MixedGains(c, kFrames);
  // A failed ASSERT leaves this function alone, so the callers go on with their remaining
  // scenarios.
  ASSERT_EQ(mixed.size(), exact.size());
  constexpr double kQuietest = 1.8e-5;  // -95 dB
  for (int f = 0; f < kFrames; ++f) {
    // Near silence a ratio in decibels says little, and its logarithm is undefined for an exact
    // gain of zero, so quiet frames are compared by absolute difference instead.
    if (exact[f] >= kQuietest) {
      ASSERT_NEAR(20 * std::log10(mixed[f] / exact[f]), 0.0, 0.1) << "frame " << f << " exact " << exact[f];
    } else {
      ASSERT_NEAR(mixed[f], exact[f], kQuietest) << "frame " << f;
    }
  }
}

TEST(MixerGainSteps, FollowTheExactCurvesWithin0Point1Decibel) {
  // The values follow the order of the struct's members, so a new member belongs at its end. In
  // the row with blocks of 37 frames, 27 blocks end at frame 999, which puts the curve's start at
  // frame 1000 one frame into the next block.
  const RampScenario cases[] = {
      {"path fade out to silence over 300 ms", 0, 0, DMUS_VOLUME_MIN, 300},
      {"path fade in over 20 ms under a quiet master", -1200, -4000, 0, 20},
      {"channel level linear down over 1 s", 0, 0, 0, 0, 127, 0, 0, 1000, CurveShape::Linear},
      {"channel level sine up over 2 s", 0, 0, 0, 0, 0, 127, 0, 2000, CurveShape::Sine},
      {"channel level sine down over 100 ms", 0, 0, 0, 0, 127, 20, 0, 100, CurveShape::Sine},
      {"channel level sine down to nothing over 20 ms", 0, 0, 0, 0, 127, 0, 0, 20, CurveShape::Sine},
      {"channel curve starting mid-block", 0, 0, 0, 0, 127, 40, 1000, 500, CurveShape::Linear, 37},
      {"fade and curve together in odd blocks", -600, 0, -3000, 700, 90, 10, 5000, 1500, CurveShape::Sine, 333},
  };
  for (const RampScenario& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectGainsFollowTheCurve(c);
  }
}

TEST(MixerGainSteps, FollowTheExactCurvesOnRandomRamps) {
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    // A fixed seed repeats a scenario on the same standard library; the distribution may give
    // other numbers on another one.
    std::mt19937 random(seed);
    // Draws share one generator, so adding or reordering a pick changes the values that follow it.
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    RampScenario c;
    c.name = "seed " + std::to_string(seed);
    c.master = pick(-3000, 0);
    c.fromMillibels = pick(-9600, 0);
    c.toMillibels = pick(-9600, 0);
    c.fadeMilliseconds = std::uint32_t(pick(0, 2500));
    c.fromLevel = pick(0, 127);
    c.toLevel = pick(0, 127);
    c.curveStartFrame = pick(0, kRate);
    c.curveMilliseconds = std::uint32_t(pick(0, 2000));
    // Counts on the values 0 to 2 all being valid shapes.
    c.curveShape = CurveShape(pick(0, 2));
    c.renderBlock = pick(1, 2048);
    SCOPED_TRACE(c.name);
    ExpectGainsFollowTheCurve(c);
  }
}

TEST(VolumeLaws, MillibelsAndChannelVolumeGiveTheirAmplitudes) {
  EXPECT_FLOAT_EQ(GainOfMillibels(0), 1.0f);
  EXPECT_NEAR(GainOfMillibels(-2000), 0.1f, 1e-6);
  // Exactly zero, although the formula alone would give about 0.000016: the bottom of the range
  // means silence.
  EXPECT_EQ(GainOfMillibels(-9600), 0.0f);
  EXPECT_FLOAT_EQ(GainOfChannelVolume(127), 1.0f);
  EXPECT_FLOAT_EQ(GainOfChannelVolume(0), 0.0f);
  // The channel law is a square: 90 / 127 is 0.7087, and its square 0.5022.
  EXPECT_NEAR(GainOfChannelVolume(90), 0.5022f, 1e-4);
}

TEST_F(MixerTest, MasterVolumeIsClampedAndApplied) {
  mixer.SetMasterVolume(5000);
  // Values above 2000 are cut to it, so 5000 reads back as 2000.
  EXPECT_EQ(mixer.MasterVolume(), 2000);
  mixer.SetMasterVolume(-2000);
  mixer.Play(ToneWave(440, kRate, kRate, 1, 1.0), path, 0);
  // -2000 is -20 dB, a tenth of the full-scale tone.
  EXPECT_NEAR(Peak(Mix(mixer, 4410), 0), 0.1f, 0.001f);
}

}  // namespace
}  // namespace platform::directmusic
